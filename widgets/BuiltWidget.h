#pragma once

#include "widgets/SkinWidgetBuilder.h"

#include <memory>

// The skin builder hands every widget back as a component; a pane keeps it
// as the type its table's kind makes. Null, and nothing kept, on another type.
template <class Widget> std::unique_ptr<Widget> builtAs(std::unique_ptr<juce::Component> made)
{
    auto* typed = dynamic_cast<Widget*>(made.get());
    if (typed == nullptr)
        return nullptr;
    made.release();
    return std::unique_ptr<Widget>(typed);
}

// A widget built from its spec, as the type its pane keeps.
template <class Widget>
std::unique_ptr<Widget> buildAs(const SkinWidgetBuilder& builder, const WidgetSpec& spec, const WidgetHooks& hooks)
{
    return builtAs<Widget>(builder.build(spec, hooks));
}
