#pragma once

#include "GridRig.h"
#include "RecordingMenus.h"
#include "editor/FootswitchBlockComponent.h"
#include "editor/Kr5FootswitchGrid.h"
#include "midi/SysExFunctions.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"

#include <array>

// A footswitch grid over the request engine and the simulated unit, beside the
// block grid pane (which fills the image depot and gives real block cells to
// drag from). The menus and boxes are recorded.
struct FootswitchRig : GridRig
{
    explicit FootswitchRig(int model = kr5MkIIModelId) : GridRig(model) {}
    ~FootswitchRig() override { fs.reset(); }

    void make(bool global)
    {
        fs = std::make_unique<Kr5FootswitchGrid>(&builtInSkin(), &depot, &controls, global, manager.get(), &texts);
        fs->setTexts(global ? "GLOBAL FOOTSWITCHES" : "PRESET FOOTSWITCHES", "instructions");
    }

    // The unit linked and its preset loaded, then the grid opened and filled
    // as the effect page does it.
    void open(bool global)
    {
        connectUnit();
        make(global);
        manager->startRequest(requestGetFootswitchGrid);
        settle();
    }

    // Ticks until nothing runs and nothing waits to be delivered.
    void settle()
    {
        for (int n = 0; n < 3000 && (n < 3 || anyActive() || manager->isNotificationPending()); ++n)
            step();
    }

    // Delivers one code to the listeners as the engine would.
    void deliver(int32_t code)
    {
        manager->postNotification(code, false, false);
        manager->deliverNotification();
    }

    void setUnitSwitch(int s, uint16_t presetFunction, uint16_t globalFunction, int globalMode, int momentary = 0)
    {
        unit.setFootswitch(s, {presetFunction, globalFunction, (uint16_t) (globalMode | (momentary << 8))});
    }

    // The cell of the switch in this rig's grid, or in the one given.
    int cellOfSwitch(int s, const FootswitchGrid* grid = nullptr) const
    {
        if (grid == nullptr)
            grid = fs.get();
        for (int i = 0; i < FootswitchGrid::cellCount; ++i)
            if (grid->switchOfCell(i) == s)
                return i;
        return -1;
    }
    FootswitchBlockComponent* switchCell(int s) const { return fs->getCell(cellOfSwitch(s)); }

    // The records of the last "Set Footswitch Grid" on the wire: count byte
    // and the words of each record.
    struct Written
    {
        int count = -1;
        std::vector<std::array<uint16_t, 3>> records;
    };
    Written lastWritten() const
    {
        Written w;
        for (auto& m : sentOf(SYSEX_FSGRID))
        {
            const ByteReader r(m.data(), m.size());
            if ((r.u8(6) & 0x7F) != 1)
                continue;
            w.count = r.u8(7);
            w.records.clear();
            for (int64_t at = 8; at + 6 <= (int64_t) m.size() - 2; at += 6)
                w.records.push_back(
                    {(uint16_t) r.septet14(at), (uint16_t) r.septet14(at + 2), (uint16_t) r.septet14(at + 4)});
        }
        return w;
    }
    int writes() const
    {
        int n = 0;
        for (auto& m : sentOf(SYSEX_FSGRID))
            n += (ByteReader(m.data(), m.size()).u8(6) & 0x7F) == 1 ? 1 : 0;
        return n;
    }

    RecordingMenus menus;
    std::unique_ptr<Kr5FootswitchGrid> fs;
};
