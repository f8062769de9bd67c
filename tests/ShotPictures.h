#pragma once

// The screenshot programs as a person runs them, and their pictures read
// back: the image generator paints a missing image in a colour no other image
// uses, so any of it on screen is a fault.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace ShotPictures
{
inline const juce::Colour placeholder(0xFFFF00FF);

inline bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

inline int placeholderPixels(const juce::Image& image)
{
    int n = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += near(data.getPixelColour(x, y), placeholder, 10) ? 1 : 0;
    return n;
}

// A program of the build's tools folder, beside the test programs.
inline juce::File toolsProgram(const juce::String& name)
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("tools/" + name);
}

struct Run
{
    bool started = false, finished = false;
    juce::uint32 exitCode = 0;
    juce::String output;
};

// Runs the program with the folder as its one argument until it ends or the
// time is up.
inline Run run(const juce::File& program, const juce::File& folder, int timeoutMs)
{
    Run r;
    juce::ChildProcess child;
    r.started = child.start(juce::StringArray{program.getFullPathName(), folder.getFullPathName()},
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (! r.started)
        return r;
    r.output = child.readAllProcessOutput();
    r.finished = child.waitForProcessToFinish(timeoutMs);
    r.exitCode = child.getExitCode();
    return r;
}
} // namespace ShotPictures
