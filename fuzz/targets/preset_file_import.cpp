// A preset file on its way to a location: read from disk, checked, placed
// (framed again between the two units), and export names made from it.
// The first byte chooses the connected unit and whether the file came with
// others; the rest is the file.
#include "librarian/PresetFileImport.h"
#include "model/SafeFileName.h"
#include "midi/ByteReader.h"
#include "midi/PresetTranslator.h"
#include "midi/TextUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int connected = (data[0] & 1) != 0 ? 10 : 5;
    const bool multiple = (data[0] & 2) != 0;

    static const juce::File file = juce::File::createTempFile(".fuzz.syx");
    if (! file.replaceWithData(data + 1, size - 1))
        return 0;
    juce::MemoryBlock bytes;
    juce::String refusal;
    if (PresetFileImport::loadFile(file, bytes, refusal))
    {
        const auto check = PresetFileImport::checkFile(bytes.getData(), bytes.getSize(), multiple, connected);
        PresetFileImport::Placement placement;
        if (check.accepted() && PresetFileImport::preparePlacement(bytes, connected, placement))
        {
            // What is placed must read whole as the connected unit's.
            PresetTranslator reader;
            if (! reader.readSysEx(placement.dump, (uint8_t) connected) || placement.name.isEmpty())
                std::abort();
        }
    }

    const juce::File folder("/tmp/kr5-fuzz-export");
    const auto text = ByteReader(data + 1, size - 1).utf8Text(0, 64);
    const auto name = safeFileName(text, "Preset");
    if (name.isEmpty() || folder.getChildFile(name).getParentDirectory() != folder)
        std::abort();
    juce::File out;
    if (makeTimeStampedFile(folder, text, ".syx", false, out) && out.getParentDirectory() != folder)
        std::abort();
    return 0;
}
