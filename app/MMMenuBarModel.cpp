/*
 * Supplies a menu bar with a single menu, built afresh from its table at each opening, so its
 * items show the command states of that moment. Outside mode 0 the menu comes out empty.
 */
#include "app/MMMenuBarModel.h"

#include "app/Kr5EditApplication.h"
#include "skin/MenuTables.h"

juce::ApplicationCommandManager* applicationCommandManager()
{
    // The cast gives null when another kind of application, or none, is running, and the menu is
    // then built without a manager.
    if (auto* app = dynamic_cast<Kr5EditApplication*>(juce::JUCEApplicationBase::getInstance()))
        return &app->getShell().getCommandManager();
    return nullptr;
}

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
    // Dropped before the mode is checked, so a menu built earlier cannot survive a change of mode.
    browserMenu.reset();
    if (mode != 0)
        return;
    browserMenu = std::make_unique<juce::PopupMenu>();
    buildPopupMenu(browserMenu.get(), BrowserMenuTable, applicationCommandManager());
}
