/*
 * Sends each menu request to the layer in force, or to a built-in one that opens real pop-up menus
 * when none is installed. A scope swaps the one shared pointer and puts the former value back, so
 * nested scopes must end in reverse order.
 */
#include "ui/MenuLayer.h"

namespace
{
MenuLayer*& installedLayer()
{
    static MenuLayer* layer = nullptr;
    return layer;
}
} // namespace

void MenuLayer::show(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                     std::function<void(int chosenId)> onChosen)
{
    // The framework's calls are not const; a copy is cheap next to a menu's life.
    juce::PopupMenu shown(menu);
    shown.showMenuAsync(options,
                        [onChosen = std::move(onChosen)](int chosen)
                        {
                            // An empty callback is allowed; the choice is then dropped.
                            if (onChosen)
                                onChosen(chosen);
                        });
}

int MenuLayer::showModally(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu shown(menu);
    return shown.showMenu(options);
#else
    // Without modal loops the answer is 0, the same as a dismissed menu.
    juce::ignoreUnused(menu, options);
    return 0;
#endif
}

MenuLayer& menuLayer()
{
    static MenuLayer windowed;
    auto* layer = installedLayer();
    return layer != nullptr ? *layer : windowed;
}

ScopedMenuLayer::ScopedMenuLayer(MenuLayer& replacement) : previous(installedLayer())
{
    installedLayer() = &replacement;
}

ScopedMenuLayer::~ScopedMenuLayer()
{
    installedLayer() = previous;
}
