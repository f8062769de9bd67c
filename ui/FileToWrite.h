#pragma once

#include "ui/DialogLayer.h"

#include <functional>

// A save chooser for one kind of file. The file written is the chosen name
// with the extension added when it lacks it; the chooser warns only about the
// name as typed, so a file that exists under the name actually written is
// asked about here. onChosen gets the file to write, and is not called when
// the user cancels either.
void chooseFileToWrite(const juce::String& title, const juce::File& start, const juce::String& extension,
                       std::function<void(const juce::File&)> onChosen);
