#pragma once

#include "editor/PaneTransactionQueue.h"
#include "midi/SysExCodecs.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class DropDownLargeList;
class FxConfigGraphic;
class Kr5ControlManager;
class Kr5EffectLayoutManager;
class MainAppWindow;
class PresetManager;
class QVSBorderedImageComponent;
class QVSDropDownEx;
class QVSLabelComponent;
class SkinManager;
class XYToggleComponent;

// The effect page: the selected block's parameters on tabbed pages. Page
// building comes with its own issue; here: the skin, the header widgets, the
// page tabs, the routing overview, zoom, the unit's live reports and the
// operations the shell calls.
class EffectEditorContent : public juce::Component, public juce::ChangeListener, public QVSResizableComponent
{
public:
    enum LibrarySave
    {
        noLibrarySave = 0,
        librarySave = 1,
        librarySaveAs = 2
    };

    // Without a skin the pane has no header widgets and no tabs. The layout
    // manager is the singleton unless one is given.
    explicit EffectEditorContent(MainAppWindow* window = nullptr, const SkinManager* skin = nullptr,
                                 Kr5EffectLayoutManager* layouts = nullptr);
    ~EffectEditorContent() override;

    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
    void applyScale(bool apply) override;
    void layoutChildren();
    // Outlines the widget and gives it the keyboard focus when nothing
    // holds it elsewhere.
    void setHighlightedWidget(juce::Component* widget);
    juce::Component* getHighlightedWidget() const { return highlightedWidget; }

    void setControlsEnabled(bool enabled);
    // The oldest of the page's own transactions, once settled.
    void processPendingRequests();
    void applyBroadcastValues(const KnobBroadcast& record);
    // Tells the unit which knobs to report; null does nothing, an empty list
    // stops the reports.
    void setBroadcastParameters(const KnobBroadcast* list);
    void updateLooperState(const LooperState& state);
    // Removes and deletes the page's widgets.
    void clearControls();

    // The next or previous visible page tab, wrapping round; nothing while an
    // overlay shows.
    void selectPageRelative(bool next);
    void selectPage(juce::Button* tab);

    void renameBlockLibraryEntry();
    void deleteBlockLibraryEntry();
    void showBlockLibraryFolder();

    size_t getPendingCount() const { return pendingTransactions.size(); }

    void paint(juce::Graphics& g) override;

    PresetManager* presetManager = nullptr;
    Kr5EffectLayoutManager* layoutManager = nullptr;
    Kr5ControlManager* controlManager = nullptr;

    uint16_t currentBlockId = 0;
    int32_t currentPageIndex = 0;
    int32_t previousPageIndex = 0;
    bool looperReporting = false;
    bool broadcastOn = false;
    int32_t pendingLibrarySave = noLibrarySave;
    bool controlsEnabled = true;
    bool presetListToggleOn = false;
    juce::Component* presetListOverlay = nullptr;
    // Built from the skin; null until then.
    QVSDropDownEx* libraryDropDown = nullptr;

    juce::Image backgroundImage;
    juce::Point<int> skinPosition;
    bool pageShown = false;
    int32_t currentLayoutId = 0;
    juce::Component* highlightedWidget = nullptr;
    juce::uint32 libraryCleanColour = 0xffffffff;
    juce::uint32 libraryChangedColour = 0xff808080;
    juce::uint32 sceneHighlightColour = 0xffffcc00;
    juce::uint32 modifierNormalText = 0xff000000, modifierNormalBg = 0x00ffffff;
    juce::uint32 modifierSelectedText = 0xff000000, modifierSelectedBg = 0x00ffffff;
    juce::uint32 modifierOverText = 0xff000000, modifierOverBg = 0x00ffffff;
    bool dropHighlightOn = false;
    juce::Rectangle<int> dropHighlightRect;
    juce::uint32 dropTargetColour = 0xffffff00;
    float dropTargetThickness = 0.75f;

    std::unique_ptr<QVSBorderedImageComponent> effectIcon;
    std::unique_ptr<QVSLabelComponent> effectNameLabel;
    std::unique_ptr<XYToggleComponent> xyToggle;
    std::unique_ptr<DropDownLargeList> effectTypeDropDown;
    std::unique_ptr<DropDownLargeList> ownedLibraryDropDown;
    std::unique_ptr<QVSLabelComponent> footswitchTitle;
    std::unique_ptr<juce::TextEditor> footswitchInfo;
    std::unique_ptr<juce::GroupComponent> configurationBorder;
    std::unique_ptr<juce::TextEditor> configurationTitle;
    std::unique_ptr<FxConfigGraphic> configurationGraphic;

    // The page tabs, in page order; a hidden tab's page is not offered.
    juce::OwnedArray<juce::Button> pageTabs;
    // The widgets of the page shown.
    juce::OwnedArray<juce::Component> pageWidgets;

private:
    void loadSkin();
    void readPageLayouts();
    void createPageTabs();
    void submit(const juce::MidiMessage& message);

    MainAppWindow* window = nullptr;
    const SkinManager* skin = nullptr;

    PaneTransactionQueue pendingTransactions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectEditorContent)
};
