#include "skin/SkinDocument.h"
#include "skin/SkinManager.h"
#include "skin/TestArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using K = WidgetKind;
namespace F = WidgetFlag;

std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}
} // namespace

TEST(SkinDocument, APaneGetsItsKnownWidgetsInSkinOrderWithTheKindsAndFlagsOfItsTable)
{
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
    EXPECT_EQ(pane->section("Widget"), nullptr);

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
    EXPECT_EQ(pane->getWidgets().size(), 4u);
    EXPECT_EQ(pane->widget("ok")->bounds, juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(pane->widget("OK"), nullptr);

    EXPECT_EQ(document.section("Missing", report), nullptr);
    EXPECT_EQ(report.lines(), juce::StringArray({"paneDlg/mystery: unknown widget name", "Missing: missing section"}));
}

TEST(SkinDocument, TheManagersRecordsFollowTheSkinItHoldsAndGoWithAFailedLoad)
{
    SkinManager skin;
    EXPECT_TRUE(skin.getDocument().isEmpty());
    const auto bytes = TestArchive().addPng("a.png", juce::Colours::red).build();
    auto load = [&](const char* text)
    {
        auto zip = openArchive(bytes);
        return skin.loadSkin(juce::MemoryBlock(text, std::strlen(text)), *zip);
    };

    ASSERT_TRUE(load("<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\"><First/><Second/></SKIN>").wasOk());
    ASSERT_EQ(skin.getDocument().getSections().size(), 2u);
    EXPECT_EQ(skin.getDocument().section("second")->getElement(), skin.getSkinRoot()->getChildElement(1));

    EXPECT_FALSE(load("<SKIN skinEngineVersion=\"1.0\" skin=\"r.zip\"><First/></SKIN>").wasOk());
    EXPECT_TRUE(skin.getDocument().isEmpty());
}
