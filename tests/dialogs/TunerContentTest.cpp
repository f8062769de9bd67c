/*
 * Tests the tuner overlay over a request engine and a simulated unit: the messages that switch the
 * unit's tuner, the readings that come back and how they are drawn. Showing and hiding put
 * messages into the engine's queue, engine turns send them, and polling the tuner retires sent
 * ones and picks up readings. The engine moves only when a test steps it, so the states in between
 * can be checked. The last tests turn to skinless overlays and to the ways of leaving.
 */
#include "../editor/GridRig.h"
#include "OverlayLog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "requests/RequestRig.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSDrawableButton.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the sent messages whose status byte has the high half 0xB0, a control change on one of the
// 16 channels; 0xB9 & 0xF0 gives 0xB0. Empty messages are ruled out before their first byte is
// read.
std::vector<std::vector<uint8_t>> controlChangesSent(RequestRig& rig)
{
    std::vector<std::vector<uint8_t>> out;
    // The list of sent messages is shared, so the lock is held for the whole copy and the caller
    // gets a copy of its own.
    const juce::ScopedLock sl(rig.sentLock);
    for (const auto& m : rig.sent)
        if (! m.empty() && (m[0] & 0xF0) == 0xB0)
            out.push_back(m);
    return out;
}

// The tuner over the rig's engine, not yet stepped: what it submits waits in
// the engine's queue until the test runs a turn.
struct TunerRig
{
    TunerRig()
    {
        tuner = std::make_unique<TunerContent>(&builtInSkin());
        // The tuner has to know the engine before show() or hide(), since that is where their
        // messages go.
        tuner->setMidiProcessing(rig.engine.get());
        tuner->setBounds(0, 0, 1024, 647);
    }
    void tick()
    {
        // Polls before stepping the engine, so what the engine does in this tick is seen by the
        // tuner at the next tick.
        tuner->pollTunerData();
        rig.tick();
    }
    // Declared ahead of the tuner so that it is destroyed after it: a tuner that goes away takes
    // its queued messages back from the engine, which must still be there.
    RequestRig rig;
    std::unique_ptr<TunerContent> tuner;
};

const juce::XmlElement& tunerSection()
{
    const auto* section = SkinValues::findSection(builtInSkin().getSkinRoot(), "TunerDialog");
    // An EXPECT, because ASSERT can only be used in functions that return void.
    EXPECT_NE(section, nullptr);
    return *section;
}
} // namespace

TEST(TunerContent, TheSwitchIsControllerFifteenOnTheChannelHeldToOneToSixteen)
{
    struct Case
    {
        int channel;
        uint8_t status;
    };
    // The channel is held to 1 to 16 and then added to 0xB0 less one: 10 gives 0xB9, 17 is held to
    // 16 and gives 0xBF, and both 0 and -3 are raised to 1 and give 0xB0.
    for (const auto& c : {Case{0, 0xB0}, Case{-3, 0xB0}, Case{1, 0xB0}, Case{10, 0xB9}, Case{16, 0xBF}, Case{17, 0xBF}})
    {
        SCOPED_TRACE(c.channel);
        TunerRig t;
        OverlayLog log(*t.tuner);
        t.tuner->show(c.channel);
        EXPECT_EQ(log.take(), std::vector<std::string>{"shown"});
        t.tuner->hide();
        EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
        t.rig.tickUntil([&] { return t.tuner->getOutgoingCount() == 0; }, 20);
        // The second byte is controller 15. Showing sends the value 0x7F and hiding sends 0x01, so
        // off is not zero, and the two must leave in the order of the calls.
        const std::vector<std::vector<uint8_t>> expected{{c.status, 0x0F, 0x7F}, {c.status, 0x0F, 0x01}};
        EXPECT_EQ(controlChangesSent(t.rig), expected);
    }
}

TEST(TunerContent, TheSimulatedUnitsTunerFollowsTheOverlay)
{
    TunerRig t;
    // The unit and the overlay use the same channel, as a control change is addressed to one
    // channel.
    t.rig.unit.setMidiChannel(5);
    t.tuner->show(5);
    t.tick();
    EXPECT_TRUE(t.rig.unit.isTunerOn());
    t.tuner->hide();
    t.tick();
    EXPECT_FALSE(t.rig.unit.isTunerOn());
}

// A message stays with the tuner until the engine is done with it, and getOutgoingCount() counts
// those not yet retired. Retiring looks at the oldest first, so one that is still queued keeps the
// newer ones waiting as well.
TEST(TunerContent, FinishedMessagesAreRetiredInOrderOnePerTickAndAQueuedOneHoldsBackTheNewer)
{
    TunerRig t;
    t.tuner->show(1);
    t.tuner->hide();
    t.tuner->show(1);
    ASSERT_EQ(t.tuner->getOutgoingCount(), 3u);

    // Nothing sent yet: the oldest is still queued in the engine.
    t.tuner->pollTunerData();
    EXPECT_EQ(t.tuner->getOutgoingCount(), 3u);

    // All three sent: one retired per tick.
    for (int i = 0; i < 4; ++i)
        t.rig.engine->runOneTurn();
    ASSERT_EQ(controlChangesSent(t.rig).size(), 3u);
    // The engine has sent all three by now, yet a poll retires just one, so the count falls 2, 1,
    // 0 over three polls.
    for (size_t left : {2u, 1u, 0u})
    {
        t.tuner->pollTunerData();
        EXPECT_EQ(t.tuner->getOutgoingCount(), left);
    }
}

TEST(TunerContent, ReadingsAreTakenOnlyWhileVisibleAndNotPaused)
{
    TunerRig t;
    t.rig.unit.setMidiChannel(1);
    t.tuner->show(1);
    t.tick();
    // Makes the overlay invisible without hide(), so no off message goes out and the unit's tuner
    // stays on. That is what lets the unit send a reading in the next line.
    t.tuner->setVisible(false);
    ASSERT_TRUE(t.rig.unit.sendTunerReading(3, 1, 70));
    // Two ticks leave time for the reading to reach the engine, so an empty text means it was not
    // taken and not that it was still on its way.
    t.tick();
    t.tick();
    EXPECT_TRUE(t.tuner->getNoteText().isEmpty()) << "hidden: the reading waits in the engine";

    t.tuner->setVisible(true);
    // The overlay is visible again before this tick, which leaves the pause as the one reason for
    // not taking the reading.
    t.rig.engine->setPaused(true);
    t.tick();
    EXPECT_TRUE(t.tuner->getNoteText().isEmpty()) << "paused: the reading still waits";

    t.rig.engine->setPaused(false);
    t.tick();
    // The reading sent while hidden was kept and not lost. Its note index 3 is "C" in a table that
    // starts at A, its string index 1 is shown as "2", and its cents come through unchanged.
    EXPECT_EQ(t.tuner->getNoteText(), "C");
    EXPECT_EQ(t.tuner->getStringText(), "2");
    EXPECT_EQ(t.tuner->getCents(), 70);
}

TEST(TunerContent, NoteAndStringTextsEndWithTheirTables)
{
    const char* notes[] = {"A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(TunerContent::noteTextOf(i), notes[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TunerContent::stringTextOf(i), juce::String(i + 1));
    // Both sides of the range are tried: 12 is the first index past the table and 127 the largest
    // a MIDI data byte can hold. An unknown index gives an empty text. The strings below work the
    // same way with 6.
    for (int i : {-1, 12, 127})
        EXPECT_TRUE(TunerContent::noteTextOf(i).isEmpty()) << i;
    for (int i : {-1, 6, 127})
        EXPECT_TRUE(TunerContent::stringTextOf(i).isEmpty()) << i;
}

// The value 63 is in tune and lights the box. Below it the bar number is 63 - cents, above it
// cents - 63, held to 50 on both sides: 14 is flat bar 49, while 13 and 0 are both flat bar 50.
TEST(TunerContent, TheCentMarkAndMarkersFollowThePitchAcrossTheRange)
{
    const WidgetAttributes a(tunerSection());
    const auto box = a.rectangle("centerBoxBounds");
    const int gap = a.integer("xSpacingBetweenCents"), w = a.integer("centWidth"), h = a.integer("centHeight"),
              y = a.integer("centY");
    // With a width of zero the expected bars would be empty rectangles and the comparisons would
    // mean little.
    ASSERT_GT(w, 0);
    TunerContent tuner(&builtInSkin());
    const auto& g = tuner.getGeometry();

    // Bars to the left count back from the box's left edge, bars to the right
    // on from its right edge, one gap between neighbours and next to the box.
    auto flatBar = [&](int n) { return juce::Rectangle<int>(box.getX() - n * (w + gap), y, w, h); };
    auto sharpBar = [&](int n) { return juce::Rectangle<int>(box.getRight() + gap + (n - 1) * (w + gap), y, w, h); };
    struct Case
    {
        int cents;
        juce::Rectangle<int> bar;
        bool flat, sharp;
    };
    // The two markers overlap around the centre: the flat one is on up to 65 and the sharp one
    // from 61, so from 61 to 65 both are lit. At 60 and 66 just one is left, showing the
    // direction.
    const Case cases[] = {
        {0, flatBar(50), true, false},
        {13, flatBar(50), true, false},
        {14, flatBar(49), true, false},
        {60, flatBar(3), true, false},
        {61, flatBar(2), true, true},
        {62, flatBar(1), true, true},
        {63, box, true, true},
        {64, sharpBar(1), true, true},
        {65, sharpBar(2), true, true},
        {66, sharpBar(3), false, true},
        {112, sharpBar(49), false, true},
        {113, sharpBar(50), false, true},
        {127, sharpBar(50), false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cents);
        const auto m = TunerContent::marksFor(c.cents, g);
        EXPECT_EQ(m.bar, c.bar);
        EXPECT_EQ(m.inTune, c.cents == 63);
        EXPECT_EQ(m.flatMarker, c.flat);
        EXPECT_EQ(m.sharpMarker, c.sharp);
    }
    EXPECT_EQ(flatBar(1).getRight() + gap, box.getX()) << "the gap next to the box";
}

TEST(TunerContent, InTuneTheCentreBoxLightsAndFlatOneBarDoes)
{
    TunerContent tuner(&builtInSkin());
    tuner.setBounds(0, 0, 1024, 647);
    tuner.setVisible(true);
    // The expected places and colours are read from the skin section directly, not from the tuner,
    // so an attribute that the tuner misread would show up here.
    const WidgetAttributes a(tunerSection());
    const auto box = a.rectangle("centerBoxBounds");

    tuner.setCents(63);
    auto shot = tuner.createComponentSnapshot(tuner.getLocalBounds());
    EXPECT_EQ(shot.getPixelAt(box.getCentreX(), box.getCentreY()).getARGB(), a.hexColour("centerBoxColor"));

    // 40 lies 23 below the centre, so the 23rd bar to the left lights up. The centre box must have
    // lost its colour again, since a single mark is lit at a time.
    tuner.setCents(40);
    const auto bar = TunerContent::marksFor(40, tuner.getGeometry()).bar;
    shot = tuner.createComponentSnapshot(tuner.getLocalBounds());
    EXPECT_EQ(shot.getPixelAt(bar.getCentreX(), bar.getCentreY()).getARGB(), a.hexColour("centColor"));
    EXPECT_NE(shot.getPixelAt(box.getCentreX(), box.getCentreY()).getARGB(), a.hexColour("centerBoxColor"));
}

TEST(TunerContent, MessagesStillQueuedWhenTheTunerGoesAreTakenBackAndDeleted)
{
    TunerRig t;
    t.tuner->show(1);
    t.tuner->hide();
    // No engine turn has run, so the on and off messages are both still waiting when the tuner is
    // destroyed.
    ASSERT_EQ(t.rig.engine->getQueuedCount(), 2);
    t.tuner.reset();
    EXPECT_EQ(t.rig.engine->getQueuedCount(), 0) << "nothing left for the engine to send from freed memory";
    // The turns after the tuner is gone would send anything left behind, so an empty list confirms
    // that the queue no longer refers to its messages.
    for (int i = 0; i < 3; ++i)
        t.rig.engine->runOneTurn();
    EXPECT_TRUE(controlChangesSent(t.rig).empty());
}

TEST(TunerContent, WithoutTheirSkinSectionsTheLiveOverlaysStillShowAFrameATitleAndAWayBack)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<SkinnedOverlay>()> make;
    };
    // Built with their default arguments, so the overlays get no skin and have to fall back on a
    // frame and title of their own.
    const Case cases[] = {
        {"tuner", [] { return std::make_unique<TunerContent>(); }},
        {"modifier", [] { return std::make_unique<ModifierDlgContent>(); }},
        {"sequencer", [] { return std::make_unique<SequencerContent>(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto overlay = c.make();
        overlay->setBounds(0, 0, 1024, 647);
        overlay->openOverlay({});
        ASSERT_TRUE(overlay->isVisible());
        const auto shot = overlay->createComponentSnapshot(overlay->getLocalBounds());
        // Counts the bright pixels in the top 40 rows, where the title goes. The bound of 20 is
        // low, so the check does not depend on the exact font or text.
        int bright = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                bright += shot.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT(bright, 20) << "the title is drawn";
        EXPECT_TRUE(overlay->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        // These overlays hide themselves on Escape, even though the callbacks they were opened
        // with are empty.
        EXPECT_FALSE(overlay->isVisible());
    }
}

TEST(TunerContent, APressOutsideTheFrameOrOnCloseLeavesAndOneInsideDoesNot)
{
    TunerContent tuner(&builtInSkin());
    tuner.setBounds(0, 0, 1024, 647);
    OverlayLog log(tuner);
    auto pressAt = [&](juce::Point<int> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto p = at.toFloat();
        // Calls the handler directly with a position in the tuner's own coordinates and no
        // modifiers or buttons set; where the press lands is what decides.
        tuner.mouseDown(juce::MouseEvent(source, p, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &tuner, &tuner, now, p, now, 1, false));
    };
    const auto frame = tuner.getFrameBounds();
    ASSERT_FALSE(frame.isEmpty());
    struct Case
    {
        juce::Point<int> at;
        bool leaves;
    };
    // A rectangle includes its top left corner but not its bottom right one, which lies just past
    // the last pixel. The first therefore counts as a press inside and the second as one outside.
    for (const auto& c : {Case{frame.getCentre(), false}, Case{frame.getTopLeft(), false},
                          Case{frame.getBottomRight(), true}, Case{{5, 5}, true}})
    {
        SCOPED_TRACE(c.at.toString());
        // Shown again for each case because the one before may have closed it. The take() after it
        // drops the reports of the opening.
        tuner.show(1);
        log.take();
        pressAt(c.at);
        EXPECT_EQ(! tuner.isVisible(), c.leaves);
        EXPECT_EQ(log.take(), c.leaves ? std::vector<std::string>{"closed"} : std::vector<std::string>{});
    }
    tuner.show(1);
    ASSERT_NE(tuner.getCloseButton(), nullptr);
    // triggerClick() posts the click as a message and returns at once, so the message loop has to
    // run before the tuner can be hidden.
    tuner.getCloseButton()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(tuner.isVisible());
}
