// The builders that turn one skin element into a drawable button, an LED or a
// readout.

#include "widgets/SkinWidgetBuilder.h"

#include "skin/DrawnSkinImage.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLedComponent.h"

namespace
{
// The match ignores case, so "imagefitted" gives ImageFitted. An empty name and an unknown one end
// differently: the first stretches the image, the second falls through the table to ImageRaw.
juce::DrawableButton::ButtonStyle buttonStyle(const juce::String& name)
{
    using D = juce::DrawableButton;
    if (name.isEmpty())
        return D::ImageStretched;
    // The framework's fifth style, the image at its own size on the button
    // background, is not offered by the skin.
    const std::pair<const char*, D::ButtonStyle> styles[] = {
        {"ImageFitted", D::ImageFitted},
        {"ImageRaw", D::ImageRaw},
        {"ImageAboveTextLabel", D::ImageAboveTextLabel},
        {"ImageOnButtonBackground", D::ImageOnButtonBackground},
        {"ImageStretched", D::ImageStretched},
    };
    for (const auto& [text, style] : styles)
        if (name.equalsIgnoreCase(text))
            return style;
    return D::ImageRaw;
}

std::unique_ptr<juce::DrawableImage> drawableOf(const juce::Image& image)
{
    // A null image becomes a null pointer rather than an empty drawable, which lets
    // createDrawableButton see that a state has no picture and fall back to another.
    if (image.isNull())
        return nullptr;
    return std::make_unique<DrawnSkinDrawable>(image);
}

// Creates the caption on first use and restyles it on later calls. The button must already have
// its final size, because a zero width or height in "labelTextRect" is filled from it. Bounds,
// font size and colours are also stored in the button's look, beside what is set on the label.
void addCaption(QVSDrawableButton& button, const WidgetAttributes& a, const SkinManager& skin)
{
    if (button.getCaptionLabel() == nullptr)
    {
        button.setCaptionLabel(std::make_unique<juce::Label>("label", juce::String()));
        // Clicks on the caption text fall through to the button under it.
        button.getCaptionLabel()->setInterceptsMouseClicks(false, false);
        button.getCaptionLabel()->setAlwaysOnTop(true);
        button.addAndMakeVisible(*button.getCaptionLabel());
        button.getCaptionLabel()->toFront(false);
    }
    auto& caption = *button.getCaptionLabel();
    auto& look = button.look();
    auto area = a.rectangle("labelTextRect");
    // On a 60 by 20 button, a rectangle of 0, 4, 0, 12 becomes 0, 4, 60, 12: the width is borrowed
    // and the given height stays.
    if (area.getWidth() == 0)
        area.setWidth(button.getWidth());
    if (area.getHeight() == 0)
        area.setHeight(button.getHeight());
    look.captionBounds = area;
    caption.setBounds(area);

    look.captionFontSize = (float) a.decimal("labelFontSize");
    caption.setFont(SkinValues::toFont(skin, a.text("labelFont"), look.captionFontSize));
    caption.setJustificationType(juce::Justification(a.justification("labelTextJustify")));

    const auto normal = juce::Colour(a.colour("labelFontColor"));
    // A missing hover or pressed colour falls back to the normal one, so a skin that gives one
    // colour gets a caption that looks the same in those states.
    const auto over = a.has("labelFontColorOver") ? juce::Colour(a.colour("labelFontColorOver")) : normal;
    const auto down = a.has("labelFontColorDown") ? juce::Colour(a.colour("labelFontColorDown")) : normal;
    // This must be worked out before the assignments below, which overwrite the old colours it
    // compares with.
    const bool changed =
        normal != look.captionColourNormal || over != look.captionColourOver || down != look.captionColourDown;
    look.captionColourNormal = normal;
    look.captionColourOver = over;
    look.captionColourDown = down;
    caption.setColour(juce::Label::textColourId, normal);
    if (changed)
        button.repaint();
}
} // namespace

std::unique_ptr<QVSDrawableButton> SkinWidgetBuilder::createDrawableButton(const juce::XmlElement* element,
                                                                           const juce::String& componentName,
                                                                           juce::Button::Listener* listener,
                                                                           bool acceptsRightClick) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto up = drawableOf(a.image("upImage"));
    const auto over = drawableOf(a.image("overImage"));
    const auto down = drawableOf(a.image("downImage"));
    const auto disabled = drawableOf(a.image("disabledImage"));
    const auto upOn = drawableOf(a.image("upImageOn"));
    const auto overOn = drawableOf(a.image("overImageOn"));
    const auto downOn = drawableOf(a.image("downImageOn"));
    const auto disabledOn = drawableOf(a.image("disabledImageOn"));
    // Returns a borrowed pointer: the drawables above stay owned by their locals, and one of them
    // can serve several states.
    const auto either =
        [](const std::unique_ptr<juce::DrawableImage>& own, const std::unique_ptr<juce::DrawableImage>& fallback)
    { return own != nullptr ? own.get() : fallback.get(); };

    auto button = std::make_unique<QVSDrawableButton>(componentName, buttonStyle(a.text("style")));
    // A skin with just "upImage" and "downImage" shows the rule: disabled and down-on take the
    // down picture, up-on takes the up picture, and over, over-on and disabled-on stay null.
    // Disabled-on has no fallback of its own.
    button->setImages(up.get(), over.get(), down.get(), either(disabled, down), either(upOn, up), either(overOn, over),
                      either(downOn, down), disabledOn.get());
    if (a.has("toolTip"))
        button->setTooltip(a.text("toolTip"));

    auto bounds = a.placement();
    const auto upImage = a.image("upImage");
    // Each missing side is taken from the up picture separately. With a 40 by 18 picture, a
    // placement of width 0 and height 30 ends as 40 by 30; without a picture the side stays 0.
    if (bounds.getWidth() == 0)
        bounds.setWidth(upImage.getWidth());
    if (bounds.getHeight() == 0)
        bounds.setHeight(upImage.getHeight());
    button->setBounds(bounds);

    if (listener != nullptr)
        button->addListener(listener);
    // Comes after setBounds because the caption may take its size from the button.
    if (a.has("labelTextRect"))
        addCaption(*button, a, skin);
    // Left clicks are accepted for each button built here; right clicks depend on the caller.
    button->setAcceptedClicks(true, acceptsRightClick);
    return button;
}

std::unique_ptr<QVSLedComponent> SkinWidgetBuilder::createLed(const juce::XmlElement* element,
                                                              const juce::String& componentName) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto bounds = a.placement();
    auto led = std::make_unique<QVSLedComponent>();
    const auto onImage = a.image("imageOn");
    // A valid "imageOn" decides the mode. With it the LED shows pictures and the stroke and fill
    // attributes are not read; without it the LED is described by those colours and "imageOff" is
    // ignored.
    if (onImage.isValid())
    {
        led->look().imageMode = true;
        led->look().onImage = onImage;
        led->look().offImage = a.image("imageOff");
        led->setName(componentName);
        // The size comes from the on picture and not from the placement: a placement of 10, 5, 30,
        // 30 with a 12 by 12 picture gives 10, 5, 12, 12.
        led->setBounds(bounds.getX(), bounds.getY(), onImage.getWidth(), onImage.getHeight());
    }
    else
    {
        led->look().strokeWidth = (float) a.decimal("strokeWidth");
        led->look().strokeColour = juce::Colour(a.colour("strokeColor"));
        led->look().fillColourOn = juce::Colour(a.colour("fillColorOn"));
        led->look().fillColourOff = juce::Colour(a.colour("fillColorOff"));
        led->setBounds(bounds);
    }
    if (a.has("toolTip"))
        led->setTooltip(a.text("toolTip"));
    return led;
}

std::unique_ptr<MorvikFxReadout>
SkinWidgetBuilder::createReadout(const juce::XmlElement* element, const juce::String& componentName,
                                 std::function<void(QVSEffectParam::Event)> onEvent) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto bounds = a.placement();
    const auto background = a.image("background");
    const auto fontSize = (float) a.decimal("fontSize");
    // The typeface is made at height 14 whatever the skin asks for; the wanted "fontSize" travels
    // to the readout as a separate argument.
    const auto font = SkinValues::toFont(skin, a.text("font"), 14.0);
    auto readout = std::make_unique<MorvikFxReadout>(
        bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), componentName, fontSize, &background,
        &font, juce::Colour(a.colour("fontColor")), a.justification("textJustify"), a.rectangle("textRect"));
    readout->setEventCallback(std::move(onEvent));
    if (a.has("toolTip"))
        readout->setTooltip(a.text("toolTip"));
    if (a.has("overlay"))
    {
        readout->look().overlayImage = a.image("overlay");
        readout->look().overlayBounds = a.rectangle("overlayBounds");
        readout->repaint();
    }
    const auto scale = (float) a.decimal("minHorzScaling", 1.0);
    // A missing attribute reads as 1.0. The look is touched and a repaint asked for just when the
    // value differs from what the readout already has.
    if (scale != readout->getLook().minHorizontalScale)
    {
        readout->look().minHorizontalScale = scale;
        readout->repaint();
    }
    return readout;
}

QvsLookAndFeel::TitleBarButtonMaker SkinWidgetBuilder::titleBarButtonMaker() const
{
    // Captures the skin's address instead of this, so the maker can outlive the builder that
    // returned it. The skin itself must outlive the maker, since each call builds a fresh
    // SkinWidgetBuilder on it. The buttons get no listener here and do not accept right clicks.
    return [skinManager = &skin](const juce::XmlElement& widget) -> std::unique_ptr<juce::DrawableButton>
    {
        return SkinWidgetBuilder(*skinManager)
            .createDrawableButton(&widget, SkinValues::text(widget, "name"), nullptr, false);
    };
}
