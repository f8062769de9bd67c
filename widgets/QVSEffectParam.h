#pragma once

#include "midi/CodeTextTable.h"
#include "widgets/WidgetEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// Unit ids of parameter definitions and the texts shown after values.
extern const CodeTextRow ParamUnitTexts[];

// What the panes know of a widget: the parameter it stands for, its range,
// unit and modifier state, and one event channel. A widget reports what the
// user did only through the callback its owner sets.
class QVSEffectParam
{
public:
    // A modifier chord as {shift, command, alt}.
    using Chord = std::uint8_t[3];

    // What the user did.
    enum Event : int
    {
        eventEditingCancelled = 0,
        eventSelected = 1,
        eventClicked = 2,
        eventOpenModifierEditor = 3,
        eventValueChanged = 4,
        eventStepUpFine = 5,
        eventStepUpCoarse = 6,
        eventStepDownFine = 7,
        eventStepDownCoarse = 8,
        eventCaptionAction = 9,
        eventTextCommitted = 10,
        eventSecondaryAction = 11,
        eventUnused = 12,
        eventPopupClick = 13,
    };

    QVSEffectParam() = default;
    virtual ~QVSEffectParam() = default;

    // The owner's ear: one callback, set again by each new owner.
    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }
    // Hands over an event still on its way.
    void deliverPendingEvent() { events.deliverPending(); }

    // Stores the id and its text; tells the widget only when it changed.
    void setUnitId(int id);

    // Whether the held keys are exactly the chord (Ctrl is not compared).
    static bool chordHeld(const Chord& chord, juce::ModifierKeys keys);
    // Events 5 to 8: the step mode, swapped while fineCoarseChord is held,
    // picks fine or coarse.
    Event stepEvent(bool up, juce::ModifierKeys keys) const;
    // The step a wheel movement stands for: anything but an upward movement
    // (positive deltaY) steps down, and wheelReversed turns that round.
    Event wheelStepEvent(const juce::MouseWheelDetails& wheel, juce::ModifierKeys keys) const;
    // The keys knob and slider share: M or m without Command opens the
    // modifier editor of an assignable control, the arrows step. True when
    // the key was used.
    bool handleStepAndModifierKeys(const juce::KeyPress& key);
    // A parameter widget's tooltip: its name and the value it shows, then
    // the keys it takes, one line each.
    juce::String parameterTooltip(const juce::String& valueText, const juce::StringArray& keys) const;
    // What the arrow keys (and the wheel, when it turns the widget) do.
    juce::String stepKeysHint() const;
    // Device position 0..127 as a fraction of travel; above 127 counts as 127.
    static float positionToFraction(unsigned position);
    // A fraction of travel as the 16-bit device value: the step index of a
    // discrete parameter with a range, else a fraction of 65534.
    std::uint16_t fractionToDeviceValue(float fraction) const;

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
    // Tells the owner: at once when synchronous, otherwise after the call
    // that caused it, a newer event replacing one not yet heard.
    void notify(Event event, bool synchronous, int argument);

    Chord dragModeChord{0, 0, 1};
    Chord fineCoarseChord{0, 1, 0};
    Chord captionChord{0, 0, 0};
    // What came with the last event, such as a toggle's new state.
    int eventArgument = 0;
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

private:
    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE(QVSEffectParam)
};
