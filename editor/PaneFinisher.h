#pragma once

#include "widgets/SkinWidgetBuilder.h"

#include <functional>
#include <memory>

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
