/*
 * Gives tests scoped control over state that lives outside them: a folder, the model byte, the
 * port provider and the millisecond clock. Constructors put the test's value in place and
 * destructors undo it, so objects of one kind that overlap must end in the reverse order of their
 * making. SentMessages keeps byte copies of messages under a lock, which lets one thread record
 * while another reads. The conversions at the end copy bytes between JUCE's types and plain
 * vectors.
 */
#include "TestSupport.h"

#include "midi/MessageThreadCheck.h"
#include "midi/MidiPortProvider.h"
#include "midi/MilliClock.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>

TempFolder::TempFolder()
{
    // KR5_TEST_TMP moves the test folders elsewhere; without it the system's temp folder is used.
    auto base = juce::File(juce::SystemStats::getEnvironmentVariable(
        "KR5_TEST_TMP", juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName()));
    // Test processes run in parallel: a name free now may be taken by another
    // process before this one creates it.
    folder = base.getChildFile("kr5test-" + juce::Uuid().toString());
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // Not the framework's walk: tests leave names in here that are not UTF-8,
    // which the framework's strings cannot hold.
    std::error_code ignored;
    // The overload with an error code reports a file system failure through its argument instead
    // of throwing, which a destructor must not do.
    std::filesystem::remove_all(folder.getFullPathName().toStdString(), ignored);
}

ScopedModelId::ScopedModelId(int model) : previous(currentModelId.load())
{
    // Only the low byte is kept, so 266 would become 10.
    currentModelId = (uint8_t) model;
}

ScopedModelId::~ScopedModelId()
{
    currentModelId = previous;
}

ScopedPortProvider::ScopedPortProvider(std::shared_ptr<MidiPortProvider> replacement) : previous(getMidiPortProvider())
{
    setMidiPortProvider(std::move(replacement));
}

ScopedPortProvider::~ScopedPortProvider()
{
    setMidiPortProvider(std::move(previous));
}

void failTestsOnWrongThreadCalls()
{
    setWrongThreadHandler([](const char* entryPoint)
                          { ADD_FAILURE() << entryPoint << " was called off the message thread"; });
}

FakeClock::FakeClock(uint32_t start) : now(start)
{
    // The installed source reads this object's counter, so it must be taken out again before the
    // object goes.
    setMilliClockSourceForTesting([this] { return now.load(); });
}

FakeClock::~FakeClock()
{
    // Passes null and not an earlier source, so fake clocks do not nest.
    setMilliClockSourceForTesting(nullptr);
}

int repeatUntil(const std::function<bool()>& done, const std::function<void()>& step, int limit)
{
    int n = 0;
    // The condition is tested before each step: 0 means it held at once. A result equal to limit
    // does not tell whether it holds now, so callers test it again.
    while (! done() && n < limit)
    {
        step();
        ++n;
    }
    return n;
}

void SentMessages::record(const juce::MidiMessage& m)
{
    const juce::ScopedLock sl(lock);
    sent.push_back(bytesOf(m));
}

std::vector<std::vector<uint8_t>> SentMessages::ofFunction(int function) const
{
    const juce::ScopedLock sl(lock);
    std::vector<std::vector<uint8_t>> out;
    for (auto& m : sent)
        if (functionOf(m) == function)
            out.push_back(m);
    // Copies leave the lock, so the caller can go through them while recording continues.
    return out;
}

void SentMessages::clear()
{
    const juce::ScopedLock sl(lock);
    sent.clear();
}

std::vector<uint8_t> bytesOf(const juce::MidiMessage& m)
{
    auto* p = m.getRawData();
    return std::vector<uint8_t>(p, p + m.getRawDataSize());
}

std::vector<uint8_t> bytesOf(const juce::MemoryBlock& m)
{
    auto* p = static_cast<const uint8_t*>(m.getData());
    return std::vector<uint8_t>(p, p + m.getSize());
}

juce::MemoryBlock blockOf(std::initializer_list<uint8_t> bytes)
{
    return juce::MemoryBlock(bytes.begin(), bytes.size());
}

juce::MidiMessage messageOf(const std::vector<uint8_t>& bytes)
{
    return juce::MidiMessage(bytes.data(), (int) bytes.size(), 0.0);
}
