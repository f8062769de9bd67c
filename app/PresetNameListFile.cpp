/*
 * Renders an array of preset names as tab-separated text in memory, then hands the finished bytes
 * to saveDataToFile and returns the error text.
 */
#include "app/PresetNameListFile.h"

#include "midi/PresetLocationNames.h"
#include "midi/TextUtils.h"

juce::MemoryBlock formatPresetNameList(const juce::StringArray& names)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < names.size(); ++i)
    {
        juce::String location, bank, number;
        formatPresetLocation(i, {}, {}, location, bank, number);
        const auto line = location + "\t" + names[i].trim() + "\n";
        // getNumBytesAsUTF8 leaves out the terminating null, so no zero byte lands between lines.
        out.write(line.toRawUTF8(), line.getNumBytesAsUTF8());
    }
    return out.getMemoryBlock();
}

juce::String writePresetNameList(const juce::File& file, const juce::StringArray& names)
{
    juce::String error;
    saveDataToFile(error, file.getFullPathName(), formatPresetNameList(names));
    return error;
}
