/*
 * Starts the engine's requests from their argument records. launch looks up a row by the record's
 * type and the request id, lets the row's before hook refuse or prepare, starts the run, stores
 * the arguments in it and lets the after hook fill the run's inputs. Several before hooks also
 * build the step list, which is why they test for a running request first: the steps live in the
 * same object that runs. The block, X/Y and scene clipboards are shared state of the
 * PresetManager, and some hooks rewrite them before the run starts.
 */
#include "requests/PresetManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExSplitter.h"
#include "model/Kr5EffectManager.h"

#include <cstring>
#include <type_traits>

namespace
{
constexpr int modEffectIdValue = 8; // MOD_EFFECTID among a record's values
// Given to the splitter in place of a model number, for a block image that may come from a
// different model than the connected one.
constexpr uint8_t anyModel = 0xFE;

// Packs one channel change into a word: bit 24 set, the channel in bit 16, the block id in the low
// 16 bits. Block 106 to Y gives 0x0101006A. Bit 24 keeps the word nonzero even for channel X.
int32_t xyWordOf(uint16_t blockId, bool toY)
{
    return (int32_t) (1u << 24 | (toY ? 1u : 0u) << 16 | blockId);
}

// Passes over every scene of the unit: 8 on the models that have 8.
int32_t sceneLoopLimit(uint8_t model)
{
    return isKr5Model(model) ? 8 : 255;
}

// Channel 0 is X; any other value counts as Y.
int32_t switchStepOf(int32_t channel)
{
    return channel != 0 ? stepXySetToY : stepXySetToX;
}

// Appends the steps in order, all as required, so one that fails three times ends the run as timed
// out.
void addSteps(PresetStateMachine& r, std::initializer_list<int32_t> kinds)
{
    for (auto k : kinds)
        r.addStep(k, true);
}

// Splits the location into two 7-bit halves, because a MIDI data byte must keep its top bit clear.
// Location 300 becomes 2 and 44 (2 * 128 + 44). Numbers above 16383 lose their upper bits.
void setPresetLocation(PresetStateMachine& r, int32_t number)
{
    r.presetHi = (uint8_t) ((number >> 7) & 0x7F);
    r.presetLo = (uint8_t) (number & 0x7F);
}

// Both halves at 0x7F address the edit buffer instead of a stored location, so the pair must not
// be used for location 16383.
void setEditBuffer(PresetStateMachine& r)
{
    r.presetHi = r.presetLo = 0x7F;
}

// Without the wait both fields are left as they are, not cleared.
void setWaitForNumber(PresetStateMachine& r, bool wait)
{
    if (! wait)
        return;
    r.waitForPresetNumber = true;
    r.waitMs = 2000;
}

// Finds the position of Args in the variant at compile time, the same number that index() gives at
// run time: monostate is 0, SetParamArgs 1. The pointer only carries the type and is not
// dereferenced. A type outside the variant yields the count of alternatives, which argsIndexOf
// turns into a build error.
template <class Args, class... Alternatives> constexpr std::size_t indexIn(const std::variant<Alternatives...>*)
{
    constexpr bool same[] = {std::is_same_v<Args, Alternatives>...};
    for (std::size_t i = 0; i < sizeof...(Alternatives); ++i)
        if (same[i])
            return i;
    return sizeof...(Alternatives);
}

template <class Args> constexpr std::size_t argsIndexOf()
{
    constexpr auto index = indexIn<Args>(static_cast<const RequestArgs*>(nullptr));
    static_assert(index < std::variant_size_v<RequestArgs>, "an argument record is one of RequestArgs");
    return index;
}

// The requests some record starts (a record of default arguments names the
// request its defaults pick).
template <class... Records> bool isStartedByARecord(RequestId id, const std::variant<std::monostate, Records...>*)
{
    // Both tests are needed because one record can start two requests: BlockLibraryQueryArgs names
    // the single-block query, while its default block 0 picks the query of every block.
    return ((Records::request == id || requestOf(Records{}) == id) || ...);
}

// std::get throws on another alternative; the hooks can rely on the type because their row was
// chosen by the index of the same args.
template <class Args> const Args& as(const RequestArgs& args)
{
    return std::get<Args>(args);
}

// A before hook: returning false makes launch give up before it touches the request.
template <class Args> bool refuseBlockZero(PresetManager&, const RequestArgs& args)
{
    return as<Args>(args).blockId != 0;
}

void startEditBufferRead(PresetManager&, PresetStateMachine& r, const RequestArgs&)
{
    setEditBuffer(r);
}

// The after hook of change, save and recall; the record's type decides whether the scene clipboard
// is emptied. A save stays in the same preset, so it keeps the clipboard.
template <class Args> void startAtPresetLocation(PresetManager& pm, PresetStateMachine& r, const RequestArgs& args)
{
    const auto& a = as<Args>(args);
    setPresetLocation(r, a.number);
    setWaitForNumber(r, a.waitForNumber);
    // A scene copied in the preset being left must not be pasted into another.
    if constexpr (Args::request != requestSavePreset)
        PresetStateMachine::resetPresetSummary(pm.sceneClipboard);
}

// Queues one modifier edit. The callers pass operation 1 for a given value, 2 for the caption's
// double-click and 3 to 6 for the knob's step events; value is 0 for those without one.
template <class Args> void startModifierChange(PresetStateMachine& r, const Args& a, int16_t value, uint8_t operation)
{
    r.modifierChanges.add({a.blockId, a.paramId, a.attributeId, value, operation});
}

// Points the X/Y clipboard at the block's wanted channel and begins the run's
// steps, switching to that channel first; the channel the block plays.
int32_t beginXYRun(PresetManager& pm, PresetStateMachine& request, uint16_t blockId, int32_t wanted)
{
    pm.xyBlockId = (int16_t) blockId;
    pm.xyChannel = wanted;
    // Read before a switch is queued, so that the caller can compare it with wanted and append the
    // switch back to the channel the block was playing.
    const int32_t current = pm.getCurrentChannel(blockId);
    request.clearSteps();
    request.addStep(stepBegin, true);
    // No switch is queued when the block already plays the wanted channel. A switch is paired with
    // a query of the block states, here and in the callers' way back.
    if (current != wanted)
        addSteps(request, {switchStepOf(wanted), stepPresetQueryStates});
    return current;
}

// The scene the scene loops come back to: the reported one, else the last known.
int16_t currentSceneOf(PresetManager& pm)
{
    int16_t number = 0, scene = 0;
    return pm.getPresetNumber(number, scene) ? scene : (int16_t) pm.currentScene;
}
} // namespace

// Unlike currentSceneOf, this falls back to scene 0 when no preset number is known, not to the
// last known scene.
int16_t PresetManager::getCurrentSceneOrZero()
{
    int16_t number = 0, scene = 0;
    return getPresetNumber(number, scene) ? scene : (int16_t) 0;
}

// Record rows carry anyRequest and are found by type alone, which tells apart the records that
// share requestXYClipboard or requestSetModifier. Rows for requests without arguments have index
// 0, the monostate, and must also match the id.
const PresetManager::StarterRow* PresetManager::findStarterRow(RequestId id, const RequestArgs& args)
{
    for (const auto& row : getStarterRows())
        if (row.argsIndex == args.index() && (row.id == anyRequest || row.id == id))
            return &row;
    // Every argument record has its row; a request without arguments may have none.
    jassert(std::holds_alternative<std::monostate>(args));
    return nullptr;
}

// Returns the token of the new run, or 0 when the id is out of range, the inputs are missing, the
// before hook refuses or the engine does not start the request. What a before hook changed stays
// changed if the start then fails.
uint32_t PresetManager::launch(RequestId id, const RequestArgs& args, StartMode mode)
{
    if (id < 0 || id >= requestCount)
        return 0;
    const auto* row = findStarterRow(id, args);
    // Started without its record, a request's steps would read empty inputs.
    if (row == nullptr && std::holds_alternative<std::monostate>(args) && isStartedByARecord(id, &args))
        return 0;
    // Asked before the replace below, so a refused start leaves an earlier run of the request
    // going.
    if (row != nullptr && row->before != nullptr && ! row->before(*this, args))
        return 0;
    if (mode == StartMode::replace)
        getRequest(id).active = false;
    auto* r = mode == StartMode::restart ? restartRequest(id) : startRequest(id);
    if (r == nullptr)
        return 0;
    // For rows with two null hooks this is the only way the record reaches the run, so it must not
    // be skipped when there is no after hook.
    r->setArgs(args);
    if (row != nullptr && row->after != nullptr)
        row->after(*this, *r, args);
    return r->runToken;
}

// Each row holds the argument index, the request id, the before hook and the after hook. The table
// is built once and shared, so the hooks take the manager, the run and the arguments as parameters
// and capture nothing.
const std::vector<PresetManager::StarterRow>& PresetManager::getStarterRows()
{
    using PM = PresetManager;
    using R = PresetStateMachine;
    using A = RequestArgs;

    static const std::vector<StarterRow> rows = {
        {argsIndexOf<SetParamArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<SetParamDirectArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<SetTempoToUseArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<BypassBlockArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<SceneBlockBypassArgs>(), anyRequest,
         [](PM& pm, const A&)
         {
             // A second start would overwrite returnScene while the running loop still copies it,
             // and could send that loop back to the wrong scene.
             if (pm.getRequest(requestSceneBlockBypass).active)
                 return false;
             // Each pass of the loop copies the clipboard into the request's
             // snapshot, so the way back has to be in the clipboard.
             pm.sceneClipboard.returnScene = pm.getCurrentSceneOrZero();
             return true;
         },
         [](PM&, R& r, const A&)
         {
             // The loop begins at scene 0, whichever scene is current, with a limit of 8 passes.
             r.scene = 0;
             r.loopCounter = 0;
             r.loopLimit = 8;
         }},
        // Every block of the grid and the fixed blocks.
        {0, requestBypassAllBlocks, nullptr,
         [](PM& pm, R& r, const A&)
         {
             // The cell list is built afresh here instead of taken from pm.cells.
             BlockCellList list;
             pm.buildCellList(list);
             auto add = [&r](uint16_t id)
             {
                 // Block id 0 marks a cell or fixed slot without a block, which gets no change.
                 if (id != 0)
                     r.paramChanges.add({id, 255, 1, 1});
             };
             for (const auto cell : list.cells)
                 add(BlockCellList::blockIdOf(cell));
             for (const auto id : list.fixedBlockIds)
                 add((uint16_t) id);
         }},
        {argsIndexOf<ModifierQueryArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<ModifierQueryArgs>(args);
             r.blockId = a.blockId;
             r.modifierIds = a.modifierIds;
         }},
        {argsIndexOf<GraphIndexArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<ParamListArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args) { r.paramChanges.addArray(as<ParamListArgs>(args).params); }},
        {argsIndexOf<SetTempoArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<SetNameArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<ChangeSceneArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args) { r.scene = as<ChangeSceneArgs>(args).scene; }},
        {argsIndexOf<ChangePresetArgs>(), anyRequest, nullptr, startAtPresetLocation<ChangePresetArgs>},
        {argsIndexOf<SavePresetArgs>(), anyRequest, nullptr, startAtPresetLocation<SavePresetArgs>},
        {argsIndexOf<RecallPresetArgs>(), anyRequest, nullptr, startAtPresetLocation<RecallPresetArgs>},
        {argsIndexOf<PastePresetArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<PastePresetArgs>(args);
             // The image goes into the edit buffer, so no stored location is addressed by this
             // run.
             setEditBuffer(r);
             r.presetImage = a.image;
             setWaitForNumber(r, a.waitForNumber);
         }},
        // The edit buffer to a file.
        {0, requestFileSnapshot, nullptr, startEditBufferRead},
        {0, requestFileExport, nullptr, startEditBufferRead},
        {0, requestFileExportToTemplates, nullptr, startEditBufferRead},
        {argsIndexOf<FootswitchGridArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<FootswitchGridArgs>(args);
             // The field that InsertBlockArgs sets to 0. The record count is kept beside the array
             // and has to agree with it.
             r.fsGridOp = 1;
             r.fsRecordCount = a.records.size();
             r.fsRecords = a.records;
         }},
        {argsIndexOf<DeleteBlockArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<InitializeBlockArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<InitializeBlockArgs>(args);
             r.blockId = (int16_t) a.blockId;
             // The values to set again travel in the run's ordinary list of parameter changes.
             r.paramChanges.addArray(a.keep);
         }},
        {argsIndexOf<BlockConnectArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args) { r.connections = as<BlockConnectArgs>(args).connections; }},
        {argsIndexOf<BlockSwapArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<BlockSwapArgs>(args);
             r.blockId = (int16_t) a.blockId;
             r.placements = a.placements;
             r.connections = a.connections;
         }},
        {argsIndexOf<MoveBlockArgs>(), anyRequest, nullptr, nullptr},
        {argsIndexOf<BlockCopyArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<BlockCopyArgs>(args).blockId; }},
        {argsIndexOf<InsertBlockArgs>(), anyRequest, nullptr,
         [](PM& pm, R& r, const A& args)
         {
             r.fsGridOp = 0;
             for (const auto w : as<InsertBlockArgs>(args).placements)
             {
                 // Every placement is queued, even one whose cell is skipped below; the checks
                 // that follow only concern the model's data for the replaced block.
                 r.placements.add(w);
                 // The low byte is the cell and the upper half the block id: 0x006A0005 puts block
                 // 106 on cell 5.
                 const int cell = w & 0xFF;
                 // A cell outside the known grid has no replaced block to look up, and
                 // getUnchecked would read past the array.
                 if (cell >= pm.cells.cells.size())
                     continue;
                 // The block about to be replaced: its modifiers and values go with it.
                 const uint16_t replaced = BlockCellList::blockIdOf(pm.cells.cells.getUnchecked(cell));
                 if (replaced == 0)
                     continue;
                 pm.detachModifierSlotsOf(replaced);
                 if (pm.effects != nullptr)
                 {
                     if (auto* store = pm.effects->findValueStore(replaced))
                     {
                         // Both value sets are marked stale, since the block leaves the grid with
                         // both its channels.
                         store->staleSets[0] = 1;
                         store->staleSets[1] = 1;
                     }
                 }
             }
         }},
        {argsIndexOf<QueryEffectAllParamsArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             const auto& a = as<QueryEffectAllParamsArgs>(args);
             auto& request = pm.getRequest(requestQueryEffectAllParams);
             // The same block already being read is refused and that read goes on. The id is cast
             // because the run stores it as int16_t.
             if (a.blockId == 0 || (request.active && request.blockId == (int16_t) a.blockId))
                 return false;
             // The page has moved on: the older query is for a block no longer shown,
             // maybe no longer on the grid, and would keep this one from running.
             if (request.active)
                 pm.cancelRequest(request);
             // The steps depend on selectOnUnit, so they are rebuilt for each start, after any
             // older run was cancelled. With the flag set the run goes begin, effect edit,
             // parameter dump, complete; otherwise the edit step is absent.
             request.clearSteps();
             request.addStep(stepBegin, true);
             if (a.selectOnUnit)
                 request.addStep(stepEffectEdit, true);
             addSteps(request, {stepEffectParamDump, stepComplete});
             return true;
         },
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<QueryEffectAllParamsArgs>(args).blockId; }},
        {argsIndexOf<SetModifierArgs>(), anyRequest, refuseBlockZero<SetModifierArgs>,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<SetModifierArgs>(args);
             startModifierChange(r, a, a.value, 1);
         }},
        {argsIndexOf<StepModifierArgs>(), anyRequest, refuseBlockZero<StepModifierArgs>,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<StepModifierArgs>(args);
             // Maps the two flags to four operations: first alone gives 3, neither 4, both 5,
             // second alone 6.
             startModifierChange(r, a, 0, (uint8_t) ((a.first ? 3 : 4) + (a.second ? 2 : 0)));
         }},
        {argsIndexOf<ModifierCaptionArgs>(), anyRequest, refuseBlockZero<ModifierCaptionArgs>,
         [](PM&, R& r, const A& args) { startModifierChange(r, as<ModifierCaptionArgs>(args), 0, 2); }},
        {argsIndexOf<SetModifierDirectArgs>(), anyRequest, refuseBlockZero<SetModifierDirectArgs>,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<SetModifierDirectArgs>(args);
             int32_t bits = 0;
             static_assert(sizeof(bits) == sizeof(a.value), "a direct value travels as its 32 bits");
             // Copies the bit pattern, not the number: 1.0f travels as 0x3F800000. memcpy avoids
             // the undefined behaviour of reading a float through an integer pointer.
             std::memcpy(&bits, &a.value, sizeof(bits));
             r.modifierDirectChanges.add({a.blockId, a.paramId, a.attributeId, bits});
         }},
        {argsIndexOf<SetXYArgs>(), anyRequest, refuseBlockZero<SetXYArgs>,
         [](PM&, R& r, const A& args)
         {
             const auto& a = as<SetXYArgs>(args);
             // The packed word carries the change itself; blockId is set besides it so the run
             // also names its block.
             r.xyWords.add(xyWordOf(a.blockId, a.toY));
             r.blockId = (int16_t) a.blockId;
         }},
        {argsIndexOf<BlockLibraryQueryArgs>(), anyRequest, nullptr,
         [](PM& pm, R& r, const A& args)
         {
             const auto blockId = as<BlockLibraryQueryArgs>(args).blockId;
             if (blockId != 0)
             {
                 r.blockId = (int16_t) blockId;
             }
             else
             {
                 // Counts the occupied cells and the nonzero fixed blocks to get the number of
                 // passes: 12 placed blocks and 3 fixed ones make 15. An empty preset gives 0.
                 int32_t blocks = 0;
                 for (const auto word : pm.cells.cells)
                     blocks += BlockCellList::blockIdOf(word) != 0 ? 1 : 0;
                 for (const auto id : pm.cells.fixedBlockIds)
                     blocks += id != 0 ? 1 : 0;
                 r.loopLimit = blocks;
             }
             // The following modifier dumps collect only the blocks asked for.
             if (pm.effects != nullptr)
                 pm.effects->presetModifiers.clear();
         }},
        {argsIndexOf<BlockPasteArgs>(), anyRequest, refuseBlockZero<BlockPasteArgs>,
         [](PM& pm, R& r, const A& args)
         {
             const auto& a = as<BlockPasteArgs>(args);
             r.blockId = (int16_t) a.blockId;
             // The record's own source wins over the block clipboard. This is a reference, so
             // neither is copied or changed.
             const auto& from = a.source.has_value() ? *a.source : pm.blockClipboard;

             // Taken by value, so the clipboard keeps its original ids and can be pasted again.
             // The block id stands in the record twice, as a field and among its values, and both
             // must name the destination.
             for (auto record : from.modifiers)
             {
                 record.blockId = a.blockId;
                 record.values[modEffectIdValue] = a.blockId;
                 r.modifierRecords.push_back(record);
             }

             // Every frame goes out in the connected model, whatever model it was read from.
             SysExSplitter splitter;
             // With no image, or one the splitter does not accept, the run keeps the modifiers
             // added above and an empty presetImage.
             if (from.block.getSize() == 0 || ! splitter.load(static_cast<const uint8_t*>(from.block.getData()),
                                                              (int) from.block.getSize(), anyModel))
                 return;
             juce::MemoryBlock frame;
             while (splitter.next(frame))
             {
                 // Only whole frames of ours: a piece without its F7, or with
                 // bytes after it, would reach the unit as it stands.
                 const size_t size = frame.getSize();
                 if (isWholeFrameOfOurs(static_cast<const uint8_t*>(frame.getData()), size))
                 {
                     auto* bytes = static_cast<uint8_t*>(frame.getData());
                     const size_t n = size;
                     // Byte 4 holds the model and is covered by the checksum, which sits just
                     // before the closing F7. In a 10-byte frame the checksum is byte 8, computed
                     // over bytes 0 to 7. A frame already in the right model is left untouched.
                     if (bytes[4] != pm.firmware.model)
                     {
                         bytes[4] = pm.firmware.model;
                         bytes[n - 2] = sysExChecksum(bytes, n - 2);
                     }
                     r.presetImage.append(bytes, n);
                 }
                 // Empties the buffer before the next piece is read, also after a piece that was
                 // not used.
                 frame.reset();
             }
         }},
        {argsIndexOf<SceneBlockSetXYArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             // Refused while the loop runs, because the line below would change the scene that
             // loop returns to.
             if (as<SceneBlockSetXYArgs>(args).blockId == 0 || pm.getRequest(requestSceneBlockSetXY).active)
                 return false;
             // Every pass copies the clipboard into the request's snapshot, which is
             // where the loop finds the scene to go back to.
             pm.sceneClipboard.returnScene = pm.getCurrentSceneOrZero();
             return true;
         },
         [](PM& pm, R& r, const A& args)
         {
             const auto& a = as<SceneBlockSetXYArgs>(args);
             r.scene = 0;
             r.loopCounter = 0;
             // The limit depends on the connected model here, while the bypass loop uses a fixed
             // 8.
             r.loopLimit = sceneLoopLimit(pm.firmware.model);
             r.xyWords.add(xyWordOf(a.blockId, a.toY));
             r.blockId = (int16_t) a.blockId;
         }},
        {argsIndexOf<XYClipboardCopyArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             const auto& a = as<XYClipboardCopyArgs>(args);
             auto& request = pm.getRequest(requestXYClipboard);
             // Tested before anything is cleared: copy, paste, channel copy and swap share this
             // one request object and its step list.
             if (request.active)
                 return false;
             if (pm.effects != nullptr)
                 pm.effects->presetModifiers.clear();
             // Both sets are emptied, so values of an earlier copy cannot mix with the new ones.
             pm.xyClipboardValues.clearValues(0);
             pm.xyClipboardValues.clearValues(1);

             const int32_t wanted = a.fromY ? 1 : 0;
             // Copying Y from a block that plays X gives: begin, set to Y, query states, parameter
             // dump, modifier dump, copy, set to X, query states, complete. When the block already
             // plays Y, both switches and their queries drop out.
             const int32_t current = beginXYRun(pm, request, a.blockId, wanted);
             addSteps(request, {stepEffectParamDump, stepModifierDump, stepXyCopyToClipboard});
             if (current != wanted)
                 addSteps(request, {switchStepOf(current), stepPresetQueryStates});
             request.addStep(stepComplete, true);
             // Set on each copy because the paste, channel copy and swap runs announce themselves
             // as a paste on the same request object.
             request.beginCode = 78;
             request.endCode = 79;
             return true;
         },
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<XYClipboardCopyArgs>(args).blockId; }},
        {argsIndexOf<XYClipboardPasteArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             const auto& a = as<XYClipboardPasteArgs>(args);
             auto& request = pm.getRequest(requestXYClipboard);
             const auto copied = (uint16_t) pm.xyClipboardValues.blockId;
             // Block id 0 in the clipboard means nothing was copied. The set number is checked
             // here because it indexes valueSets below.
             if (copied == 0 || request.active || ! EffectValueStore::isValidSet(pm.xyClipboardSet))
                 return false;
             // A clipboard with fewer values than the copied block has parameters is incomplete
             // and is not pasted.
             if ((int64_t) pm.xyClipboardValues.valueSets[pm.xyClipboardSet].size() < getBlockParamCount(copied))
                 return false;
             // Has to come before beginXYRun, which overwrites xyBlockId with the destination
             // block.
             if (! isSameBlockType((uint16_t) pm.xyBlockId, a.blockId))
                 return false;

             const int32_t wanted = a.toY ? 1 : 0;
             const int32_t current = beginXYRun(pm, request, a.blockId, wanted);
             // The channel switch queued by beginXYRun comes first, so the values and modifiers
             // are written while the wanted channel is selected.
             addSteps(request,
                      {stepXyPasteFromClipboard, stepSetParams, stepBlockPasteModifier, stepModifierQueryAllIds});
             if (current != wanted)
                 addSteps(request, {switchStepOf(current), stepPresetQueryStates});
             // Closes with fresh states and flags and the resync of the channel that was written,
             // after the block is back on its old channel.
             addSteps(request, {stepPresetQueryStates, stepPresetQueryFlags,
                                a.toY ? stepXySetResyncY : stepXySetResyncX, stepComplete});
             announceAsXYPaste(request);
             return true;
         },
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<XYClipboardPasteArgs>(args).blockId; }},
        {argsIndexOf<XYCopyStateArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             const auto& a = as<XYCopyStateArgs>(args);
             auto& request = pm.getRequest(requestXYClipboard);
             // Copying a channel onto itself has nothing to do.
             if (a.from == a.to || a.blockId == 0 || request.active)
                 return false;

             // beginXYRun is not used here, since it would switch to the destination first, while
             // the source channel may still have to be read.
             pm.xyBlockId = (int16_t) a.blockId;
             pm.xyChannel = a.to;
             const int32_t current = pm.getCurrentChannel(a.blockId);

             request.clearSteps();
             request.addStep(stepBegin, true);
             // The source is switched to and read only when it is not the channel being played.
             // With X playing and a copy from Y to X, the run reads Y, returns to X and writes;
             // the destination is then the current channel and needs no switch back.
             if (a.from != current)
                 addSteps(request, {switchStepOf(a.from), stepPresetQueryStates, stepEffectParamDump});
             addSteps(request, {switchStepOf(a.to), stepPresetQueryStates, stepXyPasteFromState, stepSetParams});
             if (a.to != current)
                 addSteps(request, {switchStepOf(current), stepPresetQueryStates});
             addSteps(request, {stepPresetQueryStates, stepPresetQueryFlags,
                                a.to == 1 ? stepXySetResyncY : stepXySetResyncX, stepComplete});
             announceAsXYPaste(request);
             return true;
         },
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<XYCopyStateArgs>(args).blockId; }},
        {argsIndexOf<XYSwapArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             auto& request = pm.getRequest(requestXYClipboard);
             // A running X/Y request would lose its steps to the list built below.
             if (request.active)
                 return false;
             pm.xyBlockId = (int16_t) as<XYSwapArgs>(args).blockId;
             pm.xyChannel = 0;

             request.clearSteps();
             // X is copied to the clipboard first, because writing Y's values into X would
             // otherwise lose them. Then Y is read, X is written from Y's values, and Y is written
             // from the clipboard. The list ends with Y selected, so only endOnX needs another
             // switch.
             addSteps(request, {stepBegin, stepXySetToX, stepPresetQueryStates, stepEffectParamDump, stepModifierDump,
                                stepXyCopyToClipboard, stepXySetToY, stepPresetQueryStates, stepEffectParamDump,
                                stepXyPasteFromState, stepXySetToX, stepPresetQueryStates, stepSetParams, stepXySetToY,
                                stepPresetQueryStates, stepXyPasteFromClipboard, stepSetParams});
             if (as<XYSwapArgs>(args).endOnX)
                 addSteps(request, {stepXySetToX, stepPresetQueryStates});
             // Both channels are resynced because both were written.
             addSteps(request,
                      {stepPresetQueryStates, stepPresetQueryFlags, stepXySetResyncX, stepXySetResyncY, stepComplete});
             announceAsXYPaste(request);
             return true;
         },
         [](PM&, R& r, const A& args) { r.blockId = (int16_t) as<XYSwapArgs>(args).blockId; }},
        {argsIndexOf<ManagePresetArgs>(), anyRequest,
         // Without a location the request would recall and overwrite A1.
         [](PM&, const A& args) { return as<ManagePresetArgs>(args).location >= 0; },
         [](PM& pm, R& r, const A& args)
         {
             const auto& a = as<ManagePresetArgs>(args);
             // This run waits for the unit's preset number after the recall, and again after a
             // paste, so the following steps do not begin on the preset being left.
             r.waitForPresetNumber = true;
             r.waitMs = 2000;

             r.clearSteps();
             addSteps(r, {stepBegin, stepPresetRecall, stepWaitPatchnum});
             // An empty image leaves out the paste steps, so the recalled preset itself is renamed
             // or saved.
             if (a.image.getSize() > 0)
             {
                 addSteps(r, {stepPresetPasteInit, stepPresetPasteCheck, stepWaitPatchnum});
                 r.presetImage.append(a.image.getData(), a.image.getSize());
             }
             // Only a missing name skips the rename; a given name that is empty still adds the
             // step. The save comes last so that it stores the pasted image and the new name.
             if (a.name.has_value())
                 r.addStep(stepPresetRename, true);
             addSteps(r, {stepPresetSave, stepComplete});

             // Location 130 becomes 1 and 2. The same pair serves the recall at the start and the
             // save at the end.
             r.presetHi = (uint8_t) ((a.location >> 7) & 0xFF);
             r.presetLo = (uint8_t) (a.location & 0x7F);
             // The recall leaves the current preset, so its copied scene and its part of the model
             // are dropped. This happens only once the run has started, so a refused start keeps
             // them.
             PresetStateMachine::resetPresetSummary(pm.sceneClipboard);
             pm.emptyPresetPartOfModel();
         }},
        {argsIndexOf<SetLayoutArgs>(), anyRequest, nullptr,
         [](PM& pm, R& r, const A& args)
         {
             const auto& a = as<SetLayoutArgs>(args);
             // A negative index means the current scene's layout, or layout 0 while no scene is
             // reported.
             const int32_t layout = a.layoutIndex >= 0 ? a.layoutIndex : pm.getCurrentSceneOrZero();
             r.scene = (int16_t) (layout & 0xFF);
             // Only a change of parameter 0 reads the layout back, and not while such a read is
             // already running, whose scene and parameter would be overwritten.
             if (a.paramId != 0 || pm.effects == nullptr || pm.getRequest(requestKr5GetLayout).active)
                 return;

             // The number of effects on the layout decides which effect slot to read back.
             int32_t readBack = 1;
             // Looks for the entry with sub-index 0 and parameter 0. A count of 1 to 7 asks for
             // the next slot, so 3 reads back 4; a missing entry or a value outside that range
             // keeps 1.
             for (const auto* v : pm.effects->layoutValues)
             {
                 if (v->subIndex == 0 && v->paramId == 0)
                 {
                     if (v->value >= 1 && v->value <= 7)
                         readBack = v->value + 1;
                     break;
                 }
             }
             // Started directly and not through launch, so no row fills its inputs and they are
             // set here. A null result means no read-back was started, while the layout change
             // itself still runs.
             if (auto* get = pm.startRequest(requestKr5GetLayout))
             {
                 get->scene = (int16_t) (layout & 0xFF);
                 get->paramId = (int16_t) readBack;
             }
         }},
        // The scene clipboard into the current scene, or into every scene coming
        // back to the current one; nothing while it is empty.
        {0, requestScenePaste, [](PM& pm, const A&) { return pm.sceneClipboard.scene >= 0; },
         [](PM& pm, R& r, const A&) { r.sceneSnapshot = pm.sceneClipboard; }},
        {0, requestScenePasteAll,
         [](PM& pm, const A&)
         {
             if (pm.sceneClipboard.scene < 0 || pm.getRequest(requestScenePasteAll).active)
                 return false;
             // Must be set before the after hook copies the clipboard into the run's snapshot, or
             // the loop would not know which scene to return to.
             pm.sceneClipboard.returnScene = currentSceneOf(pm);
             return true;
         },
         [](PM& pm, R& r, const A&)
         {
             r.sceneSnapshot = pm.sceneClipboard;
             // The passes begin at scene 0 instead of the current scene, which is kept in
             // returnScene for the way back.
             r.scene = 0;
             r.loopCounter = 0;
             r.loopLimit = pm.firmware.model == 5 || pm.firmware.model == 10 ? 8 : 255;
         }},
        {argsIndexOf<SceneSwapArgs>(), anyRequest,
         [](PM& pm, const A& args)
         {
             // A running swap still uses both clipboards and the target, so they must not be
             // refilled under it.
             if (pm.getRequest(requestSceneSwap).active)
                 return false;
             const auto target = as<SceneSwapArgs>(args).target;
             // Both clipboards are emptied before their scene numbers are written; emptying them
             // later would wipe the numbers set below.
             PresetStateMachine::resetPresetSummary(pm.swapClipboardA);
             PresetStateMachine::resetPresetSummary(pm.swapClipboardB);
             const int16_t current = currentSceneOf(pm);
             pm.swapTargetScene = target;
             // The two clipboards mirror each other. With scene 2 current and target 5, A holds
             // scene 2 bound for 5 and B holds scene 5 bound for 2.
             pm.swapClipboardA.scene = current;
             pm.swapClipboardA.nextScene = target;
             pm.swapClipboardB.scene = target;
             pm.swapClipboardB.nextScene = current;
             return true;
         },
         nullptr},
        {argsIndexOf<GetPresetDataArgs>(), anyRequest, nullptr,
         [](PM&, R& r, const A& args) { setPresetLocation(r, juce::jmax(0, as<GetPresetDataArgs>(args).location)); }},
        {argsIndexOf<MuteOutputsArgs>(), anyRequest, nullptr, nullptr},
    };
    // The rows are const and live until the program ends, which keeps the row pointers returned by
    // findStarterRow valid.
    return rows;
}
