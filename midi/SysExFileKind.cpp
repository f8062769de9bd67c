#include "midi/SysExFileKind.h"

#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExHeaderIndex.h"

#include <climits>

SysExFileKind classifySysExFile(const uint8_t* data, size_t size)
{
    // The splitter addresses the image with int offsets.
    if (data == nullptr || size < 6 || size > (size_t) INT_MAX)
        return SysExFileKind::Unrecognised;
    if (! hasOurHeader(ByteReader(data, size)))
        return SysExFileKind::Unrecognised;
    return classifySysExFile(SysExHeaderIndex(data, size, data[4]));
}

SysExFileKind classifySysExFile(const SysExHeaderIndex& file)
{
    const auto* data = file.bytes();
    const size_t size = file.size();
    if (data == nullptr || size < 6 || size > (size_t) INT_MAX)
        return SysExFileKind::Unrecognised;
    if (! hasOurHeader(ByteReader(data, size)))
        return SysExFileKind::Unrecognised;

    const uint8_t model = data[4];
    std::vector<SysExHeaderIndex::Span> frames;
    file.messagesOf(0, size, frames);

    int headers = 0, presetStarts = 0, presetEnds = 0, cabStarts = 0, cabEnds = 0, fwStarts = 0, fwEnds = 0;
    bool systemData = false;

    for (const auto& f : frames)
    {
        if (f.size >= 6)
        {
            switch (data[f.offset + 5])
            {
            case SYSEX_PATCH_PLUS_CAB_DUMP:
                ++headers;
                break;
            case SYSEX_SYSTEM_DATA_START:
                systemData = true;
                break;
            case SYSEX_PATCH_START:
            {
                ++presetStarts;
                // The older units keep their system bank as presets at a
                // location of their own.
                PatchHeader header;
                if (decodePatchStart(juce::MidiMessage(data + f.offset, (int) f.size, 0.0), header) &&
                    ((model == 3 && header.locationHigh == 3) ||
                     ((model == 6 || model == 7) && header.locationHigh == 6)))
                    systemData = true;
                break;
            }
            case SYSEX_PATCH_END:
                ++presetEnds;
                break;
            case SYSEX_CABIR_START:
                ++cabStarts;
                break;
            case SYSEX_CABIR_END:
                ++cabEnds;
                break;
            case SYSEX_FW_UPDATE_START:
                ++fwStarts;
                break;
            case SYSEX_FW_UPDATE_END:
                ++fwEnds;
                break;
            default:
                break;
            }
        }
    }

    const bool noCabs = cabStarts == 0 && cabEnds == 0;
    const bool noPresets = presetStarts == 0 && presetEnds == 0;

    if (systemData)
        return SysExFileKind::SystemData;
    if (presetEnds == 1 && presetStarts == 1 && headers == 1)
        return SysExFileKind::PresetWithCabs;
    if (presetStarts == presetEnds && presetStarts > 0 && headers > 1)
        return SysExFileKind::PresetsWithCabs;
    if (noCabs && presetStarts == 1 && presetEnds == 1)
        return SysExFileKind::Preset;
    if (noCabs && presetStarts == presetEnds && presetStarts >= 1)
        return SysExFileKind::Presets;
    if (cabStarts == 1 && cabEnds == 1 && noPresets)
        return SysExFileKind::Cab;
    if (noPresets && cabStarts == cabEnds && cabStarts >= 1)
        return SysExFileKind::Cabs;
    if (presetStarts == 0 && cabStarts == 0 && fwStarts == 1 && fwEnds == 1)
        return SysExFileKind::FirmwareUpdate;
    return SysExFileKind::Unrecognised;
}

bool isPresetModelAccepted(int connectedModel, int fileModel)
{
    // The connected model, then the file models it also takes (0: none).
    static constexpr int sharing[][3] = {{5, 10, 0},   {10, 5, 0},   {6, 3, 7},   {7, 3, 6},
                                         {16, 17, 18}, {17, 16, 18}, {18, 16, 17}};
    if (connectedModel == fileModel)
        return true;
    for (const auto& row : sharing)
        if (row[0] == connectedModel)
            return fileModel != 0 && (row[1] == fileModel || row[2] == fileModel);
    return false;
}
