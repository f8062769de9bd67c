// A definitions read cut short at the unit, then the unit met again: the
// next connection reads every definition afresh instead of living with the
// types the first read got.

#include "TestSupport.h"
#include "editor/EffectEditorContent.h"
#include "midi/BlockTypeTable.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/RequestRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Joins a simulated unit to an effect page by passing on every notification the rig delivers. The
// destructor detaches the page first, while the manager it points to still exists.
struct ConnectedPage
{
    ConnectedPage()
    {
        settings.effectDefsDir = juce::File::addTrailingSeparator(folder.get().getChildFile("defs").getFullPathName());
        page.setPresetManager(rig.manager.get());
        page.getDefinitions().setSettings(&settings);
        rig.onDelivery = [this](const DeliveredNotification& d) { page.requestEvent(d.event); };
    }
    ~ConnectedPage() { page.setPresetManager(nullptr); }

    // Identification, "Initialization" and the preset: the page hears its end.
    void connect()
    {
        // Forgets the notifications of earlier connections; otherwise readBegun would still find
        // the first read and could not show that a second one started.
        rig.notifications.clear();
        rig.connect(100000);
    }

    bool readBegun() const { return rig.begun(requestQueryParamDefinitions); }

    // Goes through the block types 1 to 42 and skips those without a valid block. A single
    // parameter without a definition makes the answer false, so a read that stopped halfway cannot
    // pass.
    bool everyTypeDefined()
    {
        for (int type = 1; type <= 42; ++type)
        {
            const int32_t id = getFirstBlockIdOfType(type);
            if (id < 0 || ! isBlockIdValid((uint16_t) id))
                continue;
            for (int p = 0; p < getBlockParamCount((uint16_t) id); ++p)
                if (rig.effects.getParameterDefinition(id, p) == nullptr)
                    return false;
        }
        return true;
    }

    RequestRig rig;
    TempFolder folder;
    Kr5GlobalConfiguration settings{folder.get().getChildFile("user")};
    EffectEditorContent page;
};
} // namespace

TEST(DefinitionsReconnect, AReadCutShortIsReadWholeAtTheNextConnectionAndOnlyThenCached)
{
    struct Case
    {
        const char* what;
        std::function<void(RequestRig&)> interrupt, restore;
    };
    const Case cases[] = {
        {"silent until the read times out, then power-cycled",
         [](RequestRig& rig) { rig.unit.addFault({SimulatedUnit::Fault::silent}); },
         [](RequestRig& rig) { rig.unit.clearFaults(); }},
        {"the cable pulled and put back", [](RequestRig& rig) { rig.unplug(); }, [](RequestRig& rig) { rig.plugIn(); }},
    };
    for (const auto& c : cases)
    {
        ConnectedPage p;
        p.rig.linkUp();
        // Stops as soon as three types have arrived, so the interruption falls in the middle of
        // the read, with some definitions present and the rest missing.
        p.rig.tickUntil([&] { return p.rig.effects.effectTypes.size() >= 3; }, 100000);
        ASSERT_TRUE(p.readBegun()) << c.what << ": no definitions, no file: the first connection reads them";
        ASSERT_GE(p.rig.effects.effectTypes.size(), 3) << c.what;

        c.interrupt(p.rig);
        // The request goes inactive by its timeout in one case and by the lost link in the other.
        // One more tick lets the page handle that before the disk is checked.
        p.rig.tickUntil([&] { return ! p.rig.manager->getRequest(requestQueryParamDefinitions).active; }, 100000);
        p.rig.tick();
        const auto file =
            EffectDefinitionsCache::getFile(p.settings.effectDefsDir, (uint8_t) SimulatedUnit::defaultConfig().model);
        EXPECT_FALSE(file.existsAsFile()) << c.what << ": nothing cached of a read that did not end";

        c.restore(p.rig);
        p.connect();
        ASSERT_TRUE(p.readBegun()) << c.what << ": the next connection reads the definitions again";
        // Waits for the request's proper end and not just for it to go inactive, since only a
        // completed read may be cached.
        p.rig.tickUntil([&] { return p.rig.ended(requestQueryParamDefinitions); }, 1000000);
        p.rig.tick();
        EXPECT_TRUE(p.everyTypeDefined()) << c.what;
        EXPECT_TRUE(file.existsAsFile()) << c.what << ": the whole read is cached";
    }
}
