#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// What the panes know of a widget: the parameter it stands for, its range,
// unit and modifier state, and one event channel. A widget reports what the
// user did only by storing an event code here and posting a change message;
// the owner reads the code under eventLock and acts.
class QVSEffectParam : public virtual juce::ChangeBroadcaster
{
public:
    // A modifier chord as {shift, command, alt}.
    using Chord = std::uint8_t[3];

    QVSEffectParam() = default;
    ~QVSEffectParam() override = default;

    virtual void getSelectedText(juce::String& text) { text.clear(); }
    virtual void cancelEditing() {}
    virtual bool isEditing() { return false; }
    virtual std::uint16_t getValue() = 0;
    virtual std::uint16_t getSecondaryValue() = 0;
    virtual float getNumericValue() = 0;
    virtual void getDisplayText(juce::String& text) = 0;
    virtual void setValue(std::uint16_t value, unsigned position, const juce::String& text) = 0;
    virtual void setSecondaryButtonState(bool) {}
    virtual QVSEffectParam* getSecondaryButton() = 0;
    virtual juce::Component* getCaptionLabel() = 0;
    virtual bool hitTest(const juce::MouseEvent& event) = 0;
    virtual void modifierAttachedChanged() = 0;
    virtual void unitChanged() = 0;
    virtual void rangeChanged() = 0;
    virtual void modifierAssignableChanged() = 0;
    virtual void wheelModeChanged() = 0;
    virtual void reservedSlot19() = 0;
    virtual void refresh() = 0;
    // Stores the code, then tells the listeners: at once when synchronous,
    // otherwise by one posted change message (only when someone listens).
    virtual void notify(int code, bool synchronous, int argument);

    Chord dragModeChord{0, 0, 1};
    Chord fineCoarseChord{0, 1, 0};
    Chord captionChord{0, 0, 0};
    int eventCode = 0;
    int eventArgument = 0;
    juce::CriticalSection eventLock;
    std::int16_t blockId = 0;
    std::int16_t parameterId = -1;
    int valueKind = 0;
    std::int16_t globalMixSlot = -1;
    std::int16_t alternateParameterId = -1;
    std::uint8_t modifierAssignable = 0;
    std::uint8_t modifierAttached = 0;
    std::uint8_t ccBound = 0;
    std::int16_t ccNumber = 0;
    std::uint8_t hasSceneNumber = 0;
    std::int16_t sceneNumber = 0;
    juce::String unitText;
    int unitId = 0;
    std::uint8_t clampToRange = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    juce::Array<std::int16_t> lockedParameterIds;
    float enabledAlpha = 1.0f;
    float disabledAlpha = 0.6f;
    std::uint8_t wheelEnabled = 1;
    std::uint8_t wheelReversed = 0;
    juce::int64 lastWheelEventTime = 0;
    int stepMode = 1;
    std::uint8_t textOnlyUpdate = 0;
    juce::String displayName;
    juce::String disabledText;
    std::uint8_t popupOpensModifierEditor = 1;

    JUCE_DECLARE_NON_COPYABLE(QVSEffectParam)
};
