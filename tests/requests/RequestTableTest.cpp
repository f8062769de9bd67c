/*
 * Checks the static table that describes the requests: names, begin and end codes, step lists,
 * processing order and display flags. Each test that needs the table fills a fresh set of state
 * machines through fillRequestTable and reads the result by request id. The expected values are
 * written out by hand, so a change to the table has to be repeated here on purpose.
 */
#include "requests/PresetStateMachine.h"
#include "requests/RequestTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace
{
// Owns one state machine per request id. The pointers and the order list only borrow them, so
// neither may outlive this struct. The raw pointers stay valid while the vector grows, because
// growing moves the unique_ptrs and not the objects they hold.
struct FilledTable
{
    FilledTable()
    {
        for (int i = 0; i < requestCount; ++i)
        {
            owned.push_back(std::make_unique<PresetStateMachine>());
            pointers[i] = owned.back().get();
        }
        // Runs after the loop because the table is written into machines that must already exist
        // for each id.
        fillRequestTable(pointers, order);
    }

    const PresetStateMachine& operator[](int id) const { return *pointers[id]; }

    std::vector<std::unique_ptr<PresetStateMachine>> owned;
    PresetStateMachine* pointers[requestCount] = {};
    juce::Array<PresetStateMachine*> order;
};

// Copies the steps into a std::vector so that whole sequences, order included, can be compared
// with a literal list.
std::vector<int32_t> stepsOf(const PresetStateMachine& r)
{
    return std::vector<int32_t>(r.steps.begin(), r.steps.end());
}
} // namespace

TEST(RequestTable, StepNamesByKind)
{
    struct Case
    {
        int32_t kind;
        const char* name;
    };
    // 101 is the last kind with a name. 102 and the negative kinds must give an empty string and
    // not read outside the names.
    for (const auto& c : {Case{0, "begin communications"}, Case{1, "complete communications"},
                          Case{46, "block_paste_init"}, Case{55, "effect_param_dump"}, Case{88, "get_positon"},
                          Case{101, "layout_get_all"}, Case{102, ""}, Case{-1, ""}, Case{-2, ""}})
        EXPECT_EQ(getStepName(c.kind), juce::String(c.name)) << c.kind;

    for (int k = 0; k < stepKindCount; ++k)
        EXPECT_TRUE(getStepName(k).isNotEmpty()) << k;
}

TEST(RequestTable, EveryRequestHasItsNameCodesAndSteps)
{
    FilledTable t;
    std::set<juce::String> names;
    for (int id = 0; id < requestCount; ++id)
    {
        const auto& r = t[id];
        names.insert(r.name);
        // Codes come in pairs of an even begin and the odd number after it, for example 18 and 19
        // for Load Preset. With the end code limited to 127, the highest possible begin code is
        // 126.
        EXPECT_EQ(r.beginCode % 2, 0) << id;
        EXPECT_GE(r.beginCode, 2) << id;
        EXPECT_LE(r.endCode, 127) << id;
        EXPECT_EQ(r.endCode, r.beginCode + 1) << id;
        // The two arrays run in parallel: required[i] tells whether steps[i] has to succeed, so
        // their lengths must match.
        EXPECT_EQ(r.steps.size(), r.required.size()) << id;

        // These three have no steps in the filled table. They are left out of the first and last
        // step checks, because getFirst and getLast on an empty JUCE array return a default value
        // that would prove nothing.
        const bool builtAtRunTime =
            id == requestQueryEffectAllParams || id == requestXYClipboard || id == requestManagePreset;
        EXPECT_EQ(r.steps.isEmpty(), builtAtRunTime) << id;
        if (! builtAtRunTime)
        {
            EXPECT_EQ(r.steps.getFirst(), stepBegin) << id;
            EXPECT_EQ(r.steps.getLast(), stepComplete) << id;
        }
        for (int i = 0; i < r.steps.size(); ++i)
        {
            EXPECT_GE(r.steps[i], 0) << id;
            EXPECT_LT(r.steps[i], stepKindCount) << id;
            // Only two steps in the whole table are optional: the model query while reading the
            // device version, and the disconnect message itself.
            const bool optional = (id == requestQueryDeviceVersion && r.steps[i] == stepQueryDeviceModel) ||
                                  (id == requestEditorDisconnect && r.steps[i] == stepEditorDisconnect);
            EXPECT_EQ(r.required[i], ! optional) << id << " step " << i;
        }
    }
    // The set drops duplicates, so the sizes agree only if no two requests share a name.
    EXPECT_EQ(names.size(), (size_t) requestCount);
    EXPECT_EQ(t[requestLoadPreset].name, "Load Preset");
    EXPECT_EQ(t[requestKr5GetLayout].name, "Kr5 Get Layout");
}

TEST(RequestTable, CodePairsAreSharedOnlyWhereIntended)
{
    FilledTable t;
    // Ids are added in rising order, so the lists below must name theirs in that order too, as
    // vectors compare element by element.
    std::map<int, std::vector<int>> byCode;
    for (int id = 0; id < requestCount; ++id)
        byCode[t[id].beginCode].push_back(id);

    const std::map<int, std::vector<int>> shared = {
        {40, {requestBlockConnect, requestInsertAndConnect}},
        {64, {requestSetParam, requestSetParamDirect}},
        {68, {requestQueryEffectGraph, requestQueryEffectGraphIndex}},
        {70, {requestScenePaste, requestScenePasteAll}},
        {74, {requestSceneBlockBypass, requestSceneBlockSetXY}},
        {86, {requestSetModifier, requestSetModifierDirect}},
    };
    // Catches sharing that is not listed. The second loop works the other way and catches a listed
    // pair that no longer shares its code or has gained a member.
    for (const auto& [code, ids] : byCode)
    {
        if (ids.size() > 1)
        {
            EXPECT_EQ(shared.count(code), 1u) << code;
        }
    }
    for (const auto& [code, ids] : shared)
        EXPECT_EQ(byCode[code], ids) << code;
}

TEST(RequestTable, ConnectSequenceRequests)
{
    FilledTable t;
    EXPECT_EQ(stepsOf(t[requestQueryDeviceVersion]),
              (std::vector<int32_t>{stepBegin, stepQueryDeviceModel, stepQueryDeviceVersion, stepComplete}));
    EXPECT_EQ(t[requestQueryDeviceVersion].beginCode, 8);
    EXPECT_EQ(stepsOf(t[requestInitialization]),
              (std::vector<int32_t>{stepBegin, stepGetAllPatchNames, stepGetCurrentPatchNum, stepGetCurrentSceneNum,
                                    stepConfigMidiChannel, stepConfigDisplayOffset, stepComplete}));
    EXPECT_EQ(t[requestInitialization].beginCode, 10);
    EXPECT_EQ(stepsOf(t[requestLoadPreset]),
              (std::vector<int32_t>{stepBegin, stepPresetQueryStates, stepPresetQueryGrid, stepPresetQueryCpuUsage,
                                    stepPresetQueryFlags, stepPresetQueryName, stepQueryTempo, stepQueryTempoToUse,
                                    stepSceneGetParameters, stepSetParams, stepModifierQueryAllIds, stepLayoutGetAll,
                                    stepSetFsgrid, stepComplete}));
    EXPECT_EQ(t[requestLoadPreset].beginCode, 18);
    EXPECT_EQ(stepsOf(t[requestSetParam]), (std::vector<int32_t>{stepBegin, stepSetParam, stepPresetQueryFlags,
                                                                 stepPresetQueryCpuUsage, stepComplete}));
    // Only the length of this long sequence is pinned down, not the order of its steps.
    EXPECT_EQ(t[requestSceneSwap].steps.size(), 25);
}

TEST(RequestTable, ProcessingOrderIsAPermutationMatchingEachPlace)
{
    FilledTable t;
    // Having requestCount entries that are all different means that each machine appears exactly
    // once. A wrong length stops the test here, before the entries are looked up by position.
    ASSERT_EQ(t.order.size(), requestCount);
    std::set<const PresetStateMachine*> seen(t.order.begin(), t.order.end());
    EXPECT_EQ(seen.size(), (size_t) requestCount);

    // Positions in the definitions count from 1 and the array from 0. A position outside the array
    // gives a null pointer from JUCE, which fails the comparison instead of reading past the end.
    for (const auto& d : getRequestDefinitions())
        EXPECT_EQ(t.order[d.orderPosition - 1], t.pointers[d.id]) << d.name;

    const RequestId firstFour[] = {requestMuteOutputs, requestEditorDisconnect, requestQueryDeviceVersion,
                                   requestInitialization};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.order[i], t.pointers[firstFour[i]]);
    // Set Param Direct runs before Set Param, Load Preset after Initialization.
    EXPECT_LT(t.order.indexOf(t.pointers[requestSetParamDirect]), t.order.indexOf(t.pointers[requestSetParam]));
    // indexOf returns -1 for a missing entry, which would pass on the left side, so this
    // comparison relies on the permutation checks above.
    EXPECT_LT(t.order.indexOf(t.pointers[requestInitialization]), t.order.indexOf(t.pointers[requestLoadPreset]));
}

TEST(RequestTable, DisplayFlagsAndFixedNames)
{
    FilledTable t;
    // The requests that run without a progress display or a busy cursor. The effect subset query
    // lies in between: it shows progress but leaves the cursor alone.
    const std::set<int> quiet = {requestBypassBlock,           requestBypassAllBlocks, requestSetParam,
                                 requestSetMultipleParams,     requestSetParamDirect,  requestQueryEffectGraph,
                                 requestQueryEffectGraphIndex, requestSetModifier,     requestSetModifierDirect};
    for (int id = 0; id < requestCount; ++id)
    {
        const auto& r = t[id];
        EXPECT_EQ(r.showProgress, quiet.count(id) == 0) << id;
        EXPECT_EQ(r.busyCursor, quiet.count(id) == 0 && id != requestQueryEffectSubsetParams) << id;
        EXPECT_TRUE(r.reportTimeOut) << id;
        EXPECT_EQ(r.progressDelayMs, 125) << id;
        EXPECT_EQ(r.progressText, "Please wait... Communicating") << id;
    }
    EXPECT_EQ(t[requestClearPreset].newName, "");
    EXPECT_EQ(t[requestInitializePreset].newName, "INIT");
}
