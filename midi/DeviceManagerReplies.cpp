// The reply dispatcher: which transaction is decoded when, and the replies
// about identity, presets, the grid and the unit's state.

#include "midi/DeviceManager.h"

#include "midi/MessageThreadCheck.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/UserNotifier.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Byte k as the unit means it: 7 bits, 0 beyond the end.
uint8_t byteAt(const ByteReader& r, int64_t k)
{
    // The mask drops the top bit, so callers can use the result as a value from 0 to 127 without a
    // further range check.
    return (uint8_t) (r.u8(k) & 0x7F);
}

// Requests with a higher function number are not dispatched here. Only handleResponse gets to see
// them.
constexpr int kLastDecodedFunction = 71;
} // namespace

// Settles at most one transaction per call, the one at the front. Replies are therefore applied in
// the order of the requests, and a pending head holds back those behind it. Must run on the
// message thread.
void DeviceManager::processTransactions()
{
    checkMessageThread("DeviceManager::processTransactions");
    if (transactions.empty() || transactions.front() == nullptr)
        return;

    auto* head = transactions.front();
    // Pending while the engine still holds it, whatever its state field says.
    const int state = head->getEffectiveState();
    if (state == SysExTransaction::pending)
        return;

    // Handlers work on copies of the replies, but set.transaction still points at the head, so the
    // head must stay alive until dispatch is over.
    ReplySet set;
    set.transaction = head;
    set.function = functionOf(head->getRequest());
    set.expected = head->getExpectedCount();
    const int count = head->getNumReplies();
    for (int i = 0; i < count; ++i)
    {
        juce::MidiMessage reply;
        // A reply that cannot be copied is left out, so replies can hold fewer entries than count.
        if (head->copyReply(i, reply))
            set.replies.add(reply);
    }

    if (state == SysExTransaction::complete)
    {
        // handleResponse goes first. When it returns true the replies count as dealt with, and the
        // usual handler is skipped.
        if (! handleResponse(head) && set.function <= kLastDecodedFunction)
            dispatchReplies(set);
    }
    else if (state == SysExTransaction::timedOut)
    {
        // Time-outs stay silent unless the request asked for a warning. The message is given both
        // the replies received and the number expected.
        if (head->hasFlag(SysExTransaction::reportTimeOut))
            userNotifier().warn(describeTimeOut(set.function, set.replies.size(), set.expected), {}, "OK");
    }
    // A cancelled head (communication was paused) is settled like a time-out:
    // left in place it would hold back every reply queued behind it.

    settleHead(head);
}

// Takes the head off the queue and deletes it, unless a step owns it. The caller must not use the
// pointer afterwards.
void DeviceManager::settleHead(SysExTransaction* head)
{
    transactions.pop_front();
    // Read before the decoded flag is set: once a step-owned transaction carries that flag,
    // nothing here touches it again.
    const bool ownedByStep = head->hasFlag(SysExTransaction::stepOwned);
    head->addFlags(SysExTransaction::decoded);
    // The temporary owner goes out of scope at once, which deletes the transaction.
    if (! ownedByStep)
        std::unique_ptr<SysExTransaction> owned(head);
}

// Chooses the handler by the function of the request, not of the reply. A refusal can arrive in
// place of the expected frame, which is why handlers check the kind of frame for themselves.
void DeviceManager::dispatchReplies(const ReplySet& set)
{
    switch (set.function)
    {
    case SYSEX_WHO_AM_I:
        return handleWhoAmI(set);
    case SYSEX_PARAM_DUMP:
        return handleParamDump(set);
    case SYSEX_PARAM_SET:
        return handleParamSet(set);
    case SYSEX_PATCH_DUMP:
        return handlePatchDump(set);
    case SYSEX_PLACE_EFFECT:
        return handlePlaceEffect(set);
    // Both ways of setting a modifier attribute are answered in the same layout, so one parser
    // serves them.
    case SYSEX_MODIFIER_SET:
    case SYSEX_SET_MODPARAM_DIRECT:
        if (const auto* first = set.first())
            parseModifierReply(*first);
        return;
    case SYSEX_QUERY_VERSION:
        return handleQueryVersion(set);
    case SYSEX_QUERY_STATES:
        return handleQueryStates(set);
    case SYSEX_QUERY_NAME:
        return handleQueryName(set);
    case SYSEX_XY:
        return handleXY(set);
    case SYSEX_CPU_LOAD:
        return handleCpuLoad(set);
    case SYSEX_PATCHNUM:
        return handlePatchNumber(set);
    case SYSEX_QUERY_NAME_BY_NUM:
        return handleNamesByNumber(set);
    case SYSEX_GET_PARAM_INFO:
        return handleParamInfo(set);
    case SYSEX_GET_MIDI_CHANNEL:
        return handleMidiChannel(set);
    case SYSEX_GET_MODIFIER_INFO:
        return handleModifierInfo(set);
    case SYSEX_GET_ALL_PARAMS:
        return handleAllParams(set);
    case SYSEX_GET_GRID:
        return handleGrid(set);
    case SYSEX_GET_PARAM_STRINGS:
        return handleParamStrings(set);
    case SYSEX_SET_SCENE:
        return handleSetScene(set);
    case SYSEX_GET_FLAGS:
        return handleFlags(set);
    case SYSEX_MODIFIER_DUMP:
        return handleModifierDump(set);
    case SYSEX_MODIFIER:
        return handleModifier(set);
    case SYSEX_SET_PARAM_DIRECT:
        return handleSetParamDirect(set);
    case SYSEX_BPM:
        return handleBpm(set);
    // Two request codes share the handler, which compares the reply with set.function to accept
    // only the code that was asked for.
    case SYSEX_GET_GRAPH:
    case SYSEX_GET_GRAPHN:
        return handleGraph(set);
    case SYSEX_GET_CONFIG:
        return handleConfig(set);
    case SYSEX_BROADCAST_MODIFIER:
        return handleBroadcastModifier(set);
    case SYSEX_GET_POSITION:
        return handlePosition(set);
    default:
        // Acknowledgements and requests this editor never sends: nothing to keep.
        return;
    }
}

// The useful part of the answer is its header: a status reply with result 0 carries the model in
// byte 4. Any other answer leaves identifiedModel and identified unchanged.
void DeviceManager::handleWhoAmI(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr)
        return;
    const auto r = readerOf(*first);
    StatusReply status;
    if (readStatusReply(r, status) && status.result == 0)
    {
        identifiedModel = r.u8(4);
        identified = 1;
    }
}

void DeviceManager::handleQueryVersion(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! isFrameOf(*first, SYSEX_QUERY_VERSION))
        return;
    const auto r = readerOf(*first);
    firmware.major = byteAt(r, 6);
    firmware.minor = byteAt(r, 7);
    for (int i = 0; i < 4; ++i)
        firmware.moreNumbers[i] = byteAt(r, 8 + i);
    // The minor number counts hundredths: major 3 and minor 7 give 3.07, not 3.7.
    firmware.version = (float) firmware.minor / 100.0f + (float) firmware.major;
    firmware.model = r.u8(4);
    firmwareKnown = 1;
}

void DeviceManager::handlePatchNumber(const ReplySet& set)
{
    const auto* first = set.first();
    int16_t location[2] = {0, 0};
    // Listeners hear of a preset change only when the frame decodes, so the zeros in location are
    // never passed on as a real preset after a failure.
    if (first != nullptr && decodePatchNumber(*first, location[0], location[1]))
        onPresetChanged(location);
}

void DeviceManager::handleQueryName(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! isFrameOf(*first, SYSEX_QUERY_NAME))
        return;
    const auto r = readerOf(*first);
    // Asks for one byte more than is copied. A frame cut inside the name is ignored, and
    // presetName keeps its earlier content.
    if (! r.has(6, PresetNameEntry::nameSize + 1))
        return;
    std::memcpy(presetName, r.bytes() + 6, PresetNameEntry::nameSize);
}

// Each reply names its own preset, so a bad frame is skipped and the others still count.
void DeviceManager::handleNamesByNumber(const ReplySet& set)
{
    for (const auto& reply : set.replies)
    {
        if (! isFrameOf(reply, SYSEX_QUERY_NAME_BY_NUM))
            continue;
        const auto r = readerOf(reply);
        const int32_t high = byteAt(r, 6);
        const int32_t low = byteAt(r, 7);
        if (! r.has(8, PresetNameEntry::nameSize + 1))
            continue;
        // The number comes as two 7-bit halves: high 2 and low 5 give 2 * 128 + 5 = 261. It cannot
        // be negative, so only the upper end needs a check.
        const int32_t index = high * 128 + low;
        if (index >= presetNames.size())
            continue;
        auto& entry = presetNames.getReference(index);
        entry.high = high;
        entry.low = low;
        std::memcpy(entry.name, r.bytes() + 8, PresetNameEntry::nameSize);
    }
}

// Every frame is checked before presetDump is touched, so one bad frame leaves the previous dump
// in place.
void DeviceManager::handlePatchDump(const ReplySet& set)
{
    if (! set.isAccepted())
        return;
    for (const auto& reply : set.replies)
    {
        const auto r = readerOf(reply);
        if (r.size() < 6 || r.u8(0) != 0xF0)
            return;
        const int function = r.u8(5);
        if (function == SYSEX_PATCH_START)
        {
            // Decoded only to prove that the frame is well formed. The result is dropped, because
            // the dump is kept as raw frames.
            PatchHeader header;
            if (! decodePatchStart(reply, header))
                return;
        }
        else if (function == SYSEX_PATCH_DATA)
        {
            PatchData data;
            if (! decodePatchData(reply, data))
                return;
        }
        else if (function != SYSEX_PATCH_END)
        {
            return;
        }
    }
    // Replies are appended, so the old dump has to be emptied first.
    presetDump.reset();
    set.transaction->appendRepliesTo(presetDump);
}

// Turns the grid frame into two parallel lists, one block id and one routing value per cell, and
// rebuilds the cell list from them.
void DeviceManager::handleGrid(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr)
        return;
    const auto r = readerOf(*first);
    const auto length = (int64_t) r.size();
    // A refusal or a cut frame says nothing about the grid: keep what we know.
    if (! isFrameOf(*first, SYSEX_GET_GRID) || length < 9 || length % 4 != 0)
        return;
    gridBlockIds.clear();
    gridRouting.clear();
    // Stops before the checksum and the F7. Both lists grow together, so an index means the same
    // cell in each.
    for (int64_t pos = 6; pos < length - 2; pos += 4)
    {
        gridBlockIds.push_back((uint16_t) r.septet14(pos));
        gridRouting.push_back((int16_t) r.septet14(pos + 2));
    }
    // Has to come after the loop, when both lists are complete.
    buildCellList(cells);
}

void DeviceManager::handleSetScene(const ReplySet& set)
{
    const auto* first = set.first();
    if (first != nullptr && isFrameOf(*first, SYSEX_SET_SCENE))
        currentScene = byteAt(readerOf(*first), 6);
}

// The answer can hold a scene frame and a state frame. They are applied as they come, and the
// model is told once at the end, so that it receives the scene and the words together.
void DeviceManager::handleQueryStates(const ReplySet& set)
{
    if (! set.isAccepted())
        return;
    for (const auto& reply : set.replies)
    {
        const auto r = readerOf(reply);
        if (r.u8(0) != 0xF0)
            return;
        if (r.size() < 6)
            continue;
        const int function = r.u8(5);
        if (function == SYSEX_SET_SCENE)
        {
            currentScene = byteAt(r, 6);
        }
        else if (function == SYSEX_QUERY_STATES)
        {
            // This frame carries no checksum: F0, header, 5 bytes per word, F7.
            const int64_t body = (int64_t) r.size() - 7;
            // Six header bytes and the F7 make the 7 taken off above. A 17-byte frame leaves 10,
            // which is two words. Any remainder means a cut frame.
            if (body < 0 || body % 5 != 0)
                return;
            // The frame replaces the whole list, so blocks no longer reported disappear from it.
            statusWords.clearQuick();
            for (int64_t i = 0; i < body / 5; ++i)
            {
                // The swap turns a wire value of 0x3A000001 into 0x0100003A, with the block id in
                // the low byte and the engaged flag in bit 24. handleParamSet depends on that
                // layout.
                const uint32_t wire = r.septet32(6 + 5 * i);
                // The unit sends the word's bytes in reverse order.
                statusWords.add(juce::ByteOrder::swap(wire));
            }
        }
        else
        {
            return;
        }
    }
    // Skipped if a frame above caused a return, although a scene or words already read stay in the
    // members.
    if (effects != nullptr)
        effects->setSceneStates(currentScene, statusWords);
}

void DeviceManager::handleXY(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! isFrameOf(*first, SYSEX_XY))
        return;
    const auto r = readerOf(*first);
    xyRecord.blockId = (uint16_t) r.septet14(6);
    xyRecord.state = byteAt(r, 8);
}

// The reply is only a status, so block and cell are read back from the request. Block id 0 means
// the cell was emptied.
void DeviceManager::handlePlaceEffect(const ReplySet& set)
{
    const auto request = readerOf(set.transaction->getRequest());
    const auto blockId = (uint16_t) request.septet14(6);
    const int cell = byteAt(request, 8);

    const auto* first = set.first();
    if (first == nullptr)
        return;
    StatusReply status;
    if (! readStatusReply(readerOf(*first), status))
        return;
    if (status.result != 0)
    {
        // A refused placement is remembered with its function and result, and no block data is
        // changed.
        placementStatus.function = status.function;
        placementStatus.result = status.result;
        return;
    }

    // Only Amp blocks need more than the grid query that follows a placement.
    auto isValidAmp = [](uint16_t id) { return isBlockIdValid(id) && lookupBlockType(id) == BLOCKTYPE_AMP; };
    if (blockId != 0)
    {
        if (isValidAmp(blockId) && cell < cells.cells.size())
            onAmpBlockPlaced();
        return;
    }
    if (cell >= cells.cells.size() || effects == nullptr)
        return;
    // cells still shows the grid from before the removal, because the grid query comes later. That
    // is the only way to learn which block was in the cell, so this must run before the cell list
    // is rebuilt.
    const uint16_t removed = BlockCellList::blockIdOf(cells.cells[cell]);
    if (! isValidAmp(removed))
        return;
    // The values described an Amp that is gone. Both value sets, the global block details and the
    // raw dump are dropped, while the store itself stays in the model.
    if (auto* store = effects->findValueStore(removed))
    {
        store->clearValues(0);
        store->clearValues(1);
        store->globalBlockSlot = kGlobalSlotUnknown;
        store->globalBlockMask = kGlobalMaskUnknown;
        store->rawBlock.reset();
    }
}

void DeviceManager::handleCpuLoad(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! isFrameOf(*first, SYSEX_CPU_LOAD))
        return;
    // cpuLoad is written under cpuLock, so code on another thread has to take the same lock to
    // read it.
    const juce::ScopedLock sl(cpuLock);
    cpuLoad = byteAt(readerOf(*first), 6);
}

void DeviceManager::handleFlags(const ReplySet& set)
{
    // Held across all four writes, so a reader that takes flagsLock sees flags from a single
    // reply.
    const juce::ScopedLock sl(flagsLock);
    const auto* first = set.first();
    if (first == nullptr || ! isFrameOf(*first, SYSEX_GET_FLAGS))
        return;
    const uint8_t b = byteAt(readerOf(*first), 6);
    // One bit per flag, lowest first: a byte of 5 gives 1, 0, 1, 0.
    for (int k = 0; k < 4; ++k)
        presetFlags[k] = (uint8_t) ((b >> k) & 1);
}

// Writes the same tempo field that handleParamSet fills from the controllers block.
void DeviceManager::handleBpm(const ReplySet& set)
{
    const auto* first = set.first();
    if (first != nullptr && isFrameOf(*first, SYSEX_BPM))
        tempo = (int16_t) readerOf(*first).septet14(6);
}

void DeviceManager::handleGraph(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr)
        return;
    // Cleared before the frame is checked, so a refusal or a frame of the wrong size leaves a flat
    // graph and not the one from an earlier request. With no reply at all, the old graph stays.
    std::fill(std::begin(graph), std::end(graph), 0);
    const auto r = readerOf(*first);
    // Six header bytes, two per point, then checksum and F7. The size must match exactly, so the
    // loop below never reads past the points.
    if (r.size() != 6 + 2 * graphSize + 2 || ! isFrameOf(*first, set.function))
        return;
    for (int i = 0; i < graphSize; ++i)
        graph[i] = (int32_t) r.septet14(6 + 2 * i);
}

// An answer of another kind clears only positionValid, and position keeps its old number. Readers
// must check the flag first. No reply leaves both as they were.
void DeviceManager::handlePosition(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr)
        return;
    if (isFrameOf(*first, SYSEX_GET_POSITION))
    {
        position = byteAt(readerOf(*first), 6);
        positionValid = 1;
    }
    else
    {
        positionValid = 0;
    }
}

void DeviceManager::handleMidiChannel(const ReplySet& set)
{
    const auto* first = set.first();
    if (config == nullptr || first == nullptr || ! isFrameOf(*first, SYSEX_GET_MIDI_CHANNEL))
        return;
    // The unit counts channels from 0 and the configuration from 1, so 0 becomes 1 and 15 becomes
    // 16.
    config->midiChannel = (uint8_t) (byteAt(readerOf(*first), 6) + 1);
}

// The offset is read from three 7-bit bytes starting at 8 and kept as 16 bits. A missing
// configuration or a refusal leaves everything unchanged.
void DeviceManager::handleConfig(const ReplySet& set)
{
    const auto* first = set.first();
    if (config == nullptr || first == nullptr || ! isFrameOf(*first, SYSEX_GET_CONFIG))
        return;
    // Bytes 6 and 7 select the setting; only the display offset is asked for.
    config->displayOffset = (uint16_t) readerOf(*first).septet21(8);
}
