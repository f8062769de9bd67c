#pragma once

#include "widgets/SkinWidgetBuilder.h"

#include <functional>
#include <memory>
#include <utility>

// A finisher for an entry the pane reads for its values, or places a widget
// of its own by: nothing built is kept.
inline WidgetFinisher readingOnly(juce::String name, std::function<void(const WidgetSpec&)> read)
{
    return {std::move(name), [read = std::move(read)](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
            {
                read(spec);
                return std::unique_ptr<juce::Component>();
            }};
}
