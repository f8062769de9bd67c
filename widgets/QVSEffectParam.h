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

    // What came with the last event, such as a toggle's new state.
    int getEventArgument() const { return eventArgument; }

    // The parameter the widget stands for; the alternate id is the one its
    // modifier is filed under.
    std::int16_t getBlockId() const { return blockId; }
    void setBlockId(std::int16_t id) { blockId = id; }
    std::int16_t getParameterId() const { return parameterId; }
    void setParameterId(std::int16_t id) { parameterId = id; }
    std::int16_t getAlternateParameterId() const { return alternateParameterId; }
    void setAlternateParameterId(std::int16_t id) { alternateParameterId = id; }
    // The Global Mix parameter a knob's extra button sets, or -1.
    std::int16_t getGlobalMixSlot() const { return globalMixSlot; }
    // Parameters that follow this one and are locked while it is set.
    const juce::Array<std::int16_t>& getLockedParameterIds() const { return lockedParameterIds; }
    void addLockedParameterId(std::int16_t id) { lockedParameterIds.addIfNotAlreadyThere(id); }

    int getValueKind() const { return valueKind; }
    void setValueKind(int kind) { valueKind = kind; }
    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    // The owner calls rangeChanged() when the widget should follow.
    void setRange(float newMinimum, float newMaximum)
    {
        minimum = newMinimum;
        maximum = newMaximum;
    }
    bool isClampedToRange() const { return clampToRange != 0; }
    void setClampedToRange(bool clamp) { clampToRange = clamp ? 1 : 0; }
    const juce::String& getUnitText() const { return unitText; }
    int getUnitId() const { return unitId; }
    // A unit the table has no id for; the owner calls unitChanged().
    void setUnitText(const juce::String& text) { unitText = text; }

    // The owner calls modifierAssignableChanged() or modifierAttachedChanged()
    // when the widget should follow.
    bool isModifierAssignable() const { return modifierAssignable != 0; }
    void setModifierAssignable(bool assignable) { modifierAssignable = assignable ? 1 : 0; }
    bool isModifierAttached() const { return modifierAttached != 0; }
    void setModifierAttached(bool attached) { modifierAttached = attached ? 1 : 0; }
    // Whether the pop-up click opens the modifier editor of an assignable
    // widget rather than reporting the click.
    bool popupOpensModifierEditor() const { return popupOpensEditor != 0; }
    void setPopupOpensModifierEditor(bool opens) { popupOpensEditor = opens ? 1 : 0; }

    // A control-change number the widget also sends, as the looper buttons do.
    bool isCcBound() const { return ccBound != 0; }
    std::int16_t getCcNumber() const { return ccNumber; }
    void bindCc(std::int16_t number)
    {
        ccBound = 1;
        ccNumber = number;
    }
    // The scene a layout widget stands for.
    bool hasSceneNumber() const { return sceneNumberSet != 0; }
    std::int16_t getSceneNumber() const { return sceneNumber; }
    void setSceneNumber(std::int16_t scene)
    {
        sceneNumberSet = 1;
        sceneNumber = scene;
    }
    void clearSceneNumber()
    {
        sceneNumberSet = 0;
        sceneNumber = 0;
    }

    // The owner calls wheelModeChanged() when the widget should follow.
    bool isWheelEnabled() const { return wheelEnabled != 0; }
    void setWheelEnabled(bool enabled) { wheelEnabled = enabled ? 1 : 0; }
    bool isWheelReversed() const { return wheelReversed != 0; }
    void setWheelReversed(bool reversed) { wheelReversed = reversed ? 1 : 0; }
    // 1 steps finely, 2 coarsely.
    int getStepMode() const { return stepMode; }
    void setStepMode(int mode) { stepMode = mode; }
    // A value from the unit changes only the text, not the control's position.
    bool isTextOnlyUpdate() const { return textOnlyUpdate != 0; }
    void setTextOnlyUpdate(bool textOnly) { textOnlyUpdate = textOnly ? 1 : 0; }

    float getEnabledAlpha() const { return enabledAlpha; }
    void setEnabledAlpha(float alpha) { enabledAlpha = alpha; }
    float getDisabledAlpha() const { return disabledAlpha; }
    void setDisabledAlpha(float alpha) { disabledAlpha = alpha; }
    const juce::String& getDisplayName() const { return displayName; }
    void setDisplayName(const juce::String& name) { displayName = name; }
    // What a disabled widget shows instead of its value, when not empty.
    const juce::String& getDisabledText() const { return disabledText; }
    void setDisabledText(const juce::String& text) { disabledText = text; }

protected:
    const Chord& getDragModeChord() const { return dragModeChord; }
    const Chord& getFineCoarseChord() const { return fineCoarseChord; }
    const Chord& getCaptionChord() const { return captionChord; }
    void setGlobalMixSlot(std::int16_t slot) { globalMixSlot = slot; }

private:
    WidgetEvent<Event> events;
    Chord dragModeChord{0, 0, 1};
    Chord fineCoarseChord{0, 1, 0};
    Chord captionChord{0, 0, 0};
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
    std::uint8_t sceneNumberSet = 0;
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
    int stepMode = 1;
    std::uint8_t textOnlyUpdate = 0;
    juce::String displayName;
    juce::String disabledText;
    std::uint8_t popupOpensEditor = 1;

    JUCE_DECLARE_NON_COPYABLE(QVSEffectParam)
};
