#pragma once

#include "Kr5Resources.h"
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5BlockComponent.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/RequestRig.h"
#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"

#include <gtest/gtest.h>

// Loads the skin document and resources of an archive.
inline juce::Result loadSkinFrom(SkinManager& skin, juce::ZipFile& archive)
{
    juce::MemoryBlock text;
    if (const auto* entry = archive.getEntry("__components.xml"))
        if (std::unique_ptr<juce::InputStream> in(archive.createStreamForEntry(*entry)); in != nullptr)
            in->readIntoMemoryBlock(text);
    return skin.loadSkin(text, archive);
}

// The built-in skin, loaded once from the embedded archive.
inline SkinManager& builtInSkin()
{
    static SkinManager* skin = []
    {
        auto* s = new SkinManager();
        juce::ZipFile archive(
            new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
            true);
        EXPECT_TRUE(loadSkinFrom(*s, archive).wasOk());
        return s;
    }();
    return *skin;
}

// What a grid pane reads besides the request engine, as the application
// would hand it over: the built-in skin and English texts.
struct GridParts
{
    GridParts()
    {
        texts.setKeyTable(uiTextKeys);
        texts.setDefaultTextTable(uiTextEnglish);
        controls.loadFromSkin(&builtInSkin());
    }

    std::unique_ptr<GridUnitContent> makePane(PresetManager& manager, Kr5EffectManager& effects)
    {
        EditorServices services;
        services.skin = &builtInSkin();
        services.presetManager = &manager;
        services.mirror = &manager.getMirrorView();
        services.midi = manager.midi;
        services.depot = &depot;
        services.texts = &texts;
        services.effects = &effects;
        services.controls = &controls;
        services.config = &config;
        auto pane = std::make_unique<GridUnitContent>(nullptr, services);
        pane->setBounds(pane->getDesignBounds().withPosition(0, 0));
        manager.addRequestEventListener(pane.get());
        return pane;
    }

    TempFolder settingsFolder;
    Kr5GlobalConfiguration config{settingsFolder.get()};
    UiTextTable texts;
    Kr5ControlManager controls;
    Kr5ImageDepot depot;
};

// The grid pane drawn from the built-in skin over the request engine and the
// simulated unit on virtual ports; tick() is one editor tick with the message
// loop given a turn (the tabs post their clicks).
struct GridRig : RequestRig, GridParts
{
    explicit GridRig(int model = SimulatedUnit::defaultConfig().model) : RequestRig(configFor(model))
    {
        grid = makePane(*manager, effects);
    }

    ~GridRig() override
    {
        manager->removeRequestEventListener(grid.get());
        grid.reset();
    }

    static SimulatedUnit::Config configFor(int model)
    {
        auto c = SimulatedUnit::defaultConfig();
        c.model = model;
        return c;
    }

    void step()
    {
        tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // Ticks until the request has ended once more than before and nothing runs.
    bool runUntilEnded(RequestId id, int limit = 3000)
    {
        const auto count = [this, id]
        {
            int n = 0;
            for (auto c : codes())
                n += c == endCodeOf(id) ? 1 : 0;
            return n;
        };
        const int before = count();
        for (int n = 0; n < limit && ! (count() > before && ! anyActive()); ++n)
            step();
        return count() > before;
    }

    bool anyActive() const
    {
        for (int id = 0; id < requestCount; ++id)
            if (manager->getRequest((RequestId) id).active)
                return true;
        return false;
    }

    // Link up, the unit identified and its preset loaded; the pane on its
    // Effects tab.
    void connectUnit()
    {
        grid->setConnected(true);
        connect();
        ASSERT_TRUE(ended(requestLoadPreset));
        for (int i = 0; i < 5 || anyActive(); ++i)
            step();
    }

    std::vector<uint16_t> paneGrid() const
    {
        std::vector<uint16_t> ids;
        for (int i = 0; i < GridUnitContent::cellCount; ++i)
            ids.push_back(grid->getCellBlockId(i));
        return ids;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<GridUnitContent> grid;
};
