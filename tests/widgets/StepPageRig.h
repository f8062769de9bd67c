#pragma once

// A block of the simulated unit's first preset on an effect page that is on
// the screen, hearing the request engine, with the first knob or slider of
// the kind asked for.

#include "editor/EffectPagesRig.h"
#include "midi/SysExFunctions.h"

#include <algorithm>
#include <memory>

namespace steppage
{
constexpr uint16_t comp1 = 100;
constexpr uint16_t drive1 = 133;
constexpr int freeCell = 4;
constexpr int fullScale = 65534;

// A block of the unit's first preset on screen (placed in a free cell when
// the preset lacks it), its page built with the wheel preference given, and
// its first knob or slider found.
struct StepPage : EffectPagesRig
{
    template <typename Widget> static std::unique_ptr<StepPage> make(uint16_t block, int mouseScrolling = 1)
    {
        auto rig = std::make_unique<StepPage>(block, mouseScrolling);
        for (auto* c : rig->page->getView().getWidgets())
            if (auto* w = dynamic_cast<Widget*>(c); w != nullptr && w->isShowing() && w->isEnabled())
            {
                rig->widget = w;
                rig->component = w;
                break;
            }
        return rig;
    }

    StepPage(uint16_t blockId, int mouseScrolling) : block(blockId)
    {
        // The page's widgets take the preference from the engine's settings.
        config.mouseScrolling = mouseScrolling;
        manager->config = &config;
        connectUnit();
        takeIdentity();
        manager->addRequestEventListener(page.get());
        const auto grid = unit.getGrid();
        if (std::find(grid.begin(), grid.end(), block) == grid.end())
        {
            manager->start(InsertBlockArgs{{block << 16 | freeCell}});
            EXPECT_TRUE(runUntilEnded(requestInsertBlock));
        }
        learnDefinitions(block);
        select(block);
        page->addToDesktop(0);
        page->setVisible(true);
    }

    ~StepPage() override
    {
        manager->removeRequestEventListener(page.get());
        page->removeFromDesktop();
    }

    // The unit holds the value, as the editor would have set it.
    void startAt(uint16_t value)
    {
        ASSERT_TRUE(page->startSetParam(block, widget->getParameterId(), value, 1));
        ASSERT_TRUE(runUntilEnded(requestSetParam));
        ASSERT_EQ(held(), value);
        clearSent();
    }

    // Lets the widget's change message reach the page and the request run.
    void settle() { runUntilEnded(requestSetParam, 100); }

    int sentMode()
    {
        const auto sets = sentOf(SYSEX_PARAM_SET);
        return sets.empty() ? -1 : sets.back()[13];
    }

    uint16_t held() const { return unit.getParamValue(block, widget->getParameterId()); }

    uint16_t block;
    QVSEffectParam* widget = nullptr;
    juce::Component* component = nullptr;
};
} // namespace steppage
