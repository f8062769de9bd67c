#pragma once

#include "ProgramBench.h"
#include "tests/PageTourDriver.h"

#include <cstdio>

// The started program's window once it is connected to the simulated unit,
// drawn and settled, so what a benchmark measures next is its own; null, with
// the reason printed, when it did not connect.
inline MainAppWindow* connectedWindow(ApplicationShell& shell)
{
    auto* window = shell.getMainWindow();
    PageTourDriver::seedDefinitions();
    PageTourDriver driver(*window);
    if (! driver.waitConnected(120000))
    {
        std::printf("the editor did not connect to the simulated unit\n");
        return nullptr;
    }
    PageTourDriver::pump(500);
    return window;
}
