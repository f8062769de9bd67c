/*
 * Keeps the editor in step with knob movements and looper state reported by the unit. Switching a
 * report on or off records the choice in the live state and submits a SysEx request;
 * processPendingRequests later takes finished requests, decodes their replies and passes them to
 * the knob or looper update. Both updates write to the effect model and bring the widgets up to
 * date. Values that depend on a moved knob are then queried from the unit.
 */
#include "editor/EffectEditorContent.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSToggleButton.h"

namespace
{
// Looper reports go to this block's value store, whichever block the view shows.
constexpr uint16_t looperBlockId = 169;
} // namespace

void EffectEditorContent::setLooperStatusReporting(bool on)
{
    // Recorded even when there is no engine to send to. Once it is off, updateLooperState ignores
    // reports that still arrive.
    live.setLooperReporting(on);
    if (presetManager == nullptr || presetManager->getEngine() == nullptr)
        return;
    traffic.submit(presetManager,
                   buildSysExMessage(SYSEX_LOOPER_STATE, {(uint8_t) (on ? 1 : 0)}, currentModelId.load()));
}

void EffectEditorContent::setBroadcastParameters(const KnobBroadcast* list)
{
    if (list == nullptr || presetManager == nullptr || presetManager->getEngine() == nullptr)
        return;
    // An empty list switches the flag off but is still sent, as a payload holding just the count
    // 0.
    live.setBroadcastOn(list->count != 0);
    const int count = juce::jmin((int) list->count, KnobBroadcast::maxEntries);
    // SysEx data bytes must stay below 0x80, hence the mask. The count is capped first, so it
    // matches the number of ids that follow: a list claiming 20 entries sends 16 and 16 ids.
    std::vector<uint8_t> payload{(uint8_t) (count & 0x7F)};
    for (int k = 0; k < count; ++k)
        appendSeptet14(payload, (uint16_t) list->parameterIds[k]);
    traffic.submit(presetManager, buildSysExMessage(SYSEX_BROADCAST_KNOB, payload, currentModelId.load()));
}

void EffectEditorContent::updateBroadcastList(bool stop)
{
    KnobBroadcast list;
    if (! stop)
    {
        // The unit follows at most 16 knobs: the first ones in page order.
        for (auto* p : getCandidateWidgets())
            if (p->isModifierAttached() && list.count < KnobBroadcast::maxEntries)
                list.parameterIds[list.count++] = p->getParameterId();
        // With no knob attached, a message is needed only if broadcasting is on, to end it. A stop
        // request skips this test and sends the empty list in either case.
        if (list.count == 0 && ! live.isBroadcastOn())
            return;
    }
    setBroadcastParameters(&list);
}

void EffectEditorContent::processPendingRequests()
{
    traffic.retireOldest(
        [this](const SysExTransaction& t)
        {
            juce::MidiMessage reply;
            if (t.getEffectiveState() != SysExTransaction::complete || ! t.copyReply(0, reply))
                return;
            // The request's function decides how the reply is decoded, not the reply's own,
            // because a looper request may be answered by a status message.
            const int function = functionOf(t.getRequest());
            if (function == SYSEX_BROADCAST_KNOB)
            {
                KnobBroadcast record;
                if (decodeKnobBroadcast(reply, record))
                    applyBroadcastValues(record);
            }
            else if (function == SYSEX_LOOPER_STATE)
            {
                // A report without its position byte would read the checksum
                // in its place; the engine drops such reports too.
                const bool complete = reply.getRawDataSize() >= 10 || functionOf(reply) == SYSEX_STATUS_MSG;
                LooperState looper;
                if (complete && decodeLooperState(reply, looper))
                    updateLooperState(looper);
            }
        });
}

void EffectEditorContent::applyBroadcastValues(const KnobBroadcast& record)
{
    auto* model = presetManager != nullptr ? presetManager->getEffectModel() : nullptr;
    const auto blockId = view.getBlockId();
    auto* store = model != nullptr ? model->findValueStore(blockId) : nullptr;
    if (store == nullptr || record.count == 0)
        return;
    const int set = mirror->getValueSetOf(blockId);
    juce::Array<int16_t> dependents;
    bool anyDependent = false;
    // Each record holds a knob position, not a full value. The cached value supplies the rest, so
    // a parameter that is not in the store is skipped.
    for (int k = 0; k < juce::jmin((int) record.count, KnobBroadcast::maxEntries); ++k)
    {
        ParamReply cached;
        if (! store->getValue(record.parameterIds[k], set, cached))
            continue;
        auto value = ParameterValue::fromReply(cached);
        // Limits the position to 0 to 127; 0x85, for example, becomes 5.
        const uint8_t position = record.values[k] & 0x7F;
        value.position = position;
        if (auto* widget = findWidget((int16_t) blockId, record.parameterIds[k]))
        {
            // Toggles and drop-downs derive their value from the position, the latter also from
            // the number of items. Other widgets, and parameters without a widget on the page,
            // keep the cached value and change only the position.
            if (dynamic_cast<QVSToggleButton*>(widget) != nullptr)
                value.value = EffectLiveValues::toggleValueAt(position);
            else if (auto* dropDown = dynamic_cast<QVSDropDownEx*>(widget))
                value.value = EffectLiveValues::dropDownValueAt(dropDown->getItems().size(), position);
            setWidgetValue(widget, value);
        }
        if (store->blockId != 0 && store->blockId == value.blockId)
            store->setValue(set, value);
        // The call stands left of the || on purpose: the other way round, it would be skipped once
        // anyDependent is true and later knobs' dependents would be lost.
        anyDependent = collectDependentWidgets(value.blockId, value.paramId, dependents) || anyDependent;
    }
    // One query after the loop covers the dependents of all knobs in the record.
    if (anyDependent)
        queryDependentValues(dependents);
}

void EffectEditorContent::queryDependentValues(const juce::Array<int16_t>& ids)
{
    live.addRefreshIds(ids);
    juce::Array<int32_t> items;
    for (const auto id : ids)
        items.add((int32_t) (((uint32_t) (uint16_t) id << 16) | view.getBlockId()));
    startQueryIfIdle(items);
}

void EffectEditorContent::updateLooperState(const LooperState& state)
{
    auto* model = presetManager != nullptr ? presetManager->getEffectModel() : nullptr;
    if (! live.isLooperReporting() || model == nullptr)
        return;
    const int set = mirror->getValueSetOf(looperBlockId);
    const bool fresh = EffectLiveValues::storeLooperState(*model, set, state);
    refreshPageValues();
    // The set is marked stale only after the page was refreshed, and only if it is a valid index
    // into staleSets.
    if (fresh)
        if (auto* store = model->findValueStore(looperBlockId); store != nullptr && EffectValueStore::isValidSet(set))
            store->staleSets[set] = 1;
}
