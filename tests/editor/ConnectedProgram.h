#pragma once

// The whole program from the built-in archive, connected to the simulated
// unit on a machine without MIDI hardware, shared by every test of a process
// that asks for it: the program's singletons end with it, so it starts once,
// on first use, and shuts down after the last test. The unit's definitions
// are seeded as a cache, so connecting takes seconds, not a read of each one.

#include "Kr5Resources.h"
#include "app/ShellRig.h"
#include "app/SimulatedUnitPorts.h"
#include "midi/SysExFunctions.h"
#include "PageTourDriver.h"

#include <gtest/gtest.h>

#include <memory>

class ConnectedProgram
{
public:
    // The connected program, or nullptr (with the failure recorded) when it
    // did not start or connect; a later caller gets the same answer at once.
    static ConnectedProgram* get()
    {
        auto& self = instance();
        if (! self.tried)
        {
            self.tried = true;
            self.start();
        }
        return self.connected ? &self : nullptr;
    }

    MainAppWindow& window() const { return *rig->shell->getMainWindow(); }
    SimulatedUnit& unit() const { return rig->shell->getSimulatedPorts()->getUnit(); }

    // The parameter writes the unit has heard so far.
    static int parameterWrites(const SimulatedUnit& unit)
    {
        return unit.getReceivedCount(SYSEX_PARAM_SET) + unit.getReceivedCount(SYSEX_SET_PARAM_DIRECT);
    }

    // Nothing runs, every end has reached the panes and the grid takes input,
    // as when a user comes to press the next key.
    static bool settled(GridUnitContent& grid)
    {
        auto* manager = PresetManager::getInstanceWithoutCreating();
        return PageTourDriver::waitFor(
            [&]
            {
                return ! PageTourDriver::anyRequestActive() && manager != nullptr &&
                       ! manager->isNotificationPending() && grid.getBlockCell(0)->isEnabled();
            },
            10000);
    }

    // Bare Xvfb has no window manager to give the window the keyboard; a
    // user's window has it.
    static void focusWindow(juce::Component& window)
    {
        if (auto* peer = window.getPeer())
            peer->grabFocus();
        PageTourDriver::waitFor([&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }, 2000);
    }

    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<PageTourDriver> driver;

private:
    struct Shutdown : testing::Environment
    {
        void TearDown() override { instance().stop(); }
    };

    static ConnectedProgram& instance()
    {
        static ConnectedProgram program;
        return program;
    }

    void start()
    {
        rig = std::make_unique<ShellRig>();
        if (! rig->shell->initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize))
        {
            ADD_FAILURE() << "the program did not start";
            return;
        }
        if (rig->shell->getSimulatedPorts() == nullptr)
        {
            ADD_FAILURE() << "no simulated unit: this machine has MIDI ports";
            return;
        }
        if (! PageTourDriver::seedDefinitions())
        {
            ADD_FAILURE() << "cannot seed the definitions cache";
            return;
        }
        window().setTopLeftPosition(0, 0);
        driver = std::make_unique<PageTourDriver>(window());
        connected = driver->waitConnected(120000);
        if (! connected)
            ADD_FAILURE() << "the program did not connect to the simulated unit";
    }

    void stop()
    {
        driver.reset();
        if (rig != nullptr)
            rig->shell->shutdown();
        rig.reset();
    }

    bool tried = false, connected = false;
    static inline testing::Environment* const shutdown = testing::AddGlobalTestEnvironment(new Shutdown);
};
