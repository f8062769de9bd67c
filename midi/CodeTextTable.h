#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// A static {code, text} table ended by code -1. Texts are 8-bit Latin-1.
struct CodeTextRow
{
    int32_t code;
    const char* text;
};

// The text of the first row with the code; empty when there is none.
void lookupCodeText(juce::String& out, const CodeTextRow* table, int32_t code);

inline juce::String lookupCodeText(const CodeTextRow* table, int32_t code)
{
    juce::String s;
    lookupCodeText(s, table, code);
    return s;
}
