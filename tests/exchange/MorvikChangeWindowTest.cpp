/*
 * Drives the exchange window against a scripted unit and a scripted exchange, checking what
 * opening, closing and reopening do to the dialog, its waiting saves and the stored bounds. The
 * first test builds the window by hand to see it before it is shown. The others use a fixture that
 * connects the rig, attaches the dialog, gives it an identity, drains the exchange's answers and
 * only then shows the window. Bounds travel as a string in the settings, written on closing and
 * read by the next window on those settings. Some effects arrive through the message loop, so it
 * must run before they are checked.
 */
#include "../librarian/BrowserScanFiles.h"
#include "../requests/RequestRig.h"
#include "MorvikChangeRig.h"
#include "dialogs/ExchangeDeviceOverlayMaker.h"
#include "exchange/MorvikChangeWindow.h"
#include "model/GlobalConfiguration.h"

#include <gtest/gtest.h>

TEST(MorvikChangeWindow, TheUnitsIdentityActivatesTheExchangeAndClosingPutsTheTransfersBack)
{
    GlobalConfiguration settings{juce::File::getSpecialLocation(juce::File::tempDirectory)};
    RequestRig rig;
    rig.followUnitPresetChanges = true;
    rig.connect();
    MorvikChangeWindow window(&settings, rig.manager.get(),
                              [&settings] { return makeExchangeDeviceOverlays(&builtInSkin(), &settings); });
    auto& dialog = window.getDialog();
    EXPECT_FALSE(dialog.isVisible());
    // Hidden, it has no native window (whose repaint timer would run idle).
    EXPECT_FALSE(window.isOnDesktop());

    // The identity is set while the window is still hidden; the checks after showing it prove that
    // showing keeps the model and the display offset, which is the last argument.
    FirmwareInfo firmware;
    firmware.major = 5;
    firmware.model = 10;
    SystemInfo system;
    system.known = 1;
    dialog.setDeviceInfo(firmware, system, 1);
    window.setVisible(true);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(dialog.getFirmwareInfo().model, 10);
    EXPECT_EQ(dialog.getDisplayOffset(), 1);

    // The easy set-up answered with its box ticked is skipped from then on;
    // a cab save waits for the unit's names when the window closes.
    auto& side = dialog.device();
    auto cab = scanfiles::cabDump(10, "Test Cab");
    side.auditionCab(cab, 2);
    // The set-up does not open within the audition call itself, so the rig is ticked until it
    // shows, for at most 5000.
    rig.tickUntil([&] { return side.getEasySetup()->getComponent().isVisible(); }, 5000);
    side.getEasySetup()->close(true);
    // The answer needs both a turn of the message loop and an idle manager before the skip can be
    // checked and the save started.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    rig.tickUntil([&] { return rig.manager->isIdle(); });
    ASSERT_FALSE(side.showsEasySetup());
    side.saveCab(cab);
    // An assertion rather than an expectation: if nothing were pending here, the check after
    // closing would pass without proving anything.
    ASSERT_TRUE(dialog.isTransferPending());

    window.setConnected(true);
    window.closeButtonPressed();
    EXPECT_FALSE(dialog.isTransferPending());
    // Ticking the box lasts only until the window closes; after that the set-up is offered again.
    EXPECT_TRUE(side.showsEasySetup());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_TRUE(settings.morvikChangeWindowState.isNotEmpty());
}

namespace
{
// A window as the program makes it: the dialog on the built-in skin with its
// own chooser and easy set-up, searching a scripted exchange.
struct OpenWindow
{
    // The rig is connected inside the initialiser, so the manager pointer is taken from a rig that
    // is already connected when the window is built.
    explicit OpenWindow(GlobalConfiguration& settings)
        : window(&settings, connected(rig).manager.get(),
                 [&settings] { return makeExchangeDeviceOverlays(&builtInSkin(), &settings); })
    {
        auto& dialog = window.getDialog();
        dialog.attach(&builtInSkin(), &settings, &service,
                      [](const juce::XmlElement&, const SkinManager&) { return std::make_unique<FakeTable>(); });
        FirmwareInfo firmware;
        firmware.model = 10;
        SystemInfo system;
        system.known = 1;
        dialog.setDeviceInfo(firmware, system, 0);
        // Answers the exchange's requests one at a time until none is left, running the message
        // loop between them so that work posted by one answer is handled before the next. The
        // window is then shown with its searches settled.
        while (service.answer())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        window.setVisible(true);
    }
    // Runs before any member is destroyed, so the window is hidden while the rig and the service
    // it uses still exist.
    ~OpenWindow() { window.setVisible(false); }

    // Static because it runs while the fixture is still being constructed; it touches nothing but
    // the rig passed in, and returns it so the call can be chained.
    static RequestRig& connected(RequestRig& r)
    {
        r.followUnitPresetChanges = true;
        r.connect();
        return r;
    }

    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up. The window uses the rig's manager and its dialog holds the service's address, so
    // it must stay last.
    RecordingMenus menus;
    RecordingDialogs dialogs;
    FakeExchange service{3, 3};
    RequestRig rig;
    MorvikChangeWindow window;
};

// The random suffix keeps runs from reading each other's settings. The caller deletes the folder.
juce::File freshFolder()
{
    auto f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getChildFile("kr5-exchange-window-" + juce::String::toHexString(juce::Random().nextInt64()));
    f.createDirectory();
    return f;
}
} // namespace

TEST(MorvikChangeWindow, ATitledWindowWithACloseButtonOnlyOpensAtTheDialogsSizeAndResizesDownToTheSmallestWindow)
{
    const auto folder = freshFolder();
    GlobalConfiguration settings{folder};
    OpenWindow w(settings);
    auto& window = w.window;
    EXPECT_EQ(window.getName(), "Morvik-Change");
    EXPECT_NE(window.getCloseButton(), nullptr);
    EXPECT_EQ(window.getMinimiseButton(), nullptr);
    EXPECT_EQ(window.getMaximiseButton(), nullptr);
    EXPECT_TRUE(window.isResizable());
    EXPECT_FALSE(window.isUsingNativeTitleBar());
    // The window's size is the dialog's plus this border on each side, so the expected size
    // follows the title bar and frame instead of being fixed in numbers.
    const auto border = window.getContentComponentBorder();
    const int w0 = window.getDialog().getWidth() + border.getLeftAndRight();
    const int h0 = window.getDialog().getHeight() + border.getTopAndBottom();
    EXPECT_GT(window.getDialog().getWidth(), 100);
    EXPECT_EQ(window.getWidth(), w0);
    EXPECT_EQ(window.getHeight(), h0);
    EXPECT_FLOAT_EQ(window.getZoom(), 1.0f);
    // The main window's smallest size is allowed, and far more.
    EXPECT_LE(window.getSizeLimits().getMinimumWidth(), 800);
    EXPECT_LE(window.getSizeLimits().getMinimumHeight(), 500);
    EXPECT_GE(window.getSizeLimits().getMaximumWidth(), 3000);
    EXPECT_GE(window.getSizeLimits().getMaximumHeight(), 2000);
    folder.deleteRecursively();
}

TEST(MorvikChangeWindow, ItsPlaceAndSizeAreRestoredAfterClosingAndOpeningAgain)
{
    const auto folder = freshFolder();
    GlobalConfiguration settings{folder};
    juce::Rectangle<int> closedAt;
    {
        OpenWindow w(settings);
        w.window.setBounds(150, 170, 900, 560);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // The corner is compared later with these bounds as read back, not with 150 and 170, so a
        // desktop that shifts the window does not fail the test.
        closedAt = w.window.getBounds();
        w.window.closeButtonPressed();
        EXPECT_TRUE(settings.morvikChangeWindowState.isNotEmpty());
    }
    ASSERT_TRUE(settings.save().wasOk());
    // A second configuration loaded from the same folder proves the state went through the disk.
    // Asserting that the strings match first separates a failed save from a failed restore.
    GlobalConfiguration reread{folder};
    reread.load();
    ASSERT_EQ(reread.morvikChangeWindowState, settings.morvikChangeWindowState);
    OpenWindow again(reread);
    EXPECT_EQ(again.window.getBounds().getTopLeft(), closedAt.getTopLeft());
    EXPECT_EQ(again.window.getBounds().getWidth(), 900);
    EXPECT_EQ(again.window.getBounds().getHeight(), 560);
    // The zoom is 1 at the opening size, so a smaller value shows that the restored size also
    // scales the content.
    EXPECT_LT(again.window.getZoom(), 1.0f);
    folder.deleteRecursively();
}

TEST(MorvikChangeWindow, EscapeTheSmallCloseButtonAndTheTitleBarButtonCloseItAlike)
{
    const auto folder = freshFolder();
    const char* const ways[] = {"Escape", "small close button", "title bar"};
    juce::StringArray outcomes;
    for (auto* way : ways)
    {
        GlobalConfiguration settings{folder};
        // Starts each round with no state, so a stored one can only come from this round's window.
        settings.morvikChangeWindowState = {};
        OpenWindow w(settings);
        auto& dialog = w.window.getDialog();
        ASSERT_TRUE(dialog.isShowing()) << way;
        // A save waits in the chooser, and the easy set-up is open.
        auto dump = w.rig.unit.getPresetDump(2);
        dialog.device().savePreset(dump);
        ASSERT_TRUE(dialog.device().getSlotChooser()->isVisible()) << way;
        dialog.device().getEasySetup()->setup({}, 0);

        const juce::String name(way);
        if (name == "Escape")
            dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else if (name == "title bar")
            w.window.getCloseButton()->triggerClick();
        else
            dialog.child<juce::Button>("closeSmallX")->triggerClick();
        // A triggered click is delivered as a posted message, so the outcome can't be read until
        // the loop has run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);

        // The outcome is gathered into one string, so a failure shows the whole picture for that
        // way of closing, and one expected text holds all three to the same result.
        juce::StringArray seen;
        seen.add(w.window.isVisible() ? "window shown" : "window hidden");
        seen.add(settings.morvikChangeWindowState.isNotEmpty() ? "state stored" : "no state");
        seen.add(dialog.device().getSlotChooser()->isVisible() ? "chooser open" : "chooser closed");
        seen.add(dialog.device().getEasySetup()->getComponent().isVisible() ? "set-up open" : "set-up closed");
        seen.add(dialog.device().getEasySetup()->getState() == CabSetupPanel::stateCancelled ? "cancelled"
                                                                                             : "not cancelled");
        seen.add(dialog.isTransferPending() ? "pending" : "idle");
        // Activates the closed dialog again to see that the interrupted save left no control
        // disabled, then undoes it before the window is destroyed.
        dialog.setActive(true);
        seen.add(dialog.details()->getAuditionButton()->isEnabled() ? "controls on" : "controls off");
        dialog.setActive(false);
        outcomes.add(seen.joinIntoString(", "));
        EXPECT_EQ(outcomes[outcomes.size() - 1],
                  "window hidden, state stored, chooser closed, set-up closed, cancelled, idle, controls on")
            << way;
    }
    folder.deleteRecursively();
}

TEST(MorvikChangeWindow, AStoredPlaceNoDesktopCanHoldIsIgnoredAndTheWindowOpensWhereItWould)
{
    const auto folder = freshFolder();
    GlobalConfiguration settings{folder};
    // The bounds of a window opened with no stored state, against which every rejected state is
    // measured.
    juce::Rectangle<int> unplaced;
    {
        OpenWindow w(settings);
        unplaced = w.window.getBounds();
    }
    // Each would overflow the framework's sums, or is no plain number.
    for (const auto* state : {"2147483000 10 800 600", "10 2147483000 800 600", "fs -2147483648 0 800 600",
                              "10 10 800 600 frame -2147483648 0 0 0", "10 10 99999999999 600", "1e9 10 800 600",
                              "10 10 0 600", "21000 10 806010 80600"})
    {
        // Must be set before the window is made, since the fixture both builds and shows it. Read
        // as x, y, width and height, "2147483000 10 800 600" puts the right edge at 2147483800,
        // which is 153 past the largest 32-bit integer, while "10 10 0 600" has no width at all.
        settings.morvikChangeWindowState = state;
        OpenWindow w(settings);
        EXPECT_EQ(w.window.getBounds(), unplaced) << state;
    }
    folder.deleteRecursively();
}
