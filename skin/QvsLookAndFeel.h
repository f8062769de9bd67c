#pragma once

#include "requests/BusyCursorFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class SkinManager;

// The program's one look-and-feel, the framework's default once the skin is
// loaded. While busy every cursor is the wait cursor.
class QvsLookAndFeel : public juce::LookAndFeel_V3, public BusyCursorFlag
{
public:
    QvsLookAndFeel();
    ~QvsLookAndFeel() override;

    // Takes the skin's colours and drawings for menus, alerts, tooltips and
    // the title bar; they arrive with the skinned look-and-feel.
    void applySkin(const SkinManager& skin);

    void setBusy(bool shouldShowWaitCursor) override;
    bool isBusy() const override { return busy.load(); }

    juce::MouseCursor getMouseCursorFor(juce::Component& component) override;

private:
    std::atomic<bool> busy{false};
};
