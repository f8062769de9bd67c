#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The whole X screen as a PNG file (bare Xvfb has no window manager, so a
// desktop window at (0, 0) is on it there), then loaded back.
inline juce::Image grabScreen(const juce::File& file)
{
    file.deleteFile();
    juce::ChildProcess p;
    if (p.start(juce::StringArray{"import", "-window", "root", "png:" + file.getFullPathName()}))
        p.waitForProcessToFinish(20000);
    return juce::ImageFileFormat::loadFrom(file);
}
