/*
 * Shows a column of check boxes, each tied by its index to one bool in the shared settings. The
 * constructor builds the boxes from the skin, refreshFromConfig copies captions and ticks into
 * them, and buttonClicked writes a changed tick straight back. Request events disable the boxes
 * while the device is being queried or initialised and enable them again at the end.
 */
#include "dialogs/PrefsPromptsContent.h"

#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
const char* const section = "PreferencesPrompts";
constexpr int notesText = 65;

// Ties a skin widget to the id of its caption text.
struct BoxRow
{
    const char* widget;
    int textId;
};

// In the order of PrefsPromptsContent::Box.
const BoxRow boxRows[] = {{"checkPromptMMLoad", 66},   {"checkPromptMMWaitTime", 67},
                          {"checkShowTooltips", 68},   {"checkSearchNumberAndName", 69},
                          {"checkCheckForUpdate", 70}, {"checkAutoPauseOnResync", 71}};
} // namespace

PrefsPromptsContent::PrefsPromptsContent(PreferencesDialogContent& dialog, const juce::String& name,
                                         const PreferencesServices& given)
    : PreferencesCategory(dialog, name, given)
{
    generalNotes = makeLabel(findWidget(section, "generalNotes"), "generalNotes");
    // A widget the skin lacks leaves its slot null without shifting the others, so the index still
    // matches boxRows and settingOf.
    for (int i = 0; i < boxCount; ++i)
        if (const auto* element = findWidget(section, boxRows[i].widget);
            element != nullptr && services.skin != nullptr)
        {
            auto& box = boxes[(size_t) i];
            box = SkinWidgetBuilder(*services.skin).createCheckBox(element);
            box->setName(boxRows[i].widget);
            // The tick in the skin's button colour, as the rest of the box.
            if (const WidgetAttributes a(*element); a.has("buttonColor"))
            {
                box->setColour(juce::ToggleButton::tickColourId, juce::Colour(a.colour("buttonColor")));
                if (a.has("tickOutlineColor"))
                    box->setColour(juce::ToggleButton::tickDisabledColourId,
                                   juce::Colour(a.colour("tickOutlineColor")));
            }
            box->addListener(this);
            addAndMakeVisible(*box);
        }

    using P = RequestPhase;
    const RequestSet connecting{requestQueryDeviceVersion, requestInitialization};
    // The table is filled before the page registers as a listener, so an event that arrives at
    // once finds its handlers.
    requestEvents = {{connecting, P::begin, [this] { setControlsEnabled(false); }},
                     {connecting, P::end, [this] { setControlsEnabled(true); }}};
    if (services.presets != nullptr)
        services.presets->addRequestEventListener(this);
}

// The preset manager holds a plain pointer to this page, which must be withdrawn before the page
// goes.
PrefsPromptsContent::~PrefsPromptsContent()
{
    if (services.presets != nullptr)
        services.presets->removeRequestEventListener(this);
}

// Gives a pointer into the live settings, so writing through it changes them directly; null when
// there are none. The array follows the Box order, and box must lie from 0 to boxCount - 1: box 2
// is showTooltips in both.
bool* PrefsPromptsContent::settingOf(int box) const
{
    auto* c = services.config;
    if (c == nullptr)
        return nullptr;
    bool* settings[] = {&c->promptManagerLoad,   &c->promptManagerWaitTime, &c->showTooltips,
                        &c->searchNumberAndName, &c->checkForUpdate,        &c->checkAutoPauseOnResync};
    return settings[box];
}

void PrefsPromptsContent::refreshFromConfig()
{
    if (services.texts != nullptr)
    {
        if (generalNotes != nullptr)
            generalNotes->setText(text(notesText), juce::dontSendNotification);
        for (int i = 0; i < boxCount; ++i)
            if (auto* box = boxes[(size_t) i].get())
            {
                // An unchanged caption is not set again.
                if (const auto caption = text(boxRows[i].textId); box->getButtonText() != caption)
                    box->setButtonText(caption);
                // The two longest captions: their boxes are as wide as their text.
                if (i == checkForUpdate || i == autoPauseOnResync)
                    box->fitWidthToText();
            }
    }
    // Kept apart from the caption loop so that the ticks follow the settings even without a text
    // source. No notification is sent, so a refresh doesn't come back as a click.
    for (int i = 0; i < boxCount; ++i)
        if (auto* box = boxes[(size_t) i].get())
            if (const bool* setting = settingOf(i))
                box->setToggleState(*setting, juce::dontSendNotification);
}

void PrefsPromptsContent::setControlsEnabled(bool enabled)
{
    for (auto& box : boxes)
        if (box != nullptr)
            box->setEnabled(enabled);
}

void PrefsPromptsContent::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < boxCount; ++i)
        if (button == boxes[(size_t) i].get())
        {
            const bool ticked = button->getToggleState();
            if (bool* setting = settingOf(i))
                *setting = ticked;
            // The other switches are just stored; this one is also applied now, after the setting
            // has been written.
            if (i == showTooltips && services.showTooltips)
                services.showTooltips(ticked);
            return;
        }
}

void PrefsPromptsContent::requestEvent(const RequestEvent& event)
{
    requestEvents.dispatch(event);
}
