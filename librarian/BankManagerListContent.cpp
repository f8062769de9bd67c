#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "midi/MilliClock.h"
#include "midi/UserNotifier.h"
#include "model/UiTextTable.h"

namespace
{
// The unit echoes the view's own Save, Load and close for a while.
constexpr uint32_t ownOperationEchoMs = 3000;

constexpr int32_t textManagerTitle = 45;
constexpr int32_t textResyncWarning = 63;
constexpr int32_t textAuditionHelpTitle = 100;
constexpr int32_t textAuditionHelp = 102;
} // namespace

BankManagerListContent::BankManagerListContent() : UnfinishedOverlay("Preset Manager")
{
    addAndMakeVisible(menuBar);
    addAndMakeVisible(browserList);
    addAndMakeVisible(autoAuditionToggle);
    addAndMakeVisible(browserSplitter);
    browserSplitter.addComponentListener(this);
}

BankManagerListContent::~BankManagerListContent()
{
    browserSplitter.removeComponentListener(this);
}

void BankManagerListContent::componentMovedOrResized(juce::Component&, bool, bool)
{
    const auto& area = browserSplitter.windowBounds;
    browserList.setBounds(area.withRight(juce::jmax(area.getX(), browserSplitter.getX())));
}

double BankManagerListContent::getBrowserSplitterProportion() const
{
    const auto& area = browserSplitter.windowBounds;
    const int travel = browserSplitter.vertical ? area.getWidth() - browserSplitter.getWidth()
                                                : area.getHeight() - browserSplitter.getHeight();
    if (travel <= 0)
        return 0.0;
    const int offset =
        browserSplitter.vertical ? browserSplitter.getX() - area.getX() : browserSplitter.getY() - area.getY();
    return (double) offset / travel;
}

void BankManagerListContent::open(int newMode, const juce::Array<const PresetListEntry*>& locations, int selectIndex,
                                  bool recallCurrent)
{
    juce::ignoreUnused(selectIndex, recallCurrent);
    mode = newMode;
    // The browser menu exists only in the presets mode.
    menuModel.mode = newMode;
    menuModel.menuItemsChanged();
    namesAtOpen.clearQuick();
    for (auto* location : locations)
        namesAtOpen.add(location != nullptr ? location->nameText.trim() : juce::String());

    browserList.mode = newMode;
    browserList.showOnlyFavorites = false;
    browserList.autoAudition = false;
    browserList.sortEntries(BrowserListComponent::unsorted);
    autoAuditionToggle.setToggleState(false, juce::dontSendNotification);
    autoAuditionToggle.setVisible(newMode == 0);

    namesChanged = false;
    reloadAtClose = false;
    setWantsKeyboardFocus(true);
    setVisible(true);
    setViewState(viewOpen);
}

void BankManagerListContent::close()
{
    if (scanDialog != nullptr && scanDialog->isVisible())
        scanDialog->close();
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void BankManagerListContent::setConnected(bool connected)
{
    if (isVisible() && ! connected)
        close();
}

void BankManagerListContent::handleDeviceResync(int32_t sysexFunction)
{
    juce::ignoreUnused(sysexFunction);
    if (! isVisible() || asking || ! hasElapsed(getMilliClock(), lastDeviceOperationMs, ownOperationEchoMs))
        return;

    asking = true;
    juce::WeakReference<BankManagerListContent> self(this);
    userNotifier().ask(getText(textManagerTitle), getText(textResyncWarning), "OK", "Cancel",
                       [self](bool ok)
                       {
                           if (self == nullptr)
                               return;
                           if (ok && self->isVisible())
                           {
                               if (self->mode == 0)
                                   self->setViewState(viewCloseAndReload);
                               self->namesChanged = true;
                               self->reloadAtClose = true;
                               self->close();
                           }
                           self->asking = false;
                       });
}

void BankManagerListContent::showAuditionHelp()
{
    userNotifier().warn(getText(textAuditionHelpTitle), getText(textAuditionHelp));
}

int32_t BankManagerListContent::getViewState() const
{
    const juce::ScopedLock sl(viewLock);
    return viewState;
}

bool BankManagerListContent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

void BankManagerListContent::setViewState(int32_t state)
{
    {
        const juce::ScopedLock sl(viewLock);
        viewState = state;
    }
    if (state == viewOpen)
        reportShown();
    else
        reportValue(state);
}

void BankManagerListContent::openOverlay(const OverlayOpening& opening)
{
    juce::Array<const PresetListEntry*> locations;
    for (const auto& e : opening.entries)
        locations.add(&e);
    open(opening.mode, locations, opening.currentIndex, opening.recallCurrent);
}

juce::String BankManagerListContent::getText(int32_t id) const
{
    juce::String text;
    if (texts != nullptr)
        texts->getText(id, text);
    return text;
}
