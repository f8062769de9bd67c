// Replies about modifiers: which source drives which parameter, and the
// fifteen attributes of each modifier.

#include "midi/DeviceManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// Every parameter that getBypassModeParamId accepts shares this one slot key, so a block has a
// single bypass-mode slot whichever parameter id arrives on the wire.
constexpr int16_t kBypassModeKey = 255;

// Linear search for an exact match on both ids. Free slots carry block id 0, which is how
// parseModifierReply recognises a slot it can take over. Returns null when no slot has that
// target.
ModifierSlot* findSlotByTarget(EffectManager& model, int16_t blockId, int16_t paramId)
{
    for (auto* slot : model.modifierSlots)
        if (slot->blockId == blockId && slot->paramId == paramId)
            return slot;
    return nullptr;
}

void writeEntry(ModifierSlotEntry& entry, const ModifierUpdate& update)
{
    entry.blockId = update.blockId;
    entry.paramId = update.paramId;
    entry.attribute = update.attribute;
    entry.value = update.value;
    entry.text = update.text;
}
} // namespace

// Handles one attribute of one modifier. Attribute 0 is the source, so it can claim or free a
// slot. Other attributes only fill a slot that already exists. modifierUpdate is filled before the
// model is checked, so it holds the latest reply even when there is no effect model.
void DeviceManager::parseModifierReply(const juce::MidiMessage& reply)
{
    if (! isFrameOf(reply, SYSEX_MODIFIER_SET))
        return;
    const auto r = readerOf(reply);
    // Ids and attribute take two 7-bit bytes each, from 6 to 11. The value takes three, 12 to 14,
    // which give 21 bits cut down to 16. The text therefore starts at 15.
    modifierUpdate.blockId = (int16_t) r.septet14(6);
    modifierUpdate.paramId = (int16_t) r.septet14(8);
    modifierUpdate.attribute = (int16_t) r.septet14(10);
    modifierUpdate.value = (uint16_t) (r.septet21(12) & 0xFFFF);
    // The text never runs into the checksum and the F7, even without a NUL.
    const int64_t textEnd = (int64_t) r.size() - 2;
    // A 20-byte frame has textEnd 18 and leaves three text bytes, 15 to 17. A frame of 17 bytes or
    // fewer has no room for text and yields an empty string instead of a negative length.
    modifierUpdate.text = textEnd > 15 ? r.latin1Text(15, textEnd - 15) : juce::String();

    if (effects == nullptr)
        return;
    // The key only selects the slot. The entry written later keeps the parameter id from the wire,
    // so slot->paramId can be 255 while entries[0].paramId is not.
    const int16_t key = getBypassModeParamId((uint16_t) modifierUpdate.blockId, modifierUpdate.paramId)
                            ? kBypassModeKey
                            : modifierUpdate.paramId;
    auto* slot = findSlotByTarget(*effects, modifierUpdate.blockId, key);
    const int attribute = modifierUpdate.attribute;

    if (attribute != 0)
    {
        // Only a source assignment creates slots, so an attribute that arrives for an unknown
        // target is dropped.
        if (slot == nullptr)
            return;
        // The attribute comes from the wire as 14 bits, so it is bounded before it indexes the
        // entries.
        if (attribute >= 0 && attribute < kModifierAttributeCount)
            writeEntry(slot->entries[attribute], modifierUpdate);
        slot->stale = 0;
        return;
    }

    if (modifierUpdate.value != 0)
    {
        // A source was assigned: the parameter gets a slot if it had none.
        if (slot == nullptr)
        {
            for (auto* s : effects->modifierSlots)
            {
                if (s->blockId == 0)
                {
                    slot = s;
                    break;
                }
            }
            // With every slot taken, the assignment stays in modifierUpdate alone and no existing
            // slot is evicted.
            if (slot == nullptr)
                return;
            slot->blockId = modifierUpdate.blockId;
            slot->paramId = key;
        }
        writeEntry(slot->entries[0], modifierUpdate);
        slot->stale = 0;
        return;
    }

    // The source was removed.
    if (slot == nullptr)
        return;
    // A stored source of 0 means the removal was already recorded, so the slot is left under its
    // target. Otherwise the slot gives up its target, and block id 0 makes it available to the
    // next assignment.
    if (slot->entries[0].value != 0)
    {
        slot->blockId = 0;
        slot->paramId = 0;
        slot->stale = 0;
        slot->clear();
    }
    // Written after clear(), so that entry 0 ends up holding this reply, with its value of 0.
    writeEntry(slot->entries[0], modifierUpdate);
    slot->stale = 0;
}

// Two stages: the loop only validates and collects, and members change after it. Any early return
// therefore leaves modifierRecords and the effect model untouched.
void DeviceManager::handleModifierDump(const ReplySet& set)
{
    // Decoded into locals and kept only when the dump is whole: the announced
    // count, start first, end last, no frame twice. Anything less is a failed
    // attempt the step repeats, and the mirror keeps what it had.
    if (! set.isAccepted())
        return set.reject();
    std::vector<ModifierRecord> records;
    uint32_t announced = 0;
    bool started = false, ended = false;
    for (int i = 0; i < set.replies.size(); ++i)
    {
        const auto& reply = set.replies.getReference(i);
        const auto r = readerOf(reply);
        // Byte 5 selects the kind of frame, so at least six bytes must be there before it is read.
        if (r.size() < 6 || r.u8(0) != 0xF0)
            return set.reject();
        const int function = r.u8(5);
        if (function == SYSEX_MODIFIER)
        {
            // More modifiers than a preset can hold: refuse the dump rather
            // than keep an arbitrary part of it.
            ModifierRecord record;
            // The size test comes before the push, so records never grows past modifierRecordCount
            // and the copy at the end stays within that limit.
            if (! started || ended || (int) records.size() >= modifierRecordCount ||
                ! decodeModifierReply(reply, record))
                return set.reject();
            for (const auto& earlier : records)
                if (std::memcmp(&earlier, &record, sizeof(record)) == 0)
                    return set.reject();
            records.push_back(record);
        }
        else if (function == SYSEX_MULTIMSG_START)
        {
            MultiMsgHeader header;
            // The start frame is valid only as the very first reply, which also rules out a second
            // one.
            if (i != 0 || ! decodeMultiMsgStart(reply, header))
                return set.reject();
            announced = header.frameCount;
            started = true;
        }
        else if (function == SYSEX_MULTIMSG_END)
        {
            if (! started || ended)
                return set.reject();
            ended = true;
        }
        else
        {
            // A refusal the step hears from the status itself.
            if (function != SYSEX_STATUS_MSG)
                set.reject();
            return;
        }
    }
    // A start frame that announces 3 needs exactly three modifier frames before the end frame. Two
    // are not enough, and a count of 0 passes only with no modifier frames at all.
    if (! started || ! ended || announced != records.size())
        return set.reject();
    std::copy(records.begin(), records.end(), modifierRecords);
    if (effects == nullptr)
        return;
    // Records without a block stay in modifierRecords but are not handed to the model.
    for (const auto& record : records)
        if (record.blockId != 0)
            effects->addModifierRecord(record);
}

void DeviceManager::handleModifier(const ReplySet& set)
{
    if (const auto* first = set.first())
        decodeModifierReply(*first, modifierReply);
}

// Compares what the unit reports for each modifier with the slot of the same id. A difference
// updates the slot and sets stale to 1, and parseModifierReply sets it back to 0 when it next
// handles an update for that slot.
void DeviceManager::handleModifierInfo(const ReplySet& set)
{
    for (const auto& reply : set.replies)
    {
        if (! isFrameOf(reply, SYSEX_GET_MODIFIER_INFO))
            continue;
        const auto r = readerOf(reply);
        modifierInfo.modifierId = (int16_t) r.septet14(6);
        modifierInfo.value = (int16_t) r.septet14(8);
        modifierInfo.blockId = (int16_t) r.septet14(10);
        modifierInfo.paramId = (int16_t) r.septet14(12);

        if (effects == nullptr)
            continue;
        const int id = modifierInfo.modifierId;
        // Accepts ids from the base up to, but not including, base plus count: with a base of 10
        // and 4 slots, 10 to 13. Id 0 never matches, whatever the base.
        if (id == 0 || id < effects->baseModifierId || id >= effects->baseModifierId + effects->modifierSlotCount)
            continue;
        ModifierSlot* slot = nullptr;
        for (auto* s : effects->modifierSlots)
        {
            if (s->modifierId == id)
            {
                slot = s;
                break;
            }
        }
        if (slot == nullptr)
            continue;

        // Judged per reply: one changed slot says nothing about the next.
        bool changed = false;
        if (slot->blockId == modifierInfo.blockId && slot->paramId == modifierInfo.paramId)
        {
            // With the target unchanged, only the source value can differ. If it does not, the
            // slot is marked fresh and skipped, so its entry keeps the text it already has.
            changed = slot->entries[0].value != (uint16_t) modifierInfo.value;
            slot->stale = changed ? 1 : 0;
            if (! changed)
                continue;
        }
        else
        {
            // A new target makes the slot stale even if the source value happens to be the same.
            slot->blockId = modifierInfo.blockId;
            slot->paramId = modifierInfo.paramId;
            slot->stale = 1;
        }

        // Reached only when target or source changed. The text belonged to the earlier assignment
        // and is emptied, because no text is read from this reply.
        auto& entry = slot->entries[0];
        entry.blockId = modifierInfo.blockId;
        entry.paramId = modifierInfo.paramId;
        entry.attribute = 0;
        entry.value = (uint16_t) modifierInfo.value;
        entry.text = {};
    }
}

// Keeps only the first reply, in modifierBroadcast. The modifier slots are not updated from here.
void DeviceManager::handleBroadcastModifier(const ReplySet& set)
{
    if (const auto* first = set.first())
        decodeModifierBroadcast(*first, modifierBroadcast);
}
