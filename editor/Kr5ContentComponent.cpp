#include "editor/Kr5ContentComponent.h"

#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "app/MainAppWindow.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSResizableComponent.h"

#include <cmath>

namespace
{
// Where the grid sits in the 1024 by 647 design until it reads its skin.
const juce::Rectangle<int> gridBounds(0, 116, 1024, 251);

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
    parent.addChildComponent(*child);
    return child;
}

// A pane at the design bounds it recorded.
template <typename Pane> void addPane(juce::Component& parent, Pane& pane)
{
    pane.setBounds(pane.designBounds);
    parent.addAndMakeVisible(pane);
}
} // namespace

Kr5ContentComponent::Kr5ContentComponent(MainAppWindow* owner, int width, int height,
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
    if (section == nullptr)
        return;
    const WidgetAttributes a(*section);
    if (a.has("font"))
        if (auto* typeface = skin->getFont(a.text("font")))
            bubbleFont = juce::Font(juce::Typeface::Ptr(typeface));
    bubbleFontSize = (float) a.decimal("fontSize");
    bubbleFont.setBold(a.integer("fontBold") != 0);
    bubbleTextColour = juce::Colour(a.hexColour("fontColor"));
    bubbleBackgroundColour = juce::Colour(a.hexColour("backgroundColor"));
    bubblePopTime = a.integer("bubblePopTime");
}

void Kr5ContentComponent::wireListeners()
{
    auto link = [this](juce::ChangeBroadcaster* broadcaster, juce::ChangeListener* listener)
    {
        if (broadcaster == nullptr || listener == nullptr)
            return;
        broadcaster->addChangeListener(listener);
        registrations.add({broadcaster, listener});
    };
    auto listenerOf = [](juce::Component* c) { return dynamic_cast<juce::ChangeListener*>(c); };

    // Overlay results go to the effect page; the Manage view's to the grid.
    for (juce::ChangeBroadcaster* b :
         {(juce::ChangeBroadcaster*) modifierDlg.get(), (juce::ChangeBroadcaster*) preferences.get(),
          (juce::ChangeBroadcaster*) tuner.get(), (juce::ChangeBroadcaster*) blockLibNameDialog.get(),
          (juce::ChangeBroadcaster*) sequencer.get()})
        link(b, effectEditor.get());
    link(bankManager.get(), listenerOf(gridUnit.get()));
    if (gridUnit != nullptr)
        gridUnit->addListener(effectEditor.get());
    link(browserChooser.get(), listenerOf(bankManager.get()));

    // The window drops its own listeners before it deletes its content.
    juce::Component* windowListeners[] = {controlUnit.get(), gridUnit.get(),    effectEditor.get(), modifierDlg.get(),
                                          bankManager.get(), preferences.get(), sequencer.get()};
    if (window != nullptr)
        for (auto* c : windowListeners)
            if (auto* l = listenerOf(c))
                static_cast<juce::ChangeBroadcaster*>(window)->addChangeListener(l);

    // Listeners hear a notification from the last registered to the first:
    // the command target first, the strip last.
    auto hear = [this](RequestEventListener* listener)
    {
        if (presetManager == nullptr || listener == nullptr)
            return;
        presetManager->addRequestEventListener(listener);
        eventRegistrations.add(listener);
    };
    juce::Component* requestListeners[] = {controlUnit.get(), gridUnit.get(),    effectEditor.get(),
                                           modifierDlg.get(), bankManager.get(), preferences.get()};
    for (auto* c : requestListeners)
        hear(dynamic_cast<RequestEventListener*>(c));
    hear(commandTarget);
}

void Kr5ContentComponent::unwireListeners()
{
    for (const auto& r : registrations)
        r.broadcaster->removeChangeListener(r.listener);
    registrations.clear();
    for (auto* l : eventRegistrations)
        presetManager->removeRequestEventListener(l);
    eventRegistrations.clear();
    if (gridUnit != nullptr)
        gridUnit->removeListener(effectEditor.get());
}

Kr5ContentComponent::~Kr5ContentComponent()
{
    if (presetManager != nullptr && presetManager->getProgressOverlay() == this)
        presetManager->setProgressOverlay(nullptr);
    unwireListeners();
    if (bankManager != nullptr)
        bankManager->scanDialog = nullptr;
}

void Kr5ContentComponent::createChildren(juce::ApplicationCommandManager* commandManager)
{
    addChildComponent(bubble);

    auto* engine = presetManager != nullptr ? presetManager->midi : nullptr;
    const juce::Rectangle<int> overlayBounds(0, 0, designWidth, designHeight);

    controlUnit = std::make_unique<ControlUnitContent>(window, skin, services);
    controlUnit->commandManager = commandManager;
    addPane(*this, *controlUnit);
    gridUnit = makeChild<GridUnitContent>(*this, gridBounds, true, nullptr, services);
    effectEditor = std::make_unique<EffectEditorContent>(window, skin, services);
    addPane(*this, *effectEditor);
    preferences = makeChild<PreferencesDialogContent>(*this, overlayBounds, false);
    tuner = makeChild<TunerContent>(*this, overlayBounds, false);
    blockLibNameDialog = makeChild<BlockLibNameDialog>(*this, overlayBounds, false);
    bankManager = makeChild<BankManagerListContent>(*this, overlayBounds, false);
    browserChooser = makeChild<BrowserChooserDlg>(*this, overlayBounds, false);
    pausedComm = makeChild<PausedCommContent>(*this, overlayBounds, false);
    sequencer = makeChild<SequencerContent>(*this, overlayBounds, false);
    morvikChangeWindow = std::make_unique<MorvikChangeWindow>(services.config);
    modifierDlg = makeChild<ModifierDlgContent>(*this, overlayBounds, false);
    presetList = makeChild<PresetListContent>(*this, overlayBounds, false);

    preferences->midiProcessing = engine;
    tuner->midiProcessing = engine;
    bankManager->texts = texts;
    bankManager->scanDialog = browserChooser.get();
    pausedComm->setCommandManager(commandManager);
    effectEditor->presetListOverlay = presetList.get();

    progressBar.setColour(juce::ProgressBar::foregroundColourId, juce::Colour(0x22909090));
    progressBar.setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xff222222));
    progressBarDesignBounds = {(int) (designWidth * 0.125), 623, (int) (designWidth * 0.75), 20};
    progressBar.setBounds(progressBarDesignBounds);
    addChildComponent(progressBar);

    if (presetManager != nullptr)
        presetManager->setProgressOverlay(this);
}

void Kr5ContentComponent::showBubbleMessage(const juce::String& text, int milliseconds)
{
    const int duration = milliseconds >= 0 ? milliseconds : bubblePopTime;
    const float height = juce::jlimit(0.1f, 10000.0f, (float) (bubbleFontSize * getZoom()));
    if (bubbleFont.getHeight() != height)
        bubbleFont.setHeight(height);

    juce::AttributedString message;
    message.append(text, bubbleFont, bubbleTextColour);
    bubble.setAlwaysOnTop(true);
    bubble.setColour(juce::BubbleComponent::backgroundColourId, bubbleBackgroundColour);
    bubble.showAt(juce::Rectangle<int>(getX() + getWidth() / 2, 0, 1, 1), message, duration, true, false);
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
    const juce::Component* overlays[] = {presetList.get(), modifierDlg.get(),        preferences.get(),
                                         tuner.get(),      blockLibNameDialog.get(), bankManager.get(),
                                         sequencer.get(),  browserChooser.get()};
    for (auto* overlay : overlays)
        if (overlay != nullptr && overlay->isVisible())
            return true;
    return false;
}

void Kr5ContentComponent::closeAllOverlays()
{
    if (presetList != nullptr && presetList->isVisible())
        presetList->close();
    if (modifierDlg != nullptr && modifierDlg->isVisible())
        modifierDlg->close();
    if (preferences != nullptr && preferences->isVisible())
        preferences->close();
    if (tuner != nullptr && tuner->isVisible())
        tuner->hide();
    if (blockLibNameDialog != nullptr && blockLibNameDialog->isVisible())
        blockLibNameDialog->cancel();
    if (bankManager != nullptr && bankManager->isVisible())
        bankManager->close();
    if (sequencer != nullptr && sequencer->isVisible())
        sequencer->close();
    if (browserChooser != nullptr && browserChooser->isVisible())
        browserChooser->close();
    if (morvikChangeWindow != nullptr && morvikChangeWindow->isVisible())
        morvikChangeWindow->closeButtonPressed();
}

void Kr5ContentComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void Kr5ContentComponent::resized()
{
    const double s = getZoom();
    juce::Component* zoomed[] = {controlUnit.get(), gridUnit.get(),    effectEditor.get(), presetList.get(),
                                 modifierDlg.get(), preferences.get(), tuner.get(),        blockLibNameDialog.get(),
                                 bankManager.get(), pausedComm.get(),  sequencer.get(),    browserChooser.get()};
    for (auto* c : zoomed)
    {
        if (c == nullptr)
            continue;
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c))
        {
            r->scaleFactor = s;
            r->applyScale(true);
        }
        else
            c->setTransform(juce::AffineTransform::scale((float) s));
    }

    const auto& r = progressBarDesignBounds;
    progressBar.setBounds(roundHalfToEven(r.getX() * s), roundHalfToEven(r.getY() * s),
                          roundHalfToEven(r.getWidth() * s), roundHalfToEven(r.getHeight() * s));
}

double Kr5ContentComponent::getZoom() const
{
    // The window's content, once the window has taken this as its content.
    if (auto* w = dynamic_cast<juce::ResizableWindow*>(getParentComponent()))
        if (w->getContentComponent() == this)
            return getWidth() / 1024.0;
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
    progressBar.setVisible(shouldBeVisible);
}
