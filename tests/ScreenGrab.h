#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// The whole X screen as a PNG file (bare Xvfb has no window manager, so a
// desktop window at (0, 0) is on it there), then loaded back.
inline juce::Image grabScreen(const juce::File& file)
{
    // Grabbed into a file of this process's own, so test programs run side by
    // side never read each other's half-written picture.
    // A grab that fails on a loaded machine is tried again, and said.
    const juce::TemporaryFile own(file);
    juce::Image image;
    for (int attempt = 0; attempt < 3 && ! image.isValid(); ++attempt)
    {
        juce::ChildProcess p;
        if (p.start(juce::StringArray{"import", "-window", "root", "png:" + own.getFile().getFullPathName()}))
        {
            p.waitForProcessToFinish(20000);
            const auto said = p.readAllProcessOutput();
            image = juce::ImageFileFormat::loadFrom(own.getFile());
            if (! image.isValid())
                std::fprintf(stderr, "screen grab %d failed: %s\n", attempt + 1, said.toRawUTF8());
        }
    }
    file.deleteFile();
    own.getFile().copyFileTo(file);
    return image;
}

// Two pictures of one size with every pixel alike.
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
