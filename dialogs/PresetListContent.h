#pragma once

#include "ui/PresetListEntry.h"
#include "ui/UnfinishedOverlay.h"
#include "widgets/QvsScrollableListCtrl.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The overlay that lets the user pick a preset location or an entry of a
// loaded file. It never hides itself on a result: it stores the result under
// its lock and reports it through the callbacks of its opener; the owner
// decides.
class PresetListContent : public UnfinishedOverlay
{
public:
    enum Mode
    {
        choose = 0,
        chooseTarget = 1,
        chooseFileEntry = 2
    };

    enum ResultCode
    {
        noResult = 0,
        chosen = 1,
        closed = 2
    };

    PresetListContent();
    ~PresetListContent() override;

    // owner replaces whoever heard the list before; the entries are copied.
    void open(const OverlayCallbacks& owner, const juce::Array<const PresetListEntry*>& entries, int currentId,
              int mode, bool showBankFilters, const juce::Array<uint16_t>& bankSizes);
    // One entry per name: numbers[i] (empty when missing), names[i], row id i.
    void openWithNames(const OverlayCallbacks& owner, const juce::StringArray& numbers, const juce::StringArray& names,
                       int currentId, const juce::Array<bool>& italicFlags, int mode, bool showBankFilters,
                       const juce::Array<uint16_t>& bankSizes);
    // Only while visible: hides the list and forgets its entries and its
    // opener.
    void close();

    // The opener set its callbacks through the host; the opening's filter
    // captions and row layout apply first.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }

    // A row with that id was chosen (ignored when there is none), or the user
    // closed the list.
    void chooseEntry(int rowId);
    void cancel();

    // Read under the list's lock.
    void getResult(int32_t& code, uint16_t& value) const;

    int32_t getMode() const { return mode; }
    bool isPinned() const { return pinned; }
    int getNumEntries() const { return entries.size(); }
    const PresetListEntry* getEntry(int index) const { return entries[index]; }
    uint16_t getCurrentEntryId() const { return currentEntryId; }

    QvsScrollableListCtrl& getListControl() { return listControl; }

    // Set by the owner before opening; drawn while the bank filters are hidden.
    juce::String title;

    // The bank-filter buttons: a size class and a caption each.
    struct BankCaption
    {
        int sizeClass = 0;
        juce::String text;
    };
    static constexpr int bankCaptionCount = 7;
    BankCaption bankCaptions[bankCaptionCount];
    // The first caption as the overlay's own owner last set it, for borrowers
    // that put it back.
    juce::String savedFirstCaption;

    // Keeps the list open after a choice; its owner reads it after each one.
    void setPinned(bool keepOpen) { pinned = keepOpen; }

private:
    void leave() override { cancel(); }
    void setResult(int32_t code, uint16_t value);

    int32_t mode = choose;
    bool showBankFilters = true;
    bool pinned = false;
    uint16_t currentEntryId = 0;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<uint16_t> bankSizes;
    QvsScrollableListCtrl listControl;

    mutable juce::CriticalSection resultLock;
    int32_t resultCode = noResult;
    uint16_t resultValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetListContent)
};
