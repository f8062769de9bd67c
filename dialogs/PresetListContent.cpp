#include "dialogs/PresetListContent.h"

PresetListContent::PresetListContent() : UnfinishedOverlay("Preset List") {}

PresetListContent::~PresetListContent() = default;

void PresetListContent::open(const OverlayCallbacks& owner, const juce::Array<const PresetListEntry*>& given,
                             int currentId, int newMode, bool withBankFilters,
                             const juce::Array<uint16_t>& newBankSizes)
{
    callbacks = owner;
    mode = newMode;
    showBankFilters = withBankFilters;
    bankSizes = newBankSizes;

    entries.clear();
    for (auto* e : given)
        if (e != nullptr)
            entries.add(new PresetListEntry(*e));

    currentEntryId = (currentId >= 0 && currentId < entries.size()) ? (uint16_t) currentId : (uint16_t) 0;

    // A file's entries are picked one after another, so that list starts pinned.
    pinned = (mode == chooseFileEntry) || (mode == choose && juce::ModifierKeys::getCurrentModifiers().isCommandDown());

    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void PresetListContent::openWithNames(const OverlayCallbacks& owner, const juce::StringArray& numbers,
                                      const juce::StringArray& names, int currentId,
                                      const juce::Array<bool>& italicFlags, int newMode, bool withBankFilters,
                                      const juce::Array<uint16_t>& newBankSizes)
{
    juce::OwnedArray<PresetListEntry> made;
    juce::Array<const PresetListEntry*> pointers;
    for (int i = 0; i < names.size(); ++i)
    {
        auto* e = made.add(new PresetListEntry());
        e->numberText = numbers[i];
        e->nameText = names[i];
        e->index = i;
        e->flag = italicFlags[i];
        pointers.add(e);
    }
    open(owner, pointers, currentId, newMode, withBankFilters, newBankSizes);
}

void PresetListContent::close()
{
    if (! isVisible())
        return;
    entries.clear();
    callbacks = {};
    pinned = false;
    setVisible(false);
    setWantsKeyboardFocus(false);
}

void PresetListContent::chooseEntry(int rowId)
{
    for (auto* e : entries)
    {
        if (e->index != rowId)
            continue;
        if (e->numberText.isEmpty() && e->nameText.isEmpty())
            return;
        setResult(chosen, (uint16_t) rowId);
        currentEntryId = (uint16_t) rowId;
        return;
    }
}

void PresetListContent::cancel()
{
    setResult(closed, 0);
}

void PresetListContent::getResult(int32_t& code, uint16_t& value) const
{
    const juce::ScopedLock sl(resultLock);
    code = resultCode;
    value = resultValue;
}

void PresetListContent::setResult(int32_t code, uint16_t value)
{
    {
        const juce::ScopedLock sl(resultLock);
        resultCode = code;
        resultValue = value;
    }
    if (code == chosen)
        reportChosen(value, pinned);
    else if (code == closed)
        reportClosed();
}

void PresetListContent::openOverlay(const OverlayOpening& opening)
{
    title = opening.title;
    if (opening.replaceFilterCaptions)
    {
        bankCaptions[0] = {2, savedFirstCaption};
        for (int i = 0; i < 4; ++i)
            bankCaptions[i + 1] = {2, opening.filterCaptions[i]};
        bankCaptions[5] = bankCaptions[6] = {2, {}};
    }
    listControl.setLayout(opening.rowLayout, opening.rowSize);
    juce::Array<const PresetListEntry*> pointers;
    for (const auto& e : opening.entries)
        pointers.add(&e);
    const auto owner = callbacks;
    open(owner, pointers, opening.currentIndex, opening.mode, opening.showBankFilters, opening.bankSizes);
}
