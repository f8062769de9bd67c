// The main window's side of the update check: starting it, the answers to
// its results and to the outcome of the installer download.

#include "app/MainAppWindow.h"

#include "ui/DesktopLauncher.h"
#include "app/QVSAutoUpdate.h"
#include "dialogs/GenericDialogContent.h"
#include "model/Kr5GlobalConfiguration.h"

namespace
{
const char* const updateTitle = QVSAutoUpdate::titleText;

juce::String manualInstallText()
{
    return "The available update must be installed manually.\n\nPlease contact the support team at "
           "https://kr5-edit.example.org/support to download the latest version.";
}
} // namespace

void MainAppWindow::checkForUpdates(bool startedByUser)
{
    QVSAutoUpdate::Options options;
    juce::String host;
    if (settings != nullptr)
    {
        if (! settings->checkForUpdate && ! startedByUser)
            return;
        options.settings = settings->getUserSettings();
        options.feedSegment = settings->updateFeedSegment;
        options.keyText = settings->updateDecipherKey;
        host = settings->updateHost;
    }
    // The earlier check goes first, with its worker and download.
    autoUpdate.reset();
    autoUpdate = std::make_unique<QVSAutoUpdate>(&skinManager, currentUpdateServer(host), options);
    autoUpdate->addChangeListener(this);
    autoUpdate->startCheck(startedByUser,
                           [this, startedByUser](int result) { updateCheckEnded(result, startedByUser); });
}

void MainAppWindow::showUpdateMessage(const juce::String& message)
{
    showMessage(updateTitle, message, GenericDialogContent::iconWarning, {}, {}, false, "OK");
}

void MainAppWindow::updateCheckEnded(int result, bool startedByUser)
{
    switch (result)
    {
    case QVSAutoUpdate::nothingToOffer:
        if (startedByUser && autoUpdate->couldNotReachServer())
            showUpdateMessage(autoUpdate->getUnreachableMessage());
        else if (startedByUser)
            showMessage(updateTitle, "No update available.", GenericDialogContent::iconNone, {}, {}, false, "OK");
        break;
    case QVSAutoUpdate::acceptedCompatible:
        if (autoUpdate->getFeed().downloadUrl.isEmpty())
            showUpdateMessage("No installer of this version is offered for this system.\n\n" + manualInstallText());
        else
            autoUpdate->startDownload(this);
        break;
    case QVSAutoUpdate::acceptedManualInstall:
        showMessage(updateTitle, manualInstallText(), GenericDialogContent::iconNone, {}, {}, false, "OK");
        break;
    default:
        break;
    }
}

void MainAppWindow::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (autoUpdate == nullptr || source != autoUpdate.get())
        return;
    using Thread = QVSAutoUpdateDownloadThread;
    const auto* thread = autoUpdate->getDownloadThread();
    const juce::File installer = thread != nullptr ? juce::File(thread->getDestinationPath()) : juce::File();
    const juce::File folder(autoUpdate->getInstallerFolder());
    switch (autoUpdate->getDownloadResult())
    {
    case Thread::outcomeDone:
        // Only an installer equal to the feed's digest is opened; any other
        // is left for the user to install by hand.
        if (thread != nullptr && thread->isVerified())
        {
            downloadEnded(downloadFinished, installer);
            return;
        }
        desktopLauncher().open(folder);
        showUpdateMessage("The installer was saved as " + installer.getFullPathName() +
                          " but could not be verified, so it was not opened.\n\n" + manualInstallText());
        break;
    case Thread::outcomeDigestMismatch:
        desktopLauncher().open(folder);
        showUpdateMessage("The downloaded installer failed verification and was not saved.\n\n" + manualInstallText());
        break;
    case Thread::outcomeNotSaved:
        if (thread != nullptr)
            showUpdateMessage("The installer could not be saved as " + installer.getFullPathName() + ".\n\n" +
                              thread->getWriteError());
        break;
    case Thread::outcomeCancelled:
        if (thread != nullptr && thread->didDecipherFail())
        {
            juce::String text = "An error was encountered while processing the installer.";
            if (const auto why = thread->getDecipherRefusal(); why.isNotEmpty())
                text << "\n\n" << why;
            showMessage({}, text, GenericDialogContent::iconWarning, {}, {}, false, "OK");
        }
        downloadEnded(downloadCancelled, {});
        break;
    default:
        downloadEnded(autoUpdate->getDownloadResult(), installer);
        break;
    }
}

void MainAppWindow::downloadEnded(int result, const juce::File& installer)
{
    switch (result)
    {
    case downloadFinished:
        if (installer != juce::File() && installer.existsAsFile())
            desktopLauncher().open(installer);
        closeButtonPressed();
        break;
    case downloadCancelled:
        showUpdateMessage("Update canceled.");
        break;
    case downloadFailed:
        showUpdateMessage("Download error.");
        break;
    default:
        break;
    }
}
