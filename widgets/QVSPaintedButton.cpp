/*
 * Draws and runs a push or toggle button whose look comes from numbers and optional pictures. The
 * mouse, key, focus and timer handlers change the hover, pressed and toggle flags and ask for a
 * repaint; paint then has currentLook pick the colours and opacity that fit those flags. A mouse
 * release inside the button and the Return key both end in click, which notifies the owner and
 * starts a timer that drops the highlight. The style reader stands apart: it fills a plain struct
 * and changes no button.
 */
#include "widgets/QVSPaintedButton.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/StyleParts.h"

#include <cmath>

QVSPaintedButton::QVSPaintedButton(int x, int y, int width, int height)
{
    // The display name doubles as the label that paint draws, so this placeholder shows until
    // setLabelText replaces it.
    setDisplayName("<No Label>");
    setBounds(x, y, width, height);
    designBounds = getBounds();
    setWantsKeyboardFocus(true);
}

void QVSPaintedButton::readStyle(const SkinManager* skin, const juce::XmlElement* element, QVSPaintedButtonStyle& style)
{
    // Clearing first keeps a reused style from carrying over values of an earlier element, and
    // leaves valid false on the early return.
    style = QVSPaintedButtonStyle();
    if (skin == nullptr || element == nullptr)
        return;
    const WidgetAttributes a(*element);
    auto& s = style;
    const auto bounds = styleBounds(a);
    s.x = bounds.getX(), s.y = bounds.getY(), s.width = bounds.getWidth(), s.height = bounds.getHeight();
    s.toggleMode = a.flag("toggleMode");
    // One over attribute is enough, because the states it does not name take the normal colours
    // below. A fillOverGradient alone does not count.
    s.hasOverLook =
        a.has("borderOverColor") || a.has("fillOverColor1") || a.has("fillOverColor2") || a.has("labelOverColor");
    s.useFocusRect = a.flag("useFocusRect");
    s.tooltip = a.text("toolTip");
    // When both attributes are present, radius wins. With neither, the corner size stays 0.
    if (a.has("radius"))
        s.cornerSize = (float) a.decimal("radius");
    else if (a.has("buttonCornerSize"))
        s.cornerSize = (float) a.decimal("buttonCornerSize");
    s.borderThickness = (float) a.decimal("borderThickness");

    // The normal attribute sets every state, the later ones their own.
    const auto colourInto = [&a](const char* name, std::initializer_list<juce::uint32*> targets)
    {
        if (a.has(name))
            for (auto* t : targets)
                *t = a.colour(name);
    };
    // Within each family the normal attribute must come first. With a red borderNormalColor and a
    // blue borderDownColor, over ends red and down blue; in the reverse order the red would
    // overwrite the blue. An absent attribute leaves its targets as they were.
    colourInto("borderNormalColor", {&s.borderColourNormal, &s.borderColourOver, &s.borderColourDown});
    colourInto("borderOverColor", {&s.borderColourOver});
    colourInto("borderDownColor", {&s.borderColourDown});
    const auto gradientInto = [&a](const char* name, std::initializer_list<QVSPaintedButton::Fill*> targets)
    {
        if (a.has(name))
            for (auto* t : targets)
                t->gradient = a.flag(name);
    };
    gradientInto("fillNormalGradient", {&s.fillNormal, &s.fillOver, &s.fillDown});
    gradientInto("fillDownGradient", {&s.fillDown});
    gradientInto("fillOverGradient", {&s.fillOver});
    colourInto("fillNormalColor1", {&s.fillNormal.colour1, &s.fillOver.colour1, &s.fillDown.colour1});
    colourInto("fillOverColor1", {&s.fillOver.colour1});
    colourInto("fillDownColor1", {&s.fillDown.colour1});
    colourInto("fillNormalColor2", {&s.fillNormal.colour2, &s.fillOver.colour2, &s.fillDown.colour2});
    colourInto("fillOverColor2", {&s.fillOver.colour2});
    colourInto("fillDownColor2", {&s.fillDown.colour2});
    colourInto("labelNormalColor", {&s.labelColourNormal, &s.labelColourOver, &s.labelColourDown});
    colourInto("labelOverColor", {&s.labelColourOver});
    colourInto("labelDownColor", {&s.labelColourDown});

    s.labelText = a.text("labelText");
    if (a.has("labelJustify"))
        s.labelJustification = a.justification("labelJustify");
    // The font is replaced only if the skin knows the name. The height of 14 is provisional, since
    // paint resizes the label font from labelFontSize.
    if (a.has("labelFont"))
        if (auto* typeface = skin->getFont(a.text("labelFont")))
            s.labelFont = juce::Font(juce::Typeface::Ptr(typeface)).withHeight(14.0f);
    s.labelFontSize = (float) a.decimal("labelFontSize");
    if (a.has("labelLineCount"))
        s.labelLineCount = a.integer("labelLineCount");
    if (a.has("labelBounds"))
        s.labelBounds = a.rectangle("labelBounds");
    if (a.has("imageBounds"))
        s.imageBounds = a.rectangle("imageBounds");
    s.useOpacity = a.flag("useOpacity");
    s.opacityNormal = (float) a.decimal("opacityNormal", 1.0);
    s.opacityDown = (float) a.decimal("opacityDown", 1.0);
    s.opacityOver = (float) a.decimal("opacityOver", 1.0);
    s.useAlpha = a.flag("useAlpha");
    s.alphaEnabled = (float) a.decimal("alphaEnabled");
    s.alphaDisabled = (float) a.decimal("alphaDisabled");
    s.mouseOverChangesLabelOnly = a.flag("mouseOverChangesLabelOnly");
    s.valid = true;
}

void QVSPaintedButton::setOpacities(bool use, float normal, float down, float over)
{
    opacities.use = use;
    opacities.normal = juce::jlimit(0.0f, 1.0f, normal);
    opacities.down = juce::jlimit(0.0f, 1.0f, down);
    opacities.over = juce::jlimit(0.0f, 1.0f, over);
    repaint();
}

void QVSPaintedButton::setLabelText(const juce::String& text)
{
    if (text == getDisplayName())
        return;
    setDisplayName(text);
    refresh();
}

void QVSPaintedButton::useSecondaryFont(bool secondary)
{
    // paint reads only labelFont, so a later change to primaryFont or secondaryFont shows only
    // after another call here.
    buttonLook.labelFont = secondary ? buttonLook.secondaryFont : buttonLook.primaryFont;
    repaint();
}

void QVSPaintedButton::mouseEnter(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    setHovered(true);
    repaint();
}

void QVSPaintedButton::mouseExit(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    setHovered(false);
    repaint();
}

void QVSPaintedButton::focusLost(FocusChangeType)
{
    setHovered(false);
    repaint();
}

void QVSPaintedButton::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        // The modifier editor needs both conditions; otherwise the owner gets a plain popup click.
        // Returning here keeps a popup press from ever showing the pressed look.
        notify(popupOpensModifierEditor() && isModifierAssignable() ? eventOpenModifierEditor : eventPopupClick, false,
               0);
        return;
    }
    setPressed(true);
    repaint();
}

void QVSPaintedButton::mouseUp(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Letting go outside the button cancels the press: the toggle state stays and no click is
    // sent.
    if (e.mods.isPopupMenu() || ! getLocalBounds().contains(e.getPosition()))
    {
        setPressed(false);
        repaint();
        return;
    }
    click();
}

void QVSPaintedButton::click()
{
    // The flip comes before the notification, so an owner that calls getValue from its handler
    // reads the new state.
    if (toggleMode)
        toggleState = toggleState == 0 ? 1 : 0;
    notify(eventClicked, false, toggleMode ? toggleState : 0);
    // Nothing here clears the pressed flag, so after a mouse click the pressed look stays until
    // the timer fires, about 100 ms later.
    startTimer(100);
    repaint();
}

bool QVSPaintedButton::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    // Return acts like a finished mouse click but never sets the pressed flag.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        click();
        return true;
    }
    return askedForModifierEditor(key, isModifierAssignable());
}

void QVSPaintedButton::timerCallback()
{
    // A JUCE timer repeats until stopped, so this makes it fire once per click. Another click
    // within the 100 ms restarts the wait.
    stopTimer();
    setHovered(false);
    setPressed(false);
    repaint();
}

void QVSPaintedButton::focusGained(FocusChangeType cause)
{
    QVSButtonBase::focusGained(cause);
    repaint();
}

void QVSPaintedButton::enablementChanged()
{
    followEnablement(buttonLook.useAlpha, buttonLook.alphaEnabled, buttonLook.alphaDisabled);
    // mouseExit is ignored while disabled, so a hover left set here would still be showing when
    // the button is enabled again.
    if (! isEnabled())
        setHovered(false);
}

void QVSPaintedButton::setValue(std::uint16_t value, unsigned, const juce::String&)
{
    // The incoming value is inverted: 0 gives state 1, the up look, and anything else, such as
    // 127, gives state 0, the down look.
    const int state = value == 0 ? 1 : 0;
    if (state == toggleState)
        return;
    toggleState = state;
    // The state is stored in either mode, but only toggle mode draws from it.
    if (toggleMode)
        repaint();
}

// The returned fill points into buttonLook, so the result is for immediate use. The opacity is
// written on every path and differs from 1 only when opacities are in use; the colours then stay
// those of the normal state.
QVSPaintedButton::StateLook QVSPaintedButton::currentLook(float& opacity) const
{
    const StateLook normal{buttonLook.borderColourNormal, &buttonLook.fillNormal, buttonLook.labelColourNormal};
    const StateLook over{buttonLook.borderColourOver, &buttonLook.fillOver, buttonLook.labelColourOver};
    const StateLook down{buttonLook.borderColourDown, &buttonLook.fillDown, buttonLook.labelColourDown};
    opacity = 1.0f;
    auto hovered = [&](StateLook base) -> StateLook
    {
        // Without an over look the hover changes nothing. With the label-only option, border and
        // fill stay those of the base state, which may be the down look.
        if (! isHovered() || ! buttonLook.hasOverLook)
            return base;
        if (buttonLook.mouseOverChangesLabelOnly)
            return {base.border, base.fill, buttonLook.labelColourOver};
        return over;
    };
    if (! toggleMode)
    {
        if (opacities.use)
        {
            // Pressed wins over hovered, here and in the colour choice below.
            opacity = isPressed() ? opacities.down : isHovered() ? opacities.over : opacities.normal;
            return normal;
        }
        return isPressed() ? down : hovered(normal);
    }
    if (opacities.use)
    {
        opacity = toggleState == 0 ? opacities.down : opacities.normal;
        return normal;
    }
    // A toggle button shows its state rather than the press, so isPressed plays no part from here
    // on.
    if (toggleState == 1)
        return hovered(normal);
    if (toggleState == 0)
        return hovered(down);
    // setToggleState accepts any integer; a state other than 0 or 1 gets the plain normal look,
    // and paint picks no picture for it.
    return normal;
}

void QVSPaintedButton::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), t = buttonLook.borderThickness;
    // Held at zero for borders thicker than the button: a width of 3 with a thickness of 2 gives
    // 0, not -1.
    const float innerW = juce::jmax(0.0f, w - 2.0f * t), innerH = juce::jmax(0.0f, h - 2.0f * t);
    float opacity = 1.0f;
    const auto state = currentLook(opacity);

    // The border is a full rounded rectangle that the fill then covers, leaving a rim of the
    // border's thickness. A translucent fill lets the border colour show through.
    g.setColour(juce::Colour(state.border));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, buttonLook.cornerSize);
    if (state.fill->gradient)
        g.setGradientFill(juce::ColourGradient(juce::Colour(state.fill->colour1), 0.0f, 0.0f,
                                               juce::Colour(state.fill->colour2), 0.0f, innerH, false));
    else
        g.setColour(juce::Colour(state.fill->colour1));
    // This must follow the colour or gradient, because setting either replaces the fill it acts
    // on. The border is already drawn and keeps its own alpha.
    if (opacities.use)
        g.setOpacity(opacity);
    g.fillRoundedRectangle(t, t, innerW, innerH, buttonLook.cornerSize);

    const juce::Drawable* image = nullptr;
    if (! toggleMode)
        image = isPressed() ? downImage.get() : isHovered() ? overImage.get() : normalImage.get();
    else if (toggleState == 1 || toggleState == 0)
        image = toggleState == 1 ? normalImage.get() : downImage.get();
    if (image != nullptr)
        image->drawWithin(g, buttonLook.imageBounds.toFloat(), juce::RectanglePlacement::stretchToFit, getAlpha());

    g.setColour(juce::Colour(state.label));
    g.setFont(buttonLook.labelFont.withHeight(juce::jlimit(0.1f, 10000.0f, buttonLook.labelFontSize)));
    // A label rectangle under one pixel in either direction counts as unset, and the area inside
    // the border is used. A 100 by 30 button with a border of 2 gives 96 by 26 at (2, 2).
    const auto area = buttonLook.labelBounds.getWidth() >= 1 && buttonLook.labelBounds.getHeight() >= 1
                          ? buttonLook.labelBounds
                          : juce::Rectangle<int>(juce::roundToInt(t), juce::roundToInt(t), juce::roundToInt(innerW),
                                                 juce::roundToInt(innerH));
    g.drawFittedText(getDisplayName(), area, juce::Justification(buttonLook.labelJustification),
                     buttonLook.labelLineCount, 0.0f);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (buttonLook.useFocusRect && focused != nullptr && (focused == this || isParentOf(focused)))
    {
        const auto c = juce::Colour(state.fill->colour1);
        // A weighted brightness of the fill's first colour picks a contrasting outline. White
        // gives 1 and a black line; the default fill 0xFF113A2F gives about 0.2 and a white one.
        const float brightness =
            std::sqrt(0.241f * c.getFloatRed() * c.getFloatRed() + 0.691f * c.getFloatGreen() * c.getFloatGreen() +
                      0.068f * c.getFloatBlue() * c.getFloatBlue());
        g.setColour(brightness >= 0.5f ? juce::Colours::black : juce::Colours::white);
        g.drawRoundedRectangle(t + 1.0f, t + 1.0f, juce::jmax(0.0f, innerW - 2.0f), juce::jmax(0.0f, innerH - 2.0f),
                               buttonLook.cornerSize, 0.75f);
    }
}
