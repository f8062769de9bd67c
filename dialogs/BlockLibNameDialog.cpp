#include "dialogs/BlockLibNameDialog.h"

#include <cstring>

BlockLibNameDialog::BlockLibNameDialog() : UnfinishedOverlay("Block Library Name") {}

BlockLibNameDialog::~BlockLibNameDialog() = default;

void BlockLibNameDialog::show(int32_t newMode, const uint8_t key[16], const juce::String& name,
                              BlockLibraryManager* blockLibrary)
{
    mode = newMode;
    library = blockLibrary;
    if (key != nullptr)
        std::memcpy(entryKey, key, sizeof(entryKey));
    textBox.setText(name, false);
    textBox.selectAll();
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    reportShown();
}

void BlockLibNameDialog::confirm()
{
    if (mode < save || mode > rename)
        return;
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportText(textBox.getText());
}

void BlockLibNameDialog::cancel()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportClosed();
}

void BlockLibNameDialog::openOverlay(const OverlayOpening& opening)
{
    show(opening.mode, opening.entryKey.getRawData(), opening.text);
}

void BlockLibNameDialog::reopenOverlay()
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    textBox.selectAll();
    if (isShowing())
        grabKeyboardFocus();
}
