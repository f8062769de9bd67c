#include "app/Kr5EditApplication.h"

#include "model/Kr5GlobalConfiguration.h"
#include "ui/EditorCommands.h"

#include <cstdio>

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
    instanceLock.reset();
    setApplicationCommandManager(nullptr);
    shell.reset();
    alertsInstalled.reset();
    alerts.reset();
}

bool Kr5EditApplication::moreThanOneInstanceAllowed()
{
    // The framework's lock is one per machine and its message to the running
    // editor never arrives here; initialise takes this user's lock instead.
    return true;
}

bool Kr5EditApplication::takeInstanceLock()
{
    if (! shell->moreThanOneInstanceAllowed())
    {
        // The lock lies beside the settings file, so two editors never share
        // one, whatever runtime folder each was started with.
        const auto* settings = Kr5GlobalConfiguration::getInstance();
        const auto folder =
            settings != nullptr ? settings->getSettingsFile().getParentDirectory() : InstanceLock::folderFor({});
        instanceLock = std::make_unique<InstanceLock>(folder, getApplicationName());
        // A lock that cannot be made stops nobody.
        if (instanceLock->isHeldByAnother())
        {
            instanceLock->knock();
            const auto line = getApplicationName() + " is already running for this user (lock " +
                              instanceLock->getLockFile().getFullPathName() + "); this start ends.\n";
            std::fputs(line.toRawUTF8(), stderr);
            std::fflush(stderr);
            return false;
        }
        instanceLock->listen([this] { anotherInstanceStarted({}); });
    }
    return true;
}

void Kr5EditApplication::initialise(const juce::String&)
{
    if (! takeInstanceLock())
    {
        stoppedBySecondStart = true;
        quit();
        return;
    }
    shell->initialise(archiveData, archiveSize);
}

void Kr5EditApplication::shutdown()
{
    // A stopped start has nothing running and must not write the running
    // editor's settings.
    if (stoppedBySecondStart)
        return;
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
