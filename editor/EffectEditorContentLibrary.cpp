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

// Names in the order a person expects: runs of digits by their value, white
// space ignored, letters without regard to case.
int compareNaturally(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    auto digitRun = [](juce::String::CharPointerType& c)
    {
        while (*c == '0' && juce::CharacterFunctions::isDigit(c[1]))
            ++c;
        juce::String run;
        while (c.isDigit())
            run += c.getAndAdvance();
        return run;
    };
    for (;;)
    {
        while (p.isWhitespace())
            ++p;
        while (q.isWhitespace())
            ++q;
        if (p.isEmpty() || q.isEmpty())
            return p.isEmpty() == q.isEmpty() ? 0 : (p.isEmpty() ? -1 : 1);
        if (p.isDigit() && q.isDigit())
        {
            const auto x = digitRun(p);
            const auto y = digitRun(q);
            if (x.length() != y.length())
                return x.length() < y.length() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        const auto x = juce::CharacterFunctions::toLowerCase(p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toLowerCase(q.getAndAdvance());
        if (x != y)
            return x < y ? -1 : 1;
    }
}

// The message of a block file that does not suit the grid's tab; empty when
// it does (or the tab checks nothing).
juce::String dropMismatch(int tab, int32_t pageBlockType, int32_t fileType)
{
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

BlockLibraryManager* EffectEditorContent::getBlockLibrary() const
{
    if (blockLibrary != nullptr)
        return blockLibrary;
    if (presetManager != nullptr && presetManager->blockLibrary != nullptr)
        return presetManager->blockLibrary;
    return services.blockLibrary;
}

Overlay* EffectEditorContent::getNameDialog() const
{
    if (nameDialog != nullptr)
        return nameDialog;
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    return content != nullptr ? content->getOverlays().findOverlay(OverlayId::blockLibraryName) : nullptr;
}

void EffectEditorContent::askEntryName(NamePromptOpening::Mode mode, const juce::Uuid& entryKey,
                                       BlockLibraryManager* library)
{
    auto* prompt = getNameDialog();
    if (prompt == nullptr)
        return;
    namePrompt = {mode, entryKey, library};
    juce::Component::SafePointer<EffectEditorContent> self(this);
    prompt->callbacks.shown = [self]
    {
        if (self != nullptr)
            self->applyOverlayState();
    };
    prompt->callbacks.textEntered = [self](const juce::String& text)
    {
        if (self != nullptr)
            self->namePromptConfirmed(text);
    };
    prompt->callbacks.closed = [self]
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
    if (blockGrid != nullptr)
        return blockGrid;
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    return content != nullptr ? content->getGridUnit() : nullptr;
}

juce::String EffectEditorContent::libraryText(int32_t id, const char* fallback) const
{
    juce::String text(fallback);
    if (auto* texts = uiTexts)
        texts->getText(id, text);
    return text;
}

void EffectEditorContent::fillBlockLibraryDropDown()
{
    auto* library = getBlockLibrary();
    if (libraryDropDown == nullptr || library == nullptr)
        return;
    const LoadedEntry* loaded = nullptr;
    for (auto* record : library->loadedEntries)
        if (record->blockId == currentBlockId)
            loaded = record;

    struct Item
    {
        juce::String name;
        uint16_t serial;
    };
    std::vector<Item> items;
    const int32_t type = blockTypeOf(currentBlockId);
    for (auto* entry : library->entries)
        if (entry->effectType == type)
            items.push_back({entry->name, entry->serial});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return compareNaturally(a.name, b.name) < 0; });

    const int count = (int) items.size();
    const int digits = juce::String(count).length();
    juce::StringArray shortTexts, names;
    juce::Array<uint16_t> serials;
    juce::Array<bool> flags;
    for (int i = 0; i < count; ++i)
    {
        shortTexts.add(juce::String(i + 1).paddedLeft('0', digits) + "  ");
        names.add(items[(size_t) i].name);
        // An entry listed twice under one name stands for the first.
        uint16_t serial = items[(size_t) i].serial;
        for (const auto& other : items)
            if (other.name == items[(size_t) i].name)
            {
                serial = other.serial;
                break;
            }
        serials.add(serial);
        flags.add(false);
    }
    libraryDropDown->setItems(shortTexts, names, serials, flags, -1);
    if (loaded != nullptr && loaded->serial != 0)
        libraryDropDown->setValue(loaded->serial, 0, {});
    libraryDropDown->itemColour = loaded != nullptr && loaded->flag != 0 ? libraryCleanColour : libraryChangedColour;
    libraryDropDown->repaint();
}

void EffectEditorContent::saveBlockToLibrary(LibraryBlock* entry, uint16_t blockId, bool askName)
{
    auto* model = presetManager != nullptr ? presetManager->effects : nullptr;
    if (entry == nullptr || model == nullptr)
        return;
    std::vector<ModifierRecord> modifiers;
    model->getModifierRecords(blockId, modifiers);
    const auto* store = model->findValueStore(blockId);
    if (store == nullptr)
        return;
    entry->xyState = presetManager->getValueSetOf(blockId);
    entry->modified = 1;
    entry->parameterData.reset();
    if (store->rawBlock.getSize() > 0)
        entry->parameterData.append(store->rawBlock.getData(), store->rawBlock.getSize());
    for (const auto& record : modifiers)
    {
        auto* blob = entry->modifiers.add(new LibraryModifier());
        blob->id = -1;
        blob->data.append(&record, sizeof(record));
    }
    auto* library = getBlockLibrary();
    if (library != nullptr)
        library->setLoadedEntry(blockId, entry->serial);

    if (askName && getNameDialog() != nullptr)
    {
        askEntryName(pendingLibrarySave == librarySaveAs ? NamePromptOpening::saveAs : NamePromptOpening::save,
                     entry->uniqueId, library);
        return;
    }
    // Nothing more to ask: the entry goes to disk now rather than at exit, so
    // a crash or a killed process cannot lose the save.
    if (! askName && library != nullptr)
        library->writeEntry();
    fillBlockLibraryDropDown();
}

void EffectEditorContent::renameBlockLibraryEntry()
{
    auto* library = getBlockLibrary();
    auto* prompt = getNameDialog();
    if (libraryDropDown == nullptr || prompt == nullptr || library == nullptr)
        return;
    const auto* entry = library->findEntryBySerial(libraryDropDown->getValue());
    if (entry == nullptr)
        return;
    askEntryName(NamePromptOpening::rename, entry->uniqueId, library);
}

void EffectEditorContent::deleteBlockLibraryEntry()
{
    auto* library = getBlockLibrary();
    const uint16_t serial = libraryDropDown != nullptr ? libraryDropDown->getValue() : 0;
    const auto* entry = library != nullptr ? library->findEntryBySerial(serial) : nullptr;
    if (entry == nullptr)
    {
        fillBlockLibraryDropDown();
        return;
    }
    // The page and its list follow the unit while the box is open: the answer
    // acts on the entry shown when it was asked, by its key.
    const auto key = entry->uniqueId;
    const auto name = entry->name;
    juce::Component::SafePointer<EffectEditorContent> self(this);
    dialogLayer().confirm(
        libraryText(10, "Confirm Block Library Delete"),
        libraryText(11, "Deleting the block entry from the library will also delete the library file from "
                        "disk.\nDo you want to continue?"),
        libraryText(6, "Yes"), libraryText(7, "No"),
        [self, library, key, name](bool ok)
        {
            if (ok && self != nullptr)
                self->deleteConfirmedLibraryEntry(library, key, name);
        },
        DialogLayer::Shown::asynchronously);
}

void EffectEditorContent::deleteConfirmedLibraryEntry(BlockLibraryManager* library, const juce::Uuid& key,
                                                      const juce::String& name)
{
    const auto* entry = library != nullptr && library == getBlockLibrary() ? library->findEntry(key) : nullptr;
    if (entry == nullptr)
    {
        dialogLayer().alert(libraryText(10, "Confirm Block Library Delete"),
                            "The block library entry \"" + name + "\" is no longer there. Nothing was deleted.",
                            DialogLayer::Shown::asynchronously);
        fillBlockLibraryDropDown();
        return;
    }
    const auto serial = entry->serial;
    for (int i = library->loadedEntries.size(); --i >= 0;)
        if (library->loadedEntries[i]->serial == serial)
            library->loadedEntries.remove(i);
    library->removeEntry(key, true);
    fillBlockLibraryDropDown();
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (auto* strip = content->getControlUnit(); strip != nullptr && strip->getMenuModel() != nullptr)
            strip->getMenuModel()->rebuildMenu(MainMenuBar::blockMenuIndex);
}

void EffectEditorContent::showBlockLibraryFolder()
{
    juce::String path;
    if (auto* settings = presetManager != nullptr ? presetManager->config : nullptr)
        path = settings->blocksDefsDir;
    auto* library = getBlockLibrary();
    if (libraryDropDown != nullptr && library != nullptr)
        if (const auto* entry = library->findEntryBySerial(libraryDropDown->getValue()))
            path = entry->filePath;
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
    return files.size() == 1 && libraryDropDown != nullptr && libraryDropDown->isVisible();
}

void EffectEditorContent::fileDragEnter(const juce::StringArray&, int, int)
{
    const bool wanted = libraryDropDown != nullptr && libraryDropDown->isVisible();
    juce::Rectangle<int> area;
    if (wanted)
    {
        const auto r = libraryDropDown->getBounds();
        area = {r.getX() - 2, r.getY() - 2, juce::jmax(0, r.getWidth() + 4), juce::jmax(0, r.getHeight() + 4)};
    }
    dropHighlightRect = area;
    if (wanted != dropHighlightOn)
    {
        dropHighlightOn = wanted;
        repaint();
    }
}

void EffectEditorContent::fileDragExit(const juce::StringArray&)
{
    clearDropHighlight();
}

void EffectEditorContent::clearDropHighlight()
{
    if (! dropHighlightOn)
        return;
    dropHighlightOn = false;
    repaint();
}

void EffectEditorContent::filesDropped(const juce::StringArray& files, int, int)
{
    importDroppedBlock(files);
    clearDropHighlight();
}

void EffectEditorContent::importDroppedBlock(const juce::StringArray& files)
{
    uint16_t block = currentBlockId;
    if (currentVariant != nullptr)
        if (const auto* page = currentVariant->pages[currentPageIndex]; page != nullptr && page->effectId != 0)
            block = (uint16_t) page->effectId;
    const int32_t pageBlockType = blockTypeOf(block);

    auto* grid = getBlockGrid();
    auto* library = getBlockLibrary();
    if (files.size() != 1 || grid == nullptr || library == nullptr)
        return;
    int tab = GridUnitContent::noTab;
    for (int t = 1; t <= GridUnitContent::tabCount; ++t)
        if (auto* button = grid->getTab(t); button != nullptr && button->on)
            tab = t;

    // The library copies the file into its own folder; the dropped file is
    // only read.
    int32_t error = 0;
    juce::String errorText;
    const auto path = juce::File::isAbsolutePath(files[0])
                          ? files[0]
                          : juce::File::getCurrentWorkingDirectory().getChildFile(files[0]).getFullPathName();
    const uint16_t serial = library->importFile(path, error, errorText);
    if (error != 0)
    {
        dialogLayer().alert(libraryInsertTitle, errorText, DialogLayer::Shown::asynchronously);
        return;
    }
    const auto* entry = library->findEntryBySerial(serial);
    const auto mismatch = dropMismatch(tab, pageBlockType, entry != nullptr ? entry->effectType : 0);
    if (mismatch.isNotEmpty())
    {
        dialogLayer().alert(libraryInsertTitle, files[0] + ": " + mismatch, DialogLayer::Shown::asynchronously);
        return;
    }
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
