#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A command key pressed while its command is out of reach for a passing
// reason (the unit is busy, communication is paused) says why, instead of
// being swallowed without a word. Listed after the key mappings, so the
// window asks it first.
class RefusedKeyNotice : public juce::KeyListener
{
public:
    // reason: why the command cannot run now, empty when it can or when the
    // refusal needs no word; show: where the word appears.
    RefusedKeyNotice(juce::ApplicationCommandManager& manager, std::function<juce::String(int32_t id)> reason,
                     std::function<void(const juce::String& text)> show);

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::ApplicationCommandManager& commands;
    std::function<juce::String(int32_t)> whyNot;
    std::function<void(const juce::String&)> say;
};
