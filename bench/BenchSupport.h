#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// What every benchmark that starts the program in-process needs: the
// framework set up as the program would be, and a user of its own (settings,
// documents and the block library under a fresh home folder, removed after).
class BenchProgramScope
{
public:
    BenchProgramScope()
    {
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        // Settings and caches follow HOME only when these are unset.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            unsetenv(name);
    }
    ~BenchProgramScope() { home.deleteRecursively(); }

private:
    // Without an application instance the framework leaves Xlib's default
    // error handler in place, which exits on the first harmless X error.
    static juce::JUCEApplicationBase* noApplication() { return nullptr; }
    struct InstallFactory
    {
        InstallFactory() { juce::JUCEApplicationBase::createInstance = &noApplication; }
    } factory;
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File home = juce::File::createTempFile("kr5-bench-home");
};

inline double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when absent.
inline long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return 0;
}

// The benchmark's main when the build has no resource archive to start from.
inline int reportNoArchive()
{
    std::printf("The built-in resource archive (target kr5_resources) is not part of this build: nothing to "
                "measure.\n");
    return 1;
}
