#pragma once

#include <juce_core/juce_core.h>

// Entries the program opens by their fixed names.
namespace ArchiveEntries
{
inline const char* const skin = "__components.xml";
inline const char* const blockLayout = "__block_layout.xml";
inline const char* const releaseNotes = "Kr5-Edit-Release-Notes.txt";
inline const char* const missingImage = "missing_image_release.png";
} // namespace ArchiveEntries

// What is wrong with a resource archive's skin, one line per problem; empty
// when the skin is sound. The readers take a colour's hexadecimal digits, a
// rectangle's fields cut at every blank and a justification's leading number
// without complaint, so a value in another form only shows up as a wrong look.
juce::StringArray checkSkinArchive(juce::ZipFile& archive);
