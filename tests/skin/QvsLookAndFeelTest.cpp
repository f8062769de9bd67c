/*
 * Checks QvsLookAndFeel from two sides: what the sections of a skin set in its look, colour ids
 * and getters, and what it paints, by drawing into images and reading pixels back. The fixture
 * tests call skinWith with just the sections they need, then examine the look-and-feel it returns.
 * The plain tests build their own objects, and the last one puts text editors on the desktop and
 * runs the message loop to follow the caret. textPixel and sameColour let painted text be compared
 * despite soft glyph edges and rounding.
 */
#include "LookAndFeelFixture.h"

#include "librarian/MMMenuBarModel.h"
#include "widgets/QVSDrawableButton.h"

namespace
{
using LookAndFeelReading = LookAndFeelFixture;
using LookAndFeelDrawing = LookAndFeelFixture;
using P = juce::PopupMenu;
using C = juce::Colour;

// Gives a menu bar a model that is not an MMMenuBarModel, so the main menu bar style applies. Its
// menus are empty and choosing an item does nothing.
struct NamesModel : juce::MenuBarModel
{
    juce::StringArray getMenuBarNames() override { return {"Preset", "Block"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
    void menuItemSelected(int, int) override {}
};

// The pixel that differs most from the item's corner: the text's own colour
// where a glyph is drawn solid.
juce::Colour textPixel(const juce::Image& image)
{
    // The corner must be free of text, since it stands for the ground. If nothing differs from it,
    // the ground itself is returned, and a check for the text colour fails unless the two are
    // alike.
    const auto ground = image.getPixelAt(0, 0);
    // Adds up the differences of the four channels. Alpha counts too, so text on a transparent
    // ground stands out: FF6080A0 against clear gives 96 + 128 + 160 + 255 = 639, while a
    // half-covered edge pixel, with about half the alpha, scores less.
    const auto distance = [&ground](juce::Colour c)
    {
        return std::abs(c.getRed() - ground.getRed()) + std::abs(c.getGreen() - ground.getGreen()) +
               std::abs(c.getBlue() - ground.getBlue()) + std::abs(c.getAlpha() - ground.getAlpha());
    };
    auto best = ground;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (distance(image.getPixelAt(x, y)) > distance(best))
                best = image.getPixelAt(x, y);
    return best;
}

::testing::AssertionResult sameColour(juce::Colour actual, juce::Colour expected)
{
    // ARGB images store colours multiplied by their alpha, so a translucent colour can come back
    // slightly changed: red 96 at alpha 128 is stored as about 48 and may read back as 95.
    const int tolerance = 2;
    if (std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
        std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
        std::abs(actual.getBlue() - expected.getBlue()) <= tolerance &&
        std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Puts both colours, with their alpha, into the failure message, where a plain bool would show
    // neither.
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not "
                                         << expected.toDisplayString(true);
}

juce::Image drawItem(QvsLookAndFeel& lf, juce::MenuBarComponent& bar, bool over, int width = 80, int height = 20)
{
    // Starts fully transparent, so a corner with alpha 0 afterwards means that the item painted no
    // background.
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    // The over flag is passed both for the item and for the bar, and the menu counts as closed.
    // The text is fixed and does not come from the bar's model.
    lf.drawMenuBarItem(g, width, height, 0, "Preset", over, false, over, bar);
    return image;
}
} // namespace

TEST(QvsLookAndFeel, ShortcutTextKeepsOnlyWhatFollowsTheFrameworksPrefix)
{
    // The first prefix decides where the shown text starts, dropping anything before it, and only
    // the final quote is removed. With two shortcuts, the quote after A and the whole second
    // prefix therefore stay. Text without the prefix, and empty text, come back unchanged.
    const struct
    {
        const char* framework;
        const char* shown;
    } cases[] = {
        {"shortcut: 'S'", "S"},
        {"ctrl + shortcut: 'S'", "S"},
        {"ctrl + shift + backspace", "ctrl + shift + backspace"},
        {"F5", "F5"},
        {"shortcut: 'A', shortcut: 'B'", "A', shortcut: 'B"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QvsLookAndFeel::shortcutText(c.framework), c.shown) << c.framework;
}

TEST_F(LookAndFeelReading, PopupMenuColoursAreHexOnlyAndTheNewerHeaderNameWins)
{
    // fontHeaderColor and headerTextColour set the same colour id, so they get different values
    // here to show which one is kept.
    auto& lf = skinWith("<PopupMenuSkin menuBackgroundColor=\"0xFFBABDBD\" menuBorderColor=\"black\""
                        " fontHeaderColor=\"FF111111\" headerTextColour=\"FF222222\" fontColor=\"FFBABDBD\""
                        " itemHighlightedColor=\"FF333333\" fontHighlightedColor=\"FF444444\""
                        " font=\"_s.stf\" fontSize=\"17\"/>");
    EXPECT_EQ(lf.findColour(P::backgroundColourId), C(0xFFBABDBD)) << "a 0x prefix reads as its digits";
    EXPECT_EQ(lf.findColour(P::textColourId), C(0xFFBABDBD));
    // Of "black", the letters l and k are skipped and b, a, c are read as the digits BAC. The
    // alpha digits stay zero, so a colour given by name ends up fully transparent.
    EXPECT_EQ(lf.getLook().menuBorderColor, C(0x00000BAC)) << "only the hexadecimal letters of a colour name count";
    EXPECT_EQ(lf.findColour(P::headerTextColourId), C(0xFF222222));
    EXPECT_EQ(lf.findColour(P::highlightedBackgroundColourId), C(0xFF333333));
    EXPECT_EQ(lf.findColour(P::highlightedTextColourId), C(0xFF444444));
    EXPECT_FLOAT_EQ(lf.getLook().popupMenuFontSize, 17.0f);
    // The loaded typeface goes by its entry name in the archive, so the name shows which file the
    // font came from.
    EXPECT_EQ(lf.getPopupMenuFont().getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), 17.0f);
}

TEST_F(LookAndFeelReading, AbsentAttributesReadAsTransparentAndAbsentSectionsChangeNothing)
{
    // Never given a skin, so it supplies the framework colours to compare with for the sections
    // left out below.
    const QvsLookAndFeel fresh;
    auto& lf = skinWith("<PopupMenuSkin fontHeaderColor=\"FF111111\"/><TableHeaderSkin gradientTop=\"FF010203\"/>");
    EXPECT_EQ(lf.findColour(P::headerTextColourId), C(0x00000000)) << "the newer, absent name replaces it";
    // A section that is present sets its colours even where attributes are missing, so the text
    // colour becomes transparent and does not keep its default.
    EXPECT_EQ(lf.findColour(P::textColourId), C(0x00000000));
    EXPECT_EQ(lf.getLook().tableHeaderGradientTop, C(0xFF010203));
    EXPECT_EQ(lf.getLook().tableHeaderGradientBtm, C(0x00000000));
    for (const int id : {(int) juce::AlertWindow::backgroundColourId, (int) juce::TooltipWindow::textColourId,
                         (int) juce::ScrollBar::thumbColourId})
        EXPECT_EQ(lf.findColour(id), fresh.findColour(id)) << "colour id " << id;
    // The default height survives because there is no TitlebarSkin section. A section without a
    // height attribute would set it to 0 instead.
    EXPECT_EQ(lf.getLook().titleBarHeight, 26);
    EXPECT_EQ(lf.getPauseButton(), nullptr);
    EXPECT_FALSE(lf.getGenericDialogStyle().loaded);
    // The two menu bar styles start from different text colours, so neither default can stand in
    // for the other.
    EXPECT_EQ(lf.getLook().mmMenuBarStyle.topLevelTextColor, C(0xff000000));
    EXPECT_EQ(lf.getLook().menuBarStyle.topLevelTextColor, C(0xff909090));
    EXPECT_EQ(lf.getLook().menuBarStyle.topLevelTextColorSelected, C(0xffffcc00));
}

TEST_F(LookAndFeelReading, EachSectionFillsItsOwnMembers)
{
    // The colours differ throughout, so a value that lands in the wrong member is noticed.
    auto& lf = skinWith(
        "<MenuBarSkin topLevelTextColor=\"FF101010\" topLevelTextColorSelected=\"FF202020\""
        " itemHighlightedColor=\"FF303030\" font=\"_s.stf\" fontSize=\"13\" positionX=\"8\" positionY=\"-4\""
        " width=\"320\" height=\"22\"/>"
        "<mm-menubarskin topLevelTextColor=\"FF404040\" font=\"_sym.stf\" fontSize=\"12.5\"/>"
        "<AlertWindowSkin backgroundColor=\"FF010101\" fontColor=\"FF020202\" borderColor=\"FF030303\""
        " font=\"_s.stf\" fontSize=\"15\" msgFont=\"nothere.stf\" msgFontSize=\"11\"/>"
        "<TooltipSkin backgroundColor=\"FF040404\" outlineColor=\"FF050505\" textColor=\"FF060606\" font=\"_sym.stf\"/>"
        "<ScrollbarSkin backgroundColor=\"FF070707\" thumbColor=\"FF080808\" trackColor=\"FF090909\"/>");
    const auto& bar = lf.getLook().menuBarStyle;
    EXPECT_EQ(bar.topLevelTextColor, C(0xFF101010));
    EXPECT_EQ(bar.topLevelTextColorSelected, C(0xFF202020));
    EXPECT_EQ(bar.itemHighlightedColor, C(0xFF303030));
    EXPECT_EQ(bar.font.getTypefaceName(), "_s.stf");
    // Compared as one rectangle, so a failure shows all four numbers. The negative y is kept as
    // written.
    EXPECT_EQ(juce::Rectangle<int>(bar.positionX, bar.positionY, bar.width, bar.height),
              juce::Rectangle<int>(8, -4, 320, 22));
    const auto& mm = lf.getLook().mmMenuBarStyle;
    EXPECT_EQ(mm.topLevelTextColor, C(0xFF404040)) << "section tags compare ignoring case";
    // The main bar's FF202020 is not borrowed: a colour missing from this section is transparent,
    // even when the other menu bar section has one.
    EXPECT_EQ(mm.topLevelTextColorSelected, C(0x00000000));
    EXPECT_EQ(mm.font.getTypefaceName(), "_sym.stf");
    EXPECT_FLOAT_EQ(mm.font.getHeight(), 12.5f);

    EXPECT_EQ(lf.findColour(juce::AlertWindow::backgroundColourId), C(0xFF010101));
    EXPECT_EQ(lf.findColour(juce::AlertWindow::textColourId), C(0xFF020202));
    EXPECT_EQ(lf.findColour(juce::AlertWindow::outlineColourId), C(0xFF030303));
    EXPECT_EQ(lf.getAlertWindowFont().getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(lf.getAlertWindowFont().getHeight(), 15.0f);
    EXPECT_EQ(lf.getAlertWindowMessageFont().getTypefaceName(), juce::Font().getTypefaceName())
        << "a typeface the archive lacks keeps the font's own";
    // The size is applied although the typeface was not found, so the message font is the default
    // face at 11.
    EXPECT_FLOAT_EQ(lf.getAlertWindowMessageFont().getHeight(), 11.0f);

    EXPECT_EQ(lf.findColour(juce::TooltipWindow::backgroundColourId), C(0xFF040404));
    EXPECT_EQ(lf.findColour(juce::TooltipWindow::outlineColourId), C(0xFF050505));
    EXPECT_EQ(lf.findColour(juce::TooltipWindow::textColourId), C(0xFF060606));
    EXPECT_EQ(lf.getLook().tooltipFont.getTypefaceName(), "_sym.stf");
    EXPECT_EQ(lf.findColour(juce::ScrollBar::backgroundColourId), C(0xFF070707));
    EXPECT_EQ(lf.findColour(juce::ScrollBar::thumbColourId), C(0xFF080808));
    EXPECT_EQ(lf.findColour(juce::ScrollBar::trackColourId), C(0xFF090909));
}

TEST_F(LookAndFeelReading, GenericDialogIsLoadedWithOrWithoutItsOkButton)
{
    // There is no okButton widget here, yet the section still counts as loaded. A missing
    // imageLogo is treated like the empty iconWarning: the image stays null and the logo's bounds
    // stay empty. The title bar differs, as it looks up empty and missing names and gets the
    // missing-image picture.
    auto& bare = skinWith("<GenericDialog iconStop=\"red20x10.png\" iconWarning=\"\" backgroundColor=\"FF0A0B0C\""
                          " textFontSize=\"14\" yOffsetImage=\"16\"/>");
    const auto& style = bare.getGenericDialogStyle();
    EXPECT_TRUE(style.loaded);
    EXPECT_EQ(style.iconStop.getWidth(), 20);
    EXPECT_TRUE(style.iconWarning.isNull()) << "an empty name is not looked up";
    EXPECT_TRUE(style.imageLogo.isNull());
    EXPECT_TRUE(style.logoBounds.isEmpty());
    EXPECT_TRUE(style.okImageUp.isNull());
    EXPECT_EQ(style.backgroundColor, C(0xFF0A0B0C));
    EXPECT_EQ(style.yOffsetImage, 16);
    EXPECT_FLOAT_EQ(style.textFont.getHeight(), 14.0f);
}

TEST_F(LookAndFeelReading, GenericDialogReadsItsOkButtonWidget)
{
    // Another widget comes first with a picture 20 wide, so okButton bounds of 30 x 12 show that
    // the widget is chosen by its name and not by its place.
    auto& lf = skinWith("<GenericDialog imageLogo=\"green30x12.png\" iconQuestion=\"unknown.png\">"
                        "<widget name=\"other\" imageUp=\"red20x10.png\"/>"
                        "<Widget name=\"okButton\" imageUp=\"green30x12.png\" imageDown=\"red20x10.png\""
                        " labelFont=\"_s.stf\" labelFontSize=\"13\" labelTextRect=\"1,2,28,10\" labelTextJustify=\"36\""
                        " labelFontColor=\"FF010101\" labelFontColorOver=\"FF020202\" labelFontColorDown=\"FF030303\""
                        " labelFontColorActive=\"FF040404\"/></GenericDialog>");
    const auto& style = lf.getGenericDialogStyle();
    // The logo's bounds, like the OK button's below, are taken from the size of the picture and
    // start at 0,0.
    EXPECT_EQ(style.logoBounds, juce::Rectangle<int>(0, 0, 30, 12));
    EXPECT_EQ(style.iconQuestion.getPixelAt(0, 0), C(missingColour)) << "an unknown name shows the missing image";
    EXPECT_EQ(style.okButtonBounds, juce::Rectangle<int>(0, 0, 30, 12));
    EXPECT_EQ(style.okImageDown.getWidth(), 20);
    // The four numbers are read as x, y, width and height, not as two corners.
    EXPECT_EQ(style.labelTextRect, juce::Rectangle<int>(1, 2, 28, 10));
    EXPECT_EQ(style.labelTextJustify, 36);
    EXPECT_EQ(style.labelFont.getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(style.labelFont.getHeight(), 13.0f);
    EXPECT_EQ(style.labelFontColor, C(0xFF010101));
    EXPECT_EQ(style.labelFontColorOver, C(0xFF020202));
    EXPECT_EQ(style.labelFontColorDown, C(0xFF030303));
    EXPECT_EQ(style.labelFontColorActive, C(0xFF040404));
}

TEST_F(LookAndFeelReading, TitleBarReadsItsWidgetsAndLooksUpEvenEmptyImageNames)
{
    // Only some widgets and attributes are given, so that the defaults can be told apart: a
    // present widget has its absent pictures looked up, a widget left out has none, and an unknown
    // widget name is passed over.
    auto& lf = skinWith(
        "<TitlebarSkin gradientTop=\"FF010203\" gradientBtm=\"FF040506\">"
        "<Widget name=\"connectedIcon\" iconConnected=\"blue16.png\" iconDisconnected=\"\" positionX=\"4\""
        " positionY=\"7\" font=\"_s.stf\" fontColor=\"FFE0E0E0\" fontSize=\"14\"/>"
        "<Widget name=\"closeButton\" toolTip=\"Close\" positionX=\"-25\" positionY=\"3\" upImage=\"red20x10.png\"/>"
        "<Widget name=\"maximizeButton\" positionX=\"-50\" upImage=\"red20x10.png\" upImageOn=\"green30x12.png\"/>"
        "<Widget name=\"netbookButton\" positionX=\"-110\" positionY=\"3\" upImage=\"red20x10.png\"/>"
        "<Widget name=\"pauseButton\" positionX=\"200\" upImage=\"red20x10.png\"/>"
        "<Widget name=\"somethingElse\" upImage=\"red20x10.png\"/></TitlebarSkin>");
    EXPECT_EQ(lf.getLook().titleBarHeight, 0) << "no height attribute: the window keeps its own";
    EXPECT_EQ(lf.getLook().titleGradientTop, C(0xFF010203));
    EXPECT_EQ(lf.getLook().iconConnected.getWidth(), 16);
    EXPECT_EQ(lf.getLook().iconDisconnected.getPixelAt(0, 0), C(missingColour));
    EXPECT_EQ(juce::Point<int>(lf.getLook().stateIconX, lf.getLook().stateIconY), juce::Point<int>(4, 7));
    EXPECT_EQ(lf.getLook().titleFont.getTypefaceName(), "_s.stf");
    EXPECT_EQ(lf.getLook().titleFontColor, C(0xFFE0E0E0));
    EXPECT_FLOAT_EQ(lf.getLook().titleFontSize, 14.0f);
    EXPECT_EQ(lf.getLook().closeButtonName, "Close");
    // Negative positions are stored as they stand in the skin and are not resolved against a
    // window width at this point.
    EXPECT_EQ(juce::Point<int>(lf.getLook().closeButtonX, lf.getLook().closeButtonY), juce::Point<int>(-25, 3));
    EXPECT_EQ(lf.getLook().closeButtonImages[0].getImage().getWidth(), 20);
    EXPECT_EQ(lf.getLook().closeButtonImages[1].getImage().getPixelAt(0, 0), C(missingColour)) << "absent names too";
    // Index 3 holds upImageOn and index 0 holds upImage. The 30-wide green picture tells it from
    // the 20-wide red one.
    EXPECT_EQ(lf.getLook().maximiseButtonImages[3].getImage().getWidth(), 30);
    EXPECT_TRUE(lf.getLook().minimiseButtonImages[0].getImage().isNull()) << "no widget, no lookup";

    // Stops the test here if the button was not made, since the lines below use the pointer.
    ASSERT_NE(lf.getNetbookButton(), nullptr);
    EXPECT_EQ(lf.getLook().netbookOffsetX, -110);
    EXPECT_FALSE(lf.getNetbookButton()->getWantsKeyboardFocus());
    ASSERT_NE(lf.getPauseButton(), nullptr);
    EXPECT_EQ(lf.getPauseButton()->getName(), "pauseButton");
    EXPECT_FALSE(lf.getPauseButton()->getClickingTogglesState());
    // The cast succeeds only for the button class that comes from the maker skinWith installed
    // before applying the skin.
    auto* pause = dynamic_cast<QVSDrawableButton*>(lf.getPauseButton());
    ASSERT_NE(pause, nullptr) << "made by the skin's builder";
    EXPECT_FALSE(pause->isRightClickAccepted());
    EXPECT_EQ(lf.getPauseButton()->findColour(juce::DrawableButton::backgroundOnColourId), C(0x00000000));
    // The skin has no widget for this button, so none is made, even with a maker in place.
    EXPECT_EQ(lf.getSettingsButton(), nullptr);

    // Made without title bar buttons and kept off the desktop, so no native window opens. It only
    // serves as the window that setConnected asks for.
    juce::DocumentWindow window("KR5-Edit", juce::Colours::black, 0, false);
    lf.setConnected(nullptr, true);
    EXPECT_FALSE(lf.isConnected()) << "no window, no change";
    lf.setConnected(&window, true);
    EXPECT_TRUE(lf.isConnected());
    // The pause button follows the connection in both ways: shown and enabled while connected,
    // hidden and disabled after.
    EXPECT_TRUE(lf.getPauseButton()->isVisible());
    EXPECT_TRUE(lf.getPauseButton()->isEnabled());
    lf.setConnected(&window, false);
    EXPECT_FALSE(lf.getPauseButton()->isVisible());
    EXPECT_FALSE(lf.getPauseButton()->isEnabled());
}

TEST_F(LookAndFeelReading, TitleBarWithoutAButtonMakerReadsTheRestButMakesNoButtons)
{
    // Called only to load the sections into the fixture's skin. The look-and-feel it returns has a
    // button maker, so it is not the one tested.
    skinWith("<TitlebarSkin height=\"30\"><Widget name=\"pauseButton\" upImage=\"red20x10.png\"/>"
             "<Widget name=\"netbookButton\" positionX=\"-110\" upImage=\"red20x10.png\"/></TitlebarSkin>");
    QvsLookAndFeel lf;
    lf.applySkin(skin);
    EXPECT_EQ(lf.getLook().titleBarHeight, 30);
    EXPECT_EQ(lf.getPauseButton(), nullptr);
    EXPECT_EQ(lf.getNetbookButton(), nullptr);
    // The widget's positionX of -110 is left unread when there is no button to place.
    EXPECT_EQ(lf.getLook().netbookOffsetX, 0) << "the offset is the made button's";
}

TEST_F(LookAndFeelDrawing, MenuBarItemsNormalHighlightedAndDisabled)
{
    // The two sections share no colour, so a pixel shows which bar's style was used.
    auto& lf = skinWith("<MenuBarSkin topLevelTextColor=\"FF6080A0\" topLevelTextColorSelected=\"FFFFBC00\""
                        " itemHighlightedColor=\"FF33373D\" fontSize=\"14\"/>"
                        "<MM-MenuBarSkin topLevelTextColor=\"FF20E020\" topLevelTextColorSelected=\"FFE02020\""
                        " itemHighlightedColor=\"FF0000A0\" font=\"_sym.stf\" fontSize=\"9\"/>");
    // The bar keeps a plain pointer to its model, so the model is declared first and outlives the
    // bar.
    NamesModel names;
    juce::MenuBarComponent bar(&names);

    const auto normal = drawItem(lf, bar, false);
    EXPECT_EQ(normal.getPixelAt(0, 0).getAlpha(), 0) << "no fill";
    EXPECT_TRUE(sameColour(textPixel(normal), C(0xFF6080A0)));
    const auto over = drawItem(lf, bar, true);
    EXPECT_EQ(over.getPixelAt(0, 0), C(0xFF33373D));
    EXPECT_TRUE(sameColour(textPixel(over), C(0xFFFFBC00)));

    juce::Component parent;
    parent.addChildComponent(bar);
    // A component counts as enabled only while its parents are, so disabling the parent is enough
    // to disable the bar.
    parent.setEnabled(false);
    const auto disabled = drawItem(lf, bar, true);
    EXPECT_EQ(disabled.getPixelAt(0, 0).getAlpha(), 0) << "never highlighted";
    // The disabled item keeps its normal text colour though over is passed as true. Half of alpha
    // 255 is 127.5, which becomes 128, or 0x80.
    EXPECT_TRUE(sameColour(textPixel(disabled), C(0x806080A0))) << "half alpha, rounded up";
    // Takes the bar out from under the disabled parent, so it counts as enabled again.
    parent.removeChildComponent(&bar);

    // The Manage view's bar: its own font and colours, a drop mark after its title.
    MMMenuBarModel manage;
    juce::MenuBarComponent mmBar(&manage);
    // The style is chosen by the type of the bar's model: the same look-and-feel answers with
    // height 9 here and 14 for the plain bar.
    EXPECT_EQ(lf.getMenuBarFont(mmBar, 0, {}).getTypefaceName(), "_sym.stf");
    EXPECT_FLOAT_EQ(lf.getMenuBarFont(mmBar, 0, {}).getHeight(), 9.0f);
    EXPECT_EQ(lf.getMenuBarFont(bar, 0, {}).getHeight(), 14.0f);
    EXPECT_TRUE(sameColour(textPixel(drawItem(lf, mmBar, false)), C(0xFF20E020)));
    EXPECT_EQ(drawItem(lf, mmBar, true).getPixelAt(0, 0), C(0xFF0000A0));
    // The mark is a character of the title, not a separate drawing. Code 0xD6 is an accented
    // letter in Unicode, so it looks like a mark only in a font that draws it as one.
    EXPECT_EQ(manage.getMenuBarNames()[0], juce::String("Browser ") + juce::String::charToString(0xD6));

    juce::MenuBarComponent noModel;
    EXPECT_EQ(lf.getMenuBarFont(noModel, 0, {}).getHeight(), 14.0f) << "no model: the main style";
}

TEST_F(LookAndFeelDrawing, TableHeaderIsOneVerticalGradient)
{
    auto& lf = skinWith("<TableHeaderSkin gradientTop=\"FF000000\" gradientBtm=\"FFC8C8C8\"/>");
    juce::TableHeaderComponent header;
    header.setLookAndFeel(&lf);
    header.setSize(200, 21);
    const auto image = header.createComponentSnapshot(header.getLocalBounds());
    header.setLookAndFeel(nullptr);
    for (const int y : {0, 10, 20})
    {
        // The gradient runs from 0 to 0xC8 = 200 over 21 rows and is sampled at the middle of each
        // row: row 0 gives 4.8, so 5, row 10 gives 100 and row 20 gives 195.2, so 195.
        const int expected = juce::roundToInt(200.0 * (y + 0.5) / 21.0);
        EXPECT_NEAR(image.getPixelAt(100, y).getRed(), expected, 3) << "row " << y;
        EXPECT_EQ(image.getPixelAt(5, y), image.getPixelAt(195, y)) << "no column dividers";
    }
}

TEST_F(LookAndFeelDrawing, CornerGripIsTheSameAtAnySizeAndState)
{
    auto& lf = skinWith("");
    const auto draw = [&lf](int size, bool over, bool dragging)
    {
        // The canvas stays 40 x 40 whatever size is passed on, so the results can be compared
        // pixel by pixel.
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        lf.drawCornerResizer(g, size, size, over, dragging);
        return image;
    };
    const auto reference = draw(10, false, false);
    // Stops at the first pixel that differs, which saves up to 1600 failure messages for each
    // image.
    for (const auto& other : {draw(40, false, false), draw(40, true, true), draw(10, true, false)})
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(other.getPixelAt(x, y), reference.getPixelAt(x, y)) << x << "," << y;
    // Four light and four dark lines, all within 13 pixels of the corner.
    EXPECT_GT(reference.getPixelAt(6, 6).getAlpha(), 0);
    // With the next check, this shows that the grip stays near the origin of the drawing area and
    // does not move or grow with the size passed in.
    EXPECT_EQ(reference.getPixelAt(20, 20).getAlpha(), 0);
    EXPECT_EQ(reference.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(LookAndFeelDrawing, TheWaitCursorCoversEveryComponentWhileBusyOnly)
{
    auto& lf = skinWith("");
    juce::TextEditor editor;
    juce::TextButton button;
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    juce::Component plain;
    lf.setBusy(true);
    // The casts give the list one element type, as pointers to different component classes would
    // not be deduced as one.
    for (juce::Component* c : {(juce::Component*) &editor, (juce::Component*) &button, &plain})
        EXPECT_TRUE(lf.getMouseCursorFor(*c) == juce::MouseCursor::WaitCursor);
    lf.setBusy(false);
    // Being busy overrides the answer without changing the components, so each one's own cursor is
    // back at once: the editor's I-beam, the hand set on the button, and the normal arrow for the
    // component that has neither a cursor nor a parent.
    EXPECT_TRUE(lf.getMouseCursorFor(editor) == juce::MouseCursor::IBeamCursor);
    EXPECT_TRUE(lf.getMouseCursorFor(button) == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE(lf.getMouseCursorFor(plain) == juce::MouseCursor::NormalCursor);
}

TEST(QvsLookAndFeel, OnlyTheEditorWithTheKeyboardFocusHasACaretAndItsBlinkTimer)
{
    // Declared first, so it outlives the components that use it.
    QvsLookAndFeel lookAndFeel;
    juce::Component top;
    top.setLookAndFeel(&lookAndFeel);
    top.setBounds(0, 0, 320, 80);
    juce::TextEditor first, second;
    first.setBounds(10, 10, 140, 24);
    second.setBounds(170, 10, 140, 24);
    for (auto* e : {&first, &second})
    {
        top.addAndMakeVisible(e);
        e->setText("text");
    }
    // Keyboard focus needs a native window, so the parent must be on the desktop and visible
    // before an editor can take it.
    top.addToDesktop(0);
    top.setVisible(true);

    const auto hasCaret = [](juce::Component& editor)
    {
        // Searches at any depth, since the caret need not be a direct child of the editor. It is a
        // std::function because it calls itself by name.
        std::function<bool(juce::Component&)> find = [&find](juce::Component& c)
        {
            for (auto* child : c.getChildren())
                if (dynamic_cast<juce::CaretComponent*>(child) != nullptr || find(*child))
                    return true;
            return false;
        };
        return find(editor);
    };
    const auto focusAndWait = [&](juce::TextEditor& e)
    {
        // Tries up to 100 times, about a second in all, and asks again whenever the focus is still
        // missing, as the window system may grant it late. The message loop has to run in between
        // for focus and caret changes to arrive.
        for (int i = 0; i < 100 && ! (e.hasKeyboardFocus(false) && hasCaret(e)); ++i)
        {
            if (! e.hasKeyboardFocus(false))
                e.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        // Reports the focus only. If the caret never came, the caller's own check on it fails.
        return e.hasKeyboardFocus(false);
    };
    EXPECT_FALSE(hasCaret(first));
    EXPECT_FALSE(hasCaret(second));

    ASSERT_TRUE(focusAndWait(first));
    EXPECT_TRUE(hasCaret(first));
    EXPECT_FALSE(hasCaret(second));

    ASSERT_TRUE(focusAndWait(second));
    // focusAndWait returns as soon as the second editor has its caret, so this gives the first one
    // time to drop its own.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(hasCaret(first)) << "the caret went with the focus";
    EXPECT_TRUE(hasCaret(second));

    top.removeFromDesktop();
    top.setLookAndFeel(nullptr);
}
