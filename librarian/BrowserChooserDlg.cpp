/*
 * Lets the user scan a folder and keeps what the scan finds until the owner collects it. startScan
 * hands the options to a worker thread and starts a timer; poll then reads the worker on the
 * message thread, updates the bar and, once the thread has ended, moves its entries into held.
 * Accepting leaves held for takeEntries, while closing empties it and marks a scan still running
 * so that its finds are dropped later. The widgets come from the skin or a built-in look, and
 * buildFromSkin must have run before show or poll touches them.
 */
#include "librarian/BrowserChooserDlg.h"

#include "widgets/BuiltWidget.h"
#include "midi/UserFileReading.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "skin/SkinValues.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/DialogLayer.h"
#include "widgets/SkinWidgetBuilder.h"

#include <vector>

namespace
{
const char* const alertTitle = "KR5-Edit";
// The look the dialog takes for a widget its skin lacks: the built-in skin's.
const char* const builtInSection = R"(<BrowserDialog>
  <Widget name="labelTitle" bounds="277,226,470,26" font="_sb.stf" fontSize="20" fontColor="FFE8E9EB"
          textJustify="33" minHorzScale="1"/>
  <Widget name="labelDescription" bounds="277,254,470,20" font="_s.stf" fontSize="13" fontColor="FFA3A8B0"
          textJustify="33" minHorzScale="1"/>
  <Widget name="labelDirectory" bounds="277,276,470,20" font="_s.stf" fontSize="13" fontColor="FFE8E9EB"
          textJustify="33"/>
  <Widget name="checkRecursive" bounds="277,304,40,24" font="_s.stf" fontSize="13" fontColor="FFE8E9EB"
          focusedOutlineColor="FFFFBC00"/>
  <Widget name="checkBankFiles" bounds="277,330,40,24" font="_s.stf" fontSize="13" fontColor="FFE8E9EB"
          focusedOutlineColor="FFFFBC00"/>
  <Widget name="swatchProgress" bounds="277,362,470,1" backgroundColor="FF3B3F46"/>
  <Widget name="progressLabel" bounds="277,368,470,20" font="_s.stf" fontSize="13" fontColor="FFE8E9EB"
          textJustify="33" minHorzScale="1"/>
  <Widget name="progressBar" positionX="277" positionY="390" width="470" height="18" foregroundColor="FFFFBC00"
          backgroundColor="FF131417"/>
</BrowserDialog>)";

// The three buttons share one look.
juce::String builtInButton(const char* name, int x, int width, const char* label)
{
    // Only the name, left edge, width and caption vary; the row's top, 415, and height, 26, are
    // fixed here, so moving one button vertically means moving all three.
    return juce::String("<Widget name=\"") + name + "\" positionX=\"" + juce::String(x) +
           "\" positionY=\"415\" width=\"" + juce::String(width) + "\" height=\"26\" labelText=\"" + label +
           "\" alphaEnabled=\"1.0\" alphaDisabled=\"0.4\" useAlpha=\"true\" buttonCornerSize=\"3\" "
           "borderThickness=\"1\" borderNormalColor=\"FF3B3F46\" borderOverColor=\"FFA3A8B0\" "
           "borderDownColor=\"FF3B3F46\" fillNormalColor1=\"FF2A2D32\" fillOverColor1=\"FF33373D\" "
           "fillDownColor1=\"FF131417\" labelNormalColor=\"FFE8E9EB\" labelOverColor=\"FFFFBC00\" "
           "labelDownColor=\"FFFFBC00\" labelFont=\"_s.stf\" labelFontSize=\"13\" labelJustify=\"36\" "
           "useFocusRect=\"true\"/>";
}

std::unique_ptr<juce::XmlElement> builtInWidgets()
{
    // Every row of widgetTable needs an entry here, because specOf dereferences the built-in
    // widget without a check. Eight come from the literal and three from the calls below.
    auto section = juce::parseXML(builtInSection);
    // addChildElement takes ownership of a raw pointer, hence the release. The row spans the same
    // width as the labels: OK ends at 651 + 96 = 747, and so does a label at 277 + 470.
    section->addChildElement(juce::parseXML(builtInButton("btnBrowse", 277, 128, "Choose Folder")).release());
    section->addChildElement(juce::parseXML(builtInButton("btnCancel", 547, 96, "Cancel")).release());
    section->addChildElement(juce::parseXML(builtInButton("btnClose", 651, 96, "OK")).release());
    return section;
}

// These serve what the code colours itself: the bar's text when there is no fill, and the ticks of
// the check boxes.
const juce::Colour textColour(0xFFE8E9EB);
const juce::Colour captionColour(0xFFA3A8B0);
const juce::Colour accentColour(0xFFFFBC00);

// The bar's text shows on the well and on the fill alike.
struct ScanProgressBar : QVSProgressBar
{
    void paint(juce::Graphics& g) override
    {
        // Draws the well first, then the fill over it, then the text on top. A value of 0.5 on a
        // bar 470 wide fills 235 pixels, and values outside 0 to 1 are clamped.
        const auto bar = getLocalBounds().toFloat();
        g.setColour(findColour(backgroundColourId));
        g.fillRoundedRectangle(bar, 3.0f);
        const auto fill = findColour(foregroundColourId);
        if (progressValue > 0.0)
        {
            g.setColour(fill);
            g.fillRoundedRectangle(bar.withWidth(bar.getWidth() * (float) juce::jlimit(0.0, 1.0, progressValue)), 3.0f);
        }
        // Over a fill the text takes the well's colour, made opaque in case the skin's is
        // translucent; over the bare well it takes the light text colour.
        g.setColour(progressValue > 0.0 ? findColour(backgroundColourId).withAlpha(1.0f) : textColour);
        g.setFont(juce::Font(13.0f));
        // One line at a minimum scale of 1 means a long file name is cut short with an ellipsis
        // instead of being squeezed.
        g.drawFittedText(text, getLocalBounds().reduced(6, 0), juce::Justification::centred, 1, 1.0f);
    }

    juce::String text;
};

// What the dialog makes of each widget, in the order of its children; the
// progress bar it builds itself.
const std::vector<WidgetDefault> widgetTable{
    {"labelTitle", WidgetKind::label},        {"labelDescription", WidgetKind::label},
    {"labelDirectory", WidgetKind::label},    {"swatchProgress", WidgetKind::label},
    {"progressLabel", WidgetKind::label},     {"btnBrowse", WidgetKind::paintedButton},
    {"btnCancel", WidgetKind::paintedButton}, {"btnClose", WidgetKind::paintedButton},
    {"progressBar", WidgetKind::custom},      {"checkRecursive", WidgetKind::checkBox},
    {"checkBankFiles", WidgetKind::checkBox}};

// The skin's entry of the row's name, else the built-in one, with its kind.
WidgetSpec specOf(const SkinSection* section, const SkinSection& builtIn, const WidgetDefault& row)
{
    // The choice is made for the whole widget, not for each attribute: an entry found in the skin
    // is used as it is, and what it leaves out is not filled in from the built-in one.
    const auto* found = section != nullptr ? section->widget(row.name) : nullptr;
    auto spec = *(found != nullptr ? found : builtIn.widget(row.name));
    // Kind and flags come from the table whatever the skin says, since each finisher expects one
    // particular widget class.
    spec.kind = row.kind;
    spec.flags = row.flags;
    return spec;
}

// Keeps the widget built for a name in its member and gives it the
// treatment every widget of its kind takes.
template <class Widget, class Treat>
WidgetFinisher keptIn(const char* name, std::unique_ptr<Widget>& member, Treat treat)
{
    // The member is captured by reference, so a finisher must not outlive the dialog. The
    // treatment is held by value, because the lambdas passed in are locals of widgetFinishers and
    // are gone by the time the builder runs.
    return {name, [&member, treat](const WidgetSpec&, std::unique_ptr<juce::Component> built)
            {
                member = builtAs<Widget>(std::move(built));
                // The treatment comes after the move, and is skipped when there is no widget of
                // the expected class to keep.
                if (member != nullptr)
                    treat(*member);
                // Ownership now lies with the member, so the builder gets an empty pointer back.
                return std::unique_ptr<juce::Component>();
            }};
}
} // namespace

BrowserChooserDlg::BrowserChooserDlg(const SkinManager* skin)
{
    // Set before anything can post a result; setResult reaches the listeners through this callback
    // alone.
    resultEvent.setCallback([this](Result heard)
                            { resultListeners.call([heard](ResultListener& l) { l.scanResult(heard); }); });
    setVisible(false);
    setWantsKeyboardFocus(false);
    // Makes Tab cycle among the dialog's own controls instead of wandering into the view behind
    // it.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // The size used when the skin gives no bounds; buildFromSkin may replace it.
    setBounds(0, 0, 1024, 646);
    buildFromSkin(skin);
}

void BrowserChooserDlg::removeWidgets()
{
    // The old widgets are only detached here. Their members still own them until the finishers put
    // new ones in place, so on the first build, when these are null, there is nothing to unhook.
    for (auto* c : {checkRecursive.get(), checkBankFiles.get()})
        if (c != nullptr)
            c->removeListener(this);
    removeAllChildren();
}

void BrowserChooserDlg::buildFromSkin(const SkinManager* skin)
{
    // Starts empty, so the report describes this build and not an earlier one.
    skinReport = {};
    // Without a skin or section this is null; the look then stays as it is and every widget comes
    // from the built-in set.
    const auto* section = skin != nullptr ? skin->getDocument().section("BrowserDialog") : nullptr;
    if (section != nullptr)
    {
        const auto a = section->attributes();
        // The key's spelling is the skin format's own.
        const auto own = a.rectangle("backgroudBounds");
        // An empty rectangle counts as not given, so the bounds already set remain.
        if (! own.isEmpty())
            setBounds(own);
        if (a.has("backgroundColor"))
            look.backgroundColour = juce::Colour(a.colour("backgroundColor"));
        const auto box = a.rectangle("dlgBounds");
        if (! box.isEmpty())
            look.boxBounds = box;
        if (a.has("dlgColor"))
            look.boxColour = juce::Colour(a.colour("dlgColor"));
        // Binding finds the names the dialog does not know; what it builds
        // comes by name, from the skin or the built-in look.
        section->bind(widgetTable, skinReport);
    }

    const auto builtInElement = builtInWidgets();
    const SkinSection builtIn(*builtInElement);
    // One spec for each table row, in table order, which becomes the order of the children.
    std::vector<WidgetSpec> specs;
    for (const auto& row : widgetTable)
        specs.push_back(specOf(section, builtIn, row));
    // The builder needs a manager to refer to even when no skin was given, so an empty one takes
    // its place.
    SkinManager none;
    removeWidgets();
    SkinWidgetBuilder(skin != nullptr ? *skin : none).buildEach(specs, {}, widgetFinishers(), {});
    // Fresh check boxes know nothing of earlier choices, so they are set from the members. No
    // notification is sent, as this is not a click by the user.
    checkRecursive->setToggleState(recursive, juce::dontSendNotification);
    checkBankFiles->setToggleState(bankFiles, juce::dontSendNotification);
    repaint();
}

std::vector<WidgetFinisher> BrowserChooserDlg::widgetFinishers()
{
    const auto label = [this](QVSLabelComponent& l)
    {
        // Labels let the mouse through, so they cannot take a click meant for something beneath
        // them.
        l.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(l);
    };
    const auto button = [this](QVSPaintedButton& b)
    {
        addAndMakeVisible(b);
        // The callback keeps a plain pointer to the button, which buttonEvent compares with the
        // members to tell which one was clicked.
        b.setEventCallback([this, b = &b](QVSEffectParam::Event event) { buttonEvent(b, event); });
    };
    const auto check = [this](QVSCheckBox& c)
    {
        c.setColour(juce::ToggleButton::tickColourId, accentColour);
        c.setColour(juce::ToggleButton::tickDisabledColourId, captionColour);
        addAndMakeVisible(c);
        c.addListener(this);
    };
    const auto directory = [label](QVSLabelComponent& l)
    {
        // The directory label shows a path, which is to be cut when too long and not squeezed to
        // fit.
        l.setMinimumHorizontalScale(1.0f);
        label(l);
    };
    return {keptIn("labelTitle", labelTitle, label),
            keptIn("labelDescription", labelDescription, label),
            keptIn("labelDirectory", labelDirectory, directory),
            keptIn("swatchProgress", swatchProgress, label),
            keptIn("progressLabel", progressLabel, label),
            keptIn("btnBrowse", btnBrowse, button),
            keptIn("btnCancel", btnCancel, button),
            keptIn("btnClose", btnClose, button),
            readingOnly("progressBar", [this](const WidgetSpec& spec) { makeProgressBar(spec); }),
            keptIn("checkRecursive", checkRecursive, check),
            keptIn("checkBankFiles", checkBankFiles, check)};
}

void BrowserChooserDlg::makeProgressBar(const WidgetSpec& spec)
{
    // The bar is made here because it has to be a ScanProgressBar, which setBarText relies on when
    // it casts.
    const auto a = spec.attributes();
    auto bar = std::make_unique<ScanProgressBar>();
    bar->setColour(juce::ProgressBar::foregroundColourId, juce::Colour(a.colour("foregroundColor")));
    bar->setColour(juce::ProgressBar::backgroundColourId, juce::Colour(a.colour("backgroundColor")));
    bar->setPercentageDisplay(false);
    bar->setBounds(spec.bounds);
    progressBar = std::move(bar);
    // Added without being made visible; the next line copies the dialog's own state, so a hidden
    // dialog does not set the bar animating.
    addChildComponent(*progressBar);
    progressBar->setVisible(isVisible());
}

BrowserChooserDlg::~BrowserChooserDlg()
{
    // The timer is a base class and outlives the members that poll reads, so it is stopped before
    // they are destroyed.
    stopTimer();
    // The worker's own destructor stops and waits for it.
}

juce::String BrowserChooserDlg::text(int id, const char* fallback) const
{
    // The fallback is already in place when the table is asked, and is the result when no table
    // has been set.
    juce::String out(fallback);
    if (texts != nullptr)
        texts->getText(id, out);
    return out;
}

void BrowserChooserDlg::visibilityChanged()
{
    if (progressBar != nullptr)
        progressBar->setVisible(isVisible());
}

void BrowserChooserDlg::openOverlay(const OverlayOpening& opening)
{
    // Keeps the last identity and the recursive choice; only the mode comes from the opening. With
    // no paths given, the dialog waits for the user to pick a folder.
    show(identity, openingOf<ScanOpening>(opening).userCabs ? browserModeUserCabs : browserModePresets, {}, recursive,
         false);
}

void BrowserChooserDlg::show()
{
    show(identity, mode, {}, recursive, false);
}

void BrowserChooserDlg::reapStoppedScan()
{
    // Does nothing unless close left a scan to be dropped, so callers may call it at any time.
    if (! discardWhenEnded)
        return;
    // It was told to stop when the dialog closed and stops within one piece;
    // should it not have, the timer comes back for it.
    if (! worker.waitForThreadToExit(BrowserWorkerThread::stopLimitMs))
        return;
    // Reached only once the thread has ended, so nothing can add entries after they are dropped.
    // The flag goes down last, which lets the next scan's results be kept.
    worker.discardEntries();
    worker.clearCurrentFileText();
    discardWhenEnded = false;
    stopTimer();
}

void BrowserChooserDlg::show(const FirmwareInfo& newIdentity, int32_t newMode, const juce::StringArray& paths,
                             bool newRecursive, bool newAppend)
{
    // A scan left over from the last close must be gone before the worker is given a new mode and
    // identity.
    reapStoppedScan();
    mode = newMode;
    identity = newIdentity;
    recursive = newRecursive;
    append = newAppend;

    const bool cabs = mode == browserModeUserCabs;
    labelTitle->setText(cabs ? text(94, "BROWSE FOR CABS") : text(92, "BROWSE FOR PRESETS"),
                        juce::dontSendNotification);
    labelDescription->setText(cabs ? text(95, "Choose a directory. KR5-Edit will automatically scan it for User Cabs.")
                                   : text(93, "Choose a directory. KR5-Edit will automatically scan it for Presets."),
                              juce::dontSendNotification);
    const auto recursiveText = text(96, "Include sub-folders when scanning");
    const auto bankText = text(97, "Include bank files when scanning");
    // The caption is set only when it changed, but the width is fitted below each time, after the
    // text it depends on.
    if (checkRecursive->getButtonText() != recursiveText)
        checkRecursive->setButtonText(recursiveText);
    if (checkBankFiles->getButtonText() != bankText)
        checkBankFiles->setButtonText(bankText);
    checkRecursive->fitWidthToText();
    checkBankFiles->fitWidthToText();
    checkRecursive->setToggleState(recursive, juce::dontSendNotification);
    checkBankFiles->setToggleState(bankFiles, juce::dontSendNotification);

    // With a scan still under way the worker's settings are left alone, and so are the progress
    // display, the buttons and the dialog's visibility.
    if (worker.isThreadRunning())
        return;

    worker.setMode(mode);
    worker.setIdentity(identity);
    progressLabel->setText({}, juce::dontSendNotification);
    setProgressValue(0.0);
    setBarText({});

    juce::Component* target = nullptr;
    if (! paths.isEmpty())
    {
        startScan(paths);
        // A scan disables every control but Cancel, so the focus goes there.
        target = btnCancel.get();
    }
    else
    {
        labelDirectory->setText({}, juce::dontSendNotification);
        btnBrowse->setEnabled(true);
        btnCancel->setEnabled(true);
        // Nothing has been scanned yet, so there is nothing to accept; poll enables OK when a scan
        // ends.
        btnClose->setEnabled(false);
        checkRecursive->setEnabled(true);
        checkBankFiles->setEnabled(true);
        target = btnBrowse.get();
    }
    setVisible(true);
    setWantsKeyboardFocus(true);
    toFront(false);
    // Focus can only be taken by a component that is really on screen, which needs more than the
    // dialog's own visible flag: its parents must show too.
    if (isShowing())
        target->grabKeyboardFocus();
    reportShown();
}

void BrowserChooserDlg::startScan(const juce::StringArray& paths)
{
    // Callers can come here without going through show, so the leftover scan is dealt with here as
    // well. If it has still not ended, or there are no paths, the call returns without posting a
    // result.
    reapStoppedScan();
    if (worker.isThreadRunning() || paths.isEmpty())
        return;
    cancelled = false;
    labelDirectory->setText(paths[0], juce::dontSendNotification);
    setBarText("Scanning...");
    btnBrowse->setEnabled(false);
    btnClose->setEnabled(false);
    checkRecursive->setEnabled(false);
    checkBankFiles->setEnabled(false);
    btnCancel->setEnabled(true);
    // The options must be in place before the thread starts. The check boxes were disabled above,
    // so what they show stays what the scan uses.
    worker.setOptions(paths, recursive, bankFiles);
    worker.startThread();
    startTimer(pollIntervalMs);
    // The owner keeps the user off its controls until the outcome.
    setResult(resultScanning);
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
    // The choice may arrive after the dialog has been deleted; this pointer then reads null and
    // the answer is dropped.
    juce::Component::SafePointer<BrowserChooserDlg> self(this);
    dialogLayer().chooseFolder(title, juce::File(start),
                               [self](const juce::File& chosen)
                               {
                                   // An empty file means no folder was chosen; the entries held
                                   // and the remembered folder stay as they were.
                                   if (self == nullptr || chosen == juce::File())
                                       return;
                                   if (self->configuration != nullptr)
                                       self->configuration->mruDirImport = chosen.getFullPathName();
                                   // startScan is about to disable the browse button, so the focus
                                   // is moved away first.
                                   if (self->btnCancel->isShowing())
                                       self->btnCancel->grabKeyboardFocus();
                                   // startScan itself keeps what is held, so a new choice drops
                                   // the earlier finds here; otherwise the count would include
                                   // them.
                                   self->clearEntries();
                                   self->startScan({chosen.getFullPathName()});
                               });
}

void BrowserChooserDlg::poll()
{
    // Entries sit with the worker during a scan and in held afterwards. With 5 held and 12 found
    // so far, the label says 17.
    const int count = worker.getEntryCount() + held.size();
    juce::String countText;
    if (mode == browserModePresets)
        countText = juce::String(count) + " Presets Found";
    else if (mode == browserModeUserCabs)
        countText = juce::String(count) + " User Cabs Found";

    if (worker.isThreadRunning())
    {
        // The number of files is not known in advance, so a running scan shows a full bar and its
        // text tells the progress.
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
        // Once the dialog has been closed, the finds are due to be dropped and are no longer
        // counted on screen.
        if (! discardWhenEnded)
            progressLabel->setText(countText, juce::dontSendNotification);
        return;
    }

    // The thread has ended, so what follows runs once for each scan, and no further tick is
    // needed.
    stopTimer();
    if (discardWhenEnded)
    {
        reapStoppedScan();
        return;
    }
    progressLabel->setText(countText, juce::dontSendNotification);
    setProgressValue(0.0);
    setBarText(cancelled ? "Scan Canceled." : "Scan Complete.");
    // OK is enabled after a cancelled scan too, so the entries found up to then can still be
    // accepted. Cancel needs enabling because cancel() turned it off.
    for (juce::Component* c : std::initializer_list<juce::Component*>{btnBrowse.get(), btnCancel.get(), btnClose.get(),
                                                                      checkRecursive.get(), checkBankFiles.get()})
        c->setEnabled(true);
    if (isShowing())
        btnClose->grabKeyboardFocus();
    // Done after the count was taken at the top, so no entry is counted twice.
    worker.takeEntries(held);
    worker.clearCurrentFileText();
    sayRefusals(worker.takeRefusals());
}

void BrowserChooserDlg::sayRefusals(const juce::StringArray& refusals)
{
    if (refusals.isEmpty())
        return;
    // Once, when the scan has ended, so no box covers the count meanwhile.
    const auto headline =
        UserFileReading::filesText(refusals.size()) + (refusals.size() == 1 ? " was" : " were") + " not read:";
    // Shown without waiting, so poll returns to the message loop while the box is open.
    dialogLayer().alert(alertTitle, UserFileReading::listOfRefusals(headline, refusals),
                        DialogLayer::Shown::asynchronously);
}

void BrowserChooserDlg::cancel()
{
    if (worker.isThreadRunning())
    {
        // Never killed: the worker sees the request within one piece of a
        // file, and the timer shows the end when it has come.
        worker.signalThreadShouldExit();
        cancelled = true;
        btnCancel->setEnabled(false);
        setBarText("Cancelling...");
        return;
    }
    // With no scan running, the same button and key dismiss the dialog. During a scan it therefore
    // takes two presses to leave: one to stop, another once the thread has ended.
    close();
}

void BrowserChooserDlg::close()
{
    if (worker.isThreadRunning())
    {
        worker.signalThreadShouldExit();
        // The dialog hides at once without waiting for the thread. The timer goes on running so
        // that poll can drop the finds when the scan has ended.
        discardWhenEnded = true;
        if (! isTimerRunning())
            startTimer(pollIntervalMs);
    }
    else
    {
        // No thread is running, so the worker's entries can be dropped here and now.
        worker.discardEntries();
    }
    clearEntries();
    finishHiding(resultClosed);
}

void BrowserChooserDlg::accept()
{
    finishHiding(resultAccepted);
}

void BrowserChooserDlg::setResult(Result newResult)
{
    // getResult tells the new value at once, while the listeners hear it later through the event.
    result = newResult;
    resultEvent.post(newResult);
}

void BrowserChooserDlg::finishHiding(Result newResult)
{
    // Hidden before the result is posted and the overlay reports go out, so whoever reacts to them
    // finds the dialog already gone from view.
    setWantsKeyboardFocus(false);
    setVisible(false);
    setResult(newResult);
    if (newResult == resultAccepted)
        reportChosen(resultAccepted, false);
    else
        reportClosed();
}

void BrowserChooserDlg::clearEntries()
{
    held.clear();
}

void BrowserChooserDlg::takeEntries(juce::OwnedArray<BrowserEntry>& out)
{
    out.ensureStorageAllocated(out.size() + held.size());
    // Both arrays would own the same pointers after this loop, so clear(false) lets go of them
    // without deleting. Exactly one owner is left, and held is ready for the next scan.
    for (int i = 0; i < held.size(); ++i)
        out.add(held.getUnchecked(i));
    held.clear(false);
}

void BrowserChooserDlg::buttonEvent(QVSPaintedButton* button, QVSEffectParam::Event event)
{
    // Other events of the button, such as those that are not clicks, end here, as does a click on
    // a disabled one.
    if (! button->isEnabled() || event != QVSEffectParam::eventClicked)
        return;
    if (button == btnBrowse.get())
        chooseFolder();
    else if (button == btnCancel.get())
        cancel();
    else if (button == btnClose.get())
        accept();
}

void BrowserChooserDlg::buttonClicked(juce::Button* button)
{
    // The members are what counts: startScan passes them to the worker, and a rebuild restores the
    // new check boxes from them.
    if (button == checkRecursive.get())
        recursive = checkRecursive->getToggleState();
    else if (button == checkBankFiles.get())
        bankFiles = checkBankFiles->getToggleState();
}

bool BrowserChooserDlg::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        // Escape is consumed so that nothing behind the dialog acts on it; other keys are passed
        // on.
        return true;
    }
    return false;
}

juce::Component* BrowserChooserDlg::focusTarget()
{
    // Picks the likely next step: OK after a scan, Choose Folder before one, and Cancel while one
    // runs.
    const bool idle = ! worker.isThreadRunning();
    if (idle && btnClose->isEnabled())
        return btnClose.get();
    if (idle && btnBrowse->isEnabled())
        return btnBrowse.get();
    return btnCancel.get();
}

void BrowserChooserDlg::focusGained(FocusChangeType)
{
    // Acts only when the dialog itself holds the focus, not a child, and hands it on to a control.
    if (hasKeyboardFocus(false) && isShowing())
        focusTarget()->grabKeyboardFocus();
}

void BrowserChooserDlg::paint(juce::Graphics& g)
{
    g.fillAll(look.backgroundColour);
    g.setColour(look.boxColour);
    g.fillRoundedRectangle(look.boxBounds.toFloat(), 6.0f);
    g.setColour(juce::Colour(0xFF3B3F46));
    // Pulled in by half a pixel so the one-pixel line lies wholly inside the box: a box at 261,216
    // of 502 by 235 gets its outline at 261.5,216.5, 501 by 234.
    g.drawRoundedRectangle(look.boxBounds.toFloat().reduced(0.5f), 6.0f, 1.0f);
}

void BrowserChooserDlg::setBarText(const juce::String& newText)
{
    progressText = newText;
    // The cast holds because makeProgressBar is the only place that fills progressBar.
    auto* bar = static_cast<ScanProgressBar*>(progressBar.get());
    // poll comes by every 50 ms, mostly with the same text, so a repaint is asked for only on a
    // change.
    if (bar->text == newText)
        return;
    bar->text = newText;
    bar->repaint();
}

void BrowserChooserDlg::setProgressValue(double value)
{
    // Exact comparison is enough, as the callers pass only 0.0 and 1.0.
    if (progressBar->progressValue == value)
        return;
    progressBar->progressValue = value;
    progressBar->repaint();
}

void BrowserChooserDlg::applyScale(bool apply)
{
    applyScaleToDialog(*this, apply);
}
