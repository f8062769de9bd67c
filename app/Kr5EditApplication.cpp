#include "app/Kr5EditApplication.h"

#include "ui/EditorCommands.h"

Kr5EditApplication::Kr5EditApplication(const void* data, size_t size) : archiveData(data), archiveSize(size)
{
    // A box asked for while quitting after a failed start still gets read:
    // the quit waits until it is closed.
    shell = std::make_unique<ApplicationShell>(
        [this] { alerts->callWhenNoBoxIsOpen([] { juce::JUCEApplicationBase::quit(); }); });
    alerts = std::make_unique<AlertNotifier>(shell->getLookAndFeel());
    alertsInstalled = std::make_unique<ScopedUserNotifier>(*alerts);
    setApplicationCommandManager(&shell->getCommandManager());
}

Kr5EditApplication::~Kr5EditApplication()
{
    setApplicationCommandManager(nullptr);
    shell.reset();
    alertsInstalled.reset();
    alerts.reset();
}

bool Kr5EditApplication::moreThanOneInstanceAllowed()
{
    return shell->moreThanOneInstanceAllowed();
}

void Kr5EditApplication::initialise(const juce::String&)
{
    shell->initialise(archiveData, archiveSize);
}

void Kr5EditApplication::shutdown()
{
    shell->shutdown();
}

void Kr5EditApplication::anotherInstanceStarted(const juce::String&)
{
    shell->anotherInstanceStarted();
}

void Kr5EditApplication::systemRequestedQuit()
{
    shell->systemRequestedQuit();
}
