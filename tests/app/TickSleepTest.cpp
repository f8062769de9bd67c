#include "WindowRig.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"
#include "requests/EditorTick.h"

#include <gtest/gtest.h>

namespace
{
// The message loop for about ms, the replaced clock keeping pace with it;
// stops early once until holds.
void runLoop(WindowRig& rig, int ms, const std::function<bool()>& until = {})
{
    for (int t = 0; t < ms && ! (until && until()); t += 10)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        rig.clock.advance(10);
    }
}

int tickCount(WindowRig& rig)
{
    return rig.window->getEditorTick().getTickCount();
}

// Connected, nothing running, the LEDs dark: the window's tick asleep.
void connectAndSettle(WindowRig& rig)
{
    rig.connect();
    rig.tickUntil([&] { return rig.window->isTickAsleep(); }, 100);
    ASSERT_TRUE(rig.window->isTickAsleep());
}

void click(juce::Component& window)
{
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at(40.0f, 10.0f);
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                           time + 1);
}
} // namespace

TEST(TickSleep, AnIdleWindowRunsNoTickUntilSysExFromTheUnitWakesItAndSleepsAgainAfter)
{
    WindowRig rig;
    connectAndSettle(rig);
    // The engine's news of the last ticks is heard first.
    runLoop(rig, 100);
    ASSERT_TRUE(rig.window->isTickAsleep());
    const int before = tickCount(rig);
    runLoop(rig, 300);
    EXPECT_EQ(tickCount(rig), before);
    EXPECT_TRUE(rig.window->isTickAsleep());

    rig.fromUnit(SYSEX_TEMPO);
    runLoop(rig, 300, [&] { return tickCount(rig) > before; });
    EXPECT_GT(tickCount(rig), before);
    // The tempo LED lit by the beat goes dark, then nothing is left to do.
    runLoop(rig, 1000, [&] { return rig.window->isTickAsleep(); });
    EXPECT_TRUE(rig.window->isTickAsleep());
}

TEST(TickSleep, AClickAStartedRequestOrAPauseWakesTheTickAtOnce)
{
    struct Source
    {
        const char* what;
        std::function<void(WindowRig&)> bring;
    };
    const Source sources[] = {
        {"a click in the window", [](WindowRig& r) { click(*r.window); }},
        {"a started request", [](WindowRig& r) { r.manager->startQueryBlockStates(); }},
        {"a pause asked for", [](WindowRig& r) { r.window->requestPauseToggle(); }},
    };
    WindowRig rig;
    connectAndSettle(rig);
    for (const auto& s : sources)
    {
        rig.tickUntil([&] { return rig.window->isTickAsleep() && ! rig.anyRequestActive(); }, 200);
        ASSERT_TRUE(rig.window->isTickAsleep()) << s.what;
        s.bring(rig);
        EXPECT_FALSE(rig.window->isTickAsleep()) << s.what;
    }
}

TEST(TickSleep, AModifierDrivingABypassWakesTheTickOnlyForEachBlockStateCheck)
{
    WindowRig rig;
    connectAndSettle(rig);
    auto* slot = Kr5EffectManager::getInstanceWithoutCreating()->modifierSlots.add(new ModifierSlot());
    slot->blockId = 106;
    slot->paramId = 255; // the bypass
    slot->entries[0].value = 3;
    // The check due at once runs; then the tick waits for the next one.
    rig.tickUntil([&] { return rig.window->isTickAsleep() && ! rig.anyRequestActive(); }, 200);
    runLoop(rig, 50);
    ASSERT_TRUE(rig.window->isTickAsleep());

    rig.codes.clear();
    const int before = tickCount(rig);
    runLoop(rig, 1000, [&] { return rig.begun(requestQueryBlockStates); });
    EXPECT_TRUE(rig.begun(requestQueryBlockStates));
    // A few ticks around the check (the replaced clock may lag the loop's, so
    // the timer can come a tick early), not one every 10 ms.
    EXPECT_LE(tickCount(rig) - before, 5);
}
