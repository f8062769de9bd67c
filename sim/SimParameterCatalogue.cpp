/*
 * Decides what a simulated parameter looks like (list, whole number or continuous range, with
 * limits, unit and default) and converts its 16-bit value for displays, positions and messages.
 * getSimParamDef goes by block type and parameter number first and falls back on the words of the
 * parameter's symbol. The converters take that definition together with a value: a list value is a
 * label index, an integer value is the number itself, and a continuous value is a share of
 * kSimFullScale between minimum and maximum. The tables are constant, and no function keeps state.
 */
#include "sim/SimParameterCatalogue.h"

#include "midi/BlockTypeTable.h"
#include "model/ParameterSymbols.h"
#include "sim/SimTypeLabels.h"

#include <cmath>
#include <cstring>

namespace
{
// Values run from 0 to the last label's index, so two labels give a maximum of 1. The default is
// an index too, not a label.
SimParamDef makeList(std::initializer_list<const char*> labels, uint16_t def = 0)
{
    SimParamDef d;
    d.kind = SimParamDef::list;
    for (auto* l : labels)
        d.labels.add(l);
    d.minimum = 0.0f;
    d.maximum = (float) (d.labels.size() - 1);
    d.defaultValue = def;
    return d;
}

// The default is stored as the number itself, so a tempo of 120 is the value 120. It goes into an
// unsigned 16-bit field, and limitSimParamValue casts the limits to unsigned, so ranges must not
// go below zero.
SimParamDef makeInteger(int minimum, int maximum, const char* unit, int def)
{
    SimParamDef d;
    d.kind = SimParamDef::integer;
    d.minimum = (float) minimum;
    d.maximum = (float) maximum;
    d.unit = unit;
    d.defaultValue = (uint16_t) def;
    return d;
}

// The default is given in shown units and stored as a share of full scale: 0 dB in a range of -80
// to 20 is 80 / 100, so 0.8 * kSimFullScale. Maximum and minimum must differ, since their
// difference is the divisor.
SimParamDef makeContinuous(float minimum, float maximum, const char* unit, float def)
{
    SimParamDef d;
    d.kind = SimParamDef::continuous;
    d.minimum = minimum;
    d.maximum = maximum;
    d.unit = unit;
    d.defaultValue = (uint16_t) juce::roundToInt((def - minimum) / (maximum - minimum) * kSimFullScale);
    return d;
}

// For label lists found at run time. The list must not be empty, or the maximum would be -1;
// getSimParamDef checks that before it calls this.
SimParamDef makeLabels(const juce::StringArray& labels)
{
    SimParamDef d;
    d.kind = SimParamDef::list;
    d.labels = labels;
    d.maximum = (float) (d.labels.size() - 1);
    return d;
}

// A label's position in these lists is the parameter's value, so inserting or moving an entry
// changes what stored values mean. New entries belong at the end.
const std::initializer_list<const char*> modifierSources = {
    "NONE",      "LFO 1A",   "LFO 1B",   "LFO 2A",           "LFO 2B",          "ADSR 1",    "ADSR 2",
    "SEQUENCER", "ENVELOPE", "PITCH",    "EXTERN 1",         "EXTERN 2",        "EXTERN 3",  "EXTERN 4",
    "EXTERN 5",  "EXTERN 6", "EXTERN 7", "EXTERN 8",         "EXTERN 9",        "EXTERN 10", "EXTERN 11",
    "EXTERN 12", "SCENE 1",  "SCENE 2",  "CONTROL SWITCH 1", "CONTROL SWITCH 2"};

const std::initializer_list<const char*> tempoDivisions = {"NONE",  "1/64", "1/32", "1/16", "1/8 T", "1/8",
                                                           "1/4 T", "1/4",  "1/2",  "1",    "2"};
const std::initializer_list<const char*> noteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::initializer_list<const char*> lfoShapes = {"SINE",     "TRIANGLE", "SQUARE", "SAW UP",
                                                      "SAW DOWN", "RANDOM",   "LOG",    "EXP"};
// In the order of the footswitch function codes.
const std::initializer_list<const char*> footswitchFunctions = {"NONE",
                                                                "SINGLE PRESET/BANK",
                                                                "STICKY PRESET/BANK",
                                                                "STICKY PRESET +/-",
                                                                "SINGLE SCENE",
                                                                "STICKY SCENE",
                                                                "PRESET UP",
                                                                "PRESET DOWN",
                                                                "TEMPO TAP",
                                                                "TUNER",
                                                                "SINGLE X/Y",
                                                                "STICKY X/Y",
                                                                "LOOPER CONTROL",
                                                                "TRUE BYPASS",
                                                                "BANK UP",
                                                                "BANK DOWN",
                                                                "SCENE 1/2 TOGGLE",
                                                                "EXIT"};

// These lists, like noteNames above, are shared by several parameters. Rows of symbolLabels name
// them, so they have to be declared before that table.
const std::initializer_list<const char*> synthWaves = {"OFF", "SINE", "TRIANGLE", "SQUARE", "SAW", "NOISE"};
const std::initializer_list<const char*> synthTracking = {"OFF", "ON", "OCTAVE"};
const std::initializer_list<const char*> ampShapes = {"FLAT", "RISE", "FALL", "ARCH"};
const std::initializer_list<const char*> panShapes = {"CENTRE", "LEFT TO RIGHT", "RIGHT TO LEFT", "ALTERNATE"};
const std::initializer_list<const char*> customScales = {"SCALE 1", "SCALE 2", "SCALE 3", "SCALE 4"};
const std::initializer_list<const char*> adsrModes = {"SINGLE", "REPEAT"};

// Named lists of single parameters, by symbol.
struct SymbolLabels
{
    // Compared with the whole symbol, block prefix included, whereas switchWords holds just the
    // part after the prefix.
    const char* symbol;
    std::initializer_list<const char*> labels;
};

// clang-format off
const SymbolLabels symbolLabels[] = {
    {"COMP_PEAKRMS", {"PEAK", "RMS"}},
    {"COMP_SIDECHAIN", {"INPUT", "LEFT", "RIGHT", "SUM"}},
    {"COMP_AUTOMODE", {"OFF", "ATTACK", "RELEASE", "BOTH"}},
    {"PEQ_LFTYPE", {"SHELVING", "PEAKING", "BLOCKING"}},
    {"PEQ_HFTYPE", {"SHELVING", "PEAKING", "BLOCKING"}},
    {"PEQ_LMTYPE", {"PEAKING", "SHELVING"}},
    {"PEQ_HMTYPE", {"PEAKING", "SHELVING"}},
    {"REVERB_QUALITY", {"NORMAL", "HIGH"}},
    {"DELAY_MODE", {"NORMAL", "SWELL", "FREEZE"}},
    {"DELAY_FILTORDER", {"2ND ORDER", "4TH ORDER"}},
    {"DELAY_LFO1TARGET", {"TIME", "LEVEL", "PAN", "CUTOFF"}},
    {"DELAY_LFO2TARGET", {"TIME", "LEVEL", "PAN", "CUTOFF"}},
    {"MULTITAP_DECAYSTYLE", {"LINEAR", "EXPONENTIAL"}},
    {"MULTITAP_PANSHAPE", {"FLAT", "LEFT TO RIGHT", "RIGHT TO LEFT", "ALTERNATE"}},
    {"MULTITAP_SUBDIV", {"1/4", "1/8", "1/8 T", "1/16"}},
    {"MULTITAP_DIRECTION", {"FORWARD", "REVERSE"}},
    {"CHORUS_MODE", {"NORMAL", "WIDE"}},
    {"FLANGER_LFOFILTER", {"OFF", "ON"}},
    {"PHASER_MODE", {"NORMAL", "VIBE"}},
    {"PHASER_DIRECTION", {"UP", "DOWN"}},
    {"PHASER_ORDER", {"2 STAGES", "4 STAGES", "6 STAGES", "8 STAGES", "12 STAGES"}},
    {"WAH_TAPER", {"LINEAR", "LOG", "REVERSE LOG"}},
    {"TREMOLO_QUANTIZE", {"OFF", "1/8", "1/4", "1/2"}},
    {"PITCH_PITCHMODE", {"POLYPHONIC", "MONOPHONIC"}},
    {"PITCH_MODE", {"MAJOR", "MINOR", "CUSTOM"}},
    {"PITCH_KEY", noteNames},
    {"PITCH_SCALE", {"IONIAN", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN", "AEOLIAN", "LOCRIAN", "CUSTOM"}},
    {"PITCH_TRACKMODE", {"NORMAL", "FAST", "SLOW"}},
    {"PITCH_FBTYPE", {"EACH", "CROSSED", "SUM"}},
    {"PITCH_DIRECTION", {"UP", "DOWN", "UP/DOWN"}},
    {"PITCH_AMPSHAPE", ampShapes},
    {"PITCH_PANSHAPE", panShapes},
    {"PITCH_SOURCE", {"INPUT", "LEFT", "RIGHT"}},
    {"PITCH_INMODE", {"STEREO", "MONO"}},
    {"PITCH_RUNMODE", {"ONCE", "LOOP", "HOLD"}},
    {"PITCH_CUSTOMSCALE1", customScales},
    {"PITCH_CUSTOMSCALE2", customScales},
    {"FILTER_TYPE", {"NULL", "LOWPASS", "BANDPASS", "HIGHPASS", "LOW SHELF", "HIGH SHELF", "PEAKING", "NOTCH"}},
    {"FILTER_ORDER", {"2ND ORDER", "4TH ORDER"}},
    {"FILTER_PHASE", {"NORMAL", "INVERT"}},
    {"FUZZ_CLIPTYPE", {"HARD", "SOFT", "ASYMMETRIC", "DIODE"}},
    {"FUZZ_CLIPSHAPE", {"ROUND", "SQUARE", "FOLD"}},
    {"FUZZ_INPUTSELECT", {"STEREO", "LEFT", "RIGHT"}},
    {"ENHANCER_PHASE", {"NORMAL", "INVERT"}},
    {"SYNTH_TYPE1", synthWaves},
    {"SYNTH_TYPE2", synthWaves},
    {"SYNTH_TYPE3", synthWaves},
    {"SYNTH_TRACK1", synthTracking},
    {"SYNTH_TRACK2", synthTracking},
    {"SYNTH_TRACK3", synthTracking},
    {"MEGATAP_TIMESHAPE", {"LINEAR", "RISING", "FALLING"}},
    {"MEGATAP_AMPSHAPE", ampShapes},
    {"MEGATAP_PANSHAPE", panShapes},
    {"GATE_KEY", {"INPUT", "LEFT", "RIGHT"}},
    {"RINGMOD_TRACK", {"OFF", "ON"}},
    {"VOLUME_TAPER", {"LINEAR", "LOG", "AUDIO"}},
    {"VOLUME_INPUTSELECT", {"STEREO", "LEFT", "RIGHT"}},
    {"CONTROLLERS_ADSR1MODE", adsrModes},
    {"CONTROLLERS_ADSR2MODE", adsrModes},
    {"CONTROLLERS_TEMPOTOUSE", {"PRESET", "GLOBAL"}},
    {"LOOPER_MODE", {"MONO", "STEREO", "MONO 2X"}},
    {"LOOPER_THRESH", {"OFF", "ON"}},
    {"LOOPER_LOCATION", {"PRE", "POST"}},
    {"MIDIBLK_MODE", {"ENGAGE/BYPASS", "ALWAYS"}},
    {"RELAYBLK_RELAY", {"TIP", "RING", "BOTH"}},
    {"RELAYBLK_MODE", {"LATCHING", "AUTO-OFF"}},
    {"NOISEGATE_Z", {"LOW", "MEDIUM", "HIGH"}},
    {"LAYOUT_NUMPREFX", {"0 PRE", "1 PRE", "2 PRE", "3 PRE", "4 PRE", "5 PRE", "6 PRE", "7 PRE", "8 PRE"}},
    {"LAYOUT_RELAY1", {"OFF", "TIP", "RING", "BOTH"}},
    {"LAYOUT_RELAY2", {"OFF", "TIP", "RING", "BOTH"}},
    {"LAYOUT_RELAY1_MODE", {"LATCHING", "AUTO-OFF"}},
    {"LAYOUT_RELAY2_MODE", {"LATCHING", "AUTO-OFF"}},
    {"LAYOUT_BYPASSMODE", {"PRE", "POST", "ALL"}},
};

// Whole-number ranges of single parameters, by symbol.
struct SymbolRange
{
    const char* symbol;
    // Both limits are inclusive, and the default is a plain number within them.
    int minimum, maximum, defaultValue;
};

const SymbolRange symbolRanges[] = {
    {"PITCH_CUSTOMNOTES", 1, 8, 7},   {"MULTITAP_FBKSEND", 0, 9, 0}, // tap numbers, shown from 1
    {"MULTITAP_FBKRET", 0, 9, 0},     {"MULTITAP_NUMTAPS", 1, 10, 4},  {"MEGATAP_NUMTAPS", 2, 40, 16},
    {"PITCH_NUMSTEPS", 1, 16, 8},     {"PITCH_NUMREPEATS", 1, 16, 8},  {"CONTROLLERS_SEQSTAGES", 2, 32, 8},
    {"REVERB_NUMSPRINGS", 2, 6, 3},   {"CHORUS_VOICES", 1, 8, 2},
};

// Two-state switches, by the word after the block's prefix.
const char* const switchWords[] = {
    "AUTO", "PHASEREV", "THRUZERO", "RUN", "SEQRUN", "ARPRUN", "ONOFF", "PC_ONOFF", "CC1_ONOFF", "LFOLOCK",
    "ADSR1RETRIG", "ADSR2RETRIG", "LFORESET", "PLAYIMMEDIATE", "TRACKTEMPO", "STEREO", "HOLD", "LEARN",
    "METONOFF", "EMPHASIS", "INITSTATE", "STOP", "START", "LFO1RUNCTRL", "LFO2RUNCTRL", "SEQRUNCTRL",
    "RECORD", "PLAY", "ONCE", "DUB", "UNDO", "REVERSE", "HALFSPEED", "BITREDUCE", "RESAMPLE", "BYPASS", "GLOBALMIX",
};
// clang-format on

// The symbol the layout file gives (type, parameter), empty when none.
juce::String symbolOf(int32_t type, int paramId)
{
    // The table ends with a row whose symbol is null, which stops the loop. A type without a table
    // and a number without a row both give an empty string, and getSimParamDef then uses its plain
    // 0 to 10 range.
    if (const auto* row = findParameterSymbolTable(type))
        for (; row->symbol != nullptr; ++row)
            if (row->id == paramId)
                return row->symbol;
    return {};
}

// A plausible definition for a parameter by the words of its symbol.
SimParamDef defForSymbol(const juce::String& symbol)
{
    // The first rule that fits wins, so exact symbols come before the tests on parts of words.
    // FILTER_TYPE, for instance, would otherwise end up with the labels TYPE 1 to TYPE 4 through
    // the ending TYPE.
    for (auto& s : symbolLabels)
        if (symbol == s.symbol)
        {
            SimParamDef d;
            d.kind = SimParamDef::list;
            for (auto* l : s.labels)
                d.labels.add(l);
            d.maximum = (float) (d.labels.size() - 1);
            return d;
        }

    // Has to stand before the switch words: HOLD is one of them, and the gate's hold time would
    // become an OFF/ON list.
    if (symbol == "GATE_HOLD")
        return makeContinuous(1.0f, 2000.0f, " ms", 100.0f);

    // Only the first underscore splits, so LAYOUT_RELAY1_MODE gives RELAY1_MODE. A symbol without
    // an underscore gives an empty word, which leaves it to the tests on the whole symbol or to
    // the last line.
    const auto word = symbol.fromFirstOccurrenceOf("_", false, false);
    // Whole words, tested before the looser rules: TRACKTEMPO would otherwise get the tempo
    // divisions and PHASEREV a range in degrees.
    for (auto* w : switchWords)
        if (word == w)
            return makeList({"OFF", "ON"});
    if (symbol.startsWith("CONTROLLERS_SW"))
        return makeList({"OFF", "ON"});
    // Must precede the general TYPE rule, which would also accept these words and give them
    // numbered labels instead of wave shapes.
    if (word.contains("LFO") && word.endsWith("TYPE"))
        return makeList(lfoShapes);
    if (word.endsWith("TYPE"))
        return makeList({"TYPE 1", "TYPE 2", "TYPE 3", "TYPE 4"});
    if (word.endsWith("_CH") || word == "MIDICH" || word == "MIDICC_CH")
        return makeInteger(1, 16, "", 1);
    if (word.endsWith("_VAL") || word.endsWith("_NUM") || word == "MIDIPC")
        return makeInteger(0, 127, "", 0);
    if (symbol.startsWith("PITCH_NOTE") || symbol == "PITCH_TONIC")
        return makeList(noteNames);
    if (symbol.startsWith("PITCH_STEP") || word.startsWith("SHIFT") || word.startsWith("HARM"))
        return makeContinuous(-24.0f, 24.0f, " st", 0.0f);
    if (word.contains("TEMPO"))
        return makeList(tempoDivisions);
    if (symbol.startsWith("LAYOUT_EFFECT"))
        return makeList({"OFF", "ON"});
    // Needs to come before the percentage rule below, because FBKSEND and FBKRET contain FBK and
    // would turn from tap numbers into percentages.
    for (auto& r : symbolRanges)
        if (symbol == r.symbol)
            return makeInteger(r.minimum, r.maximum, "", r.defaultValue);

    // From here on parts of words choose the unit, and the order settles words that fit twice: one
    // with both THRESH and LEVEL gets -80 to 0 dB, not the wider level range.
    if (word.contains("PAN") || word.contains("BAL"))
        return makeContinuous(-100.0f, 100.0f, " %", 0.0f);
    // The scale is linear in Hz, so half of full scale reads 10,010 Hz, and the default of 1000 Hz
    // lies at about 4.9 % of the travel.
    if (word.contains("FREQ") || word.contains("CUT") || word.startsWith("FS") || word == "FMID" || word == "FEND")
        return makeContinuous(20.0f, 20000.0f, " Hz", 1000.0f);
    if (word.contains("PHASE"))
        return makeContinuous(0.0f, 360.0f, " deg", 0.0f);
    if (word.contains("DETUNE") || word == "DTN" || word.contains("MSTRDTN"))
        return makeContinuous(-50.0f, 50.0f, " ct", 0.0f);
    if (word.contains("THRESH") || word.contains("ATTEN"))
        return makeContinuous(-80.0f, 0.0f, " dB", -40.0f);
    if (word.contains("GAIN") || word.contains("LEVEL") || word.contains("LVL"))
        return makeContinuous(-80.0f, 20.0f, " dB", 0.0f);
    // The block prefix is already gone, so the DELAY in DELAY_Q1 does not count as a time; its
    // word Q1 goes on to the Q rule.
    if (word.contains("ATTACK") || word.contains("RELEASE") || word.contains("DECAY") || word.contains("SPLICE") ||
        word.contains("GLIDE") || word.contains("DELAY") || word.contains("TIME"))
        return makeContinuous(1.0f, 2000.0f, " ms", 100.0f);
    if (word.contains("RATE") || word.contains("SPEED") || word.contains("FREQ"))
        return makeContinuous(0.1f, 10.0f, " Hz", 1.0f);
    if (word.contains("MIX") || word.contains("DEPTH") || word.contains("FEED") || word.contains("FDBK") ||
        word.contains("DIFF") || word.contains("DUTY") || word.contains("SUSTAIN") || word.contains("FBK") ||
        word.contains("WIDTH") || word.contains("SPREAD") || word.contains("RANDOM"))
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    // REVERB_QUALITY and TREMOLO_QUANTIZE begin with Q as well, but symbolLabels has settled them
    // by now. The range starts above zero, where simBandLevelDb would treat a band as flat.
    if (word == "Q" || word.startsWith("Q") || word.endsWith("Q"))
        return makeContinuous(0.1f, 10.0f, "", 0.7f);
    if (word.contains("RATIO"))
        return makeContinuous(1.0f, 20.0f, ":1", 4.0f);
    return makeContinuous(0.0f, 10.0f, "", 5.0f);
}

// Parameter numbers within the controllers block; they mean nothing for other block types, so each
// test pairs them with the type.
constexpr int controllersTempo = 32;
constexpr int controllersTempoToUse = 33;
// A count, not a number: parameters 0 to 7 of the output mixer are levels, and 8 onwards take the
// general route.
constexpr int outputMainLevels = 8;
// The six footswitch function parameters of the global block.
constexpr int globalFirstFunction = 45;
constexpr int globalLastFunction = 50;
} // namespace

// Works from the specific to the general and returns at the first match: fixed numbers, known type
// labels, the per-type parameter tables, tempo and time, footswitch functions, then the symbol. A
// new special case has to go above the rule that would otherwise catch it.
SimParamDef getSimParamDef(int blockId, int paramId)
{
    // Tested before the block type is looked up, so this number means the same list for every
    // block id.
    if (paramId == kSimEngageParam)
        return makeList({"ENGAGED", "BYPASSED"});
    const auto type = lookupBlockType((uint16_t) blockId);
    if (type == BLOCKTYPE_CONTROLLERS && paramId == controllersTempo)
        return makeInteger(30, 250, " BPM", 120);
    if (type == BLOCKTYPE_CONTROLLERS && paramId == controllersTempoToUse)
        return makeList({"PRESET", "GLOBAL"});
    if (type == BLOCKTYPE_OUTPUT_MIXER && paramId < outputMainLevels)
        return makeContinuous(-80.0f, 20.0f, " dB", 0.0f);
    // Real type names take precedence. The two numbered labels below serve only a type parameter
    // for which getSimTypeLabels has nothing.
    const auto typeLabels = getSimTypeLabels(type, paramId);
    if (! typeLabels.isEmpty())
        return makeLabels(typeLabels);
    if (paramId == findParamOfType(TypeParamTable, type))
        return makeList({"TYPE 1", "TYPE 2"});
    if (paramId == findParamOfType(MixParamTable, type))
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    if (paramId == findParamOfType(BypassParamTable, type))
        return makeList({"OFF", "ON"});
    if (paramId == findParamOfType(BypassModeParamTable, type))
        return makeList({"THRU", "MUTE FX OUT", "MUTE OUT", "MUTE FX IN", "MUTE IN"});
    if (paramId == findParamOfType(GlobalMixParamTable, type))
        return makeList({"OFF", "ON"});
    if (isTempoParam(type, paramId))
        return makeList(tempoDivisions);
    // For the two delay types the parameter is a time in milliseconds; for other block types it is
    // shown as a rate in Hz.
    if (isTimeParam(type, paramId))
    {
        if (type == BLOCKTYPE_DELAY || type == BLOCKTYPE_MULTI_DELAY)
            return makeContinuous(1.0f, 2000.0f, " ms", 500.0f);
        return makeContinuous(0.1f, 10.0f, " Hz", 1.0f);
    }
    if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && paramId >= globalFirstFunction && paramId <= globalLastFunction)
        return makeList(footswitchFunctions);
    const auto symbol = symbolOf(type, paramId);
    if (symbol.isNotEmpty())
        return defForSymbol(symbol);
    return makeContinuous(0.0f, 10.0f, "", 5.0f);
}

// Brings any 32-bit number into the range of the definition, without wrapping. With four labels 7
// becomes 3, an empty list gives 0, and a tempo of 30 to 250 turns 10 into 30 and 300 into 250.
uint16_t limitSimParamValue(const SimParamDef& def, uint32_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
        return (uint16_t) juce::jmin<uint32_t>(value, (uint32_t) juce::jmax(0, def.labels.size() - 1));
    case SimParamDef::integer:
        return (uint16_t) juce::jlimit<uint32_t>((uint32_t) def.minimum, (uint32_t) def.maximum, value);
    case SimParamDef::continuous:
    default:
        return (uint16_t) juce::jmin<uint32_t>(value, kSimFullScale);
    }
}

// The reverse of formatSimParamValue for numbers: takes what a display would show, or the label
// index for a list, and returns the value. Infinity and not-a-number count as the minimum.
uint16_t simParamValueOfShown(const SimParamDef& def, float shown)
{
    double v = std::isfinite(shown) ? (double) shown : (double) def.minimum;
    if (def.kind == SimParamDef::continuous)
    {
        const double span = (double) def.maximum - (double) def.minimum;
        // A range without width has no share to compute, so it gives 0 instead of dividing by
        // zero.
        v = span == 0.0 ? 0.0 : (v - def.minimum) / span * (double) kSimFullScale;
    }
    // Limited before the cast, because a negative number would wrap to a huge unsigned one and
    // come out as the maximum. limitSimParamValue then applies the limits of the kind.
    return limitSimParamValue(def, (uint32_t) std::llround(juce::jlimit(0.0, (double) kSimFullScale, v)));
}

juce::String formatSimParamValue(const SimParamDef& def, uint16_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
        // An index beyond the last label gives an empty string, as StringArray does not fail on
        // it.
        return def.labels[value];
    case SimParamDef::integer:
        return juce::String(value) + def.unit;
    case SimParamDef::continuous:
    default:
    {
        const double span = (double) def.maximum - (double) def.minimum;
        const double v = def.minimum + span * (double) value / (double) kSimFullScale;
        // No more decimals than one step of the control can tell apart, as a
        // unit's display shows them: the step nearest 1000 Hz reads "1000 Hz",
        // not "999.88 Hz".
        const double step = std::abs(span) / (double) kSimFullScale;
        // Two decimals need steps of 0.01 or finer: a span of 100 gets them if full scale has at
        // least 10,000 steps. A span of 19,980 Hz needs 200 times as many.
        const int decimals = step <= 0.01 ? 2 : step <= 0.1 ? 1 : 0;
        const double scale = std::pow(10.0, decimals);
        // Rounded first, so a value a hair below zero does not show as -0.00.
        const double shown = std::round(v * scale) / scale + 0.0;
        if (decimals == 0)
            return juce::String((juce::int64) std::llround(shown)) + def.unit;
        // Minus zero compares equal to zero, so the test replaces it with a zero that prints
        // without a sign.
        return juce::String(shown == 0.0 ? 0.0 : shown, decimals) + def.unit;
    }
    }
}

// Maps the value to a control position of 0 to 127. The second of four labels gives 1 / 3 * 127,
// rounded to 42, and a tempo of 120 in 30 to 250 gives 90 / 220 * 127, rounded to 52.
uint8_t simParamPosition(const SimParamDef& def, uint16_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
    case SimParamDef::integer:
    {
        const float span = def.maximum - def.minimum;
        const float index = def.kind == SimParamDef::list ? (float) value : (float) value - def.minimum;
        // A list with a single label has no span; it stays at position 0 and avoids the division.
        return span > 0.0f ? (uint8_t) juce::jlimit(0, 127, juce::roundToInt(index / span * 127.0f)) : 0;
    }
    case SimParamDef::continuous:
    default:
        // Whole-number division rounds down, so 127 is reached only at full scale.
        return (uint8_t) juce::jlimit(0, 127, (int) ((uint32_t) value * 127 / kSimFullScale));
    }
}

// Moves a value one notch up or down and stops at the ends without wrapping. Lists and integers
// move by 1, or 10 when coarse, so a coarse step takes a short list straight to its end;
// continuous values move by about 1 % or 10 % of full scale.
uint16_t stepSimParamValue(const SimParamDef& def, uint16_t value, bool up, bool coarse)
{
    int step = coarse ? 10 : 1;
    if (def.kind == SimParamDef::continuous)
        step = coarse ? kSimFullScale / 10 : kSimFullScale / 100;
    // Signed, so a step below zero stays negative and is caught by jmax before the unsigned cast.
    // A tempo stepped down from 30 becomes 29 here and is limited back to 30.
    const int next = (int) value + (up ? step : -step);
    return limitSimParamValue(def, (uint32_t) juce::jmax(0, next));
}

// Fills all five words, so the caller must provide room for them. The limits travel as the bit
// patterns of floats, while the default is the stored value, not the shown one.
void getSimParamInfoWords(const SimParamDef& def, uint32_t words[5])
{
    auto bitsOf = [](float f)
    {
        uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(f));
        // Copying the bytes gives the float's bit pattern; a cast would convert the number, and
        // reading through a pointer of another type is undefined.
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    };
    const uint32_t kind = def.kind == SimParamDef::continuous ? 0 : 1;
    // Bit 4 is clear for continuous ranges and set for lists and integers alike, so this word does
    // not tell those two apart.
    words[0] = kind << 4;
    words[1] = bitsOf(def.minimum);
    words[2] = bitsOf(def.maximum);
    words[3] = bitsOf(1.0f);
    words[4] = def.defaultValue;
}

// Describes a modifier's attributes by number, apart from the block parameters above. Cases that
// share a range differ in their default, which is why the 0 to 100 % attributes stand in separate
// groups.
SimParamDef getSimModifierAttributeDef(int attribute)
{
    switch (attribute)
    {
    case 0:
        return makeList(modifierSources);
    case 1:
    case 3:
    case 12:
        return makeContinuous(0.0f, 100.0f, " %", 0.0f);
    case 2:
    case 5:
        return makeContinuous(0.0f, 100.0f, " %", 100.0f);
    case 13: // a factor on the curve
        return makeContinuous(-2.0f, 2.0f, "", 1.0f);
    case 4:
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    case 6:
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    case 7:
        return makeContinuous(0.0f, 1000.0f, " ms", 0.0f);
    case 8:
    case 9:
        // The upper limit is the largest fourteen-bit number, and the value is stored as it is,
        // not scaled to kSimFullScale.
        return makeInteger(0, 16383, "", 0);
    case 10:
        return makeList(
            {"OFF", "SLOW SPEED", "MEDIUM SPEED", "FAST SPEED", "SLOW POSITION", "MEDIUM POSITION", "FAST POSITION"});
    case 11:
        return makeList({"OFF", "ON"});
    case 14:
    // Unknown numbers get the same signed percentage as attribute 14. Its default of 0 % lies in
    // the middle of the range, so it is stored as half of full scale.
    default:
        return makeContinuous(-100.0f, 100.0f, " %", 0.0f);
    }
}
