/*
 * Builds the editor's main area from the control unit, the grid, the effect editor, the overlays,
 * a progress bar and a message bubble, and connects them. The constructor reads the bubble's look,
 * creates the children and only then wires them, because the wiring uses the finished objects.
 * Grid selections go to the effect editor, overlay results go through callbacks to the effect
 * editor or the grid, and request notifications come from the preset manager. Positions are kept
 * in design units, and resized scales them by the one factor getZoom returns.
 */
#include "editor/Kr5ContentComponent.h"

#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "ui/EditorWindow.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSResizableComponent.h"

#include <cmath>

namespace
{
// Where the grid sits in the 1024 by 647 design until it reads its skin.
const juce::Rectangle<int> gridBounds(0, 116, 1024, 251);

// With the default rounding mode, ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int roundHalfToEven(double v)
{
    return (int) std::nearbyint(v);
}

// Children are stacked in the order they are made: later ones over earlier.
template <typename Child, typename... Args>
std::unique_ptr<Child> makeChild(juce::Component& parent, juce::Rectangle<int> bounds, bool visible, Args&&... args)
{
    auto child = std::make_unique<Child>(std::forward<Args>(args)...);
    child->setBounds(bounds);
    child->setVisible(visible);
    // addChildComponent leaves the visibility set above alone; addAndMakeVisible would show a
    // child that was asked to start hidden.
    parent.addChildComponent(*child);
    return child;
}

// A pane at the design bounds it recorded.
template <typename Pane> void addPane(juce::Component& parent, Pane& pane)
{
    pane.setBounds(pane.getDesignBounds());
    parent.addAndMakeVisible(pane);
}
} // namespace

Kr5ContentComponent::Kr5ContentComponent(EditorWindow* owner, int width, int height,
                                         juce::ApplicationCommandManager* commandManager, RequestEventListener* target,
                                         const SkinManager* skinManager, const EditorServices& given)
    : services(given), texts(services.texts), presetManager(services.presetManager), commandTarget(target),
      window(owner),
      skin(skinManager != nullptr ? skinManager : (owner != nullptr ? &owner->getSkinManager() : nullptr)),
      designWidth(width), designHeight(height), bubble(150)
{
    setOpaque(true);
    readBubbleStyle();
    createChildren(commandManager);
    wireListeners();
}

void Kr5ContentComponent::readBubbleStyle()
{
    const auto* section =
        skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "PauseModeBubbleMsgSkin") : nullptr;
    // Without the section the bubble members keep their initial values.
    if (section == nullptr)
        return;
    const WidgetAttributes a(*section);
    if (a.has("font"))
        if (auto* typeface = skin->getFont(a.text("font")))
            bubbleFont = juce::Font(juce::Typeface::Ptr(typeface));
    // This size is in design units; showBubbleMessage multiplies it by the zoom each time a bubble
    // is shown.
    bubbleFontSize = (float) a.decimal("fontSize");
    bubbleFont.setBold(a.integer("fontBold") != 0);
    bubbleTextColour = juce::Colour(a.hexColour("fontColor"));
    bubbleBackgroundColour = juce::Colour(a.hexColour("backgroundColor"));
    bubblePopTime = a.integer("bubblePopTime");
}

void Kr5ContentComponent::wireListeners()
{
    wireOverlays();
    if (gridUnit != nullptr)
        gridUnit->addListener(effectEditor.get());

    // The window drops its own listeners before it deletes its content; it
    // registers the sequencer itself.
    PauseListener* windowListeners[] = {controlUnit.get(), gridUnit.get(), effectEditor.get()};
    if (window != nullptr)
        for (auto* l : windowListeners)
            if (l != nullptr)
                window->addPauseListener(l);

    // Listeners hear a notification from the last registered to the first:
    // the command target first, the strip last.
    auto hear = [this](RequestEventListener* listener)
    {
        // Only listeners that were really registered are recorded, so unwireListeners removes
        // exactly those. A pane that is no RequestEventListener arrives here as null from the cast
        // and is skipped.
        if (presetManager == nullptr || listener == nullptr)
            return;
        presetManager->addRequestEventListener(listener);
        eventRegistrations.add(listener);
    };
    juce::Component* requestListeners[] = {controlUnit.get(), gridUnit.get(), effectEditor.get()};
    for (auto* c : requestListeners)
        hear(dynamic_cast<RequestEventListener*>(c));
    // Registered last so that it hears each notification ahead of the panes.
    hear(commandTarget);
}

void Kr5ContentComponent::wireOverlays()
{
    // Overlay results go to the effect page; the Manage view's to the grid.
    auto* page = effectEditor.get();
    auto overlayMoved = [page] { page->applyOverlayState(); };
    OverlayCallbacks modifier;
    modifier.shown = overlayMoved;
    modifier.parameterClosed = [page](int16_t block, int16_t parameter)
    { page->modifierEditorClosed((uint16_t) block, parameter); };
    overlays->setCallbacks(OverlayId::modifierEditor, modifier);

    OverlayCallbacks preferences;
    preferences.valueChanged = [page](int what) { page->preferenceChanged(what); };
    overlays->setCallbacks(OverlayId::preferences, preferences);

    OverlayCallbacks tuner;
    tuner.shown = tuner.closed = overlayMoved;
    overlays->setCallbacks(OverlayId::tuner, tuner);

    OverlayCallbacks sequencer;
    // The previous page index is looked up when the sequencer closes, not when the callback is
    // set, so it is the one current at that moment.
    sequencer.closed = [page] { page->reselectPage(page->getView().getPreviousPageIndex()); };
    overlays->setCallbacks(OverlayId::sequencer, sequencer);

    OverlayCallbacks manager;
    manager.shown = [grid = gridUnit.get()] { grid->managerViewOpened(); };
    overlays->setCallbacks(OverlayId::bankManager, manager);
}

void Kr5ContentComponent::unwireListeners()
{
    // The list has entries only if there was a preset manager to register with, so the loop needs
    // no null check of its own.
    for (auto* l : eventRegistrations)
        presetManager->removeRequestEventListener(l);
    eventRegistrations.clear();
    if (gridUnit != nullptr)
        gridUnit->removeListener(effectEditor.get());
}

Kr5ContentComponent::~Kr5ContentComponent()
{
    // The preset manager holds one progress overlay. It is reset only if it is still this object,
    // so a successor that has already registered itself is not thrown out.
    if (presetManager != nullptr && presetManager->getProgressOverlay() == this)
        presetManager->setProgressOverlay(nullptr);
    // Has to happen in the destructor body: the panes are members and are destroyed after it, and
    // the preset manager would be left with pointers to them.
    unwireListeners();
}

void Kr5ContentComponent::createChildren(juce::ApplicationCommandManager* commandManager)
{
    // Added first, so it starts at the bottom of the stack; showBubbleMessage raises it with
    // setAlwaysOnTop.
    addChildComponent(bubble);

    auto* engine = presetManager != nullptr ? presetManager->getEngine() : nullptr;
    const juce::Rectangle<int> overlayBounds(0, 0, designWidth, designHeight);

    controlUnit = std::make_unique<ControlUnitContent>(window, skin, services);
    controlUnit->setCommandManager(commandManager);
    addPane(*this, *controlUnit);
    gridUnit = makeChild<GridUnitContent>(*this, gridBounds, true, nullptr, services);
    gridUnit->setCommandManager(commandManager);
    effectEditor = std::make_unique<EffectEditorContent>(window, skin, services);
    addPane(*this, *effectEditor);
    OverlayContext context;
    context.midi = engine;
    context.texts = texts;
    context.settings = services.config;
    context.commands = commandManager;
    context.skin = skin;
    context.blockLibrary = services.blockLibrary;
    context.services = services;
    // Created after the three panes, and before the next line, which looks up the preset list in
    // it.
    overlays = std::make_unique<OverlayHost>(*this, overlayBounds, context);
    effectEditor->getView().setPresetListOverlay(overlays->find(OverlayId::presetList));

    progressBar.setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0x22909090));
    progressBar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xff222222));
    // For a design width of 1024 this gives x 128 and width 768, an eighth left free on each side.
    // The unscaled rectangle is kept because resized derives each new size from it, so rounding
    // errors don't add up.
    progressBarDesignBounds = {(int) (designWidth * 0.125), 623, (int) (designWidth * 0.75), 20};
    progressBar.setBounds(progressBarDesignBounds);
    addChildComponent(progressBar);

    if (presetManager != nullptr)
        presetManager->setProgressOverlay(this);
}

// A negative duration selects the skin's bubblePopTime, while 0 is passed on as given. The target
// is a single point: the top centre of the pane if it lies inside this component, otherwise a
// default point at the top.
void Kr5ContentComponent::showBubbleMessage(const juce::String& text, int milliseconds, const juce::Component* pane)
{
    const int duration = milliseconds >= 0 ? milliseconds : bubblePopTime;
    bubbleText = text;
    // A size of 14 at zoom 0.5 gives a height of 7. The lower limit keeps a zero size or zoom from
    // asking for a font without height.
    const float height = juce::jlimit(0.1f, 10000.0f, (float) (bubbleFontSize * getZoom()));
    if (bubbleFont.getHeight() != height)
        bubbleFont.setHeight(height);

    juce::AttributedString message;
    message.append(text, bubbleFont, bubbleTextColour);
    bubble.setAlwaysOnTop(true);
    bubble.setColour(juce::BubbleComponent::backgroundColourId, bubbleBackgroundColour);
    juce::Rectangle<int> target(getX() + getWidth() / 2, 0, 1, 1);
    if (pane != nullptr && isParentOf(pane))
    {
        // Converts the pane's area into this component's coordinates, including the pane's own
        // scaling transform.
        const auto area = getLocalArea(pane, pane->getLocalBounds());
        target = {area.getCentreX(), area.getY(), 1, 1};
    }
    bubble.setAllowedPlacement(juce::BubbleComponent::below);
    // The last argument must stay false: the bubble is a member, and true would make it delete
    // itself after use.
    bubble.showAt(target, message, duration, true, false);
}

void Kr5ContentComponent::showPauseModeBubble()
{
    juce::String text;
    if (texts != nullptr)
        texts->getText(pauseModeWarningText, text);
    showBubbleMessage(text, -1);
}

bool Kr5ContentComponent::isAnyOverlayVisible() const
{
    return overlays->isAnyBlockingShowing();
}

void Kr5ContentComponent::closeAllOverlays()
{
    overlays->closeAll();
}

void Kr5ContentComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

// Panes that can scale themselves get the factor and apply it; other components are scaled by a
// transform. The overlay host is used unchecked, so this must not run before createChildren has
// made it.
void Kr5ContentComponent::resized()
{
    const double s = getZoom();
    juce::Array<juce::Component*> zoomed{controlUnit.get(), gridUnit.get(), effectEditor.get()};
    zoomed.addArray(overlays->getCoveringOverlays());
    for (auto* c : zoomed)
    {
        if (c == nullptr)
            continue;
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c))
        {
            r->setScaleFactor(s);
            r->applyScale(true);
        }
        else
            c->setTransform(juce::AffineTransform::scale((float) s));
    }

    const auto& r = progressBarDesignBounds;
    // Position and size are rounded separately. At zoom 0.5 a bar at 128, 623 sized 768 by 20
    // lands at 64, 312 sized 384 by 10, since 311.5 goes to the even 312.
    progressBar.setBounds(roundHalfToEven(r.getX() * s), roundHalfToEven(r.getY() * s),
                          roundHalfToEven(r.getWidth() * s), roundHalfToEven(r.getHeight() * s));
}

// A 1024 by 647 design in an area of 1536 by 647 has the ratios 1.5 and 1.0 and so gets 1.0, which
// leaves spare width. Before the window has adopted this component the result is 1.0 whatever its
// size.
double Kr5ContentComponent::getZoom() const
{
    // The window's content, once the window has taken this as its content.
    if (auto* w = dynamic_cast<juce::ResizableWindow*>(getParentComponent()))
        if (w->getContentComponent() == this)
            // The smaller ratio, so the whole design (and every overlay's
            // buttons and status line) stays inside a window of any shape.
            return juce::jmin(getWidth() / (double) designWidth, getHeight() / (double) designHeight);
    return 1.0;
}

void Kr5ContentComponent::setProgressValue(double zeroToOne)
{
    progressValue = zeroToOne;
}

void Kr5ContentComponent::setProgressText(const juce::String& text)
{
    progressBar.setTextToDisplay(text);
}

void Kr5ContentComponent::setOverlayVisible(bool shouldBeVisible)
{
    // Affects the progress bar alone, which createChildren added hidden; the overlays of the host
    // are not touched.
    progressBar.setVisible(shouldBeVisible);
}
