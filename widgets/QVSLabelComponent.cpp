/*
 * Builds and paints a skinned text label with optional background image, state colours, dimmed
 * tail and group lines. readStyle turns a skin element into a LabelStyle, and create makes a label
 * from it. Mouse, focus, visibility and enablement handlers feed setMouseOver, which, like
 * setSelected, leads to updateStateColours; that writes the label's colours, and paint reads them
 * back. The look holds the settings they share, so a change to its state colours shows only after
 * updateStateColours has run.
 */
#include "widgets/QVSLabelComponent.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/StyleParts.h"

#include <cmath>

QVSLabelComponent::QVSLabelComponent(int x, int y, int width, int height, const juce::String& componentName,
                                     float fontHeight, const juce::String& text, const juce::Font& font,
                                     juce::uint32 textColour, juce::Justification justification)
    : juce::Label(componentName)
{
    setText(text, juce::dontSendNotification);
    setColour(textColourId, juce::Colour(textColour));
    // The three states start out with the label's plain colours, so they look alike until a style
    // sets them apart.
    labelLook.normalTextColour = labelLook.selectedTextColour = labelLook.mouseOverTextColour =
        findColour(textColourId).getARGB();
    labelLook.normalBgColour = labelLook.selectedBgColour = labelLook.mouseOverBgColour =
        findColour(backgroundColourId).getARGB();
    // A height of 0 or less becomes 0.1, so the font never gets an empty or negative size.
    setFont(font.withHeight(juce::jlimit(0.1f, 10000.0f, fontHeight)));
    setJustificationType(justification);
    setSize(width, height);
    setTopLeftPosition(x, y);
}

void QVSLabelComponent::readStyle(const SkinManager* skin, const juce::XmlElement* element, LabelStyle& style)
{
    // Resetting first keeps values of an earlier element from surviving, and a null skin or
    // element leaves the plain defaults.
    style = LabelStyle();
    if (skin == nullptr || element == nullptr)
        return;
    const WidgetAttributes a(*element);
    const auto bounds = styleBounds(a);
    style.x = bounds.getX(), style.y = bounds.getY(), style.width = bounds.getWidth(),
    style.height = bounds.getHeight();
    style.text = a.text("text");
    style.tooltip = a.text("tooltip");
    // If the skin does not know the font, the style keeps its default one. A font that is found
    // stays 14 high unless fontSize is given.
    if (a.has("font"))
        if (auto* typeface = skin->getFont(a.text("font")))
            style.font = juce::Font(juce::Typeface::Ptr(typeface)).withHeight(14.0f);
    // The style keeps the size as read; the limits apply only to the height given to the font.
    style.fontSize = (float) a.decimal("fontSize");
    if (a.has("fontSize"))
        style.font.setHeight(juce::jlimit(0.1f, 10000.0f, style.fontSize));
    style.justification = a.justification("textJustify");
    style.minHorizontalScale = a.decimal("minHorzScale", 0.7);
    // -1 stands for not given: paint then works the number of lines out from the height, and
    // create leaves the border as it is.
    style.maxLineCount = a.present("maxLineCount") ? a.integer("maxLineCount") : -1;
    style.borderSize = a.present("borderSize") ? a.integer("borderSize") : -1;
    a.imageInto("backgroundImage", style.backgroundImage);
    // When both attributes are present, backgroundImagePlacement wins because it is read last.
    for (auto* placement : {"backgroundSvgPlacement", "backgroundImagePlacement"})
        if (a.has(placement))
            style.backgroundBounds = a.rectangle(placement);

    // Later attributes overwrite what earlier ones set.
    auto colourInto = [&](const char* name, std::initializer_list<juce::uint32*> targets, bool stateColour)
    {
        // A missing attribute leaves its targets alone, so they keep a default or the colour a
        // broader attribute gave them.
        if (! a.has(name))
            return;
        for (auto* t : targets)
            *t = a.colour(name);
        // Once one state attribute is found the switch stays on, whatever follows.
        style.useStateColours = style.useStateColours || stateColour;
    };
    auto& s = style;
    // The order runs from broad to narrow. With fontColor and selectedTextColor both given, the
    // normal and mouse-over texts take the first and the selected text the second; reversed,
    // fontColor would overwrite the selected colour.
    colourInto("fontColor", {&s.fontColour, &s.normalTextColour, &s.selectedTextColour, &s.mouseOverTextColour}, false);
    // Also the fallback for the other two states, so a skin need only name the states that differ.
    colourInto("normalTextColor", {&s.fontColour, &s.normalTextColour, &s.selectedTextColour, &s.mouseOverTextColour},
               true);
    colourInto("selectedTextColor", {&s.selectedTextColour}, true);
    colourInto("mouseOverTextColor", {&s.mouseOverTextColour}, true);
    colourInto("backgroundColor", {&s.backgroundColour}, false);
    // Remembered separately because any colour value, transparent included, may be meant; without
    // the attribute create leaves the label's background colour alone.
    s.hasBackgroundColour = a.has("backgroundColor");
    colourInto("normalBgColor", {&s.normalBgColour, &s.selectedBgColour, &s.mouseOverBgColour}, true);
    colourInto("selectedBgColor", {&s.selectedBgColour}, true);
    colourInto("mouseOverBgColor", {&s.mouseOverBgColour}, true);

    if (a.has("groupLinesColor"))
    {
        style.groupLines = true;
        style.groupLinesColour = a.colour("groupLinesColor");
        style.groupLinesWidth = (float) a.decimal("groupLinesWidth");
        const auto lineStyle = a.text("groupLinesStyle");
        // The words map to the numbers drawGroupLines tests; other text is read as a number.
        style.groupLinesStyle = lineStyle.equalsIgnoreCase("none")   ? 2
                                : lineStyle.equalsIgnoreCase("up")   ? 1
                                : lineStyle.equalsIgnoreCase("down") ? 0
                                                                     : SkinValues::toInt(lineStyle);
    }
    style.useAlpha = a.flag("useAlpha");
    style.alpha = (float) a.decimal("alpha", 1.0);
    style.useCharMask = a.flag("useCharMask");
    style.charMaskIndex = a.integer("charMaskIndex");
    style.charMaskAlpha = (float) a.decimal("charMaskAlpha", 1.0);
    style.emptyTextAlpha = (float) a.decimal("emptyTextAlpha", 1.0);
    style.emptyText = a.text("emptyText");
    // Set last, so that create can tell a style that was read from one returned early.
    style.valid = true;
}

// Starts from a plain label of size 0 and copies the style over it. A style that is not valid
// yields that plain label, not null, so the caller always gets an object.
std::unique_ptr<QVSLabelComponent> QVSLabelComponent::create(const LabelStyle& style)
{
    auto label = std::make_unique<QVSLabelComponent>(0, 0, 0, 0, juce::String(), 14.0f, juce::String(), juce::Font(),
                                                     0xFF000000, juce::Justification(juce::Justification::centredLeft));
    // Replaces the state colours the constructor took from the label with black text on a
    // transparent background.
    auto& look = label->look();
    look.normalTextColour = look.selectedTextColour = look.mouseOverTextColour = 0xFF000000;
    look.normalBgColour = look.selectedBgColour = look.mouseOverBgColour = 0;
    if (! style.valid)
        return label;

    const auto font = style.font.withHeight(juce::jlimit(0.1f, 10000.0f, style.font.getHeight()));
    int width = style.width, height = style.height;
    // A width of 0 means fit: the background image decides if there is one, otherwise the text. A
    // text 50.3 wide gives 51 + 4 = 55.
    if (width == 0)
        width = style.backgroundImage.isValid() ? style.backgroundImage.getWidth()
                                                : (int) std::ceil(font.getStringWidthFloat(style.text)) + 4;
    // The height follows the same rule; a font 14 high gives 18.
    if (height == 0)
        height = style.backgroundImage.isValid() ? style.backgroundImage.getHeight()
                                                 : juce::roundToInt(font.getHeight()) + 4;
    label->setBounds(style.x, style.y, width, height);
    label->setName(style.text);
    label->setText(style.text, juce::dontSendNotification);
    label->setFont(font);
    label->setJustificationType(juce::Justification(style.justification));
    label->setColour(textColourId, juce::Colour(style.fontColour));
    label->setMinimumHorizontalScale((float) style.minHorizontalScale);
    look.maxLineCount = style.maxLineCount;
    if (style.borderSize >= 0)
        label->setBorderSize(juce::BorderSize<int>(style.borderSize));
    if (style.backgroundImage.isValid())
        label->setBackgroundImage(style.backgroundImage, style.backgroundBounds);
    if (style.hasBackgroundColour)
        label->setColour(backgroundColourId, juce::Colour(style.backgroundColour));
    look.groupLines = style.groupLines;
    look.groupLinesStyle = style.groupLinesStyle;
    look.groupLinesColour = style.groupLinesColour;
    look.groupLinesWidth = style.groupLinesWidth;
    // The look's alpha is replaced only together with its switch, as paint ignores it otherwise.
    if (style.useAlpha)
    {
        look.useAlpha = true;
        look.alpha = style.alpha;
    }
    if (style.useStateColours)
    {
        look.useStateColours = true;
        look.normalTextColour = style.normalTextColour, look.normalBgColour = style.normalBgColour;
        look.selectedTextColour = style.selectedTextColour, look.selectedBgColour = style.selectedBgColour;
        look.mouseOverTextColour = style.mouseOverTextColour, look.mouseOverBgColour = style.mouseOverBgColour;
        // Must follow the plain colours set above, which it replaces with those of the normal
        // state. Without this call they would not show before the first change of state.
        label->updateStateColours();
    }
    look.useCharMask = style.useCharMask;
    look.charMaskIndex = style.charMaskIndex;
    look.charMaskAlpha = style.charMaskAlpha;
    look.emptyTextAlpha = style.emptyTextAlpha;
    look.emptyText = style.emptyText;
    label->setTooltip(style.tooltip);
    return label;
}

void QVSLabelComponent::updateStateColours()
{
    const auto& look = labelLook;
    if (! look.useStateColours)
        return;
    // Selected outranks mouse-over: a selected label under the pointer keeps its selected colours.
    const auto text = selected ? look.selectedTextColour : mouseOver ? look.mouseOverTextColour : look.normalTextColour;
    const auto background = selected ? look.selectedBgColour : mouseOver ? look.mouseOverBgColour : look.normalBgColour;
    setColour(textColourId, juce::Colour(text));
    setColour(backgroundColourId, juce::Colour(background));
}

void QVSLabelComponent::setSelected(bool nowSelected)
{
    // The flag is kept even without state colours; updateStateColours then changes nothing.
    selected = nowSelected;
    updateStateColours();
}

void QVSLabelComponent::setInputRestriction(bool restrict, int length, const juce::String& characters)
{
    // Read when an editor is created, so an editor already open keeps its former limits.
    restrictInput = restrict;
    maxLength = length;
    allowedCharacters = characters;
}

void QVSLabelComponent::setBackgroundImage(const juce::Image& image, juce::Rectangle<int> placement)
{
    // An image that is not valid leaves the earlier drawable in place.
    if (image.isValid())
        backgroundDrawable = drawableOf(image);
    // A width or height of 0 takes the image's own: a placement at 10, 5 with size 0 by 0 and an
    // image of 40 by 20 gives 10, 5, 40, 20.
    backgroundPlacement = placement.withWidth(placement.getWidth() == 0 ? image.getWidth() : placement.getWidth())
                              .withHeight(placement.getHeight() == 0 ? image.getHeight() : placement.getHeight());
    repaint();
}

bool QVSLabelComponent::canShowMouseOver()
{
    // A label that cannot be used, or that lies behind a modal window, must not light up.
    return isEnabled() && isVisible() && ! isCurrentlyBlockedByAnotherModalComponent();
}

void QVSLabelComponent::setMouseOver(bool over)
{
    // Handlers call this on many events, so an unchanged state ends here without setting the
    // colours again.
    if (over == mouseOver)
        return;
    mouseOver = over;
    updateStateColours();
}

void QVSLabelComponent::fitWidthToText()
{
    // The three spaces add room beside the text, and rounding up avoids cutting off a fraction of
    // a pixel. The height stays.
    setSize((int) std::ceil(getFont().getStringWidthFloat(getText() + "   ")), getHeight());
}

void QVSLabelComponent::mouseEnter(const juce::MouseEvent& e)
{
    setMouseOver(canShowMouseOver());
    juce::Label::mouseEnter(e);
}

void QVSLabelComponent::mouseExit(const juce::MouseEvent& e)
{
    setMouseOver(false);
    juce::Label::mouseExit(e);
}

void QVSLabelComponent::mouseDown(const juce::MouseEvent& e)
{
    setMouseOver(canShowMouseOver());
    juce::Label::mouseDown(e);
    // Posted, not sent, so the owner hears of it after this handler is done and may then change or
    // remove the label.
    if (isEnabled() && notifyOnClick)
        notify(eventSelected, false, 0);
}

void QVSLabelComponent::mouseUp(const juce::MouseEvent& e)
{
    // The button can be released away from the label, so the pointer is checked again; children do
    // not count here.
    setMouseOver(isMouseOver(false) && canShowMouseOver());
    juce::Label::mouseUp(e);
}

void QVSLabelComponent::visibilityChanged()
{
    // The pointer may rest where a label appears or vanishes, without an enter or exit that would
    // set the state. A hidden label loses it through canShowMouseOver.
    setMouseOver(isMouseOverOrDragging(true) && canShowMouseOver());
    juce::Label::visibilityChanged();
}

void QVSLabelComponent::enablementChanged()
{
    setMouseOver(isMouseOverOrDragging(true) && canShowMouseOver());
    // paint fades a disabled label, so a repaint is needed even when the mouse-over state did not
    // change.
    repaint();
}

void QVSLabelComponent::focusGained(FocusChangeType cause)
{
    setMouseOver(isMouseOverOrDragging(true) && canShowMouseOver());
    // Opens the editor of a click-to-edit label reached by the Tab key.
    juce::Label::focusGained(cause);
}

void QVSLabelComponent::focusLost(FocusChangeType cause)
{
    setMouseOver(isMouseOverOrDragging(true) && canShowMouseOver());
    juce::Label::focusLost(cause);
}

juce::TextEditor* QVSLabelComponent::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // The base class builds the editor and Label goes on to own it; only the limits are added
    // here.
    if (restrictInput && editor != nullptr)
        editor->setInputRestrictions(maxLength, allowedCharacters);
    return editor;
}

void QVSLabelComponent::textWasChanged()
{
    // Keeps the parameter's display name equal to the text, and refreshes only on a real
    // difference.
    if (getText() != getDisplayName())
    {
        setDisplayName(getText());
        refresh();
    }
}

void QVSLabelComponent::paint(juce::Graphics& g)
{
    const auto& look = labelLook;
    g.fillAll(findColour(backgroundColourId));
    if (backgroundDrawable != nullptr)
        backgroundDrawable->drawWithin(g, backgroundPlacement.toFloat(), juce::RectanglePlacement::stretchToFit,
                                       getAlpha());
    auto outline = findColour(outlineColourId);
    // During editing the text is left out, since the editor shows it, and the outline keeps its
    // full strength.
    if (! isBeingEdited())
    {
        float textAlpha = (! isEnabled() && look.useAlpha) ? look.alpha : 1.0f;
        const auto area = getBorderSize().subtractedFrom(getLocalBounds());
        const auto font = getFont();
        // Without a set count, as many whole lines as fit, but at least one: an area 40 high and a
        // font 14 high give 2.
        const int lines =
            look.maxLineCount >= 0 ? look.maxLineCount : juce::jmax(1, (int) (area.getHeight() / font.getHeight()));
        auto text = getText();
        if (text.isEmpty() && look.emptyText.isNotEmpty())
        {
            // The placeholder's alpha replaces the one for a disabled label; the two are not
            // multiplied.
            text = look.emptyText;
            textAlpha = look.emptyTextAlpha;
        }
        const auto colour = findColour(textColourId);
        // Capped before the narrowing to 8 bits: alpha 255 times 1.2 is 306, which would otherwise
        // wrap to 50.
        g.setColour(colour.withAlpha((juce::uint8) juce::jmin(255, juce::roundToInt(colour.getAlpha() * textAlpha))));
        g.setFont(font);
        // The dimmed tail is placed by the width of the text before it, which works along a single
        // line only. With index 3, "ABCDE" shows "ABC" in the text colour and "DE" to its right
        // with the mask's alpha.
        if (lines == 1 && look.useCharMask)
        {
            const auto head = text.substring(0, look.charMaskIndex);
            g.drawText(head, area, getJustificationType(), false);
            const int shift = juce::roundToInt(font.getStringWidthFloat(head));
            g.setColour(colour.withMultipliedAlpha(look.charMaskAlpha));
            g.drawText(text.substring(look.charMaskIndex), area.withTrimmedLeft(shift), getJustificationType(), false);
        }
        else
            g.drawFittedText(text, area, getJustificationType(), lines, getMinimumHorizontalScale());
        // The outline fades together with the text of a disabled or empty label.
        outline = outline.withMultipliedAlpha(textAlpha);
    }
    g.setColour(outline);
    g.drawRect(getLocalBounds());
    if (look.groupLines)
        drawGroupLines(g);
}

// Draws a line at half height from the text to the free edges, with a tick at each outer end, so
// that the label heads a group of controls. The justification tells where the text lies and so
// which sides get a line.
void QVSLabelComponent::drawGroupLines(juce::Graphics& g)
{
    const auto& look = labelLook;
    // The two spaces keep a gap between text and line. The width is the font's natural one.
    const int t = (int) std::ceil(getFont().getStringWidthFloat(getText() + "  "));
    const float w = (float) getWidth(), h = (float) getHeight(), m = h / 2.0f, half = (float) t / 2.0f;
    g.setColour(juce::Colour(look.groupLinesColour));
    auto tick = [&](float x)
    {
        // Style 1 runs from the top edge to the line, 2 draws no tick, and any other value runs
        // from the bottom edge.
        if (look.groupLinesStyle == 1)
            g.drawLine(x, 0.0f, x, m, look.groupLinesWidth);
        else if (look.groupLinesStyle != 2)
            g.drawLine(x, h, x, m, look.groupLinesWidth);
    };
    const auto justification = getJustificationType();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
    {
        tick(0.0f);
        // At width 200 and a text width of 60, the lines run from 0 to 70 and from 130 to 200.
        g.drawLine(0.0f, m, w / 2.0f - half, m, look.groupLinesWidth);
        g.drawLine(w / 2.0f + half, m, w, m, look.groupLinesWidth);
        tick(w);
    }
    else if (justification.testFlags(juce::Justification::right))
    {
        tick(0.0f);
        // Text on the right leaves one line: with the same numbers, from 0 to 140.
        g.drawLine(0.0f, m, w - (float) t, m, look.groupLinesWidth);
    }
    else if (justification.testFlags(juce::Justification::left))
    {
        // Text on the left mirrors that, from 60 to 200, so the tick moves to the right edge.
        g.drawLine((float) t, m, w, m, look.groupLinesWidth);
        tick(w);
    }
}
