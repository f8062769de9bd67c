#include "librarian/BrowserChooserDlg.h"

#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "skin/SkinValues.h"
#include "ui/DialogLayer.h"

namespace
{
const juce::Colour textColour(0xFFE8E9EB);
const juce::Colour captionColour(0xFFA3A8B0);
const juce::Colour lineColour(0xFF3B3F46);
const juce::Colour accentColour(0xFFFFBC00);
const juce::Colour wellColour(0xFF131417);

void styleLabel(juce::Label& label, float height, bool bold, juce::Colour colour)
{
    label.setFont(juce::Font(height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour(juce::Label::textColourId, colour);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setMinimumHorizontalScale(1.0f);
}
} // namespace

BrowserChooserDlg::BrowserChooserDlg()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    setBounds(0, 0, 1024, 646);

    styleLabel(labelTitle, 20.0f, true, textColour);
    styleLabel(labelDescription, 13.0f, false, captionColour);
    styleLabel(labelDirectory, 13.0f, false, textColour);
    styleLabel(progressLabel, 13.0f, false, textColour);
    for (auto* l : {&labelTitle, &labelDescription, &labelDirectory, &progressLabel})
        addAndMakeVisible(*l);
    for (auto* b : {&btnBrowse, &btnCancel, &btnClose})
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }
    for (auto* c : {&checkRecursive, &checkBankFiles})
    {
        c->fontSize = 13;
        c->font = juce::Font(13.0f);
        c->setColour(juce::ToggleButton::textColourId, textColour);
        c->setColour(juce::ToggleButton::tickColourId, accentColour);
        c->setColour(juce::ToggleButton::tickDisabledColourId, captionColour);
        addAndMakeVisible(*c);
        c->addListener(this);
    }
    checkRecursive.setToggleState(true, juce::dontSendNotification);
    checkBankFiles.setToggleState(true, juce::dontSendNotification);
    resized();
}

BrowserChooserDlg::~BrowserChooserDlg()
{
    stopTimer();
    // The worker's own destructor stops and waits for it.
}

juce::String BrowserChooserDlg::text(int id, const char* fallback) const
{
    juce::String out(fallback);
    if (texts != nullptr)
        texts->getText(id, out);
    return out;
}

void BrowserChooserDlg::openOverlay(const OverlayOpening& opening)
{
    show(identity, opening.mode, {}, recursive, false);
}

void BrowserChooserDlg::show()
{
    show(identity, mode, {}, recursive, false);
}

void BrowserChooserDlg::reapStoppedScan()
{
    if (! discardWhenEnded)
        return;
    // It was told to stop when the dialog closed and stops within one piece.
    worker.waitForThreadToExit(-1);
    worker.discardEntries();
    worker.clearCurrentFileText();
    discardWhenEnded = false;
    stopTimer();
}

void BrowserChooserDlg::show(const FirmwareInfo& newIdentity, int32_t newMode, const juce::StringArray& paths,
                             bool newRecursive, bool newAppend)
{
    reapStoppedScan();
    mode = newMode;
    identity = newIdentity;
    recursive = newRecursive;
    append = newAppend;

    const bool cabs = mode == browserModeUserCabs;
    labelTitle.setText(cabs ? text(94, "BROWSE FOR CABS") : text(92, "BROWSE FOR PRESETS"), juce::dontSendNotification);
    labelDescription.setText(cabs ? text(95, "Choose a directory. KR5-Edit will automatically scan it for User Cabs.")
                                  : text(93, "Choose a directory. KR5-Edit will automatically scan it for Presets."),
                             juce::dontSendNotification);
    const auto recursiveText = text(96, "Include sub-folders when scanning");
    const auto bankText = text(97, "Include bank files when scanning");
    if (checkRecursive.getButtonText() != recursiveText)
        checkRecursive.setButtonText(recursiveText);
    if (checkBankFiles.getButtonText() != bankText)
        checkBankFiles.setButtonText(bankText);
    checkRecursive.fitWidthToText();
    checkBankFiles.fitWidthToText();
    checkRecursive.setToggleState(recursive, juce::dontSendNotification);
    checkBankFiles.setToggleState(bankFiles, juce::dontSendNotification);

    if (worker.isThreadRunning())
        return;

    worker.setMode(mode);
    worker.setIdentity(identity);
    progressLabel.setText({}, juce::dontSendNotification);
    setProgressValue(0.0);
    setBarText({});

    juce::Component* target = nullptr;
    if (! paths.isEmpty())
    {
        startScan(paths);
        target = &btnCancel;
    }
    else
    {
        labelDirectory.setText({}, juce::dontSendNotification);
        btnBrowse.setEnabled(true);
        btnCancel.setEnabled(true);
        btnClose.setEnabled(false);
        checkRecursive.setEnabled(true);
        checkBankFiles.setEnabled(true);
        target = &btnBrowse;
    }
    setVisible(true);
    setWantsKeyboardFocus(true);
    toFront(false);
    if (isShowing())
        target->grabKeyboardFocus();
    reportShown();
}

void BrowserChooserDlg::startScan(const juce::StringArray& paths)
{
    reapStoppedScan();
    if (worker.isThreadRunning() || paths.isEmpty())
        return;
    cancelled = false;
    labelDirectory.setText(paths[0], juce::dontSendNotification);
    setBarText("Scanning...");
    btnBrowse.setEnabled(false);
    btnClose.setEnabled(false);
    checkRecursive.setEnabled(false);
    checkBankFiles.setEnabled(false);
    btnCancel.setEnabled(true);
    worker.setOptions(paths, recursive, bankFiles);
    worker.startThread();
    startTimer(pollIntervalMs);
}

void BrowserChooserDlg::chooseFolder()
{
    juce::String start;
    if (configuration != nullptr)
        start = configuration->mruDirImport;
    GlobalConfiguration::ensureFolder(start);
    const auto title = mode == browserModeUserCabs
                           ? text(95, "Choose a directory. KR5-Edit will automatically scan it for User Cabs.")
                           : text(93, "Choose a directory. KR5-Edit will automatically scan it for Presets.");
    juce::Component::SafePointer<BrowserChooserDlg> self(this);
    dialogLayer().chooseFolder(title, juce::File(start),
                               [self](const juce::File& chosen)
                               {
                                   if (self == nullptr || chosen == juce::File())
                                       return;
                                   if (self->configuration != nullptr)
                                       self->configuration->mruDirImport = chosen.getFullPathName();
                                   self->btnCancel.grabKeyboardFocus();
                                   self->clearEntries();
                                   self->startScan({chosen.getFullPathName()});
                               });
}

void BrowserChooserDlg::poll()
{
    const int count = worker.getEntryCount() + held.size();
    juce::String countText;
    if (mode == browserModePresets)
        countText = juce::String(count) + " Presets Found";
    else if (mode == browserModeUserCabs)
        countText = juce::String(count) + " User Cabs Found";

    if (worker.isThreadRunning())
    {
        setProgressValue(1.0);
        if (cancelled)
        {
            setBarText("Cancelling...");
        }
        else
        {
            const auto current = worker.getCurrentFileText();
            if (current.isNotEmpty())
                setBarText(current);
        }
        if (! discardWhenEnded)
            progressLabel.setText(countText, juce::dontSendNotification);
        return;
    }

    stopTimer();
    if (discardWhenEnded)
    {
        reapStoppedScan();
        return;
    }
    progressLabel.setText(countText, juce::dontSendNotification);
    setProgressValue(0.0);
    setBarText(cancelled ? "Scan Canceled." : "Scan Complete.");
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&btnBrowse, &btnCancel, &btnClose, &checkRecursive, &checkBankFiles})
        c->setEnabled(true);
    if (isShowing())
        btnClose.grabKeyboardFocus();
    worker.takeEntries(held);
    worker.clearCurrentFileText();
}

void BrowserChooserDlg::cancel()
{
    if (worker.isThreadRunning())
    {
        // Never killed: the worker sees the request within one piece of a
        // file, and the timer shows the end when it has come.
        worker.signalThreadShouldExit();
        cancelled = true;
        btnCancel.setEnabled(false);
        setBarText("Cancelling...");
        return;
    }
    close();
}

void BrowserChooserDlg::close()
{
    if (worker.isThreadRunning())
    {
        worker.signalThreadShouldExit();
        discardWhenEnded = true;
        if (! isTimerRunning())
            startTimer(pollIntervalMs);
    }
    else
    {
        worker.discardEntries();
    }
    clearEntries();
    finishHiding(resultClosed);
}

void BrowserChooserDlg::accept()
{
    finishHiding(resultAccepted);
}

void BrowserChooserDlg::finishHiding(int32_t newResult)
{
    setWantsKeyboardFocus(false);
    setVisible(false);
    {
        const juce::ScopedLock sl(resultLock);
        result = newResult;
    }
    sendChangeMessage();
    if (newResult == resultAccepted)
        reportChosen(resultAccepted, false);
    else
        reportClosed();
}

void BrowserChooserDlg::clearEntries()
{
    held.clear();
}

int32_t BrowserChooserDlg::getResult() const
{
    const juce::ScopedLock sl(resultLock);
    return result;
}

void BrowserChooserDlg::takeEntries(juce::OwnedArray<BrowserEntry>& out)
{
    out.ensureStorageAllocated(out.size() + held.size());
    for (int i = 0; i < held.size(); ++i)
        out.add(held.getUnchecked(i));
    held.clear(false);
}

void BrowserChooserDlg::buttonClicked(juce::Button* button)
{
    if (button == &btnBrowse)
        chooseFolder();
    else if (button == &btnCancel)
        cancel();
    else if (button == &btnClose)
        accept();
    else if (button == &checkRecursive)
        recursive = checkRecursive.getToggleState();
    else if (button == &checkBankFiles)
        bankFiles = checkBankFiles.getToggleState();
}

bool BrowserChooserDlg::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    return false;
}

juce::Component* BrowserChooserDlg::focusTarget()
{
    const bool idle = ! worker.isThreadRunning();
    if (idle && btnClose.isEnabled())
        return &btnClose;
    if (idle && btnBrowse.isEnabled())
        return &btnBrowse;
    return &btnCancel;
}

void BrowserChooserDlg::focusGained(FocusChangeType)
{
    if (hasKeyboardFocus(false) && isShowing())
        focusTarget()->grabKeyboardFocus();
}

void BrowserChooserDlg::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    g.setColour(boxColour);
    g.fillRoundedRectangle(boxBounds.toFloat(), 6.0f);
    g.setColour(lineColour);
    g.drawRoundedRectangle(boxBounds.toFloat().reduced(0.5f), 6.0f, 1.0f);
    // The rule above the progress line.
    g.fillRect(boxBounds.getX() + 16, boxBounds.getY() + 146, boxBounds.getWidth() - 32, 1);

    const auto bar = progressBounds.toFloat();
    g.setColour(wellColour);
    g.fillRoundedRectangle(bar, 3.0f);
    if (progressValue > 0.0)
    {
        g.setColour(accentColour);
        g.fillRoundedRectangle(bar.withWidth(bar.getWidth() * (float) juce::jlimit(0.0, 1.0, progressValue)), 3.0f);
    }
    g.setColour(progressValue > 0.0 ? wellColour : textColour);
    g.setFont(juce::Font(13.0f));
    g.drawFittedText(progressText, progressBounds.reduced(6, 0), juce::Justification::centred, 1, 1.0f);
}

void BrowserChooserDlg::resized()
{
    const auto b = boxBounds;
    const int x = b.getX() + 16;
    const int w = b.getWidth() - 32;
    labelTitle.setBounds(x, b.getY() + 10, w, 26);
    labelDescription.setBounds(x, b.getY() + 38, w, 20);
    labelDirectory.setBounds(x, b.getY() + 60, w, 20);
    checkRecursive.setBounds(x, b.getY() + 88, juce::jmax(checkRecursive.getWidth(), 40), 24);
    checkBankFiles.setBounds(x, b.getY() + 114, juce::jmax(checkBankFiles.getWidth(), 40), 24);
    progressLabel.setBounds(x, b.getY() + 152, w, 20);
    progressBounds = {x, b.getY() + 174, w, 18};
    const int buttonY = b.getBottom() - 36;
    btnBrowse.setBounds(x, buttonY, 128, 26);
    btnClose.setBounds(b.getRight() - 16 - 96, buttonY, 96, 26);
    btnCancel.setBounds(btnClose.getX() - 8 - 96, buttonY, 96, 26);
}

void BrowserChooserDlg::setBarText(const juce::String& newText)
{
    if (progressText == newText)
        return;
    progressText = newText;
    repaint(progressBounds);
}

void BrowserChooserDlg::setProgressValue(double value)
{
    if (progressValue == value)
        return;
    progressValue = value;
    repaint(progressBounds);
}

void BrowserChooserDlg::applyScale(bool apply)
{
    applyScaleToDialog(*this, apply);
}

void BrowserChooserDlg::applySkin(const juce::XmlElement* section)
{
    if (section == nullptr)
        return;
    // The key's spelling is the skin format's own.
    const auto own = SkinValues::toRectangle(SkinValues::text(*section, "backgroudBounds"));
    if (! own.isEmpty())
        setBounds(own);
    if (section->hasAttribute("backgroundColor"))
        backgroundColour = SkinValues::toColour(SkinValues::text(*section, "backgroundColor"));
    const auto box = SkinValues::toRectangle(SkinValues::text(*section, "dlgBounds"));
    if (! box.isEmpty())
        boxBounds = box;
    if (section->hasAttribute("dlgColor"))
        boxColour = SkinValues::toColour(SkinValues::text(*section, "dlgColor"));
    resized();
    repaint();
}
