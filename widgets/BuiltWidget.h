#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
