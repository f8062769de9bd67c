/*
 * Drives the modifier editor against a simulated unit, from a control's change through the request
 * engine to the frames sent and the state the unit then holds. The rig ties these parts together;
 * tests usually show the dialog for one block and parameter, assign a source, and settle until the
 * requests are done. Many then clear the log of sent frames, so that what they count comes from
 * their own action. Other tests check the curve against an independent formula, the live marker
 * against the unit's broadcasts, and the painted result in snapshots.
 */
#include "../editor/EffectPagesRig.h"
#include "OverlayLog.h"
#include "skin/WidgetAttributes.h"
#include "dialogs/ModifierDlgContent.h"
#include "midi/BlockTypeTable.h"
#include "requests/RequestRig.h"
#include "sim/SimParameterCatalogue.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int16_t drive = 133; // first in the simulated unit's preset 0
constexpr int16_t driveParam = 2;
constexpr int modifierDialogLayoutId = 27;

// What the effect page does for every page layout at start-up: the geometry
// of the editor's page, monitor included, read from the skin.
void addModifierPageLayout(Kr5EffectLayoutManager& layouts)
{
    const auto* section = SkinValues::findSection(builtInSkin().getSkinRoot(), "PageLayouts");
    // An ASSERT leaves just this helper, so the rig goes on being built without the layout; the
    // failure is still recorded.
    ASSERT_NE(section, nullptr);
    for (auto* e : section->getChildWithTagNameIterator("PageLayout"))
        if (e->getStringAttribute("name") == "MODIFIER_DIALOG")
        {
            const WidgetAttributes a(*e);
            auto layout = std::make_unique<PageLayout>();
            layout->layoutId = modifierDialogLayoutId;
            layout->hasMonitor = true;
            layout->monitor = a.image("monitor");
            layout->monitorX = a.integer("monitorX");
            layout->monitorY = a.integer("monitorY");
            layout->graphGridRect = a.rectangle("graphGridRect");
            layout->graphLineColour = juce::Colour(a.hexColour("graphLineColor"));
            layout->graphLineThickness = (float) a.decimal("graphLineThickness");
            // Anything but the exact text "true" counts as false, a missing attribute included.
            layout->graphCenterYZero = a.text("graphCenterYZero") == "true";
            // release() ends the unique_ptr's ownership; from here the layout belongs to the list.
            layouts.pageLayouts.add(layout.release());
        }
}

// Finds the parameter by asking the block type table for ids 0 to 399 and takes the first match.
// -1 means the block has none, so callers check for it before using the id.
int16_t bypassModeParamOf(uint16_t block)
{
    for (int16_t p = 0; p < 400; ++p)
        if (getBypassModeParamId(block, p))
            return p;
    return -1;
}

// The editor over the request engine and the simulated unit, connected.
struct ModifierRig
{
    ModifierRig()
    {
        // The layouts are filled before the dialog receives them, and the connection is made last,
        // when the dialog already exists to hear its notifications.
        addModifierPageLayout(*layouts);
        EditorServices s;
        s.presetManager = rig.manager.get();
        s.mirror = &rig.manager->getMirrorView();
        s.effects = &rig.effects;
        s.layouts = layouts.get();
        s.controls = Kr5ControlManager::getInstance();
        s.skin = &builtInSkin();
        dialog = std::make_unique<ModifierDlgContent>(&builtInSkin(), s);
        dialog->setBounds(0, 0, 1024, 647);
        rig.connect();
    }
    // The dialog holds pointers to the manager, effects and layouts, so it goes first, while they
    // are still alive.
    ~ModifierRig() { dialog.reset(); }

    // Returns null for an attribute without a control, which is the case for any attribute once
    // close() has emptied the list.
    QVSEffectParam* control(int16_t attribute) const
    {
        for (auto& c : dialog->getControls())
            if (c->getParameterId() == attribute)
                return c.get();
        return nullptr;
    }
    juce::Component* component(int16_t attribute) const { return dynamic_cast<juce::Component*>(control(attribute)); }

    // The user moves a control to a position; the value it then gives.
    uint16_t set(int16_t attribute, unsigned position, uint16_t value = 0)
    {
        // The result is what the control makes of its input. A knob is moved by position with the
        // value left at 0, while a list is set by value with position 0. A function that returns a
        // value cannot use ASSERT, hence the expectation followed by an early return.
        auto* c = control(attribute);
        EXPECT_NE(c, nullptr);
        if (c == nullptr)
            return 0;
        c->setValue(value, position, juce::String(value));
        c->notify(QVSEffectParam::eventValueChanged, true, 0);
        return c->getValue();
    }
    // Raises an event without touching the control's value, for actions such as a caption
    // double-click that carry none.
    void fire(int16_t attribute, int code)
    {
        auto* c = control(attribute);
        ASSERT_NE(c, nullptr);
        c->notify(static_cast<QVSEffectParam::Event>(code), true, 0);
    }
    // Runs ticks until no request is left, so that the unit's state and the list of sent frames
    // can be checked afterwards.
    void settle()
    {
        rig.tickUntil([this] { return rig.manager->isIdle(); }, 2000);
    }
    void assignSource(uint16_t source = 3)
    {
        set(ModifierDlgContent::source, 0, source);
        settle();
    }

    std::vector<std::vector<uint8_t>> broadcastsSent() const { return rig.sentOf(SYSEX_BROADCAST_MODIFIER); }
    // Attribute and value of each "Set Modifier" frame sent.
    std::vector<std::pair<int, int>> modifierSets() const
    {
        std::vector<std::pair<int, int>> out;
        // Numbers travel in 7-bit groups, lowest first: a value of 300 is sent as 44, 2, 0, since
        // 44 + 2 * 128 = 300. Byte 15, the operation, is left out here and checked by the tests
        // that need it.
        for (auto& m : rig.sentOf(SYSEX_MODIFIER_SET))
            out.push_back({m[10] | (m[11] << 7), m[12] | (m[13] << 7) | (m[14] << 14)});
        return out;
    }

    // Members are built in this order and destroyed in reverse. The control manager has to exist
    // before the constructor body calls getInstance(), and the dialog comes last because it uses
    // the others.
    ControlManagerInstance controlManager;
    RequestRig rig;
    std::unique_ptr<Kr5EffectLayoutManager> layouts = builtInLayouts();
    std::unique_ptr<ModifierDlgContent> dialog;
};

// Start, Mid, End, Slope, Scale, Offset as display texts.
struct CurveTexts
{
    const char* start;
    const char* mid;
    const char* end;
    const char* slope;
    const char* scale;
    const char* offset;
};

// The curve's formula worked out in double precision.
double expectedPoint(const CurveTexts& t, int i)
{
    // atof stops at the first character that is no part of a number, so "30 %" reads as 30.
    // Percentages become fractions here, while the scale is a plain factor.
    const double st = atof(t.start) / 100, md = atof(t.mid) / 100, en = atof(t.end) / 100, sl = atof(t.slope) / 100,
                 of = atof(t.offset) / 100, sc = atof(t.scale);
    const double m = 2 * md - 1, s = 2 * sl - 1;
    const double u = i / 127.0 * 2 - 1;
    // Slope moves only the anchor on the far side of the centre. With start 10, end 90 and slope
    // 75, s is 0.5: the left half runs from a = -0.8 towards b = 1.8, the right half from a = -1.8
    // to b = 0.8. The curve thus still begins at start and finishes at end, and both halves meet
    // at m. At slope 50, s is 0 and the halves share one parabola.
    const double a = u < 0 ? 2 * st - 1 : 2 * (st - s) - 1;
    const double b = u < 0 ? 2 * (en + s) - 1 : 2 * en - 1;
    // Through (-1, a), (0, m), (1, b).
    const double q = m + (b - a) / 2 * u + ((a + b) / 2 - m) * u * u;
    // Scale and offset act around the centre line, before the range -1..1 is mapped to 0..1. With
    // scale 0.5 and offset 20 the diagonal runs from (-0.5 + 0.2 + 1) / 2 = 0.35 to 0.85. Nothing
    // is clipped.
    return (q * sc + of + 1) * 0.5;
}
} // namespace

TEST(ModifierDlgContent, WithoutASourceOnlyTheSourceWorksEverythingIsNeutralTheCurveFlatAndTheBroadcastOff)
{
    ModifierRig m;
    OverlayLog log(*m.dialog);
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    EXPECT_EQ(log.take(), std::vector<std::string>{"shown"});
    ASSERT_EQ(m.dialog->getControls().size(), 13u);
    for (auto& c : m.dialog->getControls())
    {
        SCOPED_TRACE(c->getParameterId());
        // Source has to stay usable, as it is the way to bring the other twelve controls to life.
        EXPECT_EQ(dynamic_cast<juce::Component*>(c.get())->isEnabled(),
                  c->getParameterId() == ModifierDlgContent::source);
        juce::String text;
        c->getDisplayText(text);
        EXPECT_TRUE(text.isEmpty() || c->getParameterId() == ModifierDlgContent::source);
    }
    for (float point : m.dialog->getCurve())
        EXPECT_FLOAT_EQ(point, 0.5f);
    ASSERT_NE(m.dialog->getGraph(), nullptr);
    EXPECT_FALSE(m.dialog->isBroadcastOn());
    // Showing the dialog does not put the broadcast frame on the wire at once; the ticks give the
    // engine time to send it.
    m.rig.tick();
    m.rig.tick();
    ASSERT_FALSE(m.broadcastsSent().empty());
    // Several frames may have gone out; the last one decides the state the unit is left in.
    const auto last = m.broadcastsSent().back();
    EXPECT_EQ(last[6], 0);
    EXPECT_EQ(last[7], 0);
    EXPECT_FALSE(m.rig.unit.isModifierBroadcasting());
}

TEST(ModifierDlgContent, AssigningASourceSetsItThenQueriesTheValuesAndSwitchesTheBroadcastOn)
{
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    std::vector<std::string> seen;
    juce::Array<int16_t> queried;
    // Records the order of events as well as the knob's state at each, since the final state alone
    // would not show that the controls were off while the values were being fetched.
    m.rig.onDelivery = [&](const DeliveredNotification& d)
    {
        auto* knob = m.component(ModifierDlgContent::start);
        if (d.event.is(requestModifierIdQueryValues, RequestPhase::begin))
        {
            seen.push_back(std::string("query begins, knob ") + (knob->isEnabled() ? "on" : "off"));
            // The ids are read while the query is running, from the manager's current request of
            // that kind.
            queried = m.rig.manager->getRequest(requestModifierIdQueryValues).modifierIds;
        }
        if (d.event.is(requestModifierIdQueryValues, RequestPhase::end))
            seen.push_back(std::string("query ends, knob ") + (knob->isEnabled() ? "on" : "off"));
        if (d.event.is(requestSetModifier, RequestPhase::end))
            seen.push_back("set ends");
    };
    m.assignSource(3);
    // The callback refers to locals that are destroyed before the rig, so it is removed before
    // they go.
    m.rig.onDelivery = nullptr;

    EXPECT_EQ(m.modifierSets().front(), (std::pair<int, int>{0, 3})) << "attribute 0 first";
    EXPECT_EQ(m.rig.sentOf(SYSEX_MODIFIER_SET).front()[15], 1) << "operation: set the value";
    ASSERT_GE(seen.size(), 3u);
    // Just the first three entries are compared; further requests may follow them.
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{"set ends", "query begins, knob off", "query ends, knob on"}));
    EXPECT_EQ(queried, juce::Array<int16_t>{driveParam});

    const int index = m.rig.unit.findModifier(drive, driveParam);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(m.dialog->isBroadcastOn());
    EXPECT_TRUE(m.rig.unit.isModifierBroadcasting());
    // The broadcast has to be for the modifier just created, not merely switched on.
    EXPECT_EQ(m.rig.unit.getBroadcastModifierIndex(), index);
    EXPECT_EQ(m.dialog->getSourceValue(), 3);
    for (auto& c : m.dialog->getControls())
        EXPECT_TRUE(dynamic_cast<juce::Component*>(c.get())->isEnabled()) << c->getParameterId();
}

TEST(ModifierDlgContent, ABypassModeParameterIsFoundThroughItsSlotUnder255)
{
    ModifierRig m;
    const int16_t bypassMode = bypassModeParamOf((uint16_t) drive);
    ASSERT_GE(bypassMode, 0);
    m.dialog->show("Edit Modifier", drive, bypassMode, bypassMode);
    juce::Array<int16_t> queried;
    m.rig.onDelivery = [&](const DeliveredNotification& d)
    {
        if (d.event.is(requestModifierIdQueryValues, RequestPhase::begin))
            queried = m.rig.manager->getRequest(requestModifierIdQueryValues).modifierIds;
    };
    m.assignSource(5);
    m.rig.onDelivery = nullptr;
    const auto* slot = m.dialog->findSlot();
    ASSERT_NE(slot, nullptr);
    // The same parameter goes by two ids: its slot is stored under 255, while the query has to
    // carry the real parameter id. Mixing them up would leave the controls disabled or ask for the
    // wrong values.
    EXPECT_EQ(slot->paramId, 255);
    EXPECT_EQ(queried, juce::Array<int16_t>{bypassMode}) << "the query names the parameter itself";
    EXPECT_TRUE(m.component(ModifierDlgContent::end)->isEnabled());
    EXPECT_TRUE(m.dialog->isBroadcastOn());
}

TEST(ModifierDlgContent, AFastSweepWhileBusySendsTheLastValueOnceMoreAndNoOther)
{
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    // The set made by assigning the source would otherwise be counted below.
    m.rig.clearSent();
    std::vector<int> values;
    // No tick runs between the moves, so the request for position 10 is still busy when the other
    // four arrive. Each replaces the one waiting, and just the value for 90 is left to send.
    for (unsigned position : {10u, 30u, 50u, 70u, 90u})
        values.push_back(m.set(ModifierDlgContent::start, position));
    m.settle();
    EXPECT_EQ(m.modifierSets(), (std::vector<std::pair<int, int>>{{3, values.front()}, {3, values.back()}}));
    // Block 0 marks the remembered set as empty; a value left there would still be waiting to go
    // out.
    EXPECT_EQ(m.dialog->getLastSet().blockId, 0);
    EXPECT_EQ(m.rig.unit.getModifier(m.rig.unit.findModifier(drive, driveParam))[3], values.back());
}

TEST(ModifierDlgContent, CaptionDoubleClickAndReadoutCommitMakeTheirRequests)
{
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    m.rig.clearSent();
    m.fire(ModifierDlgContent::mid, QVSEffectParam::eventCaptionAction);
    m.settle();
    const auto sets = m.rig.sentOf(SYSEX_MODIFIER_SET);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][10], ModifierDlgContent::mid);
    EXPECT_EQ(sets[0][15], 2) << "the caption's operation";

    auto* damping = dynamic_cast<QVSRotaryKnob*>(m.control(ModifierDlgContent::damping));
    ASSERT_NE(damping, nullptr);
    // Places the text without opening the field; the event fired next is what makes the dialog
    // read it.
    damping->getReadout()->setCommittedText("120");
    m.fire(ModifierDlgContent::damping, QVSEffectParam::eventTextCommitted);
    m.settle();
    const auto direct = m.rig.sentOf(SYSEX_SET_MODPARAM_DIRECT);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0][10], ModifierDlgContent::damping);
}

TEST(ModifierDlgContent, ATypedValueReachesTheUnitInTheUnitTheFieldShowsAndTextThatIsNoNumberIsRefused)
{
    struct Case
    {
        int16_t attribute;
        const char* typed;
        const char* shown; // nullptr: refused, the field shows what it showed
    };
    // The cases share one modifier and build on each other: "abc" has to leave start at the 10 %
    // typed earlier, and the empty text has to leave mid at 40 %. "0.25" means a quarter of one
    // percent, not 25 %, and "150" is limited to 100 %.
    const Case cases[] = {
        {ModifierDlgContent::start, "30", "30.00 %"},
        {ModifierDlgContent::start, "10", "10.00 %"},
        {ModifierDlgContent::mid, "0.25", "0.25 %"},
        {ModifierDlgContent::mid, "40 %", "40.00 %"},
        {ModifierDlgContent::end, "0", "0.00 %"},
        {ModifierDlgContent::end, "150", "100.00 %"},
        {ModifierDlgContent::offset, "-20", "-20.00 %"},
        {ModifierDlgContent::scale, "-1.5", "-1.50"},
        {ModifierDlgContent::damping, "250 ms", "250.0 ms"},
        {ModifierDlgContent::start, "abc", nullptr},
        {ModifierDlgContent::mid, "", nullptr},
    };
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    const int modifier = m.rig.unit.findModifier(drive, driveParam);
    ASSERT_GE(modifier, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.attribute) + " typed \"" + c.typed + "\"");
        auto* knob = dynamic_cast<QVSRotaryKnob*>(m.control(c.attribute));
        ASSERT_NE(knob, nullptr);
        // The raw value held by the unit, to show that a refused text changes nothing there and
        // not just in the field.
        const auto held = m.rig.unit.getModifier(modifier)[(size_t) c.attribute];
        const auto before = knob->getReadout()->getText();
        m.rig.clearSent();

        // Return opens the field, the typing replaces its text, Return commits.
        ASSERT_TRUE(knob->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        auto* editor = knob->getReadout()->getEditor().getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        // Sets the text silently, so that Return alone makes the commit. The editor may be gone
        // after that key, and the pointer is not used again.
        editor->setText(c.typed, juce::dontSendNotification);
        editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        m.settle();

        const auto now = m.rig.unit.getModifier(modifier)[(size_t) c.attribute];
        if (c.shown == nullptr)
        {
            EXPECT_TRUE(m.rig.sentOf(SYSEX_SET_MODPARAM_DIRECT).empty());
            EXPECT_EQ(now, held);
            EXPECT_EQ(knob->getReadout()->getText(), before);
            continue;
        }
        EXPECT_EQ(m.rig.sentOf(SYSEX_SET_MODPARAM_DIRECT).size(), 1u);
        // Both ends are compared as text: the unit's raw value is formatted by its own definition,
        // which would show a wrong conversion even if the field looked right.
        EXPECT_EQ(formatSimParamValue(getSimModifierAttributeDef(c.attribute), now), c.shown) << "the unit";
        EXPECT_EQ(knob->getReadout()->getText(), c.shown) << "the field";
    }
}

TEST(ModifierDlgContent, TheMarkerFollowsTheUnitsBroadcastsAndStopsAtClose)
{
    ModifierRig m;
    OverlayLog log(*m.dialog);
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    auto& display = m.dialog->getGraph()->getDisplay();
    ASSERT_FALSE(display.getCurves().isEmpty());
    EXPECT_TRUE(display.getCurves()[0]->markerShown);

    // What the main window's tick does with each broadcast.
    auto follow = [&]
    {
        m.rig.tick();
        ModifierBroadcast b;
        // Drains the queue whether or not the dialog wants the positions, so a broadcast arriving
        // after close is taken and dropped.
        while (m.rig.engine->takeModifierBroadcast(b))
            if (m.dialog->isBroadcastOn())
                m.dialog->setLivePosition(b.position);
    };
    // 40 and 41 are neighbours, so a marker that skipped small steps would be caught.
    for (int position : {40, 41, 90})
    {
        ASSERT_TRUE(m.rig.unit.sendModifierPosition(position));
        follow();
        EXPECT_EQ(display.getCurves()[0]->markerIndex, position);
    }

    log.take();
    // Closing destroys the graph, so the display reference taken above must not be used from here
    // on.
    m.dialog->close();
    EXPECT_EQ(log.take(), std::vector<std::string>{"closed 133/2"});
    // As after opening, the frame that switches the broadcast off needs ticks to reach the unit.
    // Once it has, the unit refuses to send a position.
    follow();
    follow();
    EXPECT_FALSE(m.rig.unit.isModifierBroadcasting());
    EXPECT_FALSE(m.rig.unit.sendModifierPosition(50));
    EXPECT_EQ(m.dialog->getGraph(), nullptr);
    EXPECT_TRUE(m.dialog->getControls().empty());
}

TEST(ModifierDlgContent, TheThreeListsCarryNumberedShortTextsAndTitleCase)
{
    ModifierRig m;
    struct Case
    {
        int16_t attribute;
        int count;
        const char* firstShort;
        const char* lastShort;
        const char* firstText;
        const char* lastText;
    };
    // The numbers are padded to the width of the largest: 26 entries start at "01", 7 entries at
    // "1". They count from one while the values count from zero, so the last source reads "26" and
    // has the value 25.
    for (const auto& c : {Case{0, 26, "01  ", "26  ", "None", "Control Switch 2"},
                          Case{10, 7, "1  ", "7  ", "Off", "Fast Position"}, Case{11, 2, "1  ", "2  ", "Off", "On"}})
    {
        SCOPED_TRACE(c.attribute);
        juce::StringArray shortTexts, texts;
        juce::Array<int16_t> values;
        juce::Array<bool> flags;
        ASSERT_TRUE(m.dialog->fillValueList(drive, c.attribute, shortTexts, texts, values, flags));
        ASSERT_EQ(texts.size(), c.count);
        EXPECT_EQ(shortTexts.size(), c.count);
        EXPECT_EQ(shortTexts[0], c.firstShort);
        EXPECT_EQ(shortTexts[c.count - 1], c.lastShort);
        EXPECT_EQ(texts[0], c.firstText);
        EXPECT_EQ(texts[c.count - 1], c.lastText);
        EXPECT_EQ(values[c.count - 1], c.count - 1);
    }
    juce::StringArray s, t;
    juce::Array<int16_t> v;
    juce::Array<bool> f;
    // A knob's attribute has no list: the call says so by returning false and leaves the texts
    // empty.
    EXPECT_FALSE(m.dialog->fillValueList(drive, ModifierDlgContent::start, s, t, v, f));
    EXPECT_TRUE(t.isEmpty());

    // The Source drop-down of the open editor shows them.
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    auto* source = dynamic_cast<QVSDropDownEx*>(m.control(ModifierDlgContent::source));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getItems().size(), 26);
}

TEST(ModifierDlgContent, MinAndMaxTakeNoTypingAndSayWhy)
{
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    for (auto attribute : {ModifierDlgContent::minimum, ModifierDlgContent::maximum, ModifierDlgContent::start})
    {
        SCOPED_TRACE(attribute);
        auto* knob = dynamic_cast<QVSRotaryKnob*>(m.control(attribute));
        ASSERT_NE(knob, nullptr);
        // Start is the counter-example, showing that the restriction belongs to the two limits and
        // not to knobs in general.
        const bool limited = attribute != ModifierDlgContent::start;
        EXPECT_EQ(knob->isReadoutInteractive(), ! limited);
        EXPECT_FALSE(knob->isDisabledByPrefix());
        ASSERT_NE(knob->getReadout(), nullptr);
        if (limited)
        {
            EXPECT_FLOAT_EQ(knob->getReadout()->getAlpha(), 0.6f);
            auto* tip = dynamic_cast<juce::SettableTooltipClient*>(knob->getReadout());
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->getTooltip(), ModifierDlgContent::directEntryTooltip);
        }
    }
}

TEST(ModifierDlgContent, TheCurveIsTheOneTheDisplayTextsDescribe)
{
    const CurveTexts cases[] = {
        {"0", "50", "100", "50", "1", "0"},         // the diagonal
        {"0", "80", "100", "50", "1", "0"},         // bent up in the middle
        {"0", "20", "100", "50", "1", "0"},         // bent down
        {"10", "50", "90", "75", "1", "0"},         // a steeper slope
        {"0", "50", "100", "25", "1", "0"},         // a gentler one
        {"0", "50", "100", "50", "0.5", "20"},      // scaled and offset
        {"100", "50", "0", "50", "-1", "-10"},      // reversed
        {"30 %", "60 %", "90 %", "50", "1.5", "0"}, // units after the number
    };
    // The expected values may leave 0..1: the last case ends at (0.8 * 1.5 + 1) / 2 = 1.1, so a
    // curve clipped to the range would fail.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + c.mid + " " + c.end + " " + c.slope + " " + c.scale + " " +
                     c.offset);
        ModifierSlot slot;
        slot.entries[ModifierDlgContent::start].text = c.start;
        slot.entries[ModifierDlgContent::mid].text = c.mid;
        slot.entries[ModifierDlgContent::end].text = c.end;
        slot.entries[ModifierDlgContent::slope].text = c.slope;
        slot.entries[ModifierDlgContent::scale].text = c.scale;
        slot.entries[ModifierDlgContent::offset].text = c.offset;
        float curve[128];
        ModifierDlgContent::computeCurve(&slot, curve);
        for (int i = 0; i < 128; ++i)
            EXPECT_NEAR(curve[i], expectedPoint(c, i), 1e-5) << i;
    }
    float diagonal[128];
    ModifierSlot slot;
    // Writes the attribute numbers out, which ties the curve to these slots independently of the
    // enum's names.
    for (auto [a, text] : {std::pair{3, "0"}, {4, "50"}, {5, "100"}, {6, "50"}, {13, "1"}, {14, "0"}})
        slot.entries[a].text = text;
    ModifierDlgContent::computeCurve(&slot, diagonal);
    EXPECT_NEAR(diagonal[0], 0.0f, 1e-6);
    EXPECT_NEAR(diagonal[127], 1.0f, 1e-6);

    float flat[128];
    // No slot gives the same flat middle line that the dialog shows without a source.
    ModifierDlgContent::computeCurve(nullptr, flat);
    for (float p : flat)
        EXPECT_FLOAT_EQ(p, 0.5f);
}

TEST(ModifierDlgContent, ATimedOutQueryGivesTheControlsBack)
{
    ModifierRig m;
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    // The query also depends on this kind of frame, so silencing it leaves the query unanswered
    // until it is stopped.
    m.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_MODIFIER_SET});
    ModifierQueryArgs query{drive, {}};
    query.modifierIds.add(driveParam);
    // Earlier requests have left notifications of the same kinds; without this the waits and
    // checks below could match those.
    m.rig.notifications.clear();
    ASSERT_TRUE(m.rig.manager->start(query));
    // Stops ticking as soon as the query has begun, to see the controls while they are still
    // disabled.
    m.rig.tickUntil([&] { return m.rig.begun(requestModifierIdQueryValues); }, 50);
    EXPECT_FALSE(m.component(ModifierDlgContent::end)->isEnabled()) << "disabled at its begin";
    m.settle();
    EXPECT_TRUE(m.rig.delivered(codeOfRequestEvent({anyRequest, RequestPhase::stopped})));
    m.rig.unit.clearFaults();
    EXPECT_TRUE(m.component(ModifierDlgContent::source)->isEnabled());
    // The source assigned before the failed query still holds, so the controls it enables must not
    // stay off.
    EXPECT_TRUE(m.component(ModifierDlgContent::end)->isEnabled()) << "the source still drives it";
}

TEST(ModifierDlgContent, TheDrawnCurvePassesWhereItsPointsSay)
{
    ModifierRig m;
    m.dialog->setVisible(true);
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    ASSERT_NE(m.dialog->getGraph(), nullptr);
    auto& graph = *m.dialog->getGraph();
    auto& display = graph.getDisplay();
    // Paints into an image, so no window on the screen is needed.
    const auto shot = m.dialog->createComponentSnapshot(m.dialog->getLocalBounds());
    const auto line = juce::Colour(display.getLineColour());
    for (int i : {32, 96})
    {
        SCOPED_TRACE(i);
        // The 128 points span the full width: index 0 lies at x 0 and index 127 at the display's
        // width.
        const float x = (float) i * (float) display.getWidth() / 127.0f;
        // The display sits inside the graph and the graph inside the dialog, so both positions are
        // added to reach the snapshot's coordinates.
        const auto at = graph.getPosition() + display.getPosition() +
                        juce::Point<int>(juce::roundToInt(x), juce::roundToInt(display.yOf(m.dialog->getCurve()[i])));
        // The line is two pixels wide and smoothed: the nearest pixels carry
        // its colour.
        float nearest = 1.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto p = shot.getPixelAt(at.x + dx, at.y + dy);
                // Keeps the best match of the nine pixels, comparing hue and brightness, so that
                // smoothing and rounding do not decide the result.
                nearest = juce::jmin(nearest, std::abs(p.getHue() - line.getHue()) +
                                                  std::abs(p.getBrightness() - line.getBrightness()));
            }
        EXPECT_LT(nearest, 0.15f) << "at " << at.toString();
    }
    // On a flat curve both probes would sit at one height and prove little about the shape.
    EXPECT_NE(m.dialog->getCurve()[32], m.dialog->getCurve()[96]) << "two different heights";
}

// The control that has the keyboard carries the theme's focus mark: an
// unbroken 1 px accent ring just outside it, not a dotted grey one.
TEST(ModifierDlgContent, TheFocusedKnobHasTheAccentRing)
{
    ModifierRig m;
    m.dialog->setVisible(true);
    m.dialog->show("Edit Modifier", drive, driveParam, driveParam);
    m.assignSource();
    auto* knob = dynamic_cast<QVSRotaryKnob*>(m.component(ModifierDlgContent::mid));
    ASSERT_NE(knob, nullptr);
    // Tab or a click onto the knob selects it.
    knob->focusGained(juce::Component::focusChangedByTabKey);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const auto shot = m.dialog->createComponentSnapshot(m.dialog->getLocalBounds());
    // The ring lies one pixel outside the knob: a knob 40 px wide at x 100 has its ring in columns
    // 99 and 140. getRight() and getBottom() are exclusive, hence the -1 in the checks.
    const auto ring = knob->getBoundsInParent().expanded(1);
    const auto accent = juce::Colour(SkinnedOverlay::focusRingColour);
    // Compares each pixel of the four sides for exact equality, so a gap or a blended corner
    // fails.
    for (int x = ring.getX(); x < ring.getRight(); ++x)
    {
        EXPECT_EQ(shot.getPixelAt(x, ring.getY()), accent) << x;
        EXPECT_EQ(shot.getPixelAt(x, ring.getBottom() - 1), accent) << x;
    }
    for (int y = ring.getY(); y < ring.getBottom(); ++y)
    {
        EXPECT_EQ(shot.getPixelAt(ring.getX(), y), accent) << y;
        EXPECT_EQ(shot.getPixelAt(ring.getRight() - 1, y), accent) << y;
    }

    // Another control takes it: the knob's ring goes.
    auto* other = dynamic_cast<QVSRotaryKnob*>(m.component(ModifierDlgContent::end));
    ASSERT_NE(other, nullptr);
    // The first knob is not told that it lost the focus; gaining it elsewhere has to be enough to
    // move the ring.
    other->focusGained(juce::Component::focusChangedByTabKey);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const auto after = m.dialog->createComponentSnapshot(m.dialog->getLocalBounds());
    EXPECT_NE(after.getPixelAt(ring.getCentreX(), ring.getY()), accent);
    EXPECT_EQ(after.getPixelAt(other->getBoundsInParent().getCentreX(), other->getY() - 1), accent);
}
