#pragma once

#include "skin/SkinDocument.h"
#include "widgets/QVSEffectParam.h"
#include "widgets/ShownTextEditor.h"
#include "widgets/XYToggleComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DropDownLargeList;
class Kr5EffectLayoutManager;
class EffectLibraryPanel;
class FxConfigGraphic;
class QVSBorderedImageComponent;
class QVSGraphComponent;
class QVSLabelComponent;
class SkinManager;
struct EditorServices;
struct EffectVariantLayout;
struct WidgetFinisher;

// What the effect page shows and where it stands: the header widgets built
// from the skin, the page tabs, the widgets of the page shown, and the block,
// variant and page they belong to. The page component holds them as its
// children; this part owns them.
class EffectPageView
{
public:
    // The colours of a modifier label in use, by state.
    struct ModifierColours
    {
        juce::uint32 normalText = 0xff000000, normalBg = 0x00ffffff;
        juce::uint32 selectedText = 0xff000000, selectedBg = 0x00ffffff;
        juce::uint32 overText = 0xff000000, overBg = 0x00ffffff;
    };

    EffectPageView();
    ~EffectPageView();

    // Who hears the header widgets: listen connects one to the page.
    struct Ears
    {
        std::function<void(QVSEffectParam&)> listen;
        std::function<void(XYToggleComponent::Event)> xyToggle;
    };
    // Builds the header widgets the skin's "EffectEditorSkin" names into the
    // page, the library's list into the panel, and reads the page layouts.
    void loadSkin(juce::Component& page, const Ears& ears, const SkinManager* skin, const EditorServices& services,
                  EffectLibraryPanel& library);
    // One tab per button the control manager's tab style allows, hidden.
    void createTabs(juce::Component& page, const SkinManager* skin, const EditorServices& services,
                    std::function<void(juce::Button*)> clicked);

    const juce::Image& getBackground() const { return background; }
    juce::Point<int> getSkinPosition() const { return skinPosition; }

    // ---- where the page stands
    uint16_t getBlockId() const { return blockId; }
    void setBlockId(uint16_t id) { blockId = id; }
    int getPageIndex() const { return pageIndex; }
    int getPreviousPageIndex() const { return previousPageIndex; }
    void setPreviousPageIndex(int index) { previousPageIndex = index; }
    // True when it changed; the page left is remembered.
    bool movePageIndex(int index);
    // Sets it without remembering the page left.
    void setPageIndex(int index) { pageIndex = index; }
    const EffectVariantLayout* getVariant() const { return variant; }
    void setVariant(const EffectVariantLayout* shown) { variant = shown; }
    int getLayoutId() const { return layoutId; }
    void setLayoutId(int id) { layoutId = id; }
    bool isPageShown() const { return pageShown; }
    void setPageShown(bool shown) { pageShown = shown; }
    bool isPresetLoaded() const { return presetLoaded; }
    void setPresetLoaded(bool loaded) { presetLoaded = loaded; }
    bool areControlsEnabled() const { return controlsEnabled; }
    void setControlsEnabled(bool enabled) { controlsEnabled = enabled; }
    juce::Component* getHighlighted() const { return highlighted; }
    void setHighlighted(juce::Component* widget) { highlighted = widget; }

    // The preset list the header's button opens, and whether it is open.
    juce::Component* getPresetListOverlay() const { return presetListOverlay; }
    void setPresetListOverlay(juce::Component* overlay) { presetListOverlay = overlay; }
    bool isPresetListToggleOn() const { return presetListToggleOn; }
    void setPresetListToggleOn(bool on) { presetListToggleOn = on; }

    // ---- the header
    QVSBorderedImageComponent* getEffectIcon() const { return effectIcon.get(); }
    QVSLabelComponent* getEffectName() const { return effectName.get(); }
    // What the last build found wrong in the page's section.
    const SkinReport& getSkinReport() const { return skinReport; }
    XYToggleComponent* getXYToggle() const { return xyToggle.get(); }
    void setXYToggle(std::unique_ptr<XYToggleComponent> toggle);
    DropDownLargeList* getTypeDropDown() const { return typeDropDown.get(); }
    void setTypeDropDown(std::unique_ptr<DropDownLargeList> list);
    QVSLabelComponent* getFootswitchTitle() const { return footswitchTitle.get(); }
    ShownTextEditor* getFootswitchInfo() const { return footswitchInfo.get(); }
    juce::GroupComponent* getConfigurationBorder() const { return configurationBorder.get(); }
    ShownTextEditor* getConfigurationTitle() const { return configurationTitle.get(); }
    FxConfigGraphic* getConfigurationGraphic() const { return configurationGraphic.get(); }
    juce::uint32 getSceneHighlightColour() const { return sceneHighlightColour; }
    const ModifierColours& getModifierColours() const { return modifierColours; }

    // ---- the page shown
    // The tabs in page order; a hidden tab's page is not offered.
    const juce::OwnedArray<juce::Button>& getTabs() const { return tabs; }
    juce::OwnedArray<juce::Button>& getTabs() { return tabs; }
    const juce::OwnedArray<juce::Component>& getWidgets() const { return widgets; }
    juce::OwnedArray<juce::Component>& getWidgets() { return widgets; }
    QVSGraphComponent* getGraph() const { return graph.get(); }
    void setGraph(std::unique_ptr<QVSGraphComponent> shown);
    // A Kr5FootswitchGrid on the "Preset" and "Global" pages.
    juce::Component* getFootswitchGrid() const { return footswitchGrid.get(); }
    void setFootswitchGrid(std::unique_ptr<juce::Component> grid);

private:
    // What the page does with each header widget of its section.
    std::vector<WidgetFinisher> headerFinishers(juce::Component& page, const Ears& ears, const SkinManager& skin,
                                                const EditorServices& services, EffectLibraryPanel& library);
    void readPageLayouts(const SkinManager* skin, Kr5EffectLayoutManager* layoutManager);

    juce::Image background;
    juce::Point<int> skinPosition;

    uint16_t blockId = 0;
    int pageIndex = 0;
    int previousPageIndex = 0;
    const EffectVariantLayout* variant = nullptr;
    int layoutId = 0;
    bool pageShown = false;
    bool presetLoaded = false;
    bool controlsEnabled = true;
    juce::Component* highlighted = nullptr;
    juce::Component* presetListOverlay = nullptr;
    bool presetListToggleOn = false;

    std::unique_ptr<QVSBorderedImageComponent> effectIcon;
    std::unique_ptr<QVSLabelComponent> effectName;
    SkinReport skinReport;
    std::unique_ptr<XYToggleComponent> xyToggle;
    std::unique_ptr<DropDownLargeList> typeDropDown;
    std::unique_ptr<QVSLabelComponent> footswitchTitle;
    // Built only while shown.
    std::unique_ptr<ShownTextEditor> footswitchInfo;
    std::unique_ptr<juce::GroupComponent> configurationBorder;
    std::unique_ptr<ShownTextEditor> configurationTitle;
    std::unique_ptr<FxConfigGraphic> configurationGraphic;
    juce::uint32 sceneHighlightColour = 0xffffcc00;
    ModifierColours modifierColours;

    juce::OwnedArray<juce::Button> tabs;
    juce::OwnedArray<juce::Component> widgets;
    std::unique_ptr<QVSGraphComponent> graph;
    std::unique_ptr<juce::Component> footswitchGrid;
};
