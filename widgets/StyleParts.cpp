/*
 * Small helpers that turn skin pictures, typeface names and placement attributes into JUCE
 * drawables, fonts and rectangles, each with an answer for missing input.
 */
#include "widgets/StyleParts.h"

#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"

std::unique_ptr<juce::Drawable> drawableOf(const juce::Image& image)
{
    if (! image.isValid())
        return {};
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(image);
    return drawable;
}

juce::Font styleFont(const SkinManager* skin, const juce::String& typeface)
{
    if (skin == nullptr)
        return juce::Font(14.0f);
    return SkinValues::toFont(*skin, typeface, 14.0);
}

juce::Rectangle<int> styleBounds(const WidgetAttributes& a)
{
    // When "bounds" is present the four separate attributes are not read, even as a supplement.
    if (a.has("bounds"))
        return a.rectangle("bounds");
    return {a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height")};
}
