#pragma once

#include "ui/DesktopLauncher.h"

#include <vector>

// Records what the editor asked the desktop to open; nothing is started.
class RecordingLauncher : public DesktopLauncher
{
public:
    RecordingLauncher() : scope(*this) {}

    void open(const juce::File& target) override { opened.push_back(target); }

    std::vector<juce::File> opened;

private:
    ScopedDesktopLauncher scope;
};
