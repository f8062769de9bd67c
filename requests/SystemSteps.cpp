/*
 * Sends one system step of a run to the unit. runSystemStep picks the case by kind, builds a
 * payload or parameter record from the run's arguments, and leaves the resulting transaction in
 * r.pendingTransaction. Layout steps go through sendLayoutMessage, which also works out how many
 * replies to expect. The footswitch grid is the exception: its helper stores the transaction
 * itself.
 */
#include "requests/PresetManager.h"

#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

namespace
{
constexpr uint16_t controllersBlock = controllersBlockId;
constexpr uint16_t tempoParam = 32;      // CONTROLLERS_TEMPO
constexpr uint16_t tempoToUseParam = 33; // CONTROLLERS_TEMPOTOUSE
constexpr uint16_t everyLayoutParam = 0x7F;

// The clamp comes before the narrowing, so no tempo can wrap in the cast: -5 becomes 30 and 70000
// becomes 250.
uint16_t limitTempo(int bpm)
{
    return (uint16_t) juce::jlimit(30, 250, bpm);
}

// Replies to a read of every layout parameter, by model.
uint64_t layoutReplies(int model)
{
    switch (model)
    {
    case 5:
    case 10:
        return 152;
    case 8:
        return 16;
    default:
        return 0;
    }
}
} // namespace

PresetManager::StepOutcome PresetManager::runSystemStep(PresetStateMachine& r, int32_t kind)
{
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepQueryTempo:
        t = sendStepMessage(SYSEX_BPM, {}, 1);
        break;
    case stepSetTempo:
    {
        const ParamSetRequest p{controllersBlock, tempoParam, limitTempo(r.argsOrDefault<SetTempoArgs>().bpm), 1};
        t = sendParamSet(&p);
        break;
    }
    case stepQueryTempoToUse:
    {
        const ParamSetRequest p{controllersBlock, tempoToUseParam, 0, 0};
        t = sendParamSet(&p);
        break;
    }
    case stepSetTempoToUse:
    {
        const auto& a = r.argsOrDefault<SetTempoToUseArgs>();
        const ParamSetRequest p{a.blockId, (uint16_t) a.paramId, a.value, 1};
        t = sendParamSet(&p);
        break;
    }
    case stepGetPositon:
        t = sendStepMessage(SYSEX_GET_POSITION, {}, 1);
        break;
    case stepMuteOutputs:
    {
        // 0 mutes; a run without a record sends 0 too.
        const auto* mute = r.argsAs<MuteOutputsArgs>();
        t = sendStepMessage(SYSEX_MUTE, {(uint8_t) (mute != nullptr && ! mute->muted ? 1 : 0)}, 1);
        break;
    }
    case stepDeleteCab:
    {
        std::vector<uint8_t> payload;
        appendSeptet14(payload, 0); // no request names a cab yet: the first
        t = sendStepMessage(SYSEX_DELETE_CABIR, payload, 1);
        break;
    }
    case stepEditorDisconnect:
        t = sendStepMessage(SYSEX_EDITOR_DISCONNECT, {}, 1);
        break;
    // Returns at once because sendFootswitchGrid has already set pendingTransaction; leaving by
    // break would overwrite it with the null t.
    case stepSetFsgrid:
        sendFootswitchGrid(r);
        return StepOutcome::done;
    case stepLayoutSet:
    {
        // The layout index was fixed when the run started; the record may say "current".
        const auto& a = r.argsOrDefault<SetLayoutArgs>();
        t = sendLayoutMessage({1, (uint8_t) (r.scene & 0xFF), (uint16_t) a.paramId, (uint16_t) a.value});
        break;
    }
    case stepLayoutGet:
        t = sendLayoutMessage({0, (uint8_t) (r.scene & 0xFF), (uint16_t) r.paramId, 0});
        break;
    case stepLayoutGetAll:
        // everyLayoutParam in place of a parameter makes sendLayoutMessage take the reply count
        // from the model.
        t = sendLayoutMessage({0, 0, everyLayoutParam, 0});
        break;
    default:
        break;
    }
    // A kind with no case above stores null here and still reports done.
    r.pendingTransaction = t;
    return StepOutcome::done;
}

void PresetManager::sendFootswitchGrid(PresetStateMachine& r)
{
    r.fsRecordCount = r.fsRecords.size();
    const int n = r.fsRecordCount;

    std::vector<uint8_t> payload;
    payload.push_back((uint8_t) (r.fsGridOp & 0x7F));
    payload.push_back((uint8_t) (n & 0x7F));
    // Each record adds its three values in this fixed order after the operation and count bytes.
    for (const auto& record : r.fsRecords)
    {
        appendSeptet14(payload, record.presetFunction);
        appendSeptet14(payload, record.globalFunction);
        appendSeptet14(payload, record.getModeWord());
    }
    r.pendingTransaction = sendStepMessage(SYSEX_FSGRID, payload, 1);
}

SysExTransaction* PresetManager::sendLayoutMessage(const LayoutRequest& request)
{
    std::vector<uint8_t> payload;
    // SysEx data bytes carry seven bits, so single bytes are masked and wider values are split
    // into septets.
    payload.push_back((uint8_t) (request.operation & 0x7F));
    payload.push_back((uint8_t) (request.layoutIndex & 0x7F));
    appendSeptet14(payload, request.paramId);
    appendSeptet14(payload, request.value);
    // A read of one parameter, or a set, expects one reply. A read of all expects the model's
    // count, such as 152 for model 5 and 16 for model 8.
    const uint64_t expected = request.paramId == everyLayoutParam ? layoutReplies(currentModelId.load()) : 1;
    return sendStepMessage(SYSEX_LAYOUT_SET, payload, expected);
}
