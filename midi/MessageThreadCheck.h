#pragma once

#include <functional>

// Message-thread entry points of the mirror and the request engine call this
// first. A call from another thread is a bug in the caller: it asserts in
// debug builds and, where a handler is installed (the tests), reports there.
// Nothing is checked while no message manager exists (tools, fuzzing).
void checkMessageThread(const char* entryPoint);

// Installs the handler for calls from the wrong thread; null removes it.
void setWrongThreadHandler(std::function<void(const char* entryPoint)> handler);
