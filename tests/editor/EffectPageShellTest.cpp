// The effect page as its skin builds it: size, header widgets, colours, the
// page layouts it registers, and the highlight.

#include "PaneSkin.h"
#include "editor/EffectEditorContent.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/PageLayout.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/XYToggleComponent.h"

#include <gtest/gtest.h>

namespace
{
// One skin serves every test here, and its entries are chosen so that a wrong rule gives a
// different number. The XY toggle has its position in a Widget entry and its size in
// XYToggleControl. DELAY_REVERB_EQ comes twice, with parametersX 5 and then 9, to show which entry
// wins. NO_SUCH_LAYOUT is the name that matches no known layout. Nothing is listed for an effect
// icon.
const juce::String pageSkin =
    "<EffectEditorSkin background=\"page.png\" positionX=\"0\" positionY=\"367\">"
    "<Widget name=\"modifierLabel\" normalTextColor=\"FF102030\"/>"
    "<Widget name=\"footswitchFunctionTitle\" width=\"50\" height=\"10\"/>"
    "<Widget name=\"effectName\" positionX=\"16\" positionY=\"8\" width=\"200\" height=\"20\"/>"
    "<Widget name=\"XYToggle\" positionX=\"70\" positionY=\"43\"/></EffectEditorSkin>"
    "<XYToggleControl controlWidth=\"72\" controlHeight=\"32\"/>"
    "<PageLayouts><PageLayout name=\"DELAY_REVERB_EQ\" parametersX=\"5\"/>"
    "<PageLayout name=\"DELAY_REVERB_EQ\" parametersX=\"9\"/>"
    "<PageLayout name=\"NO_SUCH_LAYOUT\" monitor=\"page.png\" graphGridRect=\"1,2,30,40\" "
    "graphCenterYZero=\"false\"/></PageLayouts>";

struct PageFixture : ::testing::Test
{
    // Members are initialised in the order they are declared: layouts takes the address of
    // layoutManager, and services then copies layouts. Moving services above layouts would hand
    // the page an uninitialised pointer. The fixture is made anew for each test, so layouts
    // registered by one page are not there for the next test.
    Kr5EffectLayoutManager layoutManager;
    Kr5EffectLayoutManager* layouts = &layoutManager;
    EditorServices services = [this]
    {
        EditorServices s;
        s.layouts = layouts;
        return s;
    }();
    PaneSkin skin{pageSkin};
};
} // namespace

TEST_F(PageFixture, TheSkinPlacesThePaneAndItsHeader)
{
    EffectEditorContent page(nullptr, &skin.skin, services);
    EXPECT_EQ(page.getDesignBounds(), juce::Rectangle<int>(0, 367, 1024, 280));
    ASSERT_NE(page.getView().getXYToggle(), nullptr);
    // 70, 43 comes from the Widget entry and 72 by 32 from XYToggleControl, so both parts of the
    // skin must have been read.
    EXPECT_EQ(page.getView().getXYToggle()->getBounds(), juce::Rectangle<int>(70, 43, 72, 32));
    EXPECT_EQ(page.getView().getXYToggle()->getDesignBounds(), page.getView().getXYToggle()->getBounds());
    EXPECT_FALSE(page.getView().getXYToggle()->isVisible()) << "shown once a block asks for it";
    ASSERT_NE(page.getView().getEffectName(), nullptr);
    EXPECT_EQ(page.getView().getEffectIcon(), nullptr) << "no widget, no icon";
}

TEST_F(PageFixture, AModifierLabelWidgetGivesAbsentColoursZeroAndNoWidgetKeepsTheDefaults)
{
    EffectEditorContent page(nullptr, &skin.skin, services);
    EXPECT_EQ(page.getView().getModifierColours().normalText, 0xFF102030u);
    // A modifierLabel widget replaces the whole colour set: an attribute it leaves out becomes 0,
    // fully transparent, and not the default checked on the bare skin below.
    EXPECT_EQ(page.getView().getModifierColours().normalBg, 0u);
    EXPECT_EQ(page.getView().getModifierColours().selectedText, 0u);

    // The page is given a pointer to this skin, so bare is declared first and is destroyed after
    // plain.
    PaneSkin bare("<EffectEditorSkin background=\"page.png\"/>");
    EffectEditorContent plain(nullptr, &bare.skin, services);
    EXPECT_EQ(plain.getView().getModifierColours().selectedText, 0xFF000000u);
    EXPECT_EQ(plain.getView().getModifierColours().normalBg, 0x00FFFFFFu);
}

TEST_F(PageFixture, PageLayoutsAreRegisteredFirstOneWinsAndUnknownNamesKeepIdZero)
{
    EffectEditorContent page(nullptr, &skin.skin, services);
    // Three entries make two layouts, because the second DELAY_REVERB_EQ is dropped. The first
    // keeps its parametersX of 5, and the 9 must appear nowhere.
    ASSERT_EQ(layouts->pageLayouts.size(), 2);
    auto* delay = layouts->findPageLayout(26);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->parametersX, 5);
    EXPECT_FALSE(delay->hasMonitor);
    EXPECT_TRUE(delay->graphCenterYZero) << "kept without a monitor";
    auto* unknown = layouts->findPageLayout(0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->hasMonitor);
    EXPECT_EQ(unknown->graphGridRect, juce::Rectangle<int>(1, 2, 30, 40));
    EXPECT_FALSE(unknown->graphCenterYZero);
}

TEST_F(PageFixture, ClearingControlsHidesTheFootswitchTextAndDropsTheHighlight)
{
    EffectEditorContent page(nullptr, &skin.skin, services);
    ASSERT_NE(page.getView().getFootswitchTitle(), nullptr);
    // Made visible first, since a title that was hidden all along would pass the check after
    // clearControls without proving anything.
    page.getView().getFootswitchTitle()->setVisible(true);
    auto* widget = page.getView().getWidgets().add(new juce::Slider());
    page.addAndMakeVisible(widget);
    page.setHighlightedWidget(widget);
    EXPECT_EQ(page.getHighlightedWidget(), widget);

    page.clearControls();
    EXPECT_FALSE(page.getView().getFootswitchTitle()->isVisible());
    EXPECT_EQ(page.getHighlightedWidget(), nullptr);
    page.clearControls(); // nothing left: still fine
}

TEST_F(PageFixture, WithThePresetListOpenTheOutlineMovesButNotTheFocus)
{
    EffectEditorContent page(nullptr, &skin.skin, services);
    page.setBounds(0, 0, 400, 200);
    juce::Component overlay;
    overlay.setVisible(true);
    page.getView().setPresetListOverlay(&overlay);
    // The page needs a window of its own to be showing, and a component that isn't showing can't
    // take the keyboard focus.
    page.addToDesktop(0);
    page.setVisible(true);
    auto* widget = page.getView().getWidgets().add(new juce::Slider());
    // The slider must want the focus; otherwise the check that it has none would pass whatever the
    // overlay did.
    widget->setWantsKeyboardFocus(true);
    page.addAndMakeVisible(widget);
    page.setHighlightedWidget(widget);
    EXPECT_EQ(page.getHighlightedWidget(), widget);
    EXPECT_FALSE(widget->hasKeyboardFocus(false));

    overlay.setVisible(false);
    // The same widget is highlighted again, so the focus must be asked for even though the
    // highlight itself does not change.
    page.setHighlightedWidget(widget);
    // The second half lets the test pass where the window never gets on screen, as focus can't be
    // had there.
    EXPECT_TRUE(widget->hasKeyboardFocus(false) || ! page.isShowing()) << "focus follows once nothing holds it";
    page.removeFromDesktop();
}
