#pragma once

#include "skin/MenuBarLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The Manage view's menu bar: one "Browser" menu, rebuilt at every opening so
// its states are always current. The look-and-feel draws a bar of this model
// in the Manage view's own font and colours.
class MMMenuBarModel : public juce::MenuBarModel, public ManageMenuBarLook
{
public:
    MMMenuBarModel();
    ~MMMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    // Every item is a command item: the command manager carries it out.
    void menuItemSelected(int, int) override {}

    void rebuildMenu(int topLevelMenuIndex);

    const juce::PopupMenu* getBrowserMenu() const { return browserMenu.get(); }

private:
    std::unique_ptr<juce::PopupMenu> browserMenu;
    juce::PopupMenu emptyMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MMMenuBarModel)
};
