#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Every pop-up menu the editor shows goes through here, so tests answer with
// a scripted choice while the item tree is still built and can be checked.
class MenuLayer
{
public:
    virtual ~MenuLayer() = default;

    // Shows the menu; onChosen gets the chosen item's id, 0 when dismissed.
    virtual void show(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                      std::function<void(int chosenId)> onChosen);

    // For callers that must have the answer before they go on.
    virtual int showModally(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options);
};

// The process-wide layer; the windowed one until a scope replaces it.
MenuLayer& menuLayer();

// Installs a layer for the scope of this object, then restores the one
// before. The layer must outlive the scope.
class ScopedMenuLayer
{
public:
    explicit ScopedMenuLayer(MenuLayer& replacement);
    ~ScopedMenuLayer();

    ScopedMenuLayer(const ScopedMenuLayer&) = delete;
    ScopedMenuLayer& operator=(const ScopedMenuLayer&) = delete;

private:
    MenuLayer* previous;
};
