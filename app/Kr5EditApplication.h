#pragma once

#include "ui/AlertNotifier.h"
#include "app/ApplicationShell.h"
#include "app/InstanceLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's application object; everything it does is the shell's.
class Kr5EditApplication : public juce::JUCEApplication
{
public:
    // The built-in resource archive, read in place.
    Kr5EditApplication(const void* archiveData, size_t archiveSize);
    ~Kr5EditApplication() override;

    const juce::String getApplicationName() override { return ApplicationShell::applicationName; }
    const juce::String getApplicationVersion() override { return ApplicationShell::applicationVersion; }
    bool moreThanOneInstanceAllowed() override;

    // Takes this user's instance lock before anything starts; a start that
    // finds it held says so on standard error and ends.
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    ApplicationShell& getShell() { return *shell; }

private:
    const void* archiveData;
    size_t archiveSize;
    std::unique_ptr<ApplicationShell> shell;
    std::unique_ptr<AlertNotifier> alerts;
    std::unique_ptr<ScopedUserNotifier> alertsInstalled;
    std::unique_ptr<InstanceLock> instanceLock;
    bool stoppedBySecondStart = false;

    bool takeInstanceLock();
};
