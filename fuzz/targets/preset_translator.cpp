// Preset dumps from arbitrary bytes: read under both checks, translated
// (which expands the compressed images of the oldest model), written back.
#include "midi/PresetTranslator.h"

#include <cstdint>

// The first byte picks the source model and the check, and the rest is the dump. If one translator
// reads it, the image it holds goes back through the name lookup, and a fresh translator for each
// target model then reads, translates and writes the same dump.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint8_t models[] = {3, 5, 10, 6, 7, 8};
    // The low seven bits pick the model, the top bit the check: 0x83 gives 3 % 6 = 3, so model 6,
    // read leniently.
    const uint8_t model = models[(data[0] & 0x7F) % 6];
    const auto check = (data[0] & 0x80) != 0 ? PresetDumpCheck::lenient : PresetDumpCheck::complete;
    const juce::MemoryBlock file(data + 1, size - 1);

    juce::String name;
    PresetTranslator::getPresetName(data + 1, size - 1, model, name);

    PresetTranslator translator;
    if (translator.readSysEx(file, model, check))
    {
        const auto& image = translator.getSourceImage();
        PresetTranslator::getPresetName(static_cast<const uint8_t*>(image.getData()), image.getSize(), model, name);
        for (uint8_t to : {(uint8_t) 5, (uint8_t) 10, (uint8_t) 7})
        {
            PresetTranslator t2;
            if (t2.readSysEx(file, model, check) && t2.translate(to))
            {
                juce::MemoryBlock out;
                t2.writeSysEx(out);
            }
        }
    }
    translator.getErrorText();
    return 0;
}
