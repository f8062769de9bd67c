#include "editor/Kr5MiniControl.h"

#include "midi/BlockTypeTable.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"

namespace
{
void replaceImage(juce::Image& target, const juce::XmlElement& element, juce::StringRef attribute)
{
    const auto name = SkinValues::text(element, attribute);
    if (name.isNotEmpty())
        target = SkinValues::toImage(name);
}
} // namespace

Kr5MiniControl::Kr5MiniControl(SkinManager* skinManager) : skin(skinManager) {}

Kr5MiniControl::~Kr5MiniControl() = default;

void Kr5MiniControl::buildFromSkin(uint8_t modelId)
{
    if (skin == nullptr || skin->getSkinRoot() == nullptr)
        return;
    const char* tag = modelId == kr5MkIIModelId ? "MiniKr5-MarkII" : modelId == kr5ModelId ? "MiniKr5" : nullptr;
    if (tag == nullptr)
        return;
    const auto* element = SkinValues::findSection(skin->getSkinRoot(), tag);
    if (element == nullptr)
        return;
    replaceImage(background, *element, "background");
    replaceImage(sceneLed, *element, "ledScene");
    replaceImage(yLed, *element, "ledY");
    replaceImage(enableLed, *element, "ledEnable");
    for (const auto* widget : SkinValues::widgetsOf(element))
    {
        const auto name = SkinValues::text(*widget, "name");
        if (name == "screen")
        {
            replaceImage(screen, *widget, "image");
            screenPosition = {SkinValues::toInt(SkinValues::text(*widget, "positionX")),
                              SkinValues::toInt(SkinValues::text(*widget, "positionY"))};
            continue;
        }
        for (int k = 0; k < buttonCount; ++k)
            if (name == "btn" + juce::String(k + 1))
                readButtonLeds(k, widget);
    }
}

void Kr5MiniControl::readButtonLeds(int buttonIndex, const juce::XmlElement* widget)
{
    if (widget == nullptr || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;
    auto position = [widget](juce::StringRef attribute)
    { return juce::Rectangle<int>::fromString(SkinValues::text(*widget, attribute)).getPosition(); };
    auto& button = buttons[buttonIndex];
    button.sceneLed = position("ledScene");
    button.yLed = position("ledY");
    button.enableLed = position("ledEnable");
}

void Kr5MiniControl::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, juce::Rectangle<float>(0.0f, 0.0f, (float) designBounds.getWidth(),
                                                       (float) designBounds.getHeight()));
    if (screenShown && screen.isValid())
        g.drawImageAt(screen, screenPosition.x, screenPosition.y);
    if (! ledsShown)
        return;
    for (const auto& button : buttons)
    {
        const std::pair<bool, std::pair<const juce::Image*, juce::Point<int>>> leds[] = {
            {button.sceneOn, {&sceneLed, button.sceneLed}},
            {button.yOn, {&yLed, button.yLed}},
            {button.enableOn, {&enableLed, button.enableLed}}};
        for (const auto& [on, led] : leds)
        {
            g.setOpacity(on ? ledOpacityOn : ledOpacityOff);
            if (led.first->isValid())
                g.drawImageAt(*led.first, led.second.x, led.second.y);
        }
    }
}
