/*
 * Gives each command a fixed number and packs a number with a 16-bit argument into one command
 * word. withArgument builds the word, and commandOf and argumentOf take it apart again. This works
 * as long as every id fits in bits 0-15, so a new one must stay at or below 65535. The scene
 * helpers compute ids by offset, which ties them to unbroken runs of values in the enum.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Every command the menus, keys and buttons reach, by what it does. The values
// are the ones the key mappings and menus have always carried: a user's saved
// key mappings name them.
namespace CommandId
{
// The fixed underlying type makes it valid to cast a number without an enumerator, such as 1110,
// to Id.
enum Id : int32_t
{
    // Zero is no command: it is a new CommandRow's id and marks the end row of a key table, so no
    // real command may use it.
    none = 0,

    saveSnapshot = 1000,
    importPreset = 1001,
    exportPreset = 1002,
    newFromTemplate = 1003,
    saveAsTemplate = 1004,

    clearPreset = 1100,
    initializePreset = 1101,
    saveAsLibraryBlocks = 1102,
    refreshPreset = 1104,
    revertPreset = 1105,
    renamePreset = 1108,
    // Scenes 2 to 7 have no enumerator but own 1110 to 1115; a new command must not take these
    // values.
    selectScene1 = 1109,
    selectScene8 = 1116,
    showPresetList = 1117,
    savePreset = 1118,
    saveToNewPresetNumber = 1119,
    usePresetTempo = 1120,
    useGlobalTempo = 1121,
    goToPreset = 1122,
    nextPreset = 1123,
    previousPreset = 1124,

    cutBlock = 1200,
    copyBlock = 1201,
    pasteBlock = 1202,
    deleteBlock = 1203,
    resetBlock = 1204,
    disconnectAll = 1205,
    bypassEngageBlock = 1206,
    toggleXY = 1207,
    resetEffectType = 1208,
    bypassInAllScenes = 1214,
    engageInAllScenes = 1215,
    setXInAllScenes = 1216,
    setYInAllScenes = 1217,
    nextPage = 1218,
    previousPage = 1219,

    showBot = 1300,
    showTuner = 1301,
    presetManager = 1302,
    exportPresetList = 1304,
    openExchange = 1310,
    sysExFileInformation = 1316,

    preferences = 1400,
    fullScreen = 1401,
    normalSize = 1402,
    pauseCommunications = 1404,
    refreshAfterNewFirmware = 1405,

    focusGrid = 1500,

    copyScene = 1600,
    pasteScene = 1601,
    pasteSceneToAll = 1602,
    // The same holds here: 1604 to 1609 belong to scenes 2 to 7.
    swapWithScene1 = 1603,
    swapWithScene8 = 1610,
    bypassAllBlocks = 1611,

    saveLibraryBlock = 1700,
    saveLibraryBlockAs = 1701,
    renameLibraryBlock = 1702,
    deleteLibraryBlock = 1703,
    showLibraryFolder = 1704,

    copyXToY = 1800,
    copyYToX = 1801,
    swapXY = 1802,
    copyXToClipboard = 1803,
    copyYToClipboard = 1804,
    pasteClipboardToX = 1805,
    pasteClipboardToY = 1806,

    showSnapshotFolder = 1900,
    clearSnapshotList = 1901,

    // These four carry an argument in the upper 16 bits (withArgument).
    insertBlock = 2000,
    moveBlock = 2001,
    insertLibraryBlock = 2002,
    loadSnapshot = 2003,

    manageSelectAll = 2100,
    manageRename = 2101,
    manageClear = 2102,
    manageCopy = 2103,
    managePaste = 2104,
    manageCut = 2105,
    manageLoad = 2106,
    manageImport = 2107,
    manageExport = 2108,
    manageRevert = 2109,

    toggleBrowser = 2200,
    browserOpenDirectory = 2201,
    browserOpenBank = 2202,
    browserSaveBank = 2203,
    browserSelectAll = 2204,
    browserSelectNone = 2205,
    browserSelectInverse = 2206,
    browserMarkFavorites = 2207,
    browserUnmarkFavorites = 2208,
    browserToggleFavorites = 2209,
    browserClearFavorites = 2210,
    browserShowOnlyFavorites = 2211,
    browserAutoAudition = 2212,
    browserAudition = 2213,
    browserAuditionHelp = 2214,
    browserClearSelected = 2215,
    browserClearAll = 2216,
    browserSortByName = 2221,
    browserSortByOrderAdded = 2222,
    browserShowInFolder = 2224,
    browserSortByDate = 2230,

    checkForUpdates = 2300,
    about = 2301,
    releaseNotes = 2302,
};

// Must match the length of both runs: 1109 to 1116 and 1603 to 1610 are eight ids each.
constexpr int sceneCount = 8;

// Scene i (0-7) of the scene-select and scene-swap runs.
constexpr Id selectSceneCommand(int scene)
{
    // The index isn't checked. Scene 7 gives 1116, while 8 would give 1117, which is
    // showPresetList.
    return (Id) (selectScene1 + scene);
}
constexpr Id swapSceneCommand(int scene)
{
    // Scene 7 gives 1610; one more would be bypassAllBlocks.
    return (Id) (swapWithScene1 + scene);
}
// A command word: the command in bits 0-15, its argument in bits 16-31.
constexpr juce::CommandID withArgument(Id id, uint32_t argument)
{
    // insertBlock with argument 3 gives 3 * 65536 + 2000 = 198608. Argument bits above the lower
    // 16 are shifted out and lost.
    return (juce::CommandID)((argument << 16) | (uint32_t) id);
}
constexpr int32_t commandOf(juce::CommandID word)
{
    // 198608 gives back 2000; a plain id without an argument comes back unchanged.
    return (int32_t) ((uint32_t) word & 0xFFFF);
}
constexpr uint16_t argumentOf(juce::CommandID word)
{
    // The word is made unsigned before the shift: an argument from 0x8000 up makes the signed word
    // negative, and its sign must not be shifted in.
    return (uint16_t) ((uint32_t) word >> 16);
}
} // namespace CommandId
