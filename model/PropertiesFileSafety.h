#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Settings and language files are handed to the framework's properties-file
// reader, which takes a file of any size, inflates its compressed form without
// limit and parses XML recursively. This check, made first, keeps a damaged or
// hostile file away from it: too large, compressed, or with more markup than
// a real file could hold, or not well-formed XML (see XmlSafety.h).
// A missing file passes: the reader treats it as empty. A refused file sets
// reason when one is given.
bool isPropertiesFileSafeToRead(const juce::File& file, juce::String* reason = nullptr);

constexpr juce::int64 maxPropertiesFileBytes = 1024 * 1024;
constexpr int maxPropertiesFileTags = 1000;

// The options the settings file and the language file share: this program's
// name and folder, XML, no process lock.
juce::PropertiesFile::Options programPropertiesOptions(const juce::String& filenameSuffix);
