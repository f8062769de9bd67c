/*
 * Gives the preference pages their shared help: finding a widget in the skin, building labels and
 * buttons from it, and passing the zoom on to children. A page calls findWidget() and hands the
 * result straight to makeLabel() or makeButton(), so a missing skin, section or widget travels
 * through as null and ends as a null member.
 */
#include "dialogs/PreferencesCategory.h"

#include "model/UiTextTable.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

PreferencesCategory::PreferencesCategory(PreferencesDialogContent& dialog, const juce::String& name,
                                         const PreferencesServices& given)
    : owner(dialog), pageName(name), services(given)
{
    setName(name);
}

PreferencesCategory::~PreferencesCategory() = default;

// Children that are not QVSResizableComponents are skipped by the cast and get no factor from
// here.
void PreferencesCategory::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    for (auto* child : getChildren())
        if (auto* r = dynamic_cast<QVSResizableComponent*>(child))
        {
            r->setScaleFactor(scaleFactor);
            r->applyScale(apply);
        }
}

const juce::XmlElement* PreferencesCategory::findWidget(const juce::String& sectionName,
                                                        const juce::String& widgetName) const
{
    const auto* section = services.skin != nullptr ? services.skin->getDocument().section(sectionName) : nullptr;
    const auto* spec = section != nullptr ? section->widget(widgetName) : nullptr;
    return spec != nullptr ? spec->element : nullptr;
}

// The caller owns the label and the page holds it just as a child; a JUCE component leaves its
// parent when it is destroyed, so resetting the pointer is enough.
std::unique_ptr<QVSLabelComponent> PreferencesCategory::makeLabel(const juce::XmlElement* element,
                                                                  const juce::String& name)
{
    if (element == nullptr || services.skin == nullptr)
        return nullptr;
    auto label = SkinWidgetBuilder(*services.skin).createLabel(element, name);
    label->setText(SkinValues::text(*element, "string"), juce::dontSendNotification);
    addAndMakeVisible(*label);
    return label;
}

std::unique_ptr<QVSDrawableButton> PreferencesCategory::makeButton(const juce::XmlElement* element,
                                                                   const juce::String& name,
                                                                   juce::Button::Listener* listener)
{
    if (element == nullptr || services.skin == nullptr)
        return nullptr;
    auto button = SkinWidgetBuilder(*services.skin).createDrawableButton(element, name, listener, false);
    // An element without a "string" keeps whatever caption the builder gave the button.
    if (const auto caption = SkinValues::text(*element, "string"); caption.isNotEmpty())
        setButtonCaption(button.get(), caption);
    addAndMakeVisible(*button);
    return button;
}

// Null and an unchanged caption both return early, so callers need no check of their own and
// repeated refreshes cost no rebuild. refresh() comes last, once both texts are in place.
void PreferencesCategory::setButtonCaption(QVSDrawableButton* button, const juce::String& caption)
{
    if (button == nullptr || button->getButtonText() == caption)
        return;
    button->setButtonText(caption);
    button->setDisplayName(caption);
    button->refresh();
}

juce::String PreferencesCategory::text(int id) const
{
    return uiTextOf(services.texts, id);
}
