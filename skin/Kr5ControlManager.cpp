/*
 * Fills the control styles from the skin's GenericControls section, matching each widget by name.
 * The base class loads first, then these styles are read; widgets with other names are passed over
 * here. A style whose widget is absent keeps what it held before.
 */
#include "skin/Kr5ControlManager.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

JUCE_IMPLEMENT_SINGLETON(Kr5ControlManager)

Kr5ControlManager::~Kr5ControlManager()
{
    // Drops the singleton's pointer to this object, so that nobody is handed a deleted one.
    clearSingletonInstance();
}

void Kr5ControlManager::loadFromSkin(SkinManager* skinManager)
{
    ControlManager::loadFromSkin(skinManager);
    const auto* controls = skinManager != nullptr ? skinManager->getDocument().section("GenericControls") : nullptr;
    if (controls == nullptr)
        return;
    for (const auto& spec : controls->getWidgets())
    {
        const auto& name = spec.name;
        const auto* widget = spec.element;
        // toggleSingleLine goes through the same reader as the plain toggles; only xyToggle has
        // the single-line style and reader.
        if (name == "toggle")
            readToggleStyle(widget, toggleStyle);
        else if (name == "relayToggle")
            readToggleStyle(widget, relayToggleStyle);
        else if (name == "configToggle")
            readToggleStyle(widget, configToggleStyle);
        else if (name == "xyToggle")
            readSingleLineToggleStyle(widget, xyToggleStyle);
        else if (name == "toggleSingleLine")
            readToggleStyle(widget, toggleSingleLineStyle);
        else if (name == "verticalDivider")
        {
            const WidgetAttributes a(*widget);
            a.imageInto("image", verticalDividerStyle.image);
            verticalDividerStyle.borderWidth = a.integer("borderWidth");
            verticalDividerStyle.borderColour = a.hexColour("borderColor");
            verticalDividerStyle.valid = true;
        }
    }
}
