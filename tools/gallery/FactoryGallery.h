#pragma once

#include "midi/BlockTypeTable.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/PageLayout.h"
#include "skin/Kr5ControlManager.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/ParamControlUtilities.h"

class PresetManager;
class SkinManager;

// What the widget factory makes of the layout file: the Delay's first page as
// the effect pane would build it, the drop-down in each field size, and the
// routing graphics of the layout-configuration page.
class FactoryGallery : public juce::Component, private ParamControlUtilities
{
public:
    // layouts holds the built-in block layouts; the styles come from the skin.
    FactoryGallery(SkinManager& skin, Kr5ControlManager& styles, Kr5EffectLayoutManager& layouts);
    ~FactoryGallery() override;

    void paint(juce::Graphics&) override;

    // The Delay page: parameters, then mixer, in layout order.
    juce::OwnedArray<QVSEffectParam> pageWidgets;
    // Small, normal, large, huge.
    juce::OwnedArray<QVSEffectParam> dropDowns;
    juce::OwnedArray<QVSEffectParam> routing;
    juce::Rectangle<int> pageArea;

    static constexpr uint16_t delayBlock = 112;
    static constexpr uint16_t layoutBlock = layoutBlockId;
    static constexpr int width = 1024;

private:
    EditorServices getServices() override;
    void define(uint16_t blockId, const char* symbol, float minimum, float maximum, float scale,
                const juce::StringArray& labels, int kind);
    void addDelayPage(int top);
    int addDropDowns(int top);
    void addRouting(int top);
    void add(juce::OwnedArray<QVSEffectParam>& into, std::unique_ptr<QVSEffectParam> widget);

    SkinManager& skin;
    Kr5ControlManager& styles;
    Kr5EffectLayoutManager& layouts;
    Kr5EffectManager effects;
    std::unique_ptr<PresetManager> presets;
    PageLayout pageLayout;
    struct Title
    {
        juce::String text;
        int y;
    };
    juce::Array<Title> titles;
};
