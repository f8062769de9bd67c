#pragma once

#include "requests/RequestEvent.h"
#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class MidiProcessing;
class Kr5GlobalConfiguration;
class PresetManager;
class Kr5BlockLibraryManager;
class UiTextTable;
class Kr5EffectManager;
class SnapshotList;
class MainAppWindow;
class Kr5ContentComponent;
class ControlUnitContent;
class GridUnitContent;
class EffectEditorContent;
class PresetListContent;
class PreferencesDialogContent;
class TunerContent;
class BankManagerListContent;
class SequencerContent;
class MorvikFxReadout;
struct PresetListEntry;

// One row of a default key table; a row with command 0 ends it.
struct KeyMappingRecord
{
    int32_t commandId;
    int32_t keyCode;
    int32_t modifiers;
};

extern const KeyMappingRecord defaultKeyMappings[];
extern const KeyMappingRecord bankManagerKeyMappings[];

// Carries out every menu item, key press and command button, decides which
// commands the user can reach, and follows the request engine's notifications.
class Kr5CommandTarget : public juce::ApplicationCommandTarget, public juce::ChangeListener, public RequestEventListener
{
public:
    // The objects it reads; any may be null (every use checks).
    struct Services
    {
        MidiProcessing* midiProcessing = nullptr;
        Kr5GlobalConfiguration* configuration = nullptr;
        PresetManager* presetManager = nullptr;
        Kr5BlockLibraryManager* blockLibrary = nullptr;
        UiTextTable* uiTexts = nullptr;
        Kr5EffectManager* effectManager = nullptr;
        SnapshotList* snapshotList = nullptr;
    };

    // The singleton takes the services that exist when it is made.
    Kr5CommandTarget();
    explicit Kr5CommandTarget(const Services& services);
    ~Kr5CommandTarget() override;

    JUCE_DECLARE_SINGLETON(Kr5CommandTarget, true)

    // The main window hands over itself and its content's panes once they
    // exist, and makes the target hear the Manage view. Null detaches.
    void attachToWindow(MainAppWindow* window, Kr5ContentComponent* content);
    // The application's command manager: its key mappings name the keys in
    // tooltips.
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void getCommandTooltip(int32_t commandId, juce::String& tooltip);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void requestEvent(const RequestEvent& event) override;

    // mode 0 bypasses, 1 engages, anything else toggles the grid's selected
    // block, in the current scene or in all of them.
    void setBlockBypass(int32_t mode, bool allScenes);
    void showPresetList(bool saveToNewNumber);

    enum class LoadResult
    {
        loaded,  // sent to the edit buffer, or the bank's presets offered
        refused, // nothing to load (the user was told why)
        busy     // a preset is still being sent; try again later
    };
    // Reads a .syx file: one preset goes to the unit's edit buffer, a bank is
    // offered in the preset list.
    LoadResult loadSysExFile(const juce::File& file, bool rememberFolder);

    // The menus show command states of the moment they were built; the menu
    // bar hooks in here to be rebuilt when commands become reachable again.
    std::function<void()> onMenusNeedRebuild;
    // The main window's sign-off: "Editor Disconnect" ended.
    std::function<void()> onSignOffFinished;

    // The built-in archive the release notes are read from; it must outlive
    // the target.
    void setResourceArchive(const void* data, size_t size);
    juce::Component* getReleaseNotesContainer() const { return releaseNotesContainer.get(); }
    juce::TextEditor* getReleaseNotesEditor() const { return releaseNotesEditor.get(); }
    juce::DialogWindow* getReleaseNotesWindow() const { return releaseNotesWindow.getComponent(); }

    // The entries of the preset list and the Manage view: one per name, the
    // location text, the trimmed name, banks of 8 banded alternately.
    static void buildPresetLocationEntries(const juce::StringArray& names, juce::Colour bandColour,
                                           juce::OwnedArray<PresetListEntry>& out);

    bool areCommandsEnabled() const { return commandsEnabled; }
    int getNumBankPresets() const { return bankPresets.size(); }

    // The unit's models whose preset files this unit takes.
    static bool isFileModelAccepted(int unitModel, int fileModel);

    // Ids of commands that no menu table holds.
    enum : int32_t
    {
        insertBlockCommand = 2000,
        moveBlockCommand = 2001,
        libraryInsertCommand = 2002,
        loadSnapshotCommand = 2003,
        pauseCommand = 1404,
        presetManagerCommand = 1302
    };

private:
    struct State;
    State gatherState() const;
    bool isEnabled(int32_t id, const State& s) const;
    bool ownRule(int32_t id, const State& s) const;
    bool isTicked(int32_t id, const State& s) const;
    bool isBrowserCommand(int32_t id) const;
    bool hasBrowserSelection(int minimum, int maximum) const;

    void handleRequestNotification(const RequestEvent& event);
    // The preset list's word: code is PresetListContent::chosen or closed.
    void handlePresetListResult(int32_t state, uint16_t index, bool keepOpen);
    OverlayCallbacks presetListCallbacks();
    void closePresetList();
    void confirmSaveToNewNumber(uint16_t index);
    void offerBankPreset(uint16_t index, bool keepOpen);
    bool sendToEditBuffer(const juce::MemoryBlock& preset, bool keepOpen);
    juce::String uiText(int32_t id) const;
    SnapshotList* getSnapshotList() const;
    juce::String uiText(int32_t id, const char* fallback) const;

    // The two halves of perform: false when the id has no action there.
    bool performEditCommand(int32_t id, uint32_t word);
    bool performShellCommand(int32_t id, uint32_t word);
    void showNotImplemented(int32_t id);

    void importPreset(bool fromTemplates);
    void clearPreset();
    void saveAsLibraryBlocks();
    // Revert (recall) or save at the current location.
    void startAtCurrentPreset(bool save);
    void changePresetRelative(bool next);
    void openReadoutEditor(const char* readoutName);
    MorvikFxReadout* findReadout(const char* readoutName) const;
    void cutBlock();
    void copyBlock();
    void finishCut();
    void pasteBlock();
    void toggleXY(uint32_t word);
    void setXYInAllScenes(uint32_t word, bool toY);
    void moveBlock(uint32_t word);
    void insertFromLibrary(uint16_t serial);
    void pasteToAllScenes();
    void swapScene(int16_t target);
    void bypassAllBlocks();
    void performXYCommand(int32_t id);
    void swapXY(uint16_t block);
    void saveToLibrary(int32_t mode);

    void openPresetManager();
    void showPresetManager(bool recall);
    void exportPresetList();
    void openExchange();
    void showSysExFileInformation();
    void showReleaseNotes();
    void showSnapshotFolder();
    void loadSnapshot(int index);
    bool performBrowserCommand(int32_t id);
    void toggleBrowserPane();
    void fitWindow(bool fullScreen);

    MidiProcessing* midiProcessing = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    PresetManager* presetManager = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    UiTextTable* uiTexts = nullptr;
    Kr5EffectManager* effectManager = nullptr;
    SnapshotList* snapshotList = nullptr;

    MainAppWindow* mainWindow = nullptr;
    Kr5ContentComponent* content = nullptr;
    ControlUnitContent* controlUnit = nullptr;
    GridUnitContent* grid = nullptr;
    EffectEditorContent* effectEditor = nullptr;
    PresetListContent* presetList = nullptr;
    PreferencesDialogContent* preferences = nullptr;
    TunerContent* tuner = nullptr;
    BankManagerListContent* bankManager = nullptr;
    SequencerContent* sequencer = nullptr;

    juce::ApplicationCommandManager* commandManager = nullptr;

    bool madeAsSingleton = false;
    bool commandsEnabled = true;
    bool openManagerAfterRefresh = false;
    juce::OwnedArray<juce::MemoryBlock> bankPresets;

    // A cut deletes its block only once the copy has it on the clipboard.
    uint16_t cutBlockId = 0;
    int cutCell = -1;

    const void* archiveData = nullptr;
    size_t archiveSize = 0;
    std::unique_ptr<juce::Component> releaseNotesContainer;
    std::unique_ptr<juce::TextEditor> releaseNotesEditor;
    juce::DialogWindow::LaunchOptions releaseNotesOptions;
    juce::Component::SafePointer<juce::DialogWindow> releaseNotesWindow;

    JUCE_DECLARE_NON_COPYABLE(Kr5CommandTarget)
};
