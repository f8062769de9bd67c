// The preferences' General page in the started program, connected to the
// simulated unit: the ports it opens through the main window, "Refresh
// Config" and the modes it hands to the effect page. Menus are scripted.

#include "RecordingMenus.h"
#include "ScreenGrab.h"
#include "WindowRig.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PrefsCacheContent.h"
#include "dialogs/PrefsGeneralContent.h"
#include "dialogs/PrefsPromptsContent.h"
#include "editor/Kr5ContentComponent.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"

#include <gtest/gtest.h>

namespace
{
// Adds the preferences overlay and scripted menus to the window rig. Tests set `menus.choices`
// first and then call `click()`, because the menu opens and is answered while that click is
// handled.
struct PreferencesWindowRig : WindowRig
{
    // The base rig must have built the window before the body runs, since the overlay is fetched
    // from the window's content.
    PreferencesWindowRig() : WindowRig(Skin::builtIn)
    {
        dialog = window->getContent()->getOverlays().get<PreferencesDialogContent>(OverlayId::preferences);
    }

    // Dereferences `dialog` unchecked, as `portStatus()` does, so the overlay lookup in the
    // constructor must have succeeded.
    PrefsGeneralContent& general() const { return *dialog->getGeneralPage(); }

    // The menu id of the simulated unit's port in the list the page shows.
    int simulatedPortId(bool input) const
    {
        // Reads the engine's current list at each call, so an id holds only as long as that list
        // does not change.
        const auto list = input ? engine->getPortSet().getInputList() : engine->getPortSet().getOutputList();
        // Ids are positions counted from 1: a port at index 0 gets id 1, one at index 2 gets id 3.
        for (int i = 0; i < list.size(); ++i)
            if (list[i].identifier == SimulatedUnitPorts::portName)
                return i + 1;
        // Not listed. Zero cannot be mistaken for a port, since the first one has id 1.
        return 0;
    }

    // Presses a button as a user would and returns once its handler has had time to run.
    void click(juce::Button& button)
    {
        // JUCE only posts the click here; without the short run of the message loop below, the
        // handler would not have run when the test checks its effect.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    // Indicators and the buttons that need both ports, as one word.
    juce::String portStatus() const
    {
        // The two cache buttons are joined with "or": "cache" means at least one is enabled, while
        // its absence proves both are disabled. Each word but the last carries a trailing space,
        // so an input alone reads "in " and nothing at all reads "".
        auto& cache = *dialog->getCachePage();
        return juce::String(general().getMidiInCheck()->isVisible() ? "in " : "") +
               (general().getMidiOutCheck()->isVisible() ? "out " : "") +
               (general().getRefreshButton()->isEnabled() ? "refresh " : "") +
               (cache.getPresetNamesRefreshBtn()->isEnabled() || cache.getBlockDefsRefreshBtn()->isEnabled() ? "cache"
                                                                                                             : "");
    }

    // Fresh settings on a machine without hardware: the link runs over the
    // simulated unit's ports, which the settings do not name.
    void connectOverFallbackPorts()
    {
        // The fallback is set before the ports are chosen, so it is already known when the default
        // names turn out to be missing. The outcome of the wait is not checked here; callers
        // assert `linkUp()` themselves.
        seedDefinitions();
        window->setFallbackPort(SimulatedUnitPorts::portName);
        usePorts(settings->defaultMidiIn, settings->defaultMidiOut);
        tickUntil([&] { return linkUp() && ! anyRequestActive(); });
    }

    // Null until the constructor body has looked it up.
    PreferencesDialogContent* dialog = nullptr;
    RecordingMenus menus;
};
} // namespace

// Takes the input away, gives both ports back, then takes the output away, comparing the whole
// status word at each stable point so that an indicator or button left in the wrong state shows
// up.
TEST(PreferencesGeneral, NoneStopsTheLinkAndTheSimulatedPairReconnects)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_NE(rig.dialog, nullptr);
    rig.connect();
    rig.dialog->show();
    auto& page = rig.general();
    EXPECT_EQ(rig.portStatus(), "in out refresh cache");

    // No choice is scripted yet, so this menu is recorded and dismissed: its entries can be
    // examined without changing a port.
    rig.click(*page.getMidiInButton());
    ASSERT_EQ(rig.menus.menus.size(), 1u);
    const auto& items = rig.menus.menus[0];
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].text, "<< none >>");
    EXPECT_EQ(items[0].id, PrefsGeneralContent::noPortId);
    EXPECT_TRUE(items[1].separator);
    // Ports start at index 2, after "none" and the separator, while their ids start at 1. The port
    // with id 1 is therefore at index 2, which is id + 1.
    EXPECT_EQ(items[(size_t) rig.simulatedPortId(true) + 1].text, SimulatedUnitPorts::portName);
    EXPECT_EQ(rig.settings->midiIn, SimulatedUnitPorts::portName) << "a dismissed menu changes nothing";
    EXPECT_EQ(rig.portStatus(), "in out refresh cache");

    rig.menus.choices = {PrefsGeneralContent::noPortId};
    rig.click(*page.getMidiInButton());
    EXPECT_EQ(rig.settings->midiIn, "<< none >>");
    EXPECT_EQ(page.getMidiInButton()->getButtonText(), "<< none >>");
    EXPECT_FALSE(rig.linkUp());
    EXPECT_EQ(rig.portStatus(), "");
    // The link must stay down over further ticks as well, not just right after the click, when a
    // reconnect might not have been tried yet.
    for (int i = 0; i < 5; ++i)
        rig.tick();
    EXPECT_FALSE(rig.linkUp());
    EXPECT_FALSE(page.getMidiInCheck()->isVisible());
    EXPECT_FALSE(page.getRefreshButton()->isEnabled());

    // The first connection already identified the unit, so the count so far is kept and only a
    // higher one proves a new identification.
    const int identified = rig.count(endCodeOf(requestQueryDeviceVersion));
    // Both sides are chosen again, one menu after the other, each with the id from its own list:
    // the same port may stand at different positions among inputs and outputs.
    rig.menus.choices = {rig.simulatedPortId(true)};
    rig.click(*page.getMidiInButton());
    rig.menus.choices = {rig.simulatedPortId(false)};
    rig.click(*page.getMidiOutButton());
    rig.tickUntil([&] { return rig.count(endCodeOf(requestQueryDeviceVersion)) > identified; });
    EXPECT_TRUE(rig.linkUp());
    EXPECT_GT(rig.count(endCodeOf(requestQueryDeviceVersion)), identified) << "the unit is identified again";
    EXPECT_EQ(page.getMidiInButton()->getButtonText(), SimulatedUnitPorts::portName);
    // Identification is only one of the requests; the status is compared when none is active any
    // more.
    rig.tickUntil([&] { return ! rig.anyRequestActive(); });
    EXPECT_EQ(rig.portStatus(), "in out refresh cache");

    // The output alone taken away: once the window opens the configured
    // input again, its indicator alone shows.
    rig.menus.choices = {PrefsGeneralContent::noPortId};
    rig.click(*page.getMidiOutButton());
    // Waits for the engine's input and not for `linkUp()`, which stays false here with the output
    // gone.
    rig.tickUntil([&] { return rig.engine->isInputPresent(); }, 500);
    rig.tick();
    EXPECT_FALSE(rig.linkUp());
    // The refresh and cache words are missing although the input is open: those buttons need both
    // ports.
    EXPECT_EQ(rig.portStatus(), "in ");
}

// Checks the labels against their menus, and that the buttons name the port in use and not the one
// stored in the settings.
TEST(PreferencesGeneral, ThePortMenusAreLabelledAndShowThePortsTheLinkRunsOver)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    // Fresh settings name the unit's usual ports, which this machine lacks:
    // the link runs over the simulated unit's instead.
    rig.seedDefinitions();
    rig.window->setFallbackPort(SimulatedUnitPorts::portName);
    rig.usePorts(rig.settings->defaultMidiIn, rig.settings->defaultMidiOut);
    // Precondition: if the default name were the simulated port's, the buttons would show the
    // expected text without any fallback.
    ASSERT_NE(rig.settings->midiOut, SimulatedUnitPorts::portName);
    rig.tickUntil([&] { return rig.linkUp() && ! rig.anyRequestActive(); });
    ASSERT_TRUE(rig.linkUp());
    rig.dialog->show();
    auto& page = rig.general();

    // One row per direction, so both get the same checks and a failure names its row through the
    // trace.
    const struct
    {
        QVSLabelComponent* label;
        QVSDrawableButton* menu;
        const char* text;
    } rows[] = {{page.getMidiInLabel(), page.getMidiInButton(), "MIDI In"},
                {page.getMidiOutLabel(), page.getMidiOutButton(), "MIDI Out"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.text);
        ASSERT_NE(r.label, nullptr);
        ASSERT_NE(r.menu, nullptr);
        EXPECT_TRUE(r.label->isShowing());
        EXPECT_EQ(r.label->getText(), r.text);
        // Beside its menu, on its row.
        EXPECT_LE(r.label->getRight(), r.menu->getX());
        // Bounds are relative to the parent, so this and the check above compare like with like
        // only while label and menu share one parent.
        EXPECT_EQ(r.label->getBounds().getCentreY(), r.menu->getBounds().getCentreY());
        EXPECT_EQ(r.menu->getButtonText(), SimulatedUnitPorts::portName);
    }
}

// Over the simulated unit's ports (fresh settings): "<< none >>" on both is
// the user's choice too, never undone by the fallback to those ports.
TEST(PreferencesGeneral, NoneOnBothPortsStaysWhenTheLinkRanOverTheFallbackPorts)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.connectOverFallbackPorts();
    ASSERT_TRUE(rig.linkUp());
    rig.dialog->show();
    auto& page = rig.general();

    // Each click gets its own scripted choice, set right before it, so the input menu cannot use
    // up the answer meant for the output.
    rig.menus.choices = {PrefsGeneralContent::noPortId};
    rig.click(*page.getMidiInButton());
    rig.menus.choices = {PrefsGeneralContent::noPortId};
    rig.click(*page.getMidiOutButton());
    // Past several of the window's attempts to open its ports.
    for (int i = 0; i < 400; ++i)
        rig.tick();
    // Link, engine, settings and buttons are checked separately: a port reopened on one side alone
    // would leave the link down and still break the user's choice.
    EXPECT_FALSE(rig.linkUp());
    EXPECT_FALSE(rig.engine->isInputPresent());
    EXPECT_FALSE(rig.engine->isOutputPresent());
    EXPECT_EQ(rig.settings->midiIn, "<< none >>");
    EXPECT_EQ(rig.settings->midiOut, "<< none >>");
    EXPECT_EQ(page.getMidiInButton()->getButtonText(), "<< none >>") << "what shows is what is stored";
    EXPECT_EQ(page.getMidiOutButton()->getButtonText(), "<< none >>");
}

// The first session of a newcomer over the simulated unit: the input taken
// away and given back. What the quit writes is the pair the link ran over,
// so the next start reads ports that exist.
TEST(PreferencesGeneral, TheSettingsKeepThePairOfPortsInUseAfterOneSideWasChanged)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.connectOverFallbackPorts();
    ASSERT_TRUE(rig.linkUp());
    rig.dialog->show();
    auto& page = rig.general();

    // Only the input is touched, off and on again. The output is never clicked, so its stored name
    // can become the simulated port's only through the program itself.
    rig.menus.choices = {PrefsGeneralContent::noPortId};
    rig.click(*page.getMidiInButton());
    rig.menus.choices = {rig.simulatedPortId(true)};
    rig.click(*page.getMidiInButton());
    rig.tickUntil([&] { return rig.linkUp() && ! rig.anyRequestActive(); });
    EXPECT_TRUE(rig.linkUp());
    EXPECT_EQ(page.getMidiOutButton()->getButtonText(), SimulatedUnitPorts::portName);

    // Quit: the settings are written; the next start reads them afresh.
    rig.shell.shell->shutdown();
    // A second configuration object reads what was written at shutdown; the rig's own settings
    // would only show the values in memory.
    Kr5GlobalConfiguration next;
    next.load();
    EXPECT_EQ(next.midiIn, SimulatedUnitPorts::portName);
    EXPECT_EQ(next.midiOut, SimulatedUnitPorts::portName);
}

TEST(PreferencesGeneral, RefreshConfigStartsOnceAndTheChannelFollowsTheUnit)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.connect();
    rig.dialog->show();
    auto& page = rig.general();
    // Changed after the connection is complete, so the page can learn of channel 7 only through
    // the refresh.
    rig.sim->getUnit().setMidiChannel(7);
    rig.click(*page.getRefreshButton());
    // The second click comes before any tick of the rig, while the first refresh is still under
    // way, and must not begin another.
    rig.click(*page.getRefreshButton());
    rig.tickUntil([&] { return rig.ended(requestRefreshConfig) && ! rig.anyRequestActive(); });
    // Compared with 1 and not with an earlier count, so connecting must not have begun this
    // request either.
    EXPECT_EQ(rig.count(beginCodeOf(requestRefreshConfig)), 1);
    EXPECT_EQ(page.getMidiChannelValue()->getText(), "7");
    EXPECT_TRUE(page.getRefreshButton()->isEnabled());
}

TEST(PreferencesGeneral, TheModesAreStoredAndReachTheEffectPage)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    // The value is planted in the stored settings and loaded from there, because the range check
    // happens on reading: 7 comes back as 1.
    rig.settings->getUserSettings()->setValue("MOUSE_SCROLLING", 7);
    rig.settings->load();
    rig.dialog->show();
    auto& page = rig.general();
    EXPECT_EQ(page.getMouseWheelButton()->getButtonText(), "Default mouse wheel/scroll action ")
        << "out of range reads as 1";

    // What the main content hands to the effect page (its widgets' side is
    // the effect page's own test).
    std::vector<int> heard;
    OverlayCallbacks callbacks;
    callbacks.valueChanged = [&](int what) { heard.push_back(what); };
    rig.window->getContent()->getOverlays().setCallbacks(OverlayId::preferences, callbacks);

    rig.click(*page.getKnobModeButton());
    // The dialog holds its report back for later delivery. Asking for it now makes an empty list
    // mean that nothing was pending, not that the report is still to come.
    rig.dialog->deliverPendingReport();
    EXPECT_TRUE(heard.empty()) << "a dismissed menu reports nothing";
    ASSERT_EQ(rig.menus.menus.size(), 1u);
    EXPECT_EQ(rig.menus.menus[0].size(), 2u);

    rig.menus.choices = {2};
    rig.click(*page.getKnobModeButton());
    rig.dialog->deliverPendingReport();
    EXPECT_EQ(rig.settings->knobTracking, 2);
    EXPECT_EQ(page.getKnobModeButton()->getButtonText(), "Circular Knob Mode");
    rig.menus.choices = {3};
    rig.click(*page.getMouseWheelButton());
    rig.dialog->deliverPendingReport();
    EXPECT_EQ(rig.settings->mouseScrolling, 3);
    EXPECT_EQ(page.getMouseWheelButton()->getButtonText(), "Disable mouse wheel/scroll action");
    // Compares the whole list, so each change must be reported exactly once and in the order of
    // the clicks.
    EXPECT_EQ(heard, (std::vector<int>{(int) PreferenceChange::knobMode, (int) PreferenceChange::wheelMode}));
}

// Clicks the box off and on, then asks the shell directly for tooltips that already exist.
TEST(PreferencesGeneral, TheTooltipBoxRemovesAndRestoresTheApplicationsTooltipWindow)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_NE(rig.shell.shell->getTooltipWindow(), nullptr);
    rig.dialog->show();
    auto& box = *rig.dialog->getPromptsPage()->getBox(PrefsPromptsContent::showTooltips);
    rig.click(box);
    EXPECT_FALSE(rig.settings->showTooltips);
    EXPECT_EQ(rig.shell.shell->getTooltipWindow(), nullptr);
    rig.click(box);
    // The pointer is kept to compare identity: a window that was replaced would pass a mere null
    // check.
    auto* tooltips = rig.shell.shell->getTooltipWindow();
    ASSERT_NE(tooltips, nullptr);
    rig.shell.shell->showTooltips(true);
    EXPECT_EQ(rig.shell.shell->getTooltipWindow(), tooltips) << "never a second one";
}

namespace
{
// Counts exact colour matches, alpha included, so blended edge pixels do not count. Right and
// bottom are exclusive: a 10 by 4 area gives at most 40.
int pixelsOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y).getARGB() == colour.getARGB() ? 1 : 0;
    return n;
}
} // namespace

// Saves a picture of each page and compares chosen pixels with colours and positions read from the
// skin, so the expectations follow the skin when it changes.
TEST(PreferencesScreen, EachPageAtOneAndTheOptionsAtTwiceTheDesignSize)
{
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.connect();
    auto* content = rig.window->getContent();
    auto& dialog = *rig.dialog;
    dialog.show();
    const auto& skin = rig.window->getSkinManager();
    const WidgetAttributes a(*SkinValues::findSection(skin.getSkinRoot(), "PreferencesDialog"));
    const auto pageOrigin = a.rectangle("userControlBounds").getPosition();
    const auto column = a.rectangle("categoryBounds");
    const int spacing = a.integer("categoryTagSpacing"), height = a.integer("categoryHeight");
    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const char* names[] = {"general", "workspace", "refresh", "options"};

    for (int zoom : {1, 2})
    {
        // The window's size includes border and title bar; they are added so that the content
        // itself is exactly 1024 by 647 times the zoom.
        const auto border = rig.window->getBorderThickness();
        rig.window->setSize(1024 * zoom + border.getLeftAndRight(),
                            647 * zoom + rig.window->getTitleBarHeight() + border.getTopAndBottom());
        ASSERT_EQ(content->getWidth(), 1024 * zoom);
        // All four pages at zoom 1, but only page 3, the options, at zoom 2: five pictures in all.
        for (int page = zoom == 1 ? 0 : 3; page < 4; ++page)
        {
            SCOPED_TRACE(names[page]);
            dialog.selectCategory(page);
            rig.tick();
            const auto shot = content->createComponentSnapshot(content->getLocalBounds(), true);
            const auto name = juce::String("preferences-") + names[page] + (zoom == 2 ? "-2x" : "") + ".png";
            // JUCE's file stream appends to an existing file, so without the deletion a new
            // picture would land behind the old one and viewers would show the old.
            folder.getChildFile(name).deleteFile();
            juce::FileOutputStream out(folder.getChildFile(name));
            EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));

            // The selected tab's fill, right of its text.
            const juce::Point<int> tabEnd(column.getRight() - spacing - 4,
                                          column.getY() + spacing + page * (spacing + height) + height / 2);
            // The point is computed in design units and scaled by the zoom. With a spacing of 2
            // and a height of 20, page 3 is probed 2 + 3 * 22 + 10 = 78 below the column's top.
            EXPECT_EQ(shot.getPixelAt(tabEnd.x * zoom, tabEnd.y * zoom).getARGB(),
                      SkinManager::parseColour(a.text("categorySelectedBgColor")).getARGB());
        }
    }

    // At 1x: a port indicator and a ticked box, where the skin puts them.
    rig.window->setSize(1024 + rig.window->getBorderThickness().getLeftAndRight(),
                        647 + rig.window->getTitleBarHeight() + rig.window->getBorderThickness().getTopAndBottom());
    // The loop ended at twice the size on page 3, so size and page are both set back before skin
    // coordinates can be used as pixels.
    dialog.selectCategory(0);
    auto shot = content->createComponentSnapshot(content->getLocalBounds(), true);
    const WidgetAttributes check(
        *SkinValues::findWidget(SkinValues::findSection(skin.getSkinRoot(), "PreferencesGeneral"), "MidiInCheck"));
    const auto tickImage = check.image("upImage");
    const juce::Point<int> inDisc(tickImage.getWidth() / 2, 4);
    // Adds up page origin, the widget's place on its page and the offset inside the image. The
    // same offset is then read from the source image, so the two pixels match only if it is drawn
    // there unscaled.
    const auto at = pageOrigin + juce::Point<int>(check.integer("positionX"), check.integer("positionY")) + inDisc;
    EXPECT_EQ(shot.getPixelAt(at.x, at.y).getARGB(), tickImage.getPixelAt(inDisc.x, inDisc.y).getARGB());

    dialog.selectCategory(3);
    shot = content->createComponentSnapshot(content->getLocalBounds(), true);
    const WidgetAttributes box(*SkinValues::findWidget(
        SkinValues::findSection(skin.getSkinRoot(), "PreferencesPrompts"), "checkShowTooltips"));
    // Without the tick there would be nothing to count below.
    ASSERT_TRUE(rig.settings->showTooltips);
    // Cut to twice the font size, 24 pixels for a size of 12, to keep to the box at the left and
    // leave out most of the text beside it.
    const auto boxArea = box.placement().withWidth(box.integer("fontSize") * 2).translated(pageOrigin.x, pageOrigin.y);
    EXPECT_GT(pixelsOf(shot, boxArea, SkinManager::parseColour(box.text("buttonColor"))), 4) << "the tick";
}

// A port the user chose that is not plugged in stays in sight: the page shows
// it as chosen and absent, as the title bar waits for it, while the link runs
// over the simulated unit in its place.
TEST(PreferencesGeneral, AChosenPortThatIsAbsentShowsAsChosenAndAbsentWhileTheFallbackRuns)
{
    // The stored choice and the running port differ here, and the page has to show both: the
    // choice on the button, the port in use by a tick in the menu.
    PreferencesWindowRig rig;
    ASSERT_TRUE(rig.started);
    rig.seedDefinitions();
    rig.window->setFallbackPort(SimulatedUnitPorts::portName, true);
    // A second unit's port, chosen in an earlier session and unplugged since.
    rig.usePorts("KR5 MIDI 2", "KR5 MIDI 2");
    rig.tickUntil([&] { return rig.linkUp() && ! rig.anyRequestActive(); });
    ASSERT_TRUE(rig.linkUp()) << "the simulated unit stands in";
    rig.dialog->show();
    auto& page = rig.general();

    for (const bool input : {true, false})
    {
        SCOPED_TRACE(input ? "in" : "out");
        auto* button = input ? page.getMidiInButton() : page.getMidiOutButton();
        EXPECT_EQ(button->getButtonText(), "KR5 MIDI 2 (absent)");
        EXPECT_FALSE((input ? page.getMidiInCheck() : page.getMidiOutCheck())->isVisible()) << "no tick: absent";
        // Cleared for each direction, so the single recorded menu below belongs to this button and
        // not to the previous round.
        rig.menus.menus.clear();
        rig.click(*button);
        ASSERT_EQ(rig.menus.menus.size(), 1u);
        const auto& items = rig.menus.menus[0];
        int absent = 0, tickedListed = 0;
        for (const auto& item : items)
        {
            // Found by its id and not its text, so a wrong text fails as such and is not reported
            // as a missing entry.
            if (item.id == PrefsGeneralContent::absentPortId)
            {
                ++absent;
                EXPECT_EQ(item.text, "KR5 MIDI 2 (absent)");
                EXPECT_TRUE(item.ticked) << "the user's choice";
                EXPECT_FALSE(item.enabled) << "nothing to open";
            }
            else if (item.ticked)
            {
                ++tickedListed;
                EXPECT_EQ(item.text, SimulatedUnitPorts::portName) << "the port in use";
            }
        }
        // The checks inside the loop pass when no entry matches; the counts make sure that each
        // kind is there exactly once.
        EXPECT_EQ(absent, 1);
        EXPECT_EQ(tickedListed, 1);
    }
    EXPECT_EQ(rig.settings->midiIn, "KR5 MIDI 2") << "a dismissed menu changes nothing";

    // For the eye: the page with the choice shown absent.
    const auto shots = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    shots.createDirectory();
    // Gives the window time to repaint, since the grab takes what is on the screen at that moment.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    grabScreen(shots.getChildFile("preferences-absent-port.png"));
}
