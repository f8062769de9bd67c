/*
 * Finds an entry by its exact-case name and appends its whole content to out, which a missing
 * entry leaves untouched.
 */
#include "app/ArchiveEntry.h"

#include <memory>

bool readArchiveEntry(juce::ZipFile& archive, const char* name, juce::MemoryBlock& out)
{
    const int index = archive.getIndexOfFileName(name, false);
    if (index < 0)
        return false;
    std::unique_ptr<juce::InputStream> in(archive.createStreamForEntry(index));
    if (in == nullptr)
        return false;
    in->readIntoMemoryBlock(out);
    return true;
}
