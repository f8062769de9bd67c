#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Every block type the unit has, each with every parameter defined.
bool everyTypeDefined(EffectManager& model)
{
    for (int type = 1; type <= 42; ++type)
    {
        const int32_t id = getFirstBlockIdOfType(type);
        if (id < 0 || ! isBlockIdValid((uint16_t) id))
            continue;
        for (int p = 0; p < getBlockParamCount((uint16_t) id); ++p)
            if (model.getParameterDefinition(id, p) == nullptr)
                return false;
    }
    return true;
}
} // namespace

// A read cut short leaves the types it got so far; a catalogue that is not
// empty spares the next connection its read, so those must not stay.
TEST(DefinitionsRead, AReadThatDidNotCompleteLeavesNoDefinitionsAndACompleteOneKeepsThemAll)
{
    using Fault = SimulatedUnit::Fault;
    struct Case
    {
        const char* what;
        std::function<void(RequestRig&)> interrupt;
        int32_t endedAs;
    };
    const Case cases[] = {
        {"the unit falls silent", [](RequestRig& rig) { rig.unit.addFault({Fault::silent}); }, RequestState::timedOut},
        {"the cable is pulled", [](RequestRig& rig) { rig.unplug(); }, RequestState::portsMissing},
        {"the user starts it again", [](RequestRig& rig) { rig.manager->restartRequest(requestQueryParamDefinitions); },
         RequestState::running},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        ASSERT_TRUE(rig.manager->start(requestQueryParamDefinitions));
        rig.tickUntil([&] { return rig.effects.effectTypes.size() >= 3; }, 100000);
        ASSERT_GE(rig.effects.effectTypes.size(), 3) << c.what;

        c.interrupt(rig);
        if (c.endedAs == RequestState::running)
        {
            // The new read starts from nothing, not from the old one's types.
            EXPECT_TRUE(rig.effects.effectTypes.isEmpty()) << c.what;
        }
        else
        {
            runUntilEnded(rig, requestQueryParamDefinitions, 100000);
            EXPECT_EQ(stateOf(rig, requestQueryParamDefinitions), c.endedAs) << c.what;
            EXPECT_TRUE(rig.effects.effectTypes.isEmpty()) << c.what;

            // The unit is met again, as after a power cycle or a replug.
            rig.unit.clearFaults();
            rig.plugIn();
            rig.notifications.clear();
            rig.connect();
            ASSERT_TRUE(rig.manager->start(requestQueryParamDefinitions)) << c.what;
        }
        runUntilEnded(rig, requestQueryParamDefinitions, 1000000);
        EXPECT_EQ(stateOf(rig, requestQueryParamDefinitions), RequestState::done) << c.what;
        EXPECT_TRUE(everyTypeDefined(rig.effects)) << c.what;
    }
}
