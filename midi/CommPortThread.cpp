/*
 * The constructor only stores its arguments, and the destructor allows a running thread one second
 * to stop.
 */
#include "midi/CommPortThread.h"

CommPortThread::CommPortThread(const juce::String& name, juce::MidiInputCallback* callback)
    : juce::Thread("CommPortThread"), inputCallback(callback), portName(name)
{
    juce::ignoreUnused(inputCallback, pollIntervalMs);
}

CommPortThread::~CommPortThread()
{
    stopThread(1000);
}
