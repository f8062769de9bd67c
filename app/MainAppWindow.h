#pragma once

#include "ui/CommandIds.h"

#include "app/QvsBoundsConstrainer.h"
#include "ui/EditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

struct KnobBroadcast;
class BankManagerListContent;
class ControlUnitContent;
class EditorTick;
class EffectEditorContent;
class GridUnitContent;
class Kr5ContentComponent;
class Kr5GlobalConfiguration;
class MidiProcessing;
class ModifierDlgContent;
class MorvikChangeWindow;
class PausedCommContent;
class PreferencesDialogContent;
class PresetListContent;
class PresetManager;
class QVSAutoUpdate;
class SequencerContent;
class SkinManager;
class TunerContent;

// The program's only top-level window: the editor at the design aspect ratio,
// and the 10 ms timer through which the MIDI engine's results reach the panes
// and the request engine runs (the core's editor tick; this adds what draws).
// It also negotiates the quit with the unit.
class MainAppWindow : public juce::DocumentWindow,
                      private juce::Button::Listener,
                      private juce::Timer,
                      private juce::ChangeListener,
                      public EditorWindow
{
public:
    // commands, when given, carries the title-bar buttons' commands.
    explicit MainAppWindow(SkinManager& skin, juce::ApplicationCommandManager* commands = nullptr);
    ~MainAppWindow() override;

    void timerCallback() override;
    // The tick waits for work or for its next timed duty instead of running
    // every 10 ms.
    bool isTickAsleep() const;
    // True when the application may quit now.
    bool tryToQuit();

    void closeButtonPressed() override;
    // Escape leaves the topmost overlay even when the focus went elsewhere.
    bool keyPressed(const juce::KeyPress& key) override;
    // The display gives the window itself the keyboard whenever it activates
    // it (after a box closes, say): it goes back to the control that had it.
    void focusGained(FocusChangeType cause) override;
    void maximiseButtonPressed() override;
    void resized() override;

    // Open the configured port now; false when it is unconfigured (the engine
    // is then stopped and the link goes down) or cannot be opened.
    bool openMidiInput();
    bool openMidiOutput();

    // The program's own modal box; returns when it is closed.
    void showMessage(const juce::String& title, const juce::String& message, int iconKind, const juce::String& linkText,
                     const juce::String& linkUrl, bool showLogo, const juce::String& buttonText);
    void showAboutBox();
    void showBotNotice();
    // Reads the update feed on a worker and offers what it finds; never
    // waits for the network.
    void checkForUpdates(bool startedByUser);
    QVSAutoUpdate* getAutoUpdate() const { return autoUpdate.get(); }

    enum DownloadResult
    {
        downloadFinished = 1,
        downloadCancelled = 2,
        downloadFailed = 3
    };
    // The outcome of an installer download. A finished, verified installer
    // is opened and the program quits through the normal quit negotiation.
    void downloadEnded(int result, const juce::File& installer);

    // The simulated unit's port, which stands in while the user has chosen no
    // port, or the chosen one is missing on a machine that lists no other
    // (mayStandIn: it is this machine's stand-in). Known by name even when it
    // may not stand in, so that settings naming it fall back to the default.
    // Never written to the settings by the window.
    void setFallbackPort(const juce::String& name, bool mayStandIn = true);
    // What the title says beside the link state: the simulated unit the link
    // runs over, and the chosen port the editor waits for.
    juce::String getLinkNote() const { return linkNote; }

    // "Pause Communications": carried out by a later tick.
    void requestPauseToggle();

    void addPauseListener(PauseListener* listener) override { pauseListeners.add(listener); }
    void removePauseListener(PauseListener* listener) override { pauseListeners.remove(listener); }

    int getDefaultWidth() const { return defaultWidth; }
    int getDefaultHeight() const { return defaultHeight; }
    // The sign-off at quit; the command target finishes it when the end of
    // "Editor Disconnect" arrives.
    enum QuitState
    {
        noSignOff = 0,
        signOffRunning = 1,
        signOffFinished = 2
    };
    int getQuitState() const { return quitState; }
    // Ends the sign-off and closes the window, which quits.
    void finishSignOff();
    bool isLinkConnected() const;

    Kr5ContentComponent* getContent() const { return content; }
    SkinManager& getSkinManager() const override { return skinManager; }
    EditorTick& getEditorTick() { return *editorTick; }
    // The look-and-feel's title-bar buttons; null when the skin has none.
    juce::Button* getPauseButton() const { return pauseButton; }
    juce::Button* getSettingsButton() const { return settingsButton; }
    juce::Button* getNetbookButton() const { return netbookButton; }
    // Where the close button's quit goes; unset, to the running application.
    std::function<void()> onQuitRequested;
    // The box showMessage builds, before it is shown; tests answer it here.
    std::function<void(juce::Component& box, const juce::String& title)> onMessageBox;

    // A sign-off that neither ends nor fails within this is taken as done.
    static constexpr uint32_t signOffDeadlineMs = 5000;

    static constexpr int commandPreferences = CommandId::preferences;
    static constexpr int commandFullScreen = CommandId::fullScreen;
    static constexpr int commandNormalSize = CommandId::normalSize;
    static constexpr int commandPause = CommandId::pauseCommunications;

private:
    std::unique_ptr<juce::KeyListener> refusedKeys;

    void buttonClicked(juce::Button* button) override;
    void performCommand(int commandId);

    void setConnected(bool connected);
    void showPauseState(bool paused);
    void applyKnobBroadcast(const KnobBroadcast& record);
    void followSignOff(uint32_t now);
    void wakeTick();
    bool openPort(bool input);
    void showLinkNote();
    void refitWhenMaximised();
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void updateCheckEnded(int result, bool startedByUser);
    void showUpdateMessage(const juce::String& message);
    juce::Array<juce::Button*> titleBarButtons() const;

    SkinManager& skinManager;
    juce::ApplicationCommandManager* commandManager = nullptr;
    MidiProcessing* midiProcessing = nullptr;
    PresetManager* presetManager = nullptr;
    Kr5GlobalConfiguration* settings = nullptr;

    Kr5ContentComponent* content = nullptr;
    ControlUnitContent* controlUnit = nullptr;
    GridUnitContent* gridUnit = nullptr;
    EffectEditorContent* effectEditor = nullptr;
    PresetListContent* presetList = nullptr;
    ModifierDlgContent* modifierDlg = nullptr;
    PreferencesDialogContent* preferences = nullptr;
    TunerContent* tuner = nullptr;
    BankManagerListContent* bankManager = nullptr;
    PausedCommContent* pausedComm = nullptr;
    SequencerContent* sequencer = nullptr;
    MorvikChangeWindow* exchangeWindow = nullptr;

    std::unique_ptr<EditorTick> editorTick;
    // A click, drag or wheel in the program's windows may bring work.
    class UserInputWake : public juce::MouseListener
    {
    public:
        explicit UserInputWake(MainAppWindow& w) : window(w) {}
        void mouseDown(const juce::MouseEvent&) override { window.wakeTick(); }
        void mouseUp(const juce::MouseEvent&) override { window.wakeTick(); }
        void mouseDrag(const juce::MouseEvent&) override { window.wakeTick(); }
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { window.wakeTick(); }

    private:
        MainAppWindow& window;
    } userInputWake{*this};
    juce::String fallbackPort;
    juce::String linkNote;

    int32_t quitState = noSignOff;
    uint32_t signOffStartMs = 0;
    juce::ListenerList<PauseListener> pauseListeners;

    // Owned by the look-and-feel, which outlives the window.
    juce::Button* netbookButton = nullptr;
    juce::Button* settingsButton = nullptr;
    juce::Button* pauseButton = nullptr;
    int netbookOffsetX = 0;
    // The link state the title bar shows.
    bool titleConnected = false;
    bool menusBuiltUnlinked = false;

    QvsBoundsConstrainer constrainer;
    int defaultWidth = 0, defaultHeight = 0;
    int minimumWidth = 0, minimumHeight = 0;
    int maximumWidth = 32768, maximumHeight = 32768;

    // Where the keyboard last was inside the window. Heard from the desktop:
    // the window's own record of a focused child is not renewed after the
    // keyboard left it for another window.
    class FocusMemory : public juce::FocusChangeListener
    {
    public:
        explicit FocusMemory(MainAppWindow& w);
        ~FocusMemory() override;
        void globalFocusChanged(juce::Component* focused) override;
        juce::Component* getLastInside() const { return lastInside.getComponent(); }

    private:
        MainAppWindow& window;
        juce::Component::SafePointer<juce::Component> lastInside;
    } focusMemory{*this};

    // Last: it goes first, with its dialogs and threads.
    std::unique_ptr<QVSAutoUpdate> autoUpdate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
