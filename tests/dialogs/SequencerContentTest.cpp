/*
 * Checks the step sequencer dialog from the building of its controls to the value that arrives in
 * a simulated unit. A build lays the controls out in a fixed order, 32 stage sliders, their 32
 * value boxes and four others, and the tests index into that order. A slider's report goes through
 * the callback that the opener attached, then to the request engine and on to the unit. Closing
 * deletes the controls, so pointers to them are good only until the next close or build.
 */
#include "../editor/EffectPagesRig.h"
#include "OverlayLog.h"
#include "dialogs/SequencerContent.h"
#include "requests/RequestRig.h"
#include "skin/SkinValues.h"
#include "widgets/QVSSliderComponent.h"

#include <gtest/gtest.h>

namespace
{
// The block id that the dialog's controls carry. Asking the dialog with another block id, such as
// 110, finds no controls.
constexpr int16_t controllers = 141;

// The sequencer over the built-in layouts and skin; the request engine and
// the simulated unit behind it.
struct SequencerRig
{
    SequencerRig()
    {
        // The services are borrowed pointers to objects that this rig owns, so they must be filled
        // in before the dialog is made from them and must outlive it.
        services.presetManager = rig.manager.get();
        services.mirror = &rig.manager->getMirrorView();
        services.effects = &rig.effects;
        services.layouts = layouts.get();
        services.controls = Kr5ControlManager::getInstance();
        services.skin = &builtInSkin();
        sequencer = std::make_unique<SequencerContent>(&builtInSkin(), services);
        sequencer->setBounds(0, 0, 1024, 647);
    }
    // Takes the dialog down first, while the manager, layouts and effects that it refers to still
    // exist.
    ~SequencerRig() { sequencer.reset(); }

    juce::Array<QVSEffectParam*> controlsOf(int16_t param) const
    {
        juce::Array<QVSEffectParam*> out;
        // The dialog appends the controls that show the parameter to out; -1 stands for all
        // parameters. A stage yields two, its slider and then its value box.
        sequencer->updateParamValue(controllers, param, out);
        return out;
    }

    // Declared first so that the control manager exists before the constructor asks for its
    // instance, and is destroyed last.
    ControlManagerInstance controlManager;
    RequestRig rig;
    std::unique_ptr<Kr5EffectLayoutManager> layouts = builtInLayouts();
    EditorServices services;
    std::unique_ptr<SequencerContent> sequencer;
};

// An opener that counts what its controls report.
struct CountingListener
{
    // The callbacks hold a pointer to this listener, so a control must not report once the
    // listener is gone.
    SequencerContent::ConnectControl connector()
    {
        return [this](juce::Component& control, std::function<void()> overlayFirst)
        {
            // A component that is not a parameter widget has no event to listen to and is passed
            // by.
            if (auto* widget = dynamic_cast<QVSEffectParam*>(&control))
                widget->setEventCallback(
                    [this, overlayFirst](QVSEffectParam::Event)
                    {
                        // The dialog's own handling of the event runs before the opener's. It is
                        // called unchecked, so the dialog has to supply a function.
                        overlayFirst();
                        ++heard;
                    });
        };
    }
    int heard = 0;
};
} // namespace

// Both the order of the controls and their positions are checked, since the other tests rely on
// index i for a stage's slider and 32 + i for its box.
TEST(SequencerContent, TheTwoTemplatesBecomeThirtyTwoStagesEachPlacedByTheSkin)
{
    SequencerRig s;
    OverlayLog log(*s.sequencer);
    // A null connector is allowed: the controls are built without an opener listening to them.
    s.sequencer->buildControls(nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{"shown"});
    ASSERT_EQ(s.sequencer->getControls().size(), 68);

    auto all = s.controlsOf(-1);
    ASSERT_EQ(all.size(), 68);
    // The stage ids are not one run: stages 1 to 16 use 37 to 52 and stages 17 to 32 use 55 to 70.
    // Stage 17 is therefore 55, not 53, and computing an id as 37 + i fails from there on; 54, for
    // one, belongs to the run control.
    const int expectedIds[] = {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
                               55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    const auto& q = s.sequencer->getPlacement();
    for (int i = 0; i < 32; ++i)
    {
        SCOPED_TRACE(i);
        auto* slider = all[i];
        auto* readout = all[32 + i];
        EXPECT_EQ(slider->getParameterId(), expectedIds[i]);
        EXPECT_EQ(readout->getParameterId(), expectedIds[i]);
        EXPECT_EQ(slider->getBlockId(), controllers);
        EXPECT_EQ(slider->getDisplayName(), juce::String(i + 1)) << "its caption";
        // Sliders stand in one row, a fixed step apart. The boxes form two rows that alternate by
        // stage, so a box's column is i / 2: i = 5 is column 2 of the odd row, and i = 4 is column
        // 2 of the even row.
        const juce::Point<int> sliderAt(q.sliderXOffset * i + q.sliderPositionX, q.sliderPositionY);
        const juce::Point<int> readoutAt =
            i % 2 == 0 ? juce::Point<int>(q.fieldXOffset * (i / 2) + q.fieldEvenPositionX, q.fieldEvenPositionY)
                       : juce::Point<int>(q.fieldXOffset * (i / 2) + q.fieldOddPositionX, q.fieldOddPositionY);
        EXPECT_EQ(ParamControlUtilities::componentOf(slider)->getPosition(), sliderAt);
        EXPECT_EQ(ParamControlUtilities::componentOf(readout)->getPosition(), readoutAt);
    }
    // The positions above are compared with the placement the dialog itself reports. This literal
    // ties that placement to the skin, so a placement that was not read could not pass unnoticed.
    EXPECT_EQ(q.sliderPositionX, 32) << "the shipped placement";
    const int others[] = {34, 35, 54, 36}; // rate, tempo, run, stages
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(all[64 + k]->getParameterId(), others[k]);

    // Id 40 is the fourth stage, 37 + 3, hence index 3 for the slider and 3 + 32 = 35 for its
    // value box.
    const auto stage4 = s.controlsOf(40);
    ASSERT_EQ(stage4.size(), 2);
    EXPECT_EQ(stage4[0], all[3]);
    EXPECT_EQ(stage4[1], all[35]);
    // The parameter id alone is not enough: with a different block, neither -1 nor the valid id 40
    // may match.
    juce::Array<QVSEffectParam*> none;
    s.sequencer->updateParamValue(110, -1, none);
    s.sequencer->updateParamValue(110, 40, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(SequencerContent, ABuildOnTheOpenDialogReplacesItsControls)
{
    SequencerRig s;
    s.sequencer->buildControls(nullptr);
    // Built again without closing in between. The old controls have to be removed first, otherwise
    // the counts would come to 136.
    s.sequencer->buildControls(nullptr);
    EXPECT_EQ(s.sequencer->getControls().size(), 68);
    EXPECT_EQ(s.controlsOf(-1).size(), 68);
    EXPECT_EQ(s.sequencer->getNumChildComponents(), 68 + 1) << "and the Close button";
}

TEST(SequencerContent, PauseDisablesEveryControlAndResumeEnablesThem)
{
    SequencerRig s;
    s.sequencer->buildControls(nullptr);
    // Pausing and resuming act on the same set of controls, so one that the resume misses shows up
    // as still disabled in the second loop.
    s.sequencer->communicationPaused(true);
    for (auto* c : s.sequencer->getControls())
        EXPECT_FALSE(c->isEnabled());
    s.sequencer->communicationPaused(false);
    for (auto* c : s.sequencer->getControls())
        EXPECT_TRUE(c->isEnabled());
}

TEST(SequencerContent, CloseTakesTheListenersAndDeletesTheControls)
{
    SequencerRig s;
    CountingListener owner;
    OverlayLog log(*s.sequencer);
    s.sequencer->buildControls(owner.connector());
    log.take();
    // Use this pointer only before the loop below, as the first close deletes the control behind
    // it.
    auto* stage = s.controlsOf(40)[0];
    stage->notify(QVSEffectParam::eventValueChanged, true, 0);
    EXPECT_EQ(owner.heard, 1);

    // Escape and a direct close() must leave the same state behind. The controls are rebuilt at
    // the end of a round, so the second round closes a full dialog too and not one that is already
    // empty.
    for (auto key : {true, false})
    {
        SCOPED_TRACE(key);
        if (key)
            s.sequencer->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            s.sequencer->close();
        EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
        EXPECT_FALSE(s.sequencer->isVisible());
        EXPECT_TRUE(s.sequencer->getControls().isEmpty());
        EXPECT_TRUE(s.controlsOf(-1).isEmpty());
        // The child that remains is the Close button, which belongs to the dialog and not to a
        // build.
        EXPECT_EQ(s.sequencer->getNumChildComponents(), 1);
        s.sequencer->buildControls(owner.connector());
        // Discards the report that the rebuild causes, so that the next round sees just its own
        // "closed".
        log.take();
    }
}

TEST(SequencerContent, MovingAStageSliderSetsTheParameterOnTheUnit)
{
    SequencerRig s;
    s.rig.connect();
    // The effect page stands behind the dialog as its opener: a control connected through it sends
    // its changes to the unit the way the page's own controls do.
    EffectEditorContent page(nullptr, &builtInSkin(), s.services);
    s.sequencer->buildControls([&page](juce::Component& control, std::function<void()> overlayFirst)
                               { page.connectOverlayControl(control, std::move(overlayFirst)); });
    auto* stage = s.controlsOf(40)[0];
    // Read first to pick a thumb position by which half of the 16-bit range the value is in, so
    // that the move leads to a different value. Without a change the final comparison would pass
    // even if nothing had been sent.
    const uint16_t before = s.rig.unit.getParamValue(controllers, 40);
    // The thumb moved to a new position; the slider gives its value.
    stage->setValue(0, before > 32767 ? 20 : 110, {});
    const uint16_t wanted = stage->getValue();
    ASSERT_NE(wanted, before);
    stage->notify(QVSEffectParam::eventValueChanged, true, 0);
    // The change is a request that takes time: it is active right after the event, and the unit
    // holds the new value once the manager is idle again.
    EXPECT_TRUE(s.rig.manager->isRequestActive(requestSetParam));
    s.rig.tickUntil([&] { return s.rig.manager->isIdle(); }, 500);
    EXPECT_EQ(s.rig.unit.getParamValue(controllers, 40), wanted);
    // The controls' callbacks refer to the page, which is destroyed before the rig. Closing here
    // deletes the controls while the page still exists.
    s.sequencer->close();
}

TEST(SequencerContent, AStageThumbIsDrawnWhereTheSliderPutsIt)
{
    SequencerRig s;
    s.sequencer->buildControls(nullptr);
    auto* stage = s.controlsOf(41)[0];
    stage->setValue(0, 100, {});
    auto* slider = dynamic_cast<QVSSliderComponent*>(stage);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->getThumb(), nullptr);
    // The thumb's bounds are relative to the slider. Adding the slider's position turns them into
    // dialog coordinates, the ones the snapshot uses.
    const auto thumb = slider->getThumb()->getBounds() + slider->getPosition();
    const auto shot = s.sequencer->createComponentSnapshot(s.sequencer->getLocalBounds());
    const auto picture = SkinValues::toImage("cc_seq_btn.png");
    ASSERT_TRUE(picture.isValid());
    // Compares one pixel of the snapshot with the same spot in the picture, measured from the
    // thumb's corner. This expects the picture to be drawn unscaled with its corner on the thumb's
    // corner.
    const auto centre = thumb.getCentre();
    EXPECT_EQ(shot.getPixelAt(centre.x, centre.y).getARGB(),
              picture.getPixelAt(centre.x - thumb.getX(), centre.y - thumb.getY()).getARGB());
}

TEST(SequencerContent, EachValueBoxSitsUnderItsStageAndNothingOverlapsAtEveryZoom)
{
    SequencerRig s;
    juce::Component window;
    // Twice the dialog's 1024 by 647, so the largest zoom of 2.0 still fits.
    window.setBounds(0, 0, 2048, 1294);
    window.addAndMakeVisible(*s.sequencer);
    s.sequencer->buildControls(nullptr);
    // Fetched once for all zoom levels, which relies on scaling transforming the existing controls
    // and not rebuilding them.
    const auto all = s.controlsOf(-1);
    ASSERT_EQ(all.size(), 68);

    for (const double zoom : {0.8, 1.0, 1.25, 1.5, 2.0})
    {
        SCOPED_TRACE(zoom);
        s.sequencer->setScaleFactor(zoom);
        s.sequencer->applyScale(true);
        // Where each control lands in the window, the dialog's zoom applied.
        const auto inWindow = [&](QVSEffectParam* p, juce::Rectangle<int> area = {})
        {
            auto* c = ParamControlUtilities::componentOf(p);
            return window.getLocalArea(c, (area.isEmpty() ? c->getLocalBounds() : area).toFloat());
        };
        const auto frame = window.getLocalArea(s.sequencer.get(), s.sequencer->getLocalBounds().toFloat());
        for (int i = 0; i < 32; ++i)
        {
            SCOPED_TRACE(i);
            const auto slider = inWindow(all[i]);
            // The stage's number is the caption across the slider's top.
            const auto number = inWindow(all[i], {0, 0, ParamControlUtilities::componentOf(all[i])->getWidth(), 14});
            const auto box = inWindow(all[32 + i]);
            // The small allowance absorbs rounding in the scaled coordinates. The centring below
            // may be off by one unscaled pixel, which is 1.5 window pixels at a zoom of 1.5.
            EXPECT_GE(box.getY(), slider.getBottom() - 0.01f) << "under its stage";
            EXPECT_GT(box.getY(), number.getBottom());
            EXPECT_NEAR(box.getCentreX(), slider.getCentreX(), 1.0 * zoom) << "centred on its stage";
            EXPECT_TRUE(frame.contains(box));
        }
        // Starting b at a + 1 compares each pair once and keeps a control from being tested
        // against itself.
        for (int a = 0; a < all.size(); ++a)
            for (int b = a + 1; b < all.size(); ++b)
                EXPECT_FALSE(inWindow(all[a]).intersects(inWindow(all[b])))
                    << all[a]->getDisplayName() << " (" << a << ") and " << all[b]->getDisplayName() << " (" << b
                    << ")";
    }
    s.sequencer->close();
    // The window does not own the dialog, the rig does, so it is detached before the window goes.
    window.removeChildComponent(s.sequencer.get());
}
