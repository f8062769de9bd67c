// Effect-definitions cache files from arbitrary bytes.
#include "model/EffectDefinitionsCache.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DefinitionsCatalogue read;
    if (EffectDefinitionsCache::parseFileImage(juce::MemoryBlock(data, size), read) ==
        EffectDefinitionsCache::Outcome::used)
        EffectDefinitionsCache::buildFileImage(read.modelId, read.firmwareMajor, read.firmwareMinor, read.types);

    // Nearly every mutation breaks the checksum; sealed again, the records
    // themselves reach the reader.
    if (size >= 4)
    {
        juce::MemoryBlock sealed(data, size);
        const auto sum = EffectDefinitionsCache::checksum(data, size - 4);
        const uint8_t le[4] = {(uint8_t) sum, (uint8_t) (sum >> 8), (uint8_t) (sum >> 16), (uint8_t) (sum >> 24)};
        std::memcpy(static_cast<uint8_t*>(sealed.getData()) + size - 4, le, sizeof le);
        DefinitionsCatalogue resealed;
        EffectDefinitionsCache::parseFileImage(sealed, resealed);
    }
    return 0;
}
