#pragma once

#include "widgets/QVSResizableComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class EditorWindow;
class Kr5GlobalConfiguration;
class MidiProcessing;
class PreferencesDialogContent;
class PresetManager;
class QVSDrawableButton;
class QVSLabelComponent;
class SkinManager;
class UiTextTable;

// What the preferences reach besides their skin. Any may be null: the pages
// then skip what needs it.
struct PreferencesServices
{
    MidiProcessing* midi = nullptr;
    PresetManager* presets = nullptr;
    Kr5GlobalConfiguration* config = nullptr;
    UiTextTable* texts = nullptr;
    const SkinManager* skin = nullptr;
    // Its pause news (PauseListener) says a pause or resume was carried out.
    EditorWindow* window = nullptr;
    // The main window opens the configured input (true) or output port again;
    // an unconfigured one stops the link.
    std::function<bool(bool input)> openPort;
    // The application's tooltip window made or removed.
    std::function<void(bool shown)> showTooltips;
};

// One page of the preferences: built from its own skin section, placed at
// the dialog's page area, refreshed and enabled by the dialog.
class PreferencesCategory : public juce::Component, public QVSResizableComponent
{
public:
    PreferencesCategory(PreferencesDialogContent& owner, const juce::String& name, const PreferencesServices& services);
    ~PreferencesCategory() override;

    // Every text and value the page shows, read again from the settings.
    virtual void refreshFromConfig() = 0;
    virtual void setControlsEnabled(bool enabled) = 0;

    // Pages keep their design bounds inside the dialog: its own transform
    // zooms them, so a page given the factor only passes it to its widgets.
    void applyScale(bool apply) override;

    const juce::String& getPageName() const { return pageName; }

protected:
    // The page's section and one of its widgets; null when absent.
    const juce::XmlElement* findWidget(const juce::String& sectionName, const juce::String& widgetName) const;
    // A label with the text of its "string", added visible; null without an element.
    std::unique_ptr<QVSLabelComponent> makeLabel(const juce::XmlElement* element, const juce::String& name);
    // A drawable button heard by listener, its caption the "string" when there
    // is one, added visible; null without an element.
    std::unique_ptr<QVSDrawableButton> makeButton(const juce::XmlElement* element, const juce::String& name,
                                                  juce::Button::Listener* listener);
    // The caption a drop-down button shows, set only when it differs.
    static void setButtonCaption(QVSDrawableButton* button, const juce::String& text);
    juce::String text(int id) const;

    PreferencesDialogContent& owner;
    const juce::String pageName;
    // The dialog's, which outlive its pages.
    const PreferencesServices& services;

private:
    JUCE_DECLARE_NON_COPYABLE(PreferencesCategory)
};
