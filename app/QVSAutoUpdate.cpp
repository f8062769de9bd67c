/*
 * Looks for a newer program version on a web server, offers it in a dialog and downloads the
 * installer. startCheck runs a Check on its own thread; its async update brings handleAsyncUpdate
 * to the message thread, which copies the findings and lets offer pick a dialog or none, and
 * finishCheck passes the result code to the caller. startDownload is a separate step that uses the
 * feed kept from that check: it asks for a folder, starts the download thread and polls it with a
 * timer. Listeners then get a change message and read getDownloadResult.
 */
#include "app/QVSAutoUpdate.h"

#include "widgets/BuiltWidget.h"
#include "ui/DialogLayer.h"
#include "midi/ByteReader.h"
#include "skin/SkinManager.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
struct ProductRow
{
    const char* name;
    const char* feedFile;
};
// Indexed by productKind - 1, so the order is fixed: kind 1 is the first row and kind 6 the last.
// getUpdateURL rejects other kinds before it indexes.
const ProductRow products[] = {{"Quorvin-Bot", "quorvin-bot.xml"}, {"Morvik-Edit", "morvik-edit.xml"},
                               {"Dovetail", "dovetail.xml"},       {"KR5-Edit", "kr5-edit.xml"},
                               {"Dovetail3", "dovetail3.xml"},     {"VK7-Edit", "vk7-edit.xml"}};
const char* const defaultFeedSegment = "tpkwzlbaxqvsoe";

// Accepts one plain path segment. Empty text fails, and so does a slash, dot or percent sign, so
// the text can't add or climb path levels: "beta-2" passes, "a/b" does not.
bool isPathSegment(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
}

std::unique_ptr<QVSLabelComponent> makeLabel(const SkinManager& skin, const juce::XmlElement& e)
{
    LabelStyle style;
    QVSLabelComponent::readStyle(&skin, &e, style);
    auto label = QVSLabelComponent::create(style);
    label->setEditable(false, false, false);
    // A minimum scale of 1.0 keeps the label from squeezing long text horizontally to fit its
    // bounds.
    label->setMinimumHorizontalScale(1.0f);
    return label;
}

// Both dialogs show a panel they do not own; escape closes them.
void setDialogOptions(juce::DialogWindow::LaunchOptions& o, const juce::String& title, juce::Component* content,
                      juce::Component* centreAround, juce::Colour background)
{
    o.dialogTitle = title;
    // infoPanel is null when no skin section was found. The dialog then gets an empty component
    // that it owns, so it still has content.
    if (content != nullptr)
        o.content.setNonOwned(content);
    else
        o.content.setOwned(new juce::Component());
    o.componentToCentreAround = centreAround;
    o.dialogBackgroundColour = background;
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.useBottomRightCornerResizer = false;
}

juce::String notesText(const juce::MemoryBlock& bytes)
{
    return ByteReader(bytes).utf8Text(0);
}
} // namespace

//==============================================================================
// One check's worker and what it found. The worker owns a share of this, so
// a check dropped while a read hangs leaves it running on its own state; it
// reaches its owner only through the pointer cleared under the lock.
struct QVSAutoUpdate::Check
{
    // The server, address and reader are copied, so the worker can go on reading them after the
    // owner has gone.
    Check(QVSAutoUpdate& o, const WebServer& s, const juce::String& a,
          std::function<bool(const juce::String&, juce::MemoryBlock&)> r)
        : owner(&o), server(s), address(a), readAddress(std::move(r))
    {
    }

    // Worker thread.
    void run()
    {
        // The slow reading happens without the lock, so stop() can get in meanwhile to set the
        // flag and cancel the connection.
        found = readFeed();
        // Signal, owner test and trigger share one hold of the lock. stop() may wake at the
        // signal, but it can't clear owner and return until the trigger is posted, so the owner
        // still exists during that call.
        const juce::ScopedLock sl(lock);
        ended.signal();
        if (owner != nullptr && ! stopRequested.load())
            owner->triggerAsyncUpdate();
    }

    // Message thread: cancels the read in progress, waits at most waitMs and
    // lets go of the owner either way.
    void stop(int waitMs)
    {
        {
            // The lock is held for this block only. Kept through the wait below, it would block
            // the worker from clearing current or signalling, and the wait would run to its full
            // limit.
            const juce::ScopedLock sl(lock);
            stopRequested = true;
            if (current != nullptr)
                current->cancel();
        }
        ended.wait(waitMs);
        // Past this point the worker finds a null owner and posts nothing, even if the wait timed
        // out and it is still reading.
        const juce::ScopedLock sl(lock);
        owner = nullptr;
    }

    // Reads one address into out and returns false on failure or once a stop was requested. It
    // runs on the worker thread and makes its connection reachable to stop() only while the read
    // lasts.
    bool fetch(const juce::String& from, juce::MemoryBlock& out)
    {
        if (stopRequested.load())
            return false;
        // A supplied reader replaces the web connection. current stays null then, so stop() has
        // nothing to cancel and can only wait for the reader to return.
        if (readAddress)
            return readAddress(from, out);
        WebConnection connection(server);
        {
            // The flag is tested again under the lock that publishes the connection. Without this,
            // a stop() arriving after the first test would see a null current, cancel nothing, and
            // the read would still start.
            const juce::ScopedLock sl(lock);
            if (stopRequested.load())
                return false;
            current = &connection;
        }
        const bool ok = connection.open(from) && connection.readAll(out, maxFeedBytes);
        // current is cleared under the lock before connection goes out of scope, so stop() can't
        // call cancel on a destroyed object.
        const juce::ScopedLock sl(lock);
        current = nullptr;
        return ok;
    }

    // False when the feed offers nothing.
    bool readFeed()
    {
        juce::MemoryBlock bytes;
        if (! fetch(address, bytes))
            return false;
        // Set as soon as the bytes arrive. A feed that was read but can't be used thus ends with
        // found false and feedFetched true, which handleAsyncUpdate tells apart from an
        // unreachable server.
        feedFetched = true;
        if (! readUpdateFeed(bytes.getData(), bytes.getSize(), UpdatePlatformKeys(), feed) || ! feed.hasVersion)
            return false;
        if (feed.hasReleaseNotes)
            releaseNotes = fetchNotes(feed.releaseNotesUrl, noReleaseNotesText);
        // End-of-life notes are fetched only if the feed both declares the end of life and names
        // the notes, the same test handleAsyncUpdate uses before it copies them.
        if (feed.endOfLife && feed.hasEolNotes)
            eolNotes = fetchNotes(feed.eolNotesUrl, noNotesText);
        return true;
    }

    // Returns the text to show for one notes address. An empty or foreign address gives the
    // fallback without any request; a failed read gives empty text.
    juce::String fetchNotes(const juce::String& from, const char* fallback)
    {
        // Notes come from our server only; any other address gives the fixed text.
        if (from.isEmpty() || ! server.admits(from))
            return fallback;
        juce::MemoryBlock bytes;
        auto text = fetch(from, bytes) ? notesText(bytes) : juce::String();
        // A web page in place of plain notes is recognised by its opening html tag and replaced by
        // the fallback, so raw page source isn't shown.
        return text.contains("<html") ? juce::String(fallback) : text;
    }

    // Guards the two pointers that both threads touch. The result fields need no lock, because
    // they are read only after the worker has finished with them.
    juce::CriticalSection lock;
    QVSAutoUpdate* owner;             // guarded by lock
    WebConnection* current = nullptr; // guarded by lock
    // Atomic because run() and fetch() also read it where they don't depend on the lock.
    std::atomic<bool> stopRequested{false};
    // Manual reset: once signalled it stays so, and a stop() after the worker has ended returns
    // from the wait at once.
    juce::WaitableEvent ended{true};
    const WebServer server;
    const juce::String address;
    const std::function<bool(const juce::String&, juce::MemoryBlock&)> readAddress;

    // Written by the worker, read on the message thread once it has ended.
    bool found = false, feedFetched = false;
    UpdateFeed feed;
    juce::String releaseNotes, eolNotes;
};

// The progress bar draws a plain double on the message thread; this copies
// the download thread's value into it.
class QVSAutoUpdate::ProgressFollower : public juce::Timer
{
public:
    // Copies the value every 50 ms, about 20 times a second. The owner must outlive this object;
    // it drops it when the download ends or in its own destructor.
    explicit ProgressFollower(QVSAutoUpdate& o) : owner(o) { startTimer(50); }
    void timerCallback() override
    {
        if (owner.downloadThread != nullptr)
            owner.shownProgress = owner.downloadThread->getProgress();
    }

private:
    QVSAutoUpdate& owner;
};

//==============================================================================
QVSAutoUpdate::QVSAutoUpdate(const SkinManager* skin, const WebServer& s, const Options& o) : server(s), options(o)
{
    // Without a skin or its section no widgets are built and infoPanel stays null. Checks still
    // work, which is why the methods below test widgets for null before use.
    const auto* section = skin != nullptr ? skin->getDocument().section("AutoUpdateSkin") : nullptr;
    if (section != nullptr)
        buildFromSkin(*skin, *section);

    auto* settings = options.settings;
    const auto stored = settings != nullptr ? settings->getValue("AUTO_UPDATE_DIR") : juce::String();
    const auto folder = QVSAutoUpdateDownloadThread::storedFolder(stored);
    // An empty File means the stored text gave no usable folder. The home directory takes its
    // place and is written back to the settings, so the next start finds a value.
    if (folder == juce::File())
    {
        installerFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
        if (settings != nullptr)
            settings->setValue("AUTO_UPDATE_DIR", installerFolder);
    }
    else
        installerFolder = folder.getFullPathName();

    // Read once here. startCheck uses it to leave out checks the user didn't start; with no
    // settings object checks are not skipped.
    skipCheck = settings != nullptr && settings->getBoolValue("AUTO_UPDATE_SKIP_CHECK", false);
    if (infoNoCheckOnStartupToggle != nullptr)
        infoNoCheckOnStartupToggle->setToggleState(skipCheck, juce::dontSendNotification);
}

QVSAutoUpdate::~QVSAutoUpdate()
{
    // Sources of callbacks go first: the poll timer, then the check with its pending update, then
    // the download thread and the follower that reads it. Dialogs and button listeners are taken
    // down only after that.
    stopTimer();
    cancelCheck();
    downloadThread.reset();
    progressFollower.reset();
    // Our dialogs show us without owning us: they go before we do.
    for (juce::Component* content : {static_cast<juce::Component*>(this), infoPanel.get()})
        if (content != nullptr)
            if (auto* dialog = content->findParentComponentOfClass<juce::DialogWindow>())
                delete dialog;
    for (auto* b : {infoOkayButton.get(), infoCancelButton.get(), progressCancelButton.get()})
        if (b != nullptr)
            b->removeListener(this);
    if (infoNoCheckOnStartupToggle != nullptr)
        infoNoCheckOnStartupToggle->removeListener(this);
}

void QVSAutoUpdate::buildFromSkin(const SkinManager& skin, const SkinSection& section)
{
    // This component is the content of the download dialog, infoPanel that of the offer dialog.
    // The panel must exist before the widgets are built, since the finishers place widgets on it.
    infoPanel = std::make_unique<juce::Component>("Update Info");
    const auto sizes = section.attributes();
    progressWidth = sizes.integer("progressWidth");
    progressHeight = sizes.integer("progressHeight");
    infoWidth = sizes.integer("infoWidth");
    infoHeight = sizes.integer("infoHeight");
    if (sizes.has("dialogColor"))
        dialogColour = juce::Colour(sizes.colour("dialogColor"));
    setSize(progressWidth, progressHeight);
    infoPanel->setSize(infoWidth, infoHeight);

    using K = WidgetKind;
    namespace F = WidgetFlag;
    // The names tie three places together: this table, the skin section bound to it and the map
    // from widgetFinishers. A renamed or added widget has to match in all of them.
    static const std::vector<WidgetDefault> widgetTable{
        {"progressDownloadLabel", K::custom},
        // A progress bar animates on a timer from the moment it is visible,
        // shown or not: it is made visible only while a download runs.
        {"progressBar", K::custom, F::hiddenAtStart},
        {"progressCancelButton", K::drawableButton, F::listened},
        {"infoLabel", K::custom},
        {"infoNotes", K::custom},
        {"infoButtonLabel", K::custom},
        {"infoNoCheckOnStartupToggle", K::custom},
        {"infoOkayButton", K::drawableButton, F::listened},
        {"infoCancelButton", K::drawableButton, F::listened},
    };
    WidgetHooks hooks;
    hooks.buttonListener = this;
    SkinWidgetBuilder(skin).buildEach(section.bind(widgetTable, skinReport), hooks, widgetFinishers(skin), {});
}

// Maps widget names to the functions that complete them. The functions hold references to the skin
// and to members of this object, so they must be used while both exist; buildFromSkin uses them
// straight away.
std::vector<WidgetFinisher> QVSAutoUpdate::widgetFinishers(const SkinManager& skin)
{
    const auto placed = [this](const WidgetSpec& spec, juce::Component& widget) { placeOnPanel(spec, widget); };
    const auto label = [this, &skin](std::unique_ptr<QVSLabelComponent>& member, const char* text) -> WidgetFinish
    {
        return [this, &skin, &member, text](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
        {
            member = makeLabel(skin, *spec.element);
            if (text != nullptr)
                member->setText(text, juce::dontSendNotification);
            placeOnPanel(spec, *member);
            // The member already owns the label, so an empty pointer goes back to the builder. The
            // other custom widgets below do the same.
            return std::unique_ptr<juce::Component>();
        };
    };
    return {
        {"progressDownloadLabel", label(progressDownloadLabel, "Downloading update...")},
        {"progressBar",
         [this](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
         {
             const auto a = spec.attributes();
             // ProgressBar keeps a reference to shownProgress and repaints from it, so writing
             // that double is enough to move the bar.
             progressBar = std::make_unique<juce::ProgressBar>(shownProgress);
             progressBar->setColour(juce::ProgressBar::foregroundColourId,
                                    juce::Colour(a.hexColour("foregroundColor")));
             progressBar->setColour(juce::ProgressBar::backgroundColourId,
                                    juce::Colour(a.hexColour("backgroundColor")));
             progressBar->setBounds(a.rectangle("bounds"));
             placeOnPanel(spec, *progressBar);
             return std::unique_ptr<juce::Component>();
         }},
        {"progressCancelButton", storeIn(progressCancelButton, placed)},
        {"infoLabel", label(infoLabel, nullptr)},
        {"infoNotes",
         [this](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
         {
             // Passed as a function that makes the editor, not as a finished one. The editor is
             // read-only and multi-line with word wrap.
             auto notes = []
             {
                 auto editor = std::make_unique<juce::TextEditor>(juce::String());
                 editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
                 editor->setScrollbarsShown(true);
                 editor->setBorder({});
                 editor->setReadOnly(true);
                 editor->setMultiLine(true, true);
                 return editor;
             };
             infoNotes = std::make_unique<ShownTextEditor>(*infoPanel, notes, ShownTextEditor::Wire(), false);
             const auto a = spec.attributes();
             infoNotes->setBounds(
                 {a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height")});
             return std::unique_ptr<juce::Component>();
         }},
        {"infoButtonLabel", label(infoButtonLabel, nullptr)},
        {"infoNoCheckOnStartupToggle",
         [this](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
         {
             const auto a = spec.attributes();
             infoNoCheckOnStartupToggle = std::make_unique<juce::ToggleButton>(a.text("text"));
             if (a.has("focusedOutlineColor"))
                 infoNoCheckOnStartupToggle->setColour(juce::TextEditor::focusedOutlineColourId,
                                                       juce::Colour(a.colour("focusedOutlineColor")));
             if (a.has("buttonColor"))
                 infoNoCheckOnStartupToggle->setColour(juce::TextButton::buttonColourId,
                                                       juce::Colour(a.colour("buttonColor")));
             infoNoCheckOnStartupToggle->setBounds(a.rectangle("toggleRect"));
             infoNoCheckOnStartupToggle->addListener(this);
             placeOnPanel(spec, *infoNoCheckOnStartupToggle);
             return std::unique_ptr<juce::Component>();
         }},
        {"infoOkayButton",
         [this, store = storeIn(infoOkayButton, placed)](const WidgetSpec& spec, std::unique_ptr<juce::Component> built)
         {
             // Where it goes beside Cancel, and alone.
             okPositionX = spec.attributes().integer("positionX");
             okCenterPositionX = spec.attributes().integer("centerPositionX");
             return store(spec, std::move(built));
         }},
        {"infoCancelButton", storeIn(infoCancelButton, placed)},
    };
}

void QVSAutoUpdate::placeOnPanel(const WidgetSpec& spec, juce::Component& widget)
{
    // The download dialog's widgets are named "progress...", the offer's "info...".
    auto* panel = spec.name.startsWith("progress") ? static_cast<juce::Component*>(this) : infoPanel.get();
    // addChildComponent doesn't make the widget visible, so it stays hidden until setVisible is
    // called, as startDownload does for the progress bar.
    if (spec.has(WidgetFlag::hiddenAtStart))
        panel->addChildComponent(widget);
    else
        panel->addAndMakeVisible(widget);
}

// Builds the feed address for productKind, or returns false outside 1 to 6 and leaves out
// untouched. Kind 4 picks products[3], KR5-Edit, so a feed segment "beta" gives the path
// /rss/beta/KR5-Edit/kr5-edit.xml.
bool QVSAutoUpdate::getUpdateURL(juce::String& out) const
{
    if (productKind < 1 || productKind > 6)
        return false;
    const auto& row = products[productKind - 1];
    // The segment comes from the settings: only a plain path segment is used.
    const auto segment = isPathSegment(options.feedSegment) ? options.feedSegment : juce::String(defaultFeedSegment);
    out = server.addressOf("/rss/" + segment + "/" + row.name + "/" + row.feedFile);
    return true;
}

//==============================================================================
void QVSAutoUpdate::startCheck(bool startedByUser, std::function<void(int result)> onResult)
{
    JUCE_ASSERT_MESSAGE_THREAD
    onCheckResult = std::move(onResult);
    serverUnreachable = false;
    if (progressCancelButton != nullptr)
    {
        // Undoes the dimming that timerCallback applies when a download reaches its end, so the
        // button works again for the next one.
        progressCancelButton->setAlpha(1.0f);
        progressCancelButton->setEnabled(true);
    }
    juce::String address;
    // The stored skip setting holds back automatic checks only; one started by the user goes
    // ahead. In this branch the callback runs before startCheck returns.
    if ((skipCheck && ! startedByUser) || ! getUpdateURL(address))
    {
        finishCheck(nothingToOffer);
        return;
    }
    // The previous check must be gone before check is replaced, because an update it had posted
    // would otherwise be handled as if the new check had ended.
    cancelCheck();
    check = std::make_shared<Check>(*this, server, address, options.readAddress);
    // The lambda holds its own share of the Check, so the object lasts until both the worker and
    // this component have let go. If no thread can be started, the check ends at once as
    // unreachable.
    if (! juce::Thread::launch([worker = check] { worker->run(); }))
    {
        check.reset();
        serverUnreachable = true;
        finishCheck(nothingToOffer);
    }
}

// Drops the running check, blocking the message thread for at most stopWaitMs. The pending update
// is cancelled last: after stop() the worker can't post another, while cancelling earlier would
// leave room for one.
void QVSAutoUpdate::cancelCheck()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (check != nullptr)
        check->stop(stopWaitMs);
    check.reset();
    cancelPendingUpdate();
}

juce::String QVSAutoUpdate::getUnreachableMessage() const
{
    return server.isUsable() ? juce::String(unreachableText) : juce::String(noServerText);
}

void QVSAutoUpdate::handleAsyncUpdate()
{
    if (check == nullptr)
        return;
    // Moving the check out leaves the member null, so a callback reached through offer() may start
    // a new check without stopping this one. Its fields are final, as the worker triggers only
    // after readFeed returns.
    const auto ended = std::move(check);
    feedRead = ended->found;
    serverUnreachable = ! ended->feedFetched;
    // A feed that does not say whether the installer is enciphered leaves
    // what an earlier check of this update read.
    const bool wasEncrypted = feed.encrypted;
    feed = ended->feed;
    if (! feed.encryptedGiven)
        feed.encrypted = wasEncrypted;
    if (feed.hasReleaseNotes)
        releaseNotes = ended->releaseNotes;
    if (feed.endOfLife && feed.hasEolNotes)
        eolNotes = ended->eolNotes;
    offer();
}

// Turns the stored feed into one of three ends: an update offer, an end-of-life notice, or nothing
// to offer. The newer version is tested first, so a user behind the final version is offered that
// update before seeing the notice.
void QVSAutoUpdate::offer()
{
    if (! feedRead)
    {
        finishCheck(nothingToOffer);
        return;
    }
    const auto& v = feed.version;
    if (v.isNewerThan(currentVersion))
    {
        if (infoNotes != nullptr)
            infoNotes->setText(releaseNotes);
        if (infoLabel != nullptr)
        {
            juce::String text;
            // Kinds 2, 4 and 6 are Morvik-Edit, KR5-Edit and VK7-Edit in the products table; only
            // these get the firmware warning.
            if (productKind == 2 || productKind == 4 || productKind == 6)
                text << "IMPORTANT!\n"
                     << "Before clicking OK to install this update, please review the notes below to ensure your "
                        "hardware has the required firmware version!"
                     << "\n\n";
            text << "Version " << v.toString() << " is available. You have version " << currentVersion.toString()
                 << " installed.";
            infoLabel->setText(text, juce::dontSendNotification);
        }
        if (infoButtonLabel != nullptr)
            infoButtonLabel->setText("Click OK to download and install the update.", juce::dontSendNotification);
        // Both branches set the OK position and the visibility of Cancel, because the same panel
        // is reused and may still have the other layout from an earlier check.
        if (infoOkayButton != nullptr)
            infoOkayButton->setTopLeftPosition(okPositionX, infoOkayButton->getY());
        if (infoCancelButton != nullptr)
            infoCancelButton->setVisible(true);
        showDialog(
            [this](bool ok) {
                // Accepting only reports a result code that depends on feed.compatible; the
                // download itself begins when startDownload is called.
                finishCheck(! ok ? declinedOrEndOfLife : feed.compatible ? acceptedCompatible : acceptedManualInstall);
            });
        return;
    }
    if (feed.endOfLife)
    {
        if (infoNotes != nullptr)
            infoNotes->setText(eolNotes);
        if (infoLabel != nullptr)
            infoLabel->setText(v.toString() + " is the final version of " + products[productKind - 1].name +
                                   ". No future updates are planned.",
                               juce::dontSendNotification);
        if (infoButtonLabel != nullptr)
            infoButtonLabel->setText({}, juce::dontSendNotification);
        if (infoOkayButton != nullptr)
            infoOkayButton->setTopLeftPosition(okCenterPositionX, infoOkayButton->getY());
        if (infoCancelButton != nullptr)
            infoCancelButton->setVisible(false);
        // The notice has only an OK button, so the way it was closed is ignored and the result is
        // the same.
        showDialog([this](bool) { finishCheck(declinedOrEndOfLife); });
        return;
    }
    finishCheck(nothingToOffer);
}

void QVSAutoUpdate::showDialog(std::function<void(bool ok)> onClosed)
{
    juce::DialogWindow::LaunchOptions o;
    setDialogOptions(o, titleText, infoPanel.get(), getParentComponent(), dialogColour);
    // create() is used in place of launchAsync() so that a callback can be attached to the modal
    // state. The last argument of enterModalState makes the dialog delete itself once dismissed.
    auto* dialog = o.create();
    if (infoNotes != nullptr)
        infoNotes->setVisible(true);
    // The modal callback may arrive after this object is destroyed, since the destructor deletes
    // an open dialog. The weak pointer lets it notice this and return.
    juce::Component::SafePointer<QVSAutoUpdate> self(this);
    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [self, onClosed](int result)
                                {
                                    if (self == nullptr)
                                        return;
                                    if (self->infoNotes != nullptr)
                                        self->infoNotes->setVisible(false);
                                    // Only the OK button ends the dialog with 1. Cancel, escape
                                    // and the close button give 0 and count as declined.
                                    onClosed(result == 1);
                                }),
                            true);
}

void QVSAutoUpdate::finishCheck(int result)
{
    // Calls a copy, so the callback may start another check, which replaces onCheckResult, without
    // destroying the function that is running.
    if (auto callback = onCheckResult)
        callback(result);
}

// Saves the toggle for the constructor to read next time. If the toggle or the settings are
// missing, the stored value is left alone.
void QVSAutoUpdate::storeSkipCheck()
{
    if (infoNoCheckOnStartupToggle != nullptr && options.settings != nullptr)
        options.settings->setValue("AUTO_UPDATE_SKIP_CHECK", infoNoCheckOnStartupToggle->getToggleState());
}

// Ends the dialog that currently holds content, found through its parents, and passes modalResult
// to the modal callback. If content is in no dialog, none is closed.
void QVSAutoUpdate::closeDialogOf(juce::Component* content, int modalResult)
{
    if (content == nullptr)
        return;
    // A visible progress bar keeps its animation timer running, so it is hidden again along with
    // the download dialog.
    if (content == this && progressBar != nullptr)
        progressBar->setVisible(false);
    if (auto* dialog = content->findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(modalResult);
}

void QVSAutoUpdate::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == progressCancelButton.get())
    {
        // This only asks the thread to stop. The dialog stays open until timerCallback sees that
        // the thread has ended and reports the outcome.
        if (downloadThread != nullptr)
            downloadThread->requestCancel();
    }
    else if (button == infoOkayButton.get() || button == infoCancelButton.get())
    {
        storeSkipCheck();
        closeDialogOf(infoPanel.get(), button == infoOkayButton.get() ? 1 : 0);
    }
}

//==============================================================================
void QVSAutoUpdate::startDownload(juce::Component* centreAround)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DialogWindow::LaunchOptions o;
    setDialogOptions(o, "KR5-Edit Update", this, centreAround, dialogColour);
    if (progressBar != nullptr)
        progressBar->setVisible(true);
    // The dialog opens first and the folder chooser follows. Neither call waits for the user, so
    // the rest of the work happens in the chooser's callback.
    o.launchAsync();

    juce::Component::SafePointer<QVSAutoUpdate> self(this);
    dialogLayer().chooseFolder("Save installer to...", juce::File(installerFolder),
                               [self](const juce::File& chosen)
                               {
                                   if (self == nullptr)
                                       return;
                                   auto& me = *self;
                                   // An empty File means no folder was chosen: the download dialog
                                   // closes, no thread starts and listeners are not told.
                                   if (chosen == juce::File())
                                   {
                                       me.closeDialogOf(&me, 0);
                                       return;
                                   }
                                   me.installerFolder = chosen.getFullPathName();
                                   if (me.options.settings != nullptr)
                                       me.options.settings->setValue("AUTO_UPDATE_DIR", me.installerFolder);
                                   juce::File destination;
                                   if (! QVSAutoUpdateDownloadThread::destinationFor(
                                           chosen, me.feed.downloadUrl, me.feed.installerExtension, destination))
                                   {
                                       {
                                           // The result is stored before the message goes out, so
                                           // listeners that call getDownloadResult see the error.
                                           // No thread exists for this attempt.
                                           const juce::ScopedLock sl(me.resultLock);
                                           me.downloadResult = QVSAutoUpdateDownloadThread::outcomeError;
                                       }
                                       me.sendSynchronousChangeMessage();
                                       if (self != nullptr)
                                           me.closeDialogOf(&me, 0);
                                       return;
                                   }
                                   // Resetting first destroys an earlier thread before the new one
                                   // is constructed; assignment alone would build the new one
                                   // while the old still existed.
                                   me.downloadThread.reset();
                                   me.downloadThread = std::make_unique<QVSAutoUpdateDownloadThread>(
                                       me.server, me.feed.downloadUrl, destination.getFullPathName(), me.feed.encrypted,
                                       me.options.keyText, me.feed.installerSha256);
                                   me.progressFollower = std::make_unique<ProgressFollower>(me);
                                   me.downloadThread->startThread();
                                   // Starts the one-second poll in timerCallback, which watches
                                   // for the end of the thread, while ProgressFollower handles the
                                   // faster bar updates.
                                   me.startTimer(1000);
                               });
}

void QVSAutoUpdate::timerCallback()
{
    if (downloadThread == nullptr)
        return;
    // Once neither panel is on screen, for instance after escape closed the dialog, the download
    // is cancelled. Polling goes on until the thread has really ended.
    const bool panelShowing = isShowing() || (infoPanel != nullptr && infoPanel->isShowing());
    if (! panelShowing)
        downloadThread->requestCancel();
    // At 1.0 the thread may still be running, so the label changes and Cancel is dimmed and
    // disabled for the remaining work.
    if (downloadThread->getProgress() == 1.0)
    {
        if (progressDownloadLabel != nullptr)
            progressDownloadLabel->setText("Processing...", juce::dontSendNotification);
        if (progressCancelButton != nullptr)
        {
            progressCancelButton->setAlpha(0.3f);
            progressCancelButton->setEnabled(false);
        }
    }
    if (downloadThread->isThreadRunning())
        return;
    // The timer stops before listeners are told, so the end of one download is reported once.
    stopTimer();
    progressFollower.reset();
    // The follower is gone by now, so the final value is copied here for the bar.
    shownProgress = downloadThread->getProgress();
    {
        const juce::ScopedLock sl(resultLock);
        downloadResult = downloadThread->getOutcome();
    }
    // A listener may delete this object during the synchronous message, so the dialog is closed
    // only if the weak pointer still holds.
    juce::Component::SafePointer<QVSAutoUpdate> self(this);
    sendSynchronousChangeMessage();
    if (self != nullptr)
        closeDialogOf(this, 0);
}

// Describes the last finished attempt. Both places that set it do so under this lock and before
// they send the change message, so a listener may read it from its callback.
int QVSAutoUpdate::getDownloadResult() const
{
    const juce::ScopedLock sl(resultLock);
    return downloadResult;
}
