#pragma once

#include "ui/PresetListEntry.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <variant>

// What an overlay tells whoever opened it. Each overlay fills the kinds it
// has; an unset one is not heard. Results arrive on the message thread after
// the call that caused them, and a newer result replaces one not yet heard,
// so the owner never acts inside the overlay's own call and sees only the
// latest word.
struct OverlayCallbacks
{
    std::function<void()> shown;
    // Escape, a click outside the panel, its own Close or Cancel.
    std::function<void()> closed;
    // An editor of one parameter closed: which one it edited.
    std::function<void(int16_t blockId, int16_t parameterId)> parameterClosed;
    // A row of a list was picked; the list stays open when it is pinned.
    std::function<void(int index, bool staysOpen)> chosen;
    // A name was typed and confirmed.
    std::function<void(const juce::String& text)> textEntered;
    // A setting the overlay edits changed (for the preferences a
    // PreferenceChange).
    std::function<void(int what)> valueChanged;
};

// What an overlay opens on: one kind of opening per kind of overlay. An
// overlay given another kind (or none) opens on its own kind's defaults.

// A parameter's editor (the modifier editor).
struct ParameterOpening
{
    juce::String title;
    int16_t blockId = 0;
    int16_t parameterId = 0;
};

// A list of presets, slots or values to choose from.
struct ListOpening
{
    enum Mode
    {
        choose = 0,         // a row to go to
        chooseTarget = 1,   // a slot to save to: only Save chooses
        chooseFileEntry = 2 // a preset of a file: a press chooses
    };

    juce::String title;
    Mode mode = choose;
    // The rows (copied) and the one marked current.
    juce::Array<PresetListEntry> entries;
    int currentIndex = 0;
    bool showBankFilters = false;
    juce::Array<uint16_t> bankSizes;
    // Set: the filter buttons read these four captions after the list's own
    // first one.
    bool replaceFilterCaptions = false;
    juce::String filterCaptions[4];
    int rowLayout = 0;
    int rowSize = 1;
};

// The prompt for a block-library entry's name.
struct NamePromptOpening
{
    enum Mode
    {
        save = 1,
        saveAs = 2,
        rename = 3
    };

    Mode mode = save;
    // The entry it names and the name proposed (empty: the entry's own).
    juce::Uuid entryKey;
    juce::String proposedName;
};

// The Manage view over the unit's locations.
struct ManageOpening
{
    juce::Array<PresetListEntry> entries;
    int currentIndex = 0;
    // The unit's current preset is recalled at open.
    bool recallCurrent = false;
};

// The folder scan of the file browser.
struct ScanOpening
{
    bool userCabs = false;
};

struct TunerOpening
{
    int midiChannel = 0;
};

// Overlays whose controls the opener works: the overlay hands the opener
// each control to connect to its own handling, with what the overlay does
// first on the control's events.
struct ControlsOpening
{
    std::function<void(juce::Component& control, std::function<void()> overlayFirst)> connectControl;
};

using OverlayOpening = std::variant<std::monostate, ParameterOpening, ListOpening, NamePromptOpening, ManageOpening,
                                    ScanOpening, TunerOpening, ControlsOpening>;

// The opening of an overlay's own kind, its defaults when it was given
// another.
template <typename Kind> Kind openingOf(const OverlayOpening& opening)
{
    if (const auto* own = std::get_if<Kind>(&opening))
        return *own;
    return {};
}

// The side of every overlay the host and the panes see.
class Overlay : private juce::AsyncUpdater
{
public:
    ~Overlay() override;

    virtual void openOverlay(const OverlayOpening& opening) = 0;
    // What its own way back does.
    virtual void closeOverlay() = 0;
    // Shown again as it was left, with nothing reported: a refused answer
    // asks once more.
    virtual void reopenOverlay() {}
    // The controls the page's keyboard and link state reach while it shows.
    virtual juce::Array<juce::Component*> getOverlayControls() const { return {}; }
    virtual void setOverlayControlsEnabled(bool) {}

    // Hands a result not yet heard to its callback now (tests, and owners
    // that must not wait for the message loop).
    void deliverPendingReport() { handleUpdateNowIfNeeded(); }

    // How the overlay's opener hears it.
    void setCallbacks(OverlayCallbacks newCallbacks) { callbacks = std::move(newCallbacks); }
    const OverlayCallbacks& getCallbacks() const { return callbacks; }
    OverlayCallbacks& getCallbacks() { return callbacks; }

protected:
    void reportShown();
    void reportClosed();
    void reportParameterClosed(int16_t blockId, int16_t parameterId);
    void reportChosen(int index, bool staysOpen);
    void reportText(const juce::String& text);
    void reportValue(int what);

private:
    void report(std::function<void(const OverlayCallbacks&)> call);
    void handleAsyncUpdate() override;

    OverlayCallbacks callbacks;
    std::function<void(const OverlayCallbacks&)> pending;
};
