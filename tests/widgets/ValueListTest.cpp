/*
 * Checks the lists of texts, values and short texts that a drop-down offers for a given block and
 * parameter. Each case prepares a fresh rig with the definitions and current values it needs, asks
 * for the list, and compares the parallel arrays as joined strings. A list comes from a fixed
 * table, a numeric range, a neighbouring parameter or the definition's labels, depending on the
 * block and parameter. The later tests cover the outer rules: appending to the caller's arrays,
 * refusing when data is missing, choosing the active value set and stopping at a maximum length.
 */
#include "FactoryRig.h"

#include <functional>

namespace
{
// Empty entries stay visible through their separators: two empty texts and "9" give "||9". An
// empty list and a list of one empty text both give an empty string, so this form cannot tell them
// apart.
juce::String joined(const juce::StringArray& a)
{
    return a.joinIntoString("|");
}

juce::String joined(const juce::Array<int16_t>& a)
{
    juce::StringArray s;
    for (auto v : a)
        s.add(juce::String(v));
    return s.joinIntoString("|");
}

// Both ends are included, and the shift applies to the printed numbers alone: run(3, 7, 1) gives
// "4|5|6|7|8". This lets a case state texts that are one higher than their values.
juce::String run(int first, int last, int add = 0)
{
    juce::StringArray s;
    for (int v = first; v <= last; ++v)
        s.add(juce::String(v + add));
    return s.joinIntoString("|");
}

// The short texts a case expects. With "numbered" each entry gets its position, padded with zeros
// to the width of the entry count; with "blank" there is still one entry per text, but it is
// empty.
enum Shorts
{
    numbered,
    blank
};

// One rule with its input and expected lists. An empty setup means the rule must work without a
// definition or current value, from its fixed table alone.
struct RuleCase
{
    const char* what;
    uint16_t block;
    int param;
    std::function<void(FactoryRig&)> setup;
    juce::String texts;
    juce::String values;
    Shorts shorts;
};
} // namespace

TEST(ValueList, EachRuleBuildsItsTextsValuesAndShortTexts)
{
    using namespace blocks;
    const juce::String split = "0 Pre / 8 Post|1 Pre / 7 Post|2 Pre / 6 Post|3 Pre / 5 Post|4 Pre / 4 Post|"
                               "5 Pre / 3 Post|6 Pre / 2 Post|7 Pre / 1 Post|8 Pre / 0 Post";
    // Orders 3 and 4 differ only by Tempo Tap, so the expected texts of order 4 are cut from this
    // string. Its value 8 is missing there too.
    const juce::String order3 = "None|Single Scene|Sticky Scene|Scene 1/2 Toggle|Preset Up|Preset Down|Bank Up|"
                                "Bank Down|Tempo Tap|Tuner|Single X/Y|Sticky X/Y|Looper Control|True Bypass|Exit";
    // Texts and values are parallel: entry n of one belongs to entry n of the other. Values are
    // what the unit stores, so they need not be consecutive or ascending.
    const RuleCase cases[] = {
        {"pitch 56: decimal, the maximum infinite", pitch, 56, [](FactoryRig& f) { f.define(pitch, 56, 1, 8); },
         "1|2|3|4|5|6|7|Infinite", run(1, 8), numbered},
        {"pitch 56: display scale applies", pitch, 56, [](FactoryRig& f) { f.define(pitch, 56, 1, 2, 2.0f); },
         "2|3|Infinite", run(2, 4), numbered},
        {"pitch 58: labels without NONE, unit indices", pitch, 58,
         [](FactoryRig& f) {
             // Labels that begin with NONE are left out, but the others keep their index in the
             // full list, so MINOR still stands for 2 and not 1.
             f.define(pitch, 58, 0, 3, 1, {"MAJOR", "NONE", "MINOR", "NONE 2"});
         },
         "MAJOR|MINOR", "0|2", numbered},
        {"multi-delay 76: from parameter 77 to the maximum", multiDelay, 76,
         [](FactoryRig& f)
         {
             f.define(multiDelay, 76, 0, 7);
             // The current value of the neighbour becomes the lower end: 3 with a maximum of 7
             // gives the values 3 to 7, shown as 4 to 8.
             f.setCurrent(multiDelay, 77, 3);
         },
         run(3, 7, 1), run(3, 7), numbered},
        {"multi-delay 77: from the minimum to parameter 76", multiDelay, 77,
         [](FactoryRig& f)
         {
             f.define(multiDelay, 77, 1, 7);
             // The mirror image of the case before: the neighbour's 4 becomes the upper end,
             // giving the values 1 to 4, shown as 2 to 5.
             f.setCurrent(multiDelay, 76, 4);
         },
         run(1, 4, 1), run(1, 4), numbered},
        {"multi-delay 76 without 77's value: general rule", multiDelay, 76,
         [](FactoryRig& f) {
             // Parameter 77 has no current value here, so no range can be formed and the labels
             // are used, sorted by text. Long comes first with its original index 1.
             f.define(multiDelay, 76, 0, 1, 1, {"SHORT", "LONG"});
         },
         "Long|Short", "1|0", numbered},
        {"midi 3: 0..127", midi, 3, nullptr, run(0, 127), run(0, 127), blank},
        {"midi 7: 1..16", midi, 7, nullptr, run(1, 16), run(1, 16), blank},
        {"midi 5: general rule", midi, 5,
         [](FactoryRig& f) {
             f.define(midi, 5, 0, 1, 1, {"OFF", "ON"});
         },
         "Off|On", "0|1", numbered},
        {"layout 0: pre/post split", layout, 0, nullptr, split, run(0, 8), numbered},
        {"layout 13", layout, 13, nullptr, "Pre|Post|All", "1|2|3", numbered},
        {"layout 10", layout, 10, nullptr, "Off|Tip|Ring|Both", "0|1|2|3", numbered},
        {"layout 16: Off is 16383", layout, 16, nullptr, "Off|" + run(0, 127), "16383|" + run(0, 127), blank},
        {"layout 17", layout, 17, nullptr, run(1, 16), run(1, 16), numbered},
        {"layout 18", layout, 18, nullptr, run(0, 127), run(0, 127), blank},
        {"layout 5: general rule", layout, 5, [](FactoryRig& f) { f.define(layout, 5, 0, 0, 1, {"X"}); }, "X", "0",
         numbered},
        {"relay 1 param 0", relay, 0, nullptr, "Tip|Ring|Both", "0|1|2", numbered},
        {"relay 2 param 3", 175, 3, nullptr, "Off|On", "0|1", numbered},
        {"relay param 2", relay, 2, nullptr, "Latching|Auto-Off", "0|1", numbered},
        {"layout relay modes without a definition", layout, 14, nullptr, "Latching|Auto-Off", "0|1", numbered},
        {"layout 15 with a definition: general rule", layout, 15,
         [](FactoryRig& f) {
             f.define(layout, 15, 0, 1, 1, {"LATCHED", "PULSE"});
         },
         "Latched|Pulse", "0|1", numbered},
        {"controllers 36", controllers, 36, [](FactoryRig& f) { f.define(controllers, 36, 2, 5); }, run(2, 5),
         run(2, 5), numbered},
        {"controllers 91: minimum is Off", controllers, 91, [](FactoryRig& f) { f.define(controllers, 91, 0, 2); },
         "Off|1|2", "0|1|2", numbered},
        {"controllers 100", controllers, 100, nullptr, "On|Off", "1|0", numbered},
        {"scale notes in the key", pitch, 47,
         [](FactoryRig& f)
         {
             // The key parameter does not fit a signed 16-bit number, hence the cast. The key 5 is
             // F, so the notes start there and wrap after B: the values run 5 to 11, then 0 to 4.
             f.setCurrent(pitch, (int16_t) 61440, 5);
             f.setCurrent(pitch, 47, 0, "C", 0, 11);
         },
         "F|F#|G|G#|A|A#|B|C|C#|D|D#|E", "5|6|7|8|9|10|11|0|1|2|3|4", numbered},
        {"scale notes stop at 11", pitch, 48, [](FactoryRig& f) { f.setCurrent(pitch, 48, 0, "D", 10, 30); }, "A#|B",
         "10|11", numbered},
        {"scale notes of an empty record text", pitch, 49,
         [](FactoryRig& f) { f.setCurrent(pitch, 49, 0, "  ", 0, 11); }, "", "", numbered},
        {"pitch 45", pitch, 45, [](FactoryRig& f) { f.define(pitch, 45, 0, 2); }, "0|1|2", "0|1|2", numbered},
        {"pitch key", pitch, 61440, nullptr, "C|C#|D|D#|E|F|F#|G|G#|A|A#|B", run(0, 11), numbered},
        {"reverb 43", reverb, 43, nullptr, "Normal|High", "0|1", numbered},
        {"footswitch 45: order 1", footswitch, 45, nullptr,
         "None|Single Preset/Bank|Sticky Preset/Bank|Sticky Preset +/-|Single Scene|Sticky Scene|Scene 1/2 Toggle|"
         "Preset Up|Preset Down|Bank Up|Bank Down|Tempo Tap|Tuner|Single X/Y|Sticky X/Y|Looper Control|True "
         "Bypass|Exit",
         "0|1|2|3|4|5|16|6|7|14|15|8|9|10|11|12|13|17", numbered},
        {"footswitch 46: order 2 lacks Tempo Tap", footswitch, 46, nullptr,
         "None|Single Preset/Bank|Sticky Preset/Bank|Sticky Preset +/-|Single Scene|Sticky Scene|Scene 1/2 Toggle|"
         "Preset Up|Preset Down|Bank Up|Bank Down|Tuner|Single X/Y|Sticky X/Y|Looper Control|True Bypass|Exit",
         "0|1|2|3|4|5|16|6|7|14|15|9|10|11|12|13|17", numbered},
        {"footswitch 49: order 3", footswitch, 49, nullptr, order3, "0|4|5|16|6|7|14|15|8|9|10|11|12|13|17", numbered},
        {"footswitch 48: order 4", footswitch, 48, nullptr, order3.replace("Tempo Tap|", ""),
         "0|4|5|16|6|7|14|15|9|10|11|12|13|17", numbered},
        {"tempo parameter keeps the unit's order", delay, 9,
         [](FactoryRig& f) {
             // Sorting would change the order of these note lengths. For a tempo parameter the
             // labels stay as the unit lists them, with the indices 0, 1, 2.
             f.define(delay, 9, 0, 2, 1, {"1/4", "1/8", "1/2"});
         },
         "1/4|1/8|1/2", "0|1|2", numbered},
        {"general: natural order, title case", delay, 20,
         [](FactoryRig& f) {
             // Natural order compares the digits as numbers, so Type 2 comes before Type 10, where
             // a plain text comparison would put the 1 of 10 first. The indices follow their
             // labels and come out as 2, 1, 0.
             f.define(delay, 20, 0, 2, 1, {"TYPE 10", "TYPE 2", "BRIGHT"});
         },
         "Bright|Type 2|Type 10", "2|1|0", numbered},
        {"general: equal labels keep the first index", delay, 21,
         [](FactoryRig& f) {
             // Both entries named B carry the value 0, the index of the first B, so choosing the
             // second one also selects index 0.
             f.define(delay, 21, 0, 2, 1, {"B", "A", "B"});
         },
         "A|B|B", "1|0|0", numbered},
        {"general: empty, duplicate and long labels", delay, 22,
         [](FactoryRig& f) {
             f.define(delay, 22, 0, 2, 1, {"", juce::String::repeatedString("9", 500), ""});
         },
         "||" + juce::String::repeatedString("9", 500), "0|0|1", numbered},
        {"empty range", pitch, 45, [](FactoryRig& f) { f.define(pitch, 45, 5, 2); }, "", "", numbered},
        {"definition without labels", delay, 23, [](FactoryRig& f) { f.define(delay, 23, 0, 2); }, "", "", numbered},
    };
    for (const auto& c : cases)
    {
        // A new rig for each case keeps definitions and current values of one rule from reaching
        // the next.
        FactoryRig f;
        // Calling an empty std::function throws, so cases without a setup have to be skipped here.
        if (c.setup)
            c.setup(f);
        const auto r = f.list(c.block, c.param);
        // Built and empty are different answers: a range of 5 down to 2 and a definition without
        // labels both count as built, with no entries.
        EXPECT_TRUE(r.built) << c.what;
        EXPECT_EQ(joined(r.texts), c.texts) << c.what;
        EXPECT_EQ(joined(r.values), c.values) << c.what;
        juce::StringArray shorts;
        if (c.shorts == numbered)
        {
            // The width follows the number of entries: 9 entries give "1  ", while 12 entries give
            // "01  ".
            const int digits = juce::String(r.texts.size()).length();
            for (int i = 1; i <= r.texts.size(); ++i)
                shorts.add(juce::String(i).paddedLeft('0', digits) + "  ");
        }
        else
            for (int i = 0; i < r.texts.size(); ++i)
                shorts.add({});
        EXPECT_EQ(joined(r.shortTexts), joined(shorts)) << c.what;
    }
}

TEST(ValueList, ListsAreAppendedToWhatTheCallerHolds)
{
    FactoryRig f;
    // Each array starts with one foreign entry, which has to survive in front of the new ones.
    juce::StringArray shorts{"s"}, texts{"t"};
    juce::Array<int16_t> values{7};
    juce::Array<bool> flags{true};
    ASSERT_TRUE(f.fillValueList(blocks::reverb, 43, shorts, texts, values, flags));
    EXPECT_EQ(joined(texts), "t|Normal|High");
    EXPECT_EQ(joined(values), "7|0|1");
    // Numbering counts the added entries alone, so the first one is 1 although the array already
    // held an entry.
    EXPECT_EQ(joined(shorts), "s|1  |2  ");
    // The flags are passed through without an addition, so their length does not follow the other
    // three lists.
    EXPECT_EQ(flags.size(), 1);
}

TEST(ValueList, NothingIsBuiltWithoutDefinitionOrModels)
{
    {
        FactoryRig f;
        EXPECT_FALSE(f.list(blocks::delay, 20).built) << "no definition";
        EXPECT_FALSE(f.list(blocks::pitch, 56).built) << "pitch 56 without a definition";
        EXPECT_FALSE(f.list(blocks::pitch, 46).built) << "scale notes without a record and no definition";
        EXPECT_FALSE(f.list(0, 20).built) << "block 0";
    }
    FactoryRig f;
    // Reverb 43 has a fixed list and needs no definition, so only the missing request engine can
    // be the reason for the refusal.
    f.presets.reset();
    EXPECT_FALSE(f.list(blocks::reverb, 43).built) << "no request engine";
}

TEST(ValueList, TheBlocksActiveValueSetIsRead)
{
    // Bit 25 of the status word set: X (set 0); clear: Y (set 1).
    for (const bool onX : {true, false})
    {
        FactoryRig f;
        // The last argument puts the record into value set 1, and set 0 stays empty. The list can
        // be built only when the block is on Y, and then the range 0 to 1 gives C and C#.
        f.setCurrent(blocks::pitch, 50, 0, "Y", 0, 1, 1);
        f.presets->statusWords.add(blocks::pitch | (onX ? 1u << 25 : 0u));
        const auto r = f.list(blocks::pitch, 50);
        EXPECT_EQ(r.built, ! onX);
        EXPECT_EQ(joined(r.texts), onX ? "" : "C|C#");
    }
}

TEST(ValueList, GeneratedListsStopAtTheCap)
{
    using namespace blocks;
    constexpr int cap = ParamControlUtilities::maxValueListEntries;
    {
        FactoryRig f;
        // Both ends count, so 0 to cap - 1 makes exactly cap entries. One more is refused in the
        // table below.
        f.define(pitch, 45, 0, (float) (cap - 1));
        EXPECT_EQ(f.list(pitch, 45).texts.size(), cap) << "exactly the cap is built";
    }
    struct Case
    {
        const char* what;
        uint16_t block;
        int param;
        std::function<void(FactoryRig&)> setup;
    };
    // The loop includes cap itself and makes cap + 1 labels. The cases that use them have a range
    // of only 0 to 1, so it is the number of labels that exceeds the limit.
    juce::StringArray manyLabels;
    for (int i = 0; i <= cap; ++i)
        manyLabels.add("L" + juce::String(i));
    // Each way of generating a list needs the limit. The scaled case has only 101 steps before
    // scaling, but 0 to 100 at scale 100 becomes 0 to 10000.
    const Case cases[] = {
        {"0..65535 range", controllers, 36, [](FactoryRig& f) { f.define(controllers, 36, 0, 65535); }},
        {"one past the cap", pitch, 45, [](FactoryRig& f) { f.define(pitch, 45, 0, (float) cap); }},
        {"scaled into a long range", controllers, 90, [](FactoryRig& f) { f.define(controllers, 90, 0, 100, 100); }},
        {"sibling-driven range", multiDelay, 76,
         [](FactoryRig& f)
         {
             f.define(multiDelay, 76, 0, 60000);
             f.setCurrent(multiDelay, 77, 0);
         }},
        {"labels past the cap", delay, 20, [&](FactoryRig& f) { f.define(delay, 20, 0, 1, 1, manyLabels); }},
        {"tempo labels past the cap", delay, 9, [&](FactoryRig& f) { f.define(delay, 9, 0, 1, 1, manyLabels); }},
    };
    for (const auto& c : cases)
    {
        FactoryRig f;
        c.setup(f);
        const auto r = f.list(c.block, c.param);
        // A list that is too long is refused as a whole and not cut short, so the texts stay
        // empty.
        EXPECT_FALSE(r.built) << c.what;
        EXPECT_TRUE(r.texts.isEmpty()) << c.what;
        // This tells a refusal for length apart from a refusal for missing data, which gives the
        // same "not built" answer.
        EXPECT_TRUE(f.valueListTooLong((int16_t) c.block, (int16_t) c.param)) << c.what;
    }
    FactoryRig f;
    EXPECT_FALSE(f.valueListTooLong(delay, 20)) << "a missing definition is not a long list";
}
