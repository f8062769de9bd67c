/*
 * Runs the page with two refresh buttons, one for preset names and one for block definitions, and
 * confirms each finished refresh with a bubble. A click just starts a request; the buttons change
 * state when the request engine reports back through requestEvent(). The widgets come from the
 * skin and may be null, so each use checks them. The dialog also drives setControlsEnabled(), for
 * example when a port is missing.
 */
#include "dialogs/PrefsCacheContent.h"

#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"

namespace
{
// Must match the section name the dialog passes to addPage(), or the page would open without
// widgets.
const char* const section = "PreferencesCache";
// Ids for text(): the first two fill the notes labels, the last two are the bubble messages.
constexpr int presetNamesNotesText = 37;
constexpr int blockDefsNotesText = 38;
constexpr int presetNamesRefreshedText = 40;
constexpr int blockDefsRefreshedText = 41;
} // namespace

PrefsCacheContent::PrefsCacheContent(PreferencesDialogContent& dialog, const juce::String& name,
                                     const PreferencesServices& given)
    : PreferencesCategory(dialog, name, given), bubbleFont(bubbleBaseSize)
{
    readBubbleStyle();
    // The widget's name serves both as the key in the skin and as the name of the component built.
    auto label = [this](const char* widget) { return makeLabel(findWidget(section, widget), widget); };
    auto button = [this](const char* widget) { return makeButton(findWidget(section, widget), widget, this); };
    presetNamesLabel = label("presetNamesLabel");
    presetNamesNotes = label("presetNamesNotes");
    presetNamesRefreshBtn = button("presetNamesRefreshBtn");
    blockDefsLabel = label("blockDefsLabel");
    blockDefsNotes = label("blockDefsNotes");
    blockDefsRefreshBtn = button("blockDefsRefreshBtn");
    // Added without being made visible: the bubble appears when showAt() is called.
    addChildComponent(bubble);

    // Has to follow the creation of the buttons, because the table stores their pointers by value;
    // built earlier, it would hold nulls and the bubbles would lose their anchor.
    requestEvents = makeRequestEvents();
    if (services.presets != nullptr)
        services.presets->addRequestEventListener(this);
}

// Reads services through the dialog, which destroys its pages before it replaces or drops them, so
// this is the same engine the constructor registered with.
PrefsCacheContent::~PrefsCacheContent()
{
    if (services.presets != nullptr)
        services.presets->removeRequestEventListener(this);
}

// Without a style element the initial font, colours and time stay. A style that is found implies a
// skin, so services.skin needs no check.
void PrefsCacheContent::readBubbleStyle()
{
    const auto* style = findWidget(section, "snapshotBubble");
    if (style == nullptr)
        return;
    const WidgetAttributes a(*style);
    bubbleFont = SkinValues::toFont(*services.skin, a.text("font"), a.decimal("fontSize"));
    bubbleFont.setBold(a.integer("fontBold") != 0);
    bubbleTextColour = a.hexColour("fontColor");
    bubbleBackgroundColour = a.hexColour("backgroundColor");
    bubbleTime = a.integer("bubblePopTime");
}

// Without a text table the notes keep the text the skin gave them.
void PrefsCacheContent::refreshFromConfig()
{
    if (services.texts == nullptr)
        return;
    if (presetNamesNotes != nullptr)
        presetNamesNotes->setText(text(presetNamesNotesText), juce::dontSendNotification);
    if (blockDefsNotes != nullptr)
        blockDefsNotes->setText(text(blockDefsNotesText), juce::dontSendNotification);
}

void PrefsCacheContent::setControlsEnabled(bool enabled)
{
    for (auto* b : {presetNamesRefreshBtn.get(), blockDefsRefreshBtn.get()})
        if (b != nullptr)
            b->setEnabled(enabled);
}

// The buttons are not disabled here; that follows from the request's begin event.
void PrefsCacheContent::buttonClicked(juce::Button* button)
{
    if (services.presets == nullptr)
        return;
    if (button == presetNamesRefreshBtn.get())
        services.presets->start(requestRefreshPresetNames);
    else if (button == blockDefsRefreshBtn.get())
        services.presets->start(requestQueryParamDefinitions);
}

// All four requests disable the buttons at their begin. The first two just enable them at the end,
// while the two refreshes show their bubble first. There is no row for a stopped request: the
// dialog's table covers that by enabling all pages.
RequestEventTable PrefsCacheContent::makeRequestEvents()
{
    using P = RequestPhase;
    const auto disable = [this] { setControlsEnabled(false); };
    const auto enable = [this] { setControlsEnabled(true); };
    const auto refreshed = [this](juce::Component* button, int textId)
    {
        // The button and the text id are copied, since this lambda outlives the call that made it.
        // The message is looked up when the request ends, not when the table is built.
        return [this, button, textId]
        {
            if (services.texts != nullptr)
                showRefreshedBubble(button, text(textId));
            setControlsEnabled(true);
        };
    };
    return {
        {{requestQueryDeviceVersion, requestInitialization, requestRefreshPresetNames, requestQueryParamDefinitions},
         P::begin,
         disable},
        {{requestQueryDeviceVersion, requestInitialization}, P::end, enable},
        {requestRefreshPresetNames, P::end, refreshed(presetNamesRefreshBtn.get(), presetNamesRefreshedText)},
        {requestQueryParamDefinitions, P::end, refreshed(blockDefsRefreshBtn.get(), blockDefsRefreshedText)},
    };
}

void PrefsCacheContent::requestEvent(const RequestEvent& event)
{
    requestEvents.dispatch(event);
}

void PrefsCacheContent::showRefreshedBubble(juce::Component* button, const juce::String& message)
{
    juce::AttributedString attributed;
    attributed.append(message, bubbleFont, juce::Colour(bubbleTextColour));
    bubble.setColour(juce::BubbleComponent::backgroundColourId, juce::Colour(bubbleBackgroundColour));
    bubble.setAlwaysOnTop(true);
    // The bubble goes after bubbleTime milliseconds or on a mouse click (true). The final false
    // stops JUCE from deleting it, which matters because it is a member and is used again. Without
    // a button it points at the page's area.
    if (button != nullptr)
        bubble.showAt(button, attributed, bubbleTime, true, false);
    else
        bubble.showAt(getLocalBounds(), attributed, bubbleTime, true, false);
}

void PrefsCacheContent::applyScale(bool apply)
{
    PreferencesCategory::applyScale(apply);
    // Computed from the base size, not the current height, so repeated calls do not add up: a base
    // of 12 at factor 1.5 gives 18 each time. The dialog passes false, which leaves the font
    // alone.
    if (apply)
        bubbleFont.setHeight(juce::jlimit(0.1f, 10000.0f, (float) (bubbleBaseSize * scaleFactor)));
}
