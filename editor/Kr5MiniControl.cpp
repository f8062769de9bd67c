/*
 * Draws the panel from images and positions read from the skin. A build picks the skin section by
 * model, loads the shared images and runs one finisher per widget, which copies that widget's
 * values into members. Painting uses only those members and the flags set from outside, so a build
 * does not need to be repeated when an LED changes.
 */
#include "editor/Kr5MiniControl.h"

#include "widgets/BuiltWidget.h"
#include "midi/BlockTypeTable.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "widgets/SkinWidgetBuilder.h"

#include <vector>

namespace
{
// The panel reads its display and its buttons' LED positions; nothing is
// built from them.
const std::vector<WidgetDefault> widgetTable{
    {"screen", WidgetKind::none}, {"btn1", WidgetKind::none}, {"btn2", WidgetKind::none},
    {"btn3", WidgetKind::none},   {"btn4", WidgetKind::none}, {"btn5", WidgetKind::none},
    {"btn6", WidgetKind::none},   {"btn7", WidgetKind::none}, {"btn8", WidgetKind::none}};
// The table spells out btn1 to btn8 by hand, so a changed buttonCount stops the build here until
// the rows are looked at again.
static_assert(Kr5MiniControl::buttonCount == 8, "one btn row per button");
} // namespace

Kr5MiniControl::Kr5MiniControl(SkinManager* skinManager) : skin(skinManager) {}

Kr5MiniControl::~Kr5MiniControl() = default;

void Kr5MiniControl::buildFromSkin(uint8_t modelId)
{
    const char* tag = modelId == kr5MkIIModelId ? "MiniKr5-MarkII" : modelId == kr5ModelId ? "MiniKr5" : nullptr;
    // Leaving before the report is reset keeps the images and the report of the previous build
    // together.
    if (skin == nullptr || skin->getDocument().isEmpty() || tag == nullptr)
        return;
    skinReport = {};
    const auto* section = skin->getDocument().section(tag, skinReport);
    if (section == nullptr)
        return;
    const auto a = section->attributes();
    a.imageInto("background", background);
    a.imageInto("ledScene", sceneLed);
    a.imageInto("ledY", yLed);
    a.imageInto("ledEnable", enableLed);
    SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable, skinReport), {}, widgetFinishers(), {});
}

std::vector<WidgetFinisher> Kr5MiniControl::widgetFinishers()
{
    using Built = std::unique_ptr<juce::Component>;
    std::vector<WidgetFinisher> finishers{
        paneFinisher("screen",
                     [this](const WidgetSpec& spec, Built)
                     {
                         const auto w = spec.attributes();
                         w.imageInto("image", screen);
                         screenPosition = {w.integer("positionX"), w.integer("positionY")};
                     })};
    // Widget names count from 1 and indexes from 0, so i = 0 reads btn1 and i = 7 reads btn8.
    // Capturing i by value gives each finisher its own index.
    for (int i = 0; i < buttonCount; ++i)
        finishers.push_back(paneFinisher("btn" + juce::String(i + 1), [this, i](const WidgetSpec& spec, Built)
                                         { readButtonLeds(i, spec.element); }));
    return finishers;
}

void Kr5MiniControl::readButtonLeds(int buttonIndex, const juce::XmlElement* widget)
{
    if (widget == nullptr || buttonIndex < 0 || buttonIndex >= buttonCount)
        return;
    // The attribute holds a whole rectangle, of which only the top left corner is kept: "12 34 8
    // 8" gives the point 12, 34.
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
    // An unlit panel draws no LEDs at all, not even dimmed ones.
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
            // The opacity stays set in the graphics context, so it is set anew for each LED;
            // otherwise a dim one would dim the next. An LED that is off is still drawn, at a
            // quarter of full opacity.
            g.setOpacity(on ? ledOpacityOn : ledOpacityOff);
            if (led.first->isValid())
                g.drawImageAt(*led.first, led.second.x, led.second.y);
        }
    }
}
