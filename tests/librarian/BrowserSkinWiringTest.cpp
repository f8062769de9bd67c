// The running program's scan dialog and browser pane take their look from the
// skin it loaded, and the pane's search field hands the clear button back
// and forth as the user edits.

#include "../editor/GridRig.h"
#include "MessagePump.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

// A skin archive built in memory is given to a whole content component, and the two overlays are
// then fetched through its host. This covers the route from the archive to the overlays as the
// program sets it up, where the later tests hand a skin to a single component.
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
    // The stream is told not to copy, so it reads straight from bytes, which must live as long as
    // the archive does. The archive owns the stream and deletes it.
    juce::ZipFile archive(new juce::MemoryInputStream(bytes, false), true);
    ASSERT_TRUE(loadSkinFrom(skin, archive).wasOk());

    Kr5ContentComponent content(nullptr, 1024, 647, nullptr, nullptr, &skin);
    auto& host = content.getOverlays();
    auto* dialog = host.get<BrowserChooserDlg>(OverlayId::browserChooser);
    auto* view = host.get<BankManagerListContent>(OverlayId::bankManager);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(view, nullptr);
    // Colours are written as eight hex digits with alpha first: 80112233 is alpha 0x80, red 0x11,
    // green 0x22 and blue 0x33, the same order juce::Colour takes.
    EXPECT_EQ(dialog->getLook().backgroundColour, juce::Colour(0x80112233));
    // The four numbers are x, y, width and height, not two corners: 100,120,500,240 is a box 500
    // wide that ends at x 600.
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
    // A JUCE component's getBounds() leaves its transform out. The factor of 2.0 therefore shows
    // only in getTransform(), and the bounds still equal the design bounds. Had the design bounds
    // been taken from zoomed values, a second scaling would build on the first.
    EXPECT_EQ(dialog->getDesignBounds(), dialog->getBounds()) << "recorded once, at the unzoomed size";
    EXPECT_EQ(dialog->getRecursiveCheck()->getScaleFactor(), 2.0);
    EXPECT_EQ(dialog->getTransform(), juce::AffineTransform::scale(2.0f));
    host.close(OverlayId::browserChooser);
}

// Follows the keyboard focus from the list to the search field and back, three times over:
// committed by Return, left by Escape, and cleared by the button. The clear button's visibility is
// the sign of who has the search, as it is hidden while the field is edited.
TEST(BrowserSkinWiring, ShiftF3HandsTheSearchToTheFieldAndReturnOrEscapeHandsItBack)
{
    BrowserListComponent pane;
    for (const auto* name : {"Crunch", "Clean", "Lead"})
    {
        auto* e = pane.getPresetEntries().add(new BrowserEntry());
        e->name = name;
        // The size is read after the add, so the ids are 1, 2 and 3 in the order of the names.
        e->runningIndex = pane.getPresetEntries().size();
    }
    pane.sortEntries(BrowserListComponent::unsorted);
    pane.setBounds(0, 0, 200, 400);
    // JUCE gives keyboard focus only to a component that is showing, so the pane needs a window of
    // its own before it can grab the focus.
    pane.addToDesktop(0);
    pane.setVisible(true);
    pane.grabKeyboardFocus();
    // The focus may arrive only after the window system's events are dispatched. Each change of
    // focus in this test is therefore pumped for, up to two seconds, and not checked straight
    // after the call.
    ASSERT_TRUE(pumpUntil([&] { return pane.hasKeyboardFocus(false); }, 2000));

    // The clear button is checked before any message is pumped, so hiding it has to happen within
    // keyPressed() itself; the move of the focus may come later.
    EXPECT_TRUE(pane.keyPressed(juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(pane.getSearchClearButton().isVisible()) << "the field is being edited";
    ASSERT_TRUE(pumpUntil([&] { return pane.getSearchField().hasKeyboardFocus(); }, 2000));
    EXPECT_FALSE(pane.keyPressed(juce::KeyPress(juce::KeyPress::F3Key))) << "F3 alone is passed on";

    // Matching ignores case: "CR" finds "Crunch" and neither "Clean" nor "Lead". Until Return
    // commits the text, the three cells stay.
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
    // Waiting for both conditions at once matters, because the button's return and the list's
    // focus need not come with the same message. The one remaining cell then shows that Escape did
    // not drop the filter "CR".
    pane.getSearchField()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(
        pumpUntil([&] { return pane.getSearchClearButton().isVisible() && pane.hasKeyboardFocus(false); }, 2000));
    EXPECT_EQ(pane.getCells().size(), 1);

    // triggerClick() posts the click as a message and returns, so the three cells can be back only
    // after pumping.
    pane.getSearchClearButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return pane.getCells().size() == 3; }, 2000));
    pane.removeFromDesktop();
}

namespace
{
// A skin of the one section, with a clear-button image in its archive.
struct SectionSkin
{
    explicit SectionSkin(const juce::String& section)
        : bytes(TestArchive()
                    .addText("__components.xml",
                             "<SKIN skinEngineVersion=\"2.0\" skin=\"resources.zip\">" + section + "</SKIN>")
                    .addPng("clear.png", juce::Colours::red, 8)
                    .build()),
          archive(new juce::MemoryInputStream(bytes, false), true)
    {
        // An ASSERT macro returns from the function and cannot be used in a constructor, so a skin
        // that does not load is reported with EXPECT and the test goes on.
        EXPECT_TRUE(loadSkinFrom(skin, archive).wasOk());
    }

    // The order of these members matters. Members are built from top to bottom and destroyed in
    // reverse, and archive reads from bytes without a copy, so bytes has to stand first.
    juce::MemoryBlock bytes;
    juce::ZipFile archive;
    SkinManager skin;
};
} // namespace

// The skin's order of entries never changes the order of the children (their
// focus and drawing order), and each widget gets what its kind takes.
TEST(BrowserSkinWiring, TheDialogsChildrenKeepTheirOrderWhateverTheSkinsOrder)
{
    // Five known widgets are listed in an order unlike that of the children, followed by one
    // unknown name. The unknown one goes into the report and does not keep the others from being
    // applied.
    const SectionSkin s("<BrowserDialog>"
                        "<Widget name=\"checkBankFiles\" bounds=\"300,330,40,24\"/>"
                        "<Widget name=\"progressBar\" bounds=\"300,390,400,18\" foregroundColor=\"FF00FF00\"/>"
                        "<Widget name=\"btnClose\" positionX=\"600\" positionY=\"415\" width=\"90\" height=\"24\"/>"
                        "<Widget name=\"labelDirectory\" bounds=\"300,276,400,20\"/>"
                        "<Widget name=\"labelTitle\" bounds=\"300,226,400,26\"/>"
                        "<Widget name=\"stray\"/></BrowserDialog>");
    BrowserChooserDlg dialog(&s.skin);
    EXPECT_EQ(dialog.getSkinReport().lines(), juce::StringArray("BrowserDialog/stray: unknown widget name"));

    // Indexed by child position. The swatch is left as nullptr and checked by its name at index 3
    // after the loop.
    const juce::Component* expected[] = {
        dialog.getTitleLabel(),    dialog.getDescriptionLabel(), dialog.getDirectoryLabel(), nullptr /* the swatch */,
        dialog.getProgressLabel(), dialog.getBrowseButton(),     dialog.getCancelButton(),   dialog.getCloseButton(),
        dialog.getProgressBar(),   dialog.getRecursiveCheck(),   dialog.getBankFilesCheck()};
    // This has to be an ASSERT: the loop below runs over the children and indexes expected with
    // the same number, so a child too many would read past the array's end.
    ASSERT_EQ(dialog.getNumChildComponents(), (int) std::size(expected));
    for (int i = 0; i < dialog.getNumChildComponents(); ++i)
    {
        if (expected[i] != nullptr)
        {
            EXPECT_EQ(dialog.getChildComponent(i), expected[i]) << i;
        }
    }
    EXPECT_EQ(dialog.getChildComponent(3)->getName(), "swatchProgress");

    EXPECT_EQ(dialog.getTitleLabel()->getBounds(), juce::Rectangle<int>(300, 226, 400, 26)) << "from the skin";
    EXPECT_EQ(dialog.getCancelButton()->getBounds(), juce::Rectangle<int>(547, 415, 96, 26)) << "built in";
    EXPECT_EQ(dialog.getProgressBar()->getBounds(), juce::Rectangle<int>(300, 390, 400, 18));
    EXPECT_EQ(dialog.getProgressBar()->findColour(juce::ProgressBar::foregroundColourId), juce::Colour(0xFF00FF00));
    EXPECT_FALSE(dialog.getProgressBar()->isVisible()) << "shown with the dialog";
    // Both flags must be false for a click to pass through a label to whatever lies beneath it;
    // the first covers the label itself, the second its children.
    for (const auto* label : {dialog.getTitleLabel(), dialog.getDirectoryLabel(), dialog.getProgressLabel()})
    {
        bool self = true, children = true;
        label->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self || children) << label->getName();
    }
    // A minimum scale of 1.0 forbids JUCE from squeezing the text, so a long path keeps its normal
    // letter widths.
    EXPECT_EQ(dialog.getDirectoryLabel()->getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(dialog.getBankFilesCheck()->findColour(juce::ToggleButton::tickColourId), juce::Colour(0xFFFFBC00));

    // Both clicks are only posted, so the loop has to run before show(). The box is read after
    // show(), which means the new state must survive the dialog's opening and not just the click.
    dialog.getBankFilesCheck()->triggerClick();
    dialog.getRecursiveCheck()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    dialog.show();
    EXPECT_FALSE(dialog.getRecursiveCheck()->getToggleState()) << "the dialog heard its check boxes";
    // Return on a JUCE button also ends in a posted click, hence another run of the message loop
    // before the result is read.
    dialog.getCancelButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(dialog.getResult(), BrowserChooserDlg::resultClosed) << "the buttons reach the dialog";
}

// A repeated entry reads as its first; the clear button takes the skin's look,
// a drawn cross without images, and keeps it under a skin without one.
TEST(BrowserSkinWiring, TheFileListReadsTheFirstEntryOfANameAndKeepsItsClearButtonsLook)
{
    // clear is the markup of the button under test, imaged says whether that markup names an image
    // file, and bounds is where the button should end up.
    struct Case
    {
        const char* clear;
        bool imaged;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        {"<Widget name=\"searchClear\" positionX=\"150\" positionY=\"3\" width=\"20\" height=\"20\" "
         "upImage=\"clear.png\" toolTip=\"Clear it\"/>",
         true,
         {150, 3, 20, 20}},
        {"<Widget name=\"searchClear\" positionX=\"140\" positionY=\"5\" width=\"22\" height=\"18\" "
         "toolTip=\"Clear it\"/>",
         false,
         {140, 5, 22, 18}},
    };
    for (const auto& c : cases)
    {
        // backgroundFill is given twice with the clear button between. The expected FF010203 is
        // the first of the two, so a reader that let later entries overwrite earlier ones would
        // show FF0A0B0C.
        const SectionSkin s(juce::String("<BrowserList><Widget name=\"backgroundFill\" color=\"FF010203\"/>") +
                            c.clear + "<Widget name=\"backgroundFill\" color=\"FF0A0B0C\"/></BrowserList>");
        BrowserListComponent pane;
        pane.buildFromSkin(&s.skin);
        EXPECT_EQ(pane.getLook().backgroundColour, juce::Colour(0xFF010203)) << c.clear;
        EXPECT_EQ(pane.getLook().searchClearBounds, c.bounds) << c.clear;
        EXPECT_EQ(pane.getSearchClearButton().getTooltip(), "Clear it");
        // An image from the skin arrives as a DrawableImage. A null result of the cast means the
        // button holds some other kind of drawing, which is what the case without upImage expects.
        auto* normal = dynamic_cast<const juce::DrawableImage*>(pane.getSearchClearButton().getNormalImage());
        EXPECT_EQ(normal != nullptr, c.imaged) << "an image, else the drawn cross: " << c.clear;

        const SectionSkin bare("<BrowserList><Widget name=\"searchBackground\" color=\"FF040506\" height=\"28\"/>"
                               "</BrowserList>");
        // Built a second time on the same pane. The strip height of 28 proves that the new skin
        // was read, so the unchanged button is a kept value and not a sign that nothing happened.
        pane.buildFromSkin(&bare.skin);
        EXPECT_EQ(pane.getLook().searchStripHeight, 28);
        EXPECT_EQ(pane.getLook().searchClearBounds, c.bounds) << "a skin without the button keeps its look";
        EXPECT_EQ(pane.getSearchClearButton().getTooltip(), "Clear it");
    }
}

// The Manage view places its own widgets where the skin says; an entry
// without a size leaves the widget where it was.
TEST(BrowserSkinWiring, TheManageViewPlacesItsWidgetsByTheSkinsNames)
{
    // Placement comes in two forms, either positionX, positionY, width and height or a single
    // bounds attribute, and both are used here. The position 10,10 of CloseBtn must have no effect
    // at all.
    const SectionSkin s("<BankManagerList>"
                        "<Widget name=\"SaveBtn\" positionX=\"700\" positionY=\"600\" width=\"90\" height=\"32\"/>"
                        "<Widget name=\"CloseBtn\" positionX=\"10\" positionY=\"10\"/>"
                        "<Widget name=\"searchField\" bounds=\"600,50,150,22\" background=\"clear.png\"/>"
                        "<Widget name=\"searchStatus\" textBounds=\"400,40,180,30\" fontSize=\"19\" "
                        "fontColor=\"FF102030\"/>"
                        "<Widget name=\"preset_btnHelp\" bounds=\"760,612,24,24\"/>"
                        "<Widget name=\"searchClear\" bounds=\"752,52,18,18\"/>"
                        "</BankManagerList>");
    BankManagerListContent view;
    view.loadSkin(s.skin);
    // Leaving out the size is not an error: CloseBtn gives a position alone and the report still
    // stays empty.
    EXPECT_TRUE(view.getSkinReport().isEmpty());
    EXPECT_EQ(view.getSaveButton().getBounds(), juce::Rectangle<int>(700, 600, 90, 32));
    EXPECT_EQ(view.getCloseButton().getBounds(), juce::Rectangle<int>(916, 607, 80, 30)) << "no size: kept";
    EXPECT_EQ(view.getSearchField().getBounds(), juce::Rectangle<int>(600, 50, 150, 22));
    // The name resolves to the clear.png that SectionSkin puts into its archive; an image not
    // found there would be invalid.
    EXPECT_TRUE(view.getSearchField().getLook().backgroundImage.isValid());
    EXPECT_EQ(view.getSearchClearButton().getBounds(), juce::Rectangle<int>(752, 52, 18, 18));
    EXPECT_FLOAT_EQ(view.getSearchStatusFont().getHeight(), 19.0f);
    EXPECT_EQ(view.getSearchStatusColour(), juce::Colour(0xFF102030));
    EXPECT_EQ(view.getAutoAuditionToggle().getBounds(), juce::Rectangle<int>(600, 610, 130, 26)) << "not in the skin";
}

// The toggle's label as the program's own look draws it on the view's pane:
// bright enough to read, not the framework's black.
TEST(BrowserSkinWiring, TheAutoAuditionLabelReadsOnTheDarkPane)
{
    QvsLookAndFeel look;
    BankManagerListContent view;
    auto& toggle = view.getAutoAuditionToggle();
    toggle.setLookAndFeel(&look);
    juce::Image picture(juce::Image::ARGB, toggle.getWidth(), toggle.getHeight(), true);
    {
        // The block ends the Graphics before any pixel is read, so everything drawn through it has
        // reached the picture.
        juce::Graphics g(picture);
        // The pane's colour has 0x26 as its highest channel, a brightness of 38 / 255 or about
        // 0.15. The background therefore cannot pass the limit of 0.5; only the text can.
        g.fillAll(juce::Colour(0xFF202226));
        toggle.paintEntireComponent(g, false);
    }
    toggle.setLookAndFeel(nullptr);
    // The search starts at x equal to the height, which takes the tick box to fit in a square at
    // the left. For the built-in 130 by 26 toggle that covers x from 26 to 129.
    float brightest = 0.0f;
    // Right of the tick box: the label alone.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = picture.getHeight(); x < picture.getWidth(); ++x)
            brightest = std::max(brightest, picture.getPixelAt(x, y).getBrightness());
    EXPECT_GT(brightest, 0.5f);
}
