#include "editor/BlockProperty.h"

#include "skin/ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"

void readBlockLook(const SkinManager* skin, const juce::XmlElement& e, BlockProperty& look)
{
    auto integer = [&e](juce::StringRef a) { return SkinValues::toInt(SkinValues::text(e, a)); };
    auto colour = [&e](juce::StringRef a) { return SkinValues::toHexColour(SkinValues::text(e, a)).getARGB(); };
    look.borderWidth = integer("borderWidth");
    look.borderColour = colour("borderColor");
    look.borderWidthOver = integer("borderWidthOver");
    look.borderColourOver = colour("borderColorOver");
    look.borderWidthDown = integer("borderWidthDown");
    look.borderColourDown = colour("borderColorDown");
    look.borderWidthBypassed = integer("borderWidthBypassed");
    look.borderColourBypassed = colour("borderColorBypassed");
    if (const auto icon = SkinValues::text(e, "icon"); icon.isNotEmpty())
        look.icon = SkinValues::toImage(icon);
    const auto font = SkinValues::text(e, "font");
    if (font.isEmpty())
        return;
    look.hasFont = true;
    if (skin != nullptr && skin->getFont(font) != nullptr)
        look.font = ControlManager::fontOf(skin, font);
    look.fontSize = integer("fontSize");
    look.fontColour = colour("fontColor");
    look.fontColourOver = colour("fontColorOver");
    look.text = SkinValues::text(e, "text");
    look.textOver = SkinValues::text(e, "textOver");
    look.justification = integer("justify");
}
