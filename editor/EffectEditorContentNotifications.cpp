/*
 * Turns the begin, end and stopped phases of device requests into changes on the effect page. An
 * event goes to a table whose rows pair a set of requests and a phase with a handler; a request
 * the page waits for disables the controls at begin and gives them back at end. The handlers take
 * no values from the event: they read the mirror and the effect model, then update the view. The
 * end of an all-parameters query builds the page, while the end of a parameter change updates
 * single widgets and may start further queries that come back through the same table.
 */
#include "editor/EffectEditorContent.h"

#include "ui/DialogLayer.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/UiTextTable.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/QVSEffectParam.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/XYToggleComponent.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// The parameters that follow the tempo, per block type.
struct TempoParam
{
    int32_t blockType;
    int16_t paramId;
};
// A type may have several rows, so a search must go through the whole table and not stop at the
// first match: a delay block yields parameters 2 and 26, a multi delay 0 to 3.
constexpr TempoParam tempoParams[] = {
    {BLOCKTYPE_DELAY, 2},          {BLOCKTYPE_DELAY, 26},      {BLOCKTYPE_MULTI_DELAY, 0}, {BLOCKTYPE_MULTI_DELAY, 1},
    {BLOCKTYPE_MULTI_DELAY, 2},    {BLOCKTYPE_MULTI_DELAY, 3}, {BLOCKTYPE_PHASER, 2},      {BLOCKTYPE_ROTARY, 0},
    {BLOCKTYPE_TREMOLO_PANNER, 2}, {BLOCKTYPE_FLANGER, 1},     {BLOCKTYPE_CHORUS, 2}};

constexpr uint16_t looperBlock = 169;
// The cast keeps the 16 bits as they are, so as a signed id this reads -4096 and cannot collide
// with an ordinary id from 0 up.
constexpr int16_t looperPositionParam = (int16_t) 0xF000;
constexpr int32_t blockLibraryTitleText = 12;
constexpr int32_t libraryReadErrorsText = 15;

constexpr const char* readingDefinitionsText =
    "Reading Block Definitions.\n\nThis occurs only when saved definitions do not match those in the connected "
    "device.\n";
constexpr const char* allBlocksSavedText = "Save all Blocks completed.";
constexpr int readingDefinitionsBubbleMs = 10000;

// The unit sends the preset name as 8-bit characters, not always ended.
juce::String widenPresetName(const uint8_t* name, size_t size)
{
    juce::String text;
    // The size is tested before the byte is read, so a name that fills its field without a closing
    // zero is not read past the end. Each byte becomes the character with the same code; bytes
    // from 128 up are not taken as UTF-8.
    for (size_t i = 0; i < size && name[i] != 0; ++i)
        text += juce::String::charToString((juce::juce_wchar) name[i]);
    return text.trim();
}

// A preset name as the folder of its blocks: the name without the characters
// a file name cannot hold; a name that would step out of the library, or is
// left empty, gives no folder (each block then goes to its type's folder).
juce::String presetFolderName(const juce::String& presetName)
{
    // Illegal characters go first and the dots are judged afterwards: "../.." loses its slash,
    // becomes "....", and so gives no folder. The trim follows the removal because that can leave
    // spaces at the ends.
    const auto legal = juce::File::createLegalFileName(presetName).trim();
    if (legal.isEmpty() || legal.containsOnly("."))
        return {};
    return legal;
}

// Grid blocks first, then the blocks outside the grid; 0 and the footswitch
// pseudo-block are not blocks of the preset.
juce::Array<uint16_t> presetBlockIds(PresetManager& manager)
{
    // Duplicates are not removed, and the order of the ids is the order in which blocks are later
    // saved or queried.
    BlockCellList list;
    manager.buildCellList(list);
    juce::Array<uint16_t> ids;
    for (auto word : list.cells)
        if (const auto id = BlockCellList::blockIdOf(word); id > 1)
            ids.add(id);
    for (auto id : list.fixedBlockIds)
        if (id > 1)
            ids.add((uint16_t) id);
    return ids;
}

bool isBlockListed(const PresetMirrorView& mirror, uint16_t blockId)
{
    // Only the low byte takes part in the comparison, so the other bits of a status word do not
    // matter here.
    for (auto word : mirror.getStatusWords())
        if ((word & 0xFF) == (blockId & 0xFF))
            return true;
    return false;
}

// Gives null both for a missing library and for a block that was not loaded from it, so callers
// need a single test. The entry stays in the library's list; the caller must not delete it.
LoadedEntry* findLoadedEntry(BlockLibraryManager* library, uint16_t blockId)
{
    if (library != nullptr)
        for (auto* l : library->loadedEntries)
            if (l->blockId == blockId)
                return l;
    return nullptr;
}

} // namespace

void EffectEditorContent::requestEvent(const RequestEvent& event)
{
    requestEvents.dispatch(event);
}

// The handlers capture this, so the table must not outlive the component. The lambdas named below
// are copied into their rows, which is why they may be locals of this method.
RequestEventTable EffectEditorContent::makeRequestEvents()
{
    using P = RequestPhase;
    const auto enable = [this] { setControlsEnabled(true); };
    // The id passed is the one already shown, so gridBlockSelected skips its reset branch: the
    // page stays up while the block's values are asked for again.
    const auto reselectCurrent = [this]
    {
        setControlsEnabled(true);
        gridBlockSelected((int16_t) view.getBlockId(), false);
    };
    // A loaded entry ties a block id to the library serial it came from. After a change of preset
    // the same id holds other content, and a save that found the old tie would overwrite the wrong
    // library entry.
    const auto forgetLoadedEntries = [this]
    {
        if (auto* entries = getBlockLibrary())
            entries->loadedEntries.clear();
        setControlsEnabled(true);
    };
    const auto reloadSelected = [this]
    {
        setControlsEnabled(true);
        // The stores are invalidated before the selection, because the selection is what starts
        // the query for new values.
        if (auto* model = presetManager != nullptr ? presetManager->getEffectModel() : nullptr)
            model->invalidateValueStores();
        // Goes by the grid's selection, not by the block the page shows; where the two differ, the
        // page moves to the grid's block.
        gridBlockSelected((int16_t) selectedGridBlock(), false);
    };

    return {
        // The page would stay disabled for good after a request that timed
        // out or was cancelled between its begin and end.
        {RequestSet::all(), P::stopped,
         [this]
         {
             setControlsEnabled(true);
             if (auto* content = findContent())
                 if (content->getOverlays().isShowing(OverlayId::sequencer))
                     content->getOverlays().setControlsEnabled(OverlayId::sequencer, true);
         }},
        // The page waits for these to end.
        {RequestSet::allBut({requestQueryCurrentPresetNumber, requestRefreshConfig, requestRefreshPresetNames,
                             requestResyncPreset, requestQueryEffectSubsetParams, requestSetParam,
                             requestSetParamDirect, requestSetMultipleParams, requestQueryEffectGraph,
                             requestQueryEffectGraphIndex, requestSetModifier, requestSetModifierDirect,
                             requestGetTempo, requestQueryBlockStates, requestMuteOutputs, requestKr5SetLayout,
                             requestKr5GetLayout, requestRefreshCabNames, requestImportUserCab}),
         P::begin, [this] { setControlsEnabled(false); }},
        // Ends that only give the controls back.
        {{requestBypassBlock,          requestBypassAllBlocks,   requestQueryDeviceVersion,
          requestSavePreset,           requestSetName,           requestDeleteBlock,
          requestInsertBlock,          requestMoveBlock,         requestBlockSwap,
          requestBlockConnect,         requestInsertAndConnect,  requestClearPreset,
          requestInitializePreset,     requestPastePreset,       requestBlockCopy,
          requestSceneBlockBypass,     requestSceneBlockSetXY,   requestXYClipboard,
          requestSetTempoToUse,        requestFileExport,        requestFileExportToTemplates,
          requestGetPresetData,        requestFileSnapshot,      requestFileExportCSV,
          requestManagePreset,         requestEditorDisconnect,  requestEditEffect,
          requestRetriggerMidiTraffic, requestSetFootswitchGrid, requestGetFootswitchGrid},
         P::end,
         enable},
        {requestInitializeBlock, P::end,
         [this]
         {
             setControlsEnabled(true);
             const auto block = selectedGridBlock();
             gridBlockSelected((int16_t) block, false);
             // The block no longer holds what was loaded from the library. The flag is cleared
             // here as it is after a parameter change, and the colour is applied afterwards
             // because it depends on the loaded entries.
             if (auto* loaded = findLoadedEntry(getBlockLibrary(), block))
             {
                 loaded->flag = 0;
                 applyLibraryColour();
             }
         }},
        {requestInitialization, P::end, [this] { initializationEnded(); }},
        {requestLoadPreset, P::end,
         [this]
         {
             setControlsEnabled(true);
             if (auto* model = presetManager != nullptr ? presetManager->getEffectModel() : nullptr)
                 model->invalidateValueStores();
             // Must come before gridBlockSelected(0) below: with no block selected, that method
             // shows the configuration overview only if a preset counts as loaded.
             view.setPresetLoaded(true);
             if (auto* graphic = view.getConfigurationGraphic())
                 graphic->refresh();
             gridBlockSelected(0, false);
         }},
        {requestResyncPreset, P::begin,
         [this]
         {
             // Resync is left out of the row that disables the page at begin. This row does the
             // opposite and gives the controls back, also when an earlier request had taken them.
             setControlsEnabled(true);
             if (auto* types = view.getTypeDropDown())
                 types->dismissLargeList();
         }},
        {requestResyncPreset, P::end,
         [this]
         {
             if (auto* graphic = view.getConfigurationGraphic())
                 graphic->refresh();
             setControlsEnabled(true);
         }},
        {{requestChangeScene, requestBlockPaste}, P::end, reselectCurrent},
        {{requestChangePreset, requestRecallPreset}, P::end, forgetLoadedEntries},
        {requestBlockLibraryQuery, P::end, [this] { librarySaveQueried(); }},
        {requestBlockLibraryQueryAll, P::end, [this] { saveAllBlocksQueried(); }},
        {requestBlockLibraryLoad, P::end,
         [this]
         {
             auto* entries = getBlockLibrary();
             // The alert is asynchronous, so the handler runs on and enables the controls without
             // waiting for the user to close it.
             if (entries != nullptr && entries->errorsLogged)
                 dialogLayer().alert(libraryText(blockLibraryTitleText,
                                                 lookupCodeText(uiTextEnglish, blockLibraryTitleText).toRawUTF8()),
                                     libraryText(libraryReadErrorsText,
                                                 lookupCodeText(uiTextEnglish, libraryReadErrorsText).toRawUTF8()),
                                     DialogLayer::Shown::asynchronously);
             setControlsEnabled(true);
         }},
        {requestQueryParamDefinitions, P::end,
         [this]
         {
             if (auto* model = presetManager != nullptr ? presetManager->getEffectModel() : nullptr)
             {
                 // Adds a definition for the looper position by hand once the queried definitions
                 // are in. This happens before the cache is written at the end of the handler.
                 ParamInfo looper;
                 looper.blockId = (int16_t) looperBlock;
                 looper.paramId = looperPositionParam;
                 looper.flags = 3;
                 const float range[] = {0.0f, 127.0f, 1.0f, 1.0f};
                 uint32_t bits[4];
                 // The fields hold the raw bits of floats, so the values are copied and not
                 // converted: 1.0f becomes 0x3F800000 and 127.0f becomes 0x42FE0000, where a plain
                 // cast would store 1 and 127.
                 std::memcpy(bits, range, sizeof(bits));
                 looper.minimum = bits[0];
                 looper.maximum = bits[1];
                 looper.displayScale = bits[2];
                 looper.fifthWord = bits[3];
                 model->addParameterInfo(looper);
             }
             setControlsEnabled(true);
             writeDefinitionsCache();
         }},
        {{requestQueryEffectAllParams, requestSetXY}, P::end, [this] { allParamsArrived(); }},
        {requestQueryEffectSubsetParams, P::end, [this] { refreshPendingIds(); }},
        {{requestSetParam, requestSetParamDirect}, P::end, [this] { parameterSet(); }},
        {{requestQueryEffectGraph, requestQueryEffectGraphIndex}, P::end, [this] { showGraph(); }},
        {{requestScenePaste, requestScenePasteAll, requestSceneSwap}, P::end, reloadSelected},
        {requestModifierIdQueryAll, P::end,
         [this]
         {
             setControlsEnabled(true);
             updateModifierStates();
         }},
        {requestModifierIdQueryValues, P::end,
         [this]
         {
             setControlsEnabled(true);
             updateModifierStates();
             if (pendingModifierEdit)
             {
                 // The flag is cleared and the target copied before the editor opens, so that
                 // opening it may set both anew without this handler undoing that or using a
                 // changed target.
                 pendingModifierEdit = false;
                 const auto target = pendingModifierTarget;
                 openModifierEditor(target.blockId, target.parameterId, target.parameterId);
             }
         }},
        {requestSetTempo, P::end,
         [this]
         {
             tempoSet();
             setControlsEnabled(true);
         }},
        {{requestKr5SetLayout, requestKr5GetLayout}, P::end, [this] { refreshPageValues(); }},
    };
}

Kr5ContentComponent* EffectEditorContent::findContent() const
{
    // Looked up on each call and not stored; the result is null as long as the page has no such
    // parent, so callers must test it.
    return findParentComponentOfClass<Kr5ContentComponent>();
}

uint16_t EffectEditorContent::selectedGridBlock() const
{
    // This is the grid's own selection, which can differ from the block id the view holds. Zero
    // stands for no grid.
    auto* grid = getBlockGrid();
    return grid != nullptr ? grid->getSelectedBlockId() : (uint16_t) 0;
}

void EffectEditorContent::applyLibraryColour()
{
    library.applyColour(getBlockLibrary(), view.getBlockId());
}

void EffectEditorContent::startQueryIfIdle(const juce::Array<int32_t>& items)
{
    EffectParamTraffic::startSubsetQuery(presetManager, items);
}

void EffectEditorContent::showReadingDefinitionsBubble()
{
    // Over this page, empty until the definitions are in: the preset, the grid
    // and its tabs stay readable for the whole read.
    if (auto* content = findContent())
        content->showBubbleMessage(readingDefinitionsText, readingDefinitionsBubbleMs, this);
}

// Ends the start-up sequence. Definitions come from the cache if possible and from the device
// otherwise, and the order matters: the identity must be set before the cache is read, and the
// cache must be read before the model is tested for emptiness.
void EffectEditorContent::initializationEnded()
{
    // Here and in other methods a set presetManager is taken to mean that mirror is set too; the
    // two must be assigned together.
    if (presetManager == nullptr)
        return;
    definitions.setIdentity(mirror->getFirmware());
    // Without a known firmware the cached definitions cannot be matched to the device, so neither
    // the cache nor the query nor the block library is touched.
    if (! mirror->isFirmwareKnown())
    {
        setControlsEnabled(true);
        return;
    }

    readDefinitionsCache();

    const auto* model = mirror->getEffects();
    // An empty type list is the sign that the cache supplied nothing. If it did supply types, the
    // long read is skipped.
    if (model != nullptr && model->effectTypes.isEmpty())
    {
        showReadingDefinitionsBubble();
        presetManager->start(requestQueryParamDefinitions);
    }

    reloadBlockLibraryIfUnitChanged(*presetManager, getBlockLibrary());
    setControlsEnabled(true);
}

// Decides between overwriting and adding. A plain save goes back into the entry the block was
// loaded from, provided its serial can still be found; in other cases a new entry of the block's
// type is made. For example, a block loaded from serial 7 gets a new entry if 7 has since been
// removed from the library.
void EffectEditorContent::librarySaveQueried()
{
    const auto currentBlockId = view.getBlockId();
    auto* entries = getBlockLibrary();
    const bool saving = library.isSaving();
    if (saving && currentBlockId != 0 && entries != nullptr)
    {
        const auto* loaded = findLoadedEntry(entries, currentBlockId);
        auto* existing = loaded != nullptr ? entries->findEntryBySerial(loaded->serial) : nullptr;
        const bool reuse = library.getSaveMode() == librarySave && existing != nullptr;
        auto* entry = reuse ? existing : entries->newEntry(lookupBlockType(currentBlockId));
        // The prompt takes its mode from the save on its way: cleared after.
        saveBlockToLibrary(entry, currentBlockId, ! reuse);
    }
    // Reset even when nothing was saved, so that a library query that ends later does not repeat
    // this save.
    library.setSaveMode(noLibrarySave);
    setControlsEnabled(true);
}

void EffectEditorContent::saveAllBlocksQueried()
{
    auto* entries = getBlockLibrary();
    const auto* model = mirror != nullptr ? mirror->getEffects() : nullptr;
    if (entries != nullptr && model != nullptr)
    {
        // The name and folder are worked out once, before the loop, so the blocks of one run share
        // them.
        const auto presetName = widenPresetName(mirror->getPresetName(), sizeof(mirror->getPresetName()));
        const auto folder = presetFolderName(presetName);
        for (auto block : presetBlockIds(*presetManager))
        {
            // A block whose values never arrived would be written as an
            // empty file.
            if (model->findValueStore(block) == nullptr)
                continue;
            auto* entry = entries->newEntry(lookupBlockType(block));
            if (entry == nullptr)
                continue;
            // A preset called "Lead" gives names that start with "Lead-" and end with the name of
            // the block, which keeps the entries of one preset apart.
            entry->name = presetName + "-" + lookupCodeText(BlockNames, block);
            entry->modified = 1;
            entry->folder = folder;
            entry->addTimeStamp = 0;
            saveBlockToLibrary(entry, block, false);
        }
        // Called once after the loop and not per block.
        entries->writeEntry();
        if (auto* content = findContent())
            content->showBubbleMessage(allBlocksSavedText, -1);
    }
    setControlsEnabled(true);
}

// Builds the page from values that have just arrived. The steps depend on each other: the tabs
// choose variant and page, buildPage makes the widgets for them, refreshPageValues fills those
// widgets, and the graph query needs the graph that buildPage made.
void EffectEditorContent::allParamsArrived()
{
    const auto currentBlockId = view.getBlockId();
    setControlsEnabled(true);
    updatePageTabs();
    updateEffectHeader(currentBlockId);

    const auto* model = mirror != nullptr ? mirror->getEffects() : nullptr;
    const auto* store = model != nullptr ? model->findValueStore(currentBlockId) : nullptr;
    if (store != nullptr)
    {
        const int set = mirror->getValueSetOf(currentBlockId);
        if (auto* xyToggle = view.getXYToggle(); xyToggle != nullptr && xyToggle->getToggle() != nullptr)
        {
            // The toggle shows X only for a block that is listed in the status words and uses a
            // set other than 1.
            const bool onY = set == 1 || ! isBlockListed(*mirror, currentBlockId);
            xyToggle->getToggle()->setValue(onY ? 1 : 0, 0, {});
        }
        // Negative for a type without a type selector; the drop-down is then left alone.
        const int selector = findParamOfType(TypeParamTable, lookupBlockType(currentBlockId));
        auto* effectTypeDropDown = view.getTypeDropDown();
        if (effectTypeDropDown != nullptr && isBlockIdValid(currentBlockId) && selector >= 0)
        {
            juce::StringArray shortTexts, texts;
            juce::Array<int16_t> values;
            juce::Array<bool> flags;
            if (fillValueList((int16_t) currentBlockId, (int16_t) selector, shortTexts, texts, values, flags))
            {
                juce::Array<uint16_t> itemValues;
                for (auto v : values)
                    itemValues.add((uint16_t) v);
                effectTypeDropDown->setItems(shortTexts, texts, itemValues, flags, -1);
            }
            // Read after the items are set, because the list is filled with no selection (-1) and
            // the value then picks the item.
            ParamReply reply;
            if (store->getValue(selector, set, reply))
                setWidgetValue(effectTypeDropDown, ParameterValue::fromReply(reply));
        }
    }

    buildPage();
    refreshPageValues();
    startGraphQuery();
    updateBroadcastList(false);
    view.setPageShown(true);
}

void EffectEditorContent::refreshPendingIds()
{
    const auto currentBlockId = view.getBlockId();
    const auto* model = mirror != nullptr ? mirror->getEffects() : nullptr;
    if (model != nullptr)
    {
        const int set = mirror->getValueSetOf(currentBlockId);
        // tempoSet puts the shown block's ids on this list. An id without a stored value is
        // skipped, and so is one that has no widget on the present page.
        for (auto id : live.getRefreshIds())
        {
            ParamReply reply;
            if (! model->getParameterValue(currentBlockId, id, set, reply))
                continue;
            if (auto* widget = findWidget((int16_t) currentBlockId, id))
                showUnitValue(widget, ParameterValue::fromReply(reply));
        }
    }
    // Cleared whether or not a value was found, so old ids do not come up again at the end of an
    // unrelated query.
    live.clearRefreshIds();
}

void EffectEditorContent::showUnitValue(QVSEffectParam* widget, const ParameterValue& value)
{
    const auto currentBlockId = view.getBlockId();
    // A newer value the user set is still to go out: the control stays where
    // the user put it and only its text follows the unit.
    const uint16_t block = widget->getBlockId() != 0 ? (uint16_t) widget->getBlockId() : currentBlockId;
    // The previous state is put back at the end, so a widget that was already set to text only
    // stays that way.
    const bool wasTextOnly = widget->isTextOnlyUpdate();
    if (traffic.isParked(block, widget->getParameterId()))
        widget->setTextOnlyUpdate(true);
    setWidgetValue(widget, value);
    widget->setTextOnlyUpdate(wasTextOnly);
}

// Handles the device's answer to one changed parameter: shows it, sends the next waiting value,
// then rebuilds or queries whatever hangs on that parameter. The answer may concern a block other
// than the one shown, so the block is taken from the reply.
void EffectEditorContent::parameterSet()
{
    const auto currentBlockId = view.getBlockId();
    if (mirror == nullptr)
        return;
    const auto reply = mirror->getLastParamReply();
    const auto value = ParameterValue::fromReply(reply);
    const uint16_t block = reply.blockId;
    const int16_t param = (int16_t) reply.paramId;
    // Must be read before sendParkedChange, which may take the waiting value away.
    const bool parkedSame = traffic.isParked(block, param);
    // The test for param >= 0 keeps a negative id from counting as a match.
    const bool globalMix = getGlobalMixParamId(block) == param && param >= 0;

    for (auto* w : getCandidateWidgets())
    {
        const uint16_t widgetBlock = w->getBlockId() != 0 ? (uint16_t) w->getBlockId() : currentBlockId;
        if (widgetBlock != block)
            continue;
        if (w->getParameterId() == param)
            showUnitValue(w, value);
        else if (globalMix && w->getParameterId() == getMixParamId(block))
            w->setSecondaryButtonState(reply.value != 0);
    }

    // Whatever parameter it belongs to, the newest waiting value goes now.
    sendParkedChange();
    // A newer value for this same parameter was waiting and has been handed on. The work below is
    // left to the answer to that value, which spares a rebuild of the page for one already out of
    // date.
    if (parkedSame)
    {
        startGraphQuery();
        return;
    }

    juce::Array<int16_t> dependent;
    collectDependentWidgets((int16_t) block, param, dependent);

    const int32_t type = lookupBlockType(block);
    // focus is the parameter whose widget gets the highlight after a rebuild, -1 for none; requery
    // asks for the whole block again. Either one rebuilds the page. Delay parameter 0 sets both:
    // the page is rebuilt at once, and again in allParamsArrived when the new values are in.
    int focus = -1;
    bool requery = false;
    if (type == BLOCKTYPE_DRIVE && param == 10)
        focus = 10;
    else if (type == BLOCKTYPE_DELAY && (param == 0 || param == 1))
    {
        focus = param;
        requery = true;
    }
    else if ((type == BLOCKTYPE_RELAY_1 || type == BLOCKTYPE_RELAY_2) && param == 2)
        focus = 2;
    else if (type == BLOCKTYPE_PHASER && param == 17)
        focus = 17;
    if (isBlockIdValid(block) && findParamOfType(TypeParamTable, type) == param)
        requery = true;

    if (focus >= 0 || requery)
    {
        updatePageTabs();
        buildPage();
        refreshPageValues();
        if (focus >= 0)
        {
            // Looked up after buildPage, since the earlier widgets are gone by then. A widget
            // being edited is preferred to the one focus names.
            juce::Component* target = nullptr;
            for (auto* c : view.getWidgets())
                if (auto* p = dynamic_cast<QVSEffectParam*>(c); p != nullptr && p->isEditing())
                    target = c;
            if (target == nullptr)
                target = dynamic_cast<juce::Component*>(findWidget((int16_t) block, (int16_t) focus));
            if (target != nullptr)
                setHighlightedWidget(target);
        }
        repaint();
        if (requery)
        {
            // The set in use is marked stale before the query starts, as its values belong to the
            // earlier setting.
            if (auto* store = presetManager->getEffectModel() != nullptr
                                  ? presetManager->getEffectModel()->findValueStore(block)
                                  : nullptr)
                store->staleSets[mirror->getValueSetOf(block)] = 1;
            presetManager->start(QueryEffectAllParamsArgs{block, false});
        }
    }
    // Not needed with requery, which fetches these values along with the rest of the block.
    if (! requery && ! dependent.isEmpty())
        queryDependentValues(dependent);

    if (auto* loaded = findLoadedEntry(getBlockLibrary(), block))
    {
        loaded->flag = 0;
        applyLibraryColour();
    }
    startGraphQuery();
}

// A new tempo changes parameters that the device works out itself, so they are asked for again
// across the whole preset, in a single query.
void EffectEditorContent::tempoSet()
{
    const auto currentBlockId = view.getBlockId();
    if (presetManager == nullptr)
        return;
    juce::Array<int32_t> items;
    for (auto block : presetBlockIds(*presetManager))
    {
        const int32_t type = lookupBlockType(block);
        for (const auto& row : tempoParams)
        {
            if (row.blockType != type)
                continue;
            // Packs the block id into the low 16 bits and the parameter id above them: block 100
            // with parameter 2 gives 0x00020064.
            items.add((int32_t) block | ((int32_t) row.paramId << 16));
            // Only the shown block has widgets to update; for other blocks the query just renews
            // the stored values.
            if (block == currentBlockId)
                live.addRefreshId(row.paramId);
        }
    }
    startQueryIfIdle(items);
}
