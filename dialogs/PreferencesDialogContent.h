#pragma once

#include "dialogs/PreferencesCategory.h"
#include "requests/RequestEvent.h"
#include "skin/SkinDocument.h"
#include "ui/EditorWindow.h"
#include "ui/Overlay.h"
#include "ui/OverlayId.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class PrefsCacheContent;
class PrefsGeneralContent;
class PrefsPromptsContent;
class PrefsWorkspaceContent;

// The preferences overlay: a column of category tabs and the page of the
// selected one, built from the skin. It follows the link, the requests that
// change what its pages show and the pause; hiding it destroys nothing, so it
// opens again on the page it was left on.
class PreferencesDialogContent : public juce::Component,
                                 public Overlay,
                                 public QVSResizableComponent,
                                 private juce::Button::Listener,
                                 private RequestEventListener,
                                 private PauseListener
{
public:
    // Empty until attached: a dialog without a skin section answers every call.
    PreferencesDialogContent();
    explicit PreferencesDialogContent(const PreferencesServices& services);
    ~PreferencesDialogContent() override;

    // Builds from the services' skin and starts hearing the request engine
    // and the window; an earlier attachment is undone first.
    void attach(const PreferencesServices& services);

    // What the tooltip box of the Options page switches.
    void setTooltipSwitch(std::function<void(bool shown)> showTooltips)
    {
        services.showTooltips = std::move(showTooltips);
    }

    // Refreshes every page and shows the overlay with keyboard focus.
    void show();
    // Hidden, no longer taking keyboard focus.
    void close();
    // The General page read again and the port indicators and the buttons
    // that need both ports brought up to date, shown or not.
    void refreshMidiStatus();
    // Tells the owner that a setting the page widgets follow has changed.
    void reportSettingChanged(PreferenceChange what) { reportValue((int) what); }

    void selectCategory(int index);
    int getSelectedCategory() const;
    int getCategoryCount() const { return categories.size(); }
    QVSLabelComponent* getTab(int index) const;
    PreferencesCategory* getPage(int index) const;
    PrefsGeneralContent* getGeneralPage() const { return generalPage.get(); }
    PrefsWorkspaceContent* getWorkspacePage() const { return workspacePage.get(); }
    PrefsCacheContent* getCachePage() const { return cachePage.get(); }
    PrefsPromptsContent* getPromptsPage() const { return promptsPage.get(); }
    juce::Button* getCloseButton() const;
    // Tabs and page controls, as the last begin, end or pause left them.
    bool areControlsEnabled() const { return controlsEnabled; }
    // What the last skin read found wrong; the owner decides what to say.
    const SkinReport& getSkinReport() const { return skinReport; }

    juce::Rectangle<int> getFrameBounds() const { return dlgBounds; }
    juce::Rectangle<int> getPageBounds() const { return userControlBounds; }

    void openOverlay(const OverlayOpening&) override { show(); }
    void closeOverlay() override { close(); }

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void applyScale(bool apply) override;

private:
    // The port status the pages last showed.
    bool inputPresent = false;
    bool outputPresent = false;

    struct Category
    {
        QVSLabelComponent* tab;
        PreferencesCategory* page;
    };

    void detach();
    void buildFromSkin();
    // The title, the description over the pages and the tabs' look.
    void readLook(const WidgetAttributes& a);
    std::unique_ptr<QVSLabelComponent> createCategoryTab(const juce::String& name, int index);
    void addCategory(QVSLabelComponent* tab, PreferencesCategory* page);
    template <typename Page>
    void addPage(std::unique_ptr<Page>& page, std::unique_ptr<QVSLabelComponent>& tab, const char* sectionName);
    void updatePortStatus();
    void setAllEnabled(bool enabled, bool refresh);

    void categoryTabEvent(const QVSLabelComponent* tab);
    void communicationPaused(bool paused) override { setAllEnabled(! paused, false); }
    void buttonClicked(juce::Button* button) override;
    void requestEvent(const RequestEvent& event) override;
    RequestEventTable makeRequestEvents();

    PreferencesServices services;
    SkinReport skinReport;
    RequestEventTable requestEvents;
    bool hearingRequests = false;
    bool hearingWindow = false;
    bool controlsEnabled = true;

    int positionX = 0, positionY = 0;
    int backgroundWidth = 0, backgroundHeight = 0;
    juce::Rectangle<int> dlgBounds, userControlBounds, categoryBounds, titleBounds, descriptionBounds;
    juce::Image background;
    juce::String titleText, descriptionText;
    std::optional<juce::Font> titleFont, descriptionFont;
    juce::uint32 titleColour = 0xff000000;
    float titleSize = 12.0f;
    float descriptionSize = 0.0f;
    // Black unless the skin names one: a dark skin needs light text here.
    juce::uint32 descriptionColour = 0xff000000;
    juce::String categoryFontName;
    float categoryFontSize = 0.0f;
    int categoryJustification = 0;
    int tabHeight = 0, tabSpacing = 0;
    juce::uint32 normalText = 0xff000000, normalBg = 0x00ffffff;
    juce::uint32 selectedText = 0xff000000, selectedBg = 0x00ffffff;
    juce::uint32 overText = 0xff000000, overBg = 0x00ffffff;

    juce::Array<Category> categories;
    std::unique_ptr<QVSDrawableButton> closeButton;
    std::unique_ptr<QVSLabelComponent> generalTab;
    std::unique_ptr<PrefsGeneralContent> generalPage;
    std::unique_ptr<QVSLabelComponent> workspaceTab;
    std::unique_ptr<PrefsWorkspaceContent> workspacePage;
    std::unique_ptr<QVSLabelComponent> cacheTab;
    std::unique_ptr<PrefsCacheContent> cachePage;
    std::unique_ptr<QVSLabelComponent> promptsTab;
    std::unique_ptr<PrefsPromptsContent> promptsPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreferencesDialogContent)
};
