#pragma once

#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class BlockLibraryManager;
class DropDownLargeList;
class GridUnitContent;
class QVSDropDownEx;

// The effect page's block library: its drop-down, the entry the name prompt
// asks about, the save on its way, and the file-drop target around the list.
class EffectLibraryPanel
{
public:
    enum LibrarySave
    {
        noLibrarySave = 0,
        librarySave = 1,
        librarySaveAs = 2
    };

    // What the name prompt asks about, captured when it opens.
    struct NamePrompt
    {
        NamePromptOpening::Mode mode = NamePromptOpening::save;
        juce::Uuid entryKey;
        BlockLibraryManager* library = nullptr;
    };

    // What a typed name comes to.
    enum class NameCheck
    {
        named,     // the entry carries it now
        unchanged, // the entry's own name
        empty,     // nothing but white space
        inUse,     // another entry of the block type has it
        entryGone  // the entry asked about is no longer there
    };

    EffectLibraryPanel();
    ~EffectLibraryPanel();

    // The drop-down the page shows; the panel owns it when given it whole.
    void setDropDown(QVSDropDownEx* list) { dropDown = list; }
    void setOwnedDropDown(std::unique_ptr<DropDownLargeList> list);
    QVSDropDownEx* getDropDown() const { return dropDown; }
    DropDownLargeList* getOwnedDropDown() const { return ownedDropDown.get(); }

    // The list's text colour while the block holds the entry loaded into it,
    // and once it has changed.
    void setColours(juce::uint32 clean, juce::uint32 changed);
    juce::uint32 getCleanColour() const { return cleanColour; }
    juce::uint32 getChangedColour() const { return changedColour; }

    // Unset, the page finds the main window's or the request engine's.
    void setLibrary(BlockLibraryManager* library) { ownLibrary = library; }
    BlockLibraryManager* getOwnLibrary() const { return ownLibrary; }
    void setGrid(GridUnitContent* grid) { ownGrid = grid; }
    GridUnitContent* getOwnGrid() const { return ownGrid; }
    void setNameDialog(Overlay* prompt) { ownNameDialog = prompt; }
    Overlay* getOwnNameDialog() const { return ownNameDialog; }

    void setSaveMode(int mode) { saveMode = mode; }
    int getSaveMode() const { return saveMode; }
    bool isSaving() const { return saveMode == librarySave || saveMode == librarySaveAs; }

    // The entries of the block's type by name, the one loaded into the block
    // selected, in the colour that tells whether the block still holds it.
    void fill(BlockLibraryManager* library, uint16_t blockId);
    void applyColour(BlockLibraryManager* library, uint16_t blockId);

    void setPrompt(const NamePrompt& prompt) { namePrompt = prompt; }
    const NamePrompt& getPrompt() const { return namePrompt; }
    // Gives the entry asked about the typed name (trimmed) when no other of
    // its type has it; fallback stands for a prompt opened without a library.
    NameCheck applyName(BlockLibraryManager* fallback, const juce::String& typed);
    // An entry made for a save and never named is removed.
    void dropUnnamedEntry(BlockLibraryManager* fallback);

    // The dashed frame around the list while a file is dragged over it; true
    // when what shows changed.
    bool showDropTarget(bool on);
    bool isDropTargetShown() const { return dropTargetShown; }
    juce::Rectangle<int> getDropTargetArea() const { return dropTargetArea; }
    void setDropTargetColour(juce::uint32 colour) { dropTargetColour = colour; }
    void paintDropTarget(juce::Graphics& g) const;

private:
    QVSDropDownEx* dropDown = nullptr;
    std::unique_ptr<DropDownLargeList> ownedDropDown;
    juce::uint32 cleanColour = 0xffffffff;
    juce::uint32 changedColour = 0xff808080;
    BlockLibraryManager* ownLibrary = nullptr;
    GridUnitContent* ownGrid = nullptr;
    Overlay* ownNameDialog = nullptr;
    int saveMode = noLibrarySave;
    NamePrompt namePrompt;
    bool dropTargetShown = false;
    juce::Rectangle<int> dropTargetArea;
    juce::uint32 dropTargetColour = 0xffffff00;
    float dropTargetThickness = 0.75f;
};
