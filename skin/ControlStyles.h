/*
 * Plain value records with no behaviour of their own, which ControlManager's read functions fill
 * and its getters hand out as const references. Each field starts out empty: null images, empty
 * rectangles and, apart from a few fields of the toggle texts and the knob, zero numbers. Most
 * records carry a valid flag that starts false, while DropDownStyle and ToggleLabelSpec have none
 * and must be judged by their contents. Copying a record is cheap, because a juce::Image copy
 * shares its pixels, but for the same reason drawing into a copied image changes it for all its
 * holders.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The style records of the effect editor's controls, filled once from the
// skin's "GenericControls" section. Typefaces are kept by name; whoever builds
// a control turns them into fonts. Images are shared references into the
// skin's image cache.

struct DropDownStyle
{
    // With no valid flag in this record, a missing picture shows only as a null image, so test
    // isValid() on the one needed before taking its size.
    juce::Image buttonModifier, buttonModifierOn, buttonModifierOver;
    juce::Image buttonAdd, buttonAddOn, buttonAddOver;
    juce::Image buttonUp, buttonUpOn, buttonUpOver;
    juce::Image buttonDown, buttonDownOn, buttonDownOver;
    juce::Image fieldBackgroundSmall, fieldBackground, fieldBackgroundLarge, fieldBackgroundHuge;
    // A name, not a font: ControlManager::fontOf turns it into one at the framework's default
    // height, so the size kept beside it has to be applied afterwards.
    juce::String labelFont;
    // Taken as an ARGB value, 0 has no alpha, so text drawn in a colour that was not filled in is
    // invisible rather than black.
    juce::uint32 labelFontColor = 0;
    float labelFontSize = 0.0f;
    int labelAboveTextJustify = 0;
    int labelBelowTextJustify = 0;
    int labelLeftTextJustify = 0;
    juce::String fieldFont;
    juce::String fieldFontItalic;
    juce::uint32 fieldFontColor = 0;
    float fieldFontSize = 0.0f;
    int fieldTextJustify = 0;
    int offsetXBtnsFromField = 0;
    int yOffsetField = 0;
    int yOffsetLabel = 0;
};

struct PushButtonStyle
{
    // Starts false, so a record nobody filled can be told from a filled one. Check it before
    // laying out a control, as the sizes and rectangles below are all zero until then.
    bool valid = false;
    juce::Image imageOn, imageOff;
    juce::Image imageModifierOn, imageModifierOff;
    int controlWidth = 0, controlHeight = 0;
    int positionBtnX = 0, positionBtnY = 0;
    int positionModX = 0, positionModY = 0;
    juce::String labelFont;
    float labelFontSize = 0.0f;
    juce::uint32 labelFontColor = 0;
    juce::Rectangle<int> labelTextRect;
    int labelTextJustify = 0;
};

struct TabStyle
{
    bool valid = false;
    juce::Image imageUp, imageDown;
    juce::Rectangle<int> controlBounds;
    juce::Rectangle<int> imageRect;
    juce::String labelFont;
    float labelFontSize = 0.0f;
    juce::Rectangle<int> labelTextRect;
    int labelTextJustify = 0;
    juce::uint32 labelFontColor = 0, labelFontColorOver = 0, labelFontColorDown = 0, labelFontColorActive = 0;
    int maxButtonCount = 0;
    int tabPositionX = 0, tabPositionY = 0;
    int tabSpacingX = 0, tabSpacingY = 0;
};

struct SliderStyle
{
    bool valid = false;
    bool vertical = false;
    juce::Image knob;
    juce::Image background;
    juce::Image fieldBackground;
    juce::Image backgroundModifierOn, backgroundModifier;
    int positionBackgroundX = 0, positionBackgroundY = 0;
    int knobX = 0, knobY = 0;
    // Both ends start at 0, so an unfilled record has a travel of 0 and code dividing by the
    // difference must rule that out first.
    int knobMinPosition = 0, knobMaxPosition = 0;
    juce::Rectangle<int> controlBounds;
    juce::Rectangle<int> controlBoundsNoUnits;
    juce::Rectangle<int> labelTextRect;
    juce::String labelFont;
    juce::uint32 labelFontColor = 0;
    float labelFontSize = 0.0f;
    int labelTextJustify = 0;
    juce::Rectangle<int> fieldBounds;
    juce::Rectangle<int> fieldTextRect;
    juce::String fieldFont;
    juce::uint32 fieldFontColor = 0;
    juce::uint32 fieldFontColorOver = 0;
    float fieldFontSize = 0.0f;
    int fieldTextJustify = 0;
};

struct KnobStyle
{
    bool valid = false;
    juce::Rectangle<int> controlBounds;
    juce::Image background;
    juce::Rectangle<int> backgroundRect;
    juce::Image knobBase;
    juce::Rectangle<int> knobBaseRect;
    juce::Image knobTop;
    juce::Rectangle<int> knobTopRect;
    juce::Image backgroundModifierOn, backgroundModifier;
    juce::Image knobTopModifier;
    juce::Rectangle<int> modifierRect;
    juce::Image globalMixImageUp, globalMixImageDown, globalMixImageOver;
    juce::Rectangle<int> globalMixRect;
    juce::Image fieldBackground;
    juce::Rectangle<int> fieldBounds;
    juce::String labelFont;
    juce::uint32 labelFontColor = 0;
    float labelFontSize = 0.0f;
    int labelTextJustify = 0;
    juce::Rectangle<int> labelTextRect;
    juce::String fieldFont;
    juce::uint32 fieldFontColor = 0;
    juce::uint32 fieldFontColorOver = 0;
    float fieldFontSize = 0.0f;
    int fieldTextJustify = 0;
    juce::Rectangle<int> fieldTextRect;
    // Starts at 1, unlike the other numbers here: as a scale factor 1 leaves the text width as it
    // is, where 0 would squeeze it to nothing.
    float fieldMinHorzScaling = 1.0f;
};

struct MeterStyle
{
    bool valid = false;
    bool vertical = false;
    int direction = 0;
    juce::Rectangle<int> controlBounds;
    juce::Image imageOn, imageOff;
    int imagePositionX = 0, imagePositionY = 0;
    juce::String labelFont;
    juce::uint32 labelFontColor = 0;
    float labelFontSize = 0.0f;
    int labelTextJustify = 0;
    juce::Rectangle<int> labelTextRect;
    juce::Image fieldBackground;
    juce::Rectangle<int> fieldBounds;
    juce::String fieldFont;
    juce::uint32 fieldFontColor = 0;
    float fieldFontSize = 0.0f;
    int fieldTextJustify = 0;
    juce::Rectangle<int> fieldTextRect;
    juce::String unitFont;
    juce::uint32 unitFontColor = 0;
    float unitFontSize = 0.0f;
    juce::Rectangle<int> unitTextRect;
};

struct SequencerSliderStyle
{
    bool valid = false;
    juce::Image sliderBtn;
    juce::Image background;
    int positionBackgroundX = 0, positionBackgroundY = 0;
    int knobX = 0, knobY = 0;
    int knobMinPosition = 0, knobMaxPosition = 0;
    juce::Rectangle<int> controlBounds;
    juce::Rectangle<int> labelTextRect;
    juce::String labelFont;
    juce::uint32 labelFontColor = 0;
    float labelFontSize = 0.0f;
    int labelTextJustify = 0;
};

struct SequencerReadoutStyle
{
    bool valid = false;
    juce::Image background;
    juce::Rectangle<int> fieldTextRect;
    juce::String fieldFont;
    juce::uint32 fieldFontColor = 0;
    float fieldFontSize = 0.0f;
    int fieldTextJustify = 0;
};

// One text of a two-line toggle.
struct ToggleLabelSpec
{
    juce::String fontName;
    // The size and the colours below start at usable values, 12 and opaque black, so a text whose
    // style was only partly given can still be seen.
    float fontSize = 12.0f;
    juce::String text;
    // Normal, mouse-over, pressed, toggled on.
    juce::uint32 colours[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    int justification = 0;
    juce::Rectangle<int> rect;
};

// ControlManager keeps no record of this kind: readToggleStyle fills one the caller passes in, so
// the caller owns it and there can be one for each toggle. The same holds for
// SingleLineToggleStyle.
struct ToggleStyle
{
    bool valid = false;
    juce::Image imageOn, imageOff;
    juce::Image imageModifierOn, imageModifierOff;
    int controlWidth = 0, controlHeight = 0;
    juce::Rectangle<int> imageRect;
    int positionModX = 0, positionModY = 0;
    juce::uint32 fillColor = 0;
    // Tells whether fillColor was given. The colour can't say so itself, since its starting value
    // 0 is also a legal colour, fully transparent black.
    bool hasFillColor = false;
    ToggleLabelSpec label1, label2, onLabel, offLabel;
};

// A slide switch with one text on each side.
struct SingleLineToggleStyle
{
    bool valid = false;
    juce::Image imageOn, imageOff;
    int controlWidth = 0, controlHeight = 0;
    int positionBtnX = 0, positionBtnY = 0;
    // Font, size and colour are shared by both texts; only the rectangle, the justification and
    // the words differ between the off and the on side.
    juce::String labelFont;
    float labelFontSize = 0.0f;
    juce::uint32 labelFontColor = 0;
    juce::Rectangle<int> labelTextRectOff;
    int labelTextJustifyOff = 0;
    juce::Rectangle<int> labelTextRectOn;
    int labelTextJustifyOn = 0;
    juce::String labelOff;
    juce::String labelOn;
};

struct VerticalDividerStyle
{
    bool valid = false;
    juce::Image image;
    int borderWidth = 0;
    juce::uint32 borderColour = 0;
};
