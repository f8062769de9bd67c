/*
 * Drives a five-button page row built from a small piece of skin XML and checks which page numbers
 * it shows, which buttons can be used, what a click reports and where the parts land. A fixture
 * owns the skin, the parsed XML, the component and a log of the choices the component reports. The
 * tests of paging and layout first give it a page count and a current page, then read the row
 * back. Clicks are sent straight to the child buttons, and their outcome is read from the last
 * choice heard and from the numbers now shown.
 */
#include "widgets/QVSPaginationComponent.h"

#include "WidgetTestSupport.h"
#include "skin/SkinManager.h"

#include <gtest/gtest.h>

namespace
{
// The gaps set here are the ones the layout test expects: 2 between page buttons, 1 before a
// divider, 4 before Next and 3 before Last. Dividers 3 to 5 have no widget, which is why a lookup
// of one of them gives null. The bounds put the right edge at 500 + 300 = 800.
const char* const pagerXml = R"(<PaginationWidget bounds="500,10,300,20" pixelBufferBtnBounds="2"
    pixelBufferDivider="1" pixelBufferBtnNext="4" pixelBufferBtnLast="3" color="FF000000">
  <Widget name="searchHeader" bounds="0,0,50,20"/>
  <Widget name="btnFirst" bounds="0,0,20,20"/>
  <Widget name="btnPrev" bounds="22,0,20,20"/>
  <Widget name="labelDivider1" bounds="44,0,3,20"/>
  <Widget name="btn1" bounds="50,0,10,20" labelFontSize="12"/>
  <Widget name="btn2" bounds="0,0,10,20" labelFontSize="12"/>
  <Widget name="btn3" bounds="0,0,10,20" labelFontSize="12"/>
  <Widget name="btn4" bounds="0,0,10,20" labelFontSize="12"/>
  <Widget name="btn5" bounds="0,0,10,20" labelFontSize="12"/>
  <Widget name="labelDivider2" bounds="0,0,3,20"/>
  <Widget name="labelDivider6" bounds="0,0,3,20"/>
  <Widget name="btnNext" bounds="0,0,20,20"/>
  <Widget name="btnLast" bounds="0,0,20,20"/>
  <Widget name="labelDivider7" bounds="0,0,3,20"/>
</PaginationWidget>)";

struct Pager
{
    Pager() : element(juce::parseXML(pagerXml)), pager(&skin, element.get())
    {
        pager.setEventCallback(choices.recorder());
    }

    // The numbers are refreshed before the layout because button widths follow the text shown, so
    // laying out first would use the widths of the old numbers.
    void show(int pages, int current)
    {
        pager.setPageCount(pages);
        pager.setCurrentPage(current);
        pager.updatePageButtons();
        pager.layoutButtons();
    }

    // Reads hidden buttons as well, so a result of three pages still gives "1,2,3,4,5".
    juce::String numbers() const
    {
        juce::StringArray texts;
        for (int i = 0; i < QVSPaginationComponent::pageButtonCount; ++i)
            texts.add(pager.getPageButton(i)->getDisplayName());
        return texts.joinIntoString(",");
    }

    // The last choice the owner heard, (0, 0) before any.
    std::pair<int, int> lastEvent()
    {
        // The newest choice wins. When the log has nothing new the stored pair stays, so a click
        // that reports nothing shows up as the previous pair.
        for (const auto& choice : choices.take())
            last = {choice.event, choice.page};
        return last;
    }

    // Members are built in the order declared, so the skin and the element must stay above the
    // pager, whose constructor takes both.
    SkinManager skin;
    std::unique_ptr<juce::XmlElement> element;
    QVSPaginationComponent pager;
    TypedEventLog<QVSPaginationComponent::PageChoice> choices;
    std::pair<int, int> last{0, 0};
};
} // namespace

TEST(QVSPaginationComponent, BuildsTheNamedChildrenOnly)
{
    Pager p;
    EXPECT_EQ(p.pager.getPageButtons().size(), 5);
    EXPECT_NE(p.pager.getFirstButton(), nullptr);
    EXPECT_NE(p.pager.getDivider(0), nullptr);
    EXPECT_EQ(p.pager.getDivider(2), nullptr);
    EXPECT_NE(p.pager.getDivider(5), nullptr);
    // First and Previous, five pages, Next and Last, and three dividers make 12. The XML has 14
    // widgets; searchHeader and labelDivider7 are the two not counted.
    EXPECT_EQ(p.pager.getNumChildComponents(), 2 + 5 + 2 + 3);
    EXPECT_EQ(p.pager.getCurrentButton(), p.pager.getPageButton(0));
    EXPECT_EQ(p.pager.getRight(), 800);
}

TEST(QVSPaginationComponent, PageWindowsAndArrowsFollowTheCurrentPage)
{
    struct Case
    {
        int pages, current;
        const char* numbers;
        int currentIndex;
        bool backEnabled, forwardEnabled;
        int enabledPages;
    };
    // The current page sits in the middle where it can: page 7 of 12 gives 5 to 9 with index 2.
    // Near an end the window stops instead, so page 11 of 12 gives 8 to 12 with index 3, and page
    // 2 gives 1 to 5 with index 1.
    const Case cases[] = {
        {3, 1, "1,2,3,4,5", 0, false, true, 3},      {3, 3, "1,2,3,4,5", 2, true, false, 3},
        {12, 7, "5,6,7,8,9", 2, true, true, 5},      {12, 11, "8,9,10,11,12", 3, true, true, 5},
        {12, 12, "8,9,10,11,12", 4, true, false, 5}, {6, 4, "2,3,4,5,6", 2, true, true, 5},
        {12, 2, "1,2,3,4,5", 1, true, true, 5},
    };
    for (const auto& c : cases)
    {
        Pager p;
        p.show(c.pages, c.current);
        const auto what = juce::String(c.current) + " of " + juce::String(c.pages);
        EXPECT_EQ(p.numbers(), c.numbers) << what;
        EXPECT_EQ(p.pager.getCurrentButton(), p.pager.getPageButton(c.currentIndex)) << what;
        EXPECT_EQ(p.pager.getFirstButton()->isEnabled(), c.backEnabled) << what;
        EXPECT_EQ(p.pager.getPreviousButton()->isEnabled(), c.backEnabled) << what;
        EXPECT_EQ(p.pager.getNextButton()->isEnabled(), c.forwardEnabled) << what;
        EXPECT_EQ(p.pager.getLastButton()->isEnabled(), c.forwardEnabled) << what;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(p.pager.getPageButton(i)->isEnabled(), i < c.enabledPages) << what << " button " << i + 1;
            // Pages the result does not have are not shown at all.
            EXPECT_EQ(p.pager.getPageButton(i)->isVisible(), i < c.enabledPages) << what << " button " << i + 1;
        }
    }
}

TEST(QVSPaginationComponent, ClicksStoreThePageChoiceAndMoveTheWindowUnlessDisabled)
{
    Pager p;
    p.show(12, 2);
    // The first number of the pair tells the kind of button: 1 for First, 2 for Previous, 3 for a
    // page number, 4 for both Next and Last. The second is the page chosen.
    p.pager.getNextButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(4, 3));
    EXPECT_EQ(p.numbers(), "1,2,3,4,5");
    EXPECT_EQ(p.pager.getCurrentButton(), p.pager.getPageButton(2));
    p.pager.getLastButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(4, 12));
    EXPECT_EQ(p.numbers(), "8,9,10,11,12");
    p.pager.getNextButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(4, 12)) << "no page after the last";
    // The window is 8 to 12 here, so the button at index 1 stands for page 9, and Previous then
    // leads to 8.
    p.pager.getPageButton(1)->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(3, 9));
    p.pager.getPreviousButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(2, 8));
    p.pager.getFirstButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(1, 1));
    p.pager.getPreviousButton()->notify(QVSEffectParam::eventSelected, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(1, 1)) << "only clicks choose pages";

    p.show(12, 12);
    const auto bounds = p.pager.getBounds();
    p.pager.setEnabled(false);
    // Page 5 would need the window 3 to 7, so unchanged numbers show that a disabled pager stores
    // the page without refreshing the row. The page staying at 5 shows that the click on First was
    // ignored.
    p.pager.setCurrentPage(5);
    p.pager.getFirstButton()->notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(p.lastEvent(), std::make_pair(1, 1));
    EXPECT_EQ(p.pager.getCurrentPage(), 5);
    EXPECT_EQ(p.numbers(), "8,9,10,11,12") << "no relayout either";
    EXPECT_EQ(p.pager.getBounds(), bounds);
}

TEST(QVSPaginationComponent, TwoDigitPagesWidenTheButtonsAndTheComponentGrowsToTheLeft)
{
    Pager p;
    p.show(5, 1);
    const auto narrow = p.pager.getBounds();
    auto& pager = p.pager;
    EXPECT_EQ(pager.getPageButton(0)->getX(), 50);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(pager.getPageButton(i)->getX(), pager.getPageButton(i - 1)->getRight() + 2) << i;
    EXPECT_EQ(pager.getDivider(1)->getX(), pager.getPageButton(0)->getRight() + 1);
    EXPECT_EQ(pager.getDivider(5)->getX(), pager.getPageButton(4)->getRight() + 1);
    EXPECT_EQ(pager.getNextButton()->getX(), pager.getPageButton(4)->getRight() + 4);
    EXPECT_EQ(pager.getLastButton()->getX(), pager.getNextButton()->getRight() + 3);
    EXPECT_EQ(narrow.getWidth(), pager.getLastButton()->getRight());
    EXPECT_EQ(narrow.getRight(), 800);

    // Three pages: Next follows the third, and the row keeps its right edge.
    p.show(3, 1);
    EXPECT_FALSE(pager.getPageButton(3)->isVisible());
    EXPECT_FALSE(pager.getPageButton(4)->isVisible());
    // This skin has the dividers after the first and the fifth page only.
    EXPECT_TRUE(pager.getDivider(1)->isVisible());
    EXPECT_FALSE(pager.getDivider(5)->isVisible());
    EXPECT_EQ(pager.getNextButton()->getX(), pager.getPageButton(2)->getRight() + 4);
    EXPECT_EQ(p.pager.getRight(), 800);
    EXPECT_LT(p.pager.getWidth(), narrow.getWidth());

    p.show(12, 12);
    EXPECT_GT(pager.getPageButton(4)->getWidth(), pager.getPageButton(0)->getWidth()) << "12 is wider than 8";
    EXPECT_GT(p.pager.getWidth(), narrow.getWidth());
    EXPECT_EQ(p.pager.getRight(), 800);
    // Button positions are relative to the component. As its right edge is held at 800, extra
    // width moves its left edge, and First stays at 0 inside it.
    EXPECT_EQ(pager.getFirstButton()->getX(), 0) << "first, previous and the first divider never move";
}
