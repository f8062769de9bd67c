/*
 * Checks the way from a notification's number to a named event and on to those who hear it.
 * requestEventFromCode() turns a code, with the request that posted it if known, into a
 * RequestEvent, and codeOfRequestEvent() goes back. RequestSet groups requests, and
 * RequestEventTable uses such sets to pick one handler for an event. The listener tests post codes
 * through a PresetManager and read the order of the calls; listeners hear nothing until
 * deliverNotification() runs.
 */
#include "requests/PresetManager.h"
#include "requests/RequestEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace
{
// One row: code and postedBy go in, request and phase must come out. postedBy is anyRequest where
// the engine does not say who posted; it decides the outcome for code 1 and for codes that two
// requests share, such as 41.
struct CodeCase
{
    int32_t code;
    RequestId postedBy;
    RequestId request;
    RequestPhase phase;
};

// The codes are the protocol layer's; the numbers stay here on purpose.
const CodeCase codeCases[] = {
    {0, anyRequest, anyRequest, RequestPhase::none},
    {1, anyRequest, anyRequest, RequestPhase::stopped},
    {1, requestGetTempo, requestGetTempo, RequestPhase::stopped},
    {2, anyRequest, requestBypassBlock, RequestPhase::begin},
    {3, anyRequest, requestBypassBlock, RequestPhase::end},
    {8, anyRequest, requestQueryDeviceVersion, RequestPhase::begin},
    {9, anyRequest, requestQueryDeviceVersion, RequestPhase::end},
    {24, anyRequest, requestSavePreset, RequestPhase::begin},
    {25, anyRequest, requestSavePreset, RequestPhase::end},
    // Two requests share 40 and 64: the lowest id stands for both unless the
    // engine says which.
    {40, anyRequest, requestBlockConnect, RequestPhase::begin},
    {41, requestInsertAndConnect, requestInsertAndConnect, RequestPhase::end},
    {64, anyRequest, requestSetParam, RequestPhase::begin},
    {65, requestSetParamDirect, requestSetParamDirect, RequestPhase::end},
    {78, anyRequest, requestXYClipboard, RequestPhase::begin},
    {79, anyRequest, requestXYClipboard, RequestPhase::end},
    {80, anyRequest, requestXYClipboard, RequestPhase::pasteBegin},
    {81, requestXYClipboard, requestXYClipboard, RequestPhase::pasteEnd},
    {126, anyRequest, requestImportUserCab, RequestPhase::begin},
    {127, anyRequest, requestImportUserCab, RequestPhase::end},
    {128, anyRequest, anyRequest, RequestPhase::none},
    {128, requestSetParam, anyRequest, RequestPhase::none},
    {-5, anyRequest, anyRequest, RequestPhase::none},
};
} // namespace

TEST(RequestEvent, EachCodeReadsAsItsRequestAndPhase)
{
    for (const auto& c : codeCases)
    {
        const auto e = requestEventFromCode(c.code, true, false, c.postedBy);
        EXPECT_EQ(e.request, c.request) << c.code;
        EXPECT_EQ(e.phase, c.phase) << c.code;
        EXPECT_TRUE(e.busyChanged);
        EXPECT_FALSE(e.busy);
        // A code that reads as phase none has lost its number, as 128 and -5 both do, so there is
        // no way back to check.
        if (c.phase != RequestPhase::none)
        {
            EXPECT_EQ(codeOfRequestEvent(e), c.code) << c.code;
        }
    }
}

TEST(RequestEvent, EveryRequestsBeginAndEndGoBackToItsCodes)
{
    for (int id = 0; id < requestCount; ++id)
    {
        const auto r = (RequestId) id;
        for (auto [phase, code] : {std::pair{RequestPhase::begin, beginCodeOf(r)}, {RequestPhase::end, endCodeOf(r)}})
        {
            EXPECT_EQ(codeOfRequestEvent({r, phase}), code) << id;
            // Passes r as the poster, since a shared code such as 64 would otherwise come back as
            // the lowest id that has it.
            const auto e = requestEventFromCode(code, false, false, r);
            EXPECT_TRUE(e.is(r, phase)) << id;
        }
    }
    EXPECT_EQ(codeOfRequestEvent({anyRequest, RequestPhase::begin}), 0);
}

// The requests that run while the user works on are those of the polls' and
// edits' codes and the two cab requests above them, nothing else; Bypass
// Block hides its overlay, yet is not one.
TEST(RequestEvent, TheQuietRequestsAreThoseOfThePollsAndEditsCodes)
{
    // 14 codes but 17 requests, because requests that share a code, such as requestSetParam and
    // requestSetParamDirect at 64, are in or out together.
    const std::set<int32_t> quietBeginCodes = {12, 64, 66, 68, 82, 84, 86, 92, 104, 108, 116, 118, 124, 126};
    int quiet = 0;
    for (int id = 0; id < requestCount; ++id)
    {
        const auto r = (RequestId) id;
        EXPECT_EQ(quietRequests().contains(r), quietBeginCodes.count(beginCodeOf(r)) == 1) << id;
        quiet += quietRequests().contains(r) ? 1 : 0;
    }
    EXPECT_EQ(quiet, 17);
    EXPECT_FALSE(quietRequests().contains(requestBypassBlock));
    EXPECT_FALSE(quietRequests().contains(anyRequest));
}

// A pane's set is written from the quiet one: what it adds and takes away,
// and its complement, which never takes the events that name no request.
TEST(RequestSet, WithWithoutAndTheComplementOfASet)
{
    // Worked from the inside out: two requests leave the quiet set, two join it, and only then is
    // the complement taken. A request added here is therefore missing from busy, and one taken
    // away is in it.
    const auto busy = RequestSet::allBut(quietRequests()
                                             .without({requestModifierIdQueryAll, requestGetTempo})
                                             .with({requestRefreshConfig, requestBypassBlock}));
    int inBusy = 0;
    for (int id = 0; id < requestCount; ++id)
    {
        const auto r = (RequestId) id;
        const bool added = r == requestRefreshConfig || r == requestBypassBlock;
        const bool removed = r == requestModifierIdQueryAll || r == requestGetTempo;
        EXPECT_EQ(busy.contains(r), ! added && (removed || ! quietRequests().contains(r))) << id;
        inBusy += busy.contains(r) ? 1 : 0;
    }
    // The complement lacks the 17 quiet ones, gains the 2 taken out and loses the 2 added. The sum
    // holds because the removed two were quiet and the added two were not.
    EXPECT_EQ(inBusy, requestCount - 17 + 2 - 2);
    EXPECT_FALSE(busy.contains(anyRequest));
    EXPECT_FALSE(RequestSet::allBut(RequestSet::all()).contains(requestSetParam));
    EXPECT_FALSE(RequestSet::allBut(RequestSet::all()).contains(anyRequest));
    EXPECT_TRUE(RequestSet{requestSetParam}.with({anyRequest}).contains(anyRequest));
    EXPECT_FALSE(quietRequests().contains(requestRefreshConfig)) << "the quiet set itself is untouched";
}

TEST(RequestEventTable, DispatchRunsTheFirstRowOfTheEventsRequestAndPhase)
{
    std::vector<int> ran;
    // Each handler records its own row number, so ran tells which row answered. Row order matters:
    // the begin of requestSavePreset fits rows 3 and 4, and 3 runs. Row 0 takes stopped for
    // anyRequest as well, since all() holds it, while the complement in row 3 does not.
    const RequestEventTable table{
        {RequestSet::all(), RequestPhase::stopped, [&] { ran.push_back(0); }},
        {requestSavePreset, RequestPhase::end, [&] { ran.push_back(1); }},
        {{requestSetParam, requestSetParamDirect}, RequestPhase::end, [&] { ran.push_back(2); }},
        {RequestSet::allBut({requestSetParam, requestQueryBlockStates}), RequestPhase::begin,
         [&] { ran.push_back(3); }},
        {requestSavePreset, RequestPhase::begin, [&] { ran.push_back(4); }},
    };
    const struct
    {
        RequestEvent event;
        int row;
    } cases[] = {
        {{anyRequest, RequestPhase::stopped}, 0},
        {{requestGetTempo, RequestPhase::stopped}, 0},
        {{requestSavePreset, RequestPhase::end}, 1},
        {{requestSetParamDirect, RequestPhase::end}, 2},
        {{requestSetParam, RequestPhase::end}, 2},
        {{requestSavePreset, RequestPhase::begin}, 3}, // the first match wins
        {{requestSetParam, RequestPhase::begin}, -1},
        {{requestQueryBlockStates, RequestPhase::begin}, -1},
        {{anyRequest, RequestPhase::begin}, -1},
        {{requestLoadPreset, RequestPhase::end}, -1},
        {{requestXYClipboard, RequestPhase::pasteBegin}, -1},
        {{anyRequest, RequestPhase::none}, -1},
    };
    for (const auto& c : cases)
    {
        // Cleared before find(), so a handler run by find() would show as an extra entry beside
        // dispatch()'s own.
        ran.clear();
        EXPECT_EQ(table.find(c.event), c.row) << c.event.request << " " << (int) c.event.phase;
        EXPECT_EQ(table.dispatch(c.event), c.row >= 0);
        EXPECT_EQ(ran, c.row >= 0 ? std::vector<int>{c.row} : std::vector<int>{});
    }
}

namespace
{
// Writes its name into a log shared with the other listeners, which makes the order of calls
// visible, and keeps the last event. The log is held by reference and must outlive it.
struct EventLog : RequestEventListener
{
    EventLog(juce::String n, std::vector<juce::String>& l) : name(std::move(n)), log(l) {}
    void requestEvent(const RequestEvent& e) override
    {
        log.push_back(name);
        last = e;
        // Runs last, so a hook that removes this listener finds the entry and the event already
        // recorded.
        if (onEvent)
            onEvent();
    }
    juce::String name;
    std::vector<juce::String>& log;
    RequestEvent last;
    std::function<void()> onEvent;
};

struct ChangeLog : juce::ChangeListener
{
    ChangeLog(juce::String n, std::vector<juce::String>& l) : name(std::move(n)), log(l) {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override { log.push_back(name); }
    juce::String name;
    std::vector<juce::String>& log;
};
} // namespace

TEST(RequestEventListener, HearsInOneOrderWithTheChangeListenersNewestFirst)
{
    PresetManager manager(nullptr, nullptr, nullptr, nullptr);
    std::vector<juce::String> log;
    ChangeLog a("a", log), c("c", log);
    EventLog b("b", log), d("d", log);
    manager.addChangeListener(&a);
    manager.addRequestEventListener(&b);
    manager.addChangeListener(&c);
    manager.addRequestEventListener(&d);

    manager.postNotification(25, true, false);
    EXPECT_TRUE(log.empty()) << "nothing before the delivery";
    ASSERT_TRUE(manager.deliverNotification());
    // Added as a, b, c, d and called in reverse, though a and c use one listener interface and b
    // and d another.
    EXPECT_EQ(log, (std::vector<juce::String>{"d", "c", "b", "a"}));
    EXPECT_TRUE(b.last.is(requestSavePreset, RequestPhase::end));
    EXPECT_TRUE(b.last.busyChanged);
    EXPECT_FALSE(b.last.busy);

    log.clear();
    manager.removeRequestEventListener(&d);
    manager.removeChangeListener(&c);
    // Code 1 alone names no request; the fourth argument says whose run stopped.
    manager.postNotification(1, false, false, requestGetTempo);
    manager.deliverNotification();
    EXPECT_EQ(log, (std::vector<juce::String>{"b", "a"}));
    EXPECT_TRUE(b.last.is(requestGetTempo, RequestPhase::stopped));

    // The listeners are destroyed before the manager, having been declared after it, so they are
    // taken off first.
    manager.removeRequestEventListener(&b);
    manager.removeChangeListener(&a);
}

TEST(RequestEventListener, OneThatLeavesWhileHearingIsNotCalledAgain)
{
    PresetManager manager(nullptr, nullptr, nullptr, nullptr);
    std::vector<juce::String> log;
    EventLog first("first", log), second("second", log);
    manager.addRequestEventListener(&first);
    manager.addRequestEventListener(&second);
    // second was added last and hears first, so it leaves while the round is still going; first
    // must still get its call. The next round reaches first alone.
    second.onEvent = [&] { manager.removeRequestEventListener(&second); };
    manager.postNotification(8, true, true);
    manager.deliverNotification();
    manager.postNotification(9, true, false);
    manager.deliverNotification();
    EXPECT_EQ(log, (std::vector<juce::String>{"second", "first", "first"}));
    manager.removeRequestEventListener(&first);
}
