/*
 * Builds the link and publishes the ports before the thread starts pumping, and takes them down in
 * reverse.
 */
#include "sim/SimulatedUnitHost.h"

SimulatedUnitHost::SimulatedUnitHost(const SimulatedUnit::Config& config) : juce::Thread("SimulatedUnit"), unit(config)
{
    link = std::make_unique<SimulatedMidiLink>(unit, provider);
    setMidiPortProvider(provider);
    startThread();
}

SimulatedUnitHost::~SimulatedUnitHost()
{
    // run() uses unit, so it must end first.
    stopThread(1000);
    setMidiPortProvider(nullptr);
    link.reset();
}

void SimulatedUnitHost::run()
{
    while (! threadShouldExit())
    {
        unit.pump();
        unit.idle();
        wait(1);
    }
}
