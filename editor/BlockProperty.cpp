/*
 * Fills the two looks of a grid cell from the skin's XML. One function walks the children of a
 * parent and hands the matching ones to a reader given by the caller; the other is the shared part
 * such a reader can build on.
 */
#include "editor/BlockProperty.h"

#include "editor/GridSkinValues.h"

using namespace GridSkinValues;

void readBlockLook(const SkinManager* skin, const juce::XmlElement& e, BlockProperty& look)
{
    look.borderWidth = intOf(e, "borderWidth");
    look.borderColour = colourOf(e, "borderColor");
    look.borderWidthOver = intOf(e, "borderWidthOver");
    look.borderColourOver = colourOf(e, "borderColorOver");
    look.borderWidthDown = intOf(e, "borderWidthDown");
    look.borderColourDown = colourOf(e, "borderColorDown");
    look.borderWidthBypassed = intOf(e, "borderWidthBypassed");
    look.borderColourBypassed = colourOf(e, "borderColorBypassed");
    readImage(e, "icon", look.icon);
    // Without a font the text, the colours and the justification are not read either, and hasFont
    // and those fields keep what they held before the call.
    if (SkinValues::text(e, "font").isEmpty())
        return;
    look.hasFont = true;
    readFont(skin, e, "font", look.font);
    look.fontSize = intOf(e, "fontSize");
    look.fontColour = colourOf(e, "fontColor");
    look.fontColourOver = colourOf(e, "fontColorOver");
    look.text = SkinValues::text(e, "text");
    look.textOver = SkinValues::text(e, "textOver");
    look.justification = intOf(e, "justify");
}

void readBlockLooks(const juce::XmlElement& parent, BlockProperty& emptyLook, BlockProperty& blockLook,
                    const std::function<void(const juce::XmlElement&, BlockProperty&)>& read)
{
    for (auto* e : parent.getChildIterator())
    {
        // The tag is matched without regard to case, the name exactly. If a name occurs twice,
        // both elements are read into the same look, the later one last.
        if (! e->getTagName().equalsIgnoreCase("BlockProperty"))
            continue;
        const auto name = SkinValues::text(*e, "name");
        if (name == "empty-block")
            read(*e, emptyLook);
        else if (name == "effect-block")
            read(*e, blockLook);
    }
}
