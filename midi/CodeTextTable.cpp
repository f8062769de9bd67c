/*
 * Scans a table row by row until code -1, so that code cannot be looked up and a table must end
 * with it.
 */
#include "midi/CodeTextTable.h"

void lookupCodeText(juce::String& out, const CodeTextRow* table, int32_t code)
{
    out = {};
    if (table == nullptr)
        return;
    for (auto* row = table; row->code != -1; ++row)
    {
        if (row->code != code)
            continue;
        if (row->text != nullptr)
        {
            // Latin-1 widened byte by byte; every byte is one character.
            for (auto* p = reinterpret_cast<const unsigned char*>(row->text); *p != 0; ++p)
                out += (juce::juce_wchar) *p;
        }
        // The first match ends the search, even with a null text.
        return;
    }
}
