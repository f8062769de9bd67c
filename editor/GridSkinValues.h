#pragma once

#include "skin/ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"

// How the grid panes read their skin sections: absent numbers and colours
// are 0, and only a named image or a typeface the skin has replaces what the
// field holds.
namespace GridSkinValues
{
inline int intOf(const juce::XmlElement& e, juce::StringRef attribute)
{
    return SkinValues::toInt(SkinValues::text(e, attribute));
}

inline float decimalOf(const juce::XmlElement& e, juce::StringRef attribute)
{
    return (float) SkinValues::toDouble(SkinValues::text(e, attribute));
}

inline juce::uint32 colourOf(const juce::XmlElement& e, juce::StringRef attribute)
{
    return SkinValues::toHexColour(SkinValues::text(e, attribute)).getARGB();
}

inline void readImage(const juce::XmlElement& e, juce::StringRef attribute, juce::Image& target)
{
    const auto name = SkinValues::text(e, attribute);
    if (name.isNotEmpty())
        target = SkinValues::toImage(name);
}

inline void readFont(const SkinManager* skin, const juce::XmlElement& e, juce::StringRef attribute, juce::Font& target)
{
    const auto name = SkinValues::text(e, attribute);
    if (skin != nullptr && name.isNotEmpty() && skin->getFont(name) != nullptr)
        target = ControlManager::fontOf(skin, name);
}
} // namespace GridSkinValues
