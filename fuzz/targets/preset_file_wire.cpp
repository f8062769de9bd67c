// A preset file on its way to the unit's edit buffer, as File > Load, a drop
// on the front panel and an audition from the Manage view send it, up to the
// frames the simulated unit receives. Byte 0: bit 0 the connected unit (10 or
// 5), bit 1 whether the whole file is sent, as the Manage view auditions a
// file of one preset, or the first preset the bank-file reader cuts from it;
// the rest is the file.
#include "../UnitRig.h"

#include "app/SysExBankFile.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFileKind.h"

#include <algorithm>

namespace
{
bool holds(const juce::MemoryBlock& image, const std::vector<uint8_t>& frame)
{
    const auto* b = static_cast<const uint8_t*>(image.getData());
    return std::search(b, b + image.getSize(), frame.begin(), frame.end()) != b + image.getSize();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int connected = (data[0] & 1) != 0 ? 10 : 5;
    const juce::MemoryBlock file(data + 1, size - 1);

    const int model = sysExFileModel(file);
    const auto kind = classifySysExFile(static_cast<const uint8_t*>(file.getData()), file.getSize());
    if ((kind != SysExFileKind::Preset && kind != SysExFileKind::Presets) || ! isPresetModelAccepted(connected, model))
        return 0;
    juce::MemoryBlock image = file;
    if ((data[0] & 2) != 0 && kind != SysExFileKind::Preset)
        return 0;
    if ((data[0] & 2) == 0)
    {
        SysExBankFile bank;
        splitSysExBankFile(file, model, 0, bank);
        if (bank.presets.isEmpty())
            return 0;
        image = *bank.presets.getFirst();
    }

    UnitRig rig(connected);
    rig.manager->start(PastePresetArgs{image, false});
    rig.run(requestPastePreset);
    rig.checkSentFrames();

    // The start frame is the edit buffer's, whole; every other frame is one
    // of the file's as it stands there.
    PatchHeader header;
    juce::MidiMessage standard;
    buildPatchStartMessage(standard, header);
    for (const auto& m : rig.sent)
    {
        const int function = m[5];
        if (function == SYSEX_PATCH_START)
        {
            if (m.size() != (size_t) standard.getRawDataSize() ||
                ! decodePatchStart(juce::MidiMessage(m.data(), (int) m.size()), header) ||
                header.locationHigh != 0x7F || header.locationLow != 0x7F)
            {
                std::fprintf(stderr, "a start frame of %d bytes not for the edit buffer reached the unit\n",
                             (int) m.size());
                std::abort();
            }
        }
        else if (! holds(image, m))
        {
            std::fprintf(stderr, "a frame of function %d that the file does not hold reached the unit\n", function);
            std::abort();
        }
    }
    return 0;
}
