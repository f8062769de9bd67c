#pragma once

#include "widgets/BuiltWidget.h"

#include <memory>

// A finisher that stores what was built in a member of the pane, as the
// member's type, and hands it to place(spec, widget); nothing is left to keep.
// A later entry of the same name replaces it. Null (another type, or nothing
// built) empties the member and places nothing.
template <class Widget, class Place> WidgetFinish storeIn(std::unique_ptr<Widget>& member, Place place)
{
    return [&member, place](const WidgetSpec& spec, std::unique_ptr<juce::Component> built)
    {
        member = builtAs<Widget>(std::move(built));
        if (member != nullptr)
            place(spec, *member);
        return std::unique_ptr<juce::Component>();
    };
}

// The same, for a widget the pane adds itself afterwards.
template <class Widget> WidgetFinish storeIn(std::unique_ptr<Widget>& member)
{
    return storeIn(member, [](const WidgetSpec&, Widget&) {});
}
