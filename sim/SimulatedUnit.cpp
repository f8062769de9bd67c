/*
 * Plays the device end of a SysEx conversation: it keeps stored presets, an edit buffer and a
 * current scene, and answers requests from them. receive takes a message, handle changes the state
 * and collects replies, applyFaults drops, delays or damages them by rule, and send passes on the
 * rest. Delayed messages wait in a queue until receive or pump is called again. One re-entrant
 * lock guards the state and is let go before the sender runs. imageOf and presetFromImage turn a
 * preset into its dump image and back, and must agree word for word.
 */
#include "sim/SimulatedUnit.h"

#include "midi/ByteReader.h"
#include "midi/MilliClock.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/BlockTypeTable.h"
#include "sim/SimParameterCatalogue.h"

namespace
{
constexpr int identityModel = 0x7F;
// In a dump this number, 16383, means the edit buffer; in a name query it asks for the names of
// all presets.
constexpr int locationEditBuffer = 0x7F * 128 + 0x7F;
constexpr int imageWords = SimulatedUnit::imageBytes / 2;

// Blocks every preset has besides those on the grid: the footswitches, input,
// outputs and controllers, the looper behind its own tab, and the per-preset
// MIDI and relay functions the footswitches fire.
constexpr int fixedBlocks[] = {
    1, inputBlockId, firstOutputBlockId, secondOutputBlockId, controllersBlockId, 169, 171, 172, 174, 175};

// Where the image keeps what this unit needs beyond the name (word offsets).
// Parameter values go in one run per block that has any: a word with the
// block id in its low byte and the parameter count in its high byte, then the
// X values, then the Y values. Runs fill the space up to the footswitches.
constexpr int imageMagicWord = 34;
// An image without this word counts as foreign: presetFromImage reads its name and nothing else,
// and imageOf changes its name and nothing else.
constexpr uint16_t imageMagic = 0x4B36;
constexpr int imageGridWord = 35;
constexpr int imageRoutingWord = 43;
constexpr int imageStatesWord = 51;
constexpr int imageRunCountWord = 59;
constexpr int imageRunsWord = 60;
// The tail is laid out backwards from the end of the image: modifiers last, layouts before them,
// then three words for each footswitch. Raising one of these counts leaves less room for the value
// runs.
constexpr int imageModifiersWord = imageWords - SimulatedUnit::modifierCount * SimulatedUnit::modifierAttributes;
constexpr int imageLayoutsWord = imageModifiersWord - SimulatedUnit::layoutCount * SimulatedUnit::layoutParamCount;
constexpr int imageFootswitchesWord = imageLayoutsWord - SimulatedUnit::footswitchCount * 3;

// A pasted preset or block arrives in at most this many frames; a longer
// frame than a full data frame is not one of them.
constexpr int maxDumpFrames = imageWords / 64 + 2;
// With 64 words at three bytes each this comes to 202 bytes.
constexpr int maxDumpFrameBytes = 8 + 2 + 64 * 3;

// The size is tested first, so handle can read the model, function and checksum of a frame that
// passes.
bool isSysExOf(const ByteReader& r)
{
    return r.size() >= kSysExMinFrameSize && hasOurHeader(r);
}

uint16_t wordAt(const juce::MemoryBlock& image, int word)
{
    return ByteReader(image).le16((int64_t) word * 2);
}

// A word that would end past the image is not written. The low byte goes first, to match wordAt:
// 0x0100 is stored as 00 01.
void setWord(juce::MemoryBlock& image, int word, uint16_t value)
{
    if ((size_t) (word * 2 + 1) >= image.getSize())
        return;
    auto* p = static_cast<uint8_t*>(image.getData()) + word * 2;
    p[0] = (uint8_t) (value & 0xFF);
    p[1] = (uint8_t) (value >> 8);
}

// Stops at the first zero or after 32 characters, as the array need not have an end mark. The trim
// takes off the spaces setName pads with.
juce::String nameOf(const std::array<char, 32>& name)
{
    juce::String s;
    for (char c : name)
    {
        if (c == 0)
            break;
        s += (juce::juce_wchar)(uint8_t) c;
    }
    return s.trimEnd();
}

// Fills all 32 places, cutting longer text and padding shorter text, so nothing of an earlier name
// is left. The mask keeps to seven bits, as SysEx data must.
void setName(std::array<char, 32>& name, const juce::String& text)
{
    for (int i = 0; i < 32; ++i)
        name[(size_t) i] = i < text.length() ? (char) (text[i] & 0x7F) : ' ';
}

// How the unit sends a status word: its four bytes in reverse order.
uint32_t reverseBytes(uint32_t v)
{
    // The word 0x03000085 becomes 0x85000003, which brings the block id to the top byte.
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
} // namespace

//==============================================================================
SimulatedUnit::SimulatedUnit() : SimulatedUnit(defaultConfig()) {}

// The same seed and the same traffic give the same chance faults, since all random numbers come
// from this one generator.
SimulatedUnit::SimulatedUnit(const Config& c) : config(c), random((juce::int64) c.seed)
{
    for (int i = 0; i < presetCount; ++i)
        presets[(size_t) i] = makeFactoryPreset(i);
    // Starts as if preset 0 had been recalled. The edit buffer is a copy, so edits leave the
    // stored preset alone until a save.
    editBufferPreset = presets[0];
}

SimulatedUnit::~SimulatedUnit() = default;

void SimulatedUnit::setSender(Sender s)
{
    const juce::ScopedLock sl(lock);
    sender = std::move(s);
}

// The location alone decides the content. Location 9, for example, takes style 1 and number 2,
// hence "Crunch 2", begins with blocks 100 and 122, and has neither a parallel block nor a
// modifier.
SimulatedUnit::Preset SimulatedUnit::makeFactoryPreset(int location) const
{
    static const char* const styles[] = {"Clean", "Crunch", "Lead", "Ambient", "Funk", "Blues", "Metal", "Jazz"};
    Preset p;
    setName(p.name, juce::String(styles[location % 8]) + " " + juce::String(location / 8 + 1));

    // A plausible chain on row 0, fed from the input; some presets add a
    // parallel block on row 1.
    p.grid = {(uint16_t) (location % 2 == 0 ? 133 : 100),
              (uint16_t) (location % 3 == 0 ? 122 : 116),
              112,
              110,
              0,
              (uint16_t) (location % 4 == 0 ? 118 : 0),
              0,
              0};
    // Cell 5 gets a feed only when a block sits there, so an empty cell carries no routing.
    p.routing = {4, 1, 1, 1, 0, (uint16_t) (p.grid[5] != 0 ? 1 : 0), 0, 0};
    for (int cell = 0; cell < gridCells; ++cell)
    {
        const int id = p.grid[(size_t) cell];
        if (id == 0)
            continue;
        auto& scenes = p.blockStates[id];
        for (int s = 0; s < sceneCount; ++s)
        {
            // Cell 3 is bypassed in odd scenes and block 112 moves to Y from scene 4 on, counting
            // from 0, so a scene change shows in the states.
            scenes[(size_t) s].engaged = ! (cell == 3 && s % 2 == 1);
            scenes[(size_t) s].onX = ! (id == 112 && s >= 4);
        }
    }
    if (location % 5 == 0)
    {
        auto& m = p.modifiers[0];
        // The defaults have to come first, as this loop also writes the three attributes set after
        // it.
        for (int a = 0; a < modifierAttributes; ++a)
            m.attributes[(size_t) a] = getSimModifierAttributeDef(a).defaultValue;
        m.attributes[0] = 3;
        m.attributes[modEffectId] = p.grid[0];
        m.attributes[modParam] = 1;
    }
    // The block of cell e goes to slot e + 1, and slot 0 is left as it is.
    for (int l = 0; l < layoutCount; ++l)
        for (int e = 0; e < gridCells; ++e)
            p.layouts[(size_t) l][(size_t) e + 1] = p.grid[(size_t) e];
    // Footswitch 2, for example, gets the words 186, 0 and 256.
    for (int f = 0; f < footswitchCount; ++f)
        p.footswitches[(size_t) f] = {(uint16_t) (184 + f), 0, (uint16_t) (1 << 8)};
    return p;
}

//==============================================================================
const SimulatedUnit::Preset& SimulatedUnit::presetAt(int location) const
{
    // A location out of range means the edit buffer. getPresetName, getPresetImage and
    // getPresetDump rely on this.
    if (juce::isPositiveAndBelow(location, presetCount))
        return presets[(size_t) location];
    return editBufferPreset;
}

bool SimulatedUnit::hasBlock(const Preset& p, int blockId) const
{
    // Zero marks an empty grid cell, so without this test a preset with a gap would seem to hold a
    // block 0.
    if (blockId == 0)
        return false;
    for (int id : fixedBlocks)
        if (id == blockId)
            return true;
    for (auto id : p.grid)
        if (id == blockId)
            return true;
    return false;
}

// X is 0 and Y is 1, as set for the current scene, so reads and writes of a parameter follow the
// scene. A block with no recorded state counts as X.
int SimulatedUnit::channelOf(const Preset& p, int blockId) const
{
    auto it = p.blockStates.find(blockId);
    if (it == p.blockStates.end())
        return 0;
    return it->second[(size_t) currentScene].onX ? 0 : 1;
}

uint16_t SimulatedUnit::valueOf(const Preset& p, int blockId, int paramId) const
{
    // The engage state is kept per scene and not among the values, and it reads inverted: 0 is
    // engaged, 1 bypassed. A block with no recorded state reads as engaged.
    if (paramId == kSimEngageParam)
    {
        auto it = p.blockStates.find(blockId);
        return (it != p.blockStates.end() && ! it->second[(size_t) currentScene].engaged) ? 1 : 0;
    }
    return channelValueOf(p, blockId, paramId, channelOf(p, blockId));
}

uint16_t SimulatedUnit::channelValueOf(const Preset& p, int blockId, int paramId, int channel) const
{
    // values holds the parameters that were written or came with an image; the others read as
    // their catalogue default.
    auto it = p.values.find({blockId, paramId});
    if (it != p.values.end())
        return it->second[(size_t) (channel != 0 ? 1 : 0)];
    return getSimParamDef(blockId, paramId).defaultValue;
}

void SimulatedUnit::writeValue(Preset& p, int blockId, int paramId, uint32_t value)
{
    const auto def = getSimParamDef(blockId, paramId);
    // Limited before it is stored, so a reply built afterwards shows what the unit accepted and
    // not what was asked for.
    const auto v = limitSimParamValue(def, value);
    if (paramId == kSimEngageParam)
    {
        auto it = p.blockStates.find(blockId);
        // An existing entry is changed but none is created, so no state turns up for a block that
        // has none.
        if (it != p.blockStates.end())
            it->second[(size_t) currentScene].engaged = v == 0;
    }
    else
    {
        auto it = p.values.find({blockId, paramId});
        // The first write fills both channels with the default, so the channel not written to
        // reads as it did before.
        if (it == p.values.end())
            it = p.values.insert({{blockId, paramId}, {def.defaultValue, def.defaultValue}}).first;
        it->second[(size_t) channelOf(p, blockId)] = v;
    }
    p.edited = true;
}

//==============================================================================
juce::MidiMessage SimulatedUnit::frame(int function, const std::vector<uint8_t>& payload) const
{
    return buildSysExMessage(function, payload, config.model);
}

juce::MidiMessage SimulatedUnit::status(int function, int result) const
{
    // A SysEx data byte must stay below 0x80, hence the masks.
    return frame(SYSEX_STATUS_MSG, {(uint8_t) (function & 0x7F), (uint8_t) (result & 0x7F)});
}

juce::MidiMessage SimulatedUnit::paramReply(int blockId, int paramId) const
{
    return frame(SYSEX_PARAM_SET, paramPayload(blockId, paramId));
}

// The layout of a parameter value, shared by parameter sets and dumps.
std::vector<uint8_t> SimulatedUnit::paramPayload(int blockId, int paramId) const
{
    // Block and parameter take two septets each and the value three, as 16 bits do not fit in two.
    // With the position and four zero bytes the text starts at offset 12 of the payload, and a
    // zero closes it.
    const auto def = getSimParamDef(blockId, paramId);
    const auto value = valueOf(current(), blockId, paramId);
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint32_t) blockId);
    appendSeptet14(payload, (uint32_t) paramId);
    appendSeptets(payload, value, 3);
    payload.push_back(simParamPosition(def, value));
    appendSeptet14(payload, 0);
    appendSeptet14(payload, 0);
    const auto text = formatSimParamValue(def, value);
    for (int i = 0; i < text.length(); ++i)
        payload.push_back((uint8_t) (text[i] & 0x7F));
    payload.push_back(0);
    return payload;
}

juce::MidiMessage SimulatedUnit::statesFrame() const
{
    // The status words come without a checksum: F0, header, 5 septets per
    // word, F7.
    std::vector<uint8_t> bytes = {0xF0,
                                  kSysExManufacturer[0],
                                  kSysExManufacturer[1],
                                  kSysExManufacturer[2],
                                  (uint8_t) config.model,
                                  SYSEX_QUERY_STATES};
    const auto& p = current();
    // Empty cells send nothing, so a word's position does not tell its cell; the id inside the
    // word says which block it is for.
    for (auto id : p.grid)
    {
        if (id == 0)
            continue;
        auto it = p.blockStates.find(id);
        const bool engaged = it == p.blockStates.end() || it->second[(size_t) currentScene].engaged;
        const bool onX = it == p.blockStates.end() || it->second[(size_t) currentScene].onX;
        // Bit 24 is engaged and bit 25 is X, both for the current scene. Block 133, engaged and on
        // X, gives 0x03000085.
        const uint32_t word = (uint32_t) (id & 0xFF) | (engaged ? 1u << 24 : 0u) | (onX ? 1u << 25 : 0u);
        appendSeptet32(bytes, reverseBytes(word));
    }
    bytes.push_back(0xF7);
    return juce::MidiMessage(bytes.data(), (int) bytes.size());
}

//==============================================================================
juce::MemoryBlock SimulatedUnit::imageOf(const Preset& p) const
{
    // A stored image keeps what the model does not interpret; only what it
    // does is written over it.
    const bool raw = p.rawImage.size() == (size_t) imageBytes;
    juce::MemoryBlock image((size_t) imageBytes, true);
    if (raw)
        image.copyFrom(p.rawImage.data(), 0, p.rawImage.size());
    // The name takes words 2 to 33, one character a word. It is written before the test below, so
    // a new name reaches a foreign image too.
    for (int i = 0; i < 32; ++i)
        setWord(image, 2 + i, (uint8_t) p.name[(size_t) i]);
    // A foreign image may hold anything where this layout puts the grid and the values, so those
    // words are left as they are.
    if (raw && wordAt(image, imageMagicWord) != imageMagic)
        return image;
    setWord(image, 0, 0x0100);
    setWord(image, imageMagicWord, imageMagic);
    for (int c = 0; c < gridCells; ++c)
    {
        setWord(image, imageGridWord + c, p.grid[(size_t) c]);
        setWord(image, imageRoutingWord + c, p.routing[(size_t) c]);
        // Engaged flags fill the low byte and X flags the high byte, one bit per scene. Engaged in
        // scenes 0 and 2 and on X in scenes 0 to 3 gives 0x0F05.
        uint16_t states = 0;
        auto it = p.blockStates.find(p.grid[(size_t) c]);
        for (int s = 0; s < sceneCount && it != p.blockStates.end(); ++s)
            states |= (uint16_t) ((it->second[(size_t) s].engaged ? 1 : 0) << s | (it->second[(size_t) s].onX ? 1 : 0)
                                                                                      << (s + 8));
        setWord(image, imageStatesWord + c, states);
    }

    // Values exist only for parameters a block has (isParamOf), and only the
    // blocks of the preset are stored, so every block fits a run: the space
    // holds a full grid of the largest blocks and the fixed ones.
    int runs = 0;
    int at = imageRunsWord;
    // The first key of a block writes its whole run, and the inner while then passes over its
    // other keys. This needs the keys sorted by block id.
    for (auto it = p.values.begin(); it != p.values.end();)
    {
        const int blockId = it->first.first;
        const int count = getBlockParamCount((uint16_t) blockId);
        // Values of a block that has left the preset are not stored, and a run has to end before
        // the footswitch words.
        if (count > 0 && hasBlock(p, blockId) && at + 1 + 2 * count <= imageFootswitchesWord)
        {
            // If block 112 had 20 parameters, the header would be 112 + 20 * 256 = 5232 and the
            // run 41 words long, so a run at 60 would put the next at 101.
            setWord(image, at, (uint16_t) ((blockId & 0xFF) | count << 8));
            for (int j = 0; j < count; ++j)
            {
                // Parameters never written go in as their defaults, so a run has no gaps and the
                // place in it gives the parameter id.
                setWord(image, at + 1 + j, channelValueOf(p, blockId, j, 0));
                setWord(image, at + 1 + count + j, channelValueOf(p, blockId, j, 1));
            }
            at += 1 + 2 * count;
            ++runs;
        }
        while (it != p.values.end() && it->first.first == blockId)
            ++it;
    }
    // Counts the runs written and not the blocks met, since presetFromImage reads this many.
    setWord(image, imageRunCountWord, (uint16_t) runs);

    for (int f = 0; f < footswitchCount; ++f)
        for (int w = 0; w < 3; ++w)
            setWord(image, imageFootswitchesWord + f * 3 + w, p.footswitches[(size_t) f][(size_t) w]);
    for (int l = 0; l < layoutCount; ++l)
        for (int k = 0; k < layoutParamCount; ++k)
            setWord(image, imageLayoutsWord + l * layoutParamCount + k, p.layouts[(size_t) l][(size_t) k]);
    for (int m = 0; m < modifierCount; ++m)
        for (int a = 0; a < modifierAttributes; ++a)
            setWord(image, imageModifiersWord + m * modifierAttributes + a,
                    p.modifiers[(size_t) m].attributes[(size_t) a]);
    return image;
}

// Reads what imageOf writes, at the same offsets, so a change to one needs the same change to the
// other. It does not fill rawImage; the caller does that if words not read here are to be kept.
SimulatedUnit::Preset SimulatedUnit::presetFromImage(const juce::MemoryBlock& image) const
{
    Preset p;
    for (int i = 0; i < 32; ++i)
    {
        const auto c = (uint8_t) (wordAt(image, 2 + i) & 0xFF);
        // Zero and 0xFF become spaces, so an unset name reads as blank and nameOf does not stop at
        // a gap.
        p.name[(size_t) i] = (c == 0 || c == 0xFF) ? ' ' : (char) c;
    }
    // An image from elsewhere (a new empty preset, say) has no blocks for us.
    if (wordAt(image, imageMagicWord) != imageMagic)
        return p;
    for (int c = 0; c < gridCells; ++c)
    {
        const auto id = wordAt(image, imageGridWord + c);
        p.grid[(size_t) c] = id;
        p.routing[(size_t) c] = wordAt(image, imageRoutingWord + c);
        if (id == 0)
            continue;
        const auto states = wordAt(image, imageStatesWord + c);
        auto& scenes = p.blockStates[id];
        // Undoes the packing of imageOf: bit s is engaged, bit s + 8 is X.
        for (int s = 0; s < sceneCount; ++s)
            scenes[(size_t) s] = {((states >> s) & 1) != 0, ((states >> (s + 8)) & 1) != 0};
    }

    const int runs = wordAt(image, imageRunCountWord);
    int at = imageRunsWord;
    for (int r = 0; r < runs; ++r)
    {
        const auto header = wordAt(image, at);
        const int blockId = header & 0xFF;
        const int count = header >> 8;
        // The count must be the one the block has. At the first mismatch reading stops, because
        // the place of the next run follows from this count; the runs read so far are kept.
        if (count == 0 || count != getBlockParamCount((uint16_t) blockId) || at + 1 + 2 * count > imageFootswitchesWord)
            break;
        for (int j = 0; j < count; ++j)
            p.values[{blockId, j}] = {wordAt(image, at + 1 + j), wordAt(image, at + 1 + count + j)};
        at += 1 + 2 * count;
    }

    for (int f = 0; f < footswitchCount; ++f)
        for (int w = 0; w < 3; ++w)
            p.footswitches[(size_t) f][(size_t) w] = wordAt(image, imageFootswitchesWord + f * 3 + w);
    for (int l = 0; l < layoutCount; ++l)
        for (int k = 0; k < layoutParamCount; ++k)
            p.layouts[(size_t) l][(size_t) k] = wordAt(image, imageLayoutsWord + l * layoutParamCount + k);
    for (int m = 0; m < modifierCount; ++m)
        for (int a = 0; a < modifierAttributes; ++a)
            p.modifiers[(size_t) m].attributes[(size_t) a] =
                wordAt(image, imageModifiersWord + m * modifierAttributes + a);
    return p;
}

juce::MemoryBlock SimulatedUnit::dumpOf(const Preset& p, int location) const
{
    PresetTranslator writer;
    writer.setDestination(imageOf(p), (uint8_t) config.model);
    // Location 200 is split into 1 and 72, and the edit buffer's 16383 into 127 and 127.
    writer.setLocation((uint16_t) ((location >> 7) & 0x7F), (uint16_t) (location & 0x7F));
    juce::MemoryBlock dump;
    writer.writeSysEx(dump);
    return dump;
}

//==============================================================================
void SimulatedUnit::receive(const juce::MidiMessage& message)
{
    // Late replies that have come due go out before this message is handled, and so before its own
    // replies.
    pump();
    std::vector<juce::MidiMessage> now;
    bool switched = false, on = false;
    {
        const juce::ScopedLock sl(lock);
        std::vector<Outgoing> out;
        handle(message, out);
        applyFaults(out, now);
        // Taking the flag also clears it, so one switch gives one callback. The callback runs
        // further down, without the lock, on the value copied here.
        switched = std::exchange(tunerSwitched, false);
        on = tunerOn;
    }
    // The sender runs without the lock, so another thread it waits for can still call into the
    // unit.
    send(now);
    if (switched && onTunerSwitched)
        onTunerSwitched(on);
}

void SimulatedUnit::pump()
{
    std::vector<juce::MidiMessage> due;
    {
        const juce::ScopedLock sl(lock);
        const auto clock = getMilliClock();
        // Rebuilt rather than erased from: the framework's message leaks when
        // moved onto one that owns heap data.
        std::vector<Delayed> later;
        for (auto& d : delayed)
        {
            // The signed difference also holds when the 32-bit clock wraps: with due at 10 and the
            // clock at 4294967290 it is -16, so the message still waits.
            if ((int32_t) (clock - d.due) >= 0)
                due.push_back(d.message);
            else
                later.push_back(d);
        }
        // What is not yet due keeps its order, which messages held in order depend on.
        delayed.swap(later);
    }
    send(due);
}

void SimulatedUnit::send(std::vector<juce::MidiMessage>& messages)
{
    Sender s;
    {
        const juce::ScopedLock sl(lock);
        // A copy is called, so setSender can replace the sender meanwhile; a batch already under
        // way still goes to the old one.
        s = sender;
    }
    // Without a sender the messages are lost and not kept for later.
    if (! s)
        return;
    for (auto& m : messages)
        s(m);
}

// For messages that no request asked for. Byte 5 is the function the fault rules match on, and the
// last argument leaves out rules without newsToo.
void SimulatedUnit::sendUnsolicited(const juce::MidiMessage& message)
{
    std::vector<juce::MidiMessage> now;
    {
        const juce::ScopedLock sl(lock);
        const auto r = readerOf(message);
        std::vector<Outgoing> out = {{message, r.u8(5)}};
        applyFaults(out, now, true);
    }
    send(now);
}

// Says whether a rule applies to this message and uses the rule up as it goes, so it must be asked
// once per message. A negative function matches all functions and a negative count never runs out.
// With skip 2 and count 1 the first two matches pass, the third is hit and the rule is spent.
bool SimulatedUnit::ruleHits(FaultRule& rule, int function)
{
    if (rule.function >= 0 && rule.function != function)
        return false;
    if (rule.count == 0)
        return false;
    if (rule.skip > 0)
    {
        --rule.skip;
        return false;
    }
    // A miss by chance leaves count as it is. At probability 1 no random number is drawn, so such
    // a rule does not shift the sequence for the others.
    if (rule.probability < 1.0 && random.nextDouble() >= rule.probability)
        return false;
    if (rule.count > 0)
        --rule.count;
    return true;
}

// Works on a copy of each message's bytes, lets the rules act on it in turn, then puts the result
// in now or in the delayed queue. Effects of several rules add up, except that the last delay to
// hit replaces an earlier one.
void SimulatedUnit::applyFaults(std::vector<Outgoing>& out, std::vector<juce::MidiMessage>& now, bool news)
{
    for (auto& o : out)
    {
        bool lost = false;
        bool twice = false;
        bool inOrder = false;
        uint32_t delayMs = 0;
        auto bytes = std::vector<uint8_t>(o.message.getRawData(), o.message.getRawData() + o.message.getRawDataSize());
        for (auto& rule : faults)
        {
            // The first three kinds act while a request is handled. They are passed over before
            // ruleHits, which would use up their skip and count here.
            if (rule.kind == Fault::refuse || rule.kind == Fault::silent || rule.kind == Fault::misstore ||
                (news && ! rule.newsToo) || ! ruleHits(rule, o.function))
                continue;
            switch (rule.kind)
            {
            case Fault::drop:
                lost = true;
                break;
            case Fault::delay:
                delayMs = rule.delayMs;
                inOrder = rule.inOrder;
                break;
            case Fault::duplicate:
                twice = true;
                break;
            case Fault::truncate:
                // A frame of 12 bytes is cut to 6 and so loses its F7. At least one byte stays.
                bytes.resize(juce::jmax<size_t>(1, bytes.size() / 2));
                break;
            case Fault::corrupt:
                if (bytes.size() > 8)
                {
                    // The place runs from byte 6 to the third from the end, so the header, the
                    // function and the last two bytes stay whole. Adding 1 to 126 modulo 128 never
                    // gives the same data byte back.
                    const auto at = (size_t) 6 + (size_t) random.nextInt((int) bytes.size() - 8);
                    bytes[at] = (uint8_t) ((bytes[at] + 1 + random.nextInt(126)) & 0x7F);
                }
                break;
            case Fault::refuse:
            case Fault::silent:
            case Fault::misstore:
                break;
            }
        }
        if (lost)
            continue;
        const juce::MidiMessage m(bytes.data(), (int) bytes.size());
        const auto clock = getMilliClock();
        // Once the time of the hold has passed, messages without a delay go out at once again.
        if (holdingInOrder && (int32_t) (clock - heldInOrderUntil) >= 0)
            holdingInOrder = false;
        for (int i = 0; i < (twice ? 2 : 1); ++i)
        {
            uint32_t due = delayMs > 0 ? clock + delayMs : clock;
            // After an in-order delay of 100 ms set at clock 1000, a message made at 1050 with no
            // delay of its own is also due at 1100, and so does not overtake.
            if (holdingInOrder && (int32_t) (due - heldInOrderUntil) < 0)
                due = heldInOrderUntil;
            if (inOrder && delayMs > 0)
            {
                holdingInOrder = true;
                heldInOrderUntil = due;
            }
            // With neither a delay nor a hold, due equals clock and the message leaves with this
            // batch.
            if (due != clock)
                delayed.push_back({due, m});
            else
                now.push_back(m);
        }
    }
}

void SimulatedUnit::addFault(const FaultRule& rule)
{
    const juce::ScopedLock sl(lock);
    faults.push_back(rule);
}

// Also throws away the messages still waiting, so they never arrive. clearFaultRules leaves those
// to come due.
void SimulatedUnit::clearFaults()
{
    const juce::ScopedLock sl(lock);
    faults.clear();
    delayed.clear();
    holdingInOrder = false;
}

void SimulatedUnit::clearFaultRules()
{
    const juce::ScopedLock sl(lock);
    faults.clear();
}

//==============================================================================
void SimulatedUnit::handle(const juce::MidiMessage& message, std::vector<Outgoing>& out)
{
    const auto r = readerOf(message);
    const auto n = (int64_t) r.size();
    if (handleChannelMessage(message))
        return;
    if (! isSysExOf(r))
        return;
    const int model = r.u8(4);
    const int function = r.u8(5);
    // The identity query goes to every model; everything else only to ours.
    const bool addressed = model == config.model || (model == identityModel && function == SYSEX_WHO_AM_I);
    // The checksum covers all bytes before it and sits just ahead of F7, hence n - 2 in both
    // places. A frame that fails gets no answer.
    if (! addressed || sysExChecksum(r.bytes(), (size_t) n - 2) != r.u8(n - 2))
        return;
    // Counted ahead of the fault rules, so getReceivedCount includes requests that are refused or
    // met with silence.
    ++receivedCounts[function];
    // Fields are read from the payload only: one the request is too short
    // for reads as 0, never as the checksum.
    const ByteReader q(r.bytes(), (size_t) n - 2);

    for (auto& rule : faults)
    {
        // The first of these rules to hit ends the request before the preset is touched. Later
        // rules are then not asked and keep their counts.
        if ((rule.kind == Fault::refuse || rule.kind == Fault::silent) && ruleHits(rule, function))
        {
            if (rule.kind == Fault::refuse)
                out.push_back({status(function, rule.result), function});
            return;
        }
    }

    // Tags a reply with the function of the request, which fault rules later match on. A reply
    // that is to match under another function goes to out directly.
    auto reply = [&out, function](const juce::MidiMessage& m) { out.push_back({m, function}); };
    auto& p = current();

    switch (function)
    {
    case SYSEX_WHO_AM_I:
        reply(status(SYSEX_WHO_AM_I, resultOk));
        break;
    case SYSEX_QUERY_VERSION:
        reply(frame(SYSEX_QUERY_VERSION, {(uint8_t) config.firmwareMajor, (uint8_t) config.firmwareMinor, 0, 0, 0, 0}));
        break;
    case SYSEX_QUERY_NAME_BY_NUM:
    {
        const int asked = q.presetNumber(6);
        for (int loc = 0; loc < presetCount; ++loc)
        {
            // The edit buffer number lets all locations through, one reply each. Another number
            // out of range matches none and gets no reply.
            if (asked != locationEditBuffer && asked != loc)
                continue;
            std::vector<uint8_t> payload;
            appendPresetNumber(payload, loc);
            for (char c : presets[(size_t) loc].name)
                payload.push_back((uint8_t) (c & 0x7F));
            reply(frame(SYSEX_QUERY_NAME_BY_NUM, payload));
        }
        break;
    }
    case SYSEX_PATCHNUM:
    {
        std::vector<uint8_t> payload;
        appendPresetNumber(payload, currentPreset);
        reply(frame(SYSEX_PATCHNUM, payload));
        break;
    }
    case SYSEX_SET_SCENE:
    {
        const int asked = q.u8(6);
        // A scene out of range changes nothing, and the reply then tells the current one.
        if (asked < sceneCount)
            currentScene = asked;
        reply(frame(SYSEX_SET_SCENE, {(uint8_t) currentScene}));
        // A scene change makes the unit ask the editor to read it all again.
        if (asked < sceneCount)
            reply(frame(SYSEX_RESYNC, {}));
        break;
    }
    case SYSEX_GET_MIDI_CHANNEL:
        // The channel is kept as 1 to 16 and sent as 0 to 15.
        reply(frame(SYSEX_GET_MIDI_CHANNEL, {(uint8_t) ((midiChannel - 1) & 0x7F)}));
        break;
    case SYSEX_GET_CONFIG:
    {
        std::vector<uint8_t> payload = {q.u8(6), q.u8(7)};
        appendSeptet21(payload, (uint32_t) displayOffset);
        reply(frame(SYSEX_GET_CONFIG, payload));
        break;
    }
    case SYSEX_QUERY_STATES:
        // The scene goes first, as the states after it hold for that scene.
        reply(frame(SYSEX_SET_SCENE, {(uint8_t) currentScene}));
        reply(statesFrame());
        break;
    case SYSEX_GET_GRID:
    {
        std::vector<uint8_t> payload;
        for (int c = 0; c < gridCells; ++c)
        {
            appendSeptet14(payload, p.grid[(size_t) c]);
            appendSeptet14(payload, p.routing[(size_t) c]);
        }
        reply(frame(SYSEX_GET_GRID, payload));
        break;
    }
    case SYSEX_CPU_LOAD:
        reply(frame(SYSEX_CPU_LOAD, {(uint8_t) getCpuLoad()}));
        break;
    case SYSEX_GET_FLAGS:
        reply(frame(SYSEX_GET_FLAGS, {(uint8_t) (p.edited ? 1 : 0)}));
        break;
    case SYSEX_QUERY_NAME:
    {
        std::vector<uint8_t> payload;
        for (char c : p.name)
            payload.push_back((uint8_t) (c & 0x7F));
        reply(frame(SYSEX_QUERY_NAME, payload));
        break;
    }
    case SYSEX_BPM:
    {
        std::vector<uint8_t> payload;
        // The tempo is not kept apart: it is parameter 32 of block 141, which getTempo reads too,
        // so a write to that parameter changes both answers.
        appendSeptet14(payload, valueOf(p, 141, 32));
        reply(frame(SYSEX_BPM, payload));
        break;
    }
    case SYSEX_PARAM_SET:
        answerParamSet(q, out);
        break;
    case SYSEX_GET_MODIFIER_INFO:
        answerModifierInfo(q, out);
        break;
    case SYSEX_LAYOUT_SET:
    {
        const int op = q.u8(6);
        const int layout = q.u8(7);
        const int param = (int) q.septet14(8);
        auto layoutFrame = [this, &p](int l, int k)
        {
            std::vector<uint8_t> payload = {(uint8_t) l};
            appendSeptet14(payload, (uint32_t) k);
            appendSeptet14(payload, p.layouts[(size_t) l][(size_t) k]);
            return frame(SYSEX_LAYOUT_SET, payload);
        };
        // Tested ahead of the range check, because 127 is here a request for all slots of all
        // layouts and not a slot number.
        if (op == 0 && param == 0x7F)
        {
            for (int l = 0; l < layoutCount; ++l)
                for (int k = 0; k < layoutParamCount; ++k)
                    reply(layoutFrame(l, k));
        }
        else if (layout < layoutCount && param < layoutParamCount)
        {
            // Operation 1 writes and others read; both answer with the slot as it now stands.
            if (op == 1)
            {
                p.layouts[(size_t) layout][(size_t) param] = (uint16_t) q.septet14(10);
                p.edited = true;
            }
            reply(layoutFrame(layout, param));
        }
        else
        {
            reply(status(SYSEX_LAYOUT_SET, resultNoSuchBlock));
        }
        break;
    }
    case SYSEX_FSGRID:
    {
        if (q.u8(6) == 1)
        {
            // A larger count is cut, so the loop stays within the array.
            const int count = juce::jmin<int>(q.u8(7), footswitchCount);
            // A footswitch takes three words of two bytes, so word 1 of footswitch 2 is read at 8
            // + 12 + 2 = 22.
            for (int i = 0; i < count; ++i)
                for (int w = 0; w < 3; ++w)
                    p.footswitches[(size_t) i][(size_t) w] = (uint16_t) q.septet14(8 + 6 * i + 2 * w);
            p.edited = true;
        }
        std::vector<uint8_t> payload = {(uint8_t) (q.u8(6) & 0x7F), (uint8_t) footswitchCount};
        for (auto& record : p.footswitches)
            for (auto word : record)
                appendSeptet14(payload, word);
        reply(frame(SYSEX_FSGRID, payload));
        break;
    }
    case SYSEX_SET_NAME:
    {
        // A short name is filled up with spaces, so no letters of the old one remain.
        for (int i = 0; i < 32; ++i)
            p.name[(size_t) i] = q.has(6 + i, 1) ? (char) (q.u8(6 + i) & 0x7F) : ' ';
        p.edited = true;
        reply(status(SYSEX_SET_NAME, resultOk));
        break;
    }
    case SYSEX_SAVE_PATCH:
    {
        const int loc = q.presetNumber(6);
        if (! juce::isPositiveAndBelow(loc, presetCount))
        {
            reply(status(SYSEX_SAVE_PATCH, resultBadLocation));
            break;
        }
        // Cleared before the copy is made, so neither copy counts as edited.
        p.edited = false;
        presets[(size_t) loc] = p;
        prune(presets[(size_t) loc]);
        // The name is changed in the store while the reply still says ok, so the fault shows only
        // when the preset is read back. Using % where # already stands makes sure the letter
        // differs.
        if (takeMisstore())
            presets[(size_t) loc].name[0] = presets[(size_t) loc].name[0] == '#' ? '%' : '#';
        reply(status(SYSEX_SAVE_PATCH, resultOk));
        break;
    }
    case SYSEX_RECALL_PATCH:
    {
        const int loc = q.presetNumber(6);
        if (! juce::isPositiveAndBelow(loc, presetCount))
        {
            reply(status(SYSEX_RECALL_PATCH, resultBadLocation));
            break;
        }
        currentPreset = loc;
        // A recall starts at scene 0, and copying the stored preset drops edits that were not
        // saved.
        currentScene = 0;
        editBufferPreset = presets[(size_t) loc];
        reply(status(SYSEX_RECALL_PATCH, resultOk));
        std::vector<uint8_t> payload;
        appendPresetNumber(payload, currentPreset);
        // Tagged as a preset number, so rules for the recall function leave this second message
        // alone.
        out.push_back({frame(SYSEX_PATCHNUM, payload), SYSEX_PATCHNUM});
        break;
    }
    case SYSEX_PATCH_DUMP:
    {
        const int loc = q.presetNumber(6);
        const bool toEditBuffer = loc == locationEditBuffer;
        if (! toEditBuffer && ! juce::isPositiveAndBelow(loc, presetCount))
        {
            reply(status(SYSEX_PATCH_DUMP, resultBadLocation));
            break;
        }
        // A dump of the edit buffer keeps the edit buffer number as its location, so sent back it
        // lands there again.
        const auto dump = dumpOf(toEditBuffer ? editBufferPreset : presets[(size_t) loc], loc);
        // The dump is a run of whole frames; they go out one by one.
        const ByteReader d(dump);
        int64_t startAt = 0;
        // Data bytes stay below 0x80, so an F7 can only be the end of a frame.
        for (int64_t i = 0; i < (int64_t) d.size(); ++i)
            if (d.u8(i) == 0xF7)
            {
                reply(juce::MidiMessage(d.bytes() + startAt, (int) (i + 1 - startAt)));
                startAt = i + 1;
            }
        break;
    }
    case SYSEX_PATCH_START:
    case SYSEX_PATCH_DATA:
    case SYSEX_PATCH_END:
    {
        // Frames of a dump collect until its end; then the whole is read and
        // checked as one.
        if (function == SYSEX_PATCH_START)
            incoming = {};
        // A start opens a new dump and discards one left half done; data or an end without a start
        // is refused.
        const bool inDump = function == SYSEX_PATCH_START || incoming.active;
        if (! inDump)
        {
            reply(status(function, resultBadDump));
            break;
        }
        // The last place is the end's.
        const int limit = function == SYSEX_PATCH_END ? maxDumpFrames : maxDumpFrames - 1;
        // The frame that goes over a limit drops the whole dump, and the frames after it are
        // refused until a new start.
        if (++incoming.frameCount > limit || n > maxDumpFrameBytes)
        {
            incoming = {};
            reply(status(function, resultBadDump));
            break;
        }
        incoming.active = true;
        incoming.frames.append(message.getRawData(), (size_t) message.getRawDataSize());
        if (function != SYSEX_PATCH_END)
        {
            reply(status(function, resultOk));
            break;
        }
        PresetTranslator reader;
        // The word offsets hold for an image of exactly this size, so another size is refused even
        // if the frames read well.
        const bool whole = reader.readSysEx(incoming.frames, (uint8_t) config.model) &&
                           reader.getSourceImage().getSize() == (size_t) imageBytes;
        // Cleared whether the dump is good or bad, so its frames do not mix with the next one.
        incoming = {};
        const int location = reader.getLocationHigh() * 128 + reader.getLocationLow();
        if (! whole || (location != locationEditBuffer && ! juce::isPositiveAndBelow(location, presetCount)))
        {
            reply(status(SYSEX_PATCH_END, resultBadDump));
            break;
        }
        auto received = presetFromImage(reader.getSourceImage());
        const auto& source = reader.getSourceImage();
        // imageOf starts from these bytes when the preset is dumped again.
        received.rawImage.assign((const uint8_t*) source.getData(),
                                 (const uint8_t*) source.getData() + source.getSize());
        reply(status(SYSEX_PATCH_END, resultOk));
        if (location == locationEditBuffer)
        {
            // The edit buffer no longer matches a stored preset, hence edited. currentPreset stays
            // as it was.
            received.edited = true;
            editBufferPreset = received;
            currentScene = 0;
            // As after a recall, the unit announces the preset it now plays.
            std::vector<uint8_t> payload;
            appendPresetNumber(payload, currentPreset);
            out.push_back({frame(SYSEX_PATCHNUM, payload), SYSEX_PATCHNUM});
        }
        else
        {
            // The edit buffer is not touched, even if this is the current preset; a recall brings
            // the new content in.
            presets[(size_t) location] = received;
        }
        break;
    }
    case SYSEX_PARAM_DUMP:
        answerParamDump(q, out);
        break;
    case SYSEX_SET_PARAM_DIRECT:
        answerParamDirect(q, out);
        break;
    case SYSEX_GET_PARAM_INFO:
        answerParamInfo(q, out);
        break;
    case SYSEX_GET_PARAM_STRINGS:
        answerParamStrings(q, out);
        break;
    case SYSEX_GET_ALL_PARAMS:
        answerAllParams(q, out);
        break;
    case SYSEX_EFFECT_START:
    case SYSEX_EFFECT_DATA:
    case SYSEX_EFFECT_END:
        answerBlockPaste(message, q, function, out);
        break;
    case SYSEX_MODIFIER_DUMP:
        answerModifierDump(q, out);
        break;
    case SYSEX_MODIFIER:
        answerModifierRecord(message, out);
        break;
    case SYSEX_MODIFIER_SET:
    case SYSEX_SET_MODPARAM_DIRECT:
        answerModifierSet(q, function, out);
        break;
    case SYSEX_PLACE_EFFECT:
        answerPlaceEffect(q, out);
        break;
    case SYSEX_CONNECT_EFFECT:
        answerConnectEffect(q, out);
        break;
    case SYSEX_MOVE_EFFECT:
        answerMoveEffect(q, out);
        break;
    case SYSEX_SET_DEFAULTS:
        answerSetDefaults(q, out);
        break;
    case SYSEX_EDIT_EFFECT:
        answerEditEffect(q, out);
        break;
    case SYSEX_GET_GRAPH:
    case SYSEX_GET_GRAPHN:
        answerGraph(q, function, out);
        break;
    case SYSEX_XY:
        answerXY(q, out);
        break;
    case SYSEX_BROADCAST_KNOB:
        answerKnobBroadcastList(q, out);
        break;
    case SYSEX_LOOPER_STATE:
        answerLooperReporting(q, out);
        break;
    case SYSEX_BROADCAST_MODIFIER:
        answerModifierBroadcast(q, out);
        break;
    case SYSEX_GET_POSITION:
        reply(frame(SYSEX_GET_POSITION, {(uint8_t) (looperPosition & 0x7F)}));
        break;
    case SYSEX_MUTE:
        // A first byte of 0 mutes, and other values unmute.
        outputsMuted = q.u8(6) == 0;
        reply(status(function, resultOk));
        break;
    case SYSEX_EDITOR_DISCONNECT:
        reply(status(function, resultOk));
        break;
    default:
        // Requests this unit does not know go unanswered, as on the unit.
        break;
    }
}

//==============================================================================
void SimulatedUnit::recallFromPanel(int location)
{
    // The frame is built under the lock and sent after it. Sending from inside the scope would
    // call the sender with the lock still held.
    juce::MidiMessage m;
    {
        const juce::ScopedLock sl(lock);
        // Ignored without a message, where a recall request from the editor gets an error status.
        if (! juce::isPositiveAndBelow(location, presetCount))
            return;
        currentPreset = location;
        currentScene = 0;
        editBufferPreset = presets[(size_t) location];
        std::vector<uint8_t> payload;
        appendPresetNumber(payload, location);
        m = frame(SYSEX_PATCHNUM, payload);
    }
    sendUnsolicited(m);
}

// Renames and saves in one step: the whole edit buffer is stored, other unsaved edits included.
// The resync makes the editor read it all again.
void SimulatedUnit::renameFromPanel(const juce::String& name)
{
    {
        const juce::ScopedLock sl(lock);
        if (! juce::isPositiveAndBelow(currentPreset, presetCount))
            return;
        setName(editBufferPreset.name, name);
        editBufferPreset.edited = false;
        presets[(size_t) currentPreset] = editBufferPreset;
        prune(presets[(size_t) currentPreset]);
    }
    sendUnsolicited(frame(SYSEX_RESYNC, {}));
}

void SimulatedUnit::selectSceneFromPanel(int scene)
{
    {
        const juce::ScopedLock sl(lock);
        // Limited to the nearest scene, where a request from the editor with a scene out of range
        // changes nothing.
        currentScene = juce::jlimit(0, sceneCount - 1, scene);
    }
    sendUnsolicited(frame(SYSEX_RESYNC, {}));
}

void SimulatedUnit::sendTempoBeat()
{
    sendUnsolicited(frame(SYSEX_TEMPO, {}));
}

void SimulatedUnit::sendKnobBroadcast(const std::vector<std::pair<int, int>>& parameterValues)
{
    std::vector<uint8_t> payload;
    // Each parameter takes three bytes: two septets of id and one of value.
    for (auto& [param, value] : parameterValues)
    {
        appendSeptet14(payload, (uint32_t) param);
        payload.push_back((uint8_t) (value & 0x7F));
    }
    sendUnsolicited(frame(SYSEX_BROADCAST_KNOB, payload));
}

void SimulatedUnit::sendLooperState(int first, int second)
{
    sendUnsolicited(frame(SYSEX_LOOPER_STATE, {(uint8_t) (first & 0x7F), (uint8_t) (second & 0x7F)}));
}

void SimulatedUnit::sendModifierBroadcast(int position)
{
    sendUnsolicited(frame(SYSEX_BROADCAST_MODIFIER, {(uint8_t) (position & 0x7F)}));
}

void SimulatedUnit::sendTunerData(int a, int b, int c)
{
    sendUnsolicited(frame(SYSEX_TUNER, {(uint8_t) (a & 0x7F), (uint8_t) (b & 0x7F), (uint8_t) (c & 0x7F)}));
}

void SimulatedUnit::sendRaw(const juce::MidiMessage& message)
{
    // Goes past applyFaults, so no rule changes or delays this message.
    std::vector<juce::MidiMessage> now = {message};
    send(now);
}

//==============================================================================
int SimulatedUnit::getCurrentPreset() const
{
    const juce::ScopedLock sl(lock);
    return currentPreset;
}

int SimulatedUnit::getCurrentScene() const
{
    const juce::ScopedLock sl(lock);
    return currentScene;
}

juce::String SimulatedUnit::getPresetName(int location) const
{
    const juce::ScopedLock sl(lock);
    return nameOf(presetAt(location).name);
}

juce::String SimulatedUnit::getEditBufferName() const
{
    const juce::ScopedLock sl(lock);
    return nameOf(editBufferPreset.name);
}

std::vector<uint16_t> SimulatedUnit::getGrid() const
{
    const juce::ScopedLock sl(lock);
    // A copy, so the caller can use it after the lock is released.
    return std::vector<uint16_t>(editBufferPreset.grid.begin(), editBufferPreset.grid.end());
}

uint16_t SimulatedUnit::getParamValue(int blockId, int paramId) const
{
    const juce::ScopedLock sl(lock);
    return valueOf(editBufferPreset, blockId, paramId);
}

bool SimulatedUnit::isEngaged(int blockId) const
{
    const juce::ScopedLock sl(lock);
    return valueOf(editBufferPreset, blockId, kSimEngageParam) == 0;
}

bool SimulatedUnit::isOnX(int blockId) const
{
    const juce::ScopedLock sl(lock);
    return channelOf(editBufferPreset, blockId) == 0;
}

// Reads the channel asked for, whatever the scene: 0 is X, other numbers Y.
uint16_t SimulatedUnit::getParamValue(int blockId, int paramId, int channel) const
{
    const juce::ScopedLock sl(lock);
    return channelValueOf(editBufferPreset, blockId, paramId, channel);
}

bool SimulatedUnit::isEngaged(int blockId, int scene) const
{
    const juce::ScopedLock sl(lock);
    auto it = editBufferPreset.blockStates.find(blockId);
    // A block without a state or a scene out of range reads as engaged. The range is tested before
    // the scene is used as an index.
    return it == editBufferPreset.blockStates.end() || ! juce::isPositiveAndBelow(scene, sceneCount) ||
           it->second[(size_t) scene].engaged;
}

bool SimulatedUnit::isOnX(int blockId, int scene) const
{
    const juce::ScopedLock sl(lock);
    auto it = editBufferPreset.blockStates.find(blockId);
    return it == editBufferPreset.blockStates.end() || ! juce::isPositiveAndBelow(scene, sceneCount) ||
           it->second[(size_t) scene].onX;
}

std::vector<uint16_t> SimulatedUnit::getRouting() const
{
    const juce::ScopedLock sl(lock);
    return std::vector<uint16_t>(editBufferPreset.routing.begin(), editBufferPreset.routing.end());
}

bool SimulatedUnit::isEdited() const
{
    const juce::ScopedLock sl(lock);
    return editBufferPreset.edited;
}

int SimulatedUnit::getEditBlock() const
{
    const juce::ScopedLock sl(lock);
    return editBlock;
}

SimulatedUnit::ModifierAttributes SimulatedUnit::getModifier(int index) const
{
    const juce::ScopedLock sl(lock);
    if (! juce::isPositiveAndBelow(index, modifierCount))
        return {};
    return editBufferPreset.modifiers[(size_t) index].attributes;
}

int SimulatedUnit::findModifier(int blockId, int paramId) const
{
    const juce::ScopedLock sl(lock);
    // The first match wins, and -1 means none. isAssigned is asked as well, so ids left over in a
    // free slot do not count.
    for (int i = 0; i < modifierCount; ++i)
    {
        const auto& m = editBufferPreset.modifiers[(size_t) i];
        if (m.isAssigned() && m.blockId() == blockId && m.paramId() == paramId)
            return i;
    }
    return -1;
}

int SimulatedUnit::getTempo() const
{
    const juce::ScopedLock sl(lock);
    return valueOf(editBufferPreset, 141, 32);
}

int SimulatedUnit::getMidiChannel() const
{
    const juce::ScopedLock sl(lock);
    return midiChannel;
}

// Worked out from the filled cells and not measured: four blocks give 18 + 36 = 54. handle calls
// this with the lock held, which works because the lock is re-entrant.
int SimulatedUnit::getCpuLoad() const
{
    const juce::ScopedLock sl(lock);
    int blocks = 0;
    for (auto id : editBufferPreset.grid)
        blocks += id != 0 ? 1 : 0;
    return juce::jmin(95, 18 + 9 * blocks);
}

int SimulatedUnit::getReceivedCount(int function) const
{
    const juce::ScopedLock sl(lock);
    // find adds no entry, so asking for a function never received gives 0 and leaves the counts
    // alone.
    auto it = receivedCounts.find(function);
    return it != receivedCounts.end() ? it->second : 0;
}

juce::MemoryBlock SimulatedUnit::getPresetImage(int location) const
{
    const juce::ScopedLock sl(lock);
    return imageOf(presetAt(location));
}

juce::MemoryBlock SimulatedUnit::getPresetDump(int location) const
{
    const juce::ScopedLock sl(lock);
    // For a location out of range presetAt gives the edit buffer, so the dump has to carry the
    // edit buffer number to match.
    return dumpOf(presetAt(location), juce::isPositiveAndBelow(location, presetCount) ? location : locationEditBuffer);
}

std::array<uint16_t, 3> SimulatedUnit::getFootswitch(int index) const
{
    const juce::ScopedLock sl(lock);
    // The index is limited to the list, so -1 reads the first footswitch.
    return editBufferPreset.footswitches[(size_t) juce::jlimit(0, footswitchCount - 1, index)];
}

void SimulatedUnit::setFootswitch(int index, const std::array<uint16_t, 3>& words)
{
    const juce::ScopedLock sl(lock);
    // Does not mark the preset as edited, unlike a footswitch write from the editor.
    editBufferPreset.footswitches[(size_t) juce::jlimit(0, footswitchCount - 1, index)] = words;
}

void SimulatedUnit::setMidiChannel(int channel)
{
    const juce::ScopedLock sl(lock);
    // The channel reply takes off 1, so the value has to stay within 1 to 16.
    midiChannel = juce::jlimit(1, 16, channel);
}

void SimulatedUnit::setDisplayOffset(int offset)
{
    const juce::ScopedLock sl(lock);
    displayOffset = offset;
}
