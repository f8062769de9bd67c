#include "widgets/StyleParts.h"

#include "skin/SkinValues.h"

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
