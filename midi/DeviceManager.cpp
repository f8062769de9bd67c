/*
 * Answers questions from the stored state of the unit and sends it requests. Each sender builds
 * one message and passes through sendRequest to submitTransaction, which puts the transaction on
 * the decode queue and then gives it to the engine. The getters work on the preset number, grid,
 * status words and cabinet names held in the members, and fall back to a neutral result or leave
 * their outputs alone when the data is absent. Block lookups go through the status words, whose
 * high bits hold the block's state.
 */
#include "midi/DeviceManager.h"

#include "midi/MessageThreadCheck.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/TextUtils.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"

#include <memory>

namespace
{

// Status words carry only the low 8 bits of the block id.
bool statusWordIsFor(uint32_t word, uint16_t blockId)
{
    // The id is compared whole, so an id above 255 matches no word.
    return (word & 0xFF) == blockId;
}
} // namespace

DeviceManager::DeviceManager()
    : midi(MidiProcessing::getInstance()), effects(Kr5EffectManager::getInstance()),
      config(Kr5GlobalConfiguration::getInstance())
{
}

DeviceManager::DeviceManager(MidiProcessing* engine, Kr5EffectManager* effectModel, Kr5GlobalConfiguration* settings)
    : midi(engine), effects(effectModel), config(settings)
{
}

DeviceManager::~DeviceManager()
{
    // Whatever their flags: nobody else can reach a transaction still queued here.
    for (auto* t : transactions)
        std::unique_ptr<SysExTransaction> owned(t);
    transactions.clear();
}

bool DeviceManager::getPresetNumber(int16_t& number, int16_t& scene)
{
    const juce::ScopedLock sl(presetLock);
    // -1 is the value before any preset is known; number and scene then keep what the caller had
    // in them.
    if (presetNumber == -1)
        return false;
    number = (int16_t) presetNumber;
    scene = (int16_t) currentScene;
    return true;
}

bool DeviceManager::getBankAndProgram(int32_t& bank, int32_t& program)
{
    const juce::ScopedLock sl(presetLock);
    if (presetNumber < 0)
        return false;
    // Preset 300 is bank 2, program 44.
    bank = presetNumber / 128;
    program = presetNumber % 128;
    return true;
}

void DeviceManager::buildCellList(BlockCellList& list)
{
    // The two lists run in parallel, one entry per cell. While their sizes differ they cannot be
    // paired, and list keeps its old content.
    if (gridBlockIds.size() != gridRouting.size())
        return;
    list.cells.clearQuick();
    list.fixedBlockIds.clearQuick();
    // Routing fills the high half and the block id the low half: routing 2 with block 106 gives
    // 0x0002006A.
    for (size_t i = 0; i < gridBlockIds.size(); ++i)
        list.cells.add(((uint32_t) (uint16_t) gridRouting[i] << 16) | gridBlockIds[i]);
}

uint16_t DeviceManager::getFactoryCabCount()
{
    return systemInfo.known ? systemInfo.words[1] : (uint16_t) 0;
}

uint16_t DeviceManager::getCabSlotCount()
{
    // The sum is cut to 16 bits here, while getCabSlotTotal keeps it whole: 40000 and 30000 give
    // 4464 here and 70000 there.
    return systemInfo.known ? (uint16_t) (systemInfo.words[1] + systemInfo.words[2]) : (uint16_t) 0;
}

int32_t DeviceManager::getCabSlotTotal()
{
    return systemInfo.known ? (int32_t) systemInfo.words[1] + (int32_t) systemInfo.words[2] : 0;
}

void DeviceManager::onPresetChanged(const int16_t location[2])
{
    // The high 7-bit byte comes first, so {2, 44} is preset 300.
    presetNumber = location[0] * 128 + location[1];
    currentScene = 0;
}

void DeviceManager::addSupportedDevice(const SupportedDevice& device)
{
    // The array owns a copy, so the caller's object need not outlive the call.
    supportedDevices.add(new SupportedDevice(device));
}

void DeviceManager::submitTransaction(SysExTransaction* transaction)
{
    checkMessageThread("DeviceManager::submitTransaction");
    if (transaction == nullptr)
        return;
    // Queued before the engine sees it, and also when there is no engine; what is still here at
    // the end is deleted by the destructor.
    transactions.push_back(transaction);
    if (midi != nullptr)
        midi->submitTransaction(transaction);
}

SysExTransaction* DeviceManager::queueRequest(int function, const std::vector<uint8_t>& payload, uint64_t expected,
                                              bool stepOwned)
{
    if (midi == nullptr)
        return nullptr;
    return sendRequest(buildSysExMessage(function, payload, currentModelId.load()), expected, stepOwned);
}

SysExTransaction* DeviceManager::sendRequest(const juce::MidiMessage& message, uint64_t expected, bool stepOwned)
{
    if (midi == nullptr)
        return nullptr;
    // Without release the transaction would be deleted at the end of this statement, while the
    // queue and the engine go on using the pointer.
    auto* raw = makeTransaction(message, expected, stepOwned ? SysExTransaction::stepOwned : 0).release();
    submitTransaction(raw);
    return raw;
}

SysExTransaction* DeviceManager::sendPlaceEffect(int32_t cell, uint16_t blockId)
{
    std::vector<uint8_t> payload;
    appendSeptet14(payload, blockId);
    payload.push_back((uint8_t) (cell & 0x7F));
    return queueRequest(SYSEX_PLACE_EFFECT, payload, 1, true);
}

SysExTransaction* DeviceManager::sendSetDefaults(uint16_t blockId)
{
    std::vector<uint8_t> payload;
    appendSeptet14(payload, blockId);
    return queueRequest(SYSEX_SET_DEFAULTS, payload, 1, true);
}

SysExTransaction* DeviceManager::sendSetName(const juce::String& name)
{
    // Filling with spaces first pads a short name to the full 32 bytes, and a longer one is cut.
    // Each character keeps its low 7 bits, so U+00E9 is sent as 0x69, the letter i.
    std::vector<uint8_t> payload(PresetNameEntry::nameSize, 0x20);
    const int n = juce::jmin(name.length(), PresetNameEntry::nameSize);
    for (int i = 0; i < n; ++i)
        payload[(size_t) i] = (uint8_t) (name[i] & 0x7F);
    return queueRequest(SYSEX_SET_NAME, payload, 1, true);
}

SysExTransaction* DeviceManager::sendParamDump(uint16_t blockId)
{
    std::vector<uint8_t> payload;
    appendSeptet14(payload, blockId);
    // Three replies are expected here; ReplySet::isAccepted wants exactly the number given.
    return queueRequest(SYSEX_PARAM_DUMP, payload, 3, true);
}

SysExTransaction* DeviceManager::sendParamSet(const ParamSetRequest* request)
{
    if (midi == nullptr || request == nullptr)
        return nullptr;
    juce::MidiMessage m;
    buildParamSetMessage(m, request);
    return sendRequest(m, 1, true);
}

SysExTransaction* DeviceManager::sendXY(const XyRecord* record)
{
    if (record == nullptr)
        return nullptr;
    std::vector<uint8_t> payload;
    appendSeptet14(payload, record->blockId);
    payload.push_back((uint8_t) (record->state & 0x7F));
    payload.push_back((uint8_t) (record->flag & 0x7F));
    return queueRequest(SYSEX_XY, payload, 1, true);
}

SysExTransaction* DeviceManager::sendSetScene(int32_t scene)
{
    if (midi == nullptr)
        return nullptr;
    const uint8_t sceneByte = (uint8_t) scene;
    juce::MidiMessage m;
    buildSetSceneMessage(m, &sceneByte);
    // The unit answers a scene change with a resync that is no news to us. Set
    // before submitting, so the request cannot settle before the flag exists.
    midi->ignoreNextResync();
    return sendRequest(m, 1, true);
}

SysExTransaction* DeviceManager::sendModifierSet(const ModifierChange* change)
{
    if (change == nullptr)
        return nullptr;
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint16_t) change->blockId);
    appendSeptet14(payload, (uint16_t) change->paramId);
    appendSeptet14(payload, (uint16_t) change->attribute);
    // The value needs the wider field: cast to 16 bits, -1 becomes 65535, which fits 21 bits but
    // not 14.
    appendSeptet21(payload, (uint16_t) change->value);
    payload.push_back((uint8_t) (change->operation & 0x7F));
    return queueRequest(SYSEX_MODIFIER_SET, payload, 1, true);
}

SysExTransaction* DeviceManager::sendModifier(const ModifierRecord* record)
{
    if (record == nullptr)
        return nullptr;
    // A count the record cannot hold has no message to send: refuse it here
    // rather than queue a request the unit can never answer.
    if (record->valueCount < 0 || record->valueCount > ModifierRecord::maxValues)
        return nullptr;
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint32_t) record->blockId & 0x3FFF);
    payload.push_back((uint8_t) (record->valueCount & 0x7F));
    for (int i = 0; i < record->valueCount; ++i)
        appendSeptet21(payload, (uint32_t) record->values[i]);
    return queueRequest(SYSEX_MODIFIER, payload, 1, true);
}

void DeviceManager::sendBroadcastModifier(int32_t on, int32_t index)
{
    std::vector<uint8_t> payload;
    payload.push_back((uint8_t) (on & 0xFF));
    payload.push_back((uint8_t) (index & 0x7F));
    // Nobody waits for this one: the dispatcher deletes it after decoding.
    queueRequest(SYSEX_BROADCAST_MODIFIER, payload, 1, false);
}

// Both arrays are appended to and not cleared, so the caller passes empty ones to get this cell's
// connections alone. An index outside the list adds nothing.
void DeviceManager::getCellConnections(int32_t cell, juce::Array<uint8_t>& sources, juce::Array<uint8_t>& destinations)
{
    const int count = cells.cells.size();
    if (cell < 0 || cell >= count)
        return;
    const int column = cell % 4;
    const int row = cell / 4;
    // Reads an index outside the list as no routing, so the tests below need no range check for
    // the access.
    auto routingAt = [this, count](int index) -> uint32_t
    { return index >= 0 && index < count ? BlockCellList::routingOf(cells.cells[index]) : 0u; };

    if (column >= 1 && column <= 3)
    {
        const uint32_t routing = routingAt(cell);
        if (routing & 1)
            sources.add((uint8_t) (column - 1));
        if (routing & 2)
            sources.add((uint8_t) (column + 3));
        if (routing & 4)
            sources.add(255);
        if (routing & 8)
            sources.add(255);
        if (column == 3)
            return;
    }
    const int n = column + 1;
    if (n < count && ((routingAt(n) >> row) & 1) != 0)
        destinations.add((uint8_t) n);
    if (n + 4 < count && ((routingAt(n + 4) >> row) & 1) != 0)
        destinations.add((uint8_t) (n + 4));
}

// Bit 24 of the block's status word is the result and bit 31 goes to flag: 0x8100006A means block
// 106 is engaged with the flag set. Without a word for the block the answer is false. The flag is
// cleared first, so the early returns leave it false.
bool DeviceManager::isEffectEngaged(uint16_t blockId, bool* flag)
{
    if (flag != nullptr)
        *flag = false;
    if (! isKr5Model(firmware.model))
        return true;
    switch (lookupBlockType(blockId))
    {
    // These types count as engaged without a look at the status words.
    case BLOCKTYPE_FEEDBACK_SEND:
    case BLOCKTYPE_INPUT_NOISEGATE:
    case BLOCKTYPE_OUTPUT_MIXER:
    case BLOCKTYPE_CONTROLLERS:
        return true;
    default:
        break;
    }
    for (const auto word : statusWords)
    {
        if (statusWordIsFor(word, blockId))
        {
            if (flag != nullptr)
                *flag = (word >> 31) != 0;
            return ((word >> 24) & 1) != 0;
        }
    }
    return false;
}

void DeviceManager::getPresetNameList(juce::StringArray& out)
{
    // What each location holds: the edit buffer is no location, and an
    // auditioned or edited preset there is not what the current one stores.
    for (int i = 0; i < presetNames.size(); ++i)
    {
        const uint8_t* name = presetNames.getReference(i).name;
        // The length is passed because a name that fills all 32 bytes has no ending NUL.
        out.add(ByteReader(name, PresetNameEntry::nameSize).latin1Text(0, PresetNameEntry::nameSize));
    }
}

// The index runs through factory, user and scratch names in turn. With 100, 50 and 4 names and 100
// factory cabinets reported, index 0 is F001, 120 is U021 and 152 is S003. An index without an
// entry leaves number and name unchanged.
void DeviceManager::getCabName(int32_t index, juce::String& number, juce::String& name)
{
    const int32_t f = getFactoryCabCount();
    const int32_t a = factoryCabNames.size();
    const int32_t b = userCabNames.size();
    const int32_t c = scratchCabNames.size();
    if (index < 0 || index >= a + b + c)
        return;

    const CabNameEntry* entry = nullptr;
    bool titleCase = index < f;
    if (index < a)
    {
        entry = &factoryCabNames.getReference(index);
        number = juce::String::formatted("F%.3d", index + 1);
    }
    else if (index < a + b)
    {
        // Counts from the reported number of factory cabinets, which can differ from the number of
        // names held; the range check keeps such a mismatch from reading outside the list. It also
        // turns away an index below f, so user names keep their own case.
        const int32_t k = index - f;
        if (k < 0 || k >= b)
            return;
        entry = &userCabNames.getReference(k);
        number = juce::String::formatted("U%.3d", k + 1);
    }
    else
    {
        const int32_t k = index - (a + b);
        entry = &scratchCabNames.getReference(k);
        number = juce::String::formatted("S%.3d", k + 1);
        titleCase = true;
    }

    auto text = ByteReader(entry->name, sizeof(entry->name)).latin1Text(0, sizeof(entry->name)).trim();
    // A name of spaces alone is empty after trimming and gets this placeholder.
    if (text.isEmpty())
        text = "EMPTY";
    else if (titleCase)
        toTitleCase(text);
    name = text;
}

// Without an effect model both outputs stay as they were. Otherwise they start at -1, and stay
// there for a block that is not on the grid.
void DeviceManager::getCabTypeValues(uint16_t blockId, int32_t& first, int32_t& second)
{
    if (effects == nullptr)
        return;
    first = -1;
    second = -1;
    bool placed = false;
    for (const auto word : cells.cells)
        placed = placed || BlockCellList::blockIdOf(word) == blockId;
    if (! placed)
        return;

    const int set = getValueSetOf(blockId);
    ParamReply value;
    if (effects->getParameterValue(blockId, 0, set, value))
        first = value.value;
    ParamReply mode;
    // The second value is read only when the text of parameter 12 contains "stereo", in lower
    // case. Reusing value is fine because first has already been copied from it.
    if (effects->getParameterValue(blockId, 12, set, mode) && mode.text.contains("stereo") &&
        effects->getParameterValue(blockId, 2, set, value))
        second = value.value;
}

int DeviceManager::getValueSetOf(uint16_t blockId) const
{
    if (! isBlockIdValid(blockId))
        return 0;
    for (const auto word : statusWords)
        if (statusWordIsFor(word, blockId))
            return (word & (1u << 25)) != 0 ? 0 : 1;
    return 0;
}

juce::String DeviceManager::describeTimeOut(int function, int received, uint64_t expected)
{
    // A function without a row in the table leaves its name empty; the counts still appear.
    return "DeviceManager: Message timed out for opCode: " + lookupCodeText(SysExFunctionNames, function) + ". Recvd " +
           juce::String(received) + ", expected " + juce::String((juce::int64) expected);
}
