#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

// What every screenshot program does before the framework starts: the output
// folder from its one argument (false: the usage was printed), the
// framework's own X error handlers, and a fresh user's home.
namespace ShotsProgram
{
inline juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

inline bool prepare(const char* program, int argc, char** argv, juce::File& folder)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << program << " <folder>" << std::endl;
        return false;
    }
    // With an application factory set, the framework installs its own X error
    // handlers instead of Xlib's, which exits on the first harmless error.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();
    // Settings, library and snapshots of a fresh user, never the caller's.
    const auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(juce::String(program) + "-home");
    home.deleteRecursively();
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // Settings and caches follow HOME only when these are unset.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    return true;
}

// The component as it draws itself, into folder/name.png; false (said on
// standard error) when the file cannot be written.
inline bool writeSnapshot(juce::Component& c, const juce::File& folder, const juce::String& name, const char* program)
{
    const auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    const bool ok = out.openedOk() &&
                    juce::PNGImageFormat().writeImageToStream(c.createComponentSnapshot(c.getLocalBounds(), true), out);
    if (! ok)
        std::cerr << program << ": cannot write " << name << std::endl;
    return ok;
}
} // namespace ShotsProgram
