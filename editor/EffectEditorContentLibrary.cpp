/*
 * Saves, renames, deletes and inserts library blocks for the effect editor, and shows where they
 * lie on disk. The library, name prompt and grid are looked up afresh on each call, so the callers
 * must cope with null. Saving copies the edited block's raw values and modifier records into an
 * entry; renaming and deletion start from the serial selected in the drop-down, then carry the
 * entry's unique id across the open dialog. A dropped file is imported first, checked against the
 * grid's tab, and then inserted through the command target.
 */
#include "editor/EffectEditorContent.h"

#include "ui/DesktopLauncher.h"
#include "ui/DialogLayer.h"
#include "ui/CommandIds.h"
#include "ui/EditorCommands.h"
#include "ui/MainMenuBar.h"
#include "editor/ControlUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/EffectVariantLayout.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/LayoutPage.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/QVSToggleButton.h"

#include <algorithm>

namespace
{
constexpr const char* libraryInsertTitle = "Block Libary Insert";

// Block types of the fixed blocks on the grid's tabs.
enum : int32_t
{
    noiseGateType = 35,
    outputType = 36,
    controllersType = 37,
    looperType = 38,
    fxLoopType = 40
};

// The message of a block file that does not suit the grid's tab; empty when
// it does (or the tab checks nothing).
juce::String dropMismatch(int tab, int32_t pageBlockType, int32_t fileType)
{
    // The tab decides how strict the check is. On the gate and output tab the block on the page
    // counts too: with an output block there (36), a noise gate file (35) is refused, while a page
    // block of neither type accepts any file. The effects tab works the other way round and
    // refuses the five fixed types, so 40 fails there and 50 passes.
    switch (tab)
    {
    case GridUnitContent::controllersTab:
        return fileType == controllersType ? juce::String() : "Block file is not a Controller block.";
    case GridUnitContent::gateOutTab:
        if (pageBlockType == outputType && fileType != outputType)
            return "Block file is not a Output block.";
        if (pageBlockType == noiseGateType && fileType != noiseGateType)
            return "Block file is not a NoiseGate block.";
        return {};
    case GridUnitContent::effectsTab:
        for (const int32_t fixed : {noiseGateType, outputType, controllersType, looperType, fxLoopType})
            if (fileType == fixed)
                return "Block file is not a routable effect block.";
        return {};
    case GridUnitContent::looperTab:
        return fileType == looperType ? juce::String() : "Block file is not a Looper block.";
    default:
        return {};
    }
}
} // namespace

// Looks in three places, first match wins: the library the editor owns itself, the preset
// manager's, then the one from the services. The result can still be null.
BlockLibraryManager* EffectEditorContent::getBlockLibrary() const
{
    if (auto* own = library.getOwnLibrary())
        return own;
    if (presetManager != nullptr && presetManager->blockLibrary != nullptr)
        return presetManager->blockLibrary;
    return services.blockLibrary;
}

// Prefers the editor's own dialog and otherwise searches the enclosing content component's
// overlays. Null means no name can be asked for, and callers test for that before they rely on the
// prompt.
Overlay* EffectEditorContent::getNameDialog() const
{
    if (auto* own = library.getOwnNameDialog())
        return own;
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    return content != nullptr ? content->getOverlays().findOverlay(OverlayId::blockLibraryName) : nullptr;
}

void EffectEditorContent::askEntryName(NamePromptOpening::Mode mode, const juce::Uuid& entryKey,
                                       BlockLibraryManager* entries)
{
    auto* prompt = getNameDialog();
    if (prompt == nullptr)
        return;
    // The mode, key and library are stored before the overlay opens, so the callbacks below find
    // them even if one runs during opening.
    library.setPrompt({mode, entryKey, entries});
    // The overlay may belong to the enclosing content and outlive this editor. The callbacks
    // therefore hold a safe pointer, which turns null when the editor is destroyed, instead of a
    // bare this.
    juce::Component::SafePointer<EffectEditorContent> self(this);
    prompt->getCallbacks().shown = [self]
    {
        if (self != nullptr)
            self->applyOverlayState();
    };
    prompt->getCallbacks().textEntered = [self](const juce::String& text)
    {
        if (self != nullptr)
            self->namePromptConfirmed(text);
    };
    prompt->getCallbacks().closed = [self]
    {
        if (self != nullptr)
            self->namePromptCancelled();
    };
    NamePromptOpening opening;
    opening.mode = mode;
    opening.entryKey = entryKey;
    prompt->openOverlay(opening);
}

GridUnitContent* EffectEditorContent::getBlockGrid() const
{
    if (auto* own = library.getOwnGrid())
        return own;
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    return content != nullptr ? content->getGridUnit() : nullptr;
}

juce::String EffectEditorContent::libraryText(int32_t id, const char* fallback) const
{
    // The fallback is placed in the string first, so it is what the caller gets when there is no
    // text table.
    juce::String text(fallback);
    if (auto* texts = uiTexts)
        texts->getText(id, text);
    return text;
}

void EffectEditorContent::fillBlockLibraryDropDown()
{
    library.fill(getBlockLibrary(), view.getBlockId());
}

// Copies the block's current state into the given entry, then either asks for a name or writes the
// entry at once. The lookups that can fail come before the first change, so an early return leaves
// the entry as it was.
void EffectEditorContent::saveBlockToLibrary(LibraryBlock* entry, uint16_t blockId, bool askName)
{
    const auto* model = mirror != nullptr ? mirror->getEffects() : nullptr;
    if (entry == nullptr || model == nullptr)
        return;
    std::vector<ModifierRecord> modifiers;
    model->getModifierRecords(blockId, modifiers);
    const auto* store = model->findValueStore(blockId);
    if (store == nullptr)
        return;
    entry->xyState = mirror->getValueSetOf(blockId);
    entry->modified = 1;
    // Emptied first because append adds to what is there; without the reset a second save would
    // put the new bytes behind the old ones. A store with no raw data leaves the entry's parameter
    // data empty.
    entry->parameterData.reset();
    if (store->rawBlock.getSize() > 0)
        entry->parameterData.append(store->rawBlock.getData(), store->rawBlock.getSize());
    for (const auto& record : modifiers)
    {
        auto* blob = entry->modifiers.add(new LibraryModifier());
        blob->id = -1;
        // The record is stored as its plain bytes in memory, so a change to the layout of
        // ModifierRecord also changes what entries contain.
        blob->data.append(&record, sizeof(record));
    }
    auto* entries = getBlockLibrary();
    // Ties the block to this entry by serial; deleting the entry later removes these links again.
    if (entries != nullptr)
        entries->setLoadedEntry(blockId, entry->serial);

    if (askName && getNameDialog() != nullptr)
    {
        askEntryName(library.getSaveMode() == librarySaveAs ? NamePromptOpening::saveAs : NamePromptOpening::save,
                     entry->uniqueId, entries);
        // With the prompt open the work continues in its callbacks, so neither the write nor the
        // refill below happens here.
        return;
    }
    // Nothing more to ask: the entry goes to disk now rather than at exit, so
    // a crash or a killed process cannot lose the save.
    if (! askName && entries != nullptr)
        entries->writeEntry();
    fillBlockLibraryDropDown();
}

void EffectEditorContent::renameBlockLibraryEntry()
{
    auto* entries = getBlockLibrary();
    auto* prompt = getNameDialog();
    if (library.getDropDown() == nullptr || prompt == nullptr || entries == nullptr)
        return;
    const auto* entry = entries->findEntryBySerial(library.getDropDown()->getValue());
    if (entry == nullptr)
        return;
    // The drop-down gives a serial, but the prompt gets the unique id, so the selection may change
    // while it is open without redirecting the rename.
    askEntryName(NamePromptOpening::rename, entry->uniqueId, entries);
}

void EffectEditorContent::deleteBlockLibraryEntry()
{
    auto* entries = getBlockLibrary();
    // Without a drop-down the serial is 0. If no entry is found for the serial, the list is
    // refilled and no question is asked.
    const uint16_t serial = library.getDropDown() != nullptr ? library.getDropDown()->getValue() : 0;
    const auto* entry = entries != nullptr ? entries->findEntryBySerial(serial) : nullptr;
    if (entry == nullptr)
    {
        fillBlockLibraryDropDown();
        return;
    }
    // The page and its list follow the unit while the box is open: the answer
    // acts on the entry shown when it was asked, by its key.
    const auto key = entry->uniqueId;
    // Key and name are copied out because the entry pointer may no longer be valid when the answer
    // arrives. The name is needed for the message when the entry has vanished by then.
    const auto name = entry->name;
    juce::Component::SafePointer<EffectEditorContent> self(this);
    dialogLayer().confirm(
        libraryText(10, "Confirm Block Library Delete"),
        libraryText(11, "Deleting the block entry from the library will also delete the library file from "
                        "disk.\nDo you want to continue?"),
        libraryText(6, "Yes"), libraryText(7, "No"),
        [self, entries, key, name](bool ok)
        {
            if (ok && self != nullptr)
                self->deleteConfirmedLibraryEntry(entries, key, name);
        },
        DialogLayer::Shown::asynchronously);
}

void EffectEditorContent::deleteConfirmedLibraryEntry(BlockLibraryManager* entries, const juce::Uuid& key,
                                                      const juce::String& name)
{
    // The library pointer was captured before the question, so it is compared with the current
    // library before it is used. If the library was exchanged meanwhile, the entry counts as gone.
    const auto* entry = entries != nullptr && entries == getBlockLibrary() ? entries->findEntry(key) : nullptr;
    if (entry == nullptr)
    {
        dialogLayer().alert(libraryText(10, "Confirm Block Library Delete"),
                            "The block library entry \"" + name + "\" is no longer there. Nothing was deleted.",
                            DialogLayer::Shown::asynchronously);
        fillBlockLibraryDropDown();
        return;
    }
    // The serial is read while the entry still exists; removeEntry below may invalidate the
    // pointer.
    const auto serial = entry->serial;
    // Runs from the end so that removing an element does not shift those still to be visited. With
    // matches at 1 and 2, a forward loop would remove 1 and then step over the other.
    for (int i = entries->loadedEntries.size(); --i >= 0;)
        if (entries->loadedEntries[i]->serial == serial)
            entries->loadedEntries.remove(i);
    entries->removeEntry(key, true);
    fillBlockLibraryDropDown();
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (auto* strip = content->getControlUnit(); strip != nullptr && strip->getMenuModel() != nullptr)
            strip->getMenuModel()->rebuildMenu(MainMenuBar::blockMenuIndex);
}

void EffectEditorContent::showBlockLibraryFolder()
{
    juce::String path;
    // The configured blocks folder is the starting point; a selected entry replaces it with its
    // own file path.
    if (auto* settings = presetManager != nullptr ? presetManager->config : nullptr)
        path = settings->blocksDefsDir;
    auto* entries = getBlockLibrary();
    if (library.getDropDown() != nullptr && entries != nullptr)
        if (const auto* entry = entries->findEntryBySerial(library.getDropDown()->getValue()))
            path = entry->filePath;
    // juce::File expects an absolute path, so an empty or relative one ends here and nothing
    // opens.
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return;
    const juce::File target(path);
    // The desktop's handler would open a block file in whatever program
    // claims it; showing the entry means opening the folder that holds it.
    if (target.existsAsFile())
        desktopLauncher().open(target.getParentDirectory());
    else if (target.isDirectory())
        desktopLauncher().open(target);
}

bool EffectEditorContent::isInterestedInFileDrag(const juce::StringArray& files)
{
    auto* list = library.getDropDown();
    // Only a single file is accepted, and only while the library list is visible. JUCE asks this
    // before it delivers the enter and drop calls.
    return files.size() == 1 && list != nullptr && list->isVisible();
}

void EffectEditorContent::fileDragEnter(const juce::StringArray&, int, int)
{
    if (library.showDropTarget(true))
        repaint();
}

void EffectEditorContent::fileDragExit(const juce::StringArray&)
{
    clearDropHighlight();
}

void EffectEditorContent::clearDropHighlight()
{
    if (library.showDropTarget(false))
        repaint();
}

void EffectEditorContent::filesDropped(const juce::StringArray& files, int, int)
{
    importDroppedBlock(files);
    // JUCE does not call fileDragExit after a drop, so the highlight has to be cleared here. This
    // also covers the drops that the import turns down.
    clearDropHighlight();
}

void EffectEditorContent::importDroppedBlock(const juce::StringArray& files)
{
    uint16_t block = view.getBlockId();
    // The effect id on the current page takes precedence over the view's block id, unless it is 0.
    if (const auto* variant = view.getVariant())
        if (const auto* page = variant->pages[view.getPageIndex()]; page != nullptr && page->effectId != 0)
            block = (uint16_t) page->effectId;
    const int32_t pageBlockType = blockTypeOf(block);

    auto* grid = getBlockGrid();
    auto* entries = getBlockLibrary();
    if (files.size() != 1 || grid == nullptr || entries == nullptr)
        return;
    int tab = GridUnitContent::noTab;
    // Tabs count from 1. If no button is on, tab stays at noTab; if several were on, the highest
    // would win.
    for (int t = 1; t <= GridUnitContent::tabCount; ++t)
        if (auto* button = grid->getTab(t); button != nullptr && button->isOn())
            tab = t;

    // The entries copies the file into its own folder; the dropped file is
    // only read.
    int32_t error = 0;
    juce::String errorText;
    // A relative name is resolved against the working directory, since the import gets a full
    // path.
    const auto path = juce::File::isAbsolutePath(files[0])
                          ? files[0]
                          : juce::File::getCurrentWorkingDirectory().getChildFile(files[0]).getFullPathName();
    const uint16_t serial = entries->importFile(path, error, errorText);
    if (error != 0)
    {
        dialogLayer().alert(libraryInsertTitle, errorText, DialogLayer::Shown::asynchronously);
        return;
    }
    const auto* entry = entries->findEntryBySerial(serial);
    // The type is known only from the imported entry, so the check follows the import and a
    // mismatch just stops the insert. A missing entry counts as type 0, which the controllers and
    // looper tabs refuse.
    const auto mismatch = dropMismatch(tab, pageBlockType, entry != nullptr ? entry->effectType : 0);
    if (mismatch.isNotEmpty())
    {
        dialogLayer().alert(libraryInsertTitle, files[0] + ": " + mismatch, DialogLayer::Shown::asynchronously);
        return;
    }
    // The serial travels inside the command id, so the insert takes the same route as a menu
    // command.
    performCommand((uint32_t) CommandId::withArgument(CommandId::insertLibraryBlock, serial));
}

void EffectEditorContent::performCommand(uint32_t command)
{
    auto* target = commandTarget;
    if (target == nullptr)
        return;
    juce::ApplicationCommandTarget::InvocationInfo info((juce::CommandID) command);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    target->perform(info);
}
