// The settings file from arbitrary bytes, read as the program reads it at start.
#include "model/GlobalConfiguration.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_settings", "");
    juce::File settingsFile;
    {
        GlobalConfiguration probe(folder);
        settingsFile = probe.getSettingsFile();
    }
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithData(data, size);
    GlobalConfiguration config(folder);
    config.load();
    return 0;
}
