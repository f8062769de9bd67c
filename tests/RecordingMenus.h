#pragma once

#include "ui/MenuLayer.h"

#include <deque>
#include <vector>

// Pop-up menus, recorded as flat item trees, answered with scripted ids (0,
// a dismissal, when none is left).
class RecordingMenus : public MenuLayer
{
public:
    struct Item
    {
        int depth = 0; // 0 for the top level, 1 inside a sub-menu, ...
        juce::String text;
        int id = 0;
        bool enabled = true, ticked = false, separator = false, hasSubMenu = false;
        juce::String key;
    };

    RecordingMenus() : scope(*this) {}

    void show(const juce::PopupMenu& menu, const juce::PopupMenu::Options&,
              std::function<void(int chosenId)> onChosen) override
    {
        const auto chosen = record(menu);
        if (onChosen)
            onChosen(chosen);
    }
    int showModally(const juce::PopupMenu& menu, const juce::PopupMenu::Options&) override { return record(menu); }

    static std::vector<Item> flatten(const juce::PopupMenu& menu, int depth = 0)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& m = it.getItem();
            items.push_back({depth, m.text, m.itemID, m.isEnabled, m.isTicked, m.isSeparator, m.subMenu != nullptr,
                             m.shortcutKeyDescription});
            if (m.subMenu != nullptr)
                for (auto& inner : flatten(*m.subMenu, depth + 1))
                    items.push_back(inner);
        }
        return items;
    }

    std::vector<std::vector<Item>> menus; // every menu shown, oldest first
    std::deque<int> choices;

private:
    int record(const juce::PopupMenu& menu)
    {
        menus.push_back(flatten(menu));
        if (choices.empty())
            return 0;
        const auto chosen = choices.front();
        choices.pop_front();
        invokeCommandItem(menu, chosen);
        return chosen;
    }

    // The framework's menu performs a command item itself once it is chosen;
    // a scripted choice does the same, so callers that invoke it again show.
    static bool invokeCommandItem(const juce::PopupMenu& menu, int chosen)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& m = it.getItem();
            if (m.subMenu != nullptr && invokeCommandItem(*m.subMenu, chosen))
                return true;
            if (m.itemID == chosen && chosen != 0 && m.commandManager != nullptr)
            {
                juce::ApplicationCommandTarget::InvocationInfo info(chosen);
                info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
                m.commandManager->invoke(info, false);
                return true;
            }
        }
        return false;
    }

    ScopedMenuLayer scope;
};
