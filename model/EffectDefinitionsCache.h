#pragma once

#include "model/EffectManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// A catalogue of parameter definitions as one cache file holds it.
struct DefinitionsCatalogue
{
    uint8_t modelId = 0;
    int32_t firmwareMajor = 0;
    int32_t firmwareMinor = 0;
    juce::OwnedArray<EffectTypeDefinition> types;
};

// The effect model's catalogue kept on disk between sessions, one file per
// device model, so a connection need not ask the unit for every definition
// again. The file is an envelope of our own (magic, format, model, firmware,
// counts) around the type and definition records, sealed with a checksum. A
// file is used whole or not at all: wrong ranges or labels would reach every
// widget and every value sent.
//
// Envelope, little-endian:
//   8 bytes  magic "KR5EDEFS"
//   int16    format version (1)
//   int16    model id
//   int32    firmware major, int32 firmware minor
//   int32    type count, int32 definition count (all types together)
//   records  per type: int32 block type, int32 definition count, then per
//            definition: int16 parameter id, int32 flags, float minimum,
//            maximum and display scale, 32-bit further property, int32 label
//            count, per label its int32 byte length and UTF-8 bytes, int16
//            auxiliary value, int32 auxiliary count and its int32 entries
//   uint32   CRC-32 of every byte before it
class EffectDefinitionsCache
{
public:
    enum class Outcome
    {
        used,          // the catalogue now holds the file's definitions
        missing,       // no file (or a folder of that name): nothing changed
        notOurs,       // no envelope, or a format this program does not write
        damaged,       // cut, altered or with counts that do not fit
        otherModel,    // sound, but written for another model
        otherFirmware, // sound, but written for another firmware
    };

    static constexpr int16_t formatVersion = 1;
    static constexpr int headerSize = 28;
    // No catalogue comes near these; a file beyond them is not one of ours.
    static constexpr int64_t maxFileBytes = 32 * 1024 * 1024;
    static constexpr int32_t maxTypes = 4096;
    static constexpr int32_t maxDefinitionsPerType = 8192;
    static constexpr int32_t maxLabels = 65536;
    static constexpr int32_t maxLabelBytes = 4096;
    static constexpr int32_t maxAuxiliaryEntries = 65536;

    // folder + cacheFileName of the model; an invalid File when folder is not
    // an absolute path.
    static juce::File getFile(const juce::String& folder, uint8_t modelId);

    static juce::MemoryBlock buildFileImage(uint8_t modelId, int32_t firmwareMajor, int32_t firmwareMinor,
                                            const juce::OwnedArray<EffectTypeDefinition>& types);

    // used, notOurs or damaged. Only when used does out receive the file's
    // catalogue (its definitions marked as read from the file); otherwise out
    // is untouched.
    static Outcome parseFileImage(const juce::MemoryBlock& image, DefinitionsCatalogue& out);

    // The model's file into the effect model when it holds that model's
    // catalogue for that firmware: its firmware and types replace the
    // model's. Any other outcome leaves the effect model as it was.
    static Outcome readInto(const juce::File& file, uint8_t modelId, int32_t firmwareMajor, int32_t firmwareMinor,
                            EffectManager& effects);

    // CRC-32 (the zip polynomial) of the bytes.
    static uint32_t checksum(const void* data, size_t size);
};
