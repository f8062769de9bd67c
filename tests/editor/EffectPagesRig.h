#pragma once

#include "DefinitionsCacheSeed.h"
#include "GridRig.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/LayoutTestSupport.h"
#include "model/PageLayout.h"
#include "sim/SimParameterCatalogue.h"
#include "skin/Kr5ControlManager.h"

#include <gtest/gtest.h>

#include <cstring>

// The page builds its tabs and header from the control manager it is given
// when it is made: the singleton, loaded from the built-in skin once and kept
// (a deleted one is not made again).
struct ControlManagerInstance
{
    ControlManagerInstance()
    {
        auto* c = Kr5ControlManager::getInstance();
        if (c->getSkin() == nullptr)
            c->loadFromSkin(&builtInSkin());
    }
};

// The layouts of the built-in file, or of the test's own EditorControls.
inline std::unique_ptr<Kr5EffectLayoutManager> builtInLayouts()
{
    auto m = std::make_unique<Kr5EffectLayoutManager>();
    appendLayoutNameTables(*m);
    auto root = parseBuiltInLayoutFile();
    EXPECT_NE(root, nullptr);
    m->load(root.get());
    return m;
}

inline juce::StringArray visibleTabsOf(const EffectEditorContent& page)
{
    juce::StringArray names;
    for (auto* tab : page.getView().getTabs())
        if (tab->isVisible())
            names.add(tab->getButtonText());
    return names;
}

// The unit's firmware as the page reads it from the identity.
inline void setFirmware(EffectEditorContent& page, int major, int minor)
{
    FirmwareInfo info;
    info.major = major;
    info.minor = minor;
    info.model = 5;
    page.getDefinitions().setIdentity(info);
}

// The page over models of the test's own, without a unit: layouts from the
// test's XML, values put into the effect model by hand.
struct PageBench
{
    explicit PageBench(const juce::String& editorControls) : PageBench(loadLayouts(editorControls)) {}
    explicit PageBench(std::unique_ptr<Kr5EffectLayoutManager> layoutModel) : layouts(std::move(layoutModel))
    {
        presets = std::make_unique<PresetManager>(nullptr, &effects, nullptr, nullptr);
        EditorServices services;
        services.presetManager = presets.get();
        services.mirror = &presets->getMirrorView();
        services.layouts = layouts.get();
        services.controls = Kr5ControlManager::getInstanceWithoutCreating();
        page = std::make_unique<EffectEditorContent>(nullptr, &builtInSkin(), services);
        page->setBounds(page->getDesignBounds().withPosition(0, 0));
        setFirmware(*page, 5, 0);
    }
    ~PageBench() { page.reset(); }

    int16_t param(int32_t blockType, const char* symbol) const
    {
        return (int16_t) layouts->getParameterIndex(blockType, symbol);
    }

    void setValue(uint16_t blockId, int16_t paramId, uint16_t value, const juce::String& text = {}, int set = 0)
    {
        ParamReply r;
        r.blockId = blockId;
        r.paramId = (uint16_t) paramId;
        r.value = value;
        r.text = text;
        effects.setParameterValue(set, r);
    }

    // The block shown and its page built, as after its values came in.
    void show(uint16_t blockId)
    {
        page->gridBlockSelected((int16_t) blockId, false);
        page->updatePageTabs();
        page->buildPage();
        page->refreshPageValues();
    }

    juce::StringArray visibleTabs() const { return visibleTabsOf(*page); }

    juce::StringArray widgetNames() const
    {
        juce::StringArray names;
        for (auto* w : page->getView().getWidgets())
            names.add(w->getName());
        return names;
    }

    // The page of a whole content (with its overlays), over the bench's models.
    EffectEditorContent& adopt(Kr5ContentComponent& content) const
    {
        auto* inner = content.getEffectEditor();
        inner->setPresetManager(presets.get());
        inner->setLayoutManager(layouts.get());
        return *inner;
    }

    template <typename Widget> Widget* findFirst() const
    {
        for (auto* w : page->getView().getWidgets())
            if (auto* found = dynamic_cast<Widget*>(w))
                return found;
        return nullptr;
    }

    ControlManagerInstance controlManager;
    Kr5EffectManager effects;
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<Kr5EffectLayoutManager> layouts;
    std::unique_ptr<EffectEditorContent> page;
};

// The effect page drawn from the built-in skin over the request engine and
// the simulated unit, the grid pane beside it.
struct EffectPagesRig : GridRig
{
    explicit EffectPagesRig(std::unique_ptr<Kr5EffectLayoutManager> layoutModel = builtInLayouts())
        : layouts(std::move(layoutModel))
    {
        EditorServices services;
        services.presetManager = manager.get();
        services.mirror = &manager->getMirrorView();
        services.layouts = layouts.get();
        services.controls = Kr5ControlManager::getInstanceWithoutCreating();
        services.depot = &depot;
        page = std::make_unique<EffectEditorContent>(nullptr, &builtInSkin(), services);
        page->setBounds(page->getDesignBounds().withPosition(0, 0));
    }

    ~EffectPagesRig() override { page.reset(); }

    // The unit's identity as the connect sequence leaves it.
    void takeIdentity() { page->getDefinitions().setIdentity(manager->firmware); }

    // The unit's description of every parameter of the block, as "Query
    // Param Definitions" leaves it (that request reads every block: slow).
    void learnDefinitions(uint16_t blockId) { learnSimDefinitions(effects, blockId); }

    // What the end of "Query Effect All Params" will do.
    void showBlockData()
    {
        page->updateEffectHeader(page->getCurrentBlockId());
        page->updatePageTabs();
        page->buildPage();
        page->refreshPageValues();
    }

    // Connected, then the block selected and its values in.
    void select(uint16_t blockId)
    {
        page->gridBlockSelected((int16_t) blockId, false);
        EXPECT_TRUE(runUntilEnded(requestQueryEffectAllParams));
        showBlockData();
    }

    QVSEffectParam* widgetNamed(const juce::String& name) const
    {
        for (auto* w : page->getView().getWidgets())
            if (w->getName() == name)
                return dynamic_cast<QVSEffectParam*>(w);
        return nullptr;
    }

    juce::StringArray visibleTabs() const { return visibleTabsOf(*page); }

    ControlManagerInstance controlManager;
    std::unique_ptr<Kr5EffectLayoutManager> layouts;
    std::unique_ptr<EffectEditorContent> page;
};
