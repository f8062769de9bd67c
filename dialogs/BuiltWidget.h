#pragma once

#include "widgets/SkinWidgetBuilder.h"

#include <memory>

// A widget built from its spec, as the type its pane keeps; null when the
// spec's kind makes none of that type.
template <class Widget>
std::unique_ptr<Widget> buildAs(const SkinWidgetBuilder& builder, const WidgetSpec& spec, const WidgetHooks& hooks)
{
    auto made = builder.build(spec, hooks);
    if (dynamic_cast<Widget*>(made.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<Widget>(static_cast<Widget*>(made.release()));
}
