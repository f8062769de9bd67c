#pragma once

#include "midi/CodeTextTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>

// Texts of the user interface by numeric id: the compiled-in English text,
// unless the language file gives another under the id's key.
class UiTextTable
{
public:
    // languageFolder empty: the folder of the running program.
    explicit UiTextTable(const juce::File& languageFolder = {});
    ~UiTextTable();

    // (Re)opens the file of the current language. The file is only read:
    // nothing is ever written or created in the program's folder.
    void load();

    // out is left as it is when the id has no key or no default text, or when
    // the tables are not set.
    void getText(int32_t id, juce::String& out) const;

    void setKeyTable(const CodeTextRow* table) { keyTable = table; }
    void setDefaultTextTable(const CodeTextRow* table) { defaultTextTable = table; }

    int32_t getLanguage() const { return language; }
    // Reopens the language file when the language changes.
    void setLanguage(int32_t newLanguage);

    JUCE_DECLARE_SINGLETON(UiTextTable, true)

private:
    int32_t language = 1;
    std::unique_ptr<juce::PropertiesFile> languageFile;
    juce::PropertiesFile::Options options;
    const CodeTextRow* keyTable = nullptr;
    const CodeTextRow* defaultTextTable = nullptr;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE(UiTextTable)
};

// The text of the id; empty without a table or a text.
inline juce::String uiTextOf(const UiTextTable* table, int32_t id)
{
    juce::String text;
    if (table != nullptr)
        table->getText(id, text);
    return text;
}

// The text of the id, or the fallback where it has none.
inline juce::String uiTextOf(const UiTextTable* table, int32_t id, const char* fallback)
{
    const auto text = uiTextOf(table, id);
    return text.isNotEmpty() ? text : juce::String(fallback);
}

// The compiled-in tables: language number to file name, text id to key, and
// text id to English text. Each ends with code -1.
extern const CodeTextRow uiLanguageFiles[];
extern const CodeTextRow uiTextKeys[];
extern const CodeTextRow uiTextEnglish[];
