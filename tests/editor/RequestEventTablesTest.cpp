// The panes once read the engine's numeric codes; their event tables must
// answer exactly as the old rules did. The old rules are kept here, with
// their numbers, as the reference: each returns the table row that must run
// for a code, or -1.
#include "GridRig.h"

#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
bool in(int32_t code, std::initializer_list<int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Every event a code may be delivered as: a shared code as each of its
// requests, the stop code naming any request or none.
std::vector<RequestEvent> eventsOf(int32_t code)
{
    std::vector<RequestEvent> out;
    // The loop runs up to and including requestCount, one past the last request, which is the
    // event that names no request.
    if (code == 1)
    {
        for (int id = 0; id <= requestCount; ++id)
            out.push_back({(RequestId) id, RequestPhase::stopped});
        return out;
    }
    // An end code is its begin code plus one, so clearing the lowest bit finds the request for
    // either: 27 & ~1 is 26, and 26 stays 26. Several requests may share a begin code, and each
    // adds an event. Codes 80 and 81 belong to the paste run and skip the search.
    if (code > 1 && code != 80 && code != 81)
        for (int id = 0; id < requestCount; ++id)
            if (beginCodeOf((RequestId) id) == (code & ~1))
                out.push_back(requestEventFromCode(code, false, false, (RequestId) id));
    // Codes that match no request, among them 0, 80 and 81, still give one event, so no code goes
    // unchecked.
    if (out.empty())
        out.push_back(requestEventFromCode(code, false, false));
    return out;
}

// Runs every code from 0 to 200 through both the table and the old rule. The rules name codes from
// 1 to 123, so 0 and 124 to 200 check that the table answers -1 outside that range. A shared code
// must give the same row for each request behind it.
template <typename OldRule> void expectSameAnswers(const RequestEventTable& table, OldRule oldRow)
{
    for (int32_t code = 0; code <= 200; ++code)
        for (const auto& e : eventsOf(code))
            EXPECT_EQ(table.find(e), oldRow(code))
                << "code " << code << " as request " << (int) e.request << " phase " << (int) e.phase;
}

// The listed codes above the begin test are all odd, so an even code falls through to it. There,
// 20 gives row 13 and 80 gives row 14, while 12 is left out of the range and gives -1. An odd code
// without a row, such as 13, passes the begin test and ends at -1 as well.
int oldStripRow(int32_t code)
{
    if (code < 1 || code > 123)
        return -1;
    if (code == 1)
        return 0;
    if (in(code, {3, 5, 27, 29, 31, 37, 39, 41, 49, 51, 53, 55, 57, 59, 75, 79, 83, 85, 99, 107, 111, 113, 121, 123}))
        return 1;
    if (in(code, {7, 19, 21, 23, 33, 35, 43, 45, 47, 61, 63, 71, 73, 77}))
        return 2;
    if (in(code, {9, 115}))
        return 3;
    if (code == 11)
        return 4;
    if (in(code, {15, 17}))
        return 5;
    if (code == 25)
        return 6;
    if (in(code, {65, 105}))
        return 7;
    if (in(code, {89, 91}))
        return 8;
    if (code == 95)
        return 9;
    if (code == 97)
        return 10;
    if (code == 101)
        return 11;
    if (code == 103)
        return 12;
    // Even codes are begins and odd ones ends. The begins that leave the strip alone are 12, 64,
    // 66, 68, 86, 92, 104, 108, 116 and 118.
    const bool begin = code % 2 == 0;
    const bool disables = begin && ((code >= 2 && code <= 62 && code != 12) || (code >= 70 && code <= 84) ||
                                    code == 88 || code == 90 || (code >= 94 && code <= 102) || code == 106 ||
                                    code == 110 || code == 112 || code == 114 || code == 120 || code == 122);
    if (disables)
        return code == 80 ? 14 : 13; // the paste run's begin has its own row
    // The paste run's end gives the controls back: the old rule left the strip
    // disabled after it.
    if (code == 81)
        return 15;
    return -1;
}

// No code stands in two of these lists, so the order of the tests does not matter. The rows are
// the grid's own and cannot be carried over from the strip: code 14 gives -1 here and 13 there,
// and the paste run's 80 and 81 give rows 2 and 7 here, 14 and 15 there.
int oldGridRow(int32_t code)
{
    if (code == 1)
        return 0;
    if (in(code, {2,  4,  6,  8,  10, 18, 22, 24, 26, 28, 30, 32, 34, 36,  38,  42,  46,  48,  52,  54,  56, 58,
                  60, 70, 72, 74, 76, 78, 82, 84, 88, 90, 94, 96, 98, 100, 102, 106, 110, 112, 114, 120, 122}))
        return 1;
    if (code == 80)
        return 2;
    if (in(code, {20, 40, 44, 50}))
        return 3;
    if (in(code, {3, 5, 23, 75}))
        return 4;
    if (in(code, {9, 115, 121, 123}))
        return 5;
    if (in(code, {7, 25, 27, 29, 31, 49, 53, 55, 57, 61, 79, 83, 85, 89, 91, 95, 97, 99, 101, 103, 107, 111, 113}))
        return 6;
    if (code == 81)
        return 7;
    if (code == 11)
        return 8;
    if (in(code, {19, 33, 35, 37, 39, 41, 43, 47, 51}))
        return 9;
    if (in(code, {45, 71, 73}))
        return 10;
    if (in(code, {21, 59}))
        return 11;
    if (in(code, {65, 67}))
        return 12;
    if (code == 77)
        return 13;
    if (code == 105)
        return 14;
    return -1;
}

// The paste run's codes 80 and 81 have no row here and end at -1, unlike in the strip and the
// grid. Code 20 is missing from the list of begins because it has row 6 to itself.
int oldEffectPageRow(int32_t code)
{
    if (code == 1)
        return 0;
    if (code < 2 || code > 123)
        return -1;
    if (in(code, {2,  4,  6,  8,  10, 18, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40,  42,  44,  46,  48,  50,  52,  54,
                  56, 58, 60, 70, 72, 74, 76, 78, 82, 84, 88, 90, 94, 96, 98, 100, 102, 106, 110, 112, 114, 120, 122}))
        return 1;
    if (in(code, {3,  5,  9,  25, 31, 33, 35,  37,  39,  41,  43,  45,  47,  49,
                  75, 79, 91, 95, 97, 99, 101, 103, 107, 111, 113, 115, 121, 123}))
        return 2;
    // Pairs each remaining code, or group of codes, with its row: 51 shares row 8 with 23, and 69
    // gives row 17. The lists do not overlap, so the first match is the sole match.
    const struct
    {
        std::initializer_list<int32_t> codes;
        int row;
    } cases[] = {{{7}, 3},   {{11}, 4},      {{19}, 5},  {{20}, 6},  {{21}, 7},      {{23, 51}, 8},   {{27, 29}, 9},
                 {{53}, 10}, {{55}, 11},     {{57}, 12}, {{59}, 13}, {{61, 77}, 14}, {{63}, 15},      {{65}, 16},
                 {{69}, 17}, {{71, 73}, 18}, {{83}, 19}, {{85}, 20}, {{89}, 21},     {{117, 119}, 22}};
    for (const auto& c : cases)
        if (in(code, c.codes))
            return c.row;
    return -1;
}
} // namespace

TEST(RequestEventTables, TheStripAnswersEveryCodeAsItsNumericRulesDid)
{
    // A strip made without a skin or a manager is enough, since its event table is all that is
    // read.
    ControlUnitContent strip;
    expectSameAnswers(strip.getRequestEventTable(), oldStripRow);
}

TEST(RequestEventTables, TheGridAnswersEveryCodeAsItsNumericRulesDid)
{
    GridParts parts;
    Kr5EffectManager effects;
    PresetManager manager{nullptr, &effects, nullptr, nullptr};
    auto grid = parts.makePane(manager, effects);
    expectSameAnswers(grid->getRequestEventTable(), oldGridRow);
    // Locals are destroyed in reverse order, so the grid goes before the manager. It is taken off
    // the listeners while both are alive, which keeps the manager from holding a pointer to a dead
    // pane.
    manager.removeRequestEventListener(grid.get());
}

TEST(RequestEventTables, TheEffectPageAnswersEveryCodeAsItsNumericRulesDid)
{
    EffectEditorContent page;
    expectSameAnswers(page.getRequestEventTable(), oldEffectPageRow);
}
