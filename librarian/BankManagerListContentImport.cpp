/*
 * Places presets from files and browser entries into the working copy, and writes selected
 * locations out to files. A placement runs in stages: the data is read and checked, tried by
 * placementReads, then handed to editOver with a closure that places it through placeFiles and
 * reports translated presets. Such a closure may run after its function has returned, so it
 * carries the dumps with it. For export, exportSelected asks for the dumps with a job,
 * finishExport asks for a destination, writeExport takes the dumps from the slots and
 * writeDumpFiles writes them. Import and drops turn back while traffic is not idle.
 */
#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserEntryReader.h"
#include "librarian/PresetFileImport.h"
#include "requests/PresetManager.h"
#include "midi/CodeTextTable.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFunctions.h"
#include "midi/TextUtils.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/SafeFileName.h"
#include "model/UiTextTable.h"
#include "ui/DialogLayer.h"
#include "ui/FileToWrite.h"

// Preset files into the working copy (import, desktop drops, the browser
// pane's entries) and locations out to files (export).

namespace
{
// Numbers handed to getText for the titles and messages of the dialogs below.
constexpr int32_t textImportTitle = 20;
constexpr int32_t textExportTitle = 30;
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textBeyondBank = 49;
constexpr int32_t textUnsavedBeforeExport = 64;
constexpr int warningIcon = 5;
const char* const exportExtension = ".syx";
const char* const filePattern = "*.syx";
} // namespace

//==============================================================================
bool BankManagerListContent::checkImportFile(const void* data, size_t size, bool multiple)
{
    // A refusal comes back as a text number. Only the wrong-model text needs more work: the name
    // of the file's model replaces its placeholder.
    const auto check = PresetFileImport::checkFile(data, size, multiple, connectedModel());
    if (check.accepted())
        return true;
    // Without texts there is no message to show, so the file is refused silently.
    if (texts == nullptr)
        return false;
    auto message = getText(check.text);
    if (check.text == PresetFileImport::textWrongModel)
        message = message.replace("<QVSMODEL>", lookupCodeText(DeviceModelNames, check.modelOfFile));
    dialogLayer().alert(getText(textManagerTitle), message, DialogLayer::Shown::asynchronously);
    return false;
}

// The one-item form of placeFiles. The caller's block is changed as well: after a successful call
// it holds the prepared dump, not the bytes of the file.
bool BankManagerListContent::placeFileInSlot(juce::MemoryBlock& data, int location, PresetPool::Origin origin)
{
    return ! placeFiles({{&data, location}}, origin).isEmpty();
}

juce::Array<int> BankManagerListContent::placeFiles(const std::vector<std::pair<juce::MemoryBlock*, int>>& items,
                                                    PresetPool::Origin origin)
{
    // Fills the whole list before anything is placed: a missing cell or slot, or a dump that
    // cannot be prepared, returns while the bank is still untouched. Blocks prepared up to then
    // have already been overwritten, so a caller that needs the original bytes must look at them
    // first.
    std::vector<PresetBankImage::Placing> placings;
    for (const auto& [data, location] : items)
    {
        if (grid.getCells()[location] == nullptr || bank.getSlot(location) == nullptr)
            return {};
        PresetFileImport::Placement placement;
        if (! PresetFileImport::preparePlacement(*data, connectedModel(), placement))
        {
            if (texts != nullptr)
                dialogLayer().alert(getText(textManagerTitle), getText(PresetFileImport::textNotSupported),
                                    DialogLayer::Shown::asynchronously);
            return {};
        }
        *data = placement.dump;
        placings.push_back({location, placement.name, placement.dump});
    }
    // Kept before they are placed; a pool that refuses stops the next Save.
    for (const auto& p : placings)
    {
        if (presets != nullptr)
            presets->keepPreset(p.dump, origin, p.location);
        if (origin == PresetPool::Origin::placedFromPool)
            traffic.placedFromPoolList(p.dump);
    }
    // One event carries the whole list, so there is a single answer for it. An empty return value
    // tells the caller that nothing was placed.
    if (! bank.apply(PresetBankEvent::Place{placings}))
    {
        sayIfRefused(false);
        return {};
    }
    juce::Array<int> placed;
    for (const auto& p : placings)
        placed.add(p.location);
    return placed;
}

// Returns the models the files were made for, in the order of the items, as sayTranslated wants
// them; the list is empty when nothing was placed.
juce::Array<int> BankManagerListContent::placeAndSelect(const std::vector<std::pair<juce::MemoryBlock*, int>>& items,
                                                        PresetPool::Origin origin)
{
    // The file's own model, before placing translates the dump.
    juce::Array<int> models;
    for (const auto& [data, location] : items)
        models.add(PresetFileImport::fileModel(data->getData(), data->getSize()));
    if (placeFiles(items, origin).isEmpty())
        return {};
    // Reached only after a successful placing, so the targets of a refused one do not become
    // selected.
    for (const auto& [data, location] : items)
        grid.setCellSelected(location, true, false, false);
    return models;
}

void BankManagerListContent::importFile()
{
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.isEmpty())
        return;
    // The target is fixed now as the first selected cell; a selection made while the chooser is
    // open does not move the import.
    const int location = selected.getFirst()->getIndex();
    juce::String folder = settings != nullptr ? settings->mruDirImport : juce::String();
    GlobalConfiguration::ensureFolder(folder);
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().chooseFileToOpen(
        getText(textImportTitle), juce::File(folder), filePattern,
        [self, location](const juce::File& chosen)
        {
            // The view may have gone while the chooser was open, and an empty File means that the
            // user cancelled it.
            if (self == nullptr || chosen == juce::File())
                return;
            if (self->settings != nullptr)
                self->settings->mruDirImport = chosen.getParentDirectory().getFullPathName();
            juce::MemoryBlock data;
            // The order matters. Busy is tested here because the unit may have started work while
            // the chooser was open, and the file must be read before the two checks can look at
            // its data. The first step that fails stops the rest, so at most one refusal is shown.
            if (! self->refuseWhileBusy() && self->readImportFile(chosen, data) &&
                self->checkImportFile(data.getData(), data.getSize(), false) && self->placementReads(data))
            {
                // Taken before placing, because placeFileInSlot replaces the block with the
                // prepared dump, which may have been translated from the file's model to the
                // unit's.
                const int model = PresetFileImport::fileModel(data.getData(), data.getSize());
                // The closure owns a copy of the data and is mutable because placing writes to
                // that block. It tests the view again, as it may run later than this callback.
                self->editOver({location},
                               [self, data, location, model]() mutable
                               {
                                   if (self != nullptr && self->placeFileInSlot(data, location))
                                       self->sayTranslated({model});
                               });
            }
            self->grabGridFocus();
        });
}

// Puts dropped files on consecutive locations, starting at location. True means that they were
// placed or that the placing still waits for the unit.
bool BankManagerListContent::importFilesAt(const juce::StringArray& paths, int location)
{
    const int n = paths.size();
    if (n == 0 || ! juce::isPositiveAndBelow(location, bank.getSlotCount()) || refuseWhileBusy())
        return false;
    // Sorted by name, so the order in which the desktop hands over the paths does not decide which
    // file gets which slot.
    juce::StringArray sorted(paths);
    std::sort(sorted.begin(), sorted.end(),
              [](const juce::String& a, const juce::String& b) { return compareNamesNatural(&a, &b) < 0; });
    // With 100 slots, two files at location 98 fit, as 98 + 2 = 100 and they fill 98 and 99. Three
    // would reach 101, and then none of them is placed.
    if (location + n > bank.getSlotCount())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return false;
    }

    // Each file is read once: what was checked is what is placed, whatever
    // happens to the file on disk meanwhile. A file refused for what it is
    // cancels the drop as a refused preset does; one that is gone is skipped.
    juce::OwnedArray<juce::MemoryBlock> contents;
    for (const auto& path : sorted)
    {
        auto data = std::make_unique<juce::MemoryBlock>();
        juce::String refusal;
        // A read can fail with a refusal, which ends the drop, or without one, which counts as a
        // file that is gone. A path that is not absolute is skipped in the same way, since
        // juce::File expects absolute ones.
        const bool read =
            juce::File::isAbsolutePath(path) && readFile != nullptr && readFile(juce::File(path), *data, refusal);
        if (refusal.isNotEmpty())
        {
            dialogLayer().alert(getText(textManagerTitle), refusal, DialogLayer::Shown::asynchronously);
            return false;
        }
        // A single file and one of several are checked under different rules, which is what n != 1
        // selects.
        if (read && (! checkImportFile(data->getData(), data->getSize(), n != 1) || ! placementReads(*data)))
            return false;
        // A skipped file leaves a null entry so that the indexes still match the locations. With
        // three files at location 10 and the second one gone, the others go to 10 and 12, and 11
        // stays as it is. The array takes over ownership of the block.
        contents.add(read ? data.release() : nullptr);
    }

    // OwnedArray cannot be copied, so the closure shares it through a pointer. That also keeps the
    // blocks alive if the closure runs after this function has ended.
    auto placing = std::make_shared<juce::OwnedArray<juce::MemoryBlock>>();
    placing->swapWith(contents);
    // Only locations that really get a file are named to editOver. If no file could be read the
    // list is empty, and the drop ends without a placing.
    juce::Array<int> over;
    for (int i = 0; i < n; ++i)
        if ((*placing)[i] != nullptr)
            over.add(location + i);
    if (over.isEmpty())
        return false;
    // Shared for the same reason: the closure may write it after the return below, when a plain
    // local would be gone.
    auto placedAny = std::make_shared<bool>(false);
    editOver(over,
             [this, placing, placedAny, location, n]
             {
                 // The selection is said here, before what the placing has to say.
                 grid.setCellSelected(-1, false, true, false);
                 std::vector<std::pair<juce::MemoryBlock*, int>> items;
                 for (int i = 0; i < n; ++i)
                     if (auto* data = (*placing)[i])
                         items.push_back({data, location + i});
                 const auto placedModels = placeAndSelect(items, PresetPool::Origin::placedFromFile);
                 resultText.clear();
                 updateSelectionStatus();
                 sayTranslated(placedModels);
                 *placedAny = ! placedModels.isEmpty();
             });
    // Placed, or to be once the unit's presets there are read.
    return *placedAny || traffic.isRequested();
}

// Shows the reader's refusal if it gives one. A failure without words returns false silently, and
// so does a view without a readFile function.
bool BankManagerListContent::readImportFile(const juce::File& file, juce::MemoryBlock& out)
{
    juce::String refusal;
    if (readFile != nullptr && readFile(file, out, refusal))
        return true;
    if (refusal.isNotEmpty())
        dialogLayer().alert(getText(textManagerTitle), refusal, DialogLayer::Shown::asynchronously);
    return false;
}

// Answers a drop on the disabled grid with one reason only: busy traffic comes first, then paused
// communication, then a running scan, and failing these a general sentence.
void BankManagerListContent::refuseWhileDisabled()
{
    if (refuseWhileBusy())
        return;
    const bool paused = midi != nullptr && midi->isPaused();
    const bool scanning = scanDialog != nullptr && scanDialog->isScanning();
    dialogLayer().alert(getText(textManagerTitle),
                        paused     ? "Communication with the unit is paused: nothing was placed. Resume it and drop "
                                     "again."
                        : scanning ? "A folder scan is running: nothing was placed. Drop again once it has finished."
                                   : "The grid is not taking drops now: nothing was placed.",
                        DialogLayer::Shown::asynchronously);
}

// Makes the same test as saidBusy but tells it in a dialog, worded for placing. True means
// refused, so callers stop on it.
bool BankManagerListContent::refuseWhileBusy()
{
    if (traffic.isIdle())
        return false;
    dialogLayer().alert(getText(textManagerTitle),
                        "The unit is still being read or saved: nothing was placed. Drop again once it has finished.",
                        DialogLayer::Shown::asynchronously);
    return true;
}

// Runs the same preparation as placeFiles but drops the result, so the caller's data stays as it
// was read and its original model can still be found later.
bool BankManagerListContent::placementReads(const juce::MemoryBlock& data)
{
    // Several at once are all tried before any is placed, so a dump that
    // does not read cancels them all instead of leaving half a drop.
    PresetFileImport::Placement unused;
    if (PresetFileImport::preparePlacement(data, connectedModel(), unused))
        return true;
    if (texts != nullptr)
        dialogLayer().alert(getText(textManagerTitle), getText(PresetFileImport::textNotSupported),
                            DialogLayer::Shown::asynchronously);
    return false;
}

// Says nothing for an empty list or when the models are the unit's own, so callers can pass on the
// result of a refused placing without testing it.
void BankManagerListContent::sayTranslated(const juce::Array<int>& fileModels)
{
    const int unit = connectedModel();
    int translated = 0, from = 0;
    for (auto model : fileModels)
        if (model != unit)
        {
            ++translated;
            from = model;
        }
    if (translated == 0)
        return;
    const auto other = lookupCodeText(DeviceModelNames, from);
    // Three presets of which one came from another model give "3 presets placed; one of them was
    // made for the" other model "and was translated for this unit; Save stores them." With two the
    // middle part reads "2 of them were made", with three "all of them were made".
    const int placed = fileModels.size();
    if (placed == 1)
        showResult("The preset was made for the " + other + " and was translated for this unit; Save stores it.");
    else
        showResult(juce::String::formatted("%d presets placed; ", placed) +
                   (translated == placed ? "all of them were made for the " + other + " and were"
                    : translated == 1
                        ? "one of them was made for the " + other + " and was"
                        : juce::String(translated) + " of them were made for the " + other + " and were") +
                   " translated for this unit; Save stores them.");
}

// Places the browser's selected entries on consecutive locations from target on. The whole
// selection is read and tried before anything is placed, so one entry that fails cancels the drop.
void BankManagerListContent::dropBrowserEntries(int target)
{
    if (target < 0 || browserList.getCurrentList() == nullptr || refuseWhileBusy())
        return;
    juce::Array<BrowserEntry*> entries;
    browserList.getSelectedEntries(entries);
    if (target + entries.size() > bank.getSlotCount())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }
    // The scan listed them; their dumps are read from their files now, and
    // a listed dump is not yet a checked one.
    BrowserEntryReader reader;
    juce::OwnedArray<juce::MemoryBlock> dumps;
    for (auto* entry : entries)
    {
        juce::String refusal;
        // The new block belongs to dumps before it is filled, so an early return frees it together
        // with the earlier ones.
        if (! reader.read(*entry, *dumps.add(new juce::MemoryBlock()), refusal))
        {
            dialogLayer().alert(getText(textManagerTitle), refusal, DialogLayer::Shown::asynchronously);
            return;
        }
        if (! placementReads(*dumps.getLast()))
            return;
    }
    auto placing = std::make_shared<juce::OwnedArray<juce::MemoryBlock>>();
    placing->swapWith(dumps);
    placeDumpsAt(placing, target, PresetPool::Origin::placedFromBrowser);
}

// Block k goes to location target + k. The caller must have checked the range and tried the dumps
// beforehand. Unlike in importFilesAt no entry may be null, because placeAndSelect follows the
// pointers without a test.
void BankManagerListContent::placeDumpsAt(std::shared_ptr<juce::OwnedArray<juce::MemoryBlock>> placing, int target,
                                          PresetPool::Origin origin)
{
    juce::Array<int> over;
    for (int k = 0; k < placing->size(); ++k)
        over.add(target + k);
    editOver(over,
             [this, placing, target, origin]
             {
                 grid.setCellSelected(-1, false, true, false);
                 std::vector<std::pair<juce::MemoryBlock*, int>> items;
                 for (int k = 0; k < placing->size(); ++k)
                     items.push_back({(*placing)[k], target + k});
                 const auto placedModels = placeAndSelect(items, origin);
                 updateSelectionStatus();
                 // Safe to reach after a refused placing as well: the list is then empty and no
                 // message appears.
                 sayTranslated(placedModels);
             });
}

// True means that the event was dealt with here, false leaves it to the caller. What comes from
// outside the grid is sorted out first, so that a disabled grid answers with a message instead of
// placing.
bool BankManagerListContent::handleImportEvent(QvsScrollableListCtrl::Event event)
{
    const bool fromOutside =
        event == QvsScrollableListCtrl::eventFilesOnCell || event == QvsScrollableListCtrl::eventFilesOnList ||
        ((event == QvsScrollableListCtrl::eventShiftDrop || event == QvsScrollableListCtrl::eventCommandDrop ||
          event == QvsScrollableListCtrl::eventPlainDrop) &&
         ! grid.isDragInternal() &&
         (grid.getExternalDragSource() == &browserList || grid.getExternalDragSource() == &notOnUnitPane.getList()));
    // Files dropped beside the cells (eventFilesOnList) are refused here too. While the grid is
    // enabled they reach the default branch below and return false.
    if (fromOutside && ! grid.isEnabled())
    {
        refuseWhileDisabled();
        return true;
    }
    switch (event)
    {
    case QvsScrollableListCtrl::eventFilesOnCell:
    {
        // The cell under the drop holds the dropped paths, and its index becomes the first
        // location.
        auto* cell = grid.getCells()[grid.getDropIndex()];
        if (cell != nullptr)
            importFilesAt(cell->getDroppedFiles(), grid.getDropIndex());
        return true;
    }
    case QvsScrollableListCtrl::eventShiftDrop:
    case QvsScrollableListCtrl::eventCommandDrop:
    case QvsScrollableListCtrl::eventPlainDrop:
        // Cells of the grid itself are the editing's; the pane's entries are
        // placed whatever the modifiers.
        if (grid.isDragInternal())
            return false;
        if (grid.getExternalDragSource() == &notOnUnitPane.getList())
        {
            dropNotOnUnitEntries(grid.getDropIndex());
            return true;
        }
        if (grid.getExternalDragSource() != &browserList)
            return false;
        dropBrowserEntries(grid.getDropIndex());
        return true;
    default:
        return false;
    }
}

//==============================================================================
void BankManagerListContent::exportSelected()
{
    // This asks the bank, not the selection, so a flag on a slot that is not selected stops the
    // export too.
    if (bank.anyFlagged())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textUnsavedBeforeExport),
                            DialogLayer::Shown::asynchronously);
        return;
    }
    if (saidBusy("Nothing was exported"))
        return;
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.isEmpty())
        return;
    // Only the locations are collected here. The dumps come through readFor, and finishExport goes
    // on from the sources of such a job.
    Job job;
    job.operation = Operation::exportFiles;
    // A dump the view still keeps is what the unit holds: it is forgotten
    // whenever the location may have changed, so only the others are read.
    for (auto* cell : selected)
        if (juce::isPositiveAndBelow(cell->getIndex(), bank.getSlotCount()))
            job.sources.add(cell->getIndex());
    readFor(job);
}

void BankManagerListContent::finishExport(const Job& job)
{
    const auto sources = job.sources;
    // The first location's name matters only when one preset is exported, as the proposed file
    // name.
    auto* cell = grid.getCells()[sources.getFirst()];
    juce::WeakReference<BankManagerListContent> self(this);
    // The locations are taken now; the chooser may stay open while the unit
    // goes on.
    chooseExportDestination(sources.size(), cell != nullptr ? cell->getNameText() : juce::String(),
                            [self, sources](const juce::File& chosenFolder, const juce::File& chosenFile)
                            {
                                if (self != nullptr)
                                    self->writeExport(sources, chosenFolder, chosenFile);
                            });
}

void BankManagerListContent::chooseExportDestination(int count, const juce::String& firstName,
                                                     std::function<void(const juce::File&, const juce::File&)> finish)
{
    juce::String start = settings != nullptr ? settings->mruDirectory : juce::String();
    GlobalConfiguration::ensureFolder(start);
    const juce::File folder(start);
    // One preset gets a file chooser, and finish receives the file together with its folder.
    // Several get a folder chooser and an empty File, which makes writeDumpFiles find a name for
    // each dump.
    if (count == 1)
    {
        const auto proposal = folder.getChildFile(safeFileName(firstName, "Preset"));
        chooseFileToWrite(getText(textExportTitle), proposal, exportExtension,
                          [finish](const juce::File& file) { finish(file.getParentDirectory(), file); });
        return;
    }
    dialogLayer().chooseFolderToWriteIn(juce::String::formatted("Export %d Presets to a Folder", count), "Export Here",
                                        folder,
                                        [finish](const juce::File& chosen)
                                        {
                                            // A cancelled chooser does not call finish, so
                                            // writeExport does not run and no slot gives up its
                                            // dump.
                                            if (chosen != juce::File())
                                                finish(chosen, {});
                                        });
}

void BankManagerListContent::writeExport(const juce::Array<int>& sources, const juce::File& folder,
                                         const juce::File& singleFile)
{
    // Every source gives its dump up, also those after a failed write.
    juce::Array<juce::MemoryBlock> dumps;
    juce::StringArray names;
    for (auto l : sources)
    {
        juce::MemoryBlock dump;
        if (auto* slot = bank.getSlot(l))
            dump = slot->dump;
        // The dump must be copied before this event, which tells the bank that the slot's dump is
        // no longer needed.
        bank.apply(PresetBankEvent::DumpReleased{l});
        dumps.add(dump);
        // A missing cell still adds an empty name, because writeDumpFiles pairs names[i] with
        // dumps[i].
        auto* cell = grid.getCells()[l];
        names.add(cell != nullptr ? cell->getNameText() : juce::String());
    }
    writeDumpFiles(dumps, names, folder, singleFile);
    traffic.withdraw();
}

// Writes in order and stops at the first failure; files written before it stay on disk. The
// outcome is told at the end in one sentence, for a complete export as for a stopped one.
void BankManagerListContent::writeDumpFiles(juce::Array<juce::MemoryBlock>& dumps, const juce::StringArray& names,
                                            const juce::File& folder, const juce::File& singleFile)
{
    bool complete = true;
    int written = 0;
    juce::String problem;
    for (int i = 0; i < dumps.size(); ++i)
    {
        // A given singleFile is used whatever the index, so it belongs with a list of one dump;
        // more would go to the same path.
        juce::File file = singleFile;
        if (file == juce::File())
        {
            // The file found must also lie directly in the chosen folder. A name that led
            // elsewhere is treated like having no free name and ends the export.
            if (! makeTimeStampedFile(folder, safeFileName(names[i], "Preset"), exportExtension, false, file) ||
                file.getParentDirectory() != folder)
            {
                problem = "no free file name for " + names[i].trim().quoted() + " in " + folder.getFullPathName();
                complete = false;
                break;
            }
        }
        juce::String error;
        // Failure shows only in error, so that text has to be tested before the file is counted as
        // written.
        saveDataToFile(error, file.getFullPathName(), dumps.getReference(i));
        if (error.isNotEmpty())
        {
            dialogLayer().showOwnBox(file.getFullPathName() + ": " + error, warningIcon);
            problem = file.getFullPathName() + ": " + error;
            complete = false;
            break;
        }
        ++written;
    }
    auto result = juce::String::formatted(written == 1 ? "%d file written to " : "%d files written to ", written) +
                  folder.getFullPathName();
    // If the third of five files fails, written is 2 and the text becomes "Export stopped after 2
    // files written to" the folder, followed by the problem.
    if (! complete)
        result = "Export stopped after " + result + "; " + problem;
    showResult(result);
    if (complete && showBubble)
        showBubble("Export complete.");
    // Remembered after a stopped export as well; chooseExportDestination starts from this folder
    // the next time.
    if (settings != nullptr)
        settings->mruDirectory = folder.getFullPathName();
}
