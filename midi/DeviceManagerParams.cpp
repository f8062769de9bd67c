// Replies that carry parameter values and parameter definitions into the
// effect model.

#include "midi/DeviceManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"

#include <memory>
#include <set>

namespace
{
constexpr int kControllersBlockId = controllersBlockId;
constexpr int kControllersTempo = 32;
constexpr int kControllersTempoToUse = 33;
constexpr int kEngageParamId = 255;
// Bit 24 of a status word. The low eight bits of the same word hold the block id, as
// handleParamSet relies on.
constexpr uint32_t kEngagedBit = 1u << 24;
constexpr uint8_t kLabelsRefused = 27; // the parameter has no named values

// The frames of a parameter dump share the layout of the parameter-set reply.
bool decodeParamDumpFrame(const juce::MidiMessage& frame, ParamReply& out)
{
    // The function code at byte 5 is overwritten below, so the frame must be long enough to have
    // one.
    if (frame.getRawDataSize() < 6)
        return false;
    // The received frame is const, so the function code is replaced in a copy. That lets one
    // decoder, decodeParamReply, serve both kinds of frame.
    juce::MemoryBlock copy(frame.getRawData(), (size_t) frame.getRawDataSize());
    static_cast<uint8_t*>(copy.getData())[5] = SYSEX_PARAM_SET;
    return decodeParamReply(juce::MidiMessage(copy.getData(), (int) copy.getSize()), out);
}
} // namespace

// Collects the whole dump first and writes to the effect model only after every check has passed,
// so a rejected dump leaves the stored values alone. A dump with no records is accepted but
// changes nothing.
void DeviceManager::handleParamDump(const ReplySet& set)
{
    if (! set.isAccepted())
        return set.reject();
    std::vector<ParamReply> records;
    // Parameter ids met so far. insert() reports false for a repeated id, which rejects the dump.
    std::set<uint16_t> seen;
    uint32_t announced = 0;
    bool started = false, ended = false;
    bool multiMessage = false; // the earlier generation announces its dump
    for (int i = 0; i < set.replies.size(); ++i)
    {
        const auto& reply = set.replies.getReference(i);
        const auto r = readerOf(reply);
        if (r.size() < 6 || r.u8(0) != 0xF0)
            return set.reject();
        const int function = r.u8(5);
        if (function == SYSEX_PARAM_DUMP)
        {
            ParamReply record;
            // Byte 4 is the model. One frame from a model below firstLaterGenerationModel is
            // enough to make the start and end frames mandatory for the whole dump.
            multiMessage = multiMessage || r.u8(4) < firstLaterGenerationModel;
            if (ended || ! decodeParamDumpFrame(reply, record) || ! seen.insert(record.paramId).second)
                return set.reject();
            records.push_back(record);
        }
        else if (function == SYSEX_MULTIMSG_START)
        {
            MultiMsgHeader header;
            // Only the first reply can be a start frame, so the announced count is set once at
            // most.
            if (i != 0 || ! decodeMultiMsgStart(reply, header))
                return set.reject();
            announced = header.frameCount;
            started = true;
        }
        else if (function == SYSEX_MULTIMSG_END)
        {
            ended = true;
        }
        else
        {
            // A refusal the step hears from the status itself; anything else
            // does not belong in a dump.
            if (function != SYSEX_STATUS_MSG)
                set.reject();
            return;
        }
    }
    // Earlier models need both start and end. Later ones can send bare parameter frames, but if a
    // start frame did come, its count must match: 40 announced with 39 received is rejected.
    if ((multiMessage && ! (started && ended)) || (started && announced != records.size()))
        return set.reject();
    if (records.empty() || effects == nullptr)
        return;

    // The first record decides the block, and with it the value set used for all the records.
    const auto blockId = records.front().blockId;
    const int valueSet = getValueSetOf(blockId);
    for (const auto& record : records)
        effects->setParameterValue(valueSet, record);
    // The set is marked fresh only after all its values are written. A block without a store has
    // no mark to clear.
    if (auto* store = effects->findValueStore(blockId))
        store->staleSets[valueSet] = 0;
}

// Stores one value and then updates the copies kept outside the effect model: the engaged bit in
// statusWords and the two tempo fields. These are updated even when there is no model.
void DeviceManager::handleParamSet(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! decodeParamReply(*first, lastParamReply))
        return;
    const auto blockId = lastParamReply.blockId;
    if (effects != nullptr)
        effects->setParameterValue(getValueSetOf(blockId), lastParamReply);
    // No status word or controller belongs to block 0, so only the model update above applies to
    // it.
    if (blockId == 0)
        return;

    if (lastParamReply.paramId == kEngageParamId)
    {
        for (auto& word : statusWords)
        {
            // The block id sits in the low byte of the word. For block 0x3A, a bypass value of 1
            // turns 0x0100003A into 0x0000003A, and a value of 0 sets the bit again. Only the
            // first matching word is changed.
            if ((word & 0xFF) == blockId)
            {
                // A non-zero value is the bypassed state.
                word = lastParamReply.value != 0 ? (word & ~kEngagedBit) : (word | kEngagedBit);
                break;
            }
        }
        return;
    }
    if (blockId == kControllersBlockId)
    {
        // The controllers block has two tempo parameters, each kept in its own field. handleBpm
        // also writes tempo, so the later reply wins.
        if (lastParamReply.paramId == kControllersTempoToUse)
            tempoToUse = (int16_t) lastParamReply.value;
        else if (lastParamReply.paramId == kControllersTempo)
            tempo = (int16_t) lastParamReply.value;
    }
}

// Uses the same decoder and the same lastParamReply as handleParamSet, but updates the model only.
// statusWords and the tempo fields are not changed here.
void DeviceManager::handleSetParamDirect(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr || ! decodeParamReply(*first, lastParamReply))
        return;
    if (effects != nullptr)
        effects->setParameterValue(getValueSetOf(lastParamReply.blockId), lastParamReply);
}

// Expects a start frame first, data frames between and an end frame last. Words collect in
// dumpValues, while the model's store receives the raw frames, and only once the word total agrees
// with the announced size.
void DeviceManager::handleAllParams(const ReplySet& set)
{
    if (! set.isAccepted())
        return set.reject();
    uint16_t announcedSize = 0;
    for (int i = 0; i < set.replies.size(); ++i)
    {
        const auto& reply = set.replies.getReference(i);
        const auto r = readerOf(reply);
        if (r.size() < 6 || r.u8(0) != 0xF0)
            return set.reject();
        const int function = r.u8(5);
        // Position in the reply list enforces the order: start only at index 0, end only at the
        // last index, data at neither.
        const bool first = i == 0, last = i == set.replies.size() - 1;
        if (function == SYSEX_EFFECT_START)
        {
            EffectDumpHeader header;
            if (! first || ! decodeEffectStart(reply, header))
                return set.reject();
            dumpBlockId = (int16_t) header.blockId;
            dumpFlags[0] = header.flagBit0;
            dumpFlags[1] = header.flagBit1;
            dumpFlags[2] = header.flagBit2;
            dumpFlags[3] = header.globalBlockSlot;
            announcedSize = header.size;
        }
        else if (function == SYSEX_EFFECT_DATA)
        {
            // The places of the count and the words are looked up by the model in byte 4, so no
            // fixed offsets are assumed. A model whose table lacks either field is rejected.
            const auto table = getSysExFieldTable(SYSEX_EFFECT_DATA, r.u8(4));
            const auto* countField = findSysExField(table, 0);
            const auto* wordsField = findSysExField(table, 1);
            if (first || last || countField == nullptr || wordsField == nullptr)
                return set.reject();
            // Each word takes three bytes, so a count of 64 needs 192 bytes from the words'
            // position onwards. The product is computed in 64 bits.
            const auto count = (int64_t) r.septets(countField->position, countField->septets);
            // A count the frame does not hold the words for is a cut frame:
            // taking it would store a dump with made-up zeros.
            if (count > 0 && ! r.has(wordsField->position, 3 * count))
                return set.reject();
            // Three 7-bit bytes carry 21 bits, of which the low 16 are the value.
            for (int64_t j = 0; j < count; ++j)
                dumpValues.push_back((int32_t) (r.septet21(wordsField->position + 3 * j) & 0xFFFF));
        }
        else if (function == SYSEX_EFFECT_END)
        {
            if (! last)
                return set.reject();
        }
        else
        {
            if (function != SYSEX_STATUS_MSG)
                set.reject();
            return;
        }
    }
    // dumpValues is appended to and not cleared in this method, so it has to be empty before the
    // first data frame for the totals to agree.
    if (announcedSize != (uint16_t) dumpValues.size())
        return set.reject();
    if (effects == nullptr)
        return;

    // The slot number is taken over only from 0 to 10. Any other number leaves the one already in
    // the store.
    auto* store = effects->findValueStore(dumpBlockId);
    if (store != nullptr && dumpFlags[3] <= 10)
        store->globalBlockSlot = dumpFlags[3];

    // All the replies, start and end frames included, are joined in order.
    juce::MemoryBlock raw;
    set.transaction->appendRepliesTo(raw);
    if (store == nullptr)
    {
        // The model keeps no store for block 0.
        if (dumpBlockId == 0)
            return;
        // First dump for this block: it gets a store here, so that the raw frames have a place to
        // live.
        store = effects->valueStores.add(new EffectValueStore());
        store->blockId = dumpBlockId;
    }
    store->rawBlock = raw;
}

void DeviceManager::handleParamInfo(const ReplySet& set)
{
    const auto* first = set.first();
    // Only a real answer describes the parameter; anything else would file the
    // words of the previous parameter under this one.
    if (first == nullptr || ! isFrameOf(*first, SYSEX_GET_PARAM_INFO))
        return;
    const auto r = readerOf(*first);
    // Five words of five 7-bit bytes each, at 6, 11, 16, 21 and 26. The reply fields read here
    // name no parameter, so paramInfo must already say which one was asked for.
    paramInfo.flags = r.septet32(6);
    paramInfo.minimum = r.septet32(11);
    paramInfo.maximum = r.septet32(16);
    paramInfo.displayScale = r.septet32(21);
    paramInfo.fifthWord = r.septet32(26);
    if (effects != nullptr)
        effects->addParameterInfo(paramInfo);
}

// Collects the names of a parameter's values and files them under labelBlockId and labelParamId.
// labels is appended to and not cleared here, so it has to be empty when the reply is handled.
void DeviceManager::handleParamStrings(const ReplySet& set)
{
    const auto* first = set.first();
    if (first == nullptr)
        return;
    const auto r = readerOf(*first);
    StatusReply status;
    if (readStatusReply(r, status))
    {
        // The refusal code 27 goes on to the end and stores labels as it stands, which records
        // that the parameter has no names. Any other status leaves the model as it was.
        if (status.result != kLabelsRefused)
            return;
    }
    else if (isFrameOf(*first, SYSEX_GET_PARAM_STRINGS))
    {
        // Labels end at the checksum at the latest, NUL or not.
        const int64_t end = (int64_t) r.size() - 2;
        // The view stops before the last two bytes, so a label without a NUL cannot run into them.
        // For frames shorter than two bytes, end is negative and the view is empty.
        const ByteReader body(r.bytes(), (size_t) juce::jmax<int64_t>(0, end));
        for (int64_t pos = 6; pos < end;)
        {
            // Steps over the text and its NUL: "ON" at 6 has length 2, so the next label starts at
            // 9. An empty label adds nothing, yet pos still moves by one, so the loop ends.
            const int64_t length = body.textLength(pos);
            if (length > 0)
                labels.add(body.latin1Text(pos, length));
            pos += length + 1;
        }
    }
    else
    {
        return;
    }

    // A block id of no known type has nothing to file labels under.
    if (lookupBlockType((uint16_t) labelBlockId) == 0 || effects == nullptr)
        return;
    effects->setValueLabels(labelBlockId, labelParamId, labels);
}
