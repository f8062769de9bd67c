#pragma once

#include <juce_core/juce_core.h>

// The framework's XML parser reads past the end of invalid UTF-8, decodes
// overlong forms as the characters they spell and loops for ever on some
// malformed markup. Every XML text from outside (settings, language, layout
// and skin files, the update feed) passes this strict, bounded check first:
// shortest-form UTF-8 without NUL, surrogates or code points above U+10FFFF,
// one root element, balanced tags at most maxDepth deep,
// quoted attributes, only the predefined and numeric entities, declarations
// and processing instructions only before the root. On failure, reason says
// what was wrong and where.
bool isWellFormedXml(const void* data, size_t size, int maxDepth, juce::String& reason);

constexpr int defaultMaxXmlDepth = 64;

// The check, then the framework's parse of the same bytes as it reads a file
// (a UTF-8 byte-order mark skipped). Null when either refuses; reason says why.
std::unique_ptr<juce::XmlElement> parseCheckedXml(const void* data, size_t size, int maxDepth, juce::String& reason);
