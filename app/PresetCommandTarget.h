#pragma once

#include "app/CommandPanes.h"
#include "ui/CommandTable.h"
#include "ui/EditorCommands.h"
#include "ui/EditorServices.h"
#include "ui/Overlay.h"

#include <cstdint>

class MorvikFxReadout;
struct PresetListEntry;

// The preset commands: the preset and tempo menus, renaming, the preset list,
// preset navigation and scene selection, and loading .syx files into the
// edit buffer or the preset list.
class PresetCommandTarget : public TableCommandTarget
{
public:
    using LoadResult = EditorCommands::LoadResult;

    PresetCommandTarget();

    void setServices(const EditorServices& services);
    // Takes the panes it acts on.
    void attach(const CommandPanes& panes);

    void showPresetList(bool saveToNewNumber);
    LoadResult loadSysExFile(const juce::File& file, bool rememberFolder);
    int getNumBankPresets() const { return bankPresets.size(); }

    // The entries of the preset list and the Manage view: one per name, the
    // location text, the trimmed name, banks of 8 banded alternately.
    static void buildPresetLocationEntries(const juce::StringArray& names, juce::Colour bandColour,
                                           juce::OwnedArray<PresetListEntry>& out);
    // The unit's models whose preset files this unit takes.
    static bool isFileModelAccepted(int unitModel, int fileModel);

private:
    static std::vector<CommandRow> makeRows(PresetCommandTarget& self);

    // The preset list's word: code is PresetListContent::chosen or closed.
    void handlePresetListResult(int32_t state, uint16_t index, bool keepOpen);
    OverlayCallbacks presetListCallbacks();
    void closePresetList();
    void confirmSaveToNewNumber(uint16_t index);
    void offerBankPreset(uint16_t index, bool keepOpen);
    bool sendToEditBuffer(const juce::MemoryBlock& preset, bool keepOpen);
    juce::String uiText(int32_t id) const;

    void importPreset(bool fromTemplates);
    void clearPreset();
    void saveAsLibraryBlocks();
    // Revert (recall) or save at the current location.
    void startAtCurrentPreset(bool save);
    void changePresetRelative(bool next);
    void openReadoutEditor(const char* readoutName);
    MorvikFxReadout* findReadout(const char* readoutName) const;

    PresetManager* presetManager = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    Kr5EffectManager* effectManager = nullptr;
    UiTextTable* uiTexts = nullptr;
    OverlayHost* overlays = nullptr;
    ControlUnitContent* controlUnit = nullptr;
    PresetListContent* presetList = nullptr;

    juce::OwnedArray<juce::MemoryBlock> bankPresets;

    JUCE_DECLARE_NON_COPYABLE(PresetCommandTarget)
};
