/*
 * Reports focus and the modifier key through notify, and sets the alpha from the enabled state
 * when asked.
 */
#include "widgets/QVSButtonBase.h"

void QVSButtonBase::focusGained(FocusChangeType cause)
{
    // Focus moved by code has another cause and sends nothing.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        notify(eventSelected, false, 0);
}

bool QVSButtonBase::isModifierKey(const juce::KeyPress& key)
{
    // The text character reflects Shift, hence both cases.
    const auto c = key.getTextCharacter();
    return (c == 'M' || c == 'm') && ! key.getModifiers().isCommandDown();
}

bool QVSButtonBase::askedForModifierEditor(const juce::KeyPress& key, bool allowed)
{
    if (! isModifierKey(key) || ! allowed)
        return false;
    notify(eventOpenModifierEditor, false, 0);
    return true;
}

void QVSButtonBase::followEnablement(bool use, float alphaWhenEnabled, float alphaWhenDisabled)
{
    if (use)
        setAlpha(isEnabled() ? alphaWhenEnabled : alphaWhenDisabled);
}
