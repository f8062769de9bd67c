#include "exchange/MorvikChangeWindow.h"

#include "model/GlobalConfiguration.h"

MorvikChangeWindow::MorvikChangeWindow(GlobalConfiguration* config)
    : juce::DocumentWindow("Morvik-Change", juce::Colours::black, juce::DocumentWindow::closeButton, false),
      settings(config)
{
    setContentNonOwned(&dialog, false);
    // The window shows its content; the dialog stays inactive until a unit's
    // identity arrives.
    dialog.setActive(false);
}

MorvikChangeWindow::~MorvikChangeWindow()
{
    clearContentComponent();
}

void MorvikChangeWindow::closeButtonPressed()
{
    if (settings != nullptr)
        settings->morvikChangeWindowState = getWindowStateAsString();
    dialog.close();
    setVisible(false);
    reportClosed();
}

void MorvikChangeWindow::openOverlay(const OverlayOpening&)
{
    setVisible(true);
    reportShown();
}

void MorvikChangeWindow::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
        addToDesktop();
    juce::DocumentWindow::setVisible(shouldBeVisible);
    if (! shouldBeVisible && isOnDesktop())
        removeFromDesktop();
}
