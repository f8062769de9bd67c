#pragma once

#include <juce_core/juce_core.h>

// The framework's XML parser reads past the end of invalid UTF-8 and loops
// for ever on some malformed markup. Every XML text from outside (settings,
// language and layout files) passes this strict, bounded check first: valid
// UTF-8 without NUL, one root element, balanced tags at most maxDepth deep,
// quoted attributes, only the predefined and numeric entities, declarations
// and processing instructions only before the root. On failure, reason says
// what was wrong and where.
bool isWellFormedXml(const void* data, size_t size, int maxDepth, juce::String& reason);

constexpr int defaultMaxXmlDepth = 64;
