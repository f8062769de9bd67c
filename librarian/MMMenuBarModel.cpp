/*
 * Builds the bar's single menu from BrowserMenuTable and hands it out by value, keeping the latest
 * build for getBrowserMenu(); an empty name or an index other than 0 yields an empty menu.
 */
#include "librarian/MMMenuBarModel.h"

#include "ui/EditorCommands.h"
#include "ui/MenuTables.h"

MMMenuBarModel::MMMenuBarModel() = default;

MMMenuBarModel::~MMMenuBarModel() = default;

juce::StringArray MMMenuBarModel::getMenuBarNames()
{
    // Code 214 is the drop-down triangle in the bar's own typeface.
    return {juce::String("Browser ") + juce::String::charToString((juce::juce_wchar) 214)};
}

juce::PopupMenu MMMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName)
{
    if (menuName.isEmpty())
        return emptyMenu;
    rebuildMenu(topLevelMenuIndex);
    if (topLevelMenuIndex == 0 && browserMenu != nullptr)
        return *browserMenu;
    return emptyMenu;
}

void MMMenuBarModel::rebuildMenu(int topLevelMenuIndex)
{
    if (topLevelMenuIndex != 0)
        return;
    // Starting afresh keeps items from piling up, but ends the life of any pointer
    // getBrowserMenu() returned earlier.
    browserMenu = std::make_unique<juce::PopupMenu>();
    buildPopupMenu(browserMenu.get(), BrowserMenuTable, applicationCommandManager());
}
