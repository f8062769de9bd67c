#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/UserNotifier.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class MidiPortProvider;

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

struct RecordedWarning
{
    juce::String title, message, button;
};

// Records what the core tells the user, installed as the process-wide
// notifier for its lifetime. Questions get the answer set in answer.
class RecordingNotifier : public UserNotifier
{
public:
    RecordingNotifier() : scope(*this) {}

    void warn(const juce::String& title, const juce::String& message, const juce::String& buttonText) override
    {
        warnings.push_back({title, message, buttonText});
        if (onWarn)
            onWarn(warnings.back());
    }
    void ask(const juce::String& title, const juce::String& message, const juce::String&, const juce::String&,
             std::function<void(bool ok)> onAnswer) override
    {
        questions.push_back({title, message, {}});
        if (onAnswer)
            onAnswer(answer);
    }
    void setBusy(bool shouldShowWaitCursor) override { busy = shouldShowWaitCursor; }
    bool isBusy() const override { return busy; }

    std::vector<RecordedWarning> warnings;
    std::vector<RecordedWarning> questions;
    // Runs inside warn(), after the warning was recorded.
    std::function<void(const RecordedWarning&)> onWarn;
    bool answer = true;
    bool busy = false;

private:
    ScopedUserNotifier scope;
};

// Makes a model byte current for its lifetime, then restores the one before.
class ScopedModelId
{
public:
    explicit ScopedModelId(int model);
    ~ScopedModelId();

private:
    uint8_t previous;
};

// Makes a port provider current for its lifetime, then restores the one
// before.
class ScopedPortProvider
{
public:
    explicit ScopedPortProvider(std::shared_ptr<MidiPortProvider> replacement);
    ~ScopedPortProvider();

private:
    std::shared_ptr<MidiPortProvider> previous;
};

// Runs step until done holds, at most limit times; the number of steps run.
int repeatUntil(const std::function<bool()>& done, const std::function<void()>& step, int limit);

// What the editor sent to the far side of a port, recorded from any thread.
class SentMessages
{
public:
    void record(const juce::MidiMessage& m);
    // The sent SysEx frames of one function, oldest first.
    std::vector<std::vector<uint8_t>> ofFunction(int function) const;
    void clear();

private:
    mutable juce::CriticalSection lock;
    std::vector<std::vector<uint8_t>> sent;
};

// A message-thread entry point called from another thread fails the test.
void failTestsOnWrongThreadCalls();

std::vector<uint8_t> bytesOf(const juce::MidiMessage& m);
std::vector<uint8_t> bytesOf(const juce::MemoryBlock& m);
juce::MemoryBlock blockOf(std::initializer_list<uint8_t> bytes);
juce::MidiMessage messageOf(const std::vector<uint8_t>& bytes);

// A frame with our header and a correct checksum, as bytes.
inline std::vector<uint8_t> sysExFrame(int function, const std::vector<uint8_t>& payload, int model)
{
    return bytesOf(buildSysExMessage(function, payload, model));
}

inline int functionOf(const std::vector<uint8_t>& bytes)
{
    return functionOf(ByteReader(bytes.data(), bytes.size()));
}
