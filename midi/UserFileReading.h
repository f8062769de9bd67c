#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// Every file a user can point the program at (or leave in its folders) is
// read through here. A pipe, a device or a socket with a preset's name would
// block the reader for good, and a file of gigabytes would take the memory:
// only a regular file within the caller's cap is read, and what is refused
// is said in the user's words.
namespace UserFileReading
{
enum class Outcome
{
    read,
    missing,    // nothing of that name (or it vanished before it could be read)
    notRegular, // a folder, pipe, device or socket
    tooLarge,   // over the caller's cap
    unreadable, // no permission, or the read failed
    stopped     // the caller asked to stop while it was coming in
};

struct Result
{
    Outcome outcome = Outcome::missing;
    // What the user is told: which file and why. Empty when it was read.
    juce::String reason;
    // The file's modification time as it was opened (ns), so a later read
    // can tell whether it is still the same file.
    int64_t modifiedNs = 0;
    bool ok() const { return outcome == Outcome::read; }
};

// Reads the whole file into out (empty unless it was read). shouldStop is
// asked between slices, so a worker that is told to stop does not wait for a
// large file to come in.
Result readWhole(const juce::File& file, int64_t maxBytes, juce::MemoryBlock& out,
                 const std::function<bool()>& shouldStop = {});

// The same for an entry the caller has just listed in a folder it holds open
// (folderFd): opened relative to that folder, never through a link, and
// judged from the one fstat of what was opened, so a file costs no lookup of
// its whole path. listedType is the kind the listing gave (S_IFREG, S_IFIFO,
// ...; 0 when it did not say): anything but a regular file is refused
// without being opened. file is the entry's full name, for the user.
Result readWholeIn(int folderFd, const char* name, unsigned listedType, const juce::File& file, int64_t maxBytes,
                   juce::MemoryBlock& out, const std::function<bool()>& shouldStop = {});

// The size in the user's words ("20.0 MB", "512 bytes").
juce::String sizeText(int64_t bytes);

// "1 file", "3 files".
juce::String filesText(int count);

// Several refusals in one text for one box: the headline, then the first few
// reasons, then how many more there are.
juce::String listOfRefusals(const juce::String& headline, const juce::StringArray& reasons);
} // namespace UserFileReading
