#pragma once

#include "skin/QvsLookAndFeel.h"
#include "skin/SkinDocument.h"
#include "widgets/QVSEffectParam.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class MorvikFxReadout;
class QVSCheckBox;
class QVSDrawableButton;
class QVSLedComponent;
class QVSLabelComponent;
class QVSPaintedButton;
class QVSToggleButton;
class QVSWindowSplitter;
class SkinManager;

// What a pane wires into the widgets built from its specs.
struct WidgetHooks
{
    using Action = std::function<void(QVSEffectParam::Event)>;

    // Given to the drawable buttons flagged listened.
    juce::Button::Listener* buttonListener = nullptr;
    // Added to every widget flagged mouse-listened.
    juce::MouseListener* mouseListener = nullptr;
    // The action of a widget by name; an empty one leaves the widget without.
    std::function<Action(const juce::String& name)> actionFor;
};

// What a pane does with one of its widgets past what the kind and flags say:
// styles or wires what was built, or builds a custom one itself. Returns what
// the pane keeps; null keeps nothing.
using WidgetFinish =
    std::function<std::unique_ptr<juce::Component>(const WidgetSpec&, std::unique_ptr<juce::Component> built)>;

// A pane's names bound to what it does with them.
struct WidgetFinisher
{
    juce::String name;
    WidgetFinish finish;
};

// Builders of one widget from an element of the skin; the skin lends its
// images and typefaces. The caller owns the widget. Null without an element.
class SkinWidgetBuilder
{
public:
    explicit SkinWidgetBuilder(const SkinManager& skinManager) : skin(skinManager) {}

    std::unique_ptr<QVSDrawableButton> createDrawableButton(const juce::XmlElement* element,
                                                            const juce::String& componentName,
                                                            juce::Button::Listener* listener,
                                                            bool acceptsRightClick) const;
    std::unique_ptr<QVSLedComponent> createLed(const juce::XmlElement* element,
                                               const juce::String& componentName) const;
    std::unique_ptr<MorvikFxReadout> createReadout(const juce::XmlElement* element, const juce::String& componentName,
                                                   std::function<void(QVSEffectParam::Event)> onEvent) const;
    std::unique_ptr<juce::TextEditor> createTextEditor(const juce::XmlElement* element,
                                                       const juce::String& componentName) const;
    std::unique_ptr<QVSLabelComponent> createLabel(const juce::XmlElement* element,
                                                   const juce::String& componentName) const;
    std::unique_ptr<QVSToggleButton> createToggleButton(const juce::XmlElement* element) const;
    std::unique_ptr<QVSPaintedButton> createPaintedButton(const juce::XmlElement* element) const;
    static std::unique_ptr<QVSWindowSplitter> createWindowSplitter(const juce::XmlElement* element);
    std::unique_ptr<QVSCheckBox> createCheckBox(const juce::XmlElement* element) const;

    // The widget of a spec's kind, wired by its flags and the pane's hooks,
    // visible unless hidden at start. Null for kinds none and custom, which
    // the pane builds itself.
    std::unique_ptr<juce::Component> build(const WidgetSpec& spec, const WidgetHooks& hooks) const;

    // Builds every spec in skin order, passes it to the finisher of its name
    // (if any) and hands what is left to keep, which owns it from then on.
    using Keep = std::function<void(const WidgetSpec&, std::unique_ptr<juce::Component>)>;
    void buildEach(const std::vector<WidgetSpec>& specs, const WidgetHooks& hooks,
                   const std::vector<WidgetFinisher>& finishers, const Keep& keep) const;

    // What the look-and-feel makes its title bar buttons with: drawable
    // buttons named after their element. Keeps the skin alive by reference.
    QvsLookAndFeel::TitleBarButtonMaker titleBarButtonMaker() const;

private:
    // A font of the archive's typeface at height 14; the default font when
    // the archive lacks it.
    juce::Font typefaceFont(const juce::String& fileName) const;

    const SkinManager& skin;
};
