#pragma once

#include "skin/ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "widgets/QVSLabelComponent.h"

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

// A label of a grid skin, read from the attributes that share one prefix
// ("blockLabel", "globalLabel"): its offset in the cell, size, font, colour.
struct LabelGeometry
{
    int width = 0, height = 0, x = 0, y = 0;
    juce::Font font;
    float fontSize = 0.0f;
    juce::uint32 colour = 0;
    int justify = 0;

    // The label of the cell whose top left is at origin.
    QVSLabelComponent* make(juce::Point<int> origin, const juce::String& text) const
    {
        return new QVSLabelComponent(origin.x + x, origin.y + y, width, height, text, fontSize, text, font, colour,
                                     juce::Justification(justify));
    }
};

inline void readLabel(const SkinManager* skin, const juce::XmlElement& e, const juce::String& prefix,
                      LabelGeometry& label)
{
    label.width = intOf(e, prefix + "Width");
    label.height = intOf(e, prefix + "Height");
    label.x = intOf(e, prefix + "OffsetX");
    label.y = intOf(e, prefix + "OffsetY");
    readFont(skin, e, prefix + "Font", label.font);
    label.fontSize = decimalOf(e, prefix + "FontSize");
    label.justify = intOf(e, prefix + "Justify");
    label.colour = colourOf(e, prefix + "FontColor");
}

// The cells of a grid skin's "Grid" element: their spacing, the block in
// each and its number label.
struct CellGeometry
{
    int spacingX = 0, spacingY = 0;
    int blockWidth = 0, blockHeight = 0, blockX = 0, blockY = 0;
    LabelGeometry label;

    // The top left of cell i of a grid with the given number of columns.
    juce::Point<int> cellOrigin(int i, int columns) const
    {
        return {(i % columns) * spacingX, (i / columns) * spacingY};
    }
};

inline void readCells(const SkinManager* skin, const juce::XmlElement& e, CellGeometry& cells)
{
    cells.spacingX = intOf(e, "controlSpacingX");
    cells.spacingY = intOf(e, "controlSpacingY");
    cells.blockWidth = intOf(e, "blockWidth");
    cells.blockHeight = intOf(e, "blockHeight");
    cells.blockX = intOf(e, "blockOffsetX");
    cells.blockY = intOf(e, "blockOffsetY");
    readLabel(skin, e, "blockLabel", cells.label);
}
} // namespace GridSkinValues
