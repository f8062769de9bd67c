/*
 * Turns the attributes of skin XML elements into style structs for the controls. loadFromSkin
 * stores the skin and walks the widgets of the GenericControls section, sending each known name to
 * its reader, which fills a member style. The two toggle readers are not part of that walk: they
 * fill a style handed in by the caller, and like the knob and drop-down readers they do nothing
 * until a skin has been stored. Small templates read the attribute groups that several styles have
 * in common.
 */
#include "skin/ControlManager.h"

#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"

namespace
{
using SkinValues::filledIn;

// Overload that takes the reference size from a picture. The picture must be loaded before the
// call, as its width and height are read here. The using line above is needed as well: this
// function would otherwise hide the four-argument version it calls.
juce::Rectangle<int> filledIn(juce::Rectangle<int> r, const juce::Image& image)
{
    return filledIn(r, image.getWidth(), image.getHeight());
}

// Only a size is given in the skin, so the rectangle sits at the origin: a width of 40 and a
// height of 20 give {0, 0, 40, 20}.
juce::Rectangle<int> sizeOf(const WidgetAttributes& a, const char* width, const char* height)
{
    return {0, 0, a.integer(width), a.integer(height)};
}

juce::Rectangle<int> fieldBoundsOf(const WidgetAttributes& a)
{
    return {a.integer("fieldPositionX"), a.integer("fieldPositionY"), a.integer("fieldWidth"),
            a.integer("fieldHeight")};
}

// The caption attributes most of the controls share.
template <typename Style> void readCaption(const WidgetAttributes& a, Style& s)
{
    s.labelFont = a.text("labelFont");
    s.labelFontColor = a.hexColour("labelFontColor");
    s.labelFontSize = (float) a.decimal("labelFontSize");
    s.labelTextJustify = a.integer("labelTextJustify");
    s.labelTextRect = a.rectangle("labelTextRect");
}

// The readout text of the meter, the knob, the slider and the sequencer.
template <typename Style> void readFieldText(const WidgetAttributes& a, Style& s)
{
    s.fieldFont = a.text("fieldFont");
    s.fieldFontColor = a.hexColour("fieldFontColor");
    s.fieldFontSize = (float) a.decimal("fieldFontSize");
    s.fieldTextJustify = a.integer("fieldTextJustify");
    s.fieldTextRect = a.rectangle("fieldTextRect");
}

// The knob's and the slider's readout; its over colour falls back to the
// plain one.
template <typename Style> void readField(const WidgetAttributes& a, Style& s)
{
    // Has to run first, since the fallback below copies the fieldFontColor it has just read.
    readFieldText(a, s);
    s.fieldFontColorOver = a.has("fieldFontColorOver") ? a.hexColour("fieldFontColorOver") : s.fieldFontColor;
}

// Where the slot sits and how far the head travels, for both sliders.
template <typename Style> void readTravel(const WidgetAttributes& a, Style& s)
{
    s.positionBackgroundX = a.integer("positionBackgroundX");
    s.positionBackgroundY = a.integer("positionBackgroundY");
    s.knobX = a.integer("knobX");
    s.knobY = a.integer("knobY");
    s.knobMinPosition = a.integer("knobMinPosition");
    s.knobMaxPosition = a.integer("knobMaxPosition");
}

// Size and on/off pictures, which the switches and the push button share.
template <typename Style> void readSwitchFaces(const WidgetAttributes& a, Style& s)
{
    s.controlWidth = a.integer("controlWidth");
    s.controlHeight = a.integer("controlHeight");
    a.imageInto("imageOn", s.imageOn);
    a.imageInto("imageOff", s.imageOff);
}

// The attribute names are parameters because the on and the off label use the same layout under
// different prefixes. Only the first colour slot is written; the others keep what the spec held
// before.
void readLabelSpec(const WidgetAttributes& a, ToggleLabelSpec& spec, const char* font, const char* size,
                   const char* text, const char* colour, const char* justification, const char* rect)
{
    spec.fontName = a.text(font);
    spec.fontSize = (float) a.decimal(size);
    spec.text = a.text(text);
    spec.colours[0] = a.hexColour(colour);
    spec.justification = a.integer(justification);
    spec.rect = a.rectangle(rect);
}
} // namespace

// Without a skin or a typeface name the result is the default JUCE font. Otherwise the named
// typeface is requested at the default font's height, so a caller wanting another size must set it
// afterwards.
juce::Font ControlManager::fontOf(const SkinManager* skinManager, const juce::String& typefaceName)
{
    if (skinManager == nullptr || typefaceName.isEmpty())
        return {};
    return SkinValues::toFont(*skinManager, typefaceName, juce::Font().getHeight());
}

// The skin pointer is stored before anything else because the readers use it, and it is not owned,
// so the skin must stay alive while readers may still run. With a null skin or no GenericControls
// section, the styles keep their former contents.
void ControlManager::loadFromSkin(SkinManager* skinManager)
{
    skin = skinManager;
    const auto* controls = skin != nullptr ? skin->getDocument().section("GenericControls") : nullptr;
    if (controls == nullptr)
        return;
    for (const auto& spec : controls->getWidgets())
    {
        const auto& name = spec.name;
        const auto* widget = spec.element;
        // Names are compared with exact case, and an unknown one is passed over. If a name occurs
        // twice, both elements are read into the same style, so the later one overwrites the
        // attributes that are read unconditionally.
        if (name == "DropDownMenu")
            readDropDownStyle(widget);
        else if (name == "pushButton")
            readPushButtonStyle(*widget);
        else if (name == "tab")
            readTabStyle(*widget);
        else if (name == "slider")
            readSliderStyle(*widget);
        else if (name == "knob")
            readKnobStyle(widget, knobStyle);
        else if (name == "meter")
            readMeterStyle(*widget);
        else if (name == "label")
            readLabelStyle(*widget);
        else if (name == "sequencer_slider")
            readSequencerSliderStyle(*widget);
        else if (name == "sequencer_readout")
            readSequencerReadoutStyle(*widget);
    }
}

void ControlManager::readDropDownStyle(const juce::XmlElement* element)
{
    // The skin itself is not used below; the test keeps the style untouched until loadFromSkin has
    // stored one.
    if (element == nullptr || skin == nullptr)
        return;
    const WidgetAttributes a(*element);
    auto& s = dropDownStyle;
    // Pairs each attribute with the member that receives its picture, so a new picture needs just
    // one more row. The pointers lead into the member style and are used only within this call.
    const std::pair<const char*, juce::Image*> images[] = {
        {"buttonModifier", &s.buttonModifier},
        {"buttonModifierOn", &s.buttonModifierOn},
        {"buttonModifierOver", &s.buttonModifierOver},
        {"buttonAdd", &s.buttonAdd},
        {"buttonAddOn", &s.buttonAddOn},
        {"buttonAddOver", &s.buttonAddOver},
        {"buttonUp", &s.buttonUp},
        {"buttonUpOn", &s.buttonUpOn},
        {"buttonUpOver", &s.buttonUpOver},
        {"buttonDown", &s.buttonDown},
        {"buttonDownOn", &s.buttonDownOn},
        {"buttonDownOver", &s.buttonDownOver},
        {"fieldBackgroundSmall", &s.fieldBackgroundSmall},
        {"fieldBackground", &s.fieldBackground},
        {"fieldBackgroundLarge", &s.fieldBackgroundLarge},
        {"fieldBackgroundHuge", &s.fieldBackgroundHuge},
    };
    for (const auto& [name, image] : images)
        a.imageInto(name, *image);
    s.labelFont = a.text("labelFont");
    s.labelFontColor = a.hexColour("labelFontColor");
    s.labelFontSize = (float) a.decimal("labelFontSize");
    // The caption has one justification for each place it can take, above, below or left of the
    // field, so the shared readCaption does not fit here.
    s.labelAboveTextJustify = a.integer("labelAboveTextJustify");
    s.labelBelowTextJustify = a.integer("labelBelowTextJustify");
    s.labelLeftTextJustify = a.integer("labelLeftTextJustify");
    s.fieldFont = a.text("fieldFont");
    s.fieldFontItalic = a.text("fieldFontItalic");
    s.fieldFontColor = a.hexColour("fieldFontColor");
    s.fieldFontSize = (float) a.decimal("fieldFontSize");
    s.fieldTextJustify = a.integer("fieldTextJustify");
    s.offsetXBtnsFromField = a.integer("offsetXBtnsFromField");
    s.yOffsetField = a.integer("yOffsetField");
    s.yOffsetLabel = a.integer("yOffsetLabel");
}

void ControlManager::readPushButtonStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = pushButtonStyle;
    // Also supplies controlWidth and controlHeight, which the push button stores as plain numbers
    // rather than as a rectangle.
    readSwitchFaces(a, s);
    a.imageInto("imageModifierOn", s.imageModifierOn);
    a.imageInto("imageModifierOff", s.imageModifierOff);
    s.positionBtnX = a.integer("positionBtnX");
    s.positionBtnY = a.integer("positionBtnY");
    s.positionModX = a.integer("positionModX");
    s.positionModY = a.integer("positionModY");
    readCaption(a, s);
    // Set last in the readers that have this flag, so it marks a style whose attributes have all
    // been gone through. It does not say that the pictures were found.
    s.valid = true;
}

void ControlManager::readTabStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = tabStyle;
    a.imageInto("imageUp", s.imageUp);
    a.imageInto("imageDown", s.imageDown);
    const auto size = sizeOf(a, "controlWidth", "controlHeight");
    // Filled in from the size written in the skin, not from the controlBounds worked out next,
    // which may also draw on the picture.
    s.imageRect = filledIn(a.rectangle("imageRect"), size.getWidth(), size.getHeight());
    // Needs imageUp loaded above. Without that attribute there is no picture to measure, and the
    // written size is taken as it is.
    s.controlBounds = a.has("imageUp") ? filledIn(size, s.imageUp) : size;
    readCaption(a, s);
    s.labelFontColorOver = a.hexColour("labelFontColorOver");
    s.labelFontColorDown = a.hexColour("labelFontColorDown");
    s.labelFontColorActive = a.hexColour("labelFontColorActive");
    s.maxButtonCount = a.integer("maxButtonCount");
    s.tabPositionX = a.integer("tabPositionX");
    s.tabPositionY = a.integer("tabPositionY");
    s.tabSpacingX = a.integer("tabSpacingX");
    s.tabSpacingY = a.integer("tabSpacingY");
    s.valid = true;
}

void ControlManager::readSliderStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = sliderStyle;
    const auto orientation = a.text("orientation");
    // Vertical is the default: a missing orientation, "v" and "V" all give a vertical slider, and
    // other text, such as "h", gives a horizontal one.
    s.vertical = orientation.isEmpty() || orientation.equalsIgnoreCase("v");
    a.imageInto("knob", s.knob);
    a.imageInto("background", s.background);
    a.imageInto("fieldBackground", s.fieldBackground);
    a.imageInto("backgroundModifierOn", s.backgroundModifierOn);
    a.imageInto("backgroundModifier", s.backgroundModifier);
    readTravel(a, s);
    s.controlBounds = sizeOf(a, "controlWidth", "controlHeight");
    // A second size, stored beside the normal one, for the slider without units; both are
    // rectangles at the origin.
    s.controlBoundsNoUnits = sizeOf(a, "controlWidthNoUnits", "controlHeightNoUnits");
    readCaption(a, s);
    s.fieldBounds = fieldBoundsOf(a);
    readField(a, s);
    s.valid = true;
}

// The target style is a parameter, so the same code serves the general knob style that
// loadFromSkin passes and a caller's own. Each picture is loaded before the rectangle that is
// measured against it; swapping such a pair would measure whatever picture the style held before.
void ControlManager::readKnobStyle(const juce::XmlElement* element, KnobStyle& s)
{
    if (element == nullptr || skin == nullptr)
        return;
    const WidgetAttributes a(*element);
    s.controlBounds = sizeOf(a, "controlWidth", "controlHeight");
    a.imageInto("background", s.background);
    // The one rectangle here that is guarded: without the attribute, backgroundRect keeps the
    // value the caller's style came with.
    if (a.has("backgroundRect"))
        s.backgroundRect = filledIn(a.rectangle("backgroundRect"), s.background);
    a.imageInto("knobBase", s.knobBase);
    s.knobBaseRect = filledIn(a.rectangle("knobBaseRect"), s.knobBase);
    a.imageInto("knobTop", s.knobTop);
    s.knobTopRect = filledIn(a.rectangle("knobTopRect"), s.knobTop);
    a.imageInto("backgroundModifierOn", s.backgroundModifierOn);
    a.imageInto("backgroundModifier", s.backgroundModifier);
    a.imageInto("knobTopModifier", s.knobTopModifier);
    // One rectangle for the modifier pictures, measured against backgroundModifierOn alone, so
    // pictures of another size do not influence it.
    s.modifierRect = filledIn(a.rectangle("modifierRect"), s.backgroundModifierOn);
    a.imageInto("globalMixImageUp", s.globalMixImageUp);
    a.imageInto("globalMixImageDown", s.globalMixImageDown);
    a.imageInto("globalMixImageOver", s.globalMixImageOver);
    // Measured against the up picture; the down and over pictures have no rectangle of their own.
    s.globalMixRect = filledIn(a.rectangle("globalMixRect"), s.globalMixImageUp);
    a.imageInto("fieldBackground", s.fieldBackground);
    s.fieldBounds = fieldBoundsOf(a);
    readCaption(a, s);
    readField(a, s);
    // Falls back to 1.0, which leaves the readout text unsqueezed when the skin sets no limit.
    s.fieldMinHorzScaling = (float) a.decimal("fieldMinHorzScaling", 1.0);
    s.valid = true;
}

void ControlManager::readMeterStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = meterStyle;
    s.vertical = a.flag("vertical");
    s.direction = a.integer("direction");
    s.controlBounds = sizeOf(a, "controlWidth", "controlHeight");
    a.imageInto("imageOn", s.imageOn);
    a.imageInto("imageOff", s.imageOff);
    // Both sizes must be positive for the pictures to be rescaled: 20 by 100 resizes the on and
    // off pictures alike, while 20 by 0 leaves both at their own size. Invalid pictures are
    // skipped, since there is nothing to scale.
    const int width = a.integer("imageWidth"), height = a.integer("imageHeight");
    // A negative size would ask the framework for an image it cannot make; it
    // counts as not given.
    if (width > 0 && height > 0)
        for (auto* image : {&s.imageOn, &s.imageOff})
            if (image->isValid())
                *image = image->rescaled(width, height);
    s.imagePositionX = a.integer("imagePositionX");
    s.imagePositionY = a.integer("imagePositionY");
    // For a meter, caption, readout and unit are optional. The text rectangle decides for the
    // whole group: without it the font, colour and size attributes are ignored even if present.
    if (a.has("labelTextRect"))
        readCaption(a, s);
    a.imageInto("fieldBackground", s.fieldBackground);
    // Only the position comes from the skin; width and height stay 0, so this rectangle cannot be
    // used as the size of the field.
    s.fieldBounds = {a.integer("fieldPositionX"), a.integer("fieldPositionY"), 0, 0};
    if (a.has("fieldTextRect"))
        readFieldText(a, s);
    if (a.has("unitTextRect"))
    {
        s.unitFont = a.text("unitFont");
        s.unitFontColor = a.hexColour("unitFontColor");
        s.unitFontSize = (float) a.decimal("unitFontSize");
        s.unitTextRect = a.rectangle("unitTextRect");
    }
    s.valid = true;
}

// Uses the skin without testing it for null, which holds because loadFromSkin calls this only
// after finding a section in that skin.
void ControlManager::readLabelStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = labelStyle;
    s.x = a.integer("positionX");
    s.y = a.integer("positionY");
    s.width = a.integer("width");
    s.height = a.integer("height");
    // The typeface goes in before the height is set, because assigning a new font replaces the old
    // one together with its height. A typeface the skin does not know leaves the font as it was.
    if (a.has("labelFont"))
        if (auto* typeface = skin->getFont(a.text("labelFont")))
            s.font = juce::Font(juce::Typeface::Ptr(typeface));
    if (a.has("labelFontSize"))
    {
        s.fontSize = (float) a.decimal("labelFontSize");
        // Only the font's height is limited; fontSize keeps the number from the skin. A size of 0
        // thus gives a height of 0.1, and 20000 gives 10000.
        s.font.setHeight(juce::jlimit(0.1f, 10000.0f, s.fontSize));
    }
    s.fontColour = a.hexColour("labelFontColor");
    s.justification = a.integer("labelTextJustify");
    s.minHorizontalScale = a.decimal("minHorzScale", 0.7);
    a.imageInto("background", s.backgroundImage);
    if (a.has("backgroundBounds"))
        s.backgroundBounds = a.rectangle("backgroundBounds");
    if (a.has("backgroundColor"))
    {
        s.backgroundColour = a.hexColour("backgroundColor");
        // The flag records that a colour was given, which the colour value alone cannot show.
        s.hasBackgroundColour = true;
    }
    if (a.has("groupLinesColor"))
    {
        s.groupLinesColour = a.hexColour("groupLinesColor");
        // The colour attribute switches the group lines on; a width or direction without it is not
        // read.
        s.groupLines = true;
        s.groupLinesPointUp = a.flag("groupLinesPointUp");
        s.groupLinesWidth = (float) a.decimal("groupLinesWidth");
    }
    s.valid = true;
}

void ControlManager::readSequencerSliderStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = sequencerSliderStyle;
    a.imageInto("sliderBtn", s.sliderBtn);
    a.imageInto("background", s.background);
    // Same slot and travel attributes as the ordinary slider, but there is no readout here: that
    // has its own element and style.
    readTravel(a, s);
    s.controlBounds = sizeOf(a, "controlWidth", "controlHeight");
    readCaption(a, s);
    s.valid = true;
}

void ControlManager::readSequencerReadoutStyle(const juce::XmlElement& element)
{
    const WidgetAttributes a(element);
    auto& s = sequencerReadoutStyle;
    a.imageInto("background", s.background);
    readFieldText(a, s);
    s.valid = true;
}

// Fills the caller's style, which is left untouched, valid flag included, when the element is null
// or no skin has been stored.
void ControlManager::readToggleStyle(const juce::XmlElement* element, ToggleStyle& s)
{
    if (element == nullptr || skin == nullptr)
        return;
    const WidgetAttributes a(*element);
    readSwitchFaces(a, s);
    // Depends on imageOn, which readSwitchFaces has just loaded; the off picture is not measured.
    s.imageRect = filledIn(a.rectangle("imageRect"), s.imageOn);
    a.imageInto("imageModifierOn", s.imageModifierOn);
    a.imageInto("imageModifierOff", s.imageModifierOff);
    s.positionModX = a.integer("positionModX");
    s.positionModY = a.integer("positionModY");

    s.label1.fontName = a.text("labelFont");
    s.label1.fontSize = (float) a.decimal("labelFontSize");
    // The plain colour goes into every slot first, so that a state without a colour of its own
    // falls back to it.
    for (auto& colour : s.label1.colours)
        colour = a.hexColour("labelFontColor");
    const char* stateColours[] = {"labelFontColorOver", "labelFontColorDown", "labelFontColorActive"};
    // Slot 0 is the plain colour, hence i + 1. If only labelFontColorDown is given, slot 2
    // changes, and slots 0, 1 and 3 keep the plain colour.
    for (int i = 0; i < 3; ++i)
        if (a.has(stateColours[i]))
            s.label1.colours[i + 1] = a.hexColour(stateColours[i]);
    s.label1.justification = a.integer("labelTextJustify1");
    s.label1.rect = a.rectangle("labelTextRect1");
    // The second label gets just a place and a justification; font, size and colours are stored in
    // label1 alone.
    s.label2.justification = a.integer("labelTextJustify2");
    s.label2.rect = a.rectangle("labelTextRect2");
    readLabelSpec(a, s.onLabel, "onLabelFont", "onLabelFontSize", "onLabelText", "onLabelFontColor", "onLabelJustify",
                  "onLabelRect");
    readLabelSpec(a, s.offLabel, "offLabelFont", "offLabelFontSize", "offLabelText", "offLabelFontColor",
                  "offLabelJustify", "offLabelRect");
    // Written either way, so reading a second element without fillColor clears the flag. The old
    // colour then stays behind and must not be used without testing the flag.
    s.hasFillColor = a.has("fillColor");
    if (s.hasFillColor)
        s.fillColor = a.hexColour("fillColor");
    s.valid = true;
}

void ControlManager::readSingleLineToggleStyle(const juce::XmlElement* element, SingleLineToggleStyle& s)
{
    if (element == nullptr || skin == nullptr)
        return;
    const WidgetAttributes a(*element);
    readSwitchFaces(a, s);
    s.positionBtnX = a.integer("positionBtnX");
    s.positionBtnY = a.integer("positionBtnY");
    s.labelFont = a.text("labelFont");
    s.labelFontColor = a.hexColour("labelFontColor");
    s.labelFontSize = (float) a.decimal("labelFontSize");
    // The rectangle decides whether the off caption is read at all; without it, text and
    // justification keep their former values. It is filled in against controlWidth and
    // controlHeight, so readSwitchFaces has to come first. The on caption follows the same rule
    // independently, so a toggle may have one, both or neither.
    if (a.has("labelTextRectOff"))
    {
        s.labelTextRectOff = filledIn(a.rectangle("labelTextRectOff"), s.controlWidth, s.controlHeight);
        s.labelTextJustifyOff = a.integer("labelTextJustifyOff");
        s.labelOff = a.text("labelOff");
    }
    if (a.has("labelTextRectOn"))
    {
        s.labelTextRectOn = filledIn(a.rectangle("labelTextRectOn"), s.controlWidth, s.controlHeight);
        s.labelTextJustifyOn = a.integer("labelTextJustifyOn");
        s.labelOn = a.text("labelOn");
    }
    s.valid = true;
}
