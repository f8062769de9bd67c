/*
 * Turns one step of a request run into the message it sends to the unit, or into local work such
 * as storing a preset name. runConnectionStep chooses by step kind and leaves the transaction in
 * the run's pendingTransaction; the version probe and the query of all names set it themselves. A
 * paste goes another way: its image is checked and readdressed as a whole, then handed to
 * multiMessageSender, which one run at a time can use. The probe keeps its place in probeIndex
 * between steps and publishes the model it tries in currentModelId.
 */
#include "requests/PresetManager.h"

#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "midi/SysExSplitter.h"
#include "midi/SysExFunctions.h"
#include "midi/UserNotifier.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
constexpr uint8_t identityQueryModel = 0x7F;

// Replies to a query of every preset name: one per location the model has.
int64_t presetNameReplies(const FirmwareInfo& firmware)
{
    switch (firmware.model)
    {
    case 3:
        return 384;
    case 5:
    case 10:
        return 128;
    case 6:
    case 7:
        // Compared by major version first, then minor: 14.9 and 15.3 give 512, 15.4 and 16.0 give
        // 768.
        return (firmware.major < 15 || (firmware.major == 15 && firmware.minor < 4)) ? 512 : 768;
    case 8:
    case 16:
    case 17:
    case 18:
        return 512;
    default:
        // Negative, so that queryAllPresetNames sends nothing for a model not listed here.
        return -1;
    }
}

std::vector<uint8_t> locationPayload(const PresetStateMachine& r)
{
    // SysEx data bytes must stay below 0x80, so the location travels as two 7-bit halves, high one
    // first: 300 goes out as 2, 44.
    return {(uint8_t) (r.presetHi & 0x7F), (uint8_t) (r.presetLo & 0x7F)};
}

// The name a rename sends: the run's record's, else the request's own.
const juce::String& nameToSet(const PresetStateMachine& r)
{
    if (const auto* set = r.argsAs<SetNameArgs>())
        return set->name;
    // A manage record without a name is no error: the request's newName is used then.
    if (const auto* manage = r.argsAs<ManagePresetArgs>(); manage != nullptr && manage->name.has_value())
        return *manage->name;
    return r.newName;
}
} // namespace

// A case that breaks out of the switch stores its transaction at the end, and a null one clears
// what the run held before. A case that returns early leaves pendingTransaction to its helper, or
// untouched.
PresetManager::StepOutcome PresetManager::runConnectionStep(PresetStateMachine& r, int32_t kind)
{
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepQueryDeviceModel:
        t = sendStepMessage(SYSEX_WHO_AM_I, {}, 1, identityQueryModel);
        break;
    case stepQueryDeviceVersion:
        probeDeviceVersion(r);
        return StepOutcome::done;
    case stepGetAllPatchNames:
        queryAllPresetNames(r);
        return StepOutcome::done;
    case stepGetCurrentPatchNum:
        t = sendStepMessage(SYSEX_PATCHNUM, {}, 1);
        break;
    case stepGetCurrentSceneNum:
    {
        if (midi == nullptr)
            break;
        // Scene 127 asks for the current scene without changing it.
        const uint8_t scene = 127;
        juce::MidiMessage m;
        buildSetSceneMessage(m, &scene);
        t = sendStepMessage(m, 1);
        break;
    }
    case stepConfigMidiChannel:
        t = sendStepMessage(SYSEX_GET_MIDI_CHANNEL, {}, 1);
        break;
    case stepConfigDisplayOffset:
        t = sendStepMessage(SYSEX_GET_CONFIG, {0x7E, 0x05}, 1);
        break;
    case stepPresetQueryGrid:
        t = sendStepMessage(SYSEX_GET_GRID, {}, 1);
        break;
    case stepPresetQueryCpuUsage:
        t = sendStepMessage(SYSEX_CPU_LOAD, {}, 1);
        break;
    case stepPresetQueryStates:
        // The current scene, then the status words.
        t = sendStepMessage(SYSEX_QUERY_STATES, {}, 2);
        break;
    case stepPresetQueryFlags:
        t = sendStepMessage(SYSEX_GET_FLAGS, {}, 1);
        break;
    case stepPresetQueryName:
        t = sendStepMessage(SYSEX_QUERY_NAME, {}, 1);
        break;
    case stepPresetStoreName:
        storeEditBufferName(r);
        return StepOutcome::done;
    case stepPresetRename:
        t = sendSetName(nameToSet(r));
        break;
    case stepPresetPatchDump:
    {
        auto payload = locationPayload(r);
        // Read once, so that the extra payload byte and the expected count are chosen for the same
        // model.
        const int model = currentModelId.load();
        if (model >= 16)
            payload.push_back(0);
        const int base = MidiProcessing::getDumpBaseCount(model);
        // A model without preset dumps: the count is never reached and the
        // transaction ends by time-out.
        const uint64_t expected = base >= 0 ? (uint64_t) base : std::numeric_limits<uint64_t>::max();
        t = sendStepMessage(SYSEX_PATCH_DUMP, payload, expected);
        break;
    }
    case stepPresetPasteInit:
        return pastePresetImage(r);
    case stepPresetPasteCheck:
        return checkMultiMessagePaste(r, true);
    case stepPresetSave:
        t = sendStepMessage(SYSEX_SAVE_PATCH, locationPayload(r), 1);
        break;
    case stepPresetRecall:
        t = sendStepMessage(SYSEX_RECALL_PATCH, locationPayload(r), 1);
        // Told only when there is a transaction, so that a recall that could not be sent leaves no
        // preset change expected.
        if (t != nullptr)
            midi->setPresetChangeExpected(true);
        break;
    case stepSetEditFlag:
        // Sends back the name held for the edit buffer, so this write is not meant to change the
        // text.
        t = sendSetName(getEditBufferName());
        break;
    case stepWaitPatchnum:
        // Starts the clock once; a repeated step keeps the first start time. The step is done at
        // once, so the waiting itself does not happen here.
        if (r.waitForPresetNumber && r.waitMs != 0 && ! r.waitStarted)
        {
            r.waitStartMs = getMilliClock();
            r.waitStarted = true;
        }
        return StepOutcome::done;
    default:
        break;
    }
    r.pendingTransaction = t;
    return StepOutcome::done;
}

// Once the unit is identified only its own model is asked. Until then the candidates are walked in
// order: with probeIndex 0 and attempts at 2, the next query goes to candidate 1 and attempts
// restarts at 0. The count is only reset here, so it must be raised between calls for the walk to
// advance.
void PresetManager::probeDeviceVersion(PresetStateMachine& r)
{
    int model;
    if (identified != 0)
    {
        model = identifiedModel;
    }
    else
    {
        // Two attempts per candidate, then the next one.
        if (r.attempts >= 2)
        {
            ++probeIndex;
            r.attempts = 0;
        }
        if (probeIndex < 0 || probeIndex >= supportedDevices.size())
            return; // every candidate tried: the step moves on without a transaction
        model = supportedDevices[probeIndex]->model;
    }
    // Set before the query goes out, so a candidate's model shows here even if it never answers.
    currentModelId = (uint8_t) model;
    r.pendingTransaction = sendStepMessage(SYSEX_QUERY_VERSION, {}, 1, model);
}

void PresetManager::queryAllPresetNames(PresetStateMachine& r)
{
    const int64_t replies = presetNameReplies(firmware);
    if (replies < 0)
        return;
    // One query and one transaction cover all names; for model 3 it completes at the 384th reply.
    r.pendingTransaction = sendStepMessage(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, (uint64_t) replies);
}

juce::String PresetManager::getEditBufferName() const
{
    return ByteReader(presetName, sizeof(presetName)).latin1Text(0, PresetNameEntry::nameSize);
}

// Changes only the local name list and sends nothing to the unit.
void PresetManager::storeEditBufferName(PresetStateMachine& r)
{
    // The reverse of the 7-bit split: halves 2 and 5 give location 261.
    const int location = r.presetHi * 128 + r.presetLo;
    if (location >= presetNames.size())
        return;
    auto entry = presetNames[location];
    int length = 0;
    while (length < PresetNameEntry::nameSize && presetName[length] != 0)
        ++length;
    // The whole field is cleared first: "Clean" copied over "Crunch Lead" would otherwise read
    // "Cleanh Lead".
    std::fill(std::begin(entry.name), std::end(entry.name), (uint8_t) 0);
    std::copy(presetName, presetName + length, entry.name);
    presetNames.set(location, entry);
}

bool PresetManager::multiMessageSenderBusy() const
{
    const int state = multiMessageSender.getState();
    return state == SysExMultiMsgTimer::running || state == SysExMultiMsgTimer::runningToo;
}

// Prepares the image in r.presetImage itself, in a fixed order: convert it for the connected
// model, point it at the edit buffer, check each piece, then start the sender. Any refusal comes
// before the first byte is sent.
PresetManager::StepOutcome PresetManager::pastePresetImage(PresetStateMachine& r)
{
    // The sender is shared, so a paste must not load it while an earlier transfer is still
    // running.
    if (multiMessageSenderBusy())
        return StepOutcome::waiting;

    const auto fail = [this, &r](const char* text)
    {
        userNotifier().warn("Paste Preset", text);
        // Renaming and saving now would keep the location's old content
        // under the new name and call that done.
        if (&r == requests[requestManagePreset])
        {
            // The run is ended here, and waiting keeps it from being taken on to its next step as
            // if the paste had worked.
            endRequest(r, RequestState::timedOut, stepPresetPasteInit);
            return StepOutcome::waiting;
        }
        return StepOutcome::done;
    };
    static const char* const convertError = "Error: Unable to convert data for paste operation.";
    static const char* const addressError = "Error: Unable to set destination preset number for paste operation.";

    {
        const ByteReader image(r.presetImage);
        if (! hasOurHeader(image))
            return fail(convertError);

        const uint8_t imageModel = image.u8(4);
        const uint8_t connected = firmware.model;
        const bool kr5Pair = connected != imageModel && isKr5Model(connected) && isKr5Model(imageModel);
        if (imageModel != connected && kr5Pair)
        {
            PresetTranslator translator;
            const bool read = translator.readSysEx(r.presetImage, imageModel);
            const uint8_t readAs = translator.getSourceModel();
            if (read && (readAs == 5 || readAs == 10))
            {
                // The two models share one image format: only the model byte changes.
                translator.setDestination(translator.getSourceImage(), connected);
                // The old image is gone from here on, so a failed write has to refuse the paste.
                r.presetImage.reset();
                if (! translator.writeSysEx(r.presetImage))
                    return fail(convertError);
            }
        }
        else if (imageModel != connected && connected != 5 && connected != 10)
        {
            return fail(convertError);
        }
    }

    // Into the edit buffer, whatever location the image was saved from.
    {
        const ByteReader image(r.presetImage);
        // The size is tested first because byte 5 exists only from six bytes up.
        if (image.size() < 6 || image.u8(5) != SYSEX_PATCH_START)
            return fail(addressError);

        PatchHeader header;
        const auto first = firstFrameOf(r.presetImage);
        if (! decodePatchStart(first, header))
            return fail(addressError);
        // In a patch start this pair means the edit buffer; in queryAllPresetNames the same two
        // bytes ask for every location.
        header.locationHigh = 0x7F;
        header.locationLow = 0x7F;
        juce::MidiMessage rebuilt;
        if (! buildPatchStartMessage(rebuilt, header))
            return fail(addressError);
        // A first frame cut short has lost part of its word count: the unit
        // would be told a size the frames after it do not have.
        if (first.getRawDataSize() < rebuilt.getRawDataSize())
            return fail(convertError);
        // Only the first frame carries the destination, so the frames after it stay as they were.
        r.presetImage = withFirstFrame(r.presetImage, rebuilt);
    }

    // The sender passes the file's pieces on as it cuts them: a file whose
    // pieces are not each one whole frame is refused, not sent in part.
    {
        // A dry run with the same bytes and model that the sender is given below.
        SysExSplitter pieces;
        pieces.load(static_cast<const uint8_t*>(r.presetImage.getData()), (int) r.presetImage.getSize(),
                    firmware.model);
        juce::MemoryBlock piece;
        while (pieces.next(piece))
        {
            if (! isWholeFrameOfOurs(static_cast<const uint8_t*>(piece.getData()), piece.getSize()))
                return fail(convertError);
            piece.reset();
        }
    }

    if (r.presetImage.getSize() > 0)
    {
        multiMessageSender.load(static_cast<const uint8_t*>(r.presetImage.getData()), (int) r.presetImage.getSize(),
                                firmware.model);
        multiMessageSender.start();
        r.multiMessageStarted = true;
        if (midi != nullptr)
            midi->setPresetChangeExpected(true);
    }
    // Done means the transfer was started, not that it has finished.
    return StepOutcome::done;
}
