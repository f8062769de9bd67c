#pragma once

#include "WindowRig.h"

#include "app/Kr5CommandTarget.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

// The whole program on its own skin, connected, with the program's own
// command chain answering the keys.
struct NewcomerRig : WindowRig
{
    NewcomerRig() : WindowRig(Skin::builtIn)
    {
        shell.shell->getCommandManager().setFirstCommandTarget(Kr5CommandTarget::getInstanceWithoutCreating());
        window->setTopLeftPosition(0, 0);
        window->toFront(true);
        connect();
        tickUntil([this] { return ended(requestLoadPreset) && ! anyRequestActive(); });
        EXPECT_TRUE(ended(requestLoadPreset));
        content = window->getContent();
        grid = content->getGridUnit();
    }

    // As the desktop delivers a key to the window.
    bool press(const juce::KeyPress& key)
    {
        auto* peer = window->getPeer();
        EXPECT_NE(peer, nullptr);
        const bool used = peer != nullptr && peer->handleKeyPress(key);
        settle();
        return used;
    }
    bool press(int keyCode, int modifiers = 0, juce::juce_wchar text = 0)
    {
        return press(juce::KeyPress(keyCode, modifiers, text));
    }
    void type(const juce::String& text)
    {
        for (auto c : text)
            press(juce::KeyPress((int) c, 0, c));
    }

    // Lets posted messages (overlay reports, asynchronous commands) arrive
    // and the tick run what they started.
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        for (int i = 0; i < 3; ++i)
            tick();
        tickUntil([this] { return ! anyRequestActive(); }, 2000);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    // Ticks, with the message loop turning between them, until done() holds.
    bool runUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit && ! done(); ++i)
        {
            tick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return done();
    }

    bool idle() { return ! anyRequestActive() && ! manager->isNotificationPending(); }

    BankManagerListContent& manage()
    {
        return *content->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    }

    // Tools > KR5 Preset Manager by its key, the names the unit holds shown.
    void openManage()
    {
        ASSERT_TRUE(waitForFocus(*grid, true));
        press('M', juce::ModifierKeys::commandModifier);
        ASSERT_TRUE(runUntil([&] { return manage().isVisible() && idle(); }));
    }

    // The display tells a window it is active a moment after it asked.
    bool waitForFocus(juce::Component& c, bool grab)
    {
        for (int i = 0; i < 50 && ! c.hasKeyboardFocus(true); ++i)
        {
            if (grab)
                c.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return c.hasKeyboardFocus(true);
    }

    // The first cell holding a block, selected as a click selects it.
    int selectBlockCell()
    {
        for (int i = 0; i < GridUnitContent::cellCount; ++i)
            if (grid->getCellBlockId(i) != 0)
            {
                grid->selectBlockById(grid->getCellBlockId(i));
                settle();
                return i;
            }
        return -1;
    }

    Kr5ContentComponent* content = nullptr;
    GridUnitContent* grid = nullptr;
};
