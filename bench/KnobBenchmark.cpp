// The road of one knob turn in the running program: the program started from
// its built-in archive, connected to the simulated unit, a block selected and
// its page built, then
//  - single turns: from the knob's event to its SysEx on the wire (goal: at
//    most 3 ticks of the window's 10 ms timer, 30 ms);
//  - a sweep of 50 values, faster than the unit answers: how long the newest
//    value waits after the running "Set Param" ends (goal: within one tick)
//    and whether the last value sent is the last one set;
//  - repaints: none while idle, and during the sweep only the turned knob
//    (with its readout) and the strip's CPU field.
// Run it on a display (xvfb-run on a machine without one).

#include "BenchSupport.h"
#include "RepaintCounter.h"
#include "editor/ControlUnitContent.h"
#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "requests/PresetManager.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSRotaryKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#if KR5_HAVE_RESOURCES
#include "ProgramBench.h"

namespace
{
constexpr double tickMs = 10.0;
constexpr int singleTurns = 20;
constexpr int sweepValues = 50;
constexpr int sweepStepMs = 2;

struct WireValue
{
    double ms;
    uint16_t block, param, value;
    uint8_t mode;
};

// What the simulated unit receives, seen on the engine's thread.
struct Wire
{
    void take(const juce::MidiMessage& m)
    {
        const ByteReader r(m.getRawData(), (size_t) m.getRawDataSize());
        if (functionOf(r) != SYSEX_PARAM_SET)
            return;
        const WireValue v{nowMs(), (uint16_t) r.septet14(6), (uint16_t) r.septet14(8),
                          (uint16_t) (r.septets(10, 3) & 0xFFFF), (uint8_t) r.u8(13)};
        const juce::ScopedLock sl(lock);
        values.push_back(v);
    }
    std::vector<WireValue> since(size_t first) const
    {
        const juce::ScopedLock sl(lock);
        return first < values.size() ? std::vector<WireValue>(values.begin() + (long) first, values.end())
                                     : std::vector<WireValue>{};
    }
    size_t size() const
    {
        const juce::ScopedLock sl(lock);
        return values.size();
    }

    juce::CriticalSection lock;
    std::vector<WireValue> values;
};

// A component's repaint counter; a component deleted meanwhile took its
// counter with it.
struct Counted
{
    juce::Component::SafePointer<juce::Component> component;
    RepaintCounter* counter;
};
using Counters = std::map<juce::Component*, Counted>;

// Every component below root gets a repaint counter (those that cache an
// image of their own are left alone).
void installCounters(juce::Component& root, Counters& counters)
{
    if (root.getCachedComponentImage() == nullptr)
        counters[&root] = {&root, &RepaintCounter::install(root)};
    for (auto* child : root.getChildren())
        installCounters(*child, counters);
}

int repaintsOf(const Counters& c, juce::Component* component)
{
    const auto it = c.find(component);
    return it != c.end() && it->second.component != nullptr ? it->second.counter->repaints : 0;
}

// The components that asked for a repaint themselves: more than their
// children passed up.
std::vector<std::pair<juce::Component*, int>> repaintSources(const Counters& c)
{
    std::vector<std::pair<juce::Component*, int>> out;
    for (auto& [component, counted] : c)
    {
        if (counted.component == nullptr)
            continue;
        int fromChildren = 0;
        for (auto* child : component->getChildren())
            fromChildren += repaintsOf(c, child);
        if (counted.counter->repaints > fromChildren)
            out.emplace_back(component, counted.counter->repaints - fromChildren);
    }
    return out;
}

void resetCounters(Counters& counters)
{
    for (auto& entry : counters)
        if (entry.second.component != nullptr)
            entry.second.counter->repaints = 0;
}

juce::String describe(juce::Component* c)
{
    juce::String name = c->getName();
    if (name.isEmpty())
        name = typeid(*c).name();
    return name;
}

// The program's message loop runs; this timer drives the measurement through
// its phases and ends the loop.
struct Measurement : juce::Timer, juce::ChangeListener
{
    enum Phase
    {
        connecting,
        selecting,
        turning,
        idleRepaints,
        sweeping,
        done
    };

    Measurement(Kr5ContentComponent& c, Wire& w) : content(c), wire(w), selector(c)
    {
        PresetManager::getInstance()->addChangeListener(this);
    }
    ~Measurement() override { PresetManager::getInstance()->removeChangeListener(this); }

    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        int32_t code = 0;
        bool changed = false, busy = false;
        PresetManager::getInstance()->getNotification(code, changed, busy);
        if (code == endCodeOf(requestSetParam))
            setParamEnds.push_back(nowMs());
    }

    void timerCallback() override
    {
        auto* manager = PresetManager::getInstance();
        auto* engine = MidiProcessing::getInstance();
        const double now = nowMs();
        if (now - start > 300000)
        {
            std::printf("stopped in phase %d after 300 s\n", (int) phase);
            finish();
            return;
        }
        const bool idle = ! anyRequestActive(*manager) && ! manager->isNotificationPending();
        switch (phase)
        {
        case connecting:
            if (engine->isConnected() && manager->identified != 0 && idle)
                phase = selecting;
            return;
        case selecting:
            // A knob a modifier drives follows the unit's reports, which may
            // move it between the turn and its event: not a turn to time.
            if (auto* w = selector.poll(
                    [](juce::Component* c)
                    {
                        auto* k = dynamic_cast<QVSRotaryKnob*>(c);
                        return k != nullptr && c->isEnabled() && ! k->isModifierAttached();
                    },
                    idle))
            {
                knob = dynamic_cast<QVSRotaryKnob*>(w);
                knobBlock = selector.block();
                knobParam = knob->getParameterId();
                phase = turning;
                phaseStart = now;
            }
            else if (selector.exhausted())
            {
                std::printf("no block of the unit's preset shows a knob\n");
                finish();
            }
            return;
        case turning:
            turnOnce(now, idle);
            return;
        case idleRepaints:
            // The lamps lit by the turns go dark first.
            if (! idleCounting && now - phaseStart >= 500)
            {
                resetCounters(counters);
                idleCounting = true;
                phaseStart = now;
            }
            else if (idleCounting && now - phaseStart >= 1000)
            {
                idleSources = repaintSources(counters);
                resetCounters(counters);
                startSweep();
            }
            return;
        case sweeping:
            sweepStep(now, idle);
            return;
        case done:
            return;
        }
    }

    // Moves the knob as a drag does, then tells the page as the knob does.
    void move(uint16_t step)
    {
        // Found again each time: a rebuilt page has new widgets.
        auto* page = content.getEffectEditor();
        knob = dynamic_cast<QVSRotaryKnob*>(page->findWidget((int16_t) knobBlock, knobParam));
        if (knob == nullptr)
        {
            std::printf("the knob is gone from the page\n");
            finish();
            return;
        }
        const float fraction = (float) (step % 64) / 63.0f;
        juce::String text;
        if (knob->getReadout() != nullptr)
            text = knob->getReadout()->getText();
        knob->setPosition(fraction, text);
        lastSet = knob->getValue();
        knob->notify(QVSEffectParam::eventValueChanged, false, 0);
    }

    void turnOnce(double now, bool idle)
    {
        if (waitingFrom > 0.0)
        {
            for (const auto& v : wire.since(wireMark))
                if (v.value == lastSet)
                {
                    latencies.push_back(v.ms - waitingFrom);
                    waitingFrom = 0.0;
                    break;
                }
            if (waitingFrom > 0.0 && now - waitingFrom > 2000)
            {
                std::printf("a knob turn (block %d parameter %d value %u) did not reach the wire within 2 s; %d "
                            "values on the wire since; requests active:%s\n",
                            (int) knobBlock, (int) knobParam, (unsigned) lastSet, (int) wire.since(wireMark).size(),
                            activeRequestNames(*PresetManager::getInstance()).toRawUTF8());
                for (const auto& v : wire.since(wireMark))
                    std::printf("    on the wire: block %d parameter %d value %u mode %d\n", (int) v.block,
                                (int) v.param, (unsigned) v.value, (int) v.mode);
                waitingFrom = 0.0;
                if (++lostTurns > singleTurns)
                    finish();
            }
            return;
        }
        if (! idle)
            return;
        if ((int) latencies.size() >= singleTurns)
        {
            installCounters(content, counters);
            resetCounters(counters);
            phase = idleRepaints;
            phaseStart = now;
            return;
        }
        wireMark = wire.size();
        waitingFrom = nowMs();
        move((uint16_t) (latencies.size() * 7 + 3));
    }

    void startSweep()
    {
        phase = sweeping;
        phaseStart = nowMs();
        wireMark = wire.size();
        setParamEnds.clear();
        sent = 0;
        startTimer(sweepStepMs);
    }

    void sweepStep(double now, bool idle)
    {
        if (sent < sweepValues)
        {
            move((uint16_t) (sent * 5 + 1));
            ++sent;
            return;
        }
        if (idle && now - phaseStart > 500)
        {
            sweepSources = repaintSources(counters);
            phase = done;
            finish();
        }
    }

    void finish()
    {
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Kr5ContentComponent& content;
    Wire& wire;
    PageSelector selector;
    Phase phase = connecting;
    double start = nowMs(), phaseStart = 0.0, waitingFrom = 0.0;
    QVSRotaryKnob* knob = nullptr;
    uint16_t knobBlock = 0;
    int16_t knobParam = -1;
    uint16_t lastSet = 0;
    size_t wireMark = 0;
    int sent = 0;
    bool idleCounting = false;
    int lostTurns = 0;
    std::vector<double> latencies, setParamEnds;
    Counters counters;
    std::vector<std::pair<juce::Component*, int>> idleSources, sweepSources;
};

bool isWithin(juce::Component* c, juce::Component* ancestor)
{
    return c == ancestor || (ancestor != nullptr && ancestor->isParentOf(c));
}

int report(Measurement& m, Wire& wire, ControlUnitContent* strip)
{
    int failures = 0;
    if (m.latencies.size() < (size_t) singleTurns)
    {
        std::printf("measured %d of %d single turns\n", (int) m.latencies.size(), singleTurns);
        return 1;
    }
    auto sorted = m.latencies;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back();
    std::printf("%-52s %6.1f ms median, %6.1f ms worst (%.1f ticks)   goal <= 3 ticks (30 ms)   %s\n",
                "knob event to SysEx on the wire", sorted[sorted.size() / 2], worst, worst / tickMs,
                worst <= 3 * tickMs ? "ok" : "SLOWER");
    failures += worst <= 3 * tickMs ? 0 : 1;
    std::printf("%-52s %6d                                       goal 0    %s\n",
                "knob turns that never reached the wire", m.lostTurns, m.lostTurns == 0 ? "ok" : "LOST");
    failures += m.lostTurns == 0 ? 0 : 1;

    // Each value after the first leaves after some "Set Param" ended: the
    // wait from that end to the value on the wire.
    const auto sweep = wire.since(m.wireMark);
    double longestWait = 0.0;
    int waits = 0;
    for (size_t i = 1; i < sweep.size(); ++i)
    {
        double lastEnd = -1.0;
        for (auto end : m.setParamEnds)
            if (end <= sweep[i].ms)
                lastEnd = end;
        if (lastEnd < 0.0)
            continue;
        longestWait = std::max(longestWait, sweep[i].ms - lastEnd);
        ++waits;
    }
    // The window's timer fires every 10 ms give or take the loop's jitter: a
    // wait is counted in whole ticks.
    const double waitTicks = std::round(longestWait / tickMs);
    std::printf("%-52s %6.1f ms, %.0f tick (%d values of %d sent)  goal <= 1 tick (10 ms)     %s\n",
                "sweep: newest value after the running Set Param ends", longestWait, waitTicks, (int) sweep.size(),
                sweepValues, waitTicks <= 1.0 ? "ok" : "SLOWER");
    failures += waitTicks <= 1.0 && waits > 0 ? 0 : 1;
    const bool lastIsLast = ! sweep.empty() && sweep.back().value == m.lastSet && sweep.back().mode == 1;
    std::printf("%-52s %6u sent, %6u set                              %s\n", "sweep: last value on the wire",
                sweep.empty() ? 0u : (unsigned) sweep.back().value, (unsigned) m.lastSet, lastIsLast ? "ok" : "WRONG");
    failures += lastIsLast ? 0 : 1;

    int idleRepaints = 0;
    for (auto& s : m.idleSources)
        idleRepaints += s.second;
    std::printf("%-52s %6d                                       goal 0    %s\n", "repaints in an idle second",
                idleRepaints, idleRepaints == 0 ? "ok" : "BUSIER");
    failures += idleRepaints == 0 ? 0 : 1;
    for (auto& s : m.idleSources)
        std::printf("    idle: %s x%d\n", describe(s.first).toRawUTF8(), s.second);

    juce::Component* cpuField = strip != nullptr ? (juce::Component*) strip->getCpuField() : nullptr;
    juce::Component* cpuMeter = strip != nullptr ? (juce::Component*) strip->getCpuMeter() : nullptr;
    // The strip's MIDI lamps light on traffic and go dark 101 ms after it:
    // once on and once off for a burst of traffic is their job, not waste.
    const auto trafficLamp = [strip](juce::Component* c)
    { return strip != nullptr && (isWithin(c, strip->getMidiInLed()) || isWithin(c, strip->getMidiOutLed())); };
    bool onlyExpected = true;
    for (auto& s : m.sweepSources)
    {
        const bool lamp = trafficLamp(s.first) && s.second <= 2;
        const bool expected =
            isWithin(s.first, m.knob) || isWithin(s.first, cpuField) || isWithin(s.first, cpuMeter) || lamp;
        onlyExpected = onlyExpected && expected;
        const char* what = s.first == m.knob                                            ? "(the knob)"
                           : isWithin(s.first, m.knob)                                  ? "(the knob's readout)"
                           : isWithin(s.first, cpuField) || isWithin(s.first, cpuMeter) ? "(the strip's CPU display)"
                           : lamp ? "(a strip MIDI lamp: on with the traffic, off after it)"
                                  : "(NOT EXPECTED)";
        std::printf("    sweep: %-40s x%-4d %s\n", describe(s.first).toRawUTF8(), s.second, what);
    }
    std::printf("%-52s %6s                goal: knob, readout, CPU field (and the MIDI lamps' one flash)   %s\n",
                "repaints during the sweep", onlyExpected ? "only" : "more", onlyExpected ? "ok" : "BUSIER");
    failures += onlyExpected ? 0 : 1;
    return failures;
}
} // namespace

int main()
{
    const BenchProgramScope program;
    int failures = 0;
    {
        ApplicationShell shell([] {});
        if (! startWithSimulatedUnit(shell))
            return 1;
        Wire wire;
        shell.getSimulatedPorts()->getLink().onMessageFromEditor = [&wire](const juce::MidiMessage& m)
        { wire.take(m); };
        auto* content = shell.getMainWindow()->getContent();
        {
            Measurement m(*content, wire);
            m.startTimer(5);
            juce::MessageManager::getInstance()->runDispatchLoop();
            failures += report(m, wire, content->getControlUnit());
            for (auto& entry : m.counters)
                if (entry.second.component != nullptr)
                    entry.first->setCachedComponentImage(nullptr);
        }
        shell.shutdown();
    }
    return failures == 0 ? 0 : 1;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
