#pragma once

#include "app/QvsBoundsConstrainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

// The program's only top-level window: black, at the design aspect ratio,
// opened at its default size or where the user left it.
class MainAppWindow : public juce::DocumentWindow
{
public:
    explicit MainAppWindow(SkinManager& skin);
    ~MainAppWindow() override;

    void closeButtonPressed() override;

    int getDefaultWidth() const { return defaultWidth; }
    int getDefaultHeight() const { return defaultHeight; }

private:
    SkinManager& skinManager;
    QvsBoundsConstrainer constrainer;
    int defaultWidth = 0, defaultHeight = 0;
    int minimumWidth = 0, minimumHeight = 0;
    int maximumWidth = 32768, maximumHeight = 32768;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
