// The UI language file from arbitrary bytes.
#include "model/UiTextTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Picked once per process, so each input overwrites the last one's file instead of adding
    // another folder.
    static const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_language", "");
    folder.createDirectory();
    folder.getChildFile(lookupCodeText(uiLanguageFiles, 1)).replaceWithData(data, size);
    UiTextTable texts(folder);
    texts.load();
    juce::String text;
    // From -1 to 119, so a negative id is looked up too.
    for (int id = -1; id < 120; ++id)
        texts.getText(id, text);
    return 0;
}
