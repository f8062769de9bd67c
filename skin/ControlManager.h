#pragma once

#include "skin/ControlStyles.h"
#include "skin/LabelStyle.h"

class SkinManager;

// The style sheet of the effect editor's generic controls, read once from the
// skin's "GenericControls" section. Whoever builds such a control copies what
// it needs from these records; nothing is read from the skin again.
class ControlManager
{
public:
    ControlManager() = default;
    virtual ~ControlManager() = default;

    // Remembers the skin (also a null one) and reads the section's widgets.
    virtual void loadFromSkin(SkinManager* skinManager);

    void readDropDownStyle(const juce::XmlElement* element);
    void readKnobStyle(const juce::XmlElement* element, KnobStyle& style);
    void readToggleStyle(const juce::XmlElement* element, ToggleStyle& style);
    void readSingleLineToggleStyle(const juce::XmlElement* element, SingleLineToggleStyle& style);

    // The typeface of that name at the framework's default height; the
    // default font when the skin has none of that name.
    static juce::Font fontOf(const SkinManager* skin, const juce::String& typefaceName);

    DropDownStyle dropDownStyle;
    PushButtonStyle pushButtonStyle;
    TabStyle tabStyle;
    SliderStyle sliderStyle;
    KnobStyle knobStyle;
    MeterStyle meterStyle;
    LabelStyle labelStyle;
    SequencerSliderStyle sequencerSliderStyle;
    SequencerReadoutStyle sequencerReadoutStyle;
    SkinManager* skin = nullptr;

private:
    void readPushButtonStyle(const juce::XmlElement&);
    void readTabStyle(const juce::XmlElement&);
    void readSliderStyle(const juce::XmlElement&);
    void readMeterStyle(const juce::XmlElement&);
    void readLabelStyle(const juce::XmlElement&);
    void readSequencerSliderStyle(const juce::XmlElement&);
    void readSequencerReadoutStyle(const juce::XmlElement&);

    JUCE_DECLARE_NON_COPYABLE(ControlManager)
};
