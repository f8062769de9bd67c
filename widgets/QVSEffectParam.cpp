/*
 * Turns user gestures into widget events and values into device form. Key and wheel input runs
 * through stepEvent, which picks one of four step events from direction, step mode and held keys;
 * key steps then go out through notify, while wheelStepEvent hands its event back to the caller.
 * The rest serves display and values: unit texts by id, tooltip parts, and the conversion between
 * travel and 16-bit values.
 */
#include "widgets/QVSEffectParam.h"

void QVSEffectParam::notify(Event event, bool synchronous, int argument)
{
    // Stored before the event goes out, so a callback that runs inside send() already reads the
    // new argument.
    eventArgument = argument;
    if (synchronous)
        events.send(event);
    else
        events.post(event);
}

// The header declares the array without a size, so the row with -1 and a null text marks its end.
const CodeTextRow ParamUnitTexts[] = {
    {0, ""}, {1, "dB"}, {2, "Hz"}, {3, "sec"}, {4, "ms"}, {5, "%"}, {6, "deg"}, {7, "ct"}, {8, "pF"}, {-1, nullptr},
};

void QVSEffectParam::setUnitId(int id)
{
    // A new widget starts with id 0 and an empty text, which already agrees with the table's first
    // row.
    if (id == unitId)
        return;
    unitId = id;
    unitText = lookupCodeText(ParamUnitTexts, id);
    unitChanged();
}

bool QVSEffectParam::chordHeld(const Chord& chord, juce::ModifierKeys keys)
{
    // Each key must match in both directions: with {0, 1, 0}, Command alone matches, but Shift and
    // Command together do not.
    return keys.isShiftDown() == (chord[0] != 0) && keys.isCommandDown() == (chord[1] != 0) &&
           keys.isAltDown() == (chord[2] != 0);
}

QVSEffectParam::Event QVSEffectParam::stepEvent(bool up, juce::ModifierKeys keys) const
{
    auto mode = stepMode;
    // With mode 1, holding Command gives 2 and thus a coarse step. Modes other than 1 and 2 are
    // not swapped and step coarsely.
    if (chordHeld(fineCoarseChord, keys))
        mode = mode == 1 ? 2 : (mode == 2 ? 1 : mode);
    const bool fine = mode == 1;
    if (up)
        return fine ? eventStepUpFine : eventStepUpCoarse;
    return fine ? eventStepDownFine : eventStepDownCoarse;
}

QVSEffectParam::Event QVSEffectParam::wheelStepEvent(const juce::MouseWheelDetails& wheel,
                                                     juce::ModifierKeys keys) const
{
    // The framework reports a wheel moved up as a positive deltaY.
    return stepEvent((wheel.deltaY > 0.0f) != (wheelReversed != 0), keys);
}

bool QVSEffectParam::handleStepAndModifierKeys(const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    if ((c == 'M' || c == 'm') && ! key.getModifiers().isCommandDown())
    {
        // Returning false leaves the key unused, so it can go on to other handlers.
        if (! modifierAssignable)
            return false;
        notify(eventOpenModifierEditor, false, 0);
        return true;
    }
    // Right turns up and Left down, as on a horizontal slider: on a page of
    // knobs both axes mean the same thing.
    const auto code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    if (up || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        notify(stepEvent(up, key.getModifiers()), false, 0);
        return true;
    }
    return false;
}

juce::String QVSEffectParam::parameterTooltip(const juce::String& valueText, const juce::StringArray& keys) const
{
    auto tip = displayName;
    // A separator is added only after existing text: "Gain", "3 dB" and one key line give "Gain: 3
    // dB" with the key line below, while an empty name starts directly with the value.
    if (valueText.isNotEmpty())
        tip << (tip.isNotEmpty() ? ": " : "") << valueText;
    for (const auto& k : keys)
        tip << (tip.isNotEmpty() ? "\n" : "") << k;
    return tip;
}

juce::String QVSEffectParam::stepKeysHint() const
{
    // Command swaps the step size, whichever the widget starts with.
    return juce::String(wheelEnabled ? "Arrow keys or wheel: step" : "Arrow keys: step") +
           (stepMode == 1 ? " (Ctrl: coarser)" : " (Ctrl: finer)");
}

float QVSEffectParam::positionToFraction(unsigned position)
{
    return (float) juce::jmin(position, 127u) / 127.0f;
}

std::uint16_t QVSEffectParam::fractionToDeviceValue(float fraction) const
{
    fraction = juce::jlimit(0.0f, 1.0f, fraction);
    // A range of 0 to 0 counts as not set, so such a discrete parameter takes the continuous
    // scaling at the end.
    if (valueKind == 1 && (minimum != 0.0f || maximum != 0.0f))
    {
        // The range 1 to 4 has four steps: fraction 0.5 gives 0.5 * 4 + 0.5 = 2.5, so index 2, and
        // with the minimum added the value 3. Fraction 1 gives 4, which is cut to 3 and becomes 4.
        auto index = (int) (fraction * (maximum - minimum + 1.0f) + 0.5f);
        // Full travel would otherwise land one step past the last value.
        const auto lastIndex = (int) (maximum - minimum);
        if (lastIndex >= 0 && index > lastIndex)
            index = lastIndex;
        // A negative minimum is not added; the result then counts steps from 0.
        if (minimum >= 0.0f)
            index += (int) minimum;
        return (std::uint16_t) index;
    }
    // Half travel gives 32767 and full travel 65534, so 65535 is not produced.
    return (std::uint16_t)(int) (fraction * 65534.0f);
}
