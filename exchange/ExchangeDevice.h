#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the exchange view hands a downloaded file to. The view turns its
// controls off before the hand-over; whoever takes the file gives them back
// once the unit is done with it (at once when it refuses the file).
class ExchangeDevice
{
public:
    virtual ~ExchangeDevice() = default;

    // Into the unit's edit buffer, to be heard.
    virtual void auditionPreset(juce::MemoryBlock& data) = 0;
    // Into a location the user picks.
    virtual void savePreset(juce::MemoryBlock& data) = 0;
    // Into a scratchpad, to be heard.
    virtual void auditionCab(juce::MemoryBlock& data, uint16_t scratchpad) = 0;
    // Into a user slot the user picks.
    virtual void saveCab(juce::MemoryBlock& data) = 0;
    // Asked before a cab is downloaded for the unit (userAsked: a button or a
    // double-click, not the auto-audition); true keeps it from downloading.
    virtual bool refuseCabTransfer(bool userAsked) = 0;

    // The view is shown or hidden; closed, it drops what waits on the user.
    virtual void viewActive(bool active) = 0;
    virtual void viewClosed() = 0;
};
