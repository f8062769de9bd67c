#include "MorvikChangeRig.h"

#include "MessagePump.h"
#include "exchange/ExchangeClient.h"
#include "exchange/MorvikChangeNotice.h"
#include "sim/ExchangeStandIn.h"

namespace
{
// The view on the built-in skin, its own tables, talking to the stand-in.
struct StandInView
{
    explicit StandInView(int deadlineMs = 1500)
        : client(WebServer::fromHostSetting(standIn.hostSetting(), 2000, deadlineMs))
    {
        folder.createDirectory();
        // The service must exist before attach, which is given a bare pointer to it; the fixture
        // keeps ownership.
        service = ExchangeRequests::onServer(client);
        view.attach(&builtInSkin(), &settings, service.get(), {});
    }
    ~StandInView() { folder.deleteRecursively(); }

    void settle()
    {
        // Both must be idle: the view can be finished with a request, for instance after a close,
        // while the client is still winding it up.
        EXPECT_TRUE(pumpUntil([&] { return ! view.isBusy() && ! client.isBusy(); }));
    }

    void open()
    {
        FirmwareInfo firmware;
        // Matches the ScopedModelId member, so the device details and the current model agree.
        firmware.model = 5;
        SystemInfo system;
        view.setDeviceInfo(firmware, system, 0);
        settle();
        // The table's select messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    // Turns the log into entries such as "cab 1", in the order the requests arrived. Requests for
    // other paths are left out.
    juce::StringArray searchTypes()
    {
        juce::StringArray types;
        for (auto& r : standIn.getLog())
            if (r.path.contains("search"))
                types.add(ExchangeStandIn::parseForm(r.body)["searchType"] + " " +
                          ExchangeStandIn::parseForm(r.body)["pageNumber"]);
        return types;
    }

    juce::String label(const char* name) { return view.child<juce::Label>(name)->getText(); }

    // The unit the view serves: its model picks the products searched.
    ScopedModelId model{5};
    // The random suffix keeps runs from sharing a folder, and deleting it at the end removes only
    // this fixture's files.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("kr5-standin-" + juce::String::toHexString(juce::Random().nextInt64()));
    GlobalConfiguration settings{folder};
    ExchangeStandIn standIn;
    ExchangeClient client;
    std::unique_ptr<ExchangeRequests> service;
    RecordingMenus menus;
    SaveDialogs dialogs;
    RecordingExchange view;
};

bool near(juce::Colour a, juce::Colour b, int tolerance = 24)
{
    // Compares the channels one by one and ignores alpha. With the default tolerance 255 against
    // 240 passes, being 15 apart, while 255 against 230 fails at 25.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST(MorvikChangeStandIn, TheFirstOpeningAsksForCabsThenPresetsAndFillsBothTabs)
{
    StandInView s;
    ASSERT_TRUE(s.standIn.isListening());
    s.open();
    EXPECT_EQ(s.searchTypes().joinIntoString(" | "), "cab 1 | preset 1");
    const auto presets = s.view.getTotalResults(MorvikChange::presetsTab);
    EXPECT_GT(presets, 15);
    EXPECT_EQ(s.label("labelTabNumPresets"), "(" + juce::String(presets) + ")");
    EXPECT_EQ(s.label("labelTabNumCabs"), "(" + juce::String(s.view.getTotalResults(MorvikChange::cabsTab)) + ")");
    auto* presetTable = s.view.table(MorvikChange::presetsTab);
    ASSERT_NE(presetTable, nullptr);
    // The table holds one page of 15, while the total above counts every match and must exceed
    // that.
    EXPECT_EQ(presetTable->getResultCount(), 15);
    EXPECT_EQ(presetTable->getSelectedRow(), 0);
    EXPECT_EQ(s.view.details()->getNameLabel()->getText(), s.view.getResults(MorvikChange::presetsTab)[0]->name);
    EXPECT_EQ(s.view.details()->getPositionLabel()->getText(), "1 of " + juce::String(presets));

    // Closing keeps the results: with the log emptied first, opening again must send no request at
    // all.
    s.view.close();
    s.standIn.clearLog();
    s.open();
    EXPECT_TRUE(s.standIn.getLog().empty());
}

TEST(MorvikChangeStandIn, AStalledServerKeepsTheWindowPaintingAndClosingEndsTheWait)
{
    StandInView s;
    s.standIn.setFault(ExchangeStandIn::Fault::stall);
    FirmwareInfo firmware;
    SystemInfo system;
    s.view.setDeviceInfo(firmware, system, 0);
    // Long enough for the searches to start, yet far below the 1500 ms deadline, so the view must
    // still be waiting.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_TRUE(s.view.isBusy());
    EXPECT_TRUE(s.view.createComponentSnapshot(s.view.getLocalBounds()).isValid());
    s.view.close();
    EXPECT_FALSE(s.view.isBusy());
    // The view is idle at once after close, but the client gets up to 3 s to let go of the stalled
    // request.
    EXPECT_TRUE(pumpUntil([&] { return ! s.client.isBusy(); }, 3000));
}

TEST(MorvikChangeStandIn, TheDeadlineEndsAStalledSearchWithItsFailureShownNotAnEmptyTab)
{
    StandInView s(400);
    s.standIn.setFault(ExchangeStandIn::Fault::stall);
    FirmwareInfo firmware;
    SystemInfo system;
    s.view.setDeviceInfo(firmware, system, 0);
    EXPECT_TRUE(pumpUntil([&] { return ! s.view.isBusy(); }, 8000));
    // A question mark stands for an unknown count, which keeps a failed search distinct from "(0)"
    // for one that found nothing.
    EXPECT_EQ(s.label("labelTabNumPresets"), "(?)");
    EXPECT_EQ(s.label("labelTabNumCabs"), "(?)");
    EXPECT_EQ(s.view.details()->getPositionLabel()->getText(), "");
    ASSERT_NE(s.view.getNotice(), nullptr);
    EXPECT_TRUE(s.view.getNotice()->isVisible());
    EXPECT_TRUE(s.view.getNotice()->getTextLabel().getText().contains("did not answer in time"));
}

// The window as a user sees it on page 2 with a preset chosen: the picture is
// kept for looking at, and the parts that say where the user is are probed.
TEST(MorvikChangeStandIn, PageTwoOnScreen)
{
    StandInView s;
    s.open();
    auto& pager = *s.view.pager();
    ASSERT_TRUE(pager.isVisible());
    clickPageButton(pager, 2);
    s.settle();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Entries 0 and 1 are the cab and preset searches of the opening, so turning the page adds the
    // third one, for presets alone.
    EXPECT_EQ(s.searchTypes()[2], "preset 2");
    // The preset chosen on page 1 is not on page 2: nothing is, until a click.
    EXPECT_EQ(s.view.selectedItem(), nullptr);
    s.view.table(MorvikChange::presetsTab)->selectRow(0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Positions run on across pages: with 15 to a page, the first row of page 2 is 15 + 1 = 16.
    EXPECT_EQ(s.view.details()->getPositionLabel()->getText().upToFirstOccurrenceOf(" ", false, false), "16");
    EXPECT_EQ(s.view.details()->getNameLabel()->getText(), s.view.getResults(MorvikChange::presetsTab)[0]->name);
    ASSERT_NE(pager.getCurrentButton(), nullptr);
    EXPECT_EQ(pager.getCurrentButton()->getDisplayName().trim(), "2");
    EXPECT_EQ(pager.getCurrentButton()->getLook().labelFont.isBold(), true);

    s.view.setVisible(true);
    // A scale of 1 keeps image pixels equal to view coordinates, which the probes below rely on.
    const auto shot = s.view.createComponentSnapshot(s.view.getLocalBounds(), true, 1.0f);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots/exchange-page2.png");
    out.getParentDirectory().createDirectory();
    juce::FileOutputStream stream(out);
    if (stream.openedOk())
    {
        // JUCE opens an existing file for writing at its end, so going back to 0 and truncating
        // replaces the old picture instead of appending to it.
        stream.setPosition(0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream(shot, stream);
    }
    const juce::Colour accent(0xFFFFBC00), selectedRow(0xFFA47C16);
    // SEARCH: the accent fill beside its text.
    EXPECT_TRUE(near(shot.getPixelAt(661, 31), accent)) << shot.getPixelAt(661, 31).toDisplayString(true);
    // The front tab carries the accent line; the tab behind does not.
    EXPECT_TRUE(near(shot.getPixelAt(128, 52), accent)) << shot.getPixelAt(128, 52).toDisplayString(true);
    EXPECT_FALSE(near(shot.getPixelAt(337, 53), accent)) << shot.getPixelAt(337, 53).toDisplayString(true);
    // The selected first row of the page.
    const int rowY = 119 + 21 + 2;
    EXPECT_TRUE(near(shot.getPixelAt(63, rowY), selectedRow)) << shot.getPixelAt(63, rowY).toDisplayString(true);
}
