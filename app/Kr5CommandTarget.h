#pragma once

#include "app/CommandTable.h"
#include "requests/RequestEvent.h"
#include "ui/Overlay.h"
#include "ui/EditorCommands.h"
#include "ui/EditorServices.h"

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
class BrowserListComponent;
class BrowserCommandTarget;
struct PresetListEntry;

// The root of the command chain: it owns one target per area (preset;
// block, scene and X/Y; block library; tools, settings and help; shell), each
// a table of command rows, chained in that order; more targets link in
// behind them. It decides which commands the user can reach at all and
// follows the request engine's notifications.
class Kr5CommandTarget : public EditorCommands, public RequestEventListener
{
public:
    // The singleton starts without services; the application's root hands
    // them over once they all exist.
    Kr5CommandTarget();
    explicit Kr5CommandTarget(const EditorServices& services);
    ~Kr5CommandTarget() override;

    JUCE_DECLARE_SINGLETON(Kr5CommandTarget, true)

    void setServices(const EditorServices& services);

    // The main window hands over itself and its content's panes once they
    // exist, and makes the target hear the Manage view. Null detaches.
    void attachToWindow(MainAppWindow* window, Kr5ContentComponent* content);
    // The application's command manager: its key mappings name the keys in
    // tooltips.
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }

    // Links a target in at the end of the chain; it must outlive this root.
    // Without a gate of its own it takes the root's rules.
    void appendTarget(TableCommandTarget& target);
    // The area targets in chain order, then the appended ones.
    const juce::Array<TableCommandTarget*>& getTargets() const { return chain; }

    // The root lists no command of its own: the framework walks the chain.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    // Both answer for any command of the chain, so callers may ask the root.
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void getCommandTooltip(int32_t commandId, juce::String& tooltip) override;

    void requestEvent(const RequestEvent& event) override;

    // mode 0 bypasses, 1 engages, anything else toggles the grid's selected
    // block, in the current scene or in all of them.
    void setBlockBypass(int32_t mode, bool allScenes);
    void showPresetList(bool saveToNewNumber);

    LoadResult loadSysExFile(const juce::File& file, bool rememberFolder) override;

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

    // The notification handler opens the Manage view by this command.
    static constexpr int32_t presetManagerCommand = CommandId::presetManager;

private:
    struct State
    {
        bool overlay = false;
        bool manageVisible = false;
        bool connected = true;
        bool paused = false;
        bool cellSelected = false;
        bool blockSelected = false;
        bool controllersTab = false;
        int32_t selectedBlock = 0;
        uint8_t model = 0;
        int32_t scene = 0;
    };
    State gatherState() const;
    // The rules every area shares, around the command's own.
    bool isReachable(const CommandRow& row);
    bool isEnabled(int32_t id, const State& s, const std::function<bool()>& ownRule) const;
    bool isBrowserCommand(int32_t id) const;
    juce::ApplicationCommandTarget* handlerOf(int32_t id);

    std::vector<CommandRow> presetRows();
    std::vector<CommandRow> blockRows();
    std::vector<CommandRow> libraryRows();
    std::vector<CommandRow> toolRows();
    std::vector<CommandRow> shellRows();
    void buildChain();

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

    void showNotImplemented(int32_t id);
    bool isPasteBlockEnabled() const;
    bool isLibraryEntryChosen() const;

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
    void fitWindow(bool fullScreen);

    MidiProcessing* midiProcessing = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    SkinManager* skinManager = nullptr;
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

    State state;
    juce::OwnedArray<TableCommandTarget> areas;
    std::unique_ptr<BrowserCommandTarget> browserCommands;
    juce::Array<TableCommandTarget*> chain;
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
