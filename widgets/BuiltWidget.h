#pragma once

#include "widgets/SkinWidgetBuilder.h"

#include <functional>
#include <memory>
#include <utility>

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

// What a pane does with a widget it keeps in a member of its own, or reads
// only for its values: the builder keeps nothing after it.
using PaneFinish = std::function<void(const WidgetSpec&, std::unique_ptr<juce::Component> built)>;

inline WidgetFinisher paneFinisher(juce::String name, PaneFinish finish)
{
    return {std::move(name),
            [finish = std::move(finish)](const WidgetSpec& spec, std::unique_ptr<juce::Component> built)
            {
                finish(spec, std::move(built));
                return std::unique_ptr<juce::Component>();
            }};
}

// A finisher for an entry the pane reads for its values, or places a widget
// of its own by.
inline WidgetFinisher readingOnly(juce::String name, std::function<void(const WidgetSpec&)> read)
{
    return paneFinisher(std::move(name), [read = std::move(read)](const WidgetSpec& spec,
                                                                  std::unique_ptr<juce::Component>) { read(spec); });
}

// A finisher that stores what was built in a member of the pane, as the
// member's type, and hands it to place(spec, widget). A later entry of the
// same name replaces it. Null (another type, or nothing built) empties the
// member and places nothing.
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
