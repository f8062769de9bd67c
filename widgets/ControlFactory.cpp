/*
 * Builds ready-to-use controls from the styles the skin provides. Each function creates the
 * component, copies fonts, colours, images and rectangles into its look, and passes ownership to
 * the caller. The toggles and the drop-down need a loaded skin, and the toggles a valid style as
 * well; without them the result is null, so callers must check it. The effect graphic is always
 * built and merely keeps its default look when the skin has no section for it.
 */
#include "widgets/ControlFactory.h"

#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/QVSToggleButton.h"

using SkinValues::filledIn;

// The caption goes into label 0, from which label 1 is derived; labels 2 and 3 carry the style's
// own off and on texts. The modifier images are set up only when withModifier is true.
std::unique_ptr<QVSToggleButton> ControlFactory::createToggleButton(const ControlManager& styles, bool withModifier,
                                                                    const juce::String& caption,
                                                                    const ToggleStyle& style)
{
    if (! style.valid || styles.getSkin() == nullptr)
        return nullptr;
    auto toggle = std::make_unique<QVSToggleButton>(juce::Rectangle<int>(style.controlWidth, style.controlHeight), 0, 0,
                                                    style.imageOff, style.imageOn);
    // The button is constructed with its image at 0, 0; the style's rectangle then decides where
    // the image really goes.
    toggle->look().buttonRect = style.imageRect;
    const auto captionFont = ControlManager::fontOf(styles.getSkin(), style.label1.fontName);
    const auto& l1 = style.label1;
    toggle->setLabel(l1.rect, l1.justification, &captionFont, l1.colours[0], caption, l1.fontSize);
    toggle->setStateColours(l1.colours[0], l1.colours[1], l1.colours[2], l1.colours[3]);
    if (style.label2.rect.getWidth() > 0 && style.label2.rect.getHeight() > 0)
    {
        // Copied once label 0 is complete, so the second label shares its text, font and colour.
        // Only the area and justification come from label2, and an empty label2 rectangle leaves
        // label 1 as it was.
        toggle->look().labels[1] = toggle->look().labels[0];
        toggle->look().labels[1].area = style.label2.rect;
        toggle->look().labels[1].justification = style.label2.justification;
    }
    auto extraLabel = [&](ToggleLabel& label, const ToggleLabelSpec& spec)
    {
        // An empty rectangle means the style does not use this label, so its slot stays untouched.
        if (spec.rect.getWidth() <= 0 || spec.rect.getHeight() <= 0)
            return;
        label.area = spec.rect;
        label.text = spec.text;
        label.font = ControlManager::fontOf(styles.getSkin(), spec.fontName);
        // Of the spec's state colours only the first is used here, unlike label1, which passes all
        // four to setStateColours.
        label.colour = spec.colours[0];
        label.fontHeight = spec.fontSize;
        label.justification = spec.justification;
    };
    extraLabel(toggle->look().labels[2], style.offLabel);
    extraLabel(toggle->look().labels[3], style.onLabel);
    // The look is written directly rather than through a setter, so the repaint has to be
    // requested by hand.
    if (style.hasFillColor)
    {
        toggle->look().fillBackground = true;
        toggle->look().fillColour = style.fillColor;
        toggle->repaint();
    }
    if (withModifier)
    {
        toggle->look().modifierAttachedImage = style.imageModifierOn;
        toggle->look().modifierDetachedImage = style.imageModifierOff;
        // The size is taken from the off image and serves both states, so the on image is expected
        // to have the same size.
        toggle->look().modifierRect = {style.positionModX, style.positionModY, style.imageModifierOff.getWidth(),
                                       style.imageModifierOff.getHeight()};
        toggle->setModifierAssignable(true);
        toggle->modifierAssignableChanged();
    }
    toggle->useStyledKeys();
    return toggle;
}

// One line of text that changes with the state: label 0 holds the off text and label 1 the on
// text. Both share font, colour and size; area, justification and wording are their own.
std::unique_ptr<QVSToggleButton> ControlFactory::createSingleLineToggle(const ControlManager& styles,
                                                                        const SingleLineToggleStyle& style)
{
    if (! style.valid || styles.getSkin() == nullptr)
        return nullptr;
    auto toggle =
        std::make_unique<QVSToggleButton>(juce::Rectangle<int>(style.controlWidth, style.controlHeight),
                                          style.positionBtnX, style.positionBtnY, style.imageOff, style.imageOn);
    const auto font = ControlManager::fontOf(styles.getSkin(), style.labelFont);
    toggle->setLabel(style.labelTextRectOff, style.labelTextJustifyOff, &font, style.labelFontColor, style.labelOff,
                     style.labelFontSize);
    auto& on = toggle->look().labels[1];
    // on is a reference into the look, so this overwrites label 1 in place. It must follow
    // setLabel, and the lines after it replace what differs.
    on = toggle->look().labels[0];
    on.area = filledIn(style.labelTextRectOn, toggle->getWidth(), toggle->getHeight());
    on.justification = style.labelTextJustifyOn;
    on.text = style.labelOn;
    toggle->repaint();
    toggle->useStyledKeys();
    return toggle;
}

// effects is handed to the graphic as a plain pointer, so this function takes no ownership of it.
// x and y come from the caller, the size from the look.
std::unique_ptr<FxConfigGraphic> ControlFactory::createFxConfigGraphic(const SkinManager* skinManager, int x, int y,
                                                                       Kr5EffectManager* effects)
{
    auto graphic = std::make_unique<FxConfigGraphic>(effects);
    // Both a missing skin manager and a missing section end as a null element, which skips the
    // whole block below.
    const auto* element =
        skinManager != nullptr ? SkinValues::findSection(skinManager->getSkinRoot(), "Kr5ConfigurationImage") : nullptr;
    if (element != nullptr)
    {
        const WidgetAttributes a(*element);
        auto& g = graphic->look();
        g.controlWidth = a.integer("controlWidth");
        g.controlHeight = a.integer("controlHeight");
        g.xOffsetFirstBlock = a.integer("xOffsetFirstBlock");
        g.ySubtractor = a.integer("ySubtractor");
        g.ySeparator = a.integer("ySeparator");
        g.blockWidth = a.integer("blockWidth");
        g.blockHeight = a.integer("blockHeight");
        g.connectionWidth = a.integer("connectionWidth");
        g.connectionHeight = a.integer("connectionHeight");
        g.blockColour = a.hexColour("blockColor");
        g.fxLoopColour = a.hexColour("fxLoopColor");
        g.linkColour = a.hexColour("linkColor");
        // A skin without this attribute keeps the default font; with it, the height is fixed at 14
        // whatever the skin's font says.
        if (a.has("blockFont"))
            g.blockFont = ControlManager::fontOf(skinManager, a.text("blockFont")).withHeight(14.0f);
        g.blockFontColour = a.hexColour("blockFontColor");
    }
    // The size is known only after the section has been read, so the bounds are set here, and the
    // design bounds are copied from them afterwards.
    graphic->setBounds(x, y, graphic->getLook().controlWidth, graphic->getLook().controlHeight);
    graphic->setDesignBounds(graphic->getBounds());
    return graphic;
}

// labelPosition 1 puts the label above, 4 to the left, and 0 gives it no lines; other values use
// the below justification. buttonMode 1 shows the modifier button, 2 the plus button, and any
// other value neither.
std::unique_ptr<DropDownLargeList> ControlFactory::createParamDropDown(const ControlManager& styles, int fieldSize,
                                                                       int buttonMode, int labelPosition,
                                                                       const juce::String& labelText,
                                                                       UiTextTable* texts)
{
    if (styles.getSkin() == nullptr)
        return nullptr;
    const auto& s = styles.getDropDownStyle();
    // Height and horizontal scale are set to fixed values so that the skin font's own do not carry
    // over; the label font then gets its own height.
    auto fontFor = [&styles](const juce::String& name)
    { return ControlManager::fontOf(styles.getSkin(), name).withHeight(14.0f).withHorizontalScale(1.0f); };

    auto d = std::make_unique<DropDownLargeList>(texts);
    auto& look = d->look();
    look.buttonGap = s.offsetXBtnsFromField;
    look.fieldYOffset = s.yOffsetField;
    look.labelYOffset = s.yOffsetLabel;
    // The limit keeps a zero or negative size from the skin from reaching the font: 0 becomes 0.1.
    // labelFontHeight keeps the number as given.
    look.labelFont = fontFor(s.labelFont).withHeight(juce::jlimit(0.1f, 10000.0f, s.labelFontSize));
    look.labelFontHeight = s.labelFontSize;
    look.labelColour = s.labelFontColor;
    look.labelAboveJustification = s.labelAboveTextJustify;
    look.labelBelowJustification = s.labelBelowTextJustify;
    look.labelLeftJustification = s.labelLeftTextJustify;
    // This justification, like the line count below, is provisional and is replaced once
    // labelPosition is applied.
    look.labelJustification = s.labelAboveTextJustify;
    look.labelLines = 1;
    look.labelWidth = 0;
    look.fieldFont = fontFor(s.fieldFont);
    look.fieldFontItalic = fontFor(s.fieldFontItalic);
    // The cast drops the fraction: a font size of 12.5 gives 14.5 and so a text height of 14.
    look.fieldTextHeight = (int) (s.fieldFontSize + 2.0);
    look.itemFontHeight = s.fieldFontSize;
    look.itemJustification = s.fieldTextJustify;
    // The index runs from the smallest field to the largest, so the order of these four lines
    // matters.
    look.fieldBackgrounds[0] = s.fieldBackgroundSmall;
    look.fieldBackgrounds[1] = s.fieldBackground;
    look.fieldBackgrounds[2] = s.fieldBackgroundLarge;
    look.fieldBackgrounds[3] = s.fieldBackgroundHuge;
    d->setItemColour(s.fieldFontColor);

    // The buttons must be attached before the loop below, which reaches them through the getters.
    // Their order here is up, down, plus, modifier.
    d->setButtons(QVSDropDownEx::addImageButton(*d, "UpButton", true, s.buttonUp, s.buttonUpOn, s.buttonUpOver),
                  QVSDropDownEx::addImageButton(*d, "DownButton", true, s.buttonDown, s.buttonDownOn, s.buttonDownOver),
                  QVSDropDownEx::addImageButton(*d, "PlusButton", false, s.buttonAdd, s.buttonAddOn, s.buttonAddOver),
                  QVSDropDownEx::addImageButton(*d, "ModifierButton", false, s.buttonModifier, s.buttonModifierOn,
                                                s.buttonModifierOver));
    d->updateLayout();
    // All four start disabled. Further down only the modifier button is enabled again, so the
    // others wait for whoever fills the list.
    for (auto* button : {d->getUpButton(), d->getDownButton(), d->getPlusButton(), d->getModifierButton()})
        d->setButtonEnabled(button, false);

    look.labelPosition = labelPosition;
    d->setLabelText(labelText);
    look.labelJustification = labelPosition == 1   ? look.labelAboveJustification
                              : labelPosition == 4 ? look.labelLeftJustification
                                                   : look.labelBelowJustification;
    // Position 0 gives no lines, 1, 3 and 4 give one, and 2 or any other value gives two.
    look.labelLines = labelPosition == 0 ? 0 : labelPosition == 1 || labelPosition == 3 || labelPosition == 4 ? 1 : 2;
    d->updateLayout();

    look.buttonMode = buttonMode;
    d->getPlusButton()->setVisible(buttonMode == 2);
    d->getModifierButton()->setVisible(buttonMode == 1);
    // Done whatever the mode, so visibility alone decides whether the modifier button can be
    // reached.
    d->setButtonEnabled(d->getModifierButton(), true);
    d->updateLayout();

    // Set last, so the final updateLayout is the one that takes in the field size; without that
    // call the layout would still be based on the size before it.
    look.fieldSize = fieldSize;
    d->updateLayout();
    return d;
}
