/*
 * Pins the geometry, look and closing behaviour of a message box by building it from a synthetic
 * style, so no skin has to be loaded. The layout tests set a message, icon, logo or link and
 * compare the resulting rectangles with exact numbers; a few also paint a snapshot and probe
 * single pixels. The expected text height follows one rule throughout: the lines of the message
 * plus two, times 15 px. The closing tests put the box into a dialog window as content it does not
 * own, then send keys or a button click and check that the window is hidden.
 */
#include "dialogs/GenericDialogContent.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
// One solid colour per image lets a single probed pixel tell which image was painted there.
juce::Image filled(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// A skinned look with a 40 px warning icon, a 120 x 30 logo and an 80 x 24
// button; text 15 px high.
GenericDialogStyle skinnedStyle()
{
    GenericDialogStyle style;
    style.loaded = true;
    style.iconWarning = filled(40, 40, juce::Colours::orange);
    style.imageLogo = filled(120, 30, juce::Colours::yellow);
    // The logo and button bounds are taken from their images, so changing an image size here also
    // changes the rectangles the tests expect.
    style.logoBounds = style.imageLogo.getBounds();
    style.textFont = juce::Font(15.0f);
    style.textFontSize = 15.0f;
    style.textFontColor = juce::Colours::white;
    style.backgroundColor = juce::Colour(0xFF202226);
    style.yOffsetImage = 10;
    style.okImageUp = filled(80, 24, juce::Colours::gold);
    style.okImageDown = filled(80, 24, juce::Colours::grey);
    style.okButtonBounds = style.okImageUp.getBounds();
    style.labelTextRect = {0, 0, 80, 24};
    style.labelTextJustify = 36;
    return style;
}

// The framework's dialog of a modal launch: closing hides it.
struct Dialog : juce::DialogWindow
{
    // The third argument lets DialogWindow close on Escape by itself; the last keeps the window
    // off the desktop until a test adds it.
    Dialog() : juce::DialogWindow("Box", juce::Colours::grey, true, false) {}
    void closeButtonPressed() override { setVisible(false); }
};
} // namespace

TEST(GenericDialogContentLayout, AnEmptyMessageKeepsTheWidthAndTwoLinesOfText)
{
    GenericDialogContent box(skinnedStyle());
    box.layout();
    EXPECT_EQ(box.getWidth(), 390);
    // No lines plus two gives 2 * 15 = 30 px of text, starting at yOffsetImage = 10. The button
    // therefore starts at 40, centred at 390 / 2 - 80 / 2 = 155, and the box ends 10 px below it
    // at 74.
    EXPECT_EQ(box.getTextRect(), juce::Rectangle<int>(0, 10, 390, 30));
    EXPECT_EQ(box.getButtonRect(), juce::Rectangle<int>(155, 40, 80, 24));
    EXPECT_EQ(box.getHeight(), 40 + 24 + 10);
    ASSERT_NE(box.getOkButton(), nullptr);
    EXPECT_EQ(box.getOkButton()->getLook().labels[0].text, "Close");
}

TEST(GenericDialogContentLayout, AnIconIndentsTheTextUnlessTheLogoShows)
{
    const juce::String message = "First line\nA much longer second line of the message, wider than the box\nThird";
    // The widest line plus a 10 px margin. The icon adds its 40 px on both sides, hence the 80
    // below, which keeps the text centred in the box; 390 remains the minimum width.
    const int widest = (int) std::ceil(juce::Font(15.0f).getStringWidthFloat(
                           "A much longer second line of the message, wider than the box")) +
                       10;
    GenericDialogContent box(skinnedStyle());
    box.setMessage(message);
    box.setIconKind(GenericDialogContent::iconWarning);
    box.layout();
    const int width = std::max(390, widest + 80);
    EXPECT_EQ(box.getWidth(), width);
    // The reported rectangle starts at y 0 although the icon is painted from yOffsetImage down, so
    // the pixel probe below adds the 10 px itself.
    EXPECT_EQ(box.getIconRect(), juce::Rectangle<int>(0, 0, 40, 40));
    EXPECT_EQ(box.getTextRect(), juce::Rectangle<int>(40, 10, width - 80, 75)) << "five lines of 15 px";
    const auto image = box.createComponentSnapshot(box.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(20, 10 + 20), juce::Colours::orange) << "the icon stands at (0, yOffsetImage)";

    box.setShowLogo(true);
    box.layout();
    EXPECT_EQ(box.getWidth(), width) << "the icon still widens the box";
    EXPECT_EQ(box.getLogoRect(), juce::Rectangle<int>(width / 2 - 60, 10, 120, 30));
    EXPECT_EQ(box.getTextRect(), juce::Rectangle<int>(0, 40, width, 75)) << "neither indented nor narrowed";
    EXPECT_EQ(box.createComponentSnapshot(box.getLocalBounds()).getPixelAt(width / 2, 25), juce::Colours::yellow);
}

TEST(GenericDialogContentLayout, TheLinkSitsBelowTheTextAndTheButtonBelowTheLink)
{
    GenericDialogContent box(skinnedStyle());
    box.setMessage("One line");
    box.setLink("Visit the page", "https://kr5-edit.example.org");
    box.setButtonText("OK");
    ASSERT_NE(box.getLink(), nullptr);
    EXPECT_TRUE(box.getLink()->isVisible());
    const int linkWidth = box.getLink()->getWidth();
    // 1.25 * 15 = 18.75 is cut to 18, not rounded. The button then follows one text line and the
    // link height below the text: 10 + 45 + 33 = 88.
    const int linkHeight = (int) (1.25f * 15.0f);
    // No layout() call precedes this, so the rectangles must already be right after the setters.
    // The link's width depends on its text and font and is read from the component.
    EXPECT_EQ(box.getLinkRect(), juce::Rectangle<int>(390 / 2 - linkWidth / 2, 10 + 45, linkWidth, linkHeight));
    EXPECT_EQ(box.getButtonRect().getY(), 10 + 45 + (int) (15.0f + (float) linkHeight));
    EXPECT_EQ(box.getOkButton()->getLook().labels[0].text, "OK");

    box.setLink({}, {});
    EXPECT_FALSE(box.getLink()->isVisible());
    EXPECT_TRUE(box.getLinkRect().isEmpty());
}

TEST(GenericDialogContentLayout, TheButtonAndTheKeysCloseTheBox)
{
    // The 0 stands for no closing key: that round checks that a letter is refused, then closes the
    // box through its button.
    const int keys[] = {juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey, 0};
    for (const int key : keys)
    {
        Dialog dialog;
        GenericDialogContent box(skinnedStyle());
        dialog.setContentNonOwned(&box, true);
        dialog.setVisible(true);
        if (key != 0)
        {
            EXPECT_TRUE(box.keyPressed(juce::KeyPress(key)));
        }
        else
        {
            EXPECT_FALSE(box.keyPressed(juce::KeyPress('a')));
            box.getOkButton()->setValue(1, 0, {});
            box.getOkButton()->notify(QVSEffectParam::eventClicked, false, 0);
            // Hands on the click within this call, so the round needs no message loop.
            box.getOkButton()->deliverPendingEvent();
        }
        EXPECT_FALSE(dialog.isVisible()) << key;
        // The box is declared after the dialog and destroyed first, so the window lets go of its
        // content while both still exist.
        dialog.clearContentComponent();
    }
}

// Before the display activates the box, the keyboard is still in the window
// the box blocks, and the framework hands a key to the box's window itself.
TEST(GenericDialogContentLayout, AKeyGivenToTheBoxWindowItselfClosesItToo)
{
    // Escape would prove nothing here, as DialogWindow closes on it without the box's help.
    for (const int key : {juce::KeyPress::returnKey, juce::KeyPress::spaceKey})
    {
        Dialog dialog;
        GenericDialogContent box(skinnedStyle());
        dialog.setContentNonOwned(&box, true);
        dialog.setVisible(true);
        dialog.addToDesktop();
        // With no focused component the peer offers the key to its own component, the dialog
        // window, and not to the box.
        juce::Component::unfocusAllComponents();
        auto* peer = dialog.getPeer();
        ASSERT_NE(peer, nullptr);
        EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(key))) << key;
        EXPECT_FALSE(dialog.isVisible()) << key;
        // Closing merely hid the window, so its peer still exists and can take another key.
        EXPECT_FALSE(peer->handleKeyPress(juce::KeyPress('a'))) << "other keys are not the box's";
        dialog.clearContentComponent();
    }
}

TEST(GenericDialogContentLayout, EachIconKindIndentsByItsOwnWidthAndOthersDoNot)
{
    auto style = skinnedStyle();
    style.iconStop = filled(48, 48, juce::Colours::red);
    style.iconStopSmall = filled(32, 32, juce::Colours::red);
    style.iconQuestion = filled(44, 44, juce::Colours::blue);
    style.iconQuestionSmall = filled(28, 28, juce::Colours::blue);
    style.iconWarningSmall = {}; // a kind whose image is missing
    struct Case
    {
        int kind;
        int iconWidth;
    };
    // Kinds 0, 7 and -1 name no icon and kind 6 has an empty image; these four must lay out as if
    // no icon were set. For kind 1 the text starts at 48 and is 390 - 96 = 294 wide.
    const Case cases[] = {{0, 0}, {1, 48}, {2, 32}, {3, 44}, {4, 28}, {5, 40}, {6, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        GenericDialogContent box(style);
        box.setMessage("Two\nlines");
        box.setIconKind(c.kind);
        box.layout();
        EXPECT_EQ(box.getWidth(), 390) << c.kind;
        EXPECT_EQ(box.getIconRect().getWidth(), c.iconWidth) << c.kind;
        EXPECT_EQ(box.getTextRect(), juce::Rectangle<int>(c.iconWidth, 10, 390 - 2 * c.iconWidth, 4 * 15)) << c.kind;
        EXPECT_EQ(box.getButtonRect(), juce::Rectangle<int>(155, 10 + 60, 80, 24)) << c.kind;
        // The icons are square, so the width serves as the height too. With these sizes the text
        // and button, 94 px, are taller than the 48 px icon, and the height is 104 in each case.
        EXPECT_EQ(box.getHeight(), std::max(10 + 60 + 24, c.iconWidth) + 10) << c.kind;
    }
}
