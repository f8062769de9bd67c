/*
 * Carries parameter edits to the unit while letting just one "Set Param" be on its way. A caller
 * tries startSetParam and can park the value when that is refused; sendParked later retries from
 * the front of the same list. The list holds one entry per block and parameter, so a fast drag
 * collapses to its newest value. MIDI messages and control changes take a separate path, through
 * the transaction queue on the manager's engine.
 */
#include "editor/EffectParamTraffic.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

bool EffectParamTraffic::startSetParam(PresetManager* manager, uint16_t blockId, int16_t parameterId, uint16_t value,
                                       int mode)
{
    if (manager == nullptr || ! manager->start(SetParamArgs{blockId, parameterId, value, mode}))
        return false;
    // Reached only once the request has started, so a refused start keeps the parked value. One
    // erase is enough because park never stores a pair twice.
    for (auto it = parked.begin(); it != parked.end(); ++it)
        if (it->blockId == blockId && it->parameterId == parameterId)
        {
            parked.erase(it);
            break;
        }
    return true;
}

void EffectParamTraffic::park(uint16_t blockId, int16_t parameterId, int32_t value)
{
    if (blockId == 0)
        return;
    for (auto& p : parked)
        if (p.blockId == blockId && p.parameterId == parameterId)
        {
            // The entry keeps its place in the list, so a parameter that is edited constantly
            // cannot fall behind the others.
            p.value = value;
            return;
        }
    parked.push_back({blockId, parameterId, value});
}

bool EffectParamTraffic::takeParked(ParkedChange& out)
{
    if (parked.empty())
        return false;
    out = parked.front();
    parked.erase(parked.begin());
    return true;
}

void EffectParamTraffic::clearParked()
{
    parked.clear();
}

bool EffectParamTraffic::isParked(uint16_t blockId, int16_t parameterId) const
{
    for (const auto& p : parked)
        if (p.blockId == blockId && p.parameterId == parameterId)
            return true;
    return false;
}

EffectParamTraffic::ParkedChange EffectParamTraffic::firstParked() const
{
    return parked.empty() ? ParkedChange{} : parked.front();
}

void EffectParamTraffic::sendParked(PresetManager* manager)
{
    // An end still to be heard is "Set Param"'s to act on: it shows the
    // unit's text only while the newer value is on its way.
    if (manager == nullptr || parked.empty() || manager->isNotificationPending())
        return;
    // startSetParam erases this entry when it starts; if it refuses, the entry stays in front for
    // the next call.
    const auto next = parked.front();
    startSetParam(manager, next.blockId, next.parameterId, (uint16_t) next.value, 1);
}

void EffectParamTraffic::startSubsetQuery(PresetManager* manager, const juce::Array<int32_t>& items)
{
    if (items.isEmpty() || manager == nullptr)
        return;
    ParamListArgs reads;
    // For example, item 0x000A0064 asks for block 100 and parameter 10.
    for (auto item : items)
        reads.params.add({(uint16_t) (item & 0xFFFF), (uint16_t) ((uint32_t) item >> 16), 0, 0});
    manager->start(reads);
}

void EffectParamTraffic::submit(PresetManager* manager, const juce::MidiMessage& message)
{
    auto* engine = manager != nullptr ? manager->getEngine() : nullptr;
    if (engine == nullptr || ! engine->isInputPresent() || ! engine->isOutputPresent())
        return;
    transactions.submit(*engine, makeTransaction(message, 1).release());
}

void EffectParamTraffic::sendControlChange(PresetManager* manager, int controller, int value)
{
    auto* engine = manager != nullptr ? manager->getEngine() : nullptr;
    if (engine == nullptr)
        return;
    const auto* settings = manager->config;
    auto* t = new SysExTransaction();
    // Without a configuration the message goes out on channel 1.
    t->setControlChange(settings != nullptr ? settings->midiChannel : 1, controller, value);
    t->setTimeOut(3000);
    transactions.submit(*engine, t);
}
