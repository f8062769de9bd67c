#pragma once

#include "model/PropertiesFileSafety.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

// A settings or language file in the framework's XML properties form.
inline juce::String propertiesXml(std::initializer_list<std::pair<const char*, juce::String>> values)
{
    juce::XmlElement doc("PROPERTIES");
    for (auto& [key, value] : values)
    {
        auto* e = doc.createNewChildElement("VALUE");
        e->setAttribute("name", key);
        e->setAttribute("val", value);
    }
    return doc.toString();
}

inline void writeFile(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText(text);
}

inline void writeFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

// Files a reader must survive: cut short, noise, the compressed binary form
// with a body that is no stream, markup nested far deeper than a stack
// allows, and more than the size limit.
inline std::vector<std::pair<const char*, juce::MemoryBlock>> damagedPropertiesFiles(const juce::String& goodText)
{
    std::vector<std::pair<const char*, juce::MemoryBlock>> files;
    auto add = [&files](const char* name, const juce::String& text)
    { files.emplace_back(name, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8())); };

    add("truncated", goodText.substring(0, goodText.length() / 2));
    juce::MemoryBlock noise;
    juce::Random random(7);
    for (int i = 0; i < 4096; ++i)
        noise.append(juce::String::charToString((juce::juce_wchar)('!' + random.nextInt(90))).toRawUTF8(), 1);
    files.emplace_back("noise", noise);
    juce::MemoryBlock compressed("CPRP", 4);
    compressed.append(noise.getData(), 64);
    files.emplace_back("compressed", compressed);
    add("nested", "<PROPERTIES>" + juce::String::repeatedString("<a>", 200000));
    add("nested at the limit", "<PROPERTIES>" + juce::String::repeatedString("<a>", maxPropertiesFileTags - 1));
    add("oversized",
        goodText.replace("</PROPERTIES>", "<VALUE name=\"PAD\" val=\"" +
                                              juce::String::repeatedString("x", (int) maxPropertiesFileBytes) +
                                              "\"/></PROPERTIES>"));
    return files;
}
