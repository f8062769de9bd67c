// The Workspace, Refresh and Options pages of the preferences dialog over the
// request engine and the simulated unit; choosers and menus scripted.

#include "PreferencesRig.h"
#include "app/RecordingDialogs.h"
#include "editor/PeerInput.h"
#include "skin/WidgetAttributes.h"

#include <gtest/gtest.h>

namespace
{
// Drives the pages' controls and reads back the config, the widgets and the state of the request
// engine. On the usual path a scripted answer is queued in RecordingDialogs, triggerClick posts
// the click, PeerInput::pump lets it arrive, and the page stores its setting. Where a request
// follows, some tests tick the rig until the engine has run it, and others deliver its phases by
// hand to look at the page in between. Phases are counted over the rig's whole notification list,
// so the numbers are totals and not counts since the last check.
int count(const PreferencesRig& rig, RequestId id, RequestPhase phase)
{
    int n = 0;
    for (const auto& d : rig.notifications)
        n += d.event.is(id, phase) ? 1 : 0;
    return n;
}

// Both conditions are needed: a request can already be inactive while its end notification waits
// for delivery, and stopping then would make the counts come out short.
void runUntilIdle(PreferencesRig& rig)
{
    rig.tickUntil([&] { return ! rig.anyActive() && ! rig.manager->isNotificationPending(); }, 500);
}
} // namespace

TEST(PreferencesWorkspace, EachChooserStoresItsFolderAndOnlyTheLibraryLoads)
{
    PreferencesRig rig;
    RecordingDialogs dialogs;
    TempFolder chosen;
    auto& page = *rig.dialog->getWorkspacePage();
    rig.dialog->show();

    // The key points into rig.config, so reading it after a click gives the stored value, while
    // before is a copy taken ahead of the click.
    struct Case
    {
        QVSDrawableButton* browse;
        ShownTextEditor* box;
        juce::String* key;
        const char* title;
    };
    const Case cases[] = {
        {page.getSnapshotsBrowse(), page.getSnapshotEditBox(), &rig.config.snapshotsDir,
         "Please choose the directory where Snapshots will be stored."},
        {page.getTemplatesBrowse(), page.getTemplatesEditBox(), &rig.config.templatesDir,
         "Please choose the directory where Template Library entries will be stored."},
        {page.getBlockLibBrowse(), page.getBlockLibEditBox(), &rig.config.blocksDefsDir,
         "Please choose the directory where Block Library entries will be stored."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto before = *c.key;
        // The title checked after this run proves that the chooser did open, so the unchanged key
        // is not due to a click that went nowhere.
        dialogs.files.push_back({}); // cancelled
        c.browse->triggerClick();
        PeerInput::pump(5);
        EXPECT_EQ(*c.key, before) << "Cancel changes nothing";
        EXPECT_EQ(dialogs.chooserTitles.strings.getLast(), c.title);

        const auto folder = chosen.child(c.browse->getName());
        dialogs.files.push_back(folder);
        c.browse->triggerClick();
        PeerInput::pump(5);
        EXPECT_EQ(*c.key, folder.getFullPathName());
        EXPECT_EQ(c.box->getText(), folder.getFullPathName());
    }
    EXPECT_EQ(rig.manager->getRequest(requestBlockLibraryLoad).active, true) << "the library folder starts the load";
    runUntilIdle(rig);
    EXPECT_EQ(count(rig, requestBlockLibraryLoad, RequestPhase::begin), 1) << "once, and only for the library";
    EXPECT_EQ(count(rig, requestBlockLibraryLoad, RequestPhase::end), 1);
}

TEST(PreferencesWorkspace, TheDialogStaysDisabledWhileTheLibraryLoads)
{
    PreferencesRig rig;
    RecordingDialogs dialogs;
    TempFolder chosen;
    auto& page = *rig.dialog->getWorkspacePage();
    rig.dialog->show();
    dialogs.files.push_back(chosen.get());
    page.getBlockLibBrowse()->triggerClick();
    PeerInput::pump(5);
    // The click makes the request active, but it is the begin notification that disables the
    // controls, so the test ticks that far before it looks.
    rig.tickUntil([&] { return count(rig, requestBlockLibraryLoad, RequestPhase::begin) > 0; }, 50);
    EXPECT_EQ(rig.enabledState(), 0);
    rig.tickUntil([&] { return count(rig, requestBlockLibraryLoad, RequestPhase::end) > 0; }, 500);
    EXPECT_EQ(rig.enabledState(), 1);
}

TEST(PreferencesWorkspace, ALibraryFolderChosenDuringALoadIsLoadedWhenItEnds)
{
    PreferencesRig rig;
    RecordingDialogs dialogs;
    TempFolder first, second;
    auto& page = *rig.dialog->getWorkspacePage();
    rig.dialog->show();
    dialogs.files.push_back(first.get());
    page.getBlockLibBrowse()->triggerClick();
    PeerInput::pump(5);
    rig.tickUntil([&] { return count(rig, requestBlockLibraryLoad, RequestPhase::begin) > 0; }, 50);
    ASSERT_TRUE(rig.manager->getRequest(requestBlockLibraryLoad).active);

    // The dialog is disabled while it loads; the chooser is reached through the page.
    page.setControlsEnabled(true);
    dialogs.files.push_back(second.get());
    page.getBlockLibBrowse()->triggerClick();
    PeerInput::pump(5);
    EXPECT_EQ(rig.config.blocksDefsDir, second.get().getFullPathName());
    // The second load must be taken up before the engine is seen idle: a gap between the two would
    // end this wait early, with one begin counted instead of two.
    runUntilIdle(rig);
    EXPECT_EQ(count(rig, requestBlockLibraryLoad, RequestPhase::begin), 2) << "the second folder is loaded too";
    EXPECT_EQ(count(rig, requestBlockLibraryLoad, RequestPhase::end), 2);
    EXPECT_EQ(rig.enabledState(), 1);
}

TEST(PreferencesWorkspace, TheBoxesAreReadOnlyAndEscapeInOneHidesTheDialog)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    OnScreen screen(dialog);
    dialog.show();
    dialog.selectCategory(1);
    // get() gives the editor itself, which exists once the page has been shown, so the category
    // has to be selected before the dereference below.
    ASSERT_NE(dialog.getWorkspacePage()->getSnapshotEditBox()->get(), nullptr) << "built as the page shows";
    auto& box = *dialog.getWorkspacePage()->getSnapshotEditBox()->get();
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_FALSE(box.isMultiLine());
    EXPECT_FALSE(box.isCaretVisible());
    const auto text = box.getText();
    // The click gives the read-only editor the keyboard, so Escape reaches it first, and the
    // editor has to let the key through for the dialog to hide.
    PeerInput::click(box);
    EXPECT_TRUE(box.hasKeyboardFocus(false));
    PeerInput::press(box, juce::KeyPress('x'));
    EXPECT_EQ(box.getText(), text);
    PeerInput::press(box, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PreferencesRefresh, TheButtonsFollowThePortsAndTheCodes)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    auto& page = *dialog.getCachePage();
    // Two separate predicates, because the opposite of one is not the other: with one button
    // enabled and one disabled both return false, so a half-updated page fails either check.
    const auto both = [&]
    { return page.getPresetNamesRefreshBtn()->isEnabled() && page.getBlockDefsRefreshBtn()->isEnabled(); };
    const auto neither = [&]
    { return ! page.getPresetNamesRefreshBtn()->isEnabled() && ! page.getBlockDefsRefreshBtn()->isEnabled(); };
    dialog.show();
    EXPECT_TRUE(both());

    // The order matters: the port is closed, the engine takes up the new state of the port set,
    // and then the page reads it. The input is left open, which makes this the one-port case.
    rig.engine->getPortSet().closeOutput();
    rig.engine->adoptOpenPorts();
    dialog.refreshMidiStatus();
    EXPECT_TRUE(neither()) << "one port is not enough";
    rig.engine->getPortSet().openOutput(rig.link->getPortName());
    rig.engine->adoptOpenPorts();
    dialog.refreshMidiStatus();
    EXPECT_TRUE(both());

    for (const auto id :
         {requestQueryDeviceVersion, requestInitialization, requestRefreshPresetNames, requestQueryParamDefinitions})
    {
        SCOPED_TRACE(id);
        rig.deliver(id, RequestPhase::begin);
        EXPECT_TRUE(neither());
        rig.deliver(id, RequestPhase::end);
        EXPECT_TRUE(both());
    }
}

TEST(PreferencesRefresh, EachRefreshEndsWithItsBubbleInTheSkinsColours)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    OnScreen screen(dialog);
    dialog.show();
    dialog.selectCategory(2);
    auto& page = *dialog.getCachePage();
    const WidgetAttributes style(
        *SkinValues::findWidget(&PreferencesRig::section("PreferencesCache"), "snapshotBubble"));
    EXPECT_EQ(page.getBubbleTextColour(), style.hexColour("fontColor"));
    EXPECT_EQ(page.getBubbleBackgroundColour(), style.hexColour("backgroundColor"));
    EXPECT_EQ(page.getBubbleTime(), style.integer("bubblePopTime"));
    EXPECT_TRUE(page.getBubbleFont().isBold());
    EXPECT_EQ(page.getPresetNamesNotes()->getText(), uiTextOf(&rig.texts, 37));

    struct Case
    {
        QVSDrawableButton* button;
        RequestId request;
        const char* text;
    };
    for (const auto& c :
         {Case{page.getPresetNamesRefreshBtn(), requestRefreshPresetNames, "Preset names refreshed."},
          Case{page.getBlockDefsRefreshBtn(), requestQueryParamDefinitions, "Block Definition file refreshed."}})
    {
        SCOPED_TRACE(c.text);
        c.button->triggerClick();
        PeerInput::pump(5);
        EXPECT_TRUE(rig.manager->getRequest(c.request).active);
        // The phases are delivered by hand, so the test does not wait for the unit to answer. The
        // second click arrives between begin and end, when the buttons are disabled, and must not
        // keep the bubble from showing.
        rig.deliver(c.request, RequestPhase::begin);
        c.button->triggerClick();
        PeerInput::pump(5);
        rig.deliver(c.request, RequestPhase::end);
        EXPECT_TRUE(page.getBubble().isVisible());
        EXPECT_EQ(page.getBubble().findColour(juce::BubbleComponent::backgroundColourId).getARGB(),
                  page.getBubbleBackgroundColour());
        const auto shot = page.getBubble().createComponentSnapshot(page.getBubble().getLocalBounds());
        bool textColourSeen = false;
        // One exact match is enough and ends both loops. Edge pixels of the letters are blended
        // with the background, so what counts is a pixel fully covered by the text colour.
        for (int y = 0; y < shot.getHeight() && ! textColourSeen; ++y)
            for (int x = 0; x < shot.getWidth() && ! textColourSeen; ++x)
                textColourSeen = shot.getPixelAt(x, y).getARGB() == page.getBubbleTextColour();
        EXPECT_TRUE(textColourSeen) << "the text is drawn in the skin's colour";
        EXPECT_TRUE(page.getPresetNamesRefreshBtn()->isEnabled());
        // Hidden again so that the second case cannot pass on the bubble of the first.
        page.getBubble().setVisible(false);
    }
}

TEST(PreferencesRefresh, ATimeOutShowsNoBubbleAndEnablesTheButtons)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    dialog.show();
    auto& page = *dialog.getCachePage();
    rig.deliver(requestQueryParamDefinitions, RequestPhase::begin);
    EXPECT_FALSE(page.getBlockDefsRefreshBtn()->isEnabled());
    rig.deliver(requestQueryParamDefinitions, RequestPhase::stopped);
    EXPECT_TRUE(page.getBlockDefsRefreshBtn()->isEnabled());
    EXPECT_FALSE(page.getBubble().isVisible());
}

TEST(PreferencesOptions, EachBoxWritesExactlyItsSettingAndOpeningWritesNothing)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    auto& page = *dialog.getPromptsPage();
    auto& c = rig.config;
    // One index picks the setting, its text and its box, so both arrays have to keep the order of
    // PrefsPromptsContent::Box, and a new box needs an entry in each.
    bool* settings[] = {&c.promptManagerLoad,   &c.promptManagerWaitTime, &c.showTooltips,
                        &c.searchNumberAndName, &c.checkForUpdate,        &c.checkAutoPauseOnResync};
    const char* texts[] = {"Warn about making backups before launching the KR5 Preset Manager.",
                           "Warn before KR5 Preset Manager operations with more than 10 selected presets.",
                           "Show tooltips when the mouse hovers over buttons.",
                           "Search returns matches from number and name fields in picker windows.",
                           "Automatically check for a new version at startup.",
                           "Automatically pause the communications when an KR5 front-panel change is detected."};
    // Set before the dialog is shown, so at least one box has to open unticked, and boxes that
    // ignored the config would be noticed.
    c.checkForUpdate = false;
    const auto snapshot = [&]
    {
        std::vector<bool> v;
        for (auto* s : settings)
            v.push_back(*s);
        return v;
    };
    const auto before = snapshot();
    dialog.show();
    EXPECT_EQ(snapshot(), before) << "opening writes nothing";
    EXPECT_TRUE(rig.tooltipCalls.empty());

    for (int i = 0; i < PrefsPromptsContent::boxCount; ++i)
    {
        SCOPED_TRACE(texts[i]);
        auto& box = *page.getBox((PrefsPromptsContent::Box) i);
        EXPECT_EQ(box.getButtonText(), texts[i]);
        EXPECT_EQ(box.getToggleState(), *settings[i]);
        // The expected state starts from the settings as they are now, so earlier clicks stay in
        // it. If the first three read on, on, off and i is 1, the click has to leave on, off, off.
        auto expected = snapshot();
        expected[(size_t) i] = ! expected[(size_t) i];
        box.triggerClick();
        PeerInput::pump(5);
        EXPECT_EQ(snapshot(), expected) << "one click, one setting";
    }
    auto& update = *page.getBox(PrefsPromptsContent::checkForUpdate);
    EXPECT_LT(update.getWidth(), 600) << "fitted to its text";
    // The tooltip box is clicked once in the loop and goes from on to off, so the list holds a
    // single false; a call from another box would lengthen it.
    EXPECT_EQ(rig.tooltipCalls, std::vector<bool>{false});
}

TEST(PreferencesOptions, TooltipsGoAtOnceAndComeBackWithoutEverBeingTwo)
{
    PreferencesRig rig;
    std::unique_ptr<juce::TooltipWindow> tooltips = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    int made = 1;
    // A window is made only when none exists, so a repeated request to show cannot produce a
    // second. The counter starts at 1 for the window built above, and one click off and one on
    // bring it to 2.
    rig.dialog->setTooltipSwitch(
        [&](bool shown)
        {
            if (shown && tooltips == nullptr)
            {
                tooltips = std::make_unique<juce::TooltipWindow>(nullptr, 700);
                ++made;
            }
            else if (! shown)
                tooltips.reset();
        });
    rig.dialog->show();
    auto& box = *rig.dialog->getPromptsPage()->getBox(PrefsPromptsContent::showTooltips);
    box.triggerClick();
    PeerInput::pump(5);
    EXPECT_EQ(tooltips, nullptr);
    box.triggerClick();
    PeerInput::pump(5);
    EXPECT_NE(tooltips, nullptr);
    EXPECT_EQ(made, 2);
}

TEST(PreferencesOptions, TheBoxesAreDisabledWhileTheUnitIsBeingIdentified)
{
    PreferencesRig rig;
    rig.dialog->show();
    auto& box = *rig.dialog->getPromptsPage()->getBox(PrefsPromptsContent::searchNumberAndName);
    rig.deliver(requestInitialization, RequestPhase::begin);
    EXPECT_FALSE(box.isEnabled());
    const bool before = rig.config.searchNumberAndName;
    OnScreen screen(*rig.dialog);
    // This click travels through the window, so the Options page has to be selected first for the
    // box to be the component under the mouse.
    rig.dialog->selectCategory(3);
    PeerInput::click(box);
    EXPECT_EQ(rig.config.searchNumberAndName, before) << "a disabled box ignores clicks";
    rig.deliver(requestInitialization, RequestPhase::end);
    EXPECT_TRUE(box.isEnabled());
}

TEST(PreferencesGeneralPage, UnsetPortsAskForAChoiceAndTheChannelStartsAtOne)
{
    PreferencesRig rig;
    // No port chosen yet: the page's case under test.
    rig.config.midiIn = rig.config.midiOut = {};
    auto& ports = rig.engine->getPortSet();
    ASSERT_TRUE(ports.closeInput() && ports.closeOutput());
    // The rig chose a port before it built the dialog, so the texts below show that opening reads
    // the settings again.
    rig.dialog->show();
    auto& page = *rig.dialog->getGeneralPage();
    EXPECT_EQ(page.getMidiInButton()->getButtonText(), "Select an Input Port");
    EXPECT_EQ(page.getMidiOutButton()->getButtonText(), "Select an Output Port");
    EXPECT_EQ(page.getMidiChannelValue()->getText(), "1");
    EXPECT_EQ(page.getKnobModeButton()->getButtonText(), "Linear Knob Mode");
    // The simulated unit's ports still exist after being closed, and the check marks stand for
    // that, not for a port being chosen.
    EXPECT_TRUE(page.getMidiInCheck()->isVisible() && page.getMidiOutCheck()->isVisible()) << "the ports are there";
}
