// The exchange window as a user meets it against the stand-in on 127.0.0.1:
// clicks and keys through the window's peer, the server alive, dead or
// broken, and replies of every size.

#include "MorvikChangeRig.h"

#include "MessagePump.h"
#include "editor/PeerInput.h"
#include "exchange/ExchangeClient.h"
#include "exchange/MorvikChangeNotice.h"
#include "exchange/MorvikChangeResultTable.h"
#include "exchange/MorvikChangeWindow.h"
#include "sim/ExchangeStandIn.h"

#include <string>
#include <typeinfo>

namespace
{
using Fault = ExchangeStandIn::Fault;

// A server the client speaks to over TLS, where the stand-in speaks plain HTTP.
struct SecureLoopback : WebServer
{
    // The "https" scheme makes the client start a TLS handshake, which a plain-text listener
    // cannot complete.
    explicit SecureLoopback(int port) : WebServer("https", "127.0.0.1", port, 2000, 1024, 1500) {}
};

// A loopback server that answers whatever comes, a TLS greeting included,
// with plain text and hangs up: no secure connection can be made with it.
class NotTls : private juce::Thread
{
public:
    NotTls() : juce::Thread("not TLS")
    {
        // Port 0 lets the system pick a free one. The listener is bound before the thread starts,
        // so run() has a socket to wait on and getPort() is valid once the constructor returns.
        listener.createListener(0, "127.0.0.1");
        startThread();
    }
    ~NotTls() override
    {
        // The flag goes up first, then closing the listener wakes the thread from its wait for a
        // connection, and stopThread gives it up to 3 s to leave. The listener is a member, so the
        // thread must have ended before it is destroyed.
        signalThreadShouldExit();
        listener.close();
        stopThread(3000);
    }
    int getPort() const { return listener.getBoundPort(); }

private:
    void run() override
    {
        // A closed listener yields a null connection, so the body is skipped and the exit flag is
        // read again.
        while (! threadShouldExit())
            if (std::unique_ptr<juce::StreamingSocket> c{listener.waitForNextConnection()})
            {
                const char text[] = "this is no TLS\r\n\r\n";
                // Leaves out the string's terminating zero, so only the text goes on the wire.
                c->write(text, (int) sizeof(text) - 1);
                c->close();
            }
    }
    juce::StreamingSocket listener;
};

// A loopback port nothing listens on.
int closedPort()
{
    // The system picks a free port, and its number has to be read before the socket closes,
    // because a closed socket no longer reports one.
    juce::StreamingSocket s;
    s.createListener(0, "127.0.0.1");
    const int port = s.getBoundPort();
    s.close();
    return port;
}

// The program's exchange window on the built-in skin, its own tables, talking
// to the stand-in (or to server when one is given).
struct StandInWindow
{
    explicit StandInWindow(std::optional<WebServer> server = std::nullopt, int deadlineMs = 1500)
        : client(server.value_or(
              WebServer::fromHostSetting(standIn.hostSetting(), juce::jmax(2000, deadlineMs), deadlineMs)))
    {
        folder.createDirectory();
        // Save dialogs start from this directory, which the proposals' parent folder is later
        // checked against.
        settings.mruDirectory = folder.getFullPathName();
        service = ExchangeRequests::onServer(client);
        view().attach(&builtInSkin(), &settings, service.get(), {});
    }
    ~StandInWindow()
    {
        // Hides the window while the service, client and settings it uses are still alive; the
        // members are destroyed only after this body.
        window.setVisible(false);
        folder.deleteRecursively();
    }

    MorvikChangeDlg& view() { return window.getDialog(); }
    // Relies on the presets table being a MorvikChangeResultTable, as the cast's result is used
    // without a check.
    MorvikChangeResultTable& table()
    {
        return *dynamic_cast<MorvikChangeResultTable*>(view().table(MorvikChange::presetsTab));
    }
    MorvikChangeNotice& notice() { return *view().getNotice(); }
    MorvikChangeDetailsComponent& details() { return *view().details(); }

    // Returns true once view and client are idle both before and after a 50 ms stretch of pumping,
    // and false when the limit passes first. Tests that depend on the outcome assert it; the input
    // helpers below call it and drop the result.
    bool settle(int limitMs = 8000)
    {
        // Quiet for 50 ms on end: the table's select messages and a search
        // chained on another start work of their own after a first quiet moment.
        const auto idle = [&] { return ! view().isBusy() && ! client.isBusy(); };
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        // Work that begins during the 50 ms sends the loop round again. The overall limit is read
        // only after such a restart, so a call can last somewhat longer than limitMs.
        while (pumpUntil(idle, limitMs))
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            if (idle())
                return true;
            if (juce::Time::getMillisecondCounter() > until)
                break;
        }
        return false;
    }

    void open()
    {
        FirmwareInfo firmware;
        firmware.model = 5;
        SystemInfo system;
        view().setDeviceInfo(firmware, system, 0);
        window.setTopLeftPosition(20, 20);
        window.setVisible(true);
        window.toFront(true);
        settle();
    }

    // Sends the key through the window's peer, so it takes the normal route to whichever component
    // has the focus. The result says whether the key was used, not whether the work it set off has
    // finished in time.
    bool press(const juce::KeyPress& key)
    {
        const bool used = PeerInput::press(window, key);
        settle();
        return used;
    }

    // A component that is not showing gets no click and the result is false. The point, when
    // given, is in the component's own coordinates.
    bool click(juce::Component& c, std::optional<juce::Point<int>> at = std::nullopt)
    {
        const bool done = c.isShowing() && PeerInput::click(c, juce::ModifierKeys::leftButtonModifier, 0, at);
        settle();
        return done;
    }

    void clickRow(int row)
    {
        auto& box = table().getTable();
        // Passing true gives the row's place relative to the list box with scrolling taken into
        // account, which is the coordinate space click() expects.
        click(box, box.getRowPosition(row, true).getCentre());
    }

    // The display hands the keyboard over a moment after it was asked.
    bool focus(juce::Component& c)
    {
        // Tries up to 20 times with 20 ms of pumping each, about 400 ms in all, and stops early
        // once the component has the focus or is no longer showing.
        for (int i = 0; i < 20 && juce::Component::getCurrentlyFocusedComponent() != &c && c.isShowing(); ++i)
        {
            c.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return juce::Component::getCurrentlyFocusedComponent() == &c;
    }

    // Null when no row is selected, so tests assert it before reading a field.
    const ExchangeResult* selected() { return view().selectedItem(); }
    juce::String position() { return details().getPositionLabel()->getText(); }
    juce::String count() { return view().child<juce::Label>("labelTabNumPresets")->getText(); }
    // True only when all three buttons are disabled; a false result means at least one of them can
    // be pressed.
    bool selectionButtonsOff()
    {
        return ! details().getAuditionButton()->isEnabled() && ! details().getSaveToDiskButton()->isEnabled() &&
               ! details().getSaveToDeviceButton()->isEnabled();
    }

    ScopedModelId model{5};
    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("kr5-standin-window-" + juce::String::toHexString(juce::Random().nextInt64()));
    GlobalConfiguration settings{folder};
    ExchangeStandIn standIn;
    ExchangeClient client;
    std::unique_ptr<ExchangeRequests> service;
    RecordingMenus menus;
    SaveDialogs dialogs;
    // Declared last, so it is built after everything it refers to and destroyed before the
    // service, client and settings go.
    MorvikChangeWindow window{&settings};
};

// Finds the column by its identifier and returns its place counted from 1, as table headers number
// columns from 1. The third column gives 3, and 0 means there is none, which the caller asserts
// against.
int downloadsColumn(MorvikChangeResultTable& t)
{
    const auto& columns = t.getTable().getColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].identifier.toString() == "downloads")
            return i + 1;
    return 0;
}
} // namespace

// Works out how many saves one preset needs to overtake a neighbour, saves it that often, and
// checks after each save that the same preset is still selected though its row changes.
TEST(MorvikChangeStandInWindow, ThePresetChosenStaysSelectedAsItsOwnDownloadsMoveItUpTheSortedList)
{
    StandInWindow w;
    w.open();
    ASSERT_GT(downloadsColumn(w.table()), 0);
    w.table().getTable().getHeader().setSortColumnId(downloadsColumn(w.table()), false);
    ASSERT_TRUE(w.settle());
    const auto& page = w.view().getResults(MorvikChange::presetsTab);
    ASSERT_EQ(page.size(), 15);
    // Most downloads first or last: its own downloads move a preset towards
    // the first rows or the last ones.
    const bool mostFirst = page[0]->downloads >= page[14]->downloads;
    // With equal counts at both ends no order could be told from the page, and the direction
    // chosen above would mean nothing.
    ASSERT_GT(mostFirst ? page[0]->downloads - page[14]->downloads : page[14]->downloads - page[0]->downloads, 0);
    // A growing count moves a preset up when the most downloaded come first, and down otherwise.
    // The neighbour it has to pass is therefore at r - 1 or r + 1.
    const int towards = mostFirst ? -1 : 1;
    // The row that the fewest downloads take past its neighbour that way.
    auto gap = [&](int r) { return std::abs(page[r + towards]->downloads - page[r]->downloads); };
    int row = mostFirst ? 1 : 0;
    // The range leaves out the end row that has no neighbour in that direction: rows 1 to 14 when
    // the most come first, rows 0 to 13 otherwise.
    for (int r = row; r < 14 + (mostFirst ? 1 : 0); ++r)
        if (gap(r) < gap(row))
            row = r;
    // One more than the gap, because a tie need not change the order. A preset with 37 downloads
    // next to one with 40 has a gap of 3, and 4 saves bring it to 41.
    const int saves = gap(row) + 1;
    // Each save is a click followed by a full settle, so this keeps the test's running time
    // bounded.
    ASSERT_LE(saves, 60);
    w.clickRow(row);
    ASSERT_NE(w.selected(), nullptr);
    // Copied out now, because the checks after each save compare them with whatever result is
    // selected by then.
    const int chosen = w.selected()->id;
    const auto name = w.selected()->name;
    EXPECT_EQ(w.details().getNameLabel()->getText(), name);

    for (int i = 0; i < saves; ++i)
    {
        w.dialogs.files = {};
        ASSERT_TRUE(w.click(*w.details().getSaveToDiskButton())) << i;
        ASSERT_NE(w.selected(), nullptr) << i;
        // Compared by id, since the row is expected to change.
        ASSERT_EQ(w.selected()->id, chosen) << "after save " << i + 1;
    }
    EXPECT_NE(w.table().getSelectedRow(), row) << "it moved";
    EXPECT_EQ(w.details().getNameLabel()->getText(), name);
    // Rows count from 0 and positions from 1, so row 3 on this first page reads as "4 of" the
    // total.
    EXPECT_EQ(w.position(),
              juce::String(w.table().getSelectedRow() + 1) + " of " + juce::String(w.view().getTotalResults(0)));
    // Every save proposed the preset's own name.
    ASSERT_EQ(w.dialogs.proposals.size(), saves);
    EXPECT_EQ(juce::File(w.dialogs.proposals[0]).getFileName(), name + ".syx");
    EXPECT_EQ(juce::File(w.dialogs.proposals[0]).getParentDirectory(), w.folder);
}

TEST(MorvikChangeStandInWindow, ADeadServerSaysWhatFailedApartFromNoResultsAndTryAgainSearchesAgain)
{
    const struct
    {
        const char* what;
        Fault fault;
        int port; // 0: the stand-in's own; -1: a closed one
        bool secure;
        const char* says;
    } cases[] = {
        {"refused", Fault::none, -1, false, "could not be reached"},
        {"time-out", Fault::stall, 0, false, "did not answer in time"},
        {"TLS", Fault::none, 0, true, "no secure connection"},
        {"error status", Fault::serverErrorHtml, 0, false, "status 500"},
        {"unreadable", Fault::notJson, 0, false, "could not be read"},
    };
    // Declared outside the loop so that it goes on listening for as long as the TLS case's window
    // is in use.
    NotTls plain;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<StandInWindow> w;
        if (c.port < 0)
            w = std::make_unique<StandInWindow>(WebServer::fromHostSetting("127.0.0.1:" + juce::String(closedPort())));
        else if (c.secure)
            w = std::make_unique<StandInWindow>(SecureLoopback(plain.getPort()));
        else
            w = std::make_unique<StandInWindow>();
        // Has to come before open(), which sends the first searches. In the refused and TLS cases
        // the client talks to another port, and the fault is none anyway.
        w->standIn.setFault(c.fault);
        w->open();
        ASSERT_TRUE(w->notice().isShowing());
        EXPECT_EQ(w->notice().getHeadingLabel().getText(), "The exchange could not be searched");
        EXPECT_TRUE(w->notice().getTextLabel().getText().contains(c.says)) << w->notice().getTextLabel().getText();
        // A failure without any HTTP reply has no status to report, so a zero must not leak into
        // the text.
        EXPECT_FALSE(w->notice().getTextLabel().getText().contains("status 0"));
        EXPECT_EQ(w->count(), "(?)");
        EXPECT_EQ(w->position(), "");
        EXPECT_TRUE(w->selectionButtonsOff());
        ASSERT_TRUE(w->notice().getRetryButton().isShowing());

        // The closed port and the plain-text listener cannot be brought back, so only the
        // time-out, error status and unreadable cases go on to the retry.
        if (c.port != 0 || c.secure)
            continue;
        // The server back: Try Again searches and the results replace the notice.
        w->standIn.setFault(Fault::none);
        ASSERT_TRUE(w->click(w->notice().getRetryButton()));
        EXPECT_FALSE(w->notice().isVisible());
        EXPECT_GT(w->view().getTotalResults(0), 15);
        EXPECT_EQ(w->count(), "(" + juce::String(w->view().getTotalResults(0)) + ")");
        ASSERT_NE(w->selected(), nullptr);
        EXPECT_FALSE(w->selectionButtonsOff());
    }

    // An empty search is no failure: no notice, a count of 0.
    StandInWindow w;
    w.open();
    auto* terms = w.view().child<juce::TextEditor>("editSearchTerms");
    // Passing false sets the text without telling the listeners; the search is started by the
    // direct call to the Return handler on the next line.
    terms->setText("nothing is called this", false);
    w.view().textEditorReturnKeyPressed(*terms);
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(w.notice().isVisible());
    // A search that succeeded with no matches shows a real zero and "0 of 0", where a failed one
    // shows "(?)" and an empty position.
    EXPECT_EQ(w.count(), "(0)");
    EXPECT_EQ(w.position(), "0 of 0");
    EXPECT_TRUE(w.selectionButtonsOff());
}

TEST(MorvikChangeStandInWindow, TheSearchFieldsClearMarkBringsBackTheUnsearchedResultsOnBothTabs)
{
    StandInWindow w;
    w.open();
    auto& view = w.view();
    // The totals from the unsearched opening are the baseline that clearing the field must bring
    // back.
    const int presets = view.getTotalResults(MorvikChange::presetsTab);
    const int cabs = view.getTotalResults(MorvikChange::cabsTab);
    ASSERT_GT(presets, 0);
    ASSERT_GT(cabs, 0);
    auto* terms = view.child<juce::TextEditor>("editSearchTerms");
    terms->setText("nothing is called this", false);
    view.textEditorReturnKeyPressed(*terms);
    ASSERT_TRUE(w.settle());
    auto counts = [&]
    {
        return view.child<juce::Label>("labelTabNumPresets")->getText() + " " +
               view.child<juce::Label>("labelTabNumCabs")->getText();
    };
    // Shows that both tabs were really emptied, so the later return to the baseline cannot pass by
    // leaving old results in place.
    ASSERT_EQ(counts(), "(0) (0)");

    // From either tab, a click on the field's "x".
    for (auto* tab : {"labelTabOverlayCab", "labelTabOverlayPreset"})
    {
        // The presets tab is in front after the opening, so going to the cabs first makes each of
        // the two clicks a real change of tab.
        ASSERT_TRUE(w.click(*view.child(tab))) << tab;
        // The previous round ended with a cleared field, so the empty result has to be made afresh
        // for this tab.
        terms->setText("nothing is called this", false);
        view.textEditorReturnKeyPressed(*terms);
        ASSERT_TRUE(w.settle());
        ASSERT_TRUE(w.click(*view.child("labelClearSearchText"))) << tab;
        ASSERT_TRUE(w.settle());
        EXPECT_EQ(counts(), "(" + juce::String(presets) + ") (" + juce::String(cabs) + ")") << tab;
        EXPECT_EQ(view.child<juce::Label>("labelSearchText")->getText(), "Enter Search Terms") << tab;
        EXPECT_NE(w.selected(), nullptr) << tab;
        // The first result is selected again, and the total belongs to whichever tab is in front.
        EXPECT_EQ(w.position(), "1 of " + juce::String(view.getTotalResults(view.getCurrentTab()))) << tab;
    }
}

TEST(MorvikChangeStandInWindow, EveryControlFitsTheSmallestWindowAndTheDialogGrowsIntoALargeOne)
{
    struct Size
    {
        // The size asked of the whole window; the content area inside it may be smaller, which is
        // why the bounds checks below measure the content component.
        int width, height;
        // The least the dialog's details panel is drawn wider than its skin's.
        float grownAtLeast;
    };
    for (const Size size : {Size{800, 500, 0.7f}, Size{1600, 1000, 1.4f}})
    {
        const auto named = juce::String(size.width) + "x" + juce::String(size.height);
        StandInWindow w;
        w.open();
        auto& view = w.view();
        auto& d = w.details();
        // Resizing comes after the results are in, so the pager and the details already have
        // content to lay out. The asserts below stop the test if the window settles on another
        // size.
        w.window.setSize(size.width, size.height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        ASSERT_EQ(w.window.getWidth(), size.width) << named;
        ASSERT_EQ(w.window.getHeight(), size.height) << named;
        ASSERT_TRUE(w.view().pager()->isVisible()) << named;

        // Screen coordinates include the scaling of the dialog, so controls at different depths
        // can be compared with one rectangle.
        const auto inside = w.window.getContentComponent()->getScreenBounds();
        std::vector<std::pair<const char*, juce::Component*>> controls{
            {"AUDITION", d.getAuditionButton()},
            {"SAVE TO DISK", d.getSaveToDiskButton()},
            {"SAVE TO DEVICE", d.getSaveToDeviceButton()},
            {"PREV", d.getPreviousButton()},
            {"NEXT", d.getNextButton()},
            {"Auto", d.getAutoAuditionCheckbox()},
            {"details panel", &d},
            {"pager First", view.pager()->getFirstButton()},
            {"pager Last", view.pager()->getLastButton()},
            {"pager Next", view.pager()->getNextButton()},
            {"Presets tab", view.child("labelTabOverlayPreset")},
            {"Cabs tab", view.child("labelTabOverlayCab")},
            {"search field", view.child("labelSearchText")},
            {"search x", view.child("labelClearSearchText")},
            {"SEARCH", view.child("btnSearch")},
            {"help", view.child("helpSearch")},
            {"close", view.child("closeSmallX")},
            {"results per page", view.child("btnResultsPerPage")},
            {"results", &w.table()},
        };
        for (auto& [name, c] : controls)
        {
            // Asserted first because the lines below use the pointer, and a child looked up by
            // name may be missing.
            ASSERT_NE(c, nullptr) << name;
            EXPECT_TRUE(c->isShowing()) << named << " " << name;
            EXPECT_TRUE(inside.contains(c->getScreenBounds()))
                << named << " " << name << " at " << c->getScreenBounds().toString() << " outside "
                << inside.toString();
        }
        // getWidth() is the panel's unscaled width, while its screen bounds show it as drawn. A
        // panel 200 wide has to cover at least 140 pixels in the small window and 280 in the large
        // one.
        EXPECT_GE((float) d.getScreenBounds().getWidth(), size.grownAtLeast * (float) d.getWidth()) << named;
        // The design's shape leaves a strip on one side only.
        const auto drawn = view.getScreenBounds();
        // Scaling keeps the proportions, so the dialog need fill only one of the two directions,
        // with 2 pixels allowed for rounding.
        EXPECT_TRUE(drawn.getWidth() >= inside.getWidth() - 2 || drawn.getHeight() >= inside.getHeight() - 2)
            << named << " " << drawn.toString() << " in " << inside.toString();

        // Clicks where they show reach them: a save, and the next page.
        ASSERT_TRUE(w.click(*d.getSaveToDiskButton())) << named;
        // One proposal shows that the click landed on the button at its scaled place and opened
        // the save dialog once.
        EXPECT_EQ(w.dialogs.proposals.size(), 1) << named;
        ASSERT_TRUE(w.click(*view.pager()->getNextButton())) << named;
        EXPECT_EQ(view.pager()->getCurrentPage(), 2) << named;
    }
}

TEST(MorvikChangeStandInWindow, AHugeReplyIsReadOffTheMessageThreadSoTheWindowAnswersThroughout)
{
    // The long deadline keeps a slow transfer of the huge reply from ending as a time-out.
    StandInWindow w(std::nullopt, 30000);
    // The opening runs against ordinary replies; the fault set next affects only the search that
    // follows.
    w.open();
    w.standIn.setFault(Fault::hugePage);
    auto* terms = w.view().child<juce::TextEditor>("editSearchTerms");
    terms->setText("", false);
    w.view().textEditorReturnKeyPressed(*terms);
    // The message loop's longest step while the reply comes and is read.
    juce::uint32 longest = 0;
    auto last = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // The condition runs on each turn of the pump, so the time between two calls is the
            // length of one step. Calls at 100, 110 and 400 ms make the longest step 290.
            const auto now = juce::Time::getMillisecondCounter();
            longest = juce::jmax(longest, now - last);
            last = now;
            return ! w.view().isBusy() && ! w.client.isBusy();
        },
        60000));
    // Every row must have arrived, as a failed or shortened reply would make the timing below
    // meaningless. The search's failure text is printed if the totals differ.
    EXPECT_EQ(w.view().getTotalResults(0), ExchangeStandIn::hugePageRows) << w.view().getSearchFailure(0);
    EXPECT_EQ(w.view().getResults(0).size(), ExchangeStandIn::hugePageRows);
    // Reading the reply on the message thread took 1.7 s here; a step of the
    // loop now stays far below that even on a busy machine.
    EXPECT_LT(longest, 1000u) << "a step of the message loop took " << (int) longest << " ms";
}

TEST(MorvikChangeStandInWindow, TheKeyboardAloneSearchesMovesTheSelectionPressesButtonsAndClosesWithVisibleFocus)
{
    StandInWindow w;
    w.open();
    auto& view = w.view();
    auto& d = w.details();
    auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    // What a focus landed on, for the failure's text.
    auto describe = [](juce::Component* c)
    {
        return c == nullptr ? std::string("nothing")
                            : std::string(typeid(*c).name()) + " \"" + c->getName().toStdString() + "\"" +
                                  (c->isEnabled() ? "" : " (disabled)");
    };
    // Each key answers at once: none may loop.
    auto timedPress = [&](const juce::KeyPress& key)
    {
        // Only the handling of the key itself is timed; the settling for whatever it started comes
        // after the check.
        const auto started = juce::Time::getMillisecondCounter();
        PeerInput::press(w.window, key);
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 3000u) << key.getTextDescription();
        w.settle();
    };
    auto focus = [&](juce::Component& c) { return w.focus(c); };
    const juce::KeyPress tab(juce::KeyPress::tabKey),
        backTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

    // A click on the filter box's background, then Tab: it answers.
    ASSERT_TRUE(w.click(*view.child("filterBackground")));
    // The focus target does not matter here: the point is that both keys return in time from a
    // place that is not a control.
    timedPress(tab);
    timedPress(backTab);

    // The window's one order: Tab and Shift+Tab step through it, across the
    // tabs, from the table to the pager and between the details' buttons.
    const std::pair<juce::Component*, juce::Component*> steps[] = {
        {view.child("labelTabOverlayPreset"), view.child("labelTabOverlayCab")},
        {view.pager()->getLastButton(), d.getPreviousButton()},
        {d.getAuditionButton(), d.getSaveToDiskButton()},
        {d.getSaveToDiskButton(), d.getSaveToDeviceButton()},
    };
    // Each pair is tried both ways, so a step that works forwards but not backwards is caught.
    for (const auto& [from, to] : steps)
    {
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        ASSERT_TRUE(focus(*from)) << describe(from);
        timedPress(tab);
        // The display may hand over the focus after the key has been handled, hence the wait
        // instead of a direct comparison.
        EXPECT_TRUE(pumpUntil([&] { return focused() == to; }, 2000))
            << "Tab from " << describe(from) << " reached " << describe(focused());
        timedPress(backTab);
        EXPECT_TRUE(pumpUntil([&] { return focused() == from; }, 2000))
            << "Shift+Tab back to " << describe(from) << " reached " << describe(focused());
    }
    ASSERT_TRUE(focus(w.table().getTable()));
    timedPress(tab);
    // Which of the pager's buttons takes the focus is left open; any component inside it will do.
    EXPECT_TRUE(view.pager()->isParentOf(focused())) << "from the table to the pager";

    // On AUDITION the accent ring is drawn round it.
    ASSERT_TRUE(focus(*d.getAuditionButton()));
    view.repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    // The button's bounds are turned into view coordinates and grown by 1 pixel on each side,
    // since the ring lies just outside the button. The two probes hit the middle of its top edge
    // and the middle of its left edge.
    const auto ring = view.getLocalArea(&d, d.getAuditionButton()->getBounds()).expanded(1);
    EXPECT_EQ(image.getPixelAt(ring.getX() + ring.getWidth() / 2, ring.getY()), juce::Colour(0xFFFFBC00));
    EXPECT_EQ(image.getPixelAt(ring.getX(), ring.getCentreY()), juce::Colour(0xFFFFBC00));

    // Space presses it: the selected preset is downloaded.
    ASSERT_NE(w.selected(), nullptr);
    // Emptied so that only the requests made by the key press are counted.
    w.standIn.clearLog();
    timedPress(juce::KeyPress(juce::KeyPress::spaceKey, 0, ' '));
    int downloads = 0;
    for (const auto& r : w.standIn.getLog())
        downloads += r.path.startsWith("/presets/") ? 1 : 0;
    // Exactly one, so Space neither misses the button nor presses it twice.
    EXPECT_EQ(downloads, 1);
    // The audition holds the controls until the unit has it.
    ASSERT_TRUE(pumpUntil([&] { return view.areControlsOn(); }, 8000));

    // Arrows, Page Down, End and Home move the selection in the table.
    ASSERT_TRUE(focus(w.table().getTable()));
    // Read as it is now instead of assuming row 0; the Down key has to add one to it.
    const int start = w.table().getSelectedRow();
    timedPress(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(w.table().getSelectedRow(), start + 1);
    ASSERT_NE(w.selected(), nullptr);
    EXPECT_EQ(d.getNameLabel()->getText(), w.selected()->name);
    timedPress(juce::KeyPress(juce::KeyPress::endKey));
    // The last row of a full page of 15, counted from 0.
    EXPECT_EQ(w.table().getSelectedRow(), 14);
    timedPress(juce::KeyPress(juce::KeyPress::homeKey));
    EXPECT_EQ(w.table().getSelectedRow(), 0);
    timedPress(juce::KeyPress(juce::KeyPress::pageDownKey));
    // How far Page Down goes depends on how many rows are visible, so only movement away from row
    // 0 is required.
    EXPECT_GT(w.table().getSelectedRow(), 0);
    ASSERT_NE(w.selected(), nullptr);
    EXPECT_EQ(d.getNameLabel()->getText(), w.selected()->name);

    // Return in the search field searches both tabs for what was typed.
    auto* search = view.child<juce::TextEditor>("editSearchTerms");
    // Focusing the caption passes the keyboard on to the editor, so focus() may report false
    // although all went well; the second half accepts that outcome.
    ASSERT_TRUE(focus(*view.child("labelSearchText")) || focused() == search);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(focused(), search) << "the field's caption gives way to its editor";
    // One key event for each letter, so the text goes through the editor's own key handling.
    for (auto c : juce::String("Warm"))
        timedPress(juce::KeyPress((int) c, 0, c));
    w.standIn.clearLog();
    // Kept from before Return is pressed, so that a failure message can tell what the field held
    // and where the focus was.
    const auto typed = search->getText();
    const auto typedInto = describe(focused());
    timedPress(juce::KeyPress(juce::KeyPress::returnKey));
    int searches = 0;
    for (const auto& r : w.standIn.getLog())
        searches += ExchangeStandIn::parseForm(r.body)["terms"] == "Warm" ? 1 : 0;
    // One search for cabs and one for presets, both carrying the typed term.
    EXPECT_EQ(searches, 2) << "the field held \"" << typed << "\"; the focus was on " << typedInto;
    EXPECT_LT(view.getTotalResults(0), 40);

    // Escape closes the window.
    ASSERT_TRUE(focus(w.table().getTable()));
    // Moves the focus out of the text field first, so Escape is tried from the results table.
    timedPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(w.window.isVisible());
}

// Pressing the last-page or first-page key disables that very key. The test checks that the focus
// then moves to the current page's button, and that Tab can still leave from there.
TEST(MorvikChangeStandInWindow, APagerKeyThatTurnsItselfOffLeavesTheKeyboardOnTheShownPage)
{
    StandInWindow w;
    w.open();
    auto& view = w.view();
    auto* pager = view.pager();
    ASSERT_NE(pager, nullptr);
    auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    auto describe = [](juce::Component* c)
    {
        return c == nullptr ? std::string("nothing")
                            : std::string(typeid(*c).name()) + " \"" + c->getName().toStdString() + "\" " +
                                  c->getBounds().toString().toStdString();
    };
    const auto inOrder = [&](juce::Component* c)
    {
        // The view's own list of keyboard stops; a focused component outside it would leave Tab
        // with no defined next stop.
        const auto order = view.keyboardOrder();
        return std::find(order.begin(), order.end(), c) != order.end();
    };
    // The order matters: the window opens on page 1, so going to the last page first gives the
    // first-page key somewhere to go.
    for (auto* key : {pager->getLastButton(), pager->getFirstButton()})
    {
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(w.focus(*key));
        // press() settles before it returns, so the new page has loaded by the time the next line
        // looks at the key.
        w.press(juce::KeyPress(juce::KeyPress::spaceKey, 0, ' '));
        ASSERT_FALSE(key->isEnabled()) << "the page it goes to turns it off";
        EXPECT_EQ(focused(), pager->getCurrentButton()) << describe(focused());
        EXPECT_TRUE(inOrder(focused())) << describe(focused());
        auto* before = focused();
        w.press(juce::KeyPress(juce::KeyPress::tabKey));
        // Moving on shows that the focus is not stuck on the page button, and the next check that
        // it is still within the keyboard order.
        EXPECT_NE(focused(), before) << describe(focused());
        EXPECT_TRUE(inOrder(focused())) << describe(focused());
    }
    // From a page key pressed with Space, Escape still closes the window.
    auto* page = pager->getPageButton(1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(w.focus(*page));
    w.press(juce::KeyPress(juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ(pager->getCurrentPage(), 2);
    w.press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(w.window.isVisible()) << describe(focused());
}
