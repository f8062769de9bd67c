#pragma once

#include "widgets/MorvikFxReadout.h"

class QVSEffectParam;

// What knob and slider share of their value readout. The readout's own
// binding (its unit) is reached only when it has one.
namespace ReadoutLink
{
// A readout shown at the bounds whose events go to onEvent.
std::unique_ptr<MorvikFxReadout> make(juce::Rectangle<int> bounds, const juce::Image& background,
                                      const juce::Font& font, float fontHeight, juce::Colour textColour,
                                      int justification, juce::Rectangle<int> textRect,
                                      std::function<void(QVSEffectParam::Event)> onEvent);
QVSEffectParam* bindingOf(MorvikFxReadout* readout);
// The unit by its id when the units table knows the text, else as text.
void passUnit(MorvikFxReadout* readout, const juce::String& unitText);
bool isEditing(MorvikFxReadout* readout);
// Closes the editor and drops what was typed.
void cancelEditing(MorvikFxReadout* readout);
} // namespace ReadoutLink
