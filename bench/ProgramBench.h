#pragma once

#include "BenchSupport.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "app/SimulatedUnitPorts.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "requests/PresetManager.h"

#include "Kr5Resources.h"

#include <cstdio>
#include <vector>

// What the benchmarks that run the whole program against the simulated unit
// share.

inline bool anyRequestActive(const PresetManager& manager)
{
    for (int id = 0; id < requestCount; ++id)
        if (manager.getRequest((RequestId) id).active)
            return true;
    return false;
}

// The names of the requests still active, each after a space.
inline juce::String activeRequestNames(const PresetManager& manager)
{
    juce::String names;
    for (int id = 0; id < requestCount; ++id)
        if (const auto& r = manager.getRequest((RequestId) id); r.active)
            names << " \"" << r.name << "\"";
    return names.isEmpty() ? juce::String(" none") : names;
}

// The program from its built-in archive, with the simulated unit in place of
// hardware; false, with the reason printed, when that is not what started.
inline bool startWithSimulatedUnit(ApplicationShell& shell)
{
    if (shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize) &&
        shell.getSimulatedPorts() != nullptr && shell.getMainWindow() != nullptr)
        return true;
    std::printf("the start-up stopped, or this machine has MIDI ports (the benchmark needs none)\n");
    return false;
}

// Selects the blocks of the unit's grid in turn, as a click on a cell does,
// until one's page shows a widget that passes wanted.
class PageSelector
{
public:
    explicit PageSelector(Kr5ContentComponent& c) : content(c) {}

    template <typename Wanted> juce::Component* poll(Wanted wanted, bool idle)
    {
        auto& page = *content.getEffectEditor();
        if (index < 0)
        {
            if (auto* grid = content.getGridUnit())
                for (int i = 0; i < GridUnitContent::cellCount; ++i)
                    if (const auto id = grid->getCellBlockId(i); id != 0)
                        blocks.push_back(id);
            next();
            return nullptr;
        }
        if (idle && nowMs() - selectedAt > 200)
        {
            for (auto* w : page.getView().getWidgets())
                if (w->isShowing() && wanted(w))
                    return w;
            next();
        }
        return nullptr;
    }

    bool exhausted() const { return index >= (int) blocks.size(); }
    uint16_t block() const { return exhausted() || index < 0 ? (uint16_t) 0 : blocks[(size_t) index]; }

private:
    void next()
    {
        if (++index >= (int) blocks.size())
            return;
        selectedAt = nowMs();
        content.getEffectEditor()->gridBlockSelected((int16_t) blocks[(size_t) index], false);
    }

    Kr5ContentComponent& content;
    std::vector<uint16_t> blocks;
    int index = -1;
    double selectedAt = 0.0;
};
