/*
 * Combines a toggle button and an arrow label, both built from a skin section, into one control
 * that reports focus, toggle and menu events. The children's callbacks and the control's own
 * mouse, key and focus handlers all end in post, which queues the event for the owner. The queue
 * holds a single value, so a later event replaces one not yet delivered.
 */
#include "widgets/XYToggleComponent.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

XYToggleComponent::XYToggleComponent(const SkinManager* skin)
{
    const auto* section = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "XYToggleControl") : nullptr;
    if (section == nullptr)
        return;
    const WidgetAttributes root(*section);
    // Stored for the owner to read; the constructor does not resize the component itself.
    controlWidth = root.integer("controlWidth");
    controlHeight = root.integer("controlHeight");
    // Entries with other names are skipped, so either child can stay null even when the section
    // exists.
    for (auto* e : SkinValues::widgetsOf(section))
    {
        const auto name = e->getStringAttribute("name");
        if (name == "XYToggle")
        {
            toggle = SkinWidgetBuilder(*skin).createToggleButton(e);
            // The switch keeps full strength while the page is disabled, and
            // only a left click switches it: the right button asks for the menu.
            toggle->options().alphaFollowsEnabled = false;
            toggle->options().rightClickActs = false;
            toggle->useStyledKeys();
            toggle->setName(name);
            // Anything but a focusing click switches.
            toggle->setEventCallback(
                [this](QVSEffectParam::Event event)
                {
                    if (event != QVSEffectParam::eventSelected)
                        post(eventToggled);
                });
            // Routes the switch's mouse events to mouseDown below, which turns a right click or a
            // Ctrl click on it into a menu request.
            toggle->addMouseListener(this, true);
            addAndMakeVisible(*toggle);
        }
        else if (name == "XYToggleArrow")
        {
            arrowLabel = SkinWidgetBuilder(*skin).createLabel(e, name);
            // The symbol typeface draws this character as an arrow.
            arrowLabel->setText(juce::String::charToString((juce::juce_wchar) 214), juce::dontSendNotification);
            arrowLabel->setAlwaysOnTop(true);
            arrowLabel->setNotifyOnClick(true);
            arrowLabel->setEventCallback(
                [this](QVSEffectParam::Event event)
                {
                    if (event == QVSEffectParam::eventSelected)
                        post(eventMenu);
                });
            addAndMakeVisible(*arrowLabel);
        }
    }
}

XYToggleComponent::~XYToggleComponent()
{
    // The switch is still alive here, as members are destroyed after this body, so the listener
    // can be detached before this object goes.
    if (toggle != nullptr)
        toggle->removeMouseListener(this);
}

void XYToggleComponent::post(Event event)
{
    events.post(event);
}

void XYToggleComponent::deliverPendingEvent()
{
    // The children go first because their callbacks post into this control's own queue. A pending
    // toggle thus becomes eventToggled here and reaches the owner in the last call. That call
    // stays last because the owner may delete this control in its callback.
    if (toggle != nullptr)
        toggle->deliverPendingEvent();
    if (arrowLabel != nullptr)
        arrowLabel->deliverPendingEvent();
    events.deliverPending();
}

void XYToggleComponent::mouseDown(const juce::MouseEvent& event)
{
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    if (popup && (event.eventComponent == toggle.get() || event.eventComponent == arrowLabel.get()))
        post(eventMenu);
}

bool XYToggleComponent::keyPressed(const juce::KeyPress& key)
{
    if (isEnabled() && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        bool parentsEnabled = true;
        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
            parentsEnabled = parentsEnabled && p->isEnabled();
        if (parentsEnabled)
            post(eventMenu);
    }
    // The key is reported as unhandled even after Return has asked for the menu, so it goes on to
    // the parent components.
    return false;
}

void XYToggleComponent::focusGained(FocusChangeType cause)
{
    // Focus set directly by code posts nothing; a click or the Tab key does.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        post(eventFocused);
}

void XYToggleComponent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    if (toggle != nullptr)
    {
        toggle->setScaleFactor(scaleFactor);
        toggle->applyScale(apply);
    }
    if (arrowLabel != nullptr)
    {
        arrowLabel->setScaleFactor(scaleFactor);
        arrowLabel->applyScale(apply);
    }
}
