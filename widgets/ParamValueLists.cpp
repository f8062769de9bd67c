/*
 * Builds the value lists behind the drop-downs of enumerated parameters. buildValueList goes
 * through a chain of rules keyed by block type and parameter id, collects texts and values in a
 * local Lists, and falls back to the definition's value labels when no rule applies. Only a
 * finished list is appended to the caller's arrays. fillValueList and valueListTooLong both run
 * this builder and reduce its ListResult to a yes or no.
 */
#include "midi/BlockTypeTable.h"
#include "midi/TextUtils.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetMirrorView.h"
#include "widgets/ParamControlUtilities.h"

namespace
{
// The row with -1 and a null text ends the table. The codes run from 0 to 11, so a shifted note
// has to be reduced modulo 12 before the lookup.
const CodeTextRow NoteNames[] = {{0, "C"}, {1, "C#"}, {2, "D"}, {3, "D#"},  {4, "E"},  {5, "F"},     {6, "F#"},
                                 {7, "G"}, {8, "G#"}, {9, "A"}, {10, "A#"}, {11, "B"}, {-1, nullptr}};

const CodeTextRow FootswitchFunctionNames[] = {{0, "None"},
                                               {1, "Single Preset/Bank"},
                                               {2, "Sticky Preset/Bank"},
                                               {3, "Sticky Preset +/-"},
                                               {4, "Single Scene"},
                                               {5, "Sticky Scene"},
                                               {6, "Preset Up"},
                                               {7, "Preset Down"},
                                               {8, "Tempo Tap"},
                                               {9, "Tuner"},
                                               {10, "Single X/Y"},
                                               {11, "Sticky X/Y"},
                                               {12, "Looper Control"},
                                               {13, "True Bypass"},
                                               {14, "Bank Up"},
                                               {15, "Bank Down"},
                                               {16, "Scene 1/2 Toggle"},
                                               {17, "Exit"},
                                               {-1, nullptr}};

// Menu orders of the function codes. The first holds all 18, the second leaves out 8, the third
// leaves out 1 to 3, and the fourth leaves out 1 to 3 and 8. An entry's value is its code, not its
// position, so 16 can follow 5 without changing its meaning. A new function needs a name row and a
// place in these lists.
const std::initializer_list<int> FootswitchOrder1 = {0, 1, 2, 3, 4, 5, 16, 6, 7, 14, 15, 8, 9, 10, 11, 12, 13, 17};
const std::initializer_list<int> FootswitchOrder2 = {0, 1, 2, 3, 4, 5, 16, 6, 7, 14, 15, 9, 10, 11, 12, 13, 17};
const std::initializer_list<int> FootswitchOrder3 = {0, 4, 5, 16, 6, 7, 14, 15, 8, 9, 10, 11, 12, 13, 17};
const std::initializer_list<int> FootswitchOrder4 = {0, 4, 5, 16, 6, 7, 14, 15, 9, 10, 11, 12, 13, 17};

// Too large for int16_t: it travels as -4096 in the signed parameter ids and matches again once
// read as uint16_t, so comparisons must use the unsigned param.
constexpr uint16_t pitchKeyParam = 61440;

using ListResult = ParamControlUtilities::ListResult;

// What a rule appends; the short texts are added at the end by the rule's
// numbering.
struct Lists
{
    juce::StringArray texts;
    juce::Array<int16_t> values;

    // Texts and values grow together, so one index means the same entry in both. The value is
    // narrowed to 16 bits: 40000 is stored as -25536.
    void add(const juce::String& text, int value)
    {
        texts.add(text);
        values.add((int16_t) value);
    }
};

// Every v of first..last as unsigned 16-bit numbers; false (nothing added)
// when the run is longer than a list may be.
template <typename TextOf> bool addRange(Lists& lists, uint16_t first, uint16_t last, TextOf textOf)
{
    // An inverted range counts as a valid empty list, not as a refusal.
    if (first > last)
        return true;
    // Both ends count: 0 to 1023 is 1024 entries and passes, 0 to 1024 is refused.
    if ((int) last - (int) first + 1 > ParamControlUtilities::maxValueListEntries)
        return false;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and never pass a last
    // value of 65535.
    for (int v = first; v <= last; ++v)
        lists.add(textOf(v), v);
    return true;
}

juce::String decimal(int v)
{
    return juce::String(v);
}

// Values count up from firstValue in text order, so inserting or moving a text changes the value
// of those after it.
void addFixed(Lists& lists, std::initializer_list<const char*> texts, int firstValue = 0)
{
    int v = firstValue;
    for (auto* t : texts)
        lists.add(t, v++);
}

void addFootswitchOrder(Lists& lists, std::initializer_list<int> order)
{
    for (int code : order)
        lists.add(lookupCodeText(FootswitchFunctionNames, code), code);
}

// Asked before labels are copied or sorted. Exactly 1024 labels still pass.
bool labelsTooMany(const ParameterDefinition& d)
{
    return d.valueLabels.size() > ParamControlUtilities::maxValueListEntries;
}
} // namespace

int32_t ParamControlUtilities::blockTypeOf(uint16_t blockId)
{
    return lookupBlockType(blockId);
}

// The flags are left untouched. A list that was built but is empty still gives true, so true does
// not promise entries.
bool ParamControlUtilities::fillValueList(int16_t blockId, int16_t parameterId, juce::StringArray& shortTexts,
                                          juce::StringArray& texts, juce::Array<int16_t>& values, juce::Array<bool>&)
{
    return buildValueList(blockId, parameterId, shortTexts, texts, values) == ListResult::built;
}

bool ParamControlUtilities::valueListTooLong(int16_t blockId, int16_t parameterId)
{
    // These arrays are thrown away; only the result of the build counts.
    juce::StringArray shortTexts, texts;
    juce::Array<int16_t> values;
    return buildValueList(blockId, parameterId, shortTexts, texts, values) == ListResult::tooLong;
}

// The rules form one else-if chain, so at most one applies. A rule that also asks for a definition
// or a current value is passed over when that is missing, and the parameter ends at the value
// labels.
ParamControlUtilities::ListResult ParamControlUtilities::buildValueList(int16_t blockIdIn, int16_t parameterIdIn,
                                                                        juce::StringArray& shortTexts,
                                                                        juce::StringArray& texts,
                                                                        juce::Array<int16_t>& values)
{
    const auto s = getServices();
    if (s.mirror == nullptr || s.effects == nullptr)
        return ListResult::nothing;

    const auto blockId = (uint16_t) blockIdIn;
    const auto param = (uint16_t) parameterIdIn;
    const int type = blockTypeOf(blockId);
    // Each current value below is read from this same set, so a parameter and the sibling or key
    // it depends on belong together.
    const int set = s.mirror->getValueSetOf(blockId);
    auto* definition = s.effects->getParameterDefinition(blockId, parameterIdIn);

    // Display range, each bound truncated and then read as unsigned 16-bit.
    uint16_t low = 0, high = 0;
    // Without a definition both bounds stay 0, so a rule that does not test for one, such as pitch
    // parameter 45, lists the single entry 0.
    if (definition != nullptr)
    {
        low = (uint16_t) (int) (definition->minimum * definition->displayScale);
        high = (uint16_t) (int) (definition->displayScale * definition->maximum);
    }
    auto currentValue = [&](uint16_t p, ParamReply& out)
    { return s.effects->getParameterValue(blockId, (int16_t) p, set, out); };

    Lists lists;
    enum Numbering
    {
        numbered,
        emptyShort
    } numbering = numbered;
    bool titleCase = false;
    // Set by the range helper, which cannot leave the function itself, and checked once after the
    // chain.
    bool overCap = false;
    bool matched = true;
    auto range = [&](uint16_t first, uint16_t last, auto textOf)
    {
        if (! addRange(lists, first, last, textOf))
            overCap = true;
    };

    if (type == BLOCKTYPE_PITCH && param == 56 && definition != nullptr)
    {
        range(low, high, [high](int v) { return v == high ? juce::String("INFINITE") : decimal(v); });
        titleCase = true;
    }
    else if (type == BLOCKTYPE_PITCH && param == 58 && definition != nullptr)
    {
        // Labels containing NONE are skipped, but the rest keep their index in the full array as
        // value: NONE, A, B gives A with 1 and B with 2.
        if (labelsTooMany(*definition))
            overCap = true;
        else
            for (int i = 0; i < definition->valueLabels.size(); ++i)
                if (! definition->valueLabels[i].contains("NONE"))
                    lists.add(definition->valueLabels[i], i);
    }
    else if (ParamReply sibling; type == BLOCKTYPE_MULTI_DELAY && (param == 76 || param == 77) &&
                                 currentValue(param == 76 ? 77 : 76, sibling))
    {
        // The two parameters limit each other: 76 runs from the current value of 77 to its own
        // maximum, 77 from its own minimum to the current value of 76. With 77 at 3 and a maximum
        // of 15, 76 offers the values 3 to 15, shown as 4 to 16. These bounds are not scaled.
        const auto bound = definition == nullptr
                               ? (uint16_t) 0
                               : (uint16_t) (int) (param == 76 ? definition->maximum : definition->minimum);
        const auto first = param == 76 ? sibling.value : bound;
        const auto last = param == 76 ? bound : sibling.value;
        range(first, last, [](int v) { return decimal(v + 1); });
    }
    else if (type == BLOCKTYPE_MIDI && (param == 2 || param == 3 || param == 6 || param == 8 || param == 9))
    {
        range(0, 127, decimal);
        numbering = emptyShort;
    }
    else if (type == BLOCKTYPE_MIDI && (param == 4 || param == 7))
    {
        range(1, 16, decimal);
        numbering = emptyShort;
    }
    else if (type == BLOCKTYPE_LAYOUT && param == 0)
        addFixed(lists, {"0 Pre / 8 Post", "1 Pre / 7 Post", "2 Pre / 6 Post", "3 Pre / 5 Post", "4 Pre / 4 Post",
                         "5 Pre / 3 Post", "6 Pre / 2 Post", "7 Pre / 1 Post", "8 Pre / 0 Post"});
    else if (type == BLOCKTYPE_LAYOUT && param == 13)
        addFixed(lists, {"Pre", "Post", "All"}, 1);
    else if ((type == BLOCKTYPE_RELAY_1 || type == BLOCKTYPE_RELAY_2) && param == 0)
        addFixed(lists, {"Tip", "Ring", "Both"});
    else if ((type == BLOCKTYPE_RELAY_1 || type == BLOCKTYPE_RELAY_2) && param == 3)
        addFixed(lists, {"Off", "On"});
    else if (type == BLOCKTYPE_LAYOUT && (param == 9 || param == 10))
        addFixed(lists, {"Off", "Tip", "Ring", "Both"});
    else if ((type == BLOCKTYPE_RELAY_1 || type == BLOCKTYPE_RELAY_2) && param == 2)
        addFixed(lists, {"Latching", "Auto-Off"});
    // The unit describes no parameter of the layout block, so its relay modes
    // take the relay blocks' own mode names unless a definition says more.
    else if (type == BLOCKTYPE_LAYOUT && (param == 14 || param == 15) && definition == nullptr)
        addFixed(lists, {"Latching", "Auto-Off"});
    else if (type == BLOCKTYPE_LAYOUT && (param == 11 || param == 16))
    {
        // Off carries 16383, outside the run of 0 to 127, so it cannot clash with a number. The
        // list has 129 entries.
        lists.add("Off", 16383);
        range(0, 127, decimal);
        numbering = emptyShort;
    }
    else if (type == BLOCKTYPE_LAYOUT && (param == 12 || param == 17))
        range(1, 16, decimal);
    else if (type == BLOCKTYPE_LAYOUT && param == 18)
    {
        range(0, 127, decimal);
        numbering = emptyShort;
    }
    else if (type == BLOCKTYPE_CONTROLLERS && param == 36)
        range(low, high, decimal);
    else if (type == BLOCKTYPE_CONTROLLERS && (param == 90 || param == 91))
        range(low, high, [low](int v) { return v == low ? juce::String("Off") : decimal(v); });
    else if (type == BLOCKTYPE_CONTROLLERS && param >= 92 && param <= 107)
    {
        // Position and value differ here, as On comes first with 1, so a selection has to go by
        // value.
        lists.add("On", 1);
        lists.add("Off", 0);
    }
    else if (ParamReply record; type == BLOCKTYPE_PITCH && param >= 46 && param <= 52 && currentValue(param, record))
    {
        // When the key cannot be read, 0 is used and the notes stay unshifted.
        ParamReply key;
        const int k = currentValue(pitchKeyParam, key) ? key.value : 0;
        // A blank text leaves the list empty but still built; the value labels are not tried.
        if (record.text.trim().isNotEmpty())
            for (int v = record.extraA; v <= record.extraB && v <= 11; ++v)
            {
                // The key shifts the step and the sum wraps within the octave. With key 9 and
                // steps 0 to 4 the list reads A, A#, B, C, C# with the values 9, 10, 11, 0, 1. The
                // value is the note, not the step.
                const int n = (v + k) % 12;
                lists.add(lookupCodeText(NoteNames, n), n);
            }
    }
    else if (type == BLOCKTYPE_PITCH && param == 45)
        range(low, high, decimal);
    else if (type == BLOCKTYPE_PITCH && param == pitchKeyParam)
        for (int n = 0; n < 12; ++n)
            lists.add(lookupCodeText(NoteNames, n), n);
    else if (type == BLOCKTYPE_REVERB && param == 43)
        addFixed(lists, {"Normal", "High"});
    else if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && param == 45)
        addFootswitchOrder(lists, FootswitchOrder1);
    else if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && param == 46)
        addFootswitchOrder(lists, FootswitchOrder2);
    else if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && (param == 47 || param == 49))
        addFootswitchOrder(lists, FootswitchOrder3);
    else if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && (param == 48 || param == 50))
        addFootswitchOrder(lists, FootswitchOrder4);
    else
        matched = false;

    if (! matched)
    {
        if (definition == nullptr)
            return ListResult::nothing;
        if (labelsTooMany(*definition))
            return ListResult::tooLong;
        const auto& labels = definition->valueLabels;
        // Tempo parameters keep the definition's order, the others are sorted. The value is the
        // index in the definition either way: labels "10 ms", "2 ms" become "2 ms" with 1 and "10
        // ms" with 0.
        if (isTempoParam(type, param))
            for (int i = 0; i < labels.size(); ++i)
                lists.add(labels[i], i);
        else
        {
            auto sorted = labels;
            sorted.sortNatural();
            // Equal labels each keep an entry, all with the first one's index.
            for (const auto& label : sorted)
                lists.add(label, labels.indexOf(label));
            titleCase = true;
        }
    }

    // Stands before the first append, so a refused list leaves the caller's arrays unchanged.
    if (overCap)
        return ListResult::tooLong;
    // Has to wait until the values are set, since indexOf above matches the labels in their
    // original spelling.
    if (titleCase)
        for (auto& t : lists.texts)
            toTitleCase(t);
    // Numbering goes by the count of entries, not by their values. The other branch adds one blank
    // per entry to keep the short texts in step with the texts.
    if (numbering == numbered)
        appendNumberedNames(1, lists.texts.size(), {}, "  ", shortTexts);
    else
        for (int i = 0; i < lists.texts.size(); ++i)
            shortTexts.add({});
    // Entries go after what the arrays already hold, so the caller's arrays must start at equal
    // length for their indexes to match.
    texts.addArray(lists.texts);
    values.addArray(lists.values);
    return ListResult::built;
}
