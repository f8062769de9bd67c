/*
 * Checks how skin XML becomes section and widget records, and which problems end up in a
 * SkinReport. Most tests parse a literal into an XML tree, build a SkinDocument on its root, and
 * then look up sections, bind a pane to a widget table or run the value check. The report is
 * passed into those calls and gathers their messages in call order, so the comparisons depend on
 * order. The records refer to elements of the parsed tree, so the tree is kept in a local that
 * outlives them.
 */
#include "Kr5Resources.h"
#include "skin/SkinDocument.h"
#include "skin/SkinManager.h"
#include "skin/TestArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using K = WidgetKind;
namespace F = WidgetFlag;

// Returns null when the text is not well-formed XML. The result owns the whole tree, so callers
// keep it for as long as they use a document built on it.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}
} // namespace

TEST(SkinDocument, APaneGetsItsKnownWidgetsInSkinOrderWithTheKindsAndFlagsOfItsTable)
{
    // Tag names vary in case on purpose: paneDlg is looked up as PANEDLG, and Widget, widget and
    // WIDGET all count as widgets. The label name occurs twice, which is allowed.
    const auto root = parse("<SKIN>"
                            "<Other><Widget name=\"ok\"/></Other>"
                            "<paneDlg width=\"300\">"
                            "<Widget name=\"label\" positionX=\"1\" positionY=\"2\" width=\"3\" height=\"4\"/>"
                            "<Widget bounds=\"5\"/>" // no name: no pane can ask for it
                            "<PaginationWidget gap=\"7\"/>"
                            "<widget name=\"mystery\"/>"
                            "<WIDGET name=\"ok\" bounds=\"10,20,30,40\" positionX=\"99\"/>"
                            "<Widget name=\"label\" bounds=\"0,0,8,8\"/>"
                            "</paneDlg></SKIN>");
    const SkinDocument document(root.get());
    SkinReport report;
    const auto* pane = document.section("PANEDLG", report);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->attributes().integer("width"), 300);
    ASSERT_NE(pane->section("paginationwidget"), nullptr);
    EXPECT_EQ(pane->section("PaginationWidget")->attributes().integer("gap"), 7);
    // Widget elements are kept apart from nested sections, so asking for one as a section gives
    // null, and without a report argument nothing is recorded.
    EXPECT_EQ(pane->section("Widget"), nullptr);

    // The table lists ok before label, yet the specs come back as label, ok, label, which is the
    // order of the skin. One row serves every widget of its name, and a row without a widget, such
    // as absent, adds neither a spec nor a report line.
    const auto specs = pane->bind({{"ok", K::drawableButton, F::listened | F::hiddenAtStart},
                                   {"label", K::label, F::clickable},
                                   {"absent", K::paintedButton}},
                                  report);
    struct Expected
    {
        const char* name;
        WidgetKind kind;
        unsigned flags;
        juce::Rectangle<int> bounds;
    };
    // The first label has no bounds attribute, so its rectangle is put together from position and
    // size: 1, 2, 3, 4. The ok widget has both forms, and bounds wins: its x is 10, not the 99 of
    // positionX.
    const Expected expected[] = {{"label", K::label, F::clickable, {1, 2, 3, 4}},
                                 {"ok", K::drawableButton, F::listened | F::hiddenAtStart, {10, 20, 30, 40}},
                                 {"label", K::label, F::clickable, {0, 0, 8, 8}}};
    ASSERT_EQ(specs.size(), std::size(expected));
    for (size_t i = 0; i < specs.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(specs[i].name, expected[i].name);
        EXPECT_EQ(specs[i].kind, expected[i].kind);
        EXPECT_EQ(specs[i].flags, expected[i].flags);
        EXPECT_EQ(specs[i].bounds, expected[i].bounds);
        EXPECT_EQ(specs[i].attributes().text("name"), expected[i].name);
    }
    // Four of the five widgets are recorded: label, mystery, ok and label. The nameless one is
    // dropped, while mystery stays although no table row asks for it.
    EXPECT_EQ(pane->getWidgets().size(), 4u);
    EXPECT_EQ(pane->widget("ok")->bounds, juce::Rectangle<int>(10, 20, 30, 40));
    // Widget names must match in case, unlike the section names above.
    EXPECT_EQ(pane->widget("OK"), nullptr);

    EXPECT_EQ(document.section("Missing", report), nullptr);
    EXPECT_EQ(report.lines(), juce::StringArray({"paneDlg/mystery: unknown widget name", "Missing: missing section"}));
}

TEST(SkinDocument, TheManagersRecordsFollowTheSkinItHoldsAndGoWithAFailedLoad)
{
    SkinManager skin;
    EXPECT_TRUE(skin.getDocument().isEmpty());
    const auto bytes = TestArchive().addPng("a.png", juce::Colours::red).build();
    // Opens the archive afresh for each load and passes the text without its terminating zero.
    auto load = [&](const char* text)
    {
        auto zip = openArchive(bytes);
        return skin.loadSkin(juce::MemoryBlock(text, std::strlen(text)), *zip);
    };

    ASSERT_TRUE(load("<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\"><First/><Second/></SKIN>").wasOk());
    ASSERT_EQ(skin.getDocument().getSections().size(), 2u);
    // The record points at the very element in the manager's tree, not at a copy. Child index 1 is
    // Second, as children count from zero.
    EXPECT_EQ(skin.getDocument().section("second")->getElement(), skin.getSkinRoot()->getChildElement(1));

    // The version is refused after a load that worked. The earlier records must go too, since they
    // point into the tree the manager held.
    EXPECT_FALSE(load("<SKIN skinEngineVersion=\"1.0\" skin=\"r.zip\"><First/></SKIN>").wasOk());
    EXPECT_TRUE(skin.getDocument().isEmpty());
}

TEST(SkinDocumentValueForms, EachValueInAnotherFormIsReportedUnderItsSectionAndWidget)
{
    // Some values here are sound and must stay unreported: a negative x in a rectangle, lower-case
    // hexadecimal digits, a justification given as a number, and the image a.png.
    const auto root = parse("<SKIN>"
                            "<Pane fillColour=\"black\" dlgBounds=\"0,0,10,10\">"
                            "<Widget name=\"ok\" bounds=\"-1,2,3,4\" textColor=\"ff00aa00\" textJustify=\"36\""
                            " image=\"a.png\" useFocusRect=\"1\"/>"
                            "<Widget name=\"bad\" bounds=\"1, 2, 3, 4\" image=\"gone.png\" font=\"f.stf\"/>"
                            "<Widget bounds=\"x\"/>" // no name: no reader reads it
                            "<Widget name=\"list\"><Widget name=\"header\">"
                            "<Column name=\"c\" headerTextColour=\"fff\"/></Widget></Widget>"
                            "<Grid clientArea=\"1,2,3\"><Column name=\"c2\" textJustify=\"left\"/></Grid>"
                            "</Pane></SKIN>");
    const SkinDocument document(root.get());
    // The section path joins nested elements with slashes and adds a name in brackets where there
    // is one, as in Pane/Grid/Column[c2]. Anything below a widget is reported under that widget
    // instead, with the path starting at its name.
    struct Expected
    {
        const char* section;
        const char* widget;
        const char* message;
        bool namesAnEntry;
    };
    const Expected expected[] = {
        {"Pane", "", R"(fillColour: colour "black" is not 8 hexadecimal digits)", false},
        {"Pane", "bad", R"(bounds: rectangle "1, 2, 3, 4" is not x,y,w,h without blanks)", false},
        {"Pane", "bad", R"(image: the archive has no image "gone.png")", true},
        {"Pane", "bad", R"(font: the archive has no typeface "f.stf")", true},
        {"Pane", "list/Widget[header]/Column[c]", R"(headerTextColour: colour "fff" is not 8 hexadecimal digits)",
         false},
        {"Pane/Grid", "", R"(clientArea: rectangle "1,2,3" is not x,y,w,h without blanks)", false},
        {"Pane/Grid/Column[c2]", "", R"(textJustify: justification "left" is not a number)", false},
    };

    // With the name test all seven rows are expected. Without it the two that need the archive's
    // names drop out and five remain, in the same order.
    for (const bool withArchive : {true, false})
    {
        SCOPED_TRACE(withArchive ? "with the archive's names" : "without them");
        SkinReport report;
        if (withArchive)
            document.reportValueForms(report, [](const juce::String& name) { return name == "a.png"; });
        else
            document.reportValueForms(report);
        std::vector<SkinReport::Problem> wanted;
        for (const auto& e : expected)
            if (withArchive || ! e.namesAnEntry)
                wanted.push_back({e.section, e.widget, e.message});
        const auto& found = report.getProblems();
        // Must be fatal, as the loop below indexes both lists by the same counter.
        ASSERT_EQ(found.size(), wanted.size()) << report.lines().joinIntoString("\n");
        for (size_t i = 0; i < found.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].section, wanted[i].section);
            EXPECT_EQ(found[i].widget, wanted[i].widget);
            EXPECT_EQ(found[i].message, wanted[i].message);
        }
    }
}

TEST(SkinDocumentValueForms, TheBuiltInSkinReportsNoProblem)
{
    // The stream reads the embedded bytes in place without copying them, and the archive takes
    // ownership of the stream.
    juce::ZipFile archive(
        new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
        true);
    // Names are collected exactly as stored, so a reference that differs from its entry in case
    // counts as absent.
    std::set<juce::String> entries;
    for (int i = 0; i < archive.getNumEntries(); ++i)
        entries.insert(archive.getEntry(i)->filename);
    const auto* entry = archive.getEntry("__components.xml");
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<juce::InputStream> in(archive.createStreamForEntry(*entry));
    ASSERT_NE(in, nullptr);
    const auto root = juce::parseXML(in->readEntireStreamAsString());
    ASSERT_NE(root, nullptr);

    const SkinDocument document(root.get());
    size_t widgets = 0;
    for (const auto& s : document.getSections())
        widgets += s.getWidgets().size();
    EXPECT_GT(widgets, 100u); // the records hold the skin, so the check below read it

    SkinReport report;
    document.reportValueForms(report, [&](const juce::String& name) { return entries.count(name) != 0; });
    EXPECT_TRUE(report.isEmpty()) << report.lines().joinIntoString("\n");
}
