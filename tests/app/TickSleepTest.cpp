#include "WindowRig.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"
#include "requests/EditorTick.h"

#include <gtest/gtest.h>

#include <typeinfo>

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

void forEachComponent(juce::Component& c, const std::function<void(juce::Component&)>& visit)
{
    visit(c);
    for (auto* child : c.getChildren())
        forEachComponent(*child, visit);
}

juce::String nameOf(juce::Component& c)
{
    juce::String path;
    for (auto* at = &c; at != nullptr; at = at->getParentComponent())
        path = juce::String(typeid(*at).name()) + (path.isEmpty() ? "" : " > ") + path;
    return path;
}

// What of the program's windows runs a timer without being seen: a timer
// component that is not showing, a progress bar flagged visible (its timer
// runs from then on, shown or not), a caret in an editor without the focus
// (its blink timer never stops), a text editor not showing (it listens to
// the mouse globally, which keeps the desktop's 10 Hz pointer poll running).
juce::StringArray hiddenTimers()
{
    juce::StringArray found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        forEachComponent(*desktop.getComponent(i),
                         [&](juce::Component& c)
                         {
                             const auto* timer = dynamic_cast<juce::Timer*>(&c);
                             const bool hiddenTimer = timer != nullptr && timer->isTimerRunning() && ! c.isShowing();
                             const bool hiddenBar =
                                 dynamic_cast<juce::ProgressBar*>(&c) != nullptr && c.isVisible() && ! c.isShowing();
                             const auto* editor = c.findParentComponentOfClass<juce::TextEditor>();
                             const bool idleCaret = dynamic_cast<juce::CaretComponent*>(&c) != nullptr &&
                                                    (editor == nullptr || ! editor->hasKeyboardFocus(false));
                             const bool hiddenEditor =
                                 dynamic_cast<juce::TextEditor*>(&c) != nullptr && ! c.isShowing();
                             if (hiddenTimer || hiddenBar || idleCaret || hiddenEditor)
                                 found.add(nameOf(c));
                         });
    return found;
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

TEST(TickSleep, NothingHiddenRunsATimerInTheIdleConnectedProgram)
{
    WindowRig rig(WindowRig::Skin::builtIn);
    connectAndSettle(rig);
    runLoop(rig, 300);
    const auto found = hiddenTimers();
    EXPECT_TRUE(found.isEmpty()) << found.joinIntoString("\n");
}

namespace
{
// A pointer movement to at (in the window) as the display reports one. The
// display's own pointer goes there too, or its next event (a window mapped
// under it) would put the framework's record of the pointer back.
void movePointer(juce::Component& window, juce::Point<int> at)
{
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::Desktop::setMousePosition(window.localPointToGlobal(at));
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), juce::ModifierKeys(), 0.0f,
                           0.0f, juce::Time::currentTimeMillis());
}

juce::String tipAt(juce::Component& window, juce::Point<int> at)
{
    auto* c = window.getComponentAt(at);
    auto* client = dynamic_cast<juce::TooltipClient*>(c);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// The first point of the window (on a coarse grid) whose tip is empty or not.
juce::Point<int> findPoint(juce::Component& window, bool withTip)
{
    for (int y = 4; y < window.getHeight(); y += 8)
        for (int x = 4; x < window.getWidth(); x += 8)
            if (tipAt(window, {x, y}).isNotEmpty() == withTip)
                return {x, y};
    return {-1, -1};
}
} // namespace

TEST(TickSleep, NothingPollsThePointerWhileItRestsAndTipsStillComeWhenItMoves)
{
    WindowRig rig(WindowRig::Skin::builtIn);
    connectAndSettle(rig);
    runLoop(rig, 300);
    auto* tips = rig.shell.shell->getTooltipWindow();
    ASSERT_NE(tips, nullptr);
    // Heard through the windows, not through a global mouse listener (which
    // would keep the desktop's 10 Hz pointer poll running).
    EXPECT_FALSE(tips->isPolling());
    // Every text editor listens to the mouse globally while it exists; none
    // is needed on the idle page.
    juce::StringArray editors;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        forEachComponent(*desktop.getComponent(i),
                         [&](juce::Component& c)
                         {
                             if (dynamic_cast<juce::TextEditor*>(&c) != nullptr)
                                 editors.add(nameOf(c));
                         });
    EXPECT_TRUE(editors.isEmpty()) << editors.joinIntoString("\n");

    auto& window = *rig.window;
    const auto onControl = findPoint(window, true);
    const auto offControl = findPoint(window, false);
    ASSERT_GE(onControl.x, 0);
    ASSERT_GE(offControl.x, 0);
    movePointer(window, onControl);
    EXPECT_TRUE(tips->isPolling()) << "the movement was not heard";
    runLoop(rig, 3000, [&] { return tips->isVisible(); });
    ASSERT_TRUE(tips->isVisible()) << "no tip for " << tipAt(window, onControl);

    movePointer(window, offControl);
    runLoop(rig, 1000, [&] { return ! tips->isVisible() && ! tips->isPolling(); });
    EXPECT_FALSE(tips->isVisible());
    EXPECT_FALSE(tips->isPolling()) << "asleep again once nothing is due";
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
        {"a started request", [](WindowRig& r) { r.manager->start(requestQueryBlockStates); }},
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

// The engine tells of a resync when it comes but holds it for its window;
// the sleeping window's tick comes back for it when the window has passed,
// without beating through it.
TEST(TickSleep, AResyncTheEngineHoldsForItsWindowIsActedOnOnceTheWindowPassesThoughTheTickSlept)
{
    WindowRig rig;
    // The window's timing is the subject: the resync acted on, not a pause.
    rig.settings->checkAutoPauseOnResync = false;
    ASSERT_TRUE(rig.engine->isResyncWindowOn());
    connectAndSettle(rig);
    runLoop(rig, 100);
    ASSERT_TRUE(rig.window->isTickAsleep());
    const auto resyncing = [&] { return rig.manager->getRequest(requestResyncPreset).active; };
    const int before = tickCount(rig);

    rig.fromUnit(SYSEX_RESYNC);
    runLoop(rig, 3000, resyncing);
    EXPECT_TRUE(resyncing()) << "the window passed while the tick slept";
    EXPECT_LT(tickCount(rig) - before, 20) << "a 10 ms beat through the window would tick a hundred times";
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
