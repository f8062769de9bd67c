/*
 * Runs the two CSV exports of an effect manager into a temporary folder and compares the written
 * text exactly. Parameter values go in through setParameterValue, set 0 for the X column and set 1
 * for the Y column, while the modifier slots are filled directly. The preset export has to join
 * layout labels, both value sets and modifiers into one row per parameter; the modifier dump lists
 * the raw slot entries and takes no layout. A path that cannot be written must give false and
 * leave an existing file as it was.
 */
#include "LayoutTestSupport.h"
#include "TestSupport.h"
#include "model/Kr5EffectManager.h"

#include <gtest/gtest.h>

namespace
{
// Only the ids and the text are filled in; the rest of the reply keeps its defaults.
void setValue(EffectManager& m, int set, int blockId, int paramId, const juce::String& text)
{
    ParamReply r;
    r.blockId = (uint16_t) blockId;
    r.paramId = (uint16_t) paramId;
    r.text = text;
    m.setParameterValue(set, r);
}

// A slot as a full modifier read leaves it: entry i holds attribute i.
void assign(ModifierSlot& slot, int blockId, int paramId)
{
    slot.blockId = (int16_t) blockId;
    slot.paramId = (int16_t) paramId;
    for (int i = 0; i < kModifierAttributeCount; ++i)
    {
        slot.entries[i].blockId = slot.blockId;
        slot.entries[i].paramId = slot.paramId;
        slot.entries[i].attribute = (int16_t) i;
    }
}

// Copies the slot's block and parameter into the entry, so assign has to run first. The index is
// the place in the slot and the attribute is what the entry describes; the two may differ.
void setEntry(ModifierSlot& slot, int index, int attribute, const juce::String& text, uint16_t value = 0)
{
    auto& e = slot.entries[index];
    e.blockId = slot.blockId;
    e.paramId = slot.paramId;
    e.attribute = (int16_t) attribute;
    e.value = value;
    e.text = text;
}

// Decodes the raw bytes as UTF-8, so nothing adjusts line endings before the comparison.
juce::String fileText(const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData(data);
    return juce::String::fromUTF8(static_cast<const char*>(data.getData()), (int) data.getSize());
}

// Four columns for the parameter and its values, then thirteen for its modifier. The header has a
// space after each comma, the data rows have none.
const char* const presetHeader = "Effect Name, Param Label, Param Value (X), Param Value (Y), Modifier Controller, "
                                 "Auto-Engage, PC Reset, Min, Max, Start, Mid, End, Slope, Scale, Offset, Damping, "
                                 "Off Val\n";
} // namespace

TEST(CsvExport, PresetRowsFollowLabelsValuesAndModifiers)
{
    Kr5EffectManager m;
    auto layouts = std::make_unique<Kr5EffectLayoutManager>();
    appendLayoutNameTables(*layouts);
    auto root = parseBuiltInLayoutFile();
    layouts->load(root.get());

    // Delay 1: 24 X values (ids 0..23 are exported), a few Y values.
    for (int p = 0; p < 24; ++p)
        setValue(m, 0, 112, p, "x" + juce::String(p));
    // Replaces the x1 from the loop: the last text for a set and id wins.
    setValue(m, 0, 112, 1, "Mono");
    setValue(m, 0, 112, 2, "1,200 ms");
    // The apostrophe is put in front, then the inner quotes are doubled and the field is wrapped
    // in quotes.
    setValue(m, 0, 112, 4, "=HYPERLINK(\"x\")");
    setValue(m, 1, 112, 2, "350 ms");
    // The X values decide where the rows end: with 24 of them, id 30 gets no row although Y holds
    // it.
    setValue(m, 1, 112, 30, "beyond the X count");
    // Modifier on the time knob, every attribute with its own text; the
    // modifier's own block and parameter (8, 9) have no column.
    auto& slot = *m.modifierSlots[0];
    // The texts below are listed by attribute number, which is not the column order: 0 lands in
    // Modifier Controller, 10 in Auto-Engage, 13 in Scale and 12 in Off Val.
    assign(slot, 112, 2);
    const char* const attributeTexts[] = {"LFO 1A",  "10 ms", "900 ms", "0%", "50%",   "100%", "Log", "5",
                                          "Delay 1", "2",     "Off",    "On", "-3 dB", "200%", "+1"};
    for (int a = 0; a < kModifierAttributeCount; ++a)
        slot.entries[a].text = attributeTexts[a];
    // An entry naming an attribute again overrides the earlier one.
    setEntry(slot, 5, 1, "20 ms");
    // Modifier on the bypass mode, filed under 255.
    auto& bypass = *m.modifierSlots[1];
    assign(bypass, 112, 255);
    // Shows up in the row labelled Bypass Mode, whose value has id 20, not 255.
    setEntry(bypass, 0, 0, "Scene 1", 22);
    for (int a = 1; a < kModifierAttributeCount; ++a)
        bypass.entries[a].attribute = 99; // attributes beyond 14 are passed over

    // Reverb 1: X stale, Y current; its stale X values show empty.
    for (int p = 0; p < 23; ++p)
        setValue(m, 0, 110, p, "rx" + juce::String(p));
    setValue(m, 1, 110, 0, "Hall");
    setValue(m, 1, 110, 22, "On");
    // A stale set still counts for the rows: its 23 ids each give one, with the X column empty.
    m.findValueStore(110)->staleSets[0] = 1;
    // Delay 2: both sets stale, no rows.
    setValue(m, 0, 113, 2, "1 ms");
    m.findValueStore(113)->staleSets[0] = 1;
    m.findValueStore(113)->staleSets[1] = 1;

    TempFolder folder;
    const auto file = folder.child("sub/preset.csv");
    ASSERT_TRUE(m.exportPresetCsv(layouts.get(), file.getFullPathName()));

    // Entry 5 now carries attribute 1 instead of 5, so Min shows 20 ms rather than 10 ms and End
    // is empty. Ids 5, 6 and 8 of Delay 1 have values but no row.
    const juce::String expected =
        juce::String(presetHeader) +
        "Delay 1,Effect Type,x0,,,,,,,,,,,,,,\n"
        "Delay 1,Type,Mono,,,,,,,,,,,,,,\n"
        "Delay 1,Time,\"1,200 ms\",350 ms,LFO 1A,Off,On,20 ms,900 ms,0%,50%,,Log,200%,'+1,5,'-3 dB\n"
        "Delay 1,Ratio,x3,,,,,,,,,,,,,,\n"
        "Delay 1,Feedback,\"'=HYPERLINK(\"\"x\"\")\",,,,,,,,,,,,,,\n"
        "Delay 1,Delay Pan,x7,,,,,,,,,,,,,,\n"
        "Delay 1,Tempo,x9,,,,,,,,,,,,,,\n"
        "Delay 1,Low Cut,x10,,,,,,,,,,,,,,\n"
        "Delay 1,High Cut,x11,,,,,,,,,,,,,,\n"
        "Delay 1,Rate,x12,,,,,,,,,,,,,,\n"
        "Delay 1,Rate 2,x13,,,,,,,,,,,,,,\n"
        "Delay 1,Depth,x14,,,,,,,,,,,,,,\n"
        "Delay 1,Depth 2,x15,,,,,,,,,,,,,,\n"
        "Delay 1,Drive,x16,,,,,,,,,,,,,,\n"
        "Delay 1,Mix,x17,,,,,,,,,,,,,,\n"
        "Delay 1,Level,x18,,,,,,,,,,,,,,\n"
        "Delay 1,Balance,x19,,,,,,,,,,,,,,\n"
        "Delay 1,Bypass Mode,x20,,Scene 1,,,,,,,,,,,,\n"
        "Delay 1,Global Mix,x21,,,,,,,,,,,,,,\n"
        "Delay 1,Bypassed,x22,,,,,,,,,,,,,,\n"
        "Delay 1,Input Gain,x23,,,,,,,,,,,,,,\n"
        "Reverb 1,Effect Type,,Hall,,,,,,,,,,,,,\n"
        "Reverb 1,Time,,,,,,,,,,,,,,,\n"
        "Reverb 1,High Cut,,,,,,,,,,,,,,,\n"
        "Reverb 1,HF Ratio,,,,,,,,,,,,,,,\n"
        "Reverb 1,Diffusion,,,,,,,,,,,,,,,\n"
        "Reverb 1,Size,,,,,,,,,,,,,,,\n"
        "Reverb 1,Reverb Delay,,,,,,,,,,,,,,,\n"
        "Reverb 1,Early Level,,,,,,,,,,,,,,,\n"
        "Reverb 1,Reverb Level,,,,,,,,,,,,,,,\n"
        "Reverb 1,Pre-Delay,,,,,,,,,,,,,,,\n"
        "Reverb 1,Low Cut,,,,,,,,,,,,,,,\n"
        "Reverb 1,Mod Depth,,,,,,,,,,,,,,,\n"
        "Reverb 1,Mod Rate,,,,,,,,,,,,,,,\n"
        "Reverb 1,Mix,,,,,,,,,,,,,,,\n"
        "Reverb 1,Level,,,,,,,,,,,,,,,\n"
        "Reverb 1,Balance,,,,,,,,,,,,,,,\n"
        "Reverb 1,Bypass Mode,,,,,,,,,,,,,,,\n"
        "Reverb 1,Global Mix,,,,,,,,,,,,,,,\n"
        "Reverb 1,Input Gain,,,,,,,,,,,,,,,\n"
        "Reverb 1,Density,,,,,,,,,,,,,,,\n"
        "Reverb 1,Input Diffusion,,,,,,,,,,,,,,,\n"
        "Reverb 1,Diffusion Time,,,,,,,,,,,,,,,\n"
        "Reverb 1,Bypassed,,On,,,,,,,,,,,,,\n";
    EXPECT_EQ(fileText(file), expected);
}

TEST(CsvExport, EmptyPresetGivesTheHeaderAndAnExistingFileIsReplaced)
{
    Kr5EffectManager m;
    TempFolder folder;
    const auto file = folder.child("preset.csv");
    // Much longer than the header, so old text would show if the file were overwritten without
    // being cut.
    ASSERT_TRUE(file.replaceWithText(juce::String::repeatedString("old line\n", 100)));
    // With no values filed, a null layout manager is accepted.
    ASSERT_TRUE(m.exportPresetCsv(nullptr, file.getFullPathName()));
    EXPECT_EQ(fileText(file), presetHeader);
}

TEST(CsvExport, ModifierDumpListsFifteenEntriesPerSlot)
{
    Kr5EffectManager m;
    auto& slot = *m.modifierSlots[2];
    assign(slot, 112, 2);
    setEntry(slot, 0, 0, "LFO 1A", 1);
    // Values come out in hexadecimal without a prefix, 0xBEEF as beef, whereas parameter ids are
    // decimal.
    setEntry(slot, 1, 10, "On, latched", 0xBEEF);
    // Attribute 99 has no name, so its column stays empty while value and text are still written.
    setEntry(slot, 2, 99, "=1+1", 0xFFFE);
    slot.entries[3].paramId = -1;                   // written as the unsigned 16-bit number
    m.modifierSlots[15]->entries[14].blockId = 206; // an id without a name

    TempFolder folder;
    const auto file = folder.child("modifiers.csv");
    ASSERT_TRUE(m.dumpModifiersCsv(file.getFullPathName()));
    juce::StringArray lines;
    lines.addTokens(fileText(file), "\n", "");
    ASSERT_EQ(lines.size(), 1 + 240 + 1); // header, the lines, the empty text after the last line feed
    EXPECT_EQ(lines[0], "Modifier Id, Effect Id, Parameter Id, Modifier Param, Modifier Value, Modifier String");
    // Untouched entries hold attribute 0, hence Source Controller on them.
    EXPECT_EQ(lines[1], "1,,0,Source Controller,0,");
    EXPECT_EQ(lines[15], "1,,0,Source Controller,0,");
    EXPECT_EQ(lines[16], "2,,0,Source Controller,0,");
    EXPECT_EQ(lines[31], "3,Delay 1,2,Source Controller,1,LFO 1A");
    EXPECT_EQ(lines[32], "3,Delay 1,2,Auto Enage,beef,\"On, latched\"");
    EXPECT_EQ(lines[33], "3,Delay 1,2,,fffe,'=1+1");
    EXPECT_EQ(lines[34], "3,Delay 1,65535,Start,0,");
    EXPECT_EQ(lines[240], "16,,0,Source Controller,0,");
    EXPECT_TRUE(lines[241].isEmpty());
}

TEST(CsvExport, FailedWritesAreReportedAndLeaveTheOldFile)
{
    Kr5EffectManager m;
    TempFolder folder;
    const auto blocker = folder.child("plain-file");
    ASSERT_TRUE(blocker.replaceWithText("keep"));
    // The relative path has to be refused as well, not resolved against the current folder.
    const juce::String paths[] = {
        folder.get().getFullPathName(),                       // a folder
        blocker.getChildFile("inside.csv").getFullPathName(), // below a file
        "relative.csv",
    };
    for (auto& path : paths)
    {
        EXPECT_FALSE(m.exportPresetCsv(nullptr, path)) << path;
        EXPECT_FALSE(m.dumpModifiersCsv(path)) << path;
    }
    // The second path used this file as if it were a folder; its text must survive both attempts.
    EXPECT_EQ(fileText(blocker), "keep");
}
