#include "app/MainAppWindow.h"

#include "app/Kr5CommandTarget.h"
#include "editor/Kr5ContentComponent.h"
#include "model/Kr5GlobalConfiguration.h"

MainAppWindow::MainAppWindow(SkinManager& skin, juce::ApplicationCommandManager* commands)
    : juce::DocumentWindow("KR5-Edit", juce::Colour(0xFFD3D3D3), juce::DocumentWindow::allButtons, true),
      skinManager(skin), commandManager(commands)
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

    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    if (commandManager != nullptr && target != nullptr)
    {
        commandManager->setFirstCommandTarget(target);
        commandManager->registerAllCommandsForTarget(target);
        target->setCommandManager(commandManager);
    }
    if (target != nullptr)
        target->attachToWindow(this, dynamic_cast<Kr5ContentComponent*>(getContentComponent()));
    if (commandManager != nullptr && commandManager->getKeyMappings() != nullptr)
    {
        commandManager->getKeyMappings()->resetToDefaultMappings();
        addKeyListener(commandManager->getKeyMappings());
    }

    auto* settings = Kr5GlobalConfiguration::getInstanceWithoutCreating();
    if (settings != nullptr && settings->mainWindowState.isNotEmpty())
        restoreWindowStateFromString(settings->mainWindowState);

    setVisible(true);
}

MainAppWindow::~MainAppWindow()
{
    if (auto* target = Kr5CommandTarget::getInstanceWithoutCreating())
        target->attachToWindow(nullptr, nullptr);
    if (commandManager != nullptr && commandManager->getKeyMappings() != nullptr)
        removeKeyListener(commandManager->getKeyMappings());
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
