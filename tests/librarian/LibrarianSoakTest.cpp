// Seeded work in the Manage view against the simulated unit with its faults
// on: renames, clears, copies, cuts, pastes, drops of cells by modifier and
// reverts through the view's keys and grid, damaged dumps put into the bank
// image, Saves, recalls and stores at the unit's panel. Every cell shows its
// slot's name; after each Save every location that turned green holds on the
// unit what the view showed, the unit is not left muted, and no suppression
// is held once the view is closed. A failing seed replays.

#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "TestSupport.h"
#include "librarian/BankManagerListContent.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Fault = SimulatedUnit::Fault;

struct LibrarianFigures
{
    int edits = 0;
    int drops = 0;
    int imports = 0;
    int saves = 0;
    int written = 0;
    int failed = 0;
    int panelActions = 0;
    int reopenings = 0;
    int violations = 0;
    uint64_t simulatedMs = 0;
    std::string firstViolation;
};

constexpr int saveTickLimit = 60000;

juce::String nameOf(const juce::MemoryBlock& image, uint8_t model)
{
    juce::String name;
    PresetTranslator::getPresetName((const uint8_t*) image.getData(), image.getSize(), model, name);
    name = name.trim();
    return name.isEmpty() ? juce::String("EMPTY") : name;
}

class LibrarianSoak
{
public:
    explicit LibrarianSoak(uint32_t seed) : random((juce::int64) seed), seedNumber(seed) {}

    LibrarianFigures run(int iterations)
    {
        rig.followUnitPresetChanges = true;
        rig.onDeviceResync = [this](int reason)
        {
            if (reportsReachView)
                view.handleDeviceResync(reason);
        };
        rig.connect();
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        // Questions stay open until answered below, as they do on screen.
        reopen();
        const uint32_t startMs = rig.clock.value();

        for (int i = 0; i < iterations && figures.violations == 0; ++i)
        {
            const int action = random.nextInt(100);
            if (action < 15)
                editSlot();
            else if (action < 45)
                editThroughView();
            else if (action < 60)
                saveAndCheck();
            else if (action < 70)
                panelAction();
            else if (action < 75)
                closeAndCheck();
            else
                idle();
            answerQuestions();
        }
        saveAndCheck();
        closeAndCheck();
        view.setPresetManager(nullptr);
        figures.simulatedMs = rig.clock.value() - startMs;
        return figures;
    }

private:
    void violation(const juce::String& what)
    {
        if (figures.violations++ == 0)
            figures.firstViolation = ("seed " + juce::String((int) seedNumber) + ": " + what).toStdString();
    }

    void reopen()
    {
        if (entries.isEmpty())
            for (int i = 0; i < SimulatedUnit::presetCount; ++i)
                entries.add(new PresetListEntry{juce::String(i + 1), {}, {}, i});
        juce::Array<const PresetListEntry*> pointers;
        for (int i = 0; i < entries.size(); ++i)
        {
            entries[i]->nameText = rig.unit.getPresetName(i);
            pointers.add(entries[i]);
        }
        view.open(pointers, rig.unit.getCurrentPreset(), false);
        ++figures.reopenings;
    }

    void ensureOpen()
    {
        if (! view.isVisible())
        {
            settle();
            reopen();
        }
    }

    bool viewIdle() const
    {
        return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle &&
               view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle;
    }

    // Damaged content put straight into the bank image: it must never be sent.
    void editSlot()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        auto dump = rig.unit.getPresetDump(random.nextInt(SimulatedUnit::presetCount));
        dump.setSize(dump.getSize() - 1 - (size_t) random.nextInt(200));
        view.getBankImage().place(location, view.getBankImage().getSlot(location)->name, dump);
    }

    void selectRun(int first, int count)
    {
        auto& grid = view.getGrid();
        grid.setCellSelected(-1, false, true, false);
        for (int l = first; l < first + count && l < SimulatedUnit::presetCount; ++l)
            grid.setCellSelected(l, true, false, false);
    }

    // A run of locations, mostly short, now and then more than the reader
    // takes without asking.
    int runLength() { return random.nextInt(10) == 0 ? 1 + random.nextInt(14) : 1 + random.nextInt(4); }

    void press(int code, int modifiers = 0) { view.keyPressed(juce::KeyPress(code, juce::ModifierKeys(modifiers), 0)); }

    // What the user does with the keys, the menu and the grid.
    void editThroughView()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        ++figures.edits;
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        constexpr int shift = juce::ModifierKeys::shiftModifier;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        switch (random.nextInt(9))
        {
        case 0:
            selectRun(location, runLength());
            press('C', cmd);
            break;
        case 1:
            selectRun(location, runLength());
            press('X', cmd);
            break;
        case 2:
        case 3:
            // One start, or several cells for one item.
            selectRun(location, random.nextInt(4) == 0 ? 2 + random.nextInt(3) : 1);
            press('V', cmd);
            break;
        case 4:
            selectRun(location, runLength());
            press(juce::KeyPress::deleteKey);
            break;
        case 5:
        {
            selectRun(location, 1);
            auto* cell = view.getGrid().getCell(location);
            cell->setTexts(cell->getNumberText(), "Soak " + juce::String(random.nextInt(10000)));
            view.getGrid().cellNameCommitted(cell);
            break;
        }
        case 6:
            dropCells();
            break;
        case 7:
            selectRun(location, runLength());
            if (random.nextInt(4) == 0)
                press('Z', cmd | shift);
            else
                press('Z', cmd);
            break;
        default:
            placeFilesAndEntries();
            break;
        }
        answerQuestions();
        // The user waits for the reader before the next step.
        rig.tickUntil(
            [this]
            { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && rig.manager->isIdle(); },
            saveTickLimit);
        answerQuestions();
        checkCellsShowSlots();
    }

    // A drag of a run (or of scattered cells) dropped with random modifiers,
    // now and then past the end or onto itself.
    void dropCells()
    {
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        constexpr int shift = juce::ModifierKeys::shiftModifier;
        auto& grid = view.getGrid();
        const int count = runLength();
        const int first = random.nextInt(SimulatedUnit::presetCount - count + 1);
        const int step = random.nextInt(3) == 0 ? 2 : 1;
        grid.setCellSelected(-1, false, true, false);
        juce::Array<int32_t> dragged;
        for (int k = 0; k < count && first + k * step < SimulatedUnit::presetCount; ++k)
        {
            grid.setCellSelected(first + k * step, true, false, false);
            dragged.add(first + k * step);
        }
        grid.setDragIndices(dragged);
        const int target = random.nextInt(5) == 0 ? first : random.nextInt(SimulatedUnit::presetCount);
        const int modifiers[] = {0, shift, cmd, cmd | shift};
        auto* targetCell = grid.getCell(target);
        const int kind = targetCell->dropKind(juce::ModifierKeys(modifiers[random.nextInt(4)]));
        const bool pastEnd = target + grid.getDragIndices().size() > SimulatedUnit::presetCount;
        std::vector<int32_t> flagsBefore;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            flagsBefore.push_back(view.getBankImage().getFlags(i));
        grid.cellsDropped(targetCell, grid.getCell(first), kind, 0);
        grid.deliverPendingEvent();
        ++figures.drops;
        if (! pastEnd)
            return;
        rig.tickUntil(
            [this]
            { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && rig.manager->isIdle(); },
            saveTickLimit);
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            if (view.getBankImage().getFlags(i) != flagsBefore[(size_t) i])
                violation("a drop past the last location changed location " + juce::String(i));
    }

    // Presets of either unit written by our own writer, imported at a random
    // location as a desktop drop would place them.
    void placeFilesAndEntries()
    {
        const int count = 1 + random.nextInt(3);
        const int location = random.nextInt(SimulatedUnit::presetCount);
        juce::StringArray paths;
        for (int k = 0; k < count; ++k)
        {
            const auto file = files.get().getChildFile("soak" + juce::String(fileNumber++) + ".syx");
            const uint8_t model = random.nextBool() ? 5 : 10;
            const auto dump = scanfiles::presetDump(model, "File " + juce::String(random.nextInt(10000)));
            if (! file.replaceWithData(dump.getData(), dump.getSize()))
                violation("the soak could not write " + file.getFullPathName());
            paths.add(file.getFullPathName());
        }
        const bool fits = location + count <= SimulatedUnit::presetCount;
        if (view.importFilesAt(paths, location) != fits)
            violation("an import of " + juce::String(count) + " files at " + juce::String(location) +
                      (fits ? " was refused" : " past the last location was placed"));
        ++figures.imports;
    }

    // Every cell shows its slot's name: what Save writes is what the view shows.
    void checkCellsShowSlots()
    {
        if (! view.isVisible())
            return;
        auto& bank = view.getBankImage();
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* slot = bank.getSlot(i);
            const auto* cell = view.getGrid().getCell(i);
            if (cell->getNameText() != slot->name)
                violation("location " + juce::String(i) + " shows " + cell->getNameText() + " but holds " + slot->name);
            if (slot->flags == PresetBankSlot::cleared && slot->name.isNotEmpty())
                violation("cleared location " + juce::String(i) + " keeps a name");
            if ((slot->flags != 0) != cell->isMarkShown())
                violation("location " + juce::String(i) + " is marked otherwise than it is flagged");
        }
    }

    void addRandomFaults()
    {
        rig.unit.clearFaultRules();
        if (random.nextInt(3) != 0)
            return;
        const Fault kinds[] = {Fault::drop,    Fault::delay,  Fault::duplicate, Fault::truncate,
                               Fault::corrupt, Fault::refuse, Fault::silent,    Fault::misstore};
        const int functions[] = {-1, SYSEX_SAVE_PATCH, SYSEX_PATCH_DUMP, SYSEX_RECALL_PATCH, SYSEX_MUTE};
        SimulatedUnit::FaultRule rule{kinds[random.nextInt(8)], functions[random.nextInt(5)]};
        rule.probability = 0.02 + random.nextDouble() * 0.1;
        rule.delayMs = (uint32_t) random.nextInt(2000);
        if (rule.kind == Fault::misstore)
            rule.function = SYSEX_SAVE_PATCH;
        rig.unit.addFault(rule);
    }

    struct Expected
    {
        int32_t flags;
        juce::String name;
        juce::MemoryBlock dump;
    };

    void saveAndCheck()
    {
        ensureOpen();
        if (view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle ||
            view.getTraffic().getReadState() != PresetBankTraffic::ReadState::idle)
            return;
        auto& bank = view.getBankImage();
        std::vector<Expected> before;
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* s = bank.getSlot(i);
            Expected e{s->flags, s->name, {}};
            // What Save writes: the held dump, else for a cleared slot the empty preset.
            if ((s->flags & PresetBankSlot::contentReplaced) != 0 && ! s->dump.isEmpty())
                e.dump = s->dump;
            else if ((s->flags & PresetBankSlot::cleared) != 0)
                e.dump = view.getEmptyPresetDump();
            before.push_back(std::move(e));
        }
        addRandomFaults();
        view.save();
        if (! dialogs.answer(true))
            return; // nothing to save
        ++figures.saves;
        rig.tickUntil([this] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle; },
                      saveTickLimit);
        rig.unit.clearFaultRules();
        if (view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle)
        {
            violation("a save did not end");
            return;
        }

        const uint8_t model = (uint8_t) rig.unit.getModel();
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto& e = before[(size_t) i];
            if (e.flags == 0 || bank.getFlags(i) != 0)
            {
                figures.failed += e.flags != 0 ? 1 : 0;
                continue;
            }
            ++figures.written;
            if (view.getGrid().getCell(i)->getLook().numberColour != BankManagerListContent::savedNumberColour)
                violation("location " + juce::String(i) + " lost its flags without turning green");
            const auto unitImage = rig.unit.getPresetImage(i);
            juce::String expectedName;
            if ((e.flags & (PresetBankSlot::cleared | PresetBankSlot::contentReplaced)) != 0)
            {
                PresetTranslator sent;
                if (! sent.readSysEx(e.dump, model))
                {
                    violation("location " + juce::String(i) + " turned green with a dump that does not read");
                    continue;
                }
                auto expectedImage = sent.getSourceImage();
                expectedName = nameOf(expectedImage, model);
                // The name words are compared as a name.
                for (size_t b = kPresetNameOffset; b < kPresetNameOffset + 2 * kPresetNameWords; ++b)
                    ((uint8_t*) expectedImage.getData())[b] = ((const uint8_t*) unitImage.getData())[b];
                if (expectedImage != unitImage)
                    violation("location " + juce::String(i) + " is green but holds another image");
            }
            if ((e.flags & PresetBankSlot::nameChanged) != 0)
                expectedName = e.name.trim();
            const auto shown = view.getGrid().getCell(i)->getNameText().trim();
            if (nameOf(unitImage, model) != (shown.isEmpty() ? juce::String("EMPTY") : shown))
                violation("location " + juce::String(i) + " is green and shows " + shown + " but the unit calls it " +
                          nameOf(unitImage, model));
            if (expectedName.isNotEmpty() && nameOf(unitImage, model) != expectedName)
                violation("location " + juce::String(i) + " is green but is called " + nameOf(unitImage, model) +
                          ", not " + expectedName);
        }
        settle();
        if (rig.unit.isMuted())
            violation("the unit was left muted after a save");
    }

    void panelAction()
    {
        if (view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle)
            return;
        ++figures.panelActions;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        if (random.nextBool())
            rig.unit.recallFromPanel(location);
        else
            rig.unit.storeFromPanel(location);
        if (random.nextInt(3) == 0)
        {
            // At once, maybe while the view's own work still echoes: the
            // tick hands the unit's news to the view as the window does.
            reportsReachView = true;
            // The unit's news takes a few ticks to reach the view, also when
            // the engine has nothing else to do.
            for (int t = 0; t < newsTicks; ++t)
                rig.tick();
            settle();
            answerQuestions();
            settle();
            reportsReachView = false;
            checkHeldDumpsAreTheUnits();
            return;
        }
        // What the main window's timer does with the unit's news.
        rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        view.handleDeviceResync(random.nextBool() ? 20 : 33);
    }

    // What the view keeps of an unchanged location is what the unit holds
    // there, or a later copy of it would carry an old preset.
    void checkHeldDumpsAreTheUnits()
    {
        if (! view.isVisible() || ! view.getTraffic().isIdle())
            return;
        auto& bank = view.getBankImage();
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* slot = bank.getSlot(i);
            if (slot->flags == PresetBankSlot::notModified && ! slot->dump.isEmpty() &&
                slot->dump != rig.unit.getPresetDump(i))
                violation("location " + juce::String(i) + " keeps a dump the unit no longer holds");
        }
    }

    void answerQuestions()
    {
        while (dialogs.openQuestions() > 0)
            dialogs.answer(random.nextInt(4) != 0);
    }

    void closeAndCheck()
    {
        if (! view.isVisible())
            return;
        view.close();
        answerQuestions();
        settle();
        if (! view.isVisible() && rig.manager->getSuppressionHoldCount() != 0)
            violation("a suppression is held after close");
        if (! view.isVisible() && rig.unit.isMuted())
            violation("the unit was left muted after close");
    }

    void idle()
    {
        for (int i = random.nextInt(50); i > 0; --i)
            rig.tick();
    }

    void settle()
    {
        rig.tickUntil([this] { return rig.manager->isIdle(); }, saveTickLimit);
    }

    juce::Random random;
    uint32_t seedNumber;
    const TempFolder files;
    int fileNumber = 0;
    bool reportsReachView = false;
    static constexpr int newsTicks = 5;
    RequestRig rig;
    ManageDialogs dialogs;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    LibrarianFigures figures;
};

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : fallback;
}

void soakLibrarian(int seeds, int iterations, uint32_t firstSeed)
{
    LibrarianFigures total;
    for (int s = 0; s < seeds; ++s)
    {
        LibrarianSoak run(firstSeed + (uint32_t) s);
        const auto f = run.run(iterations);
        total.edits += f.edits;
        total.drops += f.drops;
        total.imports += f.imports;
        total.saves += f.saves;
        total.written += f.written;
        total.failed += f.failed;
        total.panelActions += f.panelActions;
        total.reopenings += f.reopenings;
        total.simulatedMs += f.simulatedMs;
        total.violations += f.violations;
        EXPECT_EQ(f.violations, 0) << f.firstViolation;
    }
    std::printf("soak librarian seeds %d  edits %d  drops %d  imports %d  saves %d  written %d  kept flagged %d  panel "
                "%d  openings %d"
                "  simulated %.0f s  violations %d\n",
                seeds, total.edits, total.drops, total.imports, total.saves, total.written, total.failed,
                total.panelActions, total.reopenings, (double) total.simulatedMs / 1000.0, total.violations);
}
} // namespace

TEST(LibrarianSoak, ShortSeededRunEndsWithoutAViolation)
{
    soakLibrarian(2, 60, 1);
}

// scripts/soak runs this in its librarian mode.
TEST(LibrarianSoak, DISABLED_Long)
{
    soakLibrarian(environmentNumber("KR5_SOAK_SEEDS", 20), environmentNumber("KR5_SOAK_ITERATIONS", 400),
                  (uint32_t) environmentNumber("KR5_SOAK_FIRST", 1000));
}
