#pragma once

// Walks the real editor window, connected to the simulated unit, through one
// block of every effect-page family as a user would reach it: grid blocks are
// placed with the grid's Insert Block, the fixed blocks opened by their grid
// tab. Each step waits, in the real message loop, until the page's
// "Query Effect All Params" has ended and nothing else runs. The tests that
// walk the connected program, the screenshot programs and the page-build
// benchmark share it; it needs nothing of the test framework.

#include "app/MainAppWindow.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5BlockComponent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "model/EffectLayout.h"
#include "model/EffectVariantLayout.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/LayoutPage.h"
#include "requests/PresetManager.h"
#include "sim/SimulatedUnit.h"
#include "tests/DefinitionsCacheSeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PageTourDriver : private juce::ChangeListener
{
public:
    struct Family
    {
        juce::String name;
        int32_t blockType = 0;
        uint16_t blockId = 0;
        const EffectLayout* layout = nullptr;
    };

    explicit PageTourDriver(MainAppWindow& w) : window(w)
    {
        if (auto* m = PresetManager::getInstanceWithoutCreating())
            m->addChangeListener(this);
    }
    ~PageTourDriver() override
    {
        if (auto* m = PresetManager::getInstanceWithoutCreating())
            m->removeChangeListener(this);
    }

    EffectEditorContent* page() const { return window.getContent()->getEffectEditor(); }
    GridUnitContent* grid() const { return window.getContent()->getGridUnit(); }

    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    // Pumps the message loop until done() holds or the time is up.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump(10);
        }
        return true;
    }

    static bool anyRequestActive()
    {
        auto* manager = PresetManager::getInstanceWithoutCreating();
        if (manager == nullptr)
            return false;
        for (int id = 0; id < requestCount; ++id)
            if (manager->getRequest((RequestId) id).active)
                return true;
        return false;
    }

    // The simulated unit's definitions as the cache of a unit met before, so
    // that connecting does not read them one by one. Call it before the
    // message loop first runs.
    static bool seedDefinitions()
    {
        auto* settings = Kr5GlobalConfiguration::getInstanceWithoutCreating();
        const auto unit = SimulatedUnit::defaultConfig();
        return settings != nullptr &&
               seedDefinitionsCache(settings->effectDefsDir, unit.model, unit.firmwareMajor, unit.firmwareMinor);
    }

    // Connected, identified, the preset loaded and every request settled.
    bool waitConnected(int timeoutMs = 180000)
    {
        return waitFor([this] { return window.isLinkConnected() && ended(requestLoadPreset) && ! anyRequestActive(); },
                       timeoutMs);
    }

    // Every family of the layout file that a block of the unit shows, in file
    // order; the modifier editor's layout belongs to no block.
    static juce::Array<Family> families()
    {
        juce::Array<Family> out;
        auto* layouts = Kr5EffectLayoutManager::getInstanceWithoutCreating();
        if (layouts == nullptr)
            return out;
        for (auto* layout : layouts->layouts)
        {
            const auto id = blockOfType(layout->blockType);
            if (id > 0)
                out.add({layout->name, layout->blockType, (uint16_t) id, layout});
        }
        return out;
    }

    static int blockOfType(int32_t type)
    {
        juce::Array<uint16_t> ids;
        collectBlockIdsOfType(type, ids);
        if (! ids.isEmpty())
            return ids[0];
        // The footswitch block and the routing are no grid blocks, yet pages.
        return type == BLOCKTYPE_LAYOUT || type == BLOCKTYPE_GLOBAL_FOOTSWITCH ? getFirstBlockIdOfType(type) : -1;
    }

    // Brings the family's block onto the page the way a user would and waits
    // until its parameters have arrived; false when that did not happen.
    bool open(const Family& family)
    {
        auto* g = grid();
        const auto queryEnds = countOf(endCodeOf(requestQueryEffectAllParams));
        switch (family.blockId)
        {
        case 1:
            g->showFootswitchesTab();
            break;
        case 207:
            g->showConfigTab();
            break;
        case 139:
            g->showGateOutTab();
            break;
        case 141:
            g->showControllersTab();
            break;
        case 169:
            g->showLooperTab();
            break;
        default:
            if (isOnGrid(family.blockId))
            {
                g->showEffectsTab();
                g->selectBlockById(family.blockId);
            }
            else if (placeable(family.blockType))
            {
                g->showEffectsTab();
                if (! insert(family.blockId))
                    return false;
            }
            else if (family.blockType == BLOCKTYPE_OUTPUT_MIXER)
            {
                // The outputs are pages of the gate's tab list.
                g->showGateOutTab();
                if (! settle(queryEnds, 139))
                    return false;
                const auto tab = page()->findPageTab("Out [Pre]");
                if (tab < 0)
                    return false;
                const auto again = countOf(endCodeOf(requestQueryEffectAllParams));
                page()->selectPage(page()->getView().getTabs()[tab]);
                return settle(again, family.blockId);
            }
            else
                // The relays have no cell and no grid tab of their own.
                page()->gridBlockSelected((int16_t) family.blockId, false);
        }
        return settle(queryEnds, family.blockId);
    }

    // Shows the page of the tab at the position and waits for what it asks for.
    bool showTab(int position)
    {
        auto* p = page();
        if (position < 0 || position >= p->getView().getTabs().size() ||
            ! p->getView().getTabs()[position]->isVisible())
            return false;
        const auto queryEnds = countOf(endCodeOf(requestQueryEffectAllParams));
        p->selectPage(p->getView().getTabs()[position]);
        pump(20);
        waitFor([] { return ! anyRequestActive(); }, 10000);
        if (countOf(endCodeOf(requestQueryEffectAllParams)) > queryEnds)
            buildWhenUnbuilt();
        return true;
    }

    int visibleTabs() const
    {
        int n = 0;
        for (auto* tab : page()->getView().getTabs())
            n += tab->isVisible() ? 1 : 0;
        return n;
    }

    // What the end of "Query Effect All Params" does to the page, for a build
    // where nothing has done it yet.
    void buildWhenUnbuilt()
    {
        auto* p = page();
        if (p->getView().isPageShown())
            return;
        p->setControlsEnabled(true);
        p->updatePageTabs();
        p->updateEffectHeader(p->getCurrentBlockId());
        p->buildPage();
        p->refreshPageValues();
        p->getView().setPageShown(true);
    }

    int countOf(int32_t code) const { return codes.contains(code) ? countIn(code) : 0; }
    bool ended(RequestId id) const { return codes.contains(endCodeOf(id)); }

    juce::Array<int32_t> codes;

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override
    {
        int32_t code = 0;
        bool changed = false, busy = false;
        static_cast<PresetManager*>(source)->getNotification(code, changed, busy);
        codes.add(code);
    }

    int countIn(int32_t code) const
    {
        int n = 0;
        for (auto c : codes)
            n += c == code ? 1 : 0;
        return n;
    }

    // Waits until the page shows the block, one more parameter query than
    // before has ended and the requests it set off too; then builds the page
    // when nothing has.
    bool settle(int queryEndsBefore, uint16_t blockId)
    {
        const bool ok = waitFor(
            [&]
            {
                return page()->getCurrentBlockId() == blockId &&
                       countOf(endCodeOf(requestQueryEffectAllParams)) > queryEndsBefore && ! anyRequestActive();
            },
            15000);
        pump(20);
        if (ok)
            buildWhenUnbuilt();
        return ok;
    }

    bool isOnGrid(uint16_t blockId) const
    {
        for (int i = 0; i < GridUnitContent::cellCount; ++i)
            if (grid()->getCellBlockId(i) == blockId)
                return true;
        return false;
    }

    static bool placeable(int32_t type)
    {
        return type > BLOCKTYPE_EMPTY && type <= BLOCKTYPE_MIDI && type != BLOCKTYPE_INPUT_NOISEGATE &&
               type != BLOCKTYPE_OUTPUT_MIXER && type != BLOCKTYPE_CONTROLLERS && type != BLOCKTYPE_LOOPER;
    }

    // Insert Block into the last cell, as the cell's menu would.
    bool insert(uint16_t blockId)
    {
        auto* g = grid();
        const int cell = GridUnitContent::cellCount - 1;
        const auto inserts = countOf(endCodeOf(requestInsertBlock));
        g->getBlockCell(cell)->setToggleState(true, juce::sendNotificationSync);
        if (! g->placeBlockInSelectedCell(blockId))
            return false;
        return waitFor([&] { return countOf(endCodeOf(requestInsertBlock)) > inserts; }, 15000);
    }

    MainAppWindow& window;
};
