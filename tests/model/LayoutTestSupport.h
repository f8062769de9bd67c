/*
 * Turns XML text or the layout file in the source tree into parsed elements or a loaded
 * Kr5EffectLayoutManager for tests.
 */
#pragma once

#include "model/Kr5EffectLayoutManager.h"
#include "model/LayoutNameTables.h"

#include <juce_core/juce_core.h>

#include <memory>

inline std::unique_ptr<juce::XmlElement> parseLayoutText(const juce::String& xml)
{
    // The length is in bytes, as the parser gets raw UTF-8; a character count would cut off text
    // with non-ASCII signs.
    return EffectLayoutManager::parseLayoutFile(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
}

// A layout model with the application's name tables, loaded from XML text.
inline std::unique_ptr<Kr5EffectLayoutManager> loadLayoutText(const juce::String& xml)
{
    auto m = std::make_unique<Kr5EffectLayoutManager>();
    appendLayoutNameTables(*m);
    auto root = parseLayoutText(xml);
    // The name tables are appended before the load, and root is destroyed on return.
    m->load(root.get());
    return m;
}

// The same for EditorControls elements wrapped in a minimal file.
inline std::unique_ptr<Kr5EffectLayoutManager> loadLayouts(const juce::String& editorControls)
{
    // editorControls is pasted in unescaped, so it must already be well-formed markup.
    return loadLayoutText("<CONFIG name=\"KR5-Edit\" version=\"1\"><EffectLayouts>" + editorControls +
                          "</EffectLayouts></CONFIG>");
}

inline juce::File builtInLayoutFile()
{
    return juce::File(KR5_SOURCE_DIR).getChildFile("resources/__block_layout.xml");
}

inline std::unique_ptr<juce::XmlElement> parseBuiltInLayoutFile()
{
    juce::MemoryBlock bytes;
    // An unreadable file gives null, which callers have to check.
    if (! builtInLayoutFile().loadFileAsData(bytes))
        return nullptr;
    return EffectLayoutManager::parseLayoutFile(bytes.getData(), bytes.getSize());
}
