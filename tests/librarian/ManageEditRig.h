#pragma once

// The Manage view over the simulated unit, as the Manage tests drive it: in
// a rig of its own, or shown in a window of its own for clicks, drags and
// keys.

#include "../editor/GridRig.h"
#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "librarian/BankManagerListContent.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/LocationStore.h"
#include "ui/CommandIds.h"

#include "ScreenGrab.h"
#include "editor/PeerInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

constexpr int cmd = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int empty = -1;

inline juce::String uiText(int id)
{
    UiTextTable texts;
    texts.setKeyTable(uiTextKeys);
    texts.setDefaultTextTable(uiTextEnglish);
    juce::String s;
    texts.getText(id, s);
    return s;
}

inline juce::String normalised(const juce::String& name)
{
    return name.trim().isEmpty() ? juce::String("EMPTY") : name.trim();
}

// The Manage view over the simulated unit, fresh for each row of a table.
struct EditRig
{
    EditRig()
    {
        rig.followUnitPresetChanges = true;
        rig.connect();
        texts.setKeyTable(uiTextKeys);
        texts.setDefaultTextTable(uiTextEnglish);
        view.setTexts(&texts);
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        view.setSettings(&settings);
        // The view is one of the window's overlays.
        rig.overlayShows = [this] { return view.isVisible(); };
        // The note at each opening would stand between the test and the view.
        settings.promptManagerLoad = false;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        {
            entries.add(new PresetListEntry{juce::String(i + 1), rig.unit.getPresetName(i), {}, i});
            pointers.add(entries.getLast());
            originals.push_back(rig.unit.getPresetImage(i));
        }
        view.open(pointers, -1, false);
        rig.clearSent();
    }

    ~EditRig() { view.setPresetManager(nullptr); }

    ScrollableListCell& cell(int location) { return *view.getGrid().getCell(location); }

    void select(const std::vector<int>& locations)
    {
        view.getGrid().setCellSelected(-1, false, true, false);
        bool first = true;
        for (auto l : locations)
        {
            view.getGrid().setCellSelected(l, true, first, false);
            first = false;
        }
    }

    void settle()
    {
        rig.tickUntil(
            [this]
            { return rig.manager->isIdle() && view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle; },
            5000);
    }

    bool key(int code, int modifiers = 0)
    {
        const bool used = view.keyPressed(juce::KeyPress(code, juce::ModifierKeys(modifiers), 0));
        settle();
        return used;
    }

    // A drag of these cells dropped on target with these modifiers held, as
    // the grid reports it; then, before any tick, whatever happens next.
    void drop(const std::vector<int>& sources, int target, int modifiers, const std::function<void()>& next = {})
    {
        auto& grid = view.getGrid();
        juce::Array<int32_t> dragged;
        for (auto s : sources)
            dragged.add(s);
        grid.setDragIndices(dragged);
        const juce::DragAndDropTarget::SourceDetails details(grid.getOptions().dragDescription, &cell(sources.front()),
                                                             {4, 4});
        EXPECT_TRUE(cell(target).isInterestedInDragSource(details) || target == sources.front());
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
        cell(target).itemDropped(details);
        juce::ModifierKeys::currentModifiers = {};
        grid.deliverPendingEvent();
        if (next)
            next();
        settle();
    }

    int readsSent() const
    {
        int n = 0;
        const juce::ScopedLock sl(rig.sentLock);
        for (const auto& m : rig.sent)
            n += functionOf(m) == SYSEX_PATCH_DUMP ? 1 : 0;
        return n;
    }

    juce::MemoryBlock emptyImage()
    {
        PresetTranslator t;
        EXPECT_TRUE(t.readSysEx(view.getEmptyPresetDump(), (uint8_t) rig.unit.getModel()));
        return t.getSourceImage();
    }

    // Save, answered OK, to its end; the boxes it left are let go.
    void saveOnce()
    {
        view.save();
        ASSERT_TRUE(dialogs.answer(true));
        rig.tickUntil(
            [this]
            { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
            40000);
        dialogs.boxes.clear();
    }

    // Saves what is modified, then checks that every location of the unit
    // holds what the view shows: the name of its cell and the content of the
    // original location given in contents (its own when not given; empty: the
    // empty preset).
    void saveAndCompare(const std::map<int, int>& contents, const juce::String& row)
    {
        if (view.getBankImage().anyFlagged())
        {
            view.save();
            ASSERT_TRUE(dialogs.answer(true)) << row;
            rig.tickUntil(
                [this] {
                    return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle &&
                           rig.manager->isIdle();
                },
                40000);
        }
        EXPECT_TRUE(view.getFailedLocations().isEmpty()) << row;
        EXPECT_FALSE(view.getBankImage().anyFlagged()) << row;
        const auto blank = emptyImage();
        const uint8_t model = (uint8_t) rig.unit.getModel();
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        {
            EXPECT_EQ(normalised(rig.unit.getPresetName(i)), normalised(cell(i).getNameText()))
                << row << ", location " << i;
            const auto it = contents.find(i);
            const int from = it == contents.end() ? i : it->second;
            auto expected = from == empty ? blank : originals[(size_t) from];
            const auto held = rig.unit.getPresetImage(i);
            ASSERT_EQ(expected.getSize(), held.getSize()) << row << ", location " << i;
            // A new name is the name's business, checked above.
            const size_t nameStart = model >= kLaterModelFamily ? kLaterPresetNameOffset : kPresetNameOffset;
            const size_t nameEnd = nameStart + (model >= kLaterModelFamily ? (size_t) kLaterPresetNameLength + 1
                                                                           : (size_t) kPresetNameWords * 2);
            for (size_t b = nameStart; b < nameEnd && b < held.getSize(); ++b)
                ((uint8_t*) expected.getData())[b] = ((const uint8_t*) held.getData())[b];
            EXPECT_TRUE(expected == held) << row << ", location " << i << " holds other content";
        }
    }

    RequestRig rig;
    ManageDialogs dialogs;
    UiTextTable texts;
    // The one settings object of the program, which the tick reads too.
    Kr5GlobalConfiguration& settings = *rig.settings;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
    std::vector<juce::MemoryBlock> originals;
};

// The view in a window of its own: clicks, drags and keys reach it through
// the window as a user's do.
struct ShownEditRig : EditRig
{
    ShownEditRig()
    {
        view.addToDesktop(0);
        view.setVisible(true);
        PeerInput::pump(100);
        view.getGrid().grabKeyboardFocus();
        PeerInput::pump(20);
    }
    ~ShownEditRig() { view.removeFromDesktop(); }

    // Past the echo of the view's own work, a preset recalled at the panel
    // and stored at the location; the unit's news is on its way, not yet
    // acted on.
    void storeAtThePanelUnheard(int recalled, int location)
    {
        rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        dialogs.boxes.clear();
        rig.unit.recallFromPanel(recalled);
        rig.unit.storeFromPanel(location);
        for (int t = 0; t < 5; ++t)
            rig.tick();
    }

    // Then the unit's news is heard, its question answered without closing.
    void hearTheNewsAndStay()
    {
        for (int round = 0; round < 5; ++round)
        {
            for (int t = 0; t < 40; ++t)
                rig.tick();
            tickUntilIdle();
            while (dialogs.openQuestions() > 0)
                dialogs.answer(false);
        }
    }

    bool linkUp = true;

    void click(int location, int modifiers = 0)
    {
        EXPECT_TRUE(PeerInput::click(cell(location), juce::ModifierKeys::leftButtonModifier, modifiers));
        view.getGrid().deliverPendingEvent();
        settle();
    }
    void drag(int from, int to, int modifiers, const std::function<void()>& whileDragging = {})
    {
        EXPECT_TRUE(PeerInput::drag(cell(from), cell(to), modifiers, whileDragging));
        view.getGrid().deliverPendingEvent();
        settle();
        // The picture of the last drag goes away a moment after its drop.
        for (int i = 0; i < 100 && view.isDragAndDropActive(); ++i)
            PeerInput::pump(10);
        EXPECT_FALSE(view.isDragAndDropActive());
    }
    bool press(int code, int modifiers = 0)
    {
        // On a loaded machine the X server hands the window its keyboard
        // focus a moment after the click that asked for it.
        for (int i = 0; i < 200 && ! view.hasKeyboardFocus(true); ++i)
            PeerInput::pump(10);
        const bool used = PeerInput::press(view, juce::KeyPress(code, juce::ModifierKeys(modifiers), 0));
        settle();
        return used;
    }
    // Ctrl+C on one location, Ctrl+V on another, each waited for: true when
    // both keys were taken.
    bool copyThenPaste(int from, int to)
    {
        click(from);
        const bool copied = press('C', juce::ModifierKeys::commandModifier);
        tickUntilIdle();
        click(to);
        const bool pasted = press('V', juce::ModifierKeys::commandModifier);
        tickUntilIdle();
        return copied && pasted;
    }
    // The view hears the link's state as the window passes it on.
    // The unit's news reaches the view as in the program: through the
    // engine's resync window of fresh settings.
    void hearNewsAsTheProgramDoes()
    {
        rig.onUnitNews = [this](UnitNewsEvent news) { view.handleUnitNews(news); };
        ASSERT_GT(settings.resyncTimeoutWindow, 100);
        rig.applyResyncWindow();
    }

    // The view opened again after the cable came back: the one question it
    // asks, the offer of kept changes (empty when it asks none or more).
    juce::String reopenToTheOffer()
    {
        view.open(pointers, -1, false);
        tickUntilIdle();
        return dialogs.questions().size() == 1 ? dialogs.questions()[0] : juce::String();
    }

    void followLink()
    {
        rig.onLinkState = [this](bool up)
        {
            linkUp = up;
            view.setConnected(up);
        };
    }
    bool idle() const { return view.getTraffic().isIdle() && rig.manager->isIdle(); }
    void tickUntilIdle()
    {
        rig.tickUntil([this] { return idle(); }, 10000);
    }
    // The cable pulled: true once the view closed with the link.
    bool pullCable()
    {
        rig.unplug();
        rig.engine->refreshPortLists();
        rig.clock.advance(1001);
        rig.tickUntil([this] { return ! view.isVisible(); }, 5000);
        return ! view.isVisible();
    }
    // The cable back in: true once the link is up and the engine idle.
    bool plugBackIn()
    {
        rig.plugIn();
        rig.engine->refreshPortLists();
        rig.clock.advance(1001);
        rig.tickUntil([this] { return linkUp && rig.manager->isIdle(); }, 10000);
        dialogs.boxes.clear();
        return linkUp;
    }
};

inline bool markedModified(EditRig& r, int location)
{
    return r.cell(location).isMarkShown() &&
           r.cell(location).getLook().numberColour == BankManagerListContent::failedNumberColour;
}
