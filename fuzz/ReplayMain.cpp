// Runs a fuzz target over saved inputs without libFuzzer, so the normal test
// build replays every corpus file and every saved crash as a regression test.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File path(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]));
        juce::Array<juce::File> files;
        if (path.isDirectory())
            files = path.findChildFiles(juce::File::findFiles, true);
        else if (path.existsAsFile())
            files.add(path);
        files.sort();
        for (auto& f : files)
        {
            juce::MemoryBlock data;
            if (! f.loadFileAsData(data))
            {
                std::fprintf(stderr, "cannot read %s\n", f.getFullPathName().toRawUTF8());
                return 1;
            }
            LLVMFuzzerTestOneInput(static_cast<const uint8_t*>(data.getData()), data.getSize());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
