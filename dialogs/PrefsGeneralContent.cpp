/*
 * Builds the page for MIDI ports and the knob and wheel modes, and carries choices between its
 * controls and the shared settings. refreshFromConfig fills the captions; a click on a port or
 * mode button opens a popup menu whose answer comes back later through a callback. That callback
 * writes the setting, then has the port opened or the change reported to the owner. What a port
 * button shows is worked out from three sources: the port the user chose, the port now open and
 * the stored name.
 */
#include "dialogs/PrefsGeneralContent.h"

#include "dialogs/PreferencesDialogContent.h"
#include "midi/MidiProcessing.h"
#include "midi/PortChoice.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "ui/MenuLayer.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"

namespace
{
const char* const section = "PreferencesGeneral";

// One mode: the number kept in the settings and its text, used for the button caption and the menu
// row alike. The code also serves as the menu item id, so it must not be 0, which JUCE returns for
// a dismissed menu.
struct ModeText
{
    int code;
    const char* text;
};

const ModeText knobModes[] = {{1, "Linear Knob Mode"}, {2, "Circular Knob Mode"}};
const ModeText wheelModes[] = {{1, "Default mouse wheel/scroll action "},
                               {2, "Reverse mouse wheel/scroll action"},
                               {3, "Disable mouse wheel/scroll action"}};

// Looks the code up row by row and gives an empty string when no row has it; callers take that as
// "leave things alone". Code 3 gives "Disable mouse wheel/scroll action" in wheelModes but an
// empty string in knobModes.
template <size_t n> juce::String modeText(const ModeText (&table)[n], int code)
{
    for (const auto& row : table)
        if (row.code == code)
            return row.text;
    return {};
}

// Anchors the popup to the button that opened it.
juce::PopupMenu::Options at(juce::Component* target)
{
    return juce::PopupMenu::Options().withTargetComponent(target);
}
} // namespace

PrefsGeneralContent::PrefsGeneralContent(PreferencesDialogContent& dialog, const juce::String& name,
                                         const PreferencesServices& given)
    : PreferencesCategory(dialog, name, given)
{
    auto label = [this](const char* widget) { return makeLabel(findWidget(section, widget), widget); };
    // The page passes itself along so that clicks arrive in buttonClicked.
    auto button = [this](const char* widget) { return makeButton(findWidget(section, widget), widget, this); };
    ports = label("Ports");
    midiInLabel = label("MidiInLabel");
    midiOutLabel = label("MidiOutLabel");
    midiIn = button("MidiIn");
    midiOut = button("MidiOut");
    midiInCheck = button("MidiInCheck");
    midiOutCheck = button("MidiOutCheck");
    portsNotes = label("PortsNotes");
    midiSettings = label("midiSettings");
    refreshButton = button("RefreshBtn");
    midiChannel = label("midiChannel");
    midiChannelValue = label("midiChannelValue");
    midiNotes = label("midiNotes");
    controls = label("Controls");
    knobControl = button("KnobControl");
    knobNotes = label("KnobNotes");
    mouseWheel = button("MouseWheel");
}

PrefsGeneralContent::~PrefsGeneralContent() = default;

void PrefsGeneralContent::refreshFromConfig()
{
    const auto* config = services.config;
    // This test must stay ahead of the portCaption calls, since portCaption reads services.config
    // without checking it.
    if (config == nullptr)
        return;
    setButtonCaption(midiIn.get(), portCaption(true));
    setButtonCaption(midiOut.get(), portCaption(false));
    if (midiChannelValue != nullptr)
        midiChannelValue->setText(juce::String((int) config->midiChannel), juce::dontSendNotification);
    // A stored mode out of range is read as 1 when the settings load.
    if (const auto knob = modeText(knobModes, config->knobTracking); knob.isNotEmpty())
        setButtonCaption(knobControl.get(), knob);
    // A code without a row leaves the caption as it was.
    if (const auto wheel = modeText(wheelModes, config->mouseScrolling); wheel.isNotEmpty())
        setButtonCaption(mouseWheel.get(), wheel);
}

// Prefers the identifier, the same text the port menu lists and portChosen stores, and falls back
// to the plain name when the identifier is empty.
juce::String PrefsGeneralContent::openPortName(bool input) const
{
    if (services.midi == nullptr)
        return {};
    auto& portSet = services.midi->getPortSet();
    const auto open = input ? portSet.getOpenInput() : portSet.getOpenOutput();
    return open.identifier.isNotEmpty() ? open.identifier : open.name;
}

// Empty also when the settings or the MIDI engine are not there, so callers then treat no port as
// absent.
juce::String PrefsGeneralContent::absentChosenPort(bool input) const
{
    if (services.config == nullptr || services.midi == nullptr)
        return {};
    const auto* config = services.config;
    auto& ports = services.midi->getPortSet();
    // Without a stand-in, the choice names the port it waits for.
    return input ? choosePort(config->midiIn, config->defaultMidiIn, {}, ports.getInputList()).awaited
                 : choosePort(config->midiOut, config->defaultMidiOut, {}, ports.getOutputList()).awaited;
}

// Needs services.config to be set. With a chosen input "A" that is not listed, the caption is "A
// (absent)" even while another input is open.
juce::String PrefsGeneralContent::portCaption(bool input) const
{
    // The user's choice stays in sight while it is missing, whatever runs in
    // its place.
    if (const auto absent = absentChosenPort(input); absent.isNotEmpty())
        return absent + absentSuffix;
    // The port the link runs over, which need not be the one the settings
    // name: a fallback may have opened instead.
    if (const auto open = openPortName(input); open.isNotEmpty())
        return open;
    // Reached when no chosen port is absent and none is open. The stored text may be noPortText,
    // since portChosen saves that like a port name.
    const auto& configured = input ? services.config->midiIn : services.config->midiOut;
    if (configured.isNotEmpty())
        return configured;
    return input ? "Select an Input Port" : "Select an Output Port";
}

void PrefsGeneralContent::setControlsEnabled(bool enabled)
{
    for (auto* b : {midiIn.get(), midiOut.get(), refreshButton.get(), knobControl.get(), mouseWheel.get()})
        if (b != nullptr)
            b->setEnabled(enabled);
}

// RefreshBtn needs both directions: with an input present and no output, the input may have its
// tick but the button is off. setControlsEnabled sets the same button's state, so the later of the
// two calls decides.
void PrefsGeneralContent::showPortStatus(bool inputPresent, bool outputPresent)
{
    // No tick beside a choice shown absent, whatever stands in for it.
    if (midiInCheck != nullptr)
        midiInCheck->setVisible(inputPresent && absentChosenPort(true).isEmpty());
    if (midiOutCheck != nullptr)
        midiOutCheck->setVisible(outputPresent && absentChosenPort(false).isEmpty());
    if (refreshButton != nullptr)
        refreshButton->setEnabled(inputPresent && outputPresent);
}

void PrefsGeneralContent::buttonClicked(juce::Button* button)
{
    if (button == refreshButton.get())
    {
        // Without a preset manager the click does nothing.
        if (services.presets != nullptr)
            services.presets->start(requestRefreshConfig);
    }
    else if (button == midiIn.get())
        showMidiInputMenu();
    else if (button == midiOut.get())
        showMidiOutputMenu();
    else if (button == knobControl.get())
        showKnobModeMenu();
    else if (button == mouseWheel.get())
        showMouseWheelMenu();
}

// Lists the ports of one side and hands the answer to portChosen. Listed ports take ids from 1 up,
// because 0 means the menu was dismissed; the two special rows use negative ids, so they can't
// clash with a port however long the list is.
void PrefsGeneralContent::showPortMenu(bool input)
{
    auto* target = input ? midiIn.get() : midiOut.get();
    if (target == nullptr || services.midi == nullptr)
        return;
    // A copy: the engine's port timer may enumerate again while the menu is open.
    const auto list = input ? services.midi->getPortSet().getInputList() : services.midi->getPortSet().getOutputList();
    juce::PopupMenu menu;
    menu.addItem(noPortId, noPortText);
    menu.addSeparator();
    // Disabled and ticked: it shows what the user chose but can't be picked again while the port
    // is missing.
    if (const auto absent = absentChosenPort(input); absent.isNotEmpty())
        menu.addItem(absentPortId, absent + absentSuffix, false, true);
    // The tick goes to the port really open, which may differ from the absent choice ticked above
    // it.
    const auto open = openPortName(input);
    for (int i = 0; i < list.size(); ++i)
        menu.addItem(i + 1, list[i].identifier, true, list[i].identifier == open);

    // The menu answers after this method has returned, and the page may be gone by then; the
    // SafePointer turns null in that case.
    juce::Component::SafePointer<PrefsGeneralContent> self(this);
    // The lambda carries its own list, so an id still points at the row the user saw. Id 2, for
    // example, is list[1].
    menuLayer().show(menu, at(target),
                     [self, input, list](int chosen)
                     {
                         if (self == nullptr || chosen == 0)
                             return;
                         if (chosen == noPortId)
                             self->portChosen(input, noPortText);
                         else if (juce::isPositiveAndNotGreaterThan(chosen, list.size()))
                             self->portChosen(input, list[chosen - 1].identifier);
                     });
}

// Stores the choice before the port is opened, because openPort is told only which side changed,
// not the name. The status refresh comes last so that it sees the outcome of the opening.
void PrefsGeneralContent::portChosen(bool input, const juce::String& port)
{
    setButtonCaption(input ? midiIn.get() : midiOut.get(), port);
    if (services.config != nullptr)
    {
        (input ? services.config->midiIn : services.config->midiOut) = port;
        // The pair in use is what is kept: the other side may run over a
        // fallback port while its setting still holds a name that opened
        // nothing.
        if (const auto other = openPortName(! input); other.isNotEmpty())
            (input ? services.config->midiOut : services.config->midiIn) = other;
    }
    if (services.openPort)
        services.openPort(input);
    // This page and the Refresh page's buttons, which need both ports too.
    owner.refreshMidiStatus();
}

// Shows the knob or wheel modes with their codes as item ids, so the answer goes to modeChosen
// without translation. The settings are tested here because modeChosen uses them unchecked.
void PrefsGeneralContent::showModeMenu(bool wheel)
{
    auto* target = wheel ? mouseWheel.get() : knobControl.get();
    if (target == nullptr || services.config == nullptr)
        return;
    juce::PopupMenu menu;
    if (wheel)
        for (const auto& row : wheelModes)
            menu.addItem(row.code, row.text);
    else
        for (const auto& row : knobModes)
            menu.addItem(row.code, row.text);

    // Guards against the page being deleted while the menu is open, as in showPortMenu.
    juce::Component::SafePointer<PrefsGeneralContent> self(this);
    menuLayer().show(menu, at(target),
                     [self, wheel](int chosen)
                     {
                         if (self != nullptr && chosen != 0)
                             self->modeChosen(wheel, chosen);
                     });
}

void PrefsGeneralContent::modeChosen(bool wheel, int code)
{
    // A code missing from the table returns here, before the caption or the setting is touched.
    // For the wheel, code 2 gives the "Reverse" caption and is stored in mouseScrolling.
    const auto caption = wheel ? modeText(wheelModes, code) : modeText(knobModes, code);
    if (caption.isEmpty())
        return;
    setButtonCaption(wheel ? mouseWheel.get() : knobControl.get(), caption);
    (wheel ? services.config->mouseScrolling : services.config->knobTracking) = code;
    // Reported after the setting is written, so whoever reacts finds the new mode in the settings.
    owner.reportSettingChanged(wheel ? PreferenceChange::wheelMode : PreferenceChange::knobMode);
}
