#include "skin/Kr5ControlManager.h"

#include "model/UiTextTable.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"

JUCE_IMPLEMENT_SINGLETON(Kr5ControlManager)

Kr5ControlManager::~Kr5ControlManager()
{
    clearSingletonInstance();
}

void Kr5ControlManager::loadFromSkin(SkinManager* skinManager)
{
    ControlManager::loadFromSkin(skinManager);
    if (skinManager == nullptr)
        return;
    for (auto* widget : SkinValues::widgetsOf(SkinValues::findSection(skinManager->getSkinRoot(), "GenericControls")))
    {
        const auto name = widget->getStringAttribute("name");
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

std::unique_ptr<FxConfigGraphic> Kr5ControlManager::createFxConfigGraphic(const SkinManager* skinManager, int x, int y,
                                                                          Kr5EffectManager* effects)
{
    auto graphic = std::make_unique<FxConfigGraphic>(effects);
    const auto* element =
        skinManager != nullptr ? SkinValues::findSection(skinManager->getSkinRoot(), "Kr5ConfigurationImage") : nullptr;
    if (element != nullptr)
    {
        const WidgetAttributes a(*element);
        auto& g = *graphic;
        g.controlWidth = a.integer("controlWidth");
        g.controlHeight = a.integer("controlHeight");
        g.xOffsetFirstBlock = a.integer("xOffsetFirstBlock");
        g.ySubtractor = a.integer("ySubtractor");
        g.ySeparator = a.integer("ySeparator");
        g.blockWidth = a.integer("blockWidth");
        g.blockHeight = a.integer("blockHeight");
        g.connectionWidth = a.integer("connectionWidth");
        g.connectionHeight = a.integer("connectionHeight");
        g.blockColour = a.hexColour("blockColor");
        g.fxLoopColour = a.hexColour("fxLoopColor");
        g.linkColour = a.hexColour("linkColor");
        if (a.has("blockFont"))
            g.blockFont = fontOf(skinManager, a.text("blockFont")).withHeight(14.0f);
        g.blockFontColour = a.hexColour("blockFontColor");
    }
    graphic->setBounds(x, y, graphic->controlWidth, graphic->controlHeight);
    graphic->designBounds = graphic->getBounds();
    return graphic;
}

std::unique_ptr<DropDownLargeList> Kr5ControlManager::createParamDropDown(int fieldSize, int buttonMode,
                                                                          int labelPosition,
                                                                          const juce::String& labelText,
                                                                          UiTextTable* texts) const
{
    if (skin == nullptr)
        return nullptr;
    const auto& s = dropDownStyle;
    auto fontFor = [this](const juce::String& name)
    { return fontOf(skin, name).withHeight(14.0f).withHorizontalScale(1.0f); };

    auto d = std::make_unique<DropDownLargeList>(texts);
    d->buttonGap = s.offsetXBtnsFromField;
    d->fieldYOffset = s.yOffsetField;
    d->labelYOffset = s.yOffsetLabel;
    d->labelFont = fontFor(s.labelFont).withHeight(juce::jlimit(0.1f, 10000.0f, s.labelFontSize));
    d->labelFontHeight = s.labelFontSize;
    d->labelColour = s.labelFontColor;
    d->labelAboveJustification = s.labelAboveTextJustify;
    d->labelBelowJustification = s.labelBelowTextJustify;
    d->labelLeftJustification = s.labelLeftTextJustify;
    d->labelJustification = s.labelAboveTextJustify;
    d->labelLines = 1;
    d->labelWidth = 0;
    d->fieldFont = fontFor(s.fieldFont);
    d->fieldFontItalic = fontFor(s.fieldFontItalic);
    d->fieldTextHeight = (int) (s.fieldFontSize + 2.0);
    d->fieldRect.setHeight(d->fieldTextHeight);
    d->itemFontHeight = s.fieldFontSize;
    d->itemColour = s.fieldFontColor;
    d->itemJustification = s.fieldTextJustify;
    d->fieldBackgrounds[0] = s.fieldBackgroundSmall;
    d->fieldBackgrounds[1] = s.fieldBackground;
    d->fieldBackgrounds[2] = s.fieldBackgroundLarge;
    d->fieldBackgrounds[3] = s.fieldBackgroundHuge;

    d->upButton = QVSDropDownEx::addImageButton(*d, "UpButton", true, s.buttonUp, s.buttonUpOn, s.buttonUpOver);
    d->downButton =
        QVSDropDownEx::addImageButton(*d, "DownButton", true, s.buttonDown, s.buttonDownOn, s.buttonDownOver);
    d->plusButton = QVSDropDownEx::addImageButton(*d, "PlusButton", false, s.buttonAdd, s.buttonAddOn, s.buttonAddOver);
    d->modifierButton = QVSDropDownEx::addImageButton(*d, "ModifierButton", false, s.buttonModifier, s.buttonModifierOn,
                                                      s.buttonModifierOver);
    d->upButtonRect = d->upButton->getBounds();
    d->downButtonRect = d->downButton->getBounds();
    d->plusButtonRect = d->plusButton->getBounds();
    d->modifierButtonRect = d->modifierButton->getBounds();
    d->updateLayout();
    for (auto* button : {d->upButton.get(), d->downButton.get(), d->plusButton.get(), d->modifierButton.get()})
        d->setButtonEnabled(button, false);

    d->labelPosition = labelPosition;
    d->labelText = labelText;
    d->labelJustification = labelPosition == 1   ? d->labelAboveJustification
                            : labelPosition == 4 ? d->labelLeftJustification
                                                 : d->labelBelowJustification;
    d->labelLines = labelPosition == 0 ? 0 : labelPosition == 1 || labelPosition == 3 || labelPosition == 4 ? 1 : 2;
    d->updateLayout();

    d->buttonMode = buttonMode;
    d->plusButton->setVisible(buttonMode == 2);
    d->modifierButton->setVisible(buttonMode == 1);
    d->setButtonEnabled(d->modifierButton.get(), true);
    d->updateLayout();

    d->fieldSize = fieldSize;
    d->updateLayout();
    return d;
}
