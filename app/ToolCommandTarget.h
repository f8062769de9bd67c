#pragma once

#include "app/CommandPanes.h"
#include "ui/CommandTable.h"
#include "ui/EditorServices.h"

#include <memory>
#include <utility>

class PresetCommandTarget;

// The tools, settings, help and snapshot commands: the overlays they open,
// the Manage view, the update check, the release notes and the snapshot list.
class ToolCommandTarget : public TableCommandTarget
{
public:
    // A snapshot loads as a .syx file through the preset commands.
    explicit ToolCommandTarget(PresetCommandTarget& presets);
    ~ToolCommandTarget() override;

    void setServices(const EditorServices& services);
    // Takes the panes it acts on, and hears the Manage view; empty detaches.
    void attach(const CommandPanes& panes);

    // Whether the Manage view asked to come back once the names are read
    // again; asking clears it.
    bool takeManagerReopen() { return std::exchange(openManagerAfterRefresh, false); }

    // The built-in archive the release notes are read from; it must outlive
    // the target.
    void setResourceArchive(const void* data, size_t size);
    juce::Component* getReleaseNotesContainer() const { return releaseNotesContainer.get(); }
    juce::TextEditor* getReleaseNotesEditor() const { return releaseNotesEditor.get(); }
    juce::DialogWindow* getReleaseNotesWindow() const { return releaseNotesWindow.getComponent(); }

private:
    static std::vector<CommandRow> makeRows(ToolCommandTarget& self);

    void openPresetManager();
    void showPresetManager(bool recall);
    void exportPresetList();
    void showSysExFileInformation();
    void showReleaseNotes();
    void showSnapshotFolder();
    void loadSnapshot(int index);
    // Closes what covers the editor before an overlay of these opens.
    void closeOverlays();

    PresetCommandTarget& presets;
    PresetManager* presetManager = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    UiTextTable* uiTexts = nullptr;
    SnapshotList* snapshotList = nullptr;
    MainAppWindow* mainWindow = nullptr;
    OverlayHost* overlays = nullptr;
    ControlUnitContent* controlUnit = nullptr;
    BankManagerListContent* bankManager = nullptr;

    bool openManagerAfterRefresh = false;

    const void* archiveData = nullptr;
    size_t archiveSize = 0;
    std::unique_ptr<juce::Component> releaseNotesContainer;
    std::unique_ptr<juce::TextEditor> releaseNotesEditor;
    juce::DialogWindow::LaunchOptions releaseNotesOptions;
    juce::Component::SafePointer<juce::DialogWindow> releaseNotesWindow;

    JUCE_DECLARE_NON_COPYABLE(ToolCommandTarget)
};
