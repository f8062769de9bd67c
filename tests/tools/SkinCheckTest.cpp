/*
 * Feeds small archives, sound and broken, to checkSkinArchive and compares the problems it lists.
 * archiveWith builds the entries of a sound archive around one widget, and a test may then remove,
 * replace or add entries. problemsOf packs them into an in-memory zip and runs the check on it. A
 * broken case changes one thing and expects one problem, so the sound parts around it must stay
 * free of problems themselves.
 */
#include "SkinCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>
#include <map>

namespace
{
// An archive built in memory from name/text pairs, open for reading.
struct Archive
{
    explicit Archive(const std::map<juce::String, juce::String>& entries) : data(pack(entries)), stream(data, false) {}

    // Compression level 0 stores the texts as they are, and the fixed time keeps the clock out of
    // the archive. The builder owns the streams it is given and reads them in writeToStream. The
    // map key rules out two entries with the same name.
    static juce::MemoryBlock pack(const std::map<juce::String, juce::String>& entries)
    {
        juce::ZipFile::Builder builder;
        for (auto& [name, text] : entries)
            builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                             juce::Time(2026, 0, 1, 0, 0, 0, 0, false));
        juce::MemoryOutputStream out;
        builder.writeToStream(out, nullptr);
        return out.getMemoryBlock();
    }

    // The order of these three matters: stream reads data in place and zip refers to stream, so
    // each must be built before the next and outlive it.
    juce::MemoryBlock data;
    juce::MemoryInputStream stream;
    juce::ZipFile zip{stream};
};

// The tag is left open because archiveWith appends the section and the closing </SKIN>. Roots
// named THEME or skin get that same closing tag, so their cases depend on the XML parser not
// comparing the two names.
const juce::String soundRoot = R"(<SKIN name="t" version="1" skinEngineVersion="2.0" skin="resources.zip">)";

// A skin with one section holding the given widget, packed with everything a
// sound archive holds.
std::map<juce::String, juce::String> archiveWith(const juce::String& root, const juce::String& widget)
{
    // The image and typeface entries hold plain words instead of real data; the cases built on
    // them turn on the entry names.
    return {{ArchiveEntries::skin, root + "<Section>" + widget + "</Section></SKIN>"},
            {ArchiveEntries::blockLayout, "<CONFIG/>"},
            {ArchiveEntries::releaseNotes, "notes"},
            {ArchiveEntries::missingImage, "png"},
            {"_s.stf", "stf"},
            {"knob.png", "png"}};
}

// The archive lives until the check is done, and the list returned does not depend on it.
juce::StringArray problemsOf(const std::map<juce::String, juce::String>& entries)
{
    Archive archive(entries);
    return checkSkinArchive(archive.zip);
}
} // namespace

TEST(SkinCheck, SoundValuesInEveryFormPass)
{
    // Looser forms that still count as sound: a root in lower case, "2" for version 2.0,
    // hexadecimal digits of mixed case and a negative x in a rectangle.
    const auto problems = problemsOf(archiveWith(
        R"(<skin skinEngineVersion="2" skin="x.zip">)",
        R"(<Widget name="w" image="knob.png" font="_s.stf" fontColor="ffE8E9EB" labelTextRectOn="-2,0,155,20"
                   dlgBounds="0,0,800,500" clientArea="4,4,10,10" textJustify="36" useFocusRect="1"
                   caption="Ready." imageFile="missing_image_release.png"/>)"));
    EXPECT_TRUE(problems.isEmpty()) << problems.joinIntoString("\n");
}

TEST(SkinCheck, EachBrokenValueIsReportedWithWhereItIs)
{
    struct Case
    {
        const char* widget;
        // A part of the message is enough. Where it includes the place, a named Widget shows as
        // Section/w, an unnamed Grid by its tag, and a named Column as Column[c].
        const char* expected;
    };
    // Names are matched by case: the archive holds knob.png, so both Knob.png and KNOB.PNG are
    // missing. A rectangle may start at a negative x but may not have a negative width.
    const Case cases[] = {
        {R"(<Widget name="w" image="nothere.png"/>)", R"(Section/w: image: the archive has no image "nothere.png")"},
        {R"(<Widget name="w" image="Knob.png"/>)", R"(no image "Knob.png")"},
        {R"(<Widget name="w" image="KNOB.PNG"/>)", R"(no image "KNOB.PNG")"},
        {R"(<Widget name="w" font="_S.stf"/>)", R"(no typeface "_S.stf")"},
        {R"(<Widget name="w" fontColor="E8E9EB"/>)", R"(fontColor: colour "E8E9EB" is not 8 hexadecimal digits)"},
        {R"(<Widget name="w" backgroundColour="black"/>)", R"(colour "black")"},
        {R"(<Widget name="w" color="qvsYellow"/>)", R"(colour "qvsYellow")"},
        {R"(<Widget name="w" fillColor="0xFF112233"/>)", R"(colour "0xFF112233")"},
        {R"(<Widget name="w" fillColor=""/>)", R"(colour "")"},
        {R"(<Widget name="w" bounds="10, 1, 155, 20"/>)",
         R"(bounds: rectangle "10, 1, 155, 20" is not x,y,w,h without blanks)"},
        {R"(<Widget name="w" labelTextRectOff="10,1,155"/>)", R"(rectangle "10,1,155")"},
        {R"(<Widget name="w" imageRect="10,1,155,20,4"/>)", R"(rectangle "10,1,155,20,4")"},
        {R"(<Widget name="w" dlgBounds="0,0,-8,20"/>)", R"(rectangle "0,0,-8,20")"},
        {R"(<Widget name="w" textJustify="centred"/>)", R"(textJustify: justification "centred" is not a number)"},
        {R"(<Widget name="w" labelJustify="36 "/>)", R"(justification "36 ")"},
        {R"(<Grid><Column name="c" headerTextColour="fff"/></Grid>)",
         R"(Section/Grid/Column[c]: headerTextColour: colour "fff")"},
    };
    for (auto& c : cases)
    {
        const auto problems = problemsOf(archiveWith(soundRoot, c.widget));
        // Exactly one problem shows that the value is not reported twice and that nothing else in
        // the skin is faulted. It also has to hold before problems[0] is read.
        ASSERT_EQ(problems.size(), 1) << c.widget << "\n" << problems.joinIntoString("\n");
        EXPECT_TRUE(problems[0].contains(c.expected)) << problems[0];
    }
}

TEST(SkinCheck, TheRootAndTheArchiveItselfAreChecked)
{
    struct Case
    {
        std::map<juce::String, juce::String> entries;
        const char* expected;
    };
    auto withoutNotes = archiveWith(soundRoot, {});
    withoutNotes.erase(ArchiveEntries::releaseNotes);
    auto withoutSkin = archiveWith(soundRoot, {});
    withoutSkin.erase(ArchiveEntries::skin);
    // The entry is present but has no tag in it, which must be told apart from the entry being
    // absent.
    auto notXml = archiveWith(soundRoot, {});
    notXml[ArchiveEntries::skin] = "SKIN";
    // Drawings are checked as the program checks them at load.
    auto selfDrawing = archiveWith(soundRoot, {});
    selfDrawing["self.svg"] = R"(<svg xmlns:xlink="http://www.w3.org/1999/xlink"><use id="u" xlink:href="#u"/></svg>)";
    // A sound drawing beside the refused one: the single problem expected shows that it passes.
    selfDrawing["sound.svg"] = R"(<svg width="4" height="4"><rect width="4" height="4"/></svg>)";
    auto scaledDrawing = archiveWith(soundRoot, {});
    // The embedded picture is only 1 by 1 pixel, so the refusal has to come from the 60000 it is
    // scaled to, not from the size of its data.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, 1, 1, true), png);
    scaledDrawing["scaled.svg"] = R"(<svg><image width="60000" height="60000" xlink:href="data:image/png;base64,)" +
                                  juce::Base64::toBase64(png.getData(), png.getDataSize()) + R"("/></svg>)";

    const Case cases[] = {
        {archiveWith(R"(<THEME skinEngineVersion="2.0" skin="resources.zip">)", {}), "the root is <THEME>"},
        {archiveWith(R"(<SKIN skin="resources.zip">)", {}), R"(skinEngineVersion is "", not 2.0)"},
        {archiveWith(R"(<SKIN skinEngineVersion="1.5" skin="resources.zip">)", {}), R"(is "1.5", not 2.0)"},
        {archiveWith(R"(<SKIN skinEngineVersion="2.0" skin="">)", {}), R"(names no archive in "skin")"},
        {withoutNotes, R"(the archive has no "Kr5-Edit-Release-Notes.txt")"},
        {withoutSkin, R"(the archive has no "__components.xml")"},
        {notXml, "__components.xml is not XML"},
        {selfDrawing, R"(the drawing "self.svg" is refused: a <use> refers to itself)"},
        {scaledDrawing, R"(the drawing "scaled.svg" is refused: an image is scaled to a width of 60000)"},
    };
    for (auto& c : cases)
    {
        const auto problems = problemsOf(c.entries);
        ASSERT_EQ(problems.size(), 1) << c.expected << "\n" << problems.joinIntoString("\n");
        EXPECT_TRUE(problems[0].contains(c.expected)) << problems[0];
    }
}

TEST(SkinCheck, EveryProblemOfABrokenSkinIsListed)
{
    const auto problems = problemsOf(archiveWith(
        soundRoot, R"(<Widget name="a" image="gone.png" fontColor="white"/><Widget name="b" bounds="1 2 3 4"/>)"));
    // Two problems in widget a and one in b: the check goes on after a bad value, both within an
    // element and to the next one.
    EXPECT_EQ(problems.size(), 3) << problems.joinIntoString("\n");
}
