#pragma once

#include "librarian/BrowserWorkerThread.h"
#include "skin/SkinDocument.h"
#include "ui/Overlay.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSProgressBar.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/WidgetEvent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class Kr5GlobalConfiguration;
class SkinManager;
class UiTextTable;
struct WidgetFinisher;

// The folder-scan dialog of the file browser: it takes paths (or lets the
// user pick a folder), runs the scan on its worker, shows how far it got and
// holds the entries until its owner takes them after OK.
class BrowserChooserDlg : public juce::Component,
                          public Overlay,
                          public QVSResizableComponent,
                          public juce::Button::Listener,
                          private juce::Timer
{
public:
    enum Result : int32_t
    {
        resultNone = 0,
        resultScanning = 1,
        resultAccepted = 2,
        resultClosed = 3
    };

    // Hears how a scan goes: resultScanning when one starts, then
    // resultAccepted (the entries wait for takeEntries) or resultClosed. It
    // arrives after the call that caused it; a newer result replaces one not
    // yet heard. The pane that takes the entries and the view that keeps its
    // grid still while a scan runs both listen.
    struct ResultListener
    {
        virtual ~ResultListener() = default;
        virtual void scanResult(Result result) = 0;
    };

    // Without a skin (or a section, or one of its widgets) the widgets take
    // the built-in look.
    explicit BrowserChooserDlg(const SkinManager* skin = nullptr);
    ~BrowserChooserDlg() override;

    // Its bounds, backdrop, box and eleven widgets from the section
    // "BrowserDialog"; made before the dialog is first shown.
    void buildFromSkin(const SkinManager* skin);
    // What the last build found wrong in the section.
    const SkinReport& getSkinReport() const { return skinReport; }

    void show(const FirmwareInfo& identity, int32_t mode, const juce::StringArray& paths, bool recursive, bool append);
    // Opens it waiting for Choose Folder, with the last identity and mode.
    void show();
    void startScan(const juce::StringArray& paths);
    // Cancel and Escape: stops a running scan, else closes.
    void cancel();
    // Hides the dialog, stops a running scan and drops every entry.
    void close();
    void clearEntries();

    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }

    void addResultListener(ResultListener* listener) { resultListeners.add(listener); }
    void removeResultListener(ResultListener* listener) { resultListeners.remove(listener); }
    // Hands a result still on its way to the listeners now.
    void deliverPendingResult() { resultEvent.deliverPending(); }
    // The last result, on the message thread.
    Result getResult() const { return result; }
    // The owner's hand-over after OK: the held entries move to the end of out.
    void takeEntries(juce::OwnedArray<BrowserEntry>& out);
    int getNumHeldEntries() const { return held.size(); }
    bool getRecursive() const { return recursive; }
    bool getAppend() const { return append; }
    bool isScanning() const { return worker.isThreadRunning(); }
    bool wasCancelled() const { return cancelled; }
    const juce::String& getProgressText() const { return progressText; }

    // What the 50 ms timer does; tests call it directly.
    void poll();

    static constexpr int pollIntervalMs = 50;

    void paint(juce::Graphics& g) override;
    // The bar animates on a timer from the moment it is flagged visible, so
    // it is flagged only while the dialog is.
    void visibilityChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void buttonClicked(juce::Button* button) override;
    // The dialog carries the zoom; its children learn the factor.
    void applyScale(bool apply) override;

    void setTexts(UiTextTable* table) { texts = table; }
    UiTextTable* getTexts() const { return texts; }
    void setConfiguration(Kr5GlobalConfiguration* settings) { configuration = settings; }
    Kr5GlobalConfiguration* getConfiguration() const { return configuration; }

    // The backdrop and the box, from the skin.
    struct Look
    {
        juce::Colour backgroundColour{0x7F000000};
        juce::Rectangle<int> boxBounds{261, 216, 502, 235};
        juce::Colour boxColour{0xFF2A2D32};
    };
    const Look& getLook() const { return look; }

    QVSLabelComponent* getTitleLabel() const { return labelTitle.get(); }
    QVSLabelComponent* getDescriptionLabel() const { return labelDescription.get(); }
    QVSLabelComponent* getDirectoryLabel() const { return labelDirectory.get(); }
    QVSLabelComponent* getProgressLabel() const { return progressLabel.get(); }
    QVSPaintedButton* getBrowseButton() const { return btnBrowse.get(); }
    QVSPaintedButton* getCancelButton() const { return btnCancel.get(); }
    QVSPaintedButton* getCloseButton() const { return btnClose.get(); }
    QVSCheckBox* getRecursiveCheck() const { return checkRecursive.get(); }
    QVSCheckBox* getBankFilesCheck() const { return checkBankFiles.get(); }
    // Value 1 fills it while a scan runs; its text says which file is read or
    // how the scan ended.
    QVSProgressBar* getProgressBar() const { return progressBar.get(); }
    BrowserWorkerThread& getWorker() { return worker; }

private:
    void timerCallback() override { poll(); }
    void chooseFolder();
    void accept();
    void finishHiding(Result newResult);
    void setResult(Result newResult);
    // The painted buttons' clicks.
    void buttonEvent(QVSPaintedButton* button, QVSEffectParam::Event event);
    juce::String text(int id, const char* fallback) const;
    juce::Component* focusTarget();
    void removeWidgets();
    // What the dialog does with each widget its skin builds.
    std::vector<WidgetFinisher> widgetFinishers();
    void makeProgressBar(const WidgetSpec& spec);
    // Waits for a scan already told to stop and drops what it found.
    void reapStoppedScan();
    void setBarText(const juce::String& text);
    // Files the scan did not read, and why.
    void sayRefusals(const juce::StringArray& refusals);
    void setProgressValue(double value);

    UiTextTable* texts = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    Look look;
    std::unique_ptr<QVSLabelComponent> labelTitle, labelDescription, labelDirectory, swatchProgress, progressLabel;
    std::unique_ptr<QVSPaintedButton> btnBrowse, btnCancel, btnClose;
    std::unique_ptr<QVSCheckBox> checkRecursive, checkBankFiles;
    std::unique_ptr<QVSProgressBar> progressBar;
    SkinReport skinReport;
    BrowserWorkerThread worker;

    juce::OwnedArray<BrowserEntry> held;
    int32_t mode = browserModePresets;
    FirmwareInfo identity;
    bool cancelled = false;
    bool recursive = true;
    bool bankFiles = true;
    bool append = false;
    // A scan that close stopped: whatever it still delivers is dropped.
    bool discardWhenEnded = false;
    juce::String progressText;
    Result result = resultNone;
    juce::ListenerList<ResultListener> resultListeners;
    WidgetEvent<Result> resultEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserChooserDlg)
};
