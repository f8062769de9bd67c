#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// The main menu bar as the panes see it: the strip shows it, the effect
// editor has its Block menu rebuilt. The application makes it and hands it to
// the strip.
class MainMenuBar : public juce::MenuBarModel
{
public:
    static constexpr int blockMenuIndex = 1;

    virtual void rebuildMenus() = 0;
    virtual void rebuildMenu(int index) = 0;
    virtual void setCommandManager(juce::ApplicationCommandManager* commands) = 0;

    // The block the Library menu recalls onto; 0 for none.
    std::function<uint16_t()> selectedBlockId;
};
