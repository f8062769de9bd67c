/*
 * The table built in the constructor ties each window command to a lambda, which reads the pane
 * and service pointers when the command runs, not when the table is made. These pointers start
 * null and are filled by setServices and attach, so each action checks the ones it needs and does
 * nothing without them.
 */
#include "app/ShellCommandTarget.h"

#include "app/MainAppWindow.h"
#include "editor/GridUnitContent.h"
#include "midi/MidiProcessing.h"
#include "ui/OverlayHost.h"

ShellCommandTarget::ShellCommandTarget()
    : TableCommandTarget(
          "shell",
          {
              CommandRow::fromMenu(CommandId::fullScreen, SettingsMenuTable).does([this](auto) { fitWindow(true); }),
              CommandRow::fromMenu(CommandId::normalSize, SettingsMenuTable).does([this](auto) { fitWindow(false); }),
              CommandRow::fromMenu(CommandId::pauseCommunications, SettingsMenuTable)
                  .tickedWhen([this] { return midiProcessing != nullptr && midiProcessing->isPaused(); })
                  .does(
                      [this](auto)
                      {
                          if (mainWindow != nullptr && midiProcessing != nullptr)
                              mainWindow->requestPauseToggle();
                      }),
              CommandRow::named(CommandId::focusGrid, "Move focus to Grid")
                  .does(
                      [this](auto)
                      {
                          // Focus stays where it is while a blocking overlay is up, so keys do not
                          // reach the grid behind it.
                          if (grid != nullptr && grid->isShowing() &&
                              ! (overlays != nullptr && overlays->isAnyBlockingShowing()))
                              grid->grabKeyboardFocus();
                      }),
          })
{
}

void ShellCommandTarget::attach(const CommandPanes& p)
{
    mainWindow = p.window;
    overlays = p.overlays;
    grid = p.grid;
}

void ShellCommandTarget::finishSignOff()
{
    if (mainWindow != nullptr)
        mainWindow->finishSignOff();
}

void ShellCommandTarget::fitWindow(bool fullScreen)
{
    if (mainWindow == nullptr)
        return;
    auto* window = mainWindow;
    // Normal size changes width and height but keeps the window's top left corner.
    const auto area = fullScreen ? window->getParentMonitorArea()
                                 : window->getBounds().withSize(window->getDefaultWidth(), window->getDefaultHeight());
    // All four edge flags are false, which QvsBoundsConstrainer takes as no drag, so it does not
    // force the design ratio on the area.
    if (auto* constrainer = window->getConstrainer())
        constrainer->setBoundsForComponent(window, area, false, false, false, false);
    else
        window->setBounds(area);
}
