/*
 * Translates a parameter's symbol, such as "DELAY_MIX", into its numeric id in two steps.
 * findParameterSymbolTable picks the rows that belong to a block type, then findParameterSymbol
 * searches those rows for the symbol. Each list ends in a row whose pointer is null, and the loops
 * stop on that pointer, not on the -1 beside it, so a list without its end row would be read past
 * its end. All the data is constant and no state is kept between calls. An id has meaning only
 * together with its block type, because the tables reuse the same numbers.
 */
#include "model/ParameterSymbols.h"

namespace
{
// Most ids are the row's position; the unit numbers a few symbols apart from
// their neighbours (tonic, looper transport, global footswitches).
const ParameterSymbolRow compressorSymbols[] = {
    {0, "COMP_THRESH"},    {1, "COMP_RATIO"},     {2, "COMP_ATTACK"},      {3, "COMP_RELEASE"},
    {4, "COMP_LEVEL"},     {5, "COMP_KNEE"},      {6, "COMP_AUTO"},        {7, "COMP_PEAKRMS"},
    {8, "COMP_CONTOUR"},   {9, "COMP_BYPASS"},    {10, "COMP_SIDECHAIN"},  {11, "COMP_MIX"},
    {12, "COMP_TYPE"},     {13, "COMP_SUSTAIN"},  {14, "COMP_BYPASSMODE"}, {15, "COMP_DELAYTIME"},
    {16, "COMP_AUTOMODE"}, {17, "COMP_EMPHASIS"}, {18, "COMP_DYNAMICS"},   {19, "COMP_INPUTLEVEL"},
    {-1, nullptr},
};

// Gain n has id n - 1, so GEQ_GAIN10 is 9 and GEQ_MIX follows at 10. GEQ_BYPASSMODE at 13 and
// GEQ_BYPASS at 18 are separate parameters that are easily confused.
const ParameterSymbolRow graphicEqSymbols[] = {
    {0, "GEQ_GAIN1"}, {1, "GEQ_GAIN2"},    {2, "GEQ_GAIN3"},   {3, "GEQ_GAIN4"},       {4, "GEQ_GAIN5"},
    {5, "GEQ_GAIN6"}, {6, "GEQ_GAIN7"},    {7, "GEQ_GAIN8"},   {8, "GEQ_GAIN9"},       {9, "GEQ_GAIN10"},
    {10, "GEQ_MIX"},  {11, "GEQ_LEVEL"},   {12, "GEQ_PAN"},    {13, "GEQ_BYPASSMODE"}, {14, "GEQ_GLOBALMIX"},
    {15, "GEQ_TYPE"}, {16, "GEQ_MASTERQ"}, {17, "GEQ_SPARE3"}, {18, "GEQ_BYPASS"},     {-1, nullptr},
};

// Grouped by quantity, not by band: for band n the frequency is n - 1, the Q is n + 4 and the gain
// is n + 9. Band 3 therefore uses 2, 7 and 12. The type rows from 15 to 18 exist for four bands
// only and run LF, HF, LM, HM, so they cannot be derived from a band number in the same way.
const ParameterSymbolRow parametricEqSymbols[] = {
    {0, "PEQ_FREQ1"},   {1, "PEQ_FREQ2"},       {2, "PEQ_FREQ3"},      {3, "PEQ_FREQ4"},   {4, "PEQ_FREQ5"},
    {5, "PEQ_Q1"},      {6, "PEQ_Q2"},          {7, "PEQ_Q3"},         {8, "PEQ_Q4"},      {9, "PEQ_Q5"},
    {10, "PEQ_GAIN1"},  {11, "PEQ_GAIN2"},      {12, "PEQ_GAIN3"},     {13, "PEQ_GAIN4"},  {14, "PEQ_GAIN5"},
    {15, "PEQ_LFTYPE"}, {16, "PEQ_HFTYPE"},     {17, "PEQ_LMTYPE"},    {18, "PEQ_HMTYPE"}, {19, "PEQ_LEVEL"},
    {20, "PEQ_PAN"},    {21, "PEQ_BYPASSMODE"}, {22, "PEQ_GLOBALMIX"}, {23, "PEQ_BYPASS"}, {-1, nullptr},
};

// Three symbols here end in LEVEL: REVERB_EARLYLEVEL is 7, REVERB_REVERBLEVEL is 8 and
// REVERB_LEVEL is 14. They stay apart because the lookup compares whole strings. The numbered
// pairs FREQ, Q and GAIN fill 26 to 31, two ids for each quantity.
const ParameterSymbolRow reverbSymbols[] = {
    {0, "REVERB_TYPE"},
    {1, "REVERB_TIME"},
    {2, "REVERB_HICUT"},
    {3, "REVERB_HFRATIO"},
    {4, "REVERB_DIFFUSION"},
    {5, "REVERB_SIZE"},
    {6, "REVERB_REVERBDELAY"},
    {7, "REVERB_EARLYLEVEL"},
    {8, "REVERB_REVERBLEVEL"},
    {9, "REVERB_PREDELAY"},
    {10, "REVERB_LOWCUT"},
    {11, "REVERB_DEPTH"},
    {12, "REVERB_RATE"},
    {13, "REVERB_MIX"},
    {14, "REVERB_LEVEL"},
    {15, "REVERB_PAN"},
    {16, "REVERB_BYPASSMODE"},
    {17, "REVERB_GLOBALMIX"},
    {18, "REVERB_GAIN"},
    {19, "REVERB_DENSITY"},
    {20, "REVERB_INPDIFF"},
    {21, "REVERB_INDIFFTIME"},
    {22, "REVERB_BYPASS"},
    {23, "REVERB_NUMSPRINGS"},
    {24, "REVERB_TONE"},
    {25, "REVERB_WIDTH"},
    {26, "REVERB_FREQ1"},
    {27, "REVERB_FREQ2"},
    {28, "REVERB_Q1"},
    {29, "REVERB_Q2"},
    {30, "REVERB_GAIN1"},
    {31, "REVERB_GAIN2"},
    {32, "REVERB_DRIVE"},
    {33, "REVERB_LFTIME"},
    {34, "REVERB_LFXOVER"},
    {35, "REVERB_SPREAD"},
    {36, "REVERB_ATTEN"},
    {37, "REVERB_THRESH"},
    {38, "REVERB_RELEASE"},
    {39, "REVERB_EARLYDIFF"},
    {40, "REVERB_EARLYDIFFTIME"},
    {41, "REVERB_EARLYDECAY"},
    {42, "REVERB_EARLYSEND"},
    {43, "REVERB_QUALITY"},
    {44, "REVERB_HOLD"},
    {-1, nullptr},
};

// Related parameters are not always neighbours, so none should be reached by adding an offset to
// another. DELAY_RATE1 and DELAY_RATE2 are 12 and 13, but DELAY_RATE3 is 52, and DELAY_TEMPO is 9
// while DELAY_TEMPOR is 29. The cut filters are spelled LOCUT and HICUT here, whereas the reverb
// has REVERB_LOWCUT.
const ParameterSymbolRow delaySymbols[] = {
    {0, "DELAY_MODEL"},
    {1, "DELAY_TYPE"},
    {2, "DELAY_TIME"},
    {3, "DELAY_RATIO"},
    {4, "DELAY_FEED"},
    {5, "DELAY_FEEDL"},
    {6, "DELAY_FEEDR"},
    {7, "DELAY_DELAYPAN"},
    {8, "DELAY_SPREAD"},
    {9, "DELAY_TEMPO"},
    {10, "DELAY_LOCUT"},
    {11, "DELAY_HICUT"},
    {12, "DELAY_RATE1"},
    {13, "DELAY_RATE2"},
    {14, "DELAY_DEPTH1"},
    {15, "DELAY_DEPTH2"},
    {16, "DELAY_DRIVE"},
    {17, "DELAY_MIX"},
    {18, "DELAY_LEVEL"},
    {19, "DELAY_PAN"},
    {20, "DELAY_BYPASSMODE"},
    {21, "DELAY_GLOBALMIX"},
    {22, "DELAY_BYPASS"},
    {23, "DELAY_GAIN"},
    {24, "DELAY_LFO1TYPE"},
    {25, "DELAY_LFO2TYPE"},
    {26, "DELAY_TIMER"},
    {27, "DELAY_HOLD"},
    {28, "DELAY_MSTRFDBK"},
    {29, "DELAY_TEMPOR"},
    {30, "DELAY_FEEDLR"},
    {31, "DELAY_FEEDRL"},
    {32, "DELAY_LEVELL"},
    {33, "DELAY_LEVELR"},
    {34, "DELAY_PANL"},
    {35, "DELAY_PANR"},
    {36, "DELAY_LFO1PHASE"},
    {37, "DELAY_LFO2PHASE"},
    {38, "DELAY_SPLICETIME"},
    {39, "DELAY_RUN"},
    {40, "DELAY_MODE"},
    {41, "DELAY_FILTORDER"},
    {42, "DELAY_ATTEN"},
    {43, "DELAY_THRESH"},
    {44, "DELAY_RELEASE"},
    {45, "DELAY_DIFFUSE"},
    {46, "DELAY_DIFFTIME"},
    {47, "DELAY_PHASEREV"},
    {48, "DELAY_LFO1TARGET"},
    {49, "DELAY_LFO2TARGET"},
    {50, "DELAY_LFO1TEMPO"},
    {51, "DELAY_LFO2TEMPO"},
    {52, "DELAY_RATE3"},
    {53, "DELAY_LFO3TYPE"},
    {54, "DELAY_LFO3PHASE"},
    {55, "DELAY_LFO3TEMPO"},
    {56, "DELAY_FSTART"},
    {57, "DELAY_FSTOP"},
    {58, "DELAY_Q"},
    {59, "DELAY_FILTERQ"},
    {60, "DELAY_BITREDUCE"},
    {61, "DELAY_FREQ1"},
    {62, "DELAY_FREQ2"},
    {63, "DELAY_Q1"},
    {64, "DELAY_Q2"},
    {65, "DELAY_GAIN1"},
    {66, "DELAY_GAIN2"},
    {67, "DELAY_MAXDEPTH"},
    {68, "DELAY_SPEED"},
    {69, "DELAY_OFFSET"},
    {-1, nullptr},
};

// The early rows hold four taps for each quantity: tap n has its time at n - 1, tempo at n + 3,
// level at n + 7 and feedback at n + 11, so MULTITAP_LEVEL3 is 10. Without a digit, MULTITAP_LEVEL
// is another parameter with id 29. A trailing M also makes a different symbol: MULTITAP_TIME1 is
// 0, MULTITAP_TIME1M is 94 and MULTITAP_TIMEM is 79. The ten TIMEnM rows sit at n + 93 and the ten
// RLEVELn rows at n + 103.
const ParameterSymbolRow multiDelaySymbols[] = {
    {0, "MULTITAP_TIME1"},      {1, "MULTITAP_TIME2"},      {2, "MULTITAP_TIME3"},      {3, "MULTITAP_TIME4"},
    {4, "MULTITAP_TEMPO1"},     {5, "MULTITAP_TEMPO2"},     {6, "MULTITAP_TEMPO3"},     {7, "MULTITAP_TEMPO4"},
    {8, "MULTITAP_LEVEL1"},     {9, "MULTITAP_LEVEL2"},     {10, "MULTITAP_LEVEL3"},    {11, "MULTITAP_LEVEL4"},
    {12, "MULTITAP_FEEDBACK1"}, {13, "MULTITAP_FEEDBACK2"}, {14, "MULTITAP_FEEDBACK3"}, {15, "MULTITAP_FEEDBACK4"},
    {16, "MULTITAP_PAN1"},      {17, "MULTITAP_PAN2"},      {18, "MULTITAP_PAN3"},      {19, "MULTITAP_PAN4"},
    {20, "MULTITAP_RATE1"},     {21, "MULTITAP_RATE2"},     {22, "MULTITAP_RATE3"},     {23, "MULTITAP_RATE4"},
    {24, "MULTITAP_LFOTEMPO1"}, {25, "MULTITAP_LFOTEMPO2"}, {26, "MULTITAP_LFOTEMPO3"}, {27, "MULTITAP_LFOTEMPO4"},
    {28, "MULTITAP_MIX"},       {29, "MULTITAP_LEVEL"},     {30, "MULTITAP_PAN"},       {31, "MULTITAP_BYPASSMODE"},
    {32, "MULTITAP_GLOBALMIX"}, {33, "MULTITAP_INGAIN"},    {34, "MULTITAP_BYPASS"},    {35, "MULTITAP_TYPE"},
    {36, "MULTITAP_DECAY"},     {37, "MULTITAP_DIFFUSION"}, {38, "MULTITAP_DIFFMIX"},   {39, "MULTITAP_DIFFTIME"},
    {40, "MULTITAP_THRESH"},    {41, "MULTITAP_SPLICE"},    {42, "MULTITAP_MSTRTIME"},  {43, "MULTITAP_MSTRLVL"},
    {44, "MULTITAP_MSTRPAN"},   {45, "MULTITAP_MSTRFREQ"},  {46, "MULTITAP_MSTRQ"},     {47, "MULTITAP_MSTRFDBK"},
    {48, "MULTITAP_MSTRPITCH"}, {49, "MULTITAP_MSTRDTN"},   {50, "MULTITAP_DETUNE1"},   {51, "MULTITAP_DETUNE2"},
    {52, "MULTITAP_DETUNE3"},   {53, "MULTITAP_DETUNE4"},   {54, "MULTITAP_SHIFT1"},    {55, "MULTITAP_SHIFT2"},
    {56, "MULTITAP_SHIFT3"},    {57, "MULTITAP_SHIFT4"},    {58, "MULTITAP_FREQ1"},     {59, "MULTITAP_FREQ2"},
    {60, "MULTITAP_FREQ3"},     {61, "MULTITAP_FREQ4"},     {62, "MULTITAP_Q1"},        {63, "MULTITAP_Q2"},
    {64, "MULTITAP_Q3"},        {65, "MULTITAP_Q4"},        {66, "MULTITAP_MSTRRATE"},  {67, "MULTITAP_ATTEN"},
    {68, "MULTITAP_MSTRDEPTH"}, {69, "MULTITAP_DIRECTION"}, {70, "MULTITAP_SPEED"},     {71, "MULTITAP_DEPTH1"},
    {72, "MULTITAP_DEPTH2"},    {73, "MULTITAP_DEPTH3"},    {74, "MULTITAP_DEPTH4"},    {75, "MULTITAP_LFOLOCK"},
    {76, "MULTITAP_FBKSEND"},   {77, "MULTITAP_FBKRET"},    {78, "MULTITAP_STEREO"},    {79, "MULTITAP_TIMEM"},
    {80, "MULTITAP_SUBDIV"},    {81, "MULTITAP_QUANTIZE"},  {82, "MULTITAP_RDECAY"},    {83, "MULTITAP_DECAYSTYLE"},
    {84, "MULTITAP_NUMTAPS"},   {85, "MULTITAP_SHUFFLE"},   {86, "MULTITAP_RTEMPO"},    {87, "MULTITAP_SPREAD"},
    {88, "MULTITAP_PANSHAPE"},  {89, "MULTITAP_PANALPHA"},  {90, "MULTITAP_LOWCUT"},    {91, "MULTITAP_HIGHCUT"},
    {92, "MULTITAP_OFFSET"},    {93, "MULTITAP_FEEDBACK"},  {94, "MULTITAP_TIME1M"},    {95, "MULTITAP_TIME2M"},
    {96, "MULTITAP_TIME3M"},    {97, "MULTITAP_TIME4M"},    {98, "MULTITAP_TIME5M"},    {99, "MULTITAP_TIME6M"},
    {100, "MULTITAP_TIME7M"},   {101, "MULTITAP_TIME8M"},   {102, "MULTITAP_TIME9M"},   {103, "MULTITAP_TIME10M"},
    {104, "MULTITAP_RLEVEL1"},  {105, "MULTITAP_RLEVEL2"},  {106, "MULTITAP_RLEVEL3"},  {107, "MULTITAP_RLEVEL4"},
    {108, "MULTITAP_RLEVEL5"},  {109, "MULTITAP_RLEVEL6"},  {110, "MULTITAP_RLEVEL7"},  {111, "MULTITAP_RLEVEL8"},
    {112, "MULTITAP_RLEVEL9"},  {113, "MULTITAP_RLEVEL10"}, {114, "MULTITAP_REFTEMPO"}, {115, "MULTITAP_TRACKTEMPO"},
    {116, "MULTITAP_RELEASE"},  {117, "MULTITAP_DRIVE"},    {118, "MULTITAP_END"},      {-1, nullptr},
};

// The first rate and depth carry no number, CHORUS_RATE at 2 and CHORUS_DEPTH at 4, while the
// second pair is CHORUS_LFO2RATE at 18 and CHORUS_LFO2DEPTH at 19. Asking for CHORUS_LFO1RATE
// therefore finds nothing.
const ParameterSymbolRow chorusSymbols[] = {
    {0, "CHORUS_TYPE"},      {1, "CHORUS_VOICES"},      {2, "CHORUS_RATE"},       {3, "CHORUS_TEMPO"},
    {4, "CHORUS_DEPTH"},     {5, "CHORUS_HICUT"},       {6, "CHORUS_DELAYTIME"},  {7, "CHORUS_LFOPHASE"},
    {8, "CHORUS_LFOTYPE"},   {9, "CHORUS_AUTO"},        {10, "CHORUS_MIX"},       {11, "CHORUS_LEVEL"},
    {12, "CHORUS_PAN"},      {13, "CHORUS_BYPASSMODE"}, {14, "CHORUS_GLOBALMIX"}, {15, "CHORUS_BYPASS"},
    {16, "CHORUS_PHASEREV"}, {17, "CHORUS_WIDTH"},      {18, "CHORUS_LFO2RATE"},  {19, "CHORUS_LFO2DEPTH"},
    {20, "CHORUS_DRIVE"},    {21, "CHORUS_LOWCUT"},     {22, "CHORUS_SPREAD"},    {23, "CHORUS_MODE"},
    {-1, nullptr},
};

// Much like the chorus rows, but the numbers shift: FLANGER_MIX is 11 where CHORUS_MIX is 10,
// although DRIVE, LOWCUT and SPREAD are 20, 21 and 22 in both. An id taken from one block type
// must not be reused for another, even when the endings agree.
const ParameterSymbolRow flangerSymbols[] = {
    {0, "FLANGER_TYPE"},     {1, "FLANGER_RATE"},      {2, "FLANGER_TEMPO"},       {3, "FLANGER_DEPTH"},
    {4, "FLANGER_FEEDBACK"}, {5, "FLANGER_DELAYTIME"}, {6, "FLANGER_MANUAL"},      {7, "FLANGER_LFOPHASE"},
    {8, "FLANGER_LFOTYPE"},  {9, "FLANGER_LFOFILTER"}, {10, "FLANGER_AUTO"},       {11, "FLANGER_MIX"},
    {12, "FLANGER_LEVEL"},   {13, "FLANGER_PAN"},      {14, "FLANGER_BYPASSMODE"}, {15, "FLANGER_GLOBALMIX"},
    {16, "FLANGER_BYPASS"},  {17, "FLANGER_PHASEREV"}, {18, "FLANGER_THRUZERO"},   {19, "FLANGER_HICUT"},
    {20, "FLANGER_DRIVE"},   {21, "FLANGER_LOWCUT"},   {22, "FLANGER_SPREAD"},     {-1, nullptr},
};

// ROTARY_RATE at 0 and ROTARY_LOWRATE at 13 are separate rows, and there is no ROTARY_HIGHRATE.
// The times do come as a pair, ROTARY_LOWTIME at 14 and ROTARY_HIGHTIME at 15.
const ParameterSymbolRow rotarySymbols[] = {
    {0, "ROTARY_RATE"},       {1, "ROTARY_LFDEPTH"},   {2, "ROTARY_HFDEPTH"},   {3, "ROTARY_HFLEVEL"},
    {4, "ROTARY_TEMPO"},      {5, "ROTARY_MIX"},       {6, "ROTARY_LEVEL"},     {7, "ROTARY_PAN"},
    {8, "ROTARY_BYPASSMODE"}, {9, "ROTARY_GLOBALMIX"}, {10, "ROTARY_HFLENGTH"}, {11, "ROTARY_BYPASS"},
    {12, "ROTARY_WIDTH"},     {13, "ROTARY_LOWRATE"},  {14, "ROTARY_LOWTIME"},  {15, "ROTARY_HIGHTIME"},
    {16, "ROTARY_SPREAD"},    {17, "ROTARY_DRIVE"},    {18, "ROTARY_MICDIST"},  {-1, nullptr},
};

// The sweep is given as PHASER_FSTART and PHASER_FSPAN, where the wah and delay tables have FSTART
// and FSTOP. A symbol built with the other ending, PHASER_FSTOP, is not in the table and gives -1.
const ParameterSymbolRow phaserSymbols[] = {
    {0, "PHASER_TYPE"},       {1, "PHASER_ORDER"},    {2, "PHASER_RATE"},        {3, "PHASER_LFOTYPE"},
    {4, "PHASER_TEMPO"},      {5, "PHASER_DEPTH"},    {6, "PHASER_FEEDBACK"},    {7, "PHASER_FSTART"},
    {8, "PHASER_FSPAN"},      {9, "PHASER_LFOPHASE"}, {10, "PHASER_BIAS"},       {11, "PHASER_MIX"},
    {12, "PHASER_LEVEL"},     {13, "PHASER_PAN"},     {14, "PHASER_BYPASSMODE"}, {15, "PHASER_GLOBALMIX"},
    {16, "PHASER_BYPASS"},    {17, "PHASER_MODE"},    {18, "PHASER_FBTAP"},      {19, "PHASER_TONE"},
    {20, "PHASER_DIRECTION"}, {21, "PHASER_Q"},       {22, "PHASER_LFORESET"},   {-1, nullptr},
};

// There is no GLOBALMIX row, unlike in the chorus, flanger, rotary and phaser tables, so
// WAH_GLOBALMIX gives -1. The low cut is also spelled its own way, as WAH_LOWCUTFREQ.
const ParameterSymbolRow wahSymbols[] = {
    {0, "WAH_TYPE"},       {1, "WAH_FSTART"},    {2, "WAH_FSTOP"},       {3, "WAH_Q"},
    {4, "WAH_TRACK"},      {5, "WAH_CONTROL"},   {6, "WAH_LEVEL"},       {7, "WAH_PAN"},
    {8, "WAH_BYPASSMODE"}, {9, "WAH_MIX"},       {10, "WAH_DRIVE"},      {11, "WAH_TAPER"},
    {12, "WAH_BYPASS"},    {13, "WAH_COILBIAS"}, {14, "WAH_LOWCUTFREQ"}, {-1, nullptr},
};

// The spare row occupies id 10. Since each id is written out, removing that row would leave
// FORMANT_BYPASS at 11 and only make FORMANT_SPARE unknown. The control parameter is FORMANT_CTRL
// here but WAH_CONTROL in the wah table.
const ParameterSymbolRow formantSymbols[] = {
    {0, "FORMANT_FSTART"},
    {1, "FORMANT_FMID"},
    {2, "FORMANT_FEND"},
    {3, "FORMANT_Q"},
    {4, "FORMANT_CTRL"},
    {5, "FORMANT_MIX"},
    {6, "FORMANT_LEVEL"},
    {7, "FORMANT_PAN"},
    {8, "FORMANT_BYPASSMODE"},
    {9, "FORMANT_GLOBALMIX"},
    {10, "FORMANT_SPARE"},
    {11, "FORMANT_BYPASS"},
    {-1, nullptr},
};

// Used for block type 16, which layoutFamilyNames calls PanTrem, yet the symbols start with
// TREMOLO_. A symbol prefix cannot be built from the family name; PANTREM_RATE would not be found.
const ParameterSymbolRow panTremSymbols[] = {
    {0, "TREMOLO_TYPE"},        {1, "TREMOLO_LFOTYPE"},    {2, "TREMOLO_RATE"},
    {3, "TREMOLO_DEPTH"},       {4, "TREMOLO_DUTY"},       {5, "TREMOLO_TEMPO"},
    {6, "TREMOLO_MIX"},         {7, "TREMOLO_LEVEL"},      {8, "TREMOLO_PAN"},
    {9, "TREMOLO_BYPASSMODE"},  {10, "TREMOLO_GLOBALMIX"}, {11, "TREMOLO_PHASE"},
    {12, "TREMOLO_WIDTH"},      {13, "TREMOLO_CENTER"},    {14, "TREMOLO_BYPASS"},
    {15, "TREMOLO_STARTPHASE"}, {16, "TREMOLO_QUANTIZE"},  {-1, nullptr},
};

// Ids run from 0 to 85 in row order, then PITCH_TONIC jumps to 61440. That number does not fit a
// signed 16-bit integer, whose largest value is 32767, so the id has to travel in a wider type
// such as the int32_t that findParameterSymbol returns. Step n is n + 58, which puts PITCH_STEP16
// at 74. Note n is n + 44 but starts with PITCH_NOTE2 at 46, because 45 is PITCH_CUSTOMNOTES and
// no PITCH_NOTE1 exists.
const ParameterSymbolRow pitchSymbols[] = {
    {0, "PITCH_TYPE"},        {1, "PITCH_PITCHMODE"},     {2, "PITCH_CTRL"},          {3, "PITCH_UCTRL"},
    {4, "PITCH_HARM1"},       {5, "PITCH_HARM2"},         {6, "PITCH_KEY"},           {7, "PITCH_SCALE"},
    {8, "PITCH_MODE"},        {9, "PITCH_DETUNE1"},       {10, "PITCH_DETUNE2"},      {11, "PITCH_SHIFT1"},
    {12, "PITCH_SHIFT2"},     {13, "PITCH_LEVEL1"},       {14, "PITCH_LEVEL2"},       {15, "PITCH_PAN1"},
    {16, "PITCH_PAN2"},       {17, "PITCH_DELAY1"},       {18, "PITCH_DELAY2"},       {19, "PITCH_FEEDBACK1"},
    {20, "PITCH_FEEDBACK2"},  {21, "PITCH_TRACKMODE"},    {22, "PITCH_TRACKING"},     {23, "PITCH_MIX"},
    {24, "PITCH_LEVEL"},      {25, "PITCH_PAN"},          {26, "PITCH_BYPASSMODE"},   {27, "PITCH_GLOBALMIX"},
    {28, "PITCH_GAIN"},       {29, "PITCH_BYPASS"},       {30, "PITCH_XFADE"},        {31, "PITCH_SPLICE1"},
    {32, "PITCH_SPLICE2"},    {33, "PITCH_DTEMPO1"},      {34, "PITCH_DTEMPO2"},      {35, "PITCH_STEMPO1"},
    {36, "PITCH_STEMPO2"},    {37, "PITCH_FBTYPE"},       {38, "PITCH_DIRECTION"},    {39, "PITCH_LPFREQ"},
    {40, "PITCH_GLIDE"},      {41, "PITCH_MDELAY"},       {42, "PITCH_MFDBK"},        {43, "PITCH_MPAN"},
    {44, "PITCH_MLEVEL"},     {45, "PITCH_CUSTOMNOTES"},  {46, "PITCH_NOTE2"},        {47, "PITCH_NOTE3"},
    {48, "PITCH_NOTE4"},      {49, "PITCH_NOTE5"},        {50, "PITCH_NOTE6"},        {51, "PITCH_NOTE7"},
    {52, "PITCH_NOTE8"},      {53, "PITCH_CUSTOMSCALE1"}, {54, "PITCH_CUSTOMSCALE2"}, {55, "PITCH_NUMSTEPS"},
    {56, "PITCH_NUMREPEATS"}, {57, "PITCH_ARPRUN"},       {58, "PITCH_TEMPO"},        {59, "PITCH_STEP1"},
    {60, "PITCH_STEP2"},      {61, "PITCH_STEP3"},        {62, "PITCH_STEP4"},        {63, "PITCH_STEP5"},
    {64, "PITCH_STEP6"},      {65, "PITCH_STEP7"},        {66, "PITCH_STEP8"},        {67, "PITCH_STEP9"},
    {68, "PITCH_STEP10"},     {69, "PITCH_STEP11"},       {70, "PITCH_STEP12"},       {71, "PITCH_STEP13"},
    {72, "PITCH_STEP14"},     {73, "PITCH_STEP15"},       {74, "PITCH_STEP16"},       {75, "PITCH_AMPSHAPE"},
    {76, "PITCH_AMPALPHA"},   {77, "PITCH_PANSHAPE"},     {78, "PITCH_PANALPHA"},     {79, "PITCH_TIME1"},
    {80, "PITCH_TIME2"},      {81, "PITCH_SOURCE"},       {82, "PITCH_INMODE"},       {83, "PITCH_LEARN"},
    {84, "PITCH_HPFREQ"},     {85, "PITCH_RUNMODE"},      {61440, "PITCH_TONIC"},     {-1, nullptr},
};

// FILTER_BAL at 5 stands beside separate FILTER_PANL and FILTER_PANR rows at 9 and 10, and there
// is no plain FILTER_PAN. There is no FILTER_MIX either; both missing symbols give -1.
const ParameterSymbolRow filterSymbols[] = {
    {0, "FILTER_TYPE"},  {1, "FILTER_FREQ"},       {2, "FILTER_Q"},       {3, "FILTER_GAIN"},   {4, "FILTER_LEVEL"},
    {5, "FILTER_BAL"},   {6, "FILTER_BYPASSMODE"}, {7, "FILTER_ORDER"},   {8, "FILTER_BYPASS"}, {9, "FILTER_PANL"},
    {10, "FILTER_PANR"}, {11, "FILTER_PHASE"},     {12, "FILTER_LOWCUT"}, {13, "FILTER_HICUT"}, {-1, nullptr},
};

// The rows of block type 19, the Drive family, whose symbols all start with FUZZ_. FUZZ_DRIVE at 1
// is thus one parameter of the block, not the block itself. FUZZ_MID at 13 and FUZZ_MIDFREQ at 14
// differ only in their ending, and the exact comparison keeps them apart.
const ParameterSymbolRow driveSymbols[] = {
    {0, "FUZZ_TYPE"},       {1, "FUZZ_DRIVE"},      {2, "FUZZ_TONE"},         {3, "FUZZ_LEVEL"}, {4, "FUZZ_MIX"},
    {5, "FUZZ_BYPASSMODE"}, {6, "FUZZ_SLEW"},       {7, "FUZZ_BYPASS"},       {8, "FUZZ_LOCUT"}, {9, "FUZZ_HICUT"},
    {10, "FUZZ_CLIPTYPE"},  {11, "FUZZ_BIAS"},      {12, "FUZZ_BASS"},        {13, "FUZZ_MID"},  {14, "FUZZ_MIDFREQ"},
    {15, "FUZZ_TREBLE"},    {16, "FUZZ_BITREDUCE"}, {17, "FUZZ_INPUTSELECT"}, {18, "FUZZ_PAN"},  {19, "FUZZ_RESAMPLE"},
    {20, "FUZZ_CLIPSHAPE"}, {-1, nullptr},
};

// This table has ENHANCER_BYPASS at 5 but neither a BYPASSMODE nor a MIX row, so code that handles
// those for other blocks must cope with -1 here.
const ParameterSymbolRow enhancerSymbols[] = {
    {0, "ENHANCER_WIDTH"}, {1, "ENHANCER_DEPTH"},  {2, "ENHANCER_LOWCUT"}, {3, "ENHANCER_HICUT"},
    {4, "ENHANCER_LEVEL"}, {5, "ENHANCER_BYPASS"}, {6, "ENHANCER_TYPE"},   {7, "ENHANCER_PHASE"},
    {8, "ENHANCER_PANL"},  {9, "ENHANCER_PANR"},   {10, "ENHANCER_PAN"},   {-1, nullptr},
};

// Three voices of eleven parameters each, in the same order. Voice 1 takes 0 to 10 and voice 2
// takes 11 to 21, but voice 3 starts at 29 because the rows shared by the block fill 22 to 28.
// SYNTH_LEVEL1, SYNTH_LEVEL2 and SYNTH_LEVEL3 are therefore 6, 17 and 35: a step of 11, then one
// of 18.
const ParameterSymbolRow synthSymbols[] = {
    {0, "SYNTH_TYPE1"},   {1, "SYNTH_FREQ1"},    {2, "SYNTH_TRACK1"},      {3, "SYNTH_SHIFT1"},
    {4, "SYNTH_DETUNE1"}, {5, "SYNTH_DUTY1"},    {6, "SYNTH_LEVEL1"},      {7, "SYNTH_PAN1"},
    {8, "SYNTH_ATTACK1"}, {9, "SYNTH_HICUT1"},   {10, "SYNTH_Q1"},         {11, "SYNTH_TYPE2"},
    {12, "SYNTH_FREQ2"},  {13, "SYNTH_TRACK2"},  {14, "SYNTH_SHIFT2"},     {15, "SYNTH_DETUNE2"},
    {16, "SYNTH_DUTY2"},  {17, "SYNTH_LEVEL2"},  {18, "SYNTH_PAN2"},       {19, "SYNTH_ATTACK2"},
    {20, "SYNTH_HICUT2"}, {21, "SYNTH_Q2"},      {22, "SYNTH_SPARE1"},     {23, "SYNTH_MIX"},
    {24, "SYNTH_LEVEL"},  {25, "SYNTH_PAN"},     {26, "SYNTH_BYPASSMODE"}, {27, "SYNTH_GLOBALMIX"},
    {28, "SYNTH_BYPASS"}, {29, "SYNTH_TYPE3"},   {30, "SYNTH_FREQ3"},      {31, "SYNTH_TRACK3"},
    {32, "SYNTH_SHIFT3"}, {33, "SYNTH_DETUNE3"}, {34, "SYNTH_DUTY3"},      {35, "SYNTH_LEVEL3"},
    {36, "SYNTH_PAN3"},   {37, "SYNTH_ATTACK3"}, {38, "SYNTH_HICUT3"},     {39, "SYNTH_Q3"},
    {-1, nullptr},
};

// Shape and alpha come in adjacent pairs: 4 and 5 for time, 6 and 7 for amp, 8 and 9 for pan. The
// MULTITAP_ rows of block type 9 include similar endings under other numbers; NUMTAPS is 3 here
// and 84 there.
const ParameterSymbolRow megaTapSymbols[] = {
    {0, "MEGATAP_INGAIN"},     {1, "MEGATAP_MASTERLVL"}, {2, "MEGATAP_TIME"},
    {3, "MEGATAP_NUMTAPS"},    {4, "MEGATAP_TIMESHAPE"}, {5, "MEGATAP_TIMEALPHA"},
    {6, "MEGATAP_AMPSHAPE"},   {7, "MEGATAP_AMPALPHA"},  {8, "MEGATAP_PANSHAPE"},
    {9, "MEGATAP_PANALPHA"},   {10, "MEGATAP_RANDOM"},   {11, "MEGATAP_MIX"},
    {12, "MEGATAP_LEVEL"},     {13, "MEGATAP_PAN"},      {14, "MEGATAP_BYPASSMODE"},
    {15, "MEGATAP_GLOBALMIX"}, {16, "MEGATAP_BYPASS"},   {-1, nullptr},
};

// Belongs to block type 29 and must not be mixed up with noiseGateSymbols of type 35. Both have
// THRESH at 0, but the ratio is 4 here and 1 there, and the attack is 1 here and 3 there.
const ParameterSymbolRow gateExpanderSymbols[] = {
    {0, "GATE_THRESH"}, {1, "GATE_ATTACK"},      {2, "GATE_HOLD"},    {3, "GATE_RELEASE"}, {4, "GATE_RATIO"},
    {5, "GATE_KEY"},    {6, "GATE_LOWCUT"},      {7, "GATE_HICUT"},   {8, "GATE_MIX"},     {9, "GATE_LEVEL"},
    {10, "GATE_PAN"},   {11, "GATE_BYPASSMODE"}, {12, "GATE_BYPASS"}, {-1, nullptr},
};

// RINGMOD_BYPASSMODE comes before RINGMOD_BYPASS, so a prefix comparison would return 7 for a
// request that should give 9. The lookup has to keep comparing complete symbols.
const ParameterSymbolRow ringModSymbols[] = {
    {0, "RINGMOD_COARSE"},    {1, "RINGMOD_FINE"},   {2, "RINGMOD_TRACK"}, {3, "RINGMOD_HICUT"},
    {4, "RINGMOD_MIX"},       {5, "RINGMOD_LEVEL"},  {6, "RINGMOD_PAN"},   {7, "RINGMOD_BYPASSMODE"},
    {8, "RINGMOD_GLOBALMIX"}, {9, "RINGMOD_BYPASS"}, {-1, nullptr},
};

// Rows of block type 34, the VolPan family, under the prefix VOLUME_. VOLUME_GAIN at 0 and
// VOLUME_LEVEL at 6 are two different parameters.
const ParameterSymbolRow volPanSymbols[] = {
    {0, "VOLUME_GAIN"}, {1, "VOLUME_BAL"},   {2, "VOLUME_TAPER"},      {3, "VOLUME_BYPASS"},      {4, "VOLUME_PANL"},
    {5, "VOLUME_PANR"}, {6, "VOLUME_LEVEL"}, {7, "VOLUME_BYPASSMODE"}, {8, "VOLUME_INPUTSELECT"}, {-1, nullptr},
};

// Id 6 is not used: NOISEGATE_TYPE is the seventh row but has id 7. Reading the id from the row's
// position would be wrong by one here. The table has no bypass row either, so NOISEGATE_BYPASS
// gives -1.
const ParameterSymbolRow noiseGateSymbols[] = {
    {0, "NOISEGATE_THRESH"}, {1, "NOISEGATE_RATIO"}, {2, "NOISEGATE_RELEASE"}, {3, "NOISEGATE_ATTACK"},
    {4, "NOISEGATE_Z"},      {5, "NOISEGATE_LEVEL"}, {7, "NOISEGATE_TYPE"},    {-1, nullptr},
};

// OUTPUT_MAINn has id n - 1, which leaves OUTPUT_LEVEL at 8 directly after OUTPUT_MAIN8 at 7. A
// loop over the main rows must stop at eight or it would run into the level and pan of the whole
// block.
const ParameterSymbolRow outputSymbols[] = {
    {0, "OUTPUT_MAIN1"},       {1, "OUTPUT_MAIN2"},   {2, "OUTPUT_MAIN3"}, {3, "OUTPUT_MAIN4"}, {4, "OUTPUT_MAIN5"},
    {5, "OUTPUT_MAIN6"},       {6, "OUTPUT_MAIN7"},   {7, "OUTPUT_MAIN8"}, {8, "OUTPUT_LEVEL"}, {9, "OUTPUT_PAN"},
    {10, "OUTPUT_BYPASSMODE"}, {11, "OUTPUT_BYPASS"}, {-1, nullptr},
};

// The sequencer stages are split in two runs. Stages 1 to 16 are n + 36, but stages 17 to 32 are n
// + 38, because 53 and 54 belong to AUTODELAY and SEQRUN; stage 16 is 52 and stage 17 is 55. The
// first twelve rows repeat with a step of 6 from LFO1 to LFO2, and the ADSR rows with a step of 8.
// CONTROLLERS_END at 108 does not close the table: two more parameters follow it, at 109 and 110.
const ParameterSymbolRow controllersSymbols[] = {
    {0, "CONTROLLERS_LFO1TYPE"},      {1, "CONTROLLERS_LFO1FREQ"},
    {2, "CONTROLLERS_LFO1DEPTH"},     {3, "CONTROLLERS_LFO1DUTY"},
    {4, "CONTROLLERS_LFO1PHASE"},     {5, "CONTROLLERS_LFO1TEMPO"},
    {6, "CONTROLLERS_LFO2TYPE"},      {7, "CONTROLLERS_LFO2FREQ"},
    {8, "CONTROLLERS_LFO2DEPTH"},     {9, "CONTROLLERS_LFO2DUTY"},
    {10, "CONTROLLERS_LFO2PHASE"},    {11, "CONTROLLERS_LFO2TEMPO"},
    {12, "CONTROLLERS_ADSR1MODE"},    {13, "CONTROLLERS_ADSR1RETRIG"},
    {14, "CONTROLLERS_ADSR1ATTACK"},  {15, "CONTROLLERS_ADSR1DECAY"},
    {16, "CONTROLLERS_ADSR1SUSTAIN"}, {17, "CONTROLLERS_ADSR1LEVEL"},
    {18, "CONTROLLERS_ADSR1RELEASE"}, {19, "CONTROLLERS_ADSR1THRESH"},
    {20, "CONTROLLERS_ADSR2MODE"},    {21, "CONTROLLERS_ADSR2RETRIG"},
    {22, "CONTROLLERS_ADSR2ATTACK"},  {23, "CONTROLLERS_ADSR2DECAY"},
    {24, "CONTROLLERS_ADSR2SUSTAIN"}, {25, "CONTROLLERS_ADSR2LEVEL"},
    {26, "CONTROLLERS_ADSR2RELEASE"}, {27, "CONTROLLERS_ADSR2THRESH"},
    {28, "CONTROLLERS_ENVATTACK"},    {29, "CONTROLLERS_ENVRELEASE"},
    {30, "CONTROLLERS_ENVSENS"},      {31, "CONTROLLERS_ENVGAIN"},
    {32, "CONTROLLERS_TEMPO"},        {33, "CONTROLLERS_TEMPOTOUSE"},
    {34, "CONTROLLERS_SEQFREQ"},      {35, "CONTROLLERS_SEQTEMPO"},
    {36, "CONTROLLERS_SEQSTAGES"},    {37, "CONTROLLERS_SEQ1"},
    {38, "CONTROLLERS_SEQ2"},         {39, "CONTROLLERS_SEQ3"},
    {40, "CONTROLLERS_SEQ4"},         {41, "CONTROLLERS_SEQ5"},
    {42, "CONTROLLERS_SEQ6"},         {43, "CONTROLLERS_SEQ7"},
    {44, "CONTROLLERS_SEQ8"},         {45, "CONTROLLERS_SEQ9"},
    {46, "CONTROLLERS_SEQ10"},        {47, "CONTROLLERS_SEQ11"},
    {48, "CONTROLLERS_SEQ12"},        {49, "CONTROLLERS_SEQ13"},
    {50, "CONTROLLERS_SEQ14"},        {51, "CONTROLLERS_SEQ15"},
    {52, "CONTROLLERS_SEQ16"},        {53, "CONTROLLERS_AUTODELAY"},
    {54, "CONTROLLERS_SEQRUN"},       {55, "CONTROLLERS_SEQ17"},
    {56, "CONTROLLERS_SEQ18"},        {57, "CONTROLLERS_SEQ19"},
    {58, "CONTROLLERS_SEQ20"},        {59, "CONTROLLERS_SEQ21"},
    {60, "CONTROLLERS_SEQ22"},        {61, "CONTROLLERS_SEQ23"},
    {62, "CONTROLLERS_SEQ24"},        {63, "CONTROLLERS_SEQ25"},
    {64, "CONTROLLERS_SEQ26"},        {65, "CONTROLLERS_SEQ27"},
    {66, "CONTROLLERS_SEQ28"},        {67, "CONTROLLERS_SEQ29"},
    {68, "CONTROLLERS_SEQ30"},        {69, "CONTROLLERS_SEQ31"},
    {70, "CONTROLLERS_SEQ32"},        {71, "CONTROLLERS_LFO1RUNCTRL"},
    {72, "CONTROLLERS_LFO2RUNCTRL"},  {73, "CONTROLLERS_SEQRUNCTRL"},
    {74, "CONTROLLERS_SCENE1_VAL1"},  {75, "CONTROLLERS_SCENE1_VAL2"},
    {76, "CONTROLLERS_SCENE1_VAL3"},  {77, "CONTROLLERS_SCENE1_VAL4"},
    {78, "CONTROLLERS_SCENE1_VAL5"},  {79, "CONTROLLERS_SCENE1_VAL6"},
    {80, "CONTROLLERS_SCENE1_VAL7"},  {81, "CONTROLLERS_SCENE1_VAL8"},
    {82, "CONTROLLERS_SCENE2_VAL1"},  {83, "CONTROLLERS_SCENE2_VAL2"},
    {84, "CONTROLLERS_SCENE2_VAL3"},  {85, "CONTROLLERS_SCENE2_VAL4"},
    {86, "CONTROLLERS_SCENE2_VAL5"},  {87, "CONTROLLERS_SCENE2_VAL6"},
    {88, "CONTROLLERS_SCENE2_VAL7"},  {89, "CONTROLLERS_SCENE2_VAL8"},
    {90, "CONTROLLERS_LFO1QUANTIZE"}, {91, "CONTROLLERS_LFO2QUANTIZE"},
    {92, "CONTROLLERS_SW1_VAL1"},     {93, "CONTROLLERS_SW1_VAL2"},
    {94, "CONTROLLERS_SW1_VAL3"},     {95, "CONTROLLERS_SW1_VAL4"},
    {96, "CONTROLLERS_SW1_VAL5"},     {97, "CONTROLLERS_SW1_VAL6"},
    {98, "CONTROLLERS_SW1_VAL7"},     {99, "CONTROLLERS_SW1_VAL8"},
    {100, "CONTROLLERS_SW2_VAL1"},    {101, "CONTROLLERS_SW2_VAL2"},
    {102, "CONTROLLERS_SW2_VAL3"},    {103, "CONTROLLERS_SW2_VAL4"},
    {104, "CONTROLLERS_SW2_VAL5"},    {105, "CONTROLLERS_SW2_VAL6"},
    {106, "CONTROLLERS_SW2_VAL7"},    {107, "CONTROLLERS_SW2_VAL8"},
    {108, "CONTROLLERS_END"},         {109, "CONTROLLERS_METLEVEL"},
    {110, "CONTROLLERS_METONOFF"},    {-1, nullptr},
};

// Id 15 is left out, so from LOOPER_RECORD at 16 onwards a row's id is one more than its position.
// LOOPER_POSITION has 61440, the same number as PITCH_TONIC, which shows why an id must be kept
// together with its block type.
const ParameterSymbolRow looperSymbols[] = {
    {0, "LOOPER_MIX"},
    {1, "LOOPER_LEVEL"},
    {2, "LOOPER_PAN"},
    {3, "LOOPER_BYPASSMODE"},
    {4, "LOOPER_BYPASS"},
    {5, "LOOPER_OVERDUBMIX"},
    {6, "LOOPER_THRESH"},
    {7, "LOOPER_THRESHLEV"},
    {8, "LOOPER_MODE"},
    {9, "LOOPER_QUANTIZE"},
    {10, "LOOPER_STOP"},
    {11, "LOOPER_START"},
    {12, "LOOPER_PLAYIMMEDIATE"},
    {13, "LOOPER_RECORDBEATS"},
    {14, "LOOPER_LOCATION"},
    {16, "LOOPER_RECORD"},
    {17, "LOOPER_PLAY"},
    {18, "LOOPER_ONCE"},
    {19, "LOOPER_DUB"},
    {20, "LOOPER_UNDO"},
    {21, "LOOPER_REVERSE"},
    {22, "LOOPER_HALFSPEED"},
    {61440, "LOOPER_POSITION"},
    {-1, nullptr},
};

// The channel is spelled differently in the two groups: MIDIBLK_PC_MIDI_CH at 4 for the PC rows
// and MIDIBLK_CC1_CH at 7 for the CC1 rows. MIDIBLK_END is an ordinary row to the search and
// returns 11; what ends the table is the null symbol after it.
const ParameterSymbolRow midiBlockSymbols[] = {
    {0, "MIDIBLK_MODE"},
    {1, "MIDIBLK_PC_ONOFF"},
    {2, "MIDIBLK_PC_ON_VAL"},
    {3, "MIDIBLK_PC_OFF_VAL"},
    {4, "MIDIBLK_PC_MIDI_CH"},
    {5, "MIDIBLK_CC1_ONOFF"},
    {6, "MIDIBLK_CC1_NUM"},
    {7, "MIDIBLK_CC1_CH"},
    {8, "MIDIBLK_CC1_ON_VAL"},
    {9, "MIDIBLK_CC1_OFF_VAL"},
    {10, "MIDIBLK_BYPASS"},
    {11, "MIDIBLK_END"},
    {-1, nullptr},
};

// Shared by block types 41 and 42, so an edit here changes both relays. The symbols carry no relay
// number, and RELAYBLK_MODE gives 2 for either type; only the block type tells them apart.
const ParameterSymbolRow relaySymbols[] = {
    {0, "RELAYBLK_RELAY"},     {1, "RELAYBLK_BYPASS"}, {2, "RELAYBLK_MODE"},
    {3, "RELAYBLK_INITSTATE"}, {4, "RELAYBLK_END"},    {-1, nullptr},
};

// Kr5EffectManager::isPerLayoutParameter tests seven of these ids as plain numbers, 9 to 12 and 16
// to 18. Renumbering a row here without changing that switch would store its values under the
// wrong sub-index. LAYOUT_RELAY1_MODE and LAYOUT_RELAY2_MODE at 14 and 15 are outside that set and
// exist once. LAYOUT_EFFECTn simply has id n.
const ParameterSymbolRow layoutConfigSymbols[] = {
    {0, "LAYOUT_NUMPREFX"},     {1, "LAYOUT_EFFECT1"},     {2, "LAYOUT_EFFECT2"},
    {3, "LAYOUT_EFFECT3"},      {4, "LAYOUT_EFFECT4"},     {5, "LAYOUT_EFFECT5"},
    {6, "LAYOUT_EFFECT6"},      {7, "LAYOUT_EFFECT7"},     {8, "LAYOUT_EFFECT8"},
    {9, "LAYOUT_RELAY1"},       {10, "LAYOUT_RELAY2"},     {11, "LAYOUT_MIDIPC"},
    {12, "LAYOUT_MIDICH"},      {13, "LAYOUT_BYPASSMODE"}, {14, "LAYOUT_RELAY1_MODE"},
    {15, "LAYOUT_RELAY2_MODE"}, {16, "LAYOUT_MIDICC_NUM"}, {17, "LAYOUT_MIDICC_CH"},
    {18, "LAYOUT_MIDICC_VAL"},  {19, "LAYOUT_END"},        {-1, nullptr},
};

// Row position says nothing about the id here: the first row is 255 and the others start at 45.
// For footswitch n the tap is 2n + 43 and the hold 2n + 44, so F3 has 49 and 50.
const ParameterSymbolRow globalSymbols[] = {
    {255, "GLOBAL_BYPCTRL"}, {45, "GLOBAL_F1_TAP"}, {46, "GLOBAL_F1_HOLD"}, {47, "GLOBAL_F2_TAP"},
    {48, "GLOBAL_F2_HOLD"},  {49, "GLOBAL_F3_TAP"}, {50, "GLOBAL_F3_HOLD"}, {-1, nullptr},
};

// Listed under 0xFFFF, the number layoutFamilyNames gives to ModifierDlg, so the dialog's fields
// resolve through the same two searches as the parameters of a block. MOD_EFFECTID and MOD_PARAM
// are ids 8 and 9 of the modifier itself, not a block id or a parameter id.
const ParameterSymbolRow modifierSymbols[] = {
    {0, "MOD_CTRLID"},      {1, "MOD_MIN"},      {2, "MOD_MAX"},     {3, "MOD_STARTPT"},  {4, "MOD_MIDPT"},
    {5, "MOD_ENDPT"},       {6, "MOD_SLOPE"},    {7, "MOD_DAMPING"}, {8, "MOD_EFFECTID"}, {9, "MOD_PARAM"},
    {10, "MOD_AUTOENGAGE"}, {11, "MOD_PCRESET"}, {12, "MOD_OFFVAL"}, {13, "MOD_SCALE"},   {14, "MOD_OFFSET"},
    {15, "MOD_END"},        {-1, nullptr},
};
} // namespace

// Has a row for each block type named in layoutFamilyNames; a new family needs an entry in both.
// The types have gaps, so the table is searched and cannot be indexed by type. The three special
// types must arrive as positive numbers: 0xFFFD is 65533, and the same bits read as a signed
// 16-bit value would be -3 and match no row.
const ParameterSymbolTable parameterSymbolTables[] = {
    {2, compressorSymbols},   {3, graphicEqSymbols},     {4, parametricEqSymbols},
    {7, reverbSymbols},       {8, delaySymbols},         {9, multiDelaySymbols},
    {10, chorusSymbols},      {11, flangerSymbols},      {12, rotarySymbols},
    {13, phaserSymbols},      {14, wahSymbols},          {15, formantSymbols},
    {16, panTremSymbols},     {17, pitchSymbols},        {18, filterSymbols},
    {19, driveSymbols},       {20, enhancerSymbols},     {25, synthSymbols},
    {27, megaTapSymbols},     {29, gateExpanderSymbols}, {30, ringModSymbols},
    {34, volPanSymbols},      {35, noiseGateSymbols},    {36, outputSymbols},
    {37, controllersSymbols}, {38, looperSymbols},       {40, midiBlockSymbols},
    {41, relaySymbols},       {42, relaySymbols},        {0xFFFD, layoutConfigSymbols},
    {0xFFFE, globalSymbols},  {0xFFFF, modifierSymbols}, {-1, nullptr},
};

// Returns a pointer into constant data that lives as long as the program, so the caller must not
// free it. A type without a row, such as 5, gives null.
const ParameterSymbolRow* findParameterSymbolTable(int32_t blockType)
{
    // The end test looks at rows, so the closing entry is never compared and a blockType of -1
    // gives null like other unknown types.
    for (auto* t = parameterSymbolTables; t->rows != nullptr; ++t)
        if (t->blockType == blockType)
            return t->rows;
    return nullptr;
}

// Only -1 means not found. 0 is a valid id, the first one in many tables, so a caller must not
// treat the result as true or false.
int32_t findParameterSymbol(const ParameterSymbolRow* table, const juce::String& symbol)
{
    // Lets the result of findParameterSymbolTable be passed straight in. It also gives an unknown
    // block type and an unknown symbol the same answer, so a caller that must tell them apart has
    // to check the table for null first.
    if (table == nullptr)
        return -1;
    // Case matters, and the first match wins. For "FUZZ_TONE" in driveSymbols the loop passes two
    // rows and returns 2 from the third, while "fuzz_tone" runs to the end row and gives -1.
    for (auto* row = table; row->symbol != nullptr; ++row)
        if (symbol == row->symbol)
            return row->id;
    return -1;
}
