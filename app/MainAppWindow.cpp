#include "app/MainAppWindow.h"

#include "model/Kr5GlobalConfiguration.h"

MainAppWindow::MainAppWindow(SkinManager& skin)
    : juce::DocumentWindow("KR5-Edit", juce::Colour(0xFFD3D3D3), juce::DocumentWindow::allButtons, true),
      skinManager(skin)
{
    setBackgroundColour(juce::Colours::black);
    setResizable(true, true);

    constrainer.setFrame(getBorderThickness(), getTitleBarHeight());
    setConstrainer(&constrainer);

    const auto border = getBorderThickness();
    defaultWidth = QvsBoundsConstrainer::designWidth + border.getLeftAndRight();
    defaultHeight = QvsBoundsConstrainer::designHeight + getTitleBarHeight() + border.getTopAndBottom();
    minimumWidth = (int) ((float) defaultWidth * 0.25f);
    minimumHeight = (int) ((float) defaultHeight * 0.25f);
    constrainer.setSizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    centreWithSize(defaultWidth, defaultHeight);

    auto* settings = Kr5GlobalConfiguration::getInstanceWithoutCreating();
    if (settings != nullptr && settings->mainWindowState.isNotEmpty())
        restoreWindowStateFromString(settings->mainWindowState);

    setVisible(true);
}

MainAppWindow::~MainAppWindow() = default;

void MainAppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
