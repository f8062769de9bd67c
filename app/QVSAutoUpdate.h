#pragma once

#include "widgets/ShownTextEditor.h"
#include "app/QVSAutoUpdateDownloadThread.h"
#include "app/UpdateFeed.h"
#include "skin/SkinDocument.h"
#include "widgets/QVSDrawableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QVSLabelComponent;
class SkinManager;
struct WidgetFinisher;

// One update check: reads the feed on a worker (the window never waits for
// the network), offers a newer version in the "Software Update" dialog, and
// downloads the installer the user accepts. It is itself the progress panel
// of the download dialog; its change message tells the owner the outcome.
class QVSAutoUpdate : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeBroadcaster,
                      public juce::Timer,
                      private juce::AsyncUpdater
{
public:
    enum Result
    {
        nothingToOffer = 0,
        acceptedCompatible = 1,
        declinedOrEndOfLife = 2,
        acceptedManualInstall = 3
    };

    struct Options
    {
        juce::PropertiesFile* settings = nullptr; // not owned; may be null
        juce::String feedSegment{"tpkwzlbaxqvsoe"};
        juce::String keyText;
        // Reads an address in place of the network (tests: a read that never
        // returns). Called on the check's worker.
        std::function<bool(const juce::String& address, juce::MemoryBlock& out)> readAddress;
    };

    // Builds the panels from the skin's "AutoUpdateSkin" section (none
    // without a skin or section) and reads the installer folder and the
    // skip-check setting.
    QVSAutoUpdate(const SkinManager* skin, const WebServer& server, const Options& options);
    // Closes its dialogs and stops its worker and download. Each is waited
    // for at most stopWaitMs: one stuck in a read is left to end on its own,
    // touching nothing of ours.
    ~QVSAutoUpdate() override;

    // The feed's address for productKind; false for a kind outside 1 to 6.
    virtual bool getUpdateURL(juce::String& out) const;

    // Starts a check. onResult gets a Result on the message thread, after
    // the dialog (if any) was closed; at once with nothingToOffer when the
    // check is skipped.
    void startCheck(bool startedByUser, std::function<void(int result)> onResult);

    // Result acceptedCompatible: shows the progress dialog centred on
    // centreAround, asks for the folder and starts the download.
    void startDownload(juce::Component* centreAround);

    void storeSkipCheck();
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    int getDownloadResult() const;
    // The feed is still being read.
    bool isChecking() const { return check != nullptr; }
    // Stops a running check without its result (none comes); waits for its
    // worker at most stopWaitMs.
    void cancelCheck();
    // The last check ended with nothing to offer because the feed could not
    // be fetched at all, which the user must not read as "no update".
    bool couldNotReachServer() const { return serverUnreachable; }
    // What to tell the user then: the server could not be reached, or why
    // none was asked.
    juce::String getUnreachableMessage() const;
    // The value the progress bar draws.
    double getShownProgress() const { return shownProgress; }
    const UpdateFeed& getFeed() const { return feed; }
    QVSAutoUpdateDownloadThread* getDownloadThread() const { return downloadThread.get(); }
    const juce::String& getInstallerFolder() const { return installerFolder; }

    // The parts of the offer and the progress dialogs; null without a skin
    // section. The notes exist while the offer shows.
    juce::Component* getInfoPanel() const { return infoPanel.get(); }
    QVSLabelComponent* getInfoLabel() const { return infoLabel.get(); }
    QVSLabelComponent* getInfoButtonLabel() const { return infoButtonLabel.get(); }
    ShownTextEditor* getInfoNotes() const { return infoNotes.get(); }
    QVSDrawableButton* getInfoOkayButton() const { return infoOkayButton.get(); }
    QVSDrawableButton* getInfoCancelButton() const { return infoCancelButton.get(); }
    QVSLabelComponent* getProgressDownloadLabel() const { return progressDownloadLabel.get(); }
    QVSDrawableButton* getProgressCancelButton() const { return progressCancelButton.get(); }
    juce::ProgressBar* getProgressBar() const { return progressBar.get(); }
    // Where OK sits beside Cancel, and alone in the middle.
    int getOkPositionX() const { return okPositionX; }
    int getOkCenterPositionX() const { return okCenterPositionX; }
    // What the skin read found wrong; the owner decides what to say.
    const SkinReport& getSkinReport() const { return skinReport; }

    static constexpr const char* noReleaseNotesText = "No release notes available.";
    static constexpr const char* noNotesText = "No notes available.";
    static constexpr const char* titleText = "Software Update";
    static constexpr const char* unreachableText =
        "The update server could not be reached.\n\nPlease check the network connection and try again later.";
    static constexpr const char* noServerText =
        "This copy of KR5-Edit has no update server set up, so it cannot look for new versions.\n\n"
        "Everything else works as usual. New versions come from wherever you got KR5-Edit; the version you have "
        "is shown under Help > About.";
    static constexpr int stopWaitMs = QVSAutoUpdateDownloadThread::stopWaitMs;

private:
    juce::String releaseNotes, eolNotes;
    int productKind = 4;
    UpdateVersion currentVersion{1, 7, 2};

    std::unique_ptr<juce::Component> infoPanel;
    std::unique_ptr<QVSLabelComponent> infoLabel, infoButtonLabel, progressDownloadLabel;
    // Exists while the box shows.
    std::unique_ptr<ShownTextEditor> infoNotes;
    std::unique_ptr<juce::ToggleButton> infoNoCheckOnStartupToggle;
    std::unique_ptr<QVSDrawableButton> infoOkayButton, infoCancelButton, progressCancelButton;
    std::unique_ptr<juce::ProgressBar> progressBar;
    int progressWidth = 0, progressHeight = 0, infoWidth = 0, infoHeight = 0;
    int okPositionX = 0, okCenterPositionX = 0;
    SkinReport skinReport;

    struct Check;
    class ProgressFollower;

    void buildFromSkin(const SkinManager& skin, const SkinSection& section);
    std::vector<WidgetFinisher> widgetFinishers(const SkinManager& skin);
    // On the panel of the widget's dialog; shown unless hidden at start.
    void placeOnPanel(const WidgetSpec& spec, juce::Component& widget);
    void handleAsyncUpdate() override;
    void offer();
    void showDialog(std::function<void(bool ok)> onClosed);
    void finishCheck(int result);
    void closeDialogOf(juce::Component* content, int modalResult);

    const WebServer server;
    Options options;
    UpdateFeed feed;
    bool feedRead = false;
    bool serverUnreachable = false;
    juce::String installerFolder;
    bool skipCheck = false;
    juce::Colour dialogColour{0xFFD3D3D3};

    double shownProgress = 0.0; // what the bar draws; message thread only
    mutable juce::CriticalSection resultLock;
    int downloadResult = 0;

    std::function<void(int)> onCheckResult;
    std::shared_ptr<Check> check;
    std::unique_ptr<QVSAutoUpdateDownloadThread> downloadThread;
    std::unique_ptr<ProgressFollower> progressFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVSAutoUpdate)
};
