#include "editor/ControlUnitContent.h"

#include "app/Kr5MenuBarModel.h"
#include "app/MMMenuBarModel.h"
#include "midi/MilliClock.h"
#include "skin/QvsLookAndFeel.h"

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
    createMenuBar();
}

ControlUnitContent::~ControlUnitContent()
{
    menuBar.setModel(nullptr);
}

void ControlUnitContent::createMenuBar()
{
    menuModel = std::make_unique<Kr5MenuBarModel>(applicationCommandManager());
    menuBar.setModel(menuModel.get());
    // The strip is laid out at its design size; the zoom applies to it whole.
    if (const auto* lf = QvsLookAndFeel::getDefault())
    {
        const auto& style = lf->menuBarStyle;
        menuBar.setBounds(style.positionX, style.positionY, style.width, style.height);
    }
    addAndMakeVisible(menuBar);
    menuModel->rebuildMenus();
}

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
    // Disconnected, every tick disables the strip again: the menus only
    // change when something may have.
    const bool rebuild = enabled || controlsEnabled;
    controlsEnabled = enabled;
    if (rebuild)
        menuModel->rebuildMenus();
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
