/*
 * Starts the program with the title bar skin and checks what the bar draws and where its buttons
 * stand. Most checks take a snapshot of the bar and compare single pixels with colours worked out
 * from the archive's constants, within a tolerance for rounding and smoothed text edges. The
 * expected gradient depends on whether the window is active, so the tests ask the window for its
 * state or make sure of it first. One test uses a plain window of its own to show that the link
 * icon belongs to the main window alone.
 */
#include "TitleBarArchive.h"
#include "WindowRig.h"

#include "skin/QvsLookAndFeel.h"

namespace
{
using namespace TitleBarArchive;

// Compares red, green and blue one by one and leaves alpha out, so a transparent pixel can match
// an opaque one of the same colour.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not "
                                         << expected.toDisplayString(true);
}

juce::Image titleBarOf(juce::DocumentWindow& window)
{
    // Pixel (0, 0) of the snapshot is the top left corner of the title bar area, not of the
    // window, so the archive's positions can be used on it directly.
    return window.createComponentSnapshot(window.getTitleBarArea(), true);
}

// The gradient's colour at the centre of pixel row y, for the window's state.
juce::Colour gradientAt(int y, bool active)
{
    // An inactive window draws both ends of the gradient shifted towards their contrast colour by
    // 0.15.
    const auto top = active ? gradientTop : gradientTop.contrasting(0.15f);
    const auto bottom = active ? gradientBtm : gradientBtm.contrasting(0.15f);
    // The half pixel takes the colour at the middle of the row: row 0 of 30 lies at 0.5 / 30 =
    // 0.017 and row 29 at 29.5 / 30 = 0.983, so neither is the pure end colour.
    return juce::ColourGradient(top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false)
        .getColourAtPosition(((double) y + 0.5) / height);
}

// The right end of the state text: the last column with a pixel near the
// title colour, left of the extra buttons.
int textRightEnd(const juce::Image& bar)
{
    // Stays -1 when no pixel matches. The search covers columns 20 to 195, past the icon and short
    // of the button at 200. As x only grows, the last match is the rightmost. The tolerance of 40
    // also takes in the blended edges of the letters.
    int right = -1;
    for (int x = iconX + iconSize; x < pauseX - 4; ++x)
        for (int y = 0; y < bar.getHeight(); ++y)
            if (near(bar.getPixelAt(x, y), textColour, 40))
                right = x;
    return right;
}
} // namespace

TEST(TitleBar, WindowButtonsStandAtTheTitleBarWidthPlusTheirOffsetsAtAnyWidth)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    auto* window = rig.window;
    EXPECT_EQ(window->getTitleBarHeight(), height);
    for (const int width : {800, 1200})
    {
        window->setSize(width, 600);
        // The offsets count from the title bar's own width, which a window border can make smaller
        // than the width set above.
        const int w = window->getTitleBarArea().getWidth();
        ASSERT_NE(window->getCloseButton(), nullptr);
        EXPECT_EQ(window->getCloseButton()->getBounds(), juce::Rectangle<int>(w + closeX, buttonY, 20, 20));
        EXPECT_EQ(window->getMaximiseButton()->getBounds(), juce::Rectangle<int>(w + maximiseX, buttonY, 20, 20));
        EXPECT_EQ(window->getMinimiseButton()->getBounds(), juce::Rectangle<int>(w + minimiseX, buttonY, 20, 20));
        ASSERT_NE(window->getNetbookButton(), nullptr);
        EXPECT_EQ(window->getNetbookButton()->getBounds(), juce::Rectangle<int>(w + netbookX, buttonY, 20, 20));
        EXPECT_EQ(window->getPauseButton()->getX(), pauseX) << "placed once, as the skin says";
    }
}

TEST(TitleBar, TheMainWindowShowsTheLinkStateOverTheGradient)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    auto* window = rig.window;
    window->setSize(900, 600);
    // Whether the window gets the focus depends on the desktop the test runs on, so both states
    // are accepted, each with its own gradient and icon opacity.
    const bool active = window->isActiveWindow();
    const float opacity = active ? 1.0f : 0.6f;

    // Disconnected: its icon and text, the settings button instead of pause.
    auto bar = titleBarOf(*window);
    // The middle column, about 450 here, is clear of the state text, of the button at 200 and of
    // those at the right end, so it shows the bare gradient.
    const int mid = bar.getWidth() / 2;
    for (const int y : {0, height / 2, height - 1})
        EXPECT_TRUE(colourNear(bar.getPixelAt(mid, y), gradientAt(y, active))) << "row " << y;
    const juce::Point<int> iconCentre(iconX + iconSize / 2, iconY + iconSize / 2);
    const auto behindIcon = gradientAt(iconCentre.y, active);
    // The icon is drawn over the gradient, so in an inactive window, at opacity 0.6, the expected
    // pixel is a mix of the icon's colour and the gradient on that row.
    EXPECT_TRUE(colourNear(bar.getPixelAt(iconCentre.x, iconCentre.y),
                           behindIcon.overlaidWith(linkOff.withMultipliedAlpha(opacity))));
    const int disconnectedEnd = textRightEnd(bar);
    EXPECT_GT(disconnectedEnd, iconX + iconSize) << "the state text follows the icon";
    EXPECT_TRUE(window->getSettingsButton()->isVisible());
    EXPECT_TRUE(window->getSettingsButton()->isEnabled());
    EXPECT_FALSE(window->getPauseButton()->isVisible());
    EXPECT_FALSE(window->getPauseButton()->isEnabled());

    // Connected to the simulated unit: the other icon, a text that says so, pause.
    rig.connect();
    ASSERT_TRUE(QvsLookAndFeel::getDefault()->isConnected());
    bar = titleBarOf(*window);
    EXPECT_TRUE(colourNear(bar.getPixelAt(iconCentre.x, iconCentre.y),
                           behindIcon.overlaidWith(linkOn.withMultipliedAlpha(opacity))));
    const int connectedEnd = textRightEnd(bar);
    EXPECT_GT(connectedEnd, iconX + iconSize);
    EXPECT_NE(connectedEnd, disconnectedEnd) << "\" Connected! (simulated unit)\" replaces \" Disconnected!\"";
    EXPECT_TRUE(window->getPauseButton()->isVisible());
    EXPECT_TRUE(window->getPauseButton()->isEnabled());
    EXPECT_FALSE(window->getSettingsButton()->isVisible());

    // A click on pause asks for the command; it never toggles by itself.
    rig.commands.onPerform = [](int) {};
    window->getPauseButton()->triggerClick();
    // triggerClick() only posts the click; the message loop has to run before the command can
    // arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.commands.performed.back(), MainAppWindow::commandPause);
    EXPECT_FALSE(window->getPauseButton()->getToggleState());
}

TEST(TitleBar, TheMaximiseButtonShowsTheRestoreImageWhileOn)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    auto* maximise = rig.window->getMaximiseButton();
    ASSERT_NE(maximise, nullptr);
    const auto centre = maximise->getLocalBounds().getCentre();
    EXPECT_TRUE(colourNear(maximise->createComponentSnapshot(maximise->getLocalBounds()).getPixelAt(centre.x, centre.y),
                           juce::Colour(0xFF00C000)));
    // Sets the state without telling listeners, so just the button's look changes and nothing is
    // asked to maximise the window.
    maximise->setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(colourNear(maximise->createComponentSnapshot(maximise->getLocalBounds()).getPixelAt(centre.x, centre.y),
                           juce::Colour(0xFF00C0C0)));
}

TEST(TitleBar, AnotherWindowShowsOnlyItsNameCentredEvenWithAnIcon)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    // The last argument keeps the window off the desktop. It can then never be the active one,
    // which fixes the gradient expected below to the inactive one.
    juce::DocumentWindow other("Other", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    other.setTitleBarHeight(height);
    other.setSize(400, 100);
    auto icon = juce::Image(juce::Image::ARGB, iconSize, iconSize, true);
    // The icon has the connected colour and size, so if the bar drew it where the link icon goes,
    // the pixel check below would see it.
    icon.clear(icon.getBounds(), linkOn);
    other.setIcon(icon);
    ASSERT_FALSE(other.isActiveWindow());

    const auto bar = titleBarOf(other);
    EXPECT_TRUE(
        colourNear(bar.getPixelAt(iconX + iconSize / 2, iconY + iconSize / 2), gradientAt(iconY + iconSize / 2, false)))
        << "no state icon";
    // Both start outside the range that a match can give, so with no name drawn right stays below
    // left and the assertion after the loop stops the test.
    int left = bar.getWidth(), right = -1;
    // The last 40 columns are left out because the close button stands there and its light pixels
    // could count as text.
    for (int x = 0; x < bar.getWidth() - 40; ++x)
        for (int y = 0; y < bar.getHeight(); ++y)
            if (near(bar.getPixelAt(x, y), juce::Colour(0xfff5f5f5), 30))
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x);
            }
    ASSERT_GE(right, left) << "the name is drawn";
    // The font height is 0.65 * 30 = 19.5. The measured width includes the space around the
    // letters, which the pixels do not show, hence the tolerance of 4.
    const int nameWidth = juce::roundToInt(juce::Font(0.65f * height).getStringWidthFloat("Other"));
    EXPECT_NEAR((left + right) / 2, bar.getWidth() / 2, 3);
    EXPECT_NEAR(right - left, nameWidth, 4) << "at 0.65 of the bar's height";
}
