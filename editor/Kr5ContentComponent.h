#pragma once

#include "requests/ProgressOverlay.h"
#include "ui/EditorServices.h"
#include "ui/OverlayHost.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class EditorWindow;
class PresetManager;
class RequestEventListener;
class SkinManager;
class UiTextTable;
class ControlUnitContent;
class GridUnitContent;
class EffectEditorContent;

// The content of the main window: the three panes stacked top to bottom, the
// overlay host (the overlays over them on demand and the exchange window),
// the request progress bar and the bubble message at the top of the editor.
// The overlays are the application's table (ui/OverlayHost.h).
class Kr5ContentComponent : public juce::Component, private ProgressOverlay, public OverlayHostOwner
{
public:
    // commandManager serves the paused overlay's click; commandTarget hears
    // the request notifications. Either may be null (no application). The
    // skin is the window's unless one is given. The panes get the services.
    Kr5ContentComponent(EditorWindow* window, int designWidth, int designHeight,
                        juce::ApplicationCommandManager* commandManager = nullptr,
                        RequestEventListener* commandTarget = nullptr, const SkinManager* skin = nullptr,
                        const EditorServices& services = {});
    ~Kr5ContentComponent() override;

    // milliseconds < 0: the skin's pop time; 0: until clicked.
    // At the top centre of the editor, or of the given pane, pointing down.
    void showBubbleMessage(const juce::String& text, int milliseconds, const juce::Component* pane = nullptr);
    void showPauseModeBubble();
    // The paused overlay and the exchange window do not count.
    bool isAnyOverlayVisible() const;
    void closeAllOverlays();

    EditorWindow* getWindow() const { return window; }
    ControlUnitContent* getControlUnit() const { return controlUnit.get(); }
    GridUnitContent* getGridUnit() const { return gridUnit.get(); }
    EffectEditorContent* getEffectEditor() const { return effectEditor.get(); }
    OverlayHost& getOverlays() override { return *overlays; }
    const OverlayHost& getOverlays() const { return *overlays; }
    juce::ProgressBar& getProgressBar() { return progressBar; }
    const juce::BubbleMessageComponent& getBubble() const { return bubble; }
    // What the bubble said last.
    const juce::String& getBubbleText() const { return bubbleText; }
    const juce::Font& getBubbleFont() const { return bubbleFont; }
    int getBubblePopTime() const { return bubblePopTime; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 backgroundColour = 0xff262626;
    // UI text of the bubble when a pause is asked for over an overlay.
    static constexpr int32_t pauseModeWarningText = 79;

private:
    void readBubbleStyle();
    void createChildren(juce::ApplicationCommandManager* commandManager);
    void wireListeners();
    void wireOverlays();
    void unwireListeners();
    double getZoom() const;

    // ProgressOverlay: the request engine drives the bar through these.
    void setProgressValue(double zeroToOne) override;
    void setProgressText(const juce::String& text) override;
    void setOverlayVisible(bool shouldBeVisible) override;

    const EditorServices services;
    UiTextTable* texts = nullptr;
    PresetManager* presetManager = nullptr;
    RequestEventListener* commandTarget = nullptr;
    EditorWindow* window = nullptr;
    const SkinManager* skin = nullptr;
    const int designWidth;
    const int designHeight;

    juce::Font bubbleFont;
    float bubbleFontSize = 12.0f;
    juce::Colour bubbleTextColour{0xff000000};
    juce::String bubbleText;
    juce::Colour bubbleBackgroundColour{0xffffffff};
    int bubblePopTime = 2000;
    juce::BubbleMessageComponent bubble;

    std::unique_ptr<ControlUnitContent> controlUnit;
    std::unique_ptr<GridUnitContent> gridUnit;
    std::unique_ptr<EffectEditorContent> effectEditor;
    std::unique_ptr<OverlayHost> overlays;

    double progressValue = 0.0;
    juce::ProgressBar progressBar{progressValue};
    juce::Rectangle<int> progressBarDesignBounds;

    // Every request-event registration made, so each is undone with the content.
    juce::Array<RequestEventListener*> eventRegistrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5ContentComponent)
};
