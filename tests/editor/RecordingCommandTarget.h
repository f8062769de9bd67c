#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A command target that only records the commands it is asked to perform.
struct RecordingTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return true;
    }
    std::vector<int> performed;
};
