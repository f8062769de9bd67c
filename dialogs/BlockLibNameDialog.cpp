#include "dialogs/BlockLibNameDialog.h"

#include <cstring>

BlockLibNameDialog::BlockLibNameDialog()
{
    addAndMakeVisible(textBox);
}

BlockLibNameDialog::~BlockLibNameDialog() = default;

void BlockLibNameDialog::show(int32_t newMode, const uint8_t key[16], const juce::String& name)
{
    mode = newMode;
    if (key != nullptr)
        std::memcpy(entryKey, key, sizeof(entryKey));
    textBox.setText(name, false);
    setVisible(true);
    setWantsKeyboardFocus(true);
    announceState(shown);
}

void BlockLibNameDialog::cancel()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    announceState(cancelled);
}

void BlockLibNameDialog::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
