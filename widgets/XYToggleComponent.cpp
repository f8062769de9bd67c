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
    controlWidth = root.integer("controlWidth");
    controlHeight = root.integer("controlHeight");
    for (auto* e : SkinValues::widgetsOf(section))
    {
        const auto name = e->getStringAttribute("name");
        if (name == "XYToggle")
        {
            toggle = SkinWidgetBuilder(*skin).createToggleButton(e);
            // The switch keeps full strength while the page is disabled, and
            // only a left click switches it: the right button asks for the menu.
            toggle->alphaFollowsEnabled = false;
            toggle->rightClickActs = false;
            toggle->useStyledKeys();
            toggle->setName(name);
            toggle->addChangeListener(this);
            toggle->addMouseListener(this, true);
            addAndMakeVisible(*toggle);
        }
        else if (name == "XYToggleArrow")
        {
            arrowLabel = SkinWidgetBuilder(*skin).createLabel(e, name);
            // The symbol typeface draws this character as an arrow.
            arrowLabel->setText(juce::String::charToString((juce::juce_wchar) 214), juce::dontSendNotification);
            arrowLabel->setAlwaysOnTop(true);
            arrowLabel->notifyOnClick = true;
            arrowLabel->addChangeListener(this);
            addAndMakeVisible(*arrowLabel);
        }
    }
}

XYToggleComponent::~XYToggleComponent()
{
    if (toggle != nullptr)
        toggle->removeMouseListener(this);
}

void XYToggleComponent::post(int code)
{
    {
        const juce::ScopedLock lock(eventLock);
        eventCode = code;
    }
    sendChangeMessage();
}

int XYToggleComponent::readEvent()
{
    const juce::ScopedLock lock(eventLock);
    return eventCode;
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
    return false;
}

void XYToggleComponent::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        post(eventFocused);
}

void XYToggleComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    if (toggle != nullptr && source == static_cast<juce::ChangeBroadcaster*>(toggle.get()))
    {
        int code = 0;
        {
            const juce::ScopedLock lock(toggle->eventLock);
            code = toggle->eventCode;
        }
        if (code != 1)
            post(eventToggled);
    }
    else if (arrowLabel != nullptr && source == static_cast<juce::ChangeBroadcaster*>(arrowLabel.get()))
    {
        int code = 0;
        {
            const juce::ScopedLock lock(arrowLabel->eventLock);
            code = arrowLabel->eventCode;
        }
        if (code == 1)
            post(eventMenu);
    }
}

void XYToggleComponent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    if (toggle != nullptr)
    {
        toggle->scaleFactor = scaleFactor;
        toggle->applyScale(apply);
    }
    if (arrowLabel != nullptr)
    {
        arrowLabel->scaleFactor = scaleFactor;
        arrowLabel->applyScale(apply);
    }
}
