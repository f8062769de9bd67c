// The whole editor window with the built-in skin, connected to the simulated
// unit, photographed from the X server at its design width and at twice it.

#include "DefinitionsCacheSeed.h"
#include "PaneSkin.h"
#include "RepaintCounter.h"
#include "ScreenGrab.h"
#include "TestSupport.h"
#include "app/MainAppWindow.h"
#include "app/ShellRig.h"
#include "app/SimulatedUnitPorts.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/MidiPortProvider.h"
#include "midi/MidiProcessing.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "widgets/MorvikFxMeter.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSLabelComponent.h"

#include <gtest/gtest.h>

namespace
{
// The archive the build packs beside the test programs.
juce::File builtInArchive()
{
    // Two folders up from the test program, then into "tools". This has to follow the layout of
    // the build folder.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("tools/resources.zip");
}

// Compares red, green and blue one by one and ignores alpha. With the default tolerance, 0x20 and
// 0x26 still match and 0x27 does not.
bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Keeps every notification code in the order of arrival. The cast is unchecked, so it may only be
// registered with a PresetManager.
struct CodeRecorder : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster* source) override
    {
        int32_t code = 0;
        bool changed = false, busy = false;
        static_cast<PresetManager*>(source)->getNotification(code, changed, busy);
        codes.add(code);
    }
    juce::Array<int32_t> codes;
};
} // namespace

// The content gets the request engine's singleton as the application hands
// it over; the singletons live once per process, so this runs in the
// program's own process.
TEST(WholeProgram, ARequestNotificationReachesTheCommandTargetBeforeTheStrip)
{
    auto* manager = PresetManager::getInstance();
    ASSERT_NE(manager, nullptr);
    PaneSkin skin(PaneSkin::strip());
    // Notes whether the strip's controls were still enabled when the target was called. The begin
    // code posted below disables them, so a strip that had heard it first would show up here as
    // false.
    struct Target : RequestEventListener
    {
        void requestEvent(const RequestEvent&) override
        {
            calls++;
            stripEnabledAtCall = strip->areControlsEnabled();
        }
        ControlUnitContent* strip = nullptr;
        bool stripEnabledAtCall = false;
        int calls = 0;
    } target;
    {
        EditorServices services;
        services.presetManager = manager;
        services.mirror = &manager->getMirrorView();
        Kr5ContentComponent content(nullptr, 1024, 647, nullptr, &target, &skin.skin, services);
        // Set only now because the content takes the target in its constructor and creates the
        // strip itself. No notification may be delivered before this line.
        target.strip = content.getControlUnit();
        manager->postNotification(24, false, false); // "Save Preset" begins
        ASSERT_TRUE(manager->deliverNotification());
        EXPECT_EQ(target.calls, 1);
        EXPECT_TRUE(target.stripEnabledAtCall) << "the strip had not heard it yet";
        EXPECT_FALSE(content.getControlUnit()->areControlsEnabled()) << "and then it did";
    }
    // The content was destroyed at the end of the block above, and the strip pointer in the target
    // with it. The count staying at 1 shows that the singleton no longer calls the target.
    manager->postNotification(25, false, false);
    manager->deliverNotification();
    EXPECT_EQ(target.calls, 1) << "every registration goes with the content";
}

TEST(WholeProgram, TheConnectedWindowAtOneAndTwiceItsDesignWidth)
{
    const auto archive = builtInArchive();
    if (! archive.existsAsFile())
        GTEST_SKIP() << "no built-in archive at " << archive.getFullPathName();

    FakeClock clock;
    // Set up before the shell, so the simulated ports are already there when the application
    // starts.
    SimulatedUnitPorts sim(std::make_shared<VirtualMidiPortProvider>());
    ShellRig shell;
    ASSERT_TRUE(archive.loadFileAsData(shell.bytes));
    ASSERT_TRUE(shell.shell->initialise(shell.bytes.getData(), shell.bytes.getSize()));
    auto* window = shell.shell->getMainWindow();
    auto* manager = PresetManager::getInstance();
    auto* engine = MidiProcessing::getInstance();
    CodeRecorder recorder;
    manager->addChangeListener(&recorder);
    auto* settings = Kr5GlobalConfiguration::getInstance();
    // The ports the test connects through, as the user picks them.
    settings->midiIn = SimulatedUnitPorts::portName;
    settings->midiOut = SimulatedUnitPorts::portName;
    // A unit met before: its definitions come from the cache, not the unit.
    const auto unit = SimulatedUnit::defaultConfig();
    ASSERT_TRUE(seedDefinitionsCache(settings->effectDefsDir, unit.model, unit.firmwareMajor, unit.firmwareMinor));

    const auto loaded = endCodeOf(requestLoadPreset);
    // One round of the program by hand: the window's timer, the engine's, a short real pause for
    // work on other threads, then 10 ms on the fake clock. The limit of 3000 rounds below is thus
    // 30 seconds of program time.
    const auto tick = [&]
    {
        window->timerCallback();
        engine->timerCallback();
        juce::Thread::sleep(2);
        clock.advance(10);
    };
    repeatUntil([&] { return recorder.codes.contains(loaded); }, tick, 3000);
    ASSERT_TRUE(recorder.codes.contains(loaded));

    auto* content = window->getContent();
    {
        // The lamps go dark, then a quiet second asks for no paint at all.
        auto& counter = RepaintCounter::install(*content);
        // The condition is never true, so this simply runs 50 rounds, or 500 ms, well past the 101
        // ms a lamp needs to go dark. Only then is the counter reset, and the next 100 rounds make
        // up the quiet second.
        repeatUntil([] { return false; }, tick, 50);
        counter.repaints = 0;
        repeatUntil([] { return false; }, tick, 100);
        EXPECT_EQ(counter.repaints, 0) << "an idle second repaints nothing";
        // Removes the counter from the component, so it must not be used after this line.
        content->setCachedComponentImage(nullptr);
    }
    auto* strip = content->getControlUnit();
    int16_t number = 0, scene = 0;
    ASSERT_TRUE(manager->getPresetNumber(number, scene));
    EXPECT_TRUE(strip->getPresetNameField()->getText().isNotEmpty());
    // A bank letter and one digit, as in "C3".
    EXPECT_EQ(strip->getPresetNumberField()->getText().length(), 2);
    EXPECT_TRUE(strip->getFirmwareLabel()->getText().contains(" - FW "));
    EXPECT_TRUE(strip->areControlsEnabled()) << "the connect sequence's ends enable the strip";
    ASSERT_NE(strip->getSceneButton(scene), nullptr);
    EXPECT_TRUE(strip->getSceneButton(scene)->getToggleState());

    // A known load and a lit lamp for the probes.
    {
        // The load is shared state behind this lock. The block ends before the display is updated,
        // so the lock is not held during that call.
        const juce::ScopedLock lock(manager->cpuLock);
        manager->cpuLoad = 40;
    }
    strip->updateCpuDisplay();
    // The clock is not advanced from here on, so the off time cannot be reached and the lamp stays
    // lit for both pictures.
    strip->flashMidiInLed(true);

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    window->setTopLeftPosition(0, 0);

    for (int zoom : {1, 2})
    {
        SCOPED_TRACE(zoom);
        const auto border = window->getBorderThickness();
        // Border and title bar are added to the scaled size, so that the content itself gets
        // exactly 1024 by 647 times the zoom; the probes rely on that.
        window->setSize(1024 * zoom + border.getLeftAndRight(),
                        647 * zoom + window->getTitleBarHeight() + border.getTopAndBottom());
        ASSERT_EQ(content->getWidth(), 1024 * zoom);
        EXPECT_DOUBLE_EQ(strip->getScaleFactor(), (double) zoom);

        const auto origin = content->getScreenPosition();
        // Turns a point of the design into a pixel on the screen. All the positions below are
        // design units, so the same probes serve both sizes.
        auto at = [&](juce::Point<int> design) { return origin + design * zoom; };
        const auto meter = strip->getCpuMeter()->getBounds();
        // Where the fill ends at the load of 40 set above; a meter 50 wide would end its fill 20
        // from the left.
        const int fillEdge = meter.getX() + meter.getWidth() * 40 / 100;
        const auto sceneButton = strip->getSceneButton(scene)->getBounds();
        const auto led = strip->getMidiInLed()->getBounds().getCentre();

        const auto file = folder.getChildFile("editor-" + juce::String(1024 * zoom) + ".png");
        juce::Image shot;
        // The window needs time to be drawn and shown. The loop runs messages for 150 ms at a
        // time, up to 20 times, and stops once the strip's background can be seen at the probe
        // point.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(150);
            shot = grabScreen(file);
            const auto p = at({150, 100});
            if (shot.isValid() && near(shot.getPixelAt(p.x, p.y), juce::Colour(0xFF202226)))
                break;
        }
        ASSERT_TRUE(shot.isValid());
        auto pixel = [&](juce::Point<int> design)
        {
            const auto p = at(design);
            return shot.getPixelAt(p.x, p.y);
        };
        EXPECT_TRUE(near(pixel({150, 100}), juce::Colour(0xFF202226))) << "strip background";
        EXPECT_TRUE(near(pixel(led), juce::Colour(0xFF3DDC84), 24)) << "lit MIDI-in lamp " << pixel(led).toString();
        EXPECT_TRUE(near(pixel(sceneButton.getPosition() + juce::Point<int>(5, 4)), juce::Colour(0xFFFFBC00), 24))
            << "the current scene's button";
        // A little to each side of the edge and not on it, where rounding at the two sizes could
        // decide the colour.
        const auto filled = pixel({fillEdge - 2, meter.getCentreY()});
        const auto empty = pixel({fillEdge + 3, meter.getCentreY()});
        EXPECT_GT(filled.getGreen(), 120) << "inside the CPU fill " << filled.toString();
        EXPECT_LT(empty.getGreen(), 40) << "past the CPU fill " << empty.toString();
        EXPECT_TRUE(near(pixel({900, 367 + 200}), juce::Colour(0xFF202226))) << "effect page background";
    }

    // The recorder is local and the manager is a singleton that outlives it, so it has to be
    // removed before the test ends.
    manager->removeChangeListener(&recorder);
    shell.shell->shutdown();
}
