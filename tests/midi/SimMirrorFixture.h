#pragma once

#include "DeviceManagerFixture.h"
#include "EngineRig.h"

#include "model/Kr5GlobalConfiguration.h"

namespace mirrortest
{
// The mirror behind the real engine, talking to the simulated unit: requests
// go out through the engine, the unit's answers come back through it, and the
// dispatcher decodes them.
class SimMirrorFixture : public ::testing::Test
{
protected:
    EngineRig rig;
    Kr5EffectManager model;
    TempFolder folder;
    Kr5GlobalConfiguration settings{folder.get()};
    TestMirror mirror{rig.engine.get(), &model, &settings};

    // Runs the engine until the transaction settles (a silent unit times out),
    // then one dispatcher call; true when the replies were complete.
    bool settle(SysExTransaction* transaction)
    {
        std::unique_ptr<SysExTransaction> owned(transaction);
        EXPECT_NE(transaction, nullptr);
        if (transaction == nullptr)
            return false;
        // Behind a time-out the engine first waits out its quiet period, so a
        // request may need the clock moved on twice.
        for (int round = 0; round < 3 && transaction->getEffectiveState() == SysExTransaction::pending; ++round)
        {
            for (int i = 0; i < 400 && transaction->getEffectiveState() == SysExTransaction::pending; ++i)
                rig.turn();
            if (transaction->getEffectiveState() == SysExTransaction::pending)
            {
                rig.clock.advance(3001);
                rig.turn(2);
            }
        }
        const bool complete = transaction->getEffectiveState() == SysExTransaction::complete;
        mirror.processTransactions();
        EXPECT_TRUE(transaction->hasFlag(SysExTransaction::decoded));
        EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
        return complete;
    }

    // A request as a step builds it; model >= 0 addresses another model byte.
    bool exchange(int function, const Bytes& payload = {}, uint64_t expected = 1, int model = -1)
    {
        auto t = rig.request(function, payload, expected);
        if (model >= 0)
            t->setRequest(buildSysExMessage(function, payload, model));
        t->setFlags(SysExTransaction::stepOwned);
        auto* raw = t.release();
        mirror.submitTransaction(raw);
        return settle(raw);
    }
};
} // namespace mirrortest
