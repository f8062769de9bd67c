#pragma once

#include "librarian/BrowserEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The file browser beside the Manage view's grid: the presets (or user cabs)
// that scans of folders and files found, one numbered cell per shown entry.
class BrowserListComponent : public juce::Component
{
public:
    enum BrowserMode
    {
        presets = 0,
        userCabs = 1
    };

    enum SortType
    {
        unsorted = 0,
        byName = 1,
        orderAdded = 2,
        byDate = 3
    };

    // One cell of the list: the entry's running index and the selection.
    struct Cell
    {
        int32_t id = 0;
        bool selected = false;
        bool favouriteMark = false;
    };

    BrowserListComponent();
    ~BrowserListComponent() override;

    // The actions of the browser commands.
    void openDirectory();
    void openBankFile();
    void saveAsBank();
    void clearFavorites();
    void removeSelectedEntries();
    void clearEntries();
    void revealSelectedEntries();
    // 1 all, 0 none, -1 invert.
    void selectCells(int how);
    // 0 unmark, 1 mark, 2 toggle.
    void setFavoriteOfSelected(int how);
    // Sorts the current list and rebuilds the cells from the shown entries.
    void sortEntries(int sortType);

    // The current mode's list; null for an unknown mode.
    juce::OwnedArray<BrowserEntry>* getCurrentList();
    BrowserEntry* findEntry(int32_t runningIndex);
    int getNumSelectedCells() const;

    void paint(juce::Graphics& g) override;

    int32_t mode = presets;
    bool showOnlyFavorites = false;
    bool autoAudition = false;
    juce::OwnedArray<BrowserEntry> presetEntries;
    juce::OwnedArray<BrowserEntry> cabEntries;
    juce::Array<Cell> cells;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserListComponent)
};
