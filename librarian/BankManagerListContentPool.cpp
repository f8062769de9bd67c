/*
 * Keeps presets renamed in the view in the preset pool, and lists, places, exports or forgets the
 * pool's entries that the unit lacks. Slot changes and clipboard cuts feed the pool first; a query
 * over pool and bank then fills the pane, whose selection the user's actions work on. Drop and
 * export read every chosen dump before they change or write anything, so one unreadable entry ends
 * the whole action. Questions are answered later through callbacks, which hold the view weakly and
 * check it again.
 */
#include "librarian/BankManagerListContent.h"

#include "model/UiTextTable.h"
#include "requests/LocationStore.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

// The view's side of the preset pool: the list "Not on the unit (n)", and
// what it lets the user do with those presets.

namespace
{
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textBeyondBank = 49;
} // namespace

// Null without a preset manager, so callers test the result before use.
PresetPool* BankManagerListContent::presetPool() const
{
    return presets != nullptr ? presets->getPresetPool() : nullptr;
}

// A new name is the user's work: the preset goes into the pool under it as
// soon as its dump is known, so a lost link, a close, a quit or a kill that
// lets the view go of it cannot take the name along.
void BankManagerListContent::poolRenamedPreset(const PresetBankSlot& s, int location)
{
    // Without a dump there is nothing to store yet; slotChanged calls again when the slot changes,
    // for instance once it has been read.
    if ((s.flags & PresetBankSlot::nameChanged) == 0 || s.dump.isEmpty() || s.name.trim().isEmpty())
        return;
    auto* pool = presetPool();
    if (pool == nullptr || ! pool->isOpen())
        return;
    // The key is taken from the dump with the new name already written in, so a repeated call for
    // the same slot finds its entry and adds nothing.
    const auto named = LocationStore::dumpNamed(s.dump, s.name);
    if (! named.isEmpty() && pool->find(PresetPool::keyOf(named)) == nullptr)
        presets->keepPreset(named, PresetPool::Origin::renamedInView, location);
}

// finishClose runs this before it resets the bank and clears the clipboard; afterwards the names
// would no longer be there to keep.
void BankManagerListContent::poolRenamedPresets()
{
    for (int i = 0; i < bank.getSlotCount(); ++i)
        poolRenamedPreset(*bank.getSlot(i), i);
    // Cut presets sit in no slot, so the loop above misses them; -1 is passed in place of a
    // location.
    if (bank.clipboardHoldsCut())
        for (const auto* item : bank.getClipboard())
            poolRenamedPreset(*item, -1);
}

void BankManagerListContent::updateNotOnUnit()
{
    // This run does the work of a refresh still queued.
    notOnUnitRefresh.cancelPendingUpdate();
    // Goes before the query, so that names pooled just now are already in the pool it reads.
    poolRenamedPresets();
    auto* pool = presetPool();
    notOnUnitPane.setItems(pool != nullptr && pool->isOpen() && isVisible() ? notOnUnitQuery.query(*pool, bank)
                                                                            : std::vector<NotOnUnitList::Item>());
}

void BankManagerListContent::dropNotOnUnitEntries(int target)
{
    auto* pool = presetPool();
    const auto chosen = notOnUnitPane.getSelectedItems();
    if (target < 0 || pool == nullptr || chosen.empty() || refuseWhileBusy())
        return;
    // With 128 slots, three presets dropped at 126 would need 126 to 128 and are refused, as 129
    // exceeds 128; two would fit.
    if (target + (int) chosen.size() > bank.getSlotCount())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }
    // Filled completely before placeDumpsAt is called, so a failed read halfway leaves the bank as
    // it was.
    auto placing = std::make_shared<juce::OwnedArray<juce::MemoryBlock>>();
    for (const auto& item : chosen)
    {
        auto* dump = placing->add(new juce::MemoryBlock());
        if (! pool->readDump(item.key, *dump))
        {
            dialogLayer().alert(getText(textManagerTitle),
                                "\"" + item.name + "\" could not be read from the preset pool in " +
                                    pool->getFolder().getFullPathName() + ": nothing was placed.",
                                DialogLayer::Shown::asynchronously);
            return;
        }
        if (! placementReads(*dump))
            return;
    }
    placeDumpsAt(placing, target, PresetPool::Origin::placedFromPool);
}

void BankManagerListContent::exportNotOnUnit()
{
    auto* pool = presetPool();
    const auto chosen = notOnUnitPane.getSelectedItems();
    if (pool == nullptr || chosen.empty())
        return;
    // Read before the destination is asked for, so the callback needs neither the pool nor the
    // selection, which may change meanwhile.
    auto dumps = std::make_shared<juce::Array<juce::MemoryBlock>>();
    juce::StringArray names;
    for (const auto& item : chosen)
    {
        juce::MemoryBlock dump;
        if (! pool->readDump(item.key, dump))
        {
            dialogLayer().alert(getText(textManagerTitle),
                                "\"" + item.name + "\" could not be read from the preset pool in " +
                                    pool->getFolder().getFullPathName() + ": nothing was exported.",
                                DialogLayer::Shown::asynchronously);
            return;
        }
        // Dumps and names grow together: the same index means the same preset in both.
        dumps->add(dump);
        names.add(item.name);
    }
    juce::WeakReference<BankManagerListContent> self(this);
    chooseExportDestination(dumps->size(), names[0],
                            [self, dumps, names](const juce::File& folder, const juce::File& file)
                            {
                                if (self != nullptr)
                                    self->writeDumpFiles(*dumps, names, folder, file);
                            });
}

void BankManagerListContent::forgetNotOnUnit()
{
    const auto chosen = notOnUnitPane.getSelectedItems();
    if (presetPool() == nullptr || chosen.empty())
        return;
    juce::StringArray named;
    for (const auto& item : chosen)
        named.add("\"" + item.name + "\"");
    const auto question = "Forget " + named.joinIntoString(", ") + "?\nThe unit holds " +
                          (chosen.size() == 1 ? juce::String("it") : juce::String("them")) +
                          " nowhere, and the preset pool keeps the only copy: forgotten, " +
                          (chosen.size() == 1 ? juce::String("it is") : juce::String("they are")) + " gone for good.";
    juce::WeakReference<BankManagerListContent> self(this);
    // The box names what it forgets as it opens; the list may change meanwhile.
    dialogLayer().confirm(
        getText(textManagerTitle), question, "Forget", "Cancel",
        [self, chosen](bool ok)
        {
            // Fetched anew, since the view may be gone by the time of the answer; a null pool then
            // also guards each later use of self.
            auto* pool = self != nullptr ? self->presetPool() : nullptr;
            if (! ok || pool == nullptr)
                return;
            juce::StringArray failed;
            // A failure does not stop the loop: the other entries are still forgotten, and the
            // reasons are gathered for one alert.
            for (const auto& item : chosen)
                if (juce::String why; ! pool->forget(item.body, item.name, &why))
                    failed.add("\"" + item.name + "\": " + why);
            if (! failed.isEmpty())
                dialogLayer().alert(self->getText(textManagerTitle),
                                    "Not forgotten, the preset pool could not be written:\n" +
                                        failed.joinIntoString("\n"),
                                    DialogLayer::Shown::asynchronously);
            // Also needed after a partial failure, as some entries may have gone.
            self->updateNotOnUnit();
        },
        DialogLayer::Shown::asynchronously);
}

// closeOverChanges appends this to its question, passing how many presets only the view holds.
juce::String BankManagerListContent::notOnUnitText(int onlyInViewCount) const
{
    if (presetPool() == nullptr)
        return {};
    // Counts what the pane shows since its last refresh; no new query is made here.
    const int listed = (int) notOnUnitPane.getItems().size();
    if (onlyInViewCount == 0 && listed == 0)
        return {};
    juce::String text = "\nNothing is lost: the preset pool (" + presetPool()->getFolder().getFullPathName() +
                        ") keeps every preset the unit does not hold";
    if (listed > 0)
        text << (listed == 1 ? juce::String(", one of them is") : ", " + juce::String(listed) + " of them are")
             << " listed under \"Not on the unit\" now";
    return text + ".";
}
