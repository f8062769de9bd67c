#pragma once

#include "app/ApplicationShell.h"
#include "skin/TestArchive.h"

#include "TestSupport.h"

#include <cstdlib>
#include <memory>
#include <vector>

// The application shell on a home folder of its own (settings, block library
// and documents all live under it), with its boxes recorded and its quits
// counted. The singletons exist once per process: one shell per test.
class ShellRig
{
public:
    ShellRig()
    {
        if (const char* h = std::getenv("HOME"))
            oldHome = h;
        setenv("HOME", home.get().getFullPathName().toRawUTF8(), 1);
        // Settings and caches follow HOME only when these are unset.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            unsetenv(name);
        shell = std::make_unique<ApplicationShell>([this] { ++quits; }, [this](const juce::String& s) { onTrace(s); });
    }
    ~ShellRig()
    {
        shell.reset();
        setenv("HOME", oldHome.toRawUTF8(), 1);
    }

    bool start(const TestArchive& archive)
    {
        bytes = archive.build();
        return shell->initialise(bytes.getData(), bytes.getSize());
    }

    static TestArchive goodArchive()
    {
        return TestArchive()
            .addText("__components.xml", TestArchive::goodSkin)
            .addText("__block_layout.xml", TestArchive::goodLayout)
            .addPng("missing_image_release.png", juce::Colours::magenta);
    }

    std::function<void(const juce::String&)> onTraceHook;
    juce::StringArray trace;

    TempFolder home;
    juce::String oldHome;
    RecordingNotifier boxes;
    juce::MemoryBlock bytes;
    int quits = 0;
    std::unique_ptr<ApplicationShell> shell;

private:
    void onTrace(const juce::String& s)
    {
        trace.add(s);
        if (onTraceHook)
            onTraceHook(s);
    }
};
