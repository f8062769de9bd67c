/*
 * Builds a command target on real editor services over a simulated unit, so tests can query
 * commands and drive requests without a window. The constructor hands the target pointers to the
 * rig's own members and registers it with the request manager. Tests then set up grid state or
 * feed notification codes in, and read the effect back through the command flags.
 */
#pragma once

#include "../requests/RequestRig.h"
#include "RecordingDialogs.h"

#include "app/CommandTable.h"
#include "app/Kr5CommandTarget.h"
#include "ui/SnapshotList.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"

#include <memory>

// The command target over the request engine and the simulated unit, with the
// main content's panes and overlays and its boxes recorded.
struct TargetRig
{
    explicit TargetRig(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig()) : requests(config)
    {
        texts.setKeyTable(uiTextKeys);
        texts.setDefaultTextTable(uiTextEnglish);
        EditorServices s;
        s.midi = requests.engine.get();
        s.presetManager = requests.manager.get();
        s.mirror = &requests.manager->getMirrorView();
        s.texts = &texts;
        s.snapshots = &snapshots;
        s.config = &settings;
        s.effects = &requests.effects;
        s.blockLibrary = &library;
        target = std::make_unique<Kr5CommandTarget>(s);
        target->attachToWindow(nullptr, &content);
        requests.manager->addRequestEventListener(target.get());
        // Comes last, so the target is already listening when connecting raises request events.
        requests.plugIn();
    }
    ~TargetRig()
    {
        // The manager holds a raw listener pointer, so it must drop it before the target is
        // destroyed.
        requests.manager->removeRequestEventListener(target.get());
        target.reset();
    }

    juce::ApplicationCommandInfo info(int id)
    {
        // Flags start at zero, so an id the target leaves untouched reads as enabled and unticked.
        juce::ApplicationCommandInfo i(id);
        target->getCommandInfo(id, i);
        return i;
    }
    bool enabled(int id) { return (info(id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
    bool ticked(int id) { return (info(id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
    std::set<int> enabledCommands()
    {
        const auto all = commandsOfChain(*target);
        std::set<int> out;
        for (auto id : all)
            if (enabled(id))
                out.insert(id);
        return out;
    }

    GridUnitContent& grid() { return *content.getGridUnit(); }
    void selectCell(int index, uint16_t blockId)
    {
        grid().setTab(GridUnitContent::effectsTab);
        grid().setCellBlockId(index, blockId);
        // Cells are addressed four to a row: index 6 gives getCell(1, 2). Toggling sends no
        // notification, so button listeners don't run.
        grid().getCell(index / 4, index % 4)->setToggleState(true, juce::dontSendNotification);
    }
    // A request that has run past its begin step, so its begin code counts.
    void beginRequest(RequestId id)
    {
        requests.manager->startRequest(id);
        requests.tickUntil([&] { return requests.begun(id); }, 50);
    }
    void deliver(int32_t code)
    {
        requests.manager->postNotification(code, false, false);
        requests.manager->deliverNotification();
    }

    RequestRig requests;
    // Declared before settings, whose initialiser reads it; members are built in declaration order
    // and destroyed in reverse.
    TempFolder home;
    Kr5GlobalConfiguration settings{home.get()};
    RecordingDialogs dialogs;
    UiTextTable texts;
    SnapshotList snapshots;
    Kr5BlockLibraryManager library{[this] { return home.get().getChildFile("Blocks").getFullPathName(); }};
    Kr5ContentComponent content{nullptr, 1024, 647};
    std::unique_ptr<Kr5CommandTarget> target;
};

// The first count presets of a simulated unit of that model, as one file
// holds them.
inline juce::MemoryBlock presetDumpsOf(int model, int count)
{
    SimulatedUnit unit({model, 6, 2, 7});
    juce::MemoryBlock all;
    // Dumps are joined back to back with no separator; a count of zero gives an empty block.
    for (int i = 0; i < count; ++i)
        all.append(unit.getPresetDump(i).getData(), unit.getPresetDump(i).getSize());
    return all;
}
