#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Without an application instance JUCE leaves Xlib's default error handler in
// place, which exits the process on the first harmless X error.
static juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    failTestsOnWrongThreadCalls();
    return RUN_ALL_TESTS();
}
