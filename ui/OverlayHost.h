#pragma once

#include "ui/EditorServices.h"
#include "ui/Overlay.h"
#include "ui/OverlayId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class MidiProcessing;
class UiTextTable;
class Kr5GlobalConfiguration;
class OverlayHost;
class SkinManager;
class Kr5BlockLibraryManager;

// What the factories hand to the overlays they make.
struct OverlayContext
{
    MidiProcessing* midi = nullptr;
    UiTextTable* texts = nullptr;
    Kr5GlobalConfiguration* settings = nullptr;
    juce::ApplicationCommandManager* commands = nullptr;
    const SkinManager* skin = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    // The overlays that build their own controls read the models and the skin.
    EditorServices services;
};

// How one overlay is made. The component must also be an Overlay.
struct OverlayFactory
{
    enum class Placement
    {
        overContent, // a child over the whole design area, zoomed with it
        ownWindow    // a desktop window of its own
    };

    OverlayId id = OverlayId::preferences;
    std::function<std::unique_ptr<juce::Component>(const OverlayContext&)> make;
    Placement placement = Placement::overContent;
    // Counts as an open overlay that holds the editor still.
    bool blocksEditor = true;
    // Closed with the others (the paused layer goes with the pause only).
    bool closedWithOthers = true;
    // Links it to the others once all are made.
    std::function<void(OverlayHost&)> connect;
};

// The process-wide table the application fills before the main content is
// made; the panes never see the overlay classes.
std::vector<OverlayFactory>& overlayFactories();

// The overlays of one main content: made from the table, shown and closed by
// id, reporting through the callbacks their owners set here.
class OverlayHost
{
public:
    // Makes every overlay in the table, in its order, hidden; parent takes
    // those placed over the content at bounds.
    OverlayHost(juce::Component& parent, juce::Rectangle<int> bounds, const OverlayContext& context);
    ~OverlayHost();

    bool show(OverlayId id, const OverlayOpening& opening = {});
    // What the overlay's own way back does; false when it was not showing.
    bool close(OverlayId id);
    bool reopen(OverlayId id);
    bool isShowing(OverlayId id) const;
    // Those that hold the editor still (not the paused layer, not the
    // exchange window).
    bool isAnyBlockingShowing() const;
    // From the topmost down.
    void closeAll();
    // The way back from the topmost overlay over the content, wherever the
    // focus is; false when none shows.
    bool closeTopmost();

    // Replaces what the overlay reports to.
    void setCallbacks(OverlayId id, OverlayCallbacks callbacks);
    juce::Array<juce::Component*> controlsOf(OverlayId id) const;
    void setControlsEnabled(OverlayId id, bool enabled);

    juce::Component* find(OverlayId id) const;
    Overlay* findOverlay(OverlayId id) const;
    template <typename T> T* get(OverlayId id) const { return dynamic_cast<T*>(find(id)); }
    // Those placed over the content, in stacking order.
    juce::Array<juce::Component*> getCoveringOverlays() const;

private:
    struct Entry
    {
        OverlayId id;
        std::unique_ptr<juce::Component> component;
        OverlayFactory::Placement placement;
        bool blocksEditor;
        bool closedWithOthers;
    };
    const Entry* findEntry(OverlayId id) const;

    // An overlay takes the keyboard focus when it shows, so its Escape
    // reaches it, and gives it back to where it was when it hides.
    class FocusKeeper;
    std::unique_ptr<FocusKeeper> focusKeeper;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE(OverlayHost)
};

// Found by the widgets that open an overlay from deep in the tree.
class OverlayHostOwner
{
public:
    virtual ~OverlayHostOwner() = default;
    virtual OverlayHost& getOverlays() = 0;
};
