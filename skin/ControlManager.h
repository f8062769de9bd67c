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

    const DropDownStyle& getDropDownStyle() const { return dropDownStyle; }
    const PushButtonStyle& getPushButtonStyle() const { return pushButtonStyle; }
    const TabStyle& getTabStyle() const { return tabStyle; }
    const SliderStyle& getSliderStyle() const { return sliderStyle; }
    const KnobStyle& getKnobStyle() const { return knobStyle; }
    const MeterStyle& getMeterStyle() const { return meterStyle; }
    const LabelStyle& getLabelStyle() const { return labelStyle; }
    const SequencerSliderStyle& getSequencerSliderStyle() const { return sequencerSliderStyle; }
    const SequencerReadoutStyle& getSequencerReadoutStyle() const { return sequencerReadoutStyle; }
    // The skin last loaded; null before, or after loading none.
    SkinManager* getSkin() const { return skin; }

private:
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

    void readPushButtonStyle(const juce::XmlElement&);
    void readTabStyle(const juce::XmlElement&);
    void readSliderStyle(const juce::XmlElement&);
    void readMeterStyle(const juce::XmlElement&);
    void readLabelStyle(const juce::XmlElement&);
    void readSequencerSliderStyle(const juce::XmlElement&);
    void readSequencerReadoutStyle(const juce::XmlElement&);

    JUCE_DECLARE_NON_COPYABLE(ControlManager)
};
