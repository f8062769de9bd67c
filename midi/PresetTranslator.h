#pragma once

#include "midi/ByteReader.h"
#include "midi/PresetImage.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExSplitter.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SysExHeaderIndex;

// How much of a preset dump must be present. A dump that will be sent to the
// unit must be whole: its start and end messages present, the word count and
// the check value verified. Listing a name may make do with the data alone.
enum class PresetDumpCheck
{
    complete,
    lenient,
};

// Reads a preset dump (start, data messages, end) into an image, converts an
// image between models that share a format, makes the empty image of a model
// and writes an image back as a dump. Short-lived: one per import or export.
//
// Every failure returns false and leaves a reason and a stage:
//   (1,0) empty file            (2,0) foreign or short message   (3,0) checksum
//   (4,0) other model / no data (2,1) second start               (5,1) start missing or unreadable
//   (5,2) data unreadable       (2,3) second end                 (5,3) end missing or unreadable
//   (3,4) check value           (6,4) word count                 (4,4) no conversion
//   (7,4) wrong image size      (8,4) compressed stream damaged
class PresetTranslator
{
public:
    PresetTranslator() = default;
    virtual ~PresetTranslator() = default;

    virtual bool translate(uint8_t destinationModel);
    virtual bool initDefault(uint8_t model);

    // Parses a dump of the given model into the source image; frames of other
    // model bytes are not seen.
    bool readSysEx(const juce::MemoryBlock& file, uint8_t model, PresetDumpCheck check = PresetDumpCheck::complete);

    // The name of the dump in [from, to) of a file whose headers the caller
    // searched once; false where readSysEx (complete) fails. The dump is
    // checked as a whole, but only the words that can hold the name are
    // decoded.
    static bool readPresetName(const SysExHeaderIndex& file, size_t from, size_t to, uint8_t model, juce::String& name);

    // Appends the destination image as a dump for the destination model,
    // addressed to the kept location.
    bool writeSysEx(juce::MemoryBlock& out);

    // "EMPTY" for an image without a name; a blank name gives an empty text.
    static void getPresetName(const uint8_t* image, size_t size, uint8_t model, juce::String& name);

    // Model 3 to model 6 or 7. Used by translate.
    bool expandCompressedImage(bool toModel7);

    const juce::MemoryBlock& getSourceImage() const { return sourceImage; }
    uint8_t getSourceModel() const { return sourceModel; }
    const juce::MemoryBlock& getDestinationImage() const { return destinationImage; }
    uint8_t getDestinationModel() const { return destinationModel; }
    // For callers that re-address an image themselves instead of translating.
    void setDestination(const juce::MemoryBlock& image, uint8_t model);

    uint32_t getWordCount() const { return wordCount; }
    uint16_t getLocationHigh() const { return locationHigh; }
    uint16_t getLocationLow() const { return locationLow; }
    // The location the dump read is headed for.
    int getLocation() const { return locationHigh * 128 + locationLow; }
    void setLocation(uint16_t high, uint16_t low);

    int32_t getErrorReason() const { return errorReason; }
    int32_t getErrorStage() const { return errorStage; }
    // What went wrong, in words a user can act on; empty when nothing did.
    juce::String getErrorText() const;

    int32_t getDataMessageCount() const { return dataMessageCount; }
    uint32_t getEndCheck() const { return endCheck; }

private:
    bool fail(int32_t reason, int32_t stage);
    // The image keeps its first keepBytes; the checks see every word.
    bool readDump(const SysExHeaderIndex& file, size_t from, size_t to, uint8_t model, PresetDumpCheck check,
                  size_t keepBytes);
    bool readFrame(const ByteReader& frame, uint8_t model, PresetDumpCheck check, size_t keepBytes, bool& sawStart,
                   bool& sawEnd);
    void takeWords(const uint8_t* septets, uint32_t count, size_t keepBytes);
    struct CodeTreeNode
    {
        int16_t next[2] = {-1, -1}; // inner node: the 0- and 1-subtree
        uint8_t symbol = 0;
        bool leaf = false;
    };
    bool readHuffmanTree(const ByteReader& stream, uint64_t& bitPos, std::vector<CodeTreeNode>& tree);
    void copySourceTo(uint8_t model);

    juce::MemoryBlock sourceImage;
    // What the words read so far come to, kept ones or not.
    size_t imageBytes = 0;
    uint16_t imageXor = 0;
    uint8_t sourceModel = 0;
    juce::MemoryBlock destinationImage;
    uint8_t destinationModel = 0;
    uint32_t wordCount = 0;
    uint16_t locationHigh = 0;
    uint16_t locationLow = 0;
    int32_t errorReason = 0;
    int32_t errorStage = 0;
    int32_t dataMessageCount = 0;
    PatchHeader patchHeader;
    uint32_t endCheck = 0;
};
