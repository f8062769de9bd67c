#include "editor/ControlUnitContent.h"

#include "midi/MilliClock.h"

namespace
{
// Until the skin builds the LED widgets: an LED that paints its enabled state.
class PlainLed : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(isEnabled() ? juce::Colours::red : juce::Colours::black); }
    void enablementChanged() override { repaint(); }
};

std::unique_ptr<juce::Component> makeLed(juce::Component& parent, const juce::String& name)
{
    auto led = std::make_unique<PlainLed>();
    led->setName(name);
    led->setEnabled(false);
    parent.addAndMakeVisible(*led);
    return led;
}
} // namespace

ControlUnitContent::ControlUnitContent()
{
    setOpaque(true);
    midiInLed = makeLed(*this, "midiInLed");
    midiOutLed = makeLed(*this, "midiOutLed");
    tempoLed = makeLed(*this, "tempoLed");
    editLed = makeLed(*this, "editLed");
}

ControlUnitContent::~ControlUnitContent() = default;

void ControlUnitContent::flashMidiInLed(bool activity)
{
    flash(midiInLed.get(), midiInOff, activity);
}

void ControlUnitContent::flashMidiOutLed(bool activity)
{
    flash(midiOutLed.get(), midiOutOff, activity);
}

void ControlUnitContent::flashTempoLed(bool activity)
{
    flash(tempoLed.get(), tempoOff, activity);
}

void ControlUnitContent::updateLeds()
{
    const uint32_t now = getMilliClock();
    darkenWhenDue(tempoLed.get(), tempoOff, now);
    darkenWhenDue(midiInLed.get(), midiInOff, now);
    darkenWhenDue(midiOutLed.get(), midiOutOff, now);
}

void ControlUnitContent::setConnected(bool connected)
{
    if (! connected)
        setControlsEnabled(false);
}

void ControlUnitContent::setControlsEnabled(bool enabled)
{
    controlsEnabled = enabled;
}

void ControlUnitContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void ControlUnitContent::flash(juce::Component* led, OffTimer& timer, bool activity)
{
    if (led == nullptr)
        return;
    if (activity)
    {
        led->setEnabled(true);
        timer.pending = false;
    }
    else if (led->isEnabled() && ! timer.pending)
    {
        timer.pending = true;
        timer.stamp = getMilliClock();
    }
}

void ControlUnitContent::darkenWhenDue(juce::Component* led, OffTimer& timer, uint32_t now)
{
    if (led == nullptr || ! timer.pending || (uint32_t) (now - timer.stamp) < ledOffDelayMs)
        return;
    led->setEnabled(false);
    timer.pending = false;
}
