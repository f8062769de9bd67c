#pragma once

#include "app/QvsBoundsConstrainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;
class Kr5ContentComponent;

// The program's only top-level window: black, at the design aspect ratio,
// opened at its default size or where the user left it.
class MainAppWindow : public juce::DocumentWindow
{
public:
    // commandManager: the application's, through which the command target
    // serves menus and keys; null without an application.
    explicit MainAppWindow(SkinManager& skin, juce::ApplicationCommandManager* commandManager = nullptr);
    ~MainAppWindow() override;

    void closeButtonPressed() override;

    // The sign-off at quit: 0 none, 1 "Editor Disconnect" started, 2 finished.
    enum QuitState
    {
        noSignOff = 0,
        signOffRunning = 1,
        signOffFinished = 2
    };
    int32_t quitState = noSignOff;

    int getDefaultWidth() const { return defaultWidth; }
    int getDefaultHeight() const { return defaultHeight; }

private:
    SkinManager& skinManager;
    juce::ApplicationCommandManager* commandManager = nullptr;
    QvsBoundsConstrainer constrainer;
    int defaultWidth = 0, defaultHeight = 0;
    int minimumWidth = 0, minimumHeight = 0;
    int maximumWidth = 32768, maximumHeight = 32768;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
