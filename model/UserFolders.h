#pragma once

#include <juce_core/juce_core.h>

// The user's folders as the environment names them. Every value is checked
// as UTF-8 before a string of the framework is made of it: the framework's
// string writes past its buffer on some invalid bytes, and its own home
// lookup makes one of HOME unchecked.
namespace UserFolders
{
// The variable's value as text; false, with out empty, when it is set but
// is not valid UTF-8. Unset reads as empty.
bool environmentText(const char* name, juce::String& out);

// HOME, else the account's home folder; none when neither is a valid UTF-8
// absolute path.
juce::File home();

// An XDG base folder: the variable when it holds an absolute path (a
// relative one is to be ignored, as the convention says), else underHome in
// the home folder; none when that is unknown.
juce::File xdgFolder(const char* variable, const char* underHome);

// The documents folder the desktop names in user-dirs.dirs, else Documents
// in the home folder; none when the home folder is unknown.
juce::File documents();

// Why the program must not start in this environment: one line for each
// folder it writes in whose variable is not valid UTF-8; empty when it may.
juce::String startProblem();

// Values the framework reads on its own that are not valid UTF-8 are taken
// out of the environment before it starts; one line for each.
juce::StringArray removeUnreadableValues();
} // namespace UserFolders
