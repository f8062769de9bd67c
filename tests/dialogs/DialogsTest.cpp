/*
 * Calls the dialogs' content components directly, with no real clicks, and checks what they
 * announce, enable, draw and send. The preset list and the paused layer deliver through the
 * message queue, so their tests act, run the message loop and then look at what a recording
 * listener or command target collected. The tuner test instead ticks a rig until its outgoing
 * messages are finished, then reads the bytes that were sent. The last test builds dialogs from
 * the built-in skin and expects their reports to be empty.
 */
#include "OverlayLog.h"
#include "TestSupport.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/CabEasySetupDlg.h"
#include "dialogs/GenericDialogContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesRig.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "requests/RequestRig.h"

#include <gtest/gtest.h>

namespace
{
// What the list's callbacks heard; the result the list stores under its lock
// must say the same.
struct ResultListener
{
    explicit ResultListener(PresetListContent& l) : list(l) {}
    // The callbacks capture this, so the listener has to stay alive for as long as the list may
    // call them. The index is narrowed to 16 bits to match the type in which the list stores its
    // result.
    OverlayCallbacks callbacks()
    {
        OverlayCallbacks c;
        c.chosen = [this](int index, bool) { heard(PresetListContent::chosen, (uint16_t) index); };
        c.closed = [this] { heard(PresetListContent::closed, 0); };
        return c;
    }
    // Reads the stored result from inside the callback, so a list that announced first and stored
    // afterwards would fail here. The values read stay in the members for the test to inspect.
    void heard(int32_t reportedCode, uint16_t reportedValue)
    {
        list.getResult(code, value);
        EXPECT_EQ(code, reportedCode);
        EXPECT_EQ(value, reportedValue);
        ++messages;
    }
    PresetListContent& list;
    int32_t code = -1;
    uint16_t value = 0;
    int messages = 0;
};

// Records the commands it is asked to perform, in order and with repeats. It names no next target,
// so the chain ends here.
struct PauseTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.add(PausedCommContent::pauseCommand); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Pause Communications", {}, "Tools", 0);
        info.commandID = id;
    }
    bool perform(const InvocationInfo& info) override
    {
        performed.add(info.commandID);
        return true;
    }
    juce::Array<juce::CommandID> performed;
};

// Dispatches for 50 ms, which gives posted messages time to arrive. A check that nothing was
// announced is meaningful only after this has run.
void runMessageLoop()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}
} // namespace

TEST(PresetListContent, AChoiceAndACancelAreAnnouncedWithTheirResultUnderTheLock)
{
    PresetListContent list;
    ResultListener listener(list);
    list.openWithNames(listener.callbacks(), {"A1", "A2", "A3"}, {"Clean", "Crunch", "Lead"}, 1, {false, true, false},
                       PresetListContent::choose, true, {});
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.getNumEntries(), 3);
    EXPECT_TRUE(list.getEntry(1)->flag);
    EXPECT_EQ(list.getCurrentEntryId(), 1);

    list.chooseEntry(2);
    runMessageLoop();
    EXPECT_EQ(listener.code, PresetListContent::chosen);
    EXPECT_EQ(listener.value, 2);
    EXPECT_TRUE(list.isVisible()) << "the owner decides whether the list closes";

    // The cancel replaces the stored choice: the value goes from 2 back to 0. The final count of 2
    // shows that each action was announced once.
    list.cancel();
    runMessageLoop();
    EXPECT_EQ(listener.code, PresetListContent::closed);
    EXPECT_EQ(listener.value, 0);
    EXPECT_EQ(listener.messages, 2);
}

TEST(PresetListContent, OpeningReplacesTheListenerAndCloseForgetsTheEntriesAndUnpins)
{
    PresetListContent list;
    ResultListener first(list), second(list);
    list.openWithNames(first.callbacks(), {"A1"}, {"Clean"}, 5, {}, PresetListContent::chooseFileEntry, false, {});
    EXPECT_EQ(list.getCurrentEntryId(), 0) << "an id beyond the entries marks the first";
    EXPECT_TRUE(list.isPinned()) << "a file's entries are picked one after another";
    EXPECT_EQ(list.getMode(), PresetListContent::chooseFileEntry);

    // Opened again without a close in between. The choice that follows must reach the second
    // listener alone.
    list.openWithNames(second.callbacks(), {"A1"}, {"Clean"}, 0, {}, PresetListContent::choose, true, {});
    list.chooseEntry(0);
    runMessageLoop();
    EXPECT_EQ(first.messages, 0);
    EXPECT_EQ(second.messages, 1);

    list.close();
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(list.isPinned());
    EXPECT_EQ(list.getNumEntries(), 0);
    list.cancel();
    runMessageLoop();
    EXPECT_EQ(second.messages, 1) << "a closed list has no listener";
}

TEST(PausedCommContent, AClickInvokesPauseCommunicationsThroughTheCommandManager)
{
    juce::ApplicationCommandManager commands;
    PauseTarget target;
    // Registering asks the target for its commands and their details. Naming it as the first
    // target makes the manager start its search there, so the test does not depend on keyboard
    // focus.
    commands.registerAllCommandsForTarget(&target);
    commands.setFirstCommandTarget(&target);

    PausedCommContent paused;
    paused.setBounds(0, 0, 100, 100);
    juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f},
                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &paused, &paused,
                           juce::Time::getCurrentTime(), {10.0f, 10.0f}, juce::Time::getCurrentTime(), 1, false);
    paused.mouseDown(press);
    EXPECT_TRUE(target.performed.isEmpty()) << "carried out after the click's handler";
    runMessageLoop();
    ASSERT_EQ(target.performed.size(), 0) << "no manager given yet";

    paused.setCommandManager(&commands);
    // One press and one space after the manager is set give two entries. The earlier press adds
    // none, so it was not kept for later.
    paused.mouseDown(press);
    EXPECT_TRUE(paused.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    runMessageLoop();
    EXPECT_EQ(target.performed, juce::Array<juce::CommandID>({1404, 1404}));
    // The target is declared after the manager and is destroyed before it, so the manager's
    // pointer to it is cleared first.
    commands.setFirstCommandTarget(nullptr);
}

TEST(SequencerContent, ThePauseStateChangeDisablesEveryControlButTheLabels)
{
    SequencerContent sequencer;
    juce::Slider stage;
    juce::Label caption;
    sequencer.getControls().add(&stage);
    sequencer.getControls().add(&caption);

    sequencer.communicationPaused(true);
    EXPECT_FALSE(stage.isEnabled());
    EXPECT_TRUE(caption.isEnabled());
    // Resuming has to undo the disabling, not merely leave later controls alone.
    sequencer.communicationPaused(false);
    EXPECT_TRUE(stage.isEnabled());
}

TEST(GenericDialogContent, WithoutASkinnedLookTheBoxHasNoButtonLinkOrIconAndItsOwnFill)
{
    GenericDialogContent box{GenericDialogStyle()};
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(0, 0, 390, 245));
    box.setLink("Visit us", "https://example.org/");
    EXPECT_EQ(box.getLink(), nullptr);
    EXPECT_EQ(box.getLinkText(), "Visit us");
    box.setIconKind(GenericDialogContent::iconWarning);
    // Laid out after the icon kind is set, so the empty rectangle is the outcome of a layout that
    // knew about the warning icon.
    box.layout();
    EXPECT_TRUE(box.getIconRect().isEmpty());

    const auto image = box.createComponentSnapshot(box.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), GenericDialogContent::unskinnedBackground);
}

TEST(TunerContent, ShowingAndHidingSwitchTheUnitsTunerOnItsChannelAndFinishedMessagesAreRetired)
{
    RequestRig rig;
    TunerContent tuner;
    tuner.setMidiProcessing(rig.engine.get());

    OverlayLog log(tuner);
    tuner.show(3);
    EXPECT_EQ(log.take(), std::vector<std::string>{"shown"});
    tuner.hide();
    EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
    // One message for showing and one for hiding are still held, as nothing has polled yet.
    EXPECT_EQ(tuner.getOutgoingCount(), 2u);

    rig.tickUntil(
        [&]
        {
            // Polling is what drops the finished messages. Ticking the rig without it would leave
            // the count at 2.
            tuner.pollTunerData();
            return tuner.getOutgoingCount() == 0;
        },
        100);
    EXPECT_EQ(tuner.getOutgoingCount(), 0u);

    std::vector<std::vector<uint8_t>> controlChanges;
    // Held until the end of the test, since the list of sent messages is shared with the rig.
    const juce::ScopedLock sl(rig.sentLock);
    // Keeps control changes on whichever channel, so one sent on a wrong channel would show up in
    // the comparison. Channel 3 is 2 on the wire, hence 0xB0 + 2 = 0xB2.
    for (const auto& m : rig.sent)
        if (! m.empty() && (m[0] & 0xF0) == 0xB0)
            controlChanges.push_back(m);
    const std::vector<std::vector<uint8_t>> expected{{0xB2, 0x0F, 0x7F}, {0xB2, 0x0F, 0x01}};
    EXPECT_EQ(controlChanges, expected);
}

// A name misspelt in a dialog's table leaves the skin's widget unbuilt and
// shows up here as unknown.
TEST(DialogSkins, TheBuiltInSkinNamesOnlyWidgetsTheDialogsKnow)
{
    // Each entry builds its dialog as a temporary and returns the report's lines by value, so the
    // text outlives the dialog.
    const std::pair<const char*, std::function<juce::StringArray()>> dialogs[] = {
        {"name prompt", [] { return BlockLibNameDialog(&builtInSkin()).getSkinReport().lines(); }},
        {"preset list", [] { return PresetListContent(&builtInSkin()).getSkinReport().lines(); }},
        {"cab set-up", [] { return CabEasySetupDlg(&builtInSkin()).getSkinReport().lines(); }},
        {"preferences", [] { return PreferencesRig().dialog->getSkinReport().lines(); }},
    };
    for (const auto& [name, reportOf] : dialogs)
        EXPECT_EQ(reportOf().joinIntoString("; "), "") << name;
}
