#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

// What the painted button and the image switch have in common: a bound
// control with a tooltip, the pointer's hover and press, the word sent when
// the mouse or Tab brings focus, the modifier editor's key, and the alpha
// that follows enablement.
class QVSButtonBase : public juce::Component,
                      public juce::SettableTooltipClient,
                      public QVSEffectParam_Impl,
                      public QVSResizableComponent
{
public:
    using juce::Component::Component;

    void focusGained(FocusChangeType cause) override;
    void modifierAttachedChanged() override { repaint(); }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    // The pointer's hover and press as the button last drew them.
    bool isHovered() const { return mouseOver; }
    bool isPressed() const { return pressed; }

protected:
    // The caller repaints.
    void setHovered(bool over) { mouseOver = over; }
    void setPressed(bool down) { pressed = down; }

    // M without Command.
    static bool isModifierKey(const juce::KeyPress& key);
    // The modifier key asks for the modifier editor when allowed; true when
    // the key was that ask and it went out.
    bool askedForModifierEditor(const juce::KeyPress& key, bool allowed);
    void followEnablement(bool use, float alphaWhenEnabled, float alphaWhenDisabled);

private:
    bool mouseOver = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE(QVSButtonBase)
};
