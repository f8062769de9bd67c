// The running program's scan dialog and browser pane take their look from the
// skin it loaded, and the pane's search field hands the clear button back
// and forth as the user edits.

#include "../editor/GridRig.h"
#include "MessagePump.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

TEST(BrowserSkinWiring, TheOverlaysOfTheRunningProgramReadTheirSectionsFromTheLoadedSkin)
{
    SkinManager skin;
    const auto bytes = TestArchive()
                           .addText("__components.xml",
                                    "<SKIN skinEngineVersion=\"2.0\" skin=\"resources.zip\">"
                                    "<BrowserDialog backgroudBounds=\"0,0,1024,646\" backgroundColor=\"80112233\" "
                                    "dlgBounds=\"100,120,500,240\" dlgColor=\"FF445566\">"
                                    "<Widget name=\"btnClose\" positionX=\"480\" positionY=\"320\" width=\"90\" "
                                    "height=\"24\" labelText=\"Take\"/></BrowserDialog>"
                                    "<BrowserList><Widget name=\"backgroundFill\" color=\"FF010203\"/>"
                                    "<Widget name=\"list\" cellHeight=\"24\" numbersColor=\"FF0A0B0C\"/>"
                                    "<Widget name=\"searchBackground\" color=\"FF040506\" height=\"26\"/></BrowserList>"
                                    "</SKIN>")
                           .build();
    juce::ZipFile archive(new juce::MemoryInputStream(bytes, false), true);
    ASSERT_TRUE(loadSkinFrom(skin, archive).wasOk());

    Kr5ContentComponent content(nullptr, 1024, 647, nullptr, nullptr, &skin);
    auto& host = content.getOverlays();
    auto* dialog = host.get<BrowserChooserDlg>(OverlayId::browserChooser);
    auto* view = host.get<BankManagerListContent>(OverlayId::bankManager);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog->getLook().backgroundColour, juce::Colour(0x80112233));
    EXPECT_EQ(dialog->getLook().boxBounds, juce::Rectangle<int>(100, 120, 500, 240));
    EXPECT_EQ(dialog->getLook().boxColour, juce::Colour(0xFF445566));
    auto& pane = view->getBrowserList();
    EXPECT_EQ(pane.getLook().backgroundColour, juce::Colour(0xFF010203));
    EXPECT_EQ(pane.getLook().searchStripColour, juce::Colour(0xFF040506));
    EXPECT_EQ(pane.getLook().searchStripHeight, 26);
    EXPECT_EQ(pane.getLook().cellHeight, 24);
    EXPECT_EQ(pane.getLook().numberColour, juce::Colour(0xFF0A0B0C));
    // The skin's own button is used; the widgets it lacks keep the built-in look.
    EXPECT_EQ(dialog->getCloseButton()->getBounds(), juce::Rectangle<int>(480, 320, 90, 24));
    EXPECT_EQ(dialog->getCloseButton()->getDisplayName(), "Take");
    EXPECT_EQ(dialog->getCancelButton()->getBounds(), juce::Rectangle<int>(547, 415, 96, 26));

    // Zoomed by the content, the dialog keeps its design bounds and its check
    // boxes learn the factor.
    content.setBounds(0, 0, 1024, 647);
    EXPECT_TRUE(host.show(OverlayId::browserChooser));
    content.resized();
    dialog->setScaleFactor(2.0);
    dialog->applyScale(true);
    EXPECT_EQ(dialog->getDesignBounds(), dialog->getBounds()) << "recorded once, at the unzoomed size";
    EXPECT_EQ(dialog->getRecursiveCheck()->getScaleFactor(), 2.0);
    EXPECT_EQ(dialog->getTransform(), juce::AffineTransform::scale(2.0f));
    host.close(OverlayId::browserChooser);
}

TEST(BrowserSkinWiring, ShiftF3HandsTheSearchToTheFieldAndReturnOrEscapeHandsItBack)
{
    BrowserListComponent pane;
    for (const auto* name : {"Crunch", "Clean", "Lead"})
    {
        auto* e = pane.getPresetEntries().add(new BrowserEntry());
        e->name = name;
        e->runningIndex = pane.getPresetEntries().size();
    }
    pane.sortEntries(BrowserListComponent::unsorted);
    pane.setBounds(0, 0, 200, 400);
    pane.addToDesktop(0);
    pane.setVisible(true);
    pane.grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([&] { return pane.hasKeyboardFocus(false); }, 2000));

    EXPECT_TRUE(pane.keyPressed(juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(pane.getSearchClearButton().isVisible()) << "the field is being edited";
    ASSERT_TRUE(pumpUntil([&] { return pane.getSearchField().hasKeyboardFocus(); }, 2000));
    EXPECT_FALSE(pane.keyPressed(juce::KeyPress(juce::KeyPress::F3Key))) << "F3 alone is passed on";

    pane.getSearchField().setText("CR");
    EXPECT_EQ(pane.getCells().size(), 3) << "the text applies only once committed";
    pane.getSearchField()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return pane.getCells().size() == 1; }, 2000));
    EXPECT_EQ(pane.findEntry(pane.getCells()[0].id)->name, "Crunch");
    EXPECT_TRUE(pane.getSearchClearButton().isVisible());
    EXPECT_TRUE(pumpUntil([&] { return pane.hasKeyboardFocus(false); }, 2000)) << "the list takes the keys back";

    // Taken up again and left by Escape: the committed filter stays.
    pane.getSearchField().grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([&] { return ! pane.getSearchClearButton().isVisible(); }, 2000)) << "a click in the field";
    pane.getSearchField()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(
        pumpUntil([&] { return pane.getSearchClearButton().isVisible() && pane.hasKeyboardFocus(false); }, 2000));
    EXPECT_EQ(pane.getCells().size(), 1);

    pane.getSearchClearButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return pane.getCells().size() == 3; }, 2000));
    pane.removeFromDesktop();
}
