#pragma once

#include "RecordingMenus.h"
#include "app/RecordingDialogs.h"
#include "editor/GridRig.h"
#include "editor/PaneSkin.h"
#include "exchange/MorvikChange.h"
#include "model/GlobalConfiguration.h"
#include "widgets/QVSPaginationComponent.h"

#include <gtest/gtest.h>

#include <deque>

// A scripted exchange service: a catalogue of presets and cabs it pages,
// filters and sorts, a log of what was asked in the order asked, and answers
// held until the test lets them through.
class FakeExchange : public ExchangeRequests
{
public:
    // Ids count from 0 while names count from 1, so "Preset 4" has id 3 and file name
    // preset_3.syx. Cab ids start at 100 and stay apart from preset ids up to 100 presets.
    FakeExchange(int presets, int cabs)
    {
        for (int i = 0; i < presets; ++i)
            presetItems.add(item(i, "Preset " + juce::String(i + 1), false));
        for (int i = 0; i < cabs; ++i)
            cabItems.add(item(100 + i, "Cab " + juce::String(i + 1), true));
    }

    static juce::var item(int id, const juce::String& name, bool cab)
    {
        // The var returned below takes shared ownership of this object. Copies of the var refer to
        // the same object, so setting a property through one copy shows in the others.
        auto* o = new juce::DynamicObject();
        o->setProperty("id", id);
        o->setProperty("name", name);
        o->setProperty("author", "Author " + juce::String(id));
        o->setProperty("downloads", 0);
        o->setProperty("description", "About " + name);
        o->setProperty("filename", (cab ? "cab_" : "preset_") + juce::String(id) + ".syx");
        if (cab)
        {
            o->setProperty("cabtype", "4x12");
            o->setProperty("quillet", false);
            o->setProperty("live", true);
        }
        else
        {
            o->setProperty("artist", "Band " + juce::String(id));
            o->setProperty("song", "Song " + juce::String(id));
            o->setProperty("instrument", "Guitar");
        }
        return juce::var(o);
    }

    bool hasHost() const override { return host; }

    void search(const ExchangeSearchRequest& request, ExchangeKind kind,
                std::function<void(ExchangeSearchReply&)> onAnswer) override
    {
        // The answer runs after this call has returned, so it works on its own copy of the request
        // rather than on the caller's reference.
        ExchangeSearchRequest q = request;
        // Builds a line such as "cab p2 n15 sort name+", with the optional parts present only when
        // they are set. Sort and terms go no further than the log and the kept query: the answer
        // keeps catalogue order, so a test that wants another order rearranges the items itself.
        auto line =
            q.query.searchType + " p" + juce::String(q.query.pageNumber) + " n" + juce::String(q.query.itemsPerPage);
        if (q.query.sortBy.isNotEmpty())
            line << " sort " << q.query.sortBy << (q.query.isSortedForwards ? "+" : "-");
        if (q.query.filterText.isNotEmpty())
            line << " filter " << q.query.filterText;
        if (q.terms.isNotEmpty())
            line << " terms " << q.terms;
        log.add(line);
        queries.push_back(q);
        pending.push_back(
            [this, q, kind, onAnswer]
            {
                // The catalogue is read when the answer is let through, not when the search is
                // asked, so items added in between are in the reply.
                const auto& all = q.query.searchType == "cab" ? cabItems : presetItems;
                juce::Array<juce::var> matching;
                for (auto& v : all)
                    if (q.query.filterText.isEmpty() || v["name"].toString().containsIgnoreCase(q.query.filterText))
                        matching.add(v);
                // A request for one item per page gets all the matches as a single page. The
                // minimum of 1 keeps the size positive when nothing matches.
                const int size = q.query.itemsPerPage == 1 ? juce::jmax(1, matching.size()) : q.query.itemsPerPage;
                juce::Array<juce::var> page;
                // Pages count from 1. With 31 matches and 15 per page, page 2 holds indexes 15 to
                // 29, page 3 only index 30, and page 4 is empty.
                for (int i = (q.query.pageNumber - 1) * size;
                     i < juce::jmin(matching.size(), q.query.pageNumber * size); ++i)
                    page.add(matching[i]);
                // Read as a server's reply is read.
                auto* text = new juce::DynamicObject();
                text->setProperty("totalResults", matching.size());
                text->setProperty("results", page);
                // Going through JSON text puts the real parser to work, so the view receives what
                // that parser makes of the fields.
                auto reply = ExchangeProtocol::parseSearchReply(juce::JSON::toString(juce::var(text)), kind);
                onAnswer(reply);
            });
    }

    static int number(ExchangeKind kind) { return kind == ExchangeKind::cab ? 2 : 1; }

    void download(ExchangeKind kind, const juce::String& fileName,
                  std::function<void(ExchangeDownload&)> onAnswer) override
    {
        log.add("download " + juce::String(number(kind)) + " " + fileName);
        pending.push_back(
            [this, fileName, onAnswer]
            {
                ExchangeDownload f;
                // The refusal is looked up when the answer runs, so it can still be set after the
                // download was asked for. A refused download carries the failure text and no data.
                f.ok = refuseWith.isEmpty();
                f.failure = refuseWith;
                f.fileName = fileName;
                if (f.ok)
                    f.data = fileBytes(fileName);
                onAnswer(f);
            });
    }

    static juce::MemoryBlock fileBytes(const juce::String& name)
    {
        juce::MemoryBlock b;
        // The length is given because the literal has a zero byte inside it. The size follows from
        // the name: preset_3.syx has 12 characters, giving 3 + 12 + 1 = 16 bytes, which lets the
        // size alone tell names of different lengths apart.
        b.append("\xF0\x00\x01", 3);
        b.append(name.toRawUTF8(), name.getNumBytesAsUTF8());
        b.append("\xF7", 1);
        return b;
    }

    void reportDownload(ExchangeKind kind, int id, std::function<void(bool)> onAnswer) override
    {
        log.add("count " + juce::String(number(kind)) + " " + juce::String(id));
        // Counting a download succeeds even while downloads are being refused.
        pending.push_back([onAnswer] { onAnswer(true); });
    }

    void cancel() override
    {
        ++cancels;
        // Dropped answers never reach their callbacks, but their log lines and queries stay.
        pending.clear();
    }

    // Lets every held answer through, and the ones they start.
    bool answer()
    {
        bool any = false;
        // Both conditions are read again before each answer, so a callback that stalls the service
        // holds back the rest.
        while (! stalled && ! pending.empty())
        {
            // The answer is taken off the queue before it runs, because it may add further
            // requests or cancel, and either changes the queue.
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
            any = true;
        }
        return any;
    }

    juce::Array<juce::var> presetItems, cabItems;
    juce::StringArray log;
    std::vector<ExchangeSearchRequest> queries;
    std::deque<std::function<void()>> pending;
    bool host = true;
    bool stalled = false;
    juce::String refuseWith;
    int cancels = 0;
};

// A result table with no drawing: a model, a selection and the last event.
class FakeTable : public ExchangeResultTable
{
public:
    void setResults(const juce::OwnedArray<ExchangeResult>& r, int rows) override
    {
        // Only the counts are kept and the selection is left alone, so a selection that moves
        // after a refresh was moved by the view.
        resultCount = r.size();
        rowCount = rows;
    }
    int getResultCount() const override { return resultCount; }
    int getSelectedRow() const override { return selected; }
    // Selecting from code posts no event, unlike a user's click, so a test can tell the two apart.
    void selectRow(int row) override { selected = row; }
    void clearSelection() override { selected = -1; }
    void scrollToTop() override { ++scrolledToTop; }
    void setHeaderEnabled(bool enabled) override { headerEnabled = enabled; }

    void post(Event e)
    {
        event = e;
        postEvent(e);
    }
    // What a click on a row does.
    void userSelects(int row, EventCode code = eventSelected)
    {
        // The row is set before the event goes out, so a handler that asks the table for its
        // selection gets the new row.
        selected = row;
        post({code, row, {}, false});
    }

    int resultCount = 0, rowCount = 0, selected = -1, scrolledToTop = 0;
    bool headerEnabled = true;
    Event event;
};

// A device side that records what it is handed.
class RecordingDevice : public ExchangeDevice
{
public:
    void auditionPreset(juce::MemoryBlock& data) override { auditions.add("audition preset " + sizeOf(data)); }
    void savePreset(juce::MemoryBlock& data) override { auditions.add("save preset " + sizeOf(data)); }
    void auditionCab(juce::MemoryBlock& data, uint16_t scratchpad) override
    {
        auditions.add("audition cab " + sizeOf(data) + " to " + juce::String(scratchpad));
    }
    void saveCab(juce::MemoryBlock& data) override { auditions.add("save cab " + sizeOf(data) + " to 0"); }
    // Never refuses, so this side does not stand in the way of a cab transfer.
    bool refuseCabTransfer(bool) override { return false; }
    void viewActive(bool) override {}
    void viewClosed() override {}

    // One line per call, in call order, with the size in bytes rather than the content, such as
    // "audition preset 16".
    juce::StringArray auditions;

private:
    static juce::String sizeOf(const juce::MemoryBlock& data) { return juce::String(data.getSize()); }
};

// The view with the device side recorded.
class RecordingExchange : public MorvikChange
{
public:
    RecordingExchange() { setDeviceSide(&device); }
    // The device is a member and is destroyed before the base class, so the base must let go of
    // the pointer here.
    ~RecordingExchange() override { setDeviceSide(nullptr); }

    RecordingDevice device;
    juce::StringArray& auditions = device.auditions;
};

// Notes the full path each save dialog starts from, then leaves the choice to the base class.
// Paths pile up over the rig's life, one for each dialog.
class SaveDialogs : public RecordingDialogs
{
public:
    void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                          std::function<void(const juce::File&)> onChosen) override
    {
        proposals.add(start.getFullPathName());
        RecordingDialogs::chooseFileToSave(title, start, patterns, onChosen);
    }
    juce::StringArray proposals;
};

// A left click in the middle of the pager's numbered button for the page, or
// of First or Last for a first or last page it does not show.
inline void clickPageButton(QVSPaginationComponent& pager, int page)
{
    QVSPaintedButton* button = nullptr;
    // Buttons are matched by the number they show, not by their place in the row, since hidden
    // ones may carry an old number. Text without a number reads as 0 and matches no real page.
    for (int i = 0; i < QVSPaginationComponent::pageButtonCount; ++i)
        if (auto* b = pager.getPageButton(i);
            b != nullptr && b->isVisible() && b->getDisplayName().trim().getIntValue() == page)
            button = b;
    if (button == nullptr && page == pager.getPageCount())
        button = pager.getLastButton();
    if (button == nullptr && page == 1)
        button = pager.getFirstButton();
    // A failed assertion leaves only this helper, before the null button is used. The test itself
    // carries on.
    ASSERT_NE(button, nullptr) << "no button for page " << page;
    const auto at = button->getLocalBounds().getCentre().toFloat();
    const auto time = juce::Time::getCurrentTime();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button, time,
                             at, time, 1, false);
    button->mouseDown(e);
    button->mouseUp(e.withNewPosition(at));
    // The button's click reaches the pager, and the pager's choice its owner.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

struct MorvikChangeRig
{
    // With the view's pages of 15, the default 31 presets make three pages, the last with a single
    // row.
    explicit MorvikChangeRig(int presets = 31, int cabs = 7) : service(presets, cabs)
    {
        // The random name gives each rig its own folder, so settings do not leak between tests.
        settingsFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("kr5-exchange-" + juce::String::toHexString(juce::Random().nextInt64()));
        settingsFolder.createDirectory();
        settings = std::make_unique<GlobalConfiguration>(settingsFolder);
        view.attach(&builtInSkin(), settings.get(), &service,
                    [this](const juce::XmlElement&, const SkinManager&)
                    {
                        auto t = std::make_unique<FakeTable>();
                        // The raw pointer is noted before ownership goes to the view, and is good
                        // only while the view keeps that table.
                        tables.push_back(t.get());
                        return t;
                    });
    }
    ~MorvikChangeRig() { settingsFolder.deleteRecursively(); }

    FakeTable& table(int tab) { return *dynamic_cast<FakeTable*>(view.table(tab)); }
    QVSPaginationComponent& pager() { return *view.pager(); }
    MorvikChangeDetailsComponent& details() { return *view.details(); }
    juce::String label(const juce::String& name) { return view.child<juce::Label>(name)->getText(); }
    juce::String position() { return details().getPositionLabel()->getText(); }

    // Answers and change messages until both are quiet.
    void settle()
    {
        // An answer can cause change messages and those can start new requests, so the rounds
        // repeat until one has no answer to run and leaves nothing queued. The limit of 50 keeps a
        // view that never quietens from hanging the test; a stalled service with requests waiting
        // uses up all the rounds.
        for (int i = 0; i < 50; ++i)
        {
            const bool answered = service.answer();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
            if (! answered && service.pending.empty())
                return;
        }
    }

    void open(int scratchpads = 4)
    {
        FirmwareInfo firmware;
        firmware.model = 10;
        SystemInfo system;
        system.known = 1;
        // The view learns the number of scratchpads from this word, so it has to be set before the
        // device info is handed over.
        system.words[3] = (uint16_t) scratchpads;
        view.setDeviceInfo(firmware, system, 0);
        settle();
    }

    static juce::MouseEvent pressOn(juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                centre,
                {},
                1.0f,
                0,
                0,
                0,
                0,
                &c,
                &c,
                now,
                centre,
                now,
                1,
                false};
    }

    // A press (and release) on a child that reports by change message.
    void click(const juce::String& name)
    {
        auto* c = view.child(name);
        ASSERT_NE(c, nullptr) << name;
        c->mouseDown(pressOn(*c));
        // Painted buttons are given the release as well; other children get the press alone.
        if (auto* painted = dynamic_cast<QVSPaintedButton*>(c))
            painted->mouseUp(pressOn(*c));
        settle();
    }

    // Clicks a label that the view listens to with the mouse.
    void press(const juce::String& name)
    {
        auto* c = view.child(name);
        ASSERT_NE(c, nullptr) << name;
        // The event goes to the view itself, with the label as the component it came from.
        view.mouseDown(pressOn(*c));
        settle();
    }

    void detailsEvent(QVSPaintedButton* button)
    {
        ASSERT_NE(button, nullptr);
        // Notifies directly instead of through the mouse, so it also works on a disabled button.
        // The selection tests use this to check that the view does nothing when no row is
        // selected.
        button->notify(QVSEffectParam::eventClicked, true, 0);
        settle();
    }

    // A click on the pager's button for that page, which must be showing.
    void pagerTo(int page)
    {
        clickPageButton(pager(), page);
        settle();
    }

    juce::File settingsFolder;
    std::unique_ptr<GlobalConfiguration> settings;
    FakeExchange service;
    std::vector<FakeTable*> tables;
    RecordingMenus menus;
    SaveDialogs dialogs;
    // Declared last so that it is destroyed first, while the settings and service it was attached
    // to still exist.
    RecordingExchange view;
};
