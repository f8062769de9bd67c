#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class SkinManager;

// The program's one look-and-feel, the framework's default once the skin is
// loaded. While busy every cursor is the wait cursor.
class QvsLookAndFeel : public juce::LookAndFeel_V3
{
public:
    QvsLookAndFeel();
    ~QvsLookAndFeel() override;

    // Takes the skin's colours and drawings for menus, alerts, tooltips and
    // the title bar; they arrive with the skinned look-and-feel.
    void applySkin(const SkinManager& skin);

    void setBusy(bool shouldShowWaitCursor);
    bool isBusy() const { return busy.load(); }

    juce::MouseCursor getMouseCursorFor(juce::Component& component) override;

private:
    std::atomic<bool> busy{false};
};
