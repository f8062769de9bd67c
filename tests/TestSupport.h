#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A fresh folder per test, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const juce::File& get() const { return folder; }
    juce::File child(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
};

// Replaces the millisecond clock for the lifetime of the object. Atomic, as
// the MIDI engine thread reads it while a test moves it on.
class FakeClock
{
public:
    explicit FakeClock(uint32_t start = 1000);
    ~FakeClock();
    void advance(uint32_t ms) { now += ms; }
    void set(uint32_t ms) { now = ms; }
    uint32_t value() const { return now.load(); }

private:
    std::atomic<uint32_t> now;
};

std::vector<uint8_t> bytesOf(const juce::MidiMessage& m);
std::vector<uint8_t> bytesOf(const juce::MemoryBlock& m);
juce::MemoryBlock blockOf(std::initializer_list<uint8_t> bytes);
juce::MidiMessage messageOf(const std::vector<uint8_t>& bytes);
