/*
 * Turns a numeric text id into user-interface wording, taken from a language file when that holds
 * it and from built-in English otherwise. An id is looked up twice: once for the key under which
 * the language file stores the text, once for the English that stands in when the key is missing.
 * The constructor settles options and folder before it loads the file, and a change of language
 * loads another from the same folder. Language code, folder and options stay in the object, so
 * load() can run again without arguments. The language file is read here but not written.
 */
#include "model/UiTextTable.h"

#include "model/PropertiesFileSafety.h"

// Defines the storage behind the class's singleton access. JUCE creates the shared instance with
// no arguments, so the constructor's folder parameter has to keep a default value; the destructor
// does the matching clean-up.
JUCE_IMPLEMENT_SINGLETON(UiTextTable)

const CodeTextRow uiLanguageFiles[] = {
    {1, "english.laxml"},
    {-1, nullptr},
};

// When this table is used with uiTextEnglish, an id needs a row in both, since getText gives
// nothing if either lookup comes back empty. The rows are not in id order: 6 to 9 stand before 4
// and 5, so id 6 is at index 4 and id 4 at index 8, and an id must not be used as an index. Keys
// are compared with the names in the language file letter for letter, case included; a key changed
// only here no longer finds its translation and the English text appears instead. New rows go
// above the closing -1 row.
const CodeTextRow uiTextKeys[] = {
    {0, "PROMT_BYPASS_MODE_TITLE"},
    {1, "PROMPT_BYPASS_MODE_MODIFIER"},
    {2, "PROMPT_PRESET_MODIFIED"},
    {3, "PROMPT_GRID_MOVE"},
    {6, "PROMPT_YES"},
    {7, "PROMPT_NO"},
    {8, "PROMPT_OK"},
    {9, "PROMPT_COMMUNICATION_LOST"},
    {4, "PROMPT_REPLACE_PRESET_TITLE"},
    {5, "PROMPT_REPLACE_PRESET"},
    {10, "PROMPT_GLOBAL_BLOCK_DELETE_TITLE"},
    {11, "PROMPT_GLOBAL_BLOCK_DELETE"},
    {12, "PROMPT_BLOCKLIB_TITLE"},
    {13, "PROMPT_BLOCKLIB_ENTER_NAME"},
    {14, "PROMPT_BLOCKLIB_SAVE_UNIQUE_NAME"},
    {15, "PROMPT_BLOCKLIB_ERROR_LOGGED"},
    {16, "PROMPT_TITLE_IMPORT_PRESET"},
    {17, "PROMPT_TITLE_DROPDOWN_LARGE_LIST"},
    {18, "PROMPT_BTN_LABEL_FACTORY_CABS"},
    {19, "PROMPT_BTN_LABEL_USER_CABS"},
    {20, "PROMPT_FILE_IMPORT_TITLE"},
    {21, "PROMPT_FILE_IMPORT_TEMPLATE_TITLE"},
    {22, "PROMPT_FILE_IMPORT_CAB_IR_TITLE"},
    {23, "PROMPT_FILE_IMPORT_WARN_SYSTEM_BANK"},
    {24, "PROMPT_FILE_IMPORT_WARN_CAB_IR"},
    {25, "PROMPT_FILE_IMPORT_WARN_PRESET"},
    {26, "PROMPT_FILE_IMPORT_WARN_INVALID"},
    {27, "PROMPT_FILE_IMPORT_WARN_WRONG_MODEL"},
    {28, "PROMPT_MULTI_FILE_IMPORT_NOT_CAB_IR"},
    {29, "PROMPT_MULTI_FILE_IMPORT_NOT_PRESET"},
    {30, "PROMPT_FILE_EXPORT_TITLE"},
    {31, "PROMPT_FILE_EXPORT_TEMPLATE_TITLE"},
    {32, "PROMPT_ERROR_DSP_OVERLOAD"},
    {33, "PROMPT_ERROR_FX_NOT_ROUTABLE"},
    {34, "TOOLTIP_SNAPSHOT_SAVED"},
    {35, "TOOLTIP_PRESET_SAVED"},
    {36, "PREFS_DESC_REFRESH_CABNAMES"},
    {37, "PREFS_DESC_REFRESH_PRESETNAMES"},
    {38, "PREFS_DESC_REFRESH_BLOCKDEFS"},
    {39, "PREFS_TOOLTIP_REFRESHED_CABNAMES"},
    {40, "PREFS_TOOLTIP_REFRESHED_PRESETNAMES"},
    {41, "PREFS_TOOLTIP_REFRESHED_BLOCKDEFS"},
    {42, "PROMPT_CHOOSE_DIR_SNAPSHOT"},
    {43, "PROMPT_CHOOSE_DIR_BLOCKLIB"},
    {44, "PROMPT_CHOOSE_DIR_TEMPLATE"},
    {45, "PROMPT_MANAGER_TITLE"},
    {46, "PROMPT_MANAGER_INITIAL_WARNING"},
    {47, "PROMPT_MANAGER_WARN_PRESET_MOD"},
    {48, "PROMPT_MANAGER_WARN_CLOSE"},
    {49, "PROMPT_MANAGER_WARN_TOO_FEW_TARGETS"},
    {50, "PROMPT_MANAGER_WARN_TARGET_OVERLAPS"},
    {51, "PROMPT_MANAGER_WARN_TARGET_CANT_DRAGDROP"},
    {52, "PROMPT_MANAGER_SAVE"},
    {53, "PROMPT_MANAGER_NOTHING_TO_SAVE"},
    {54, "PROMPT_MANAGER_WARN_CLIPBOARD_TOO_FEW_TARGETS"},
    {55, "PROMPT_MANAGER_WARN_PASTE_SEL_COUNT"},
    {56, "PROMPT_MANAGER_PASTE_ONE_TO_MANY"},
    {57, "PROMPT_MANAGER_WARN_CAB_RENAME"},
    {58, "PROMPT_MANAGER_WARN_IMPORT"},
    {59, "PROMPT_MANAGER_WARN_WAIT_TIME"},
    {60, "PROMPT_MANAGER_WARN_UNDO_ALL"},
    {61, "PROMPT_MANAGER_STOP_SAVE_OPERATION"},
    {62, "PROMPT_MANAGER_STOP_QUERY_OPERATION"},
    {63, "PROMPT_MANAGER_RESYNC_PATCHNUM"},
    {64, "PROMPT_MANAGER_WARN_EXPORT"},
    {65, "PREFS_DESC_PROMPT_SUPPRESSION"},
    {66, "PREFS_CHECK_MANAGER_LOAD"},
    {67, "PREFS_CHECK_MANAGER_WAIT_TIME"},
    {68, "PREFS_CHECK_SHOW_TOOLTIPS"},
    {69, "PREFS_SEARCH_NUMBER_AND_NAME"},
    {70, "PREFS_CHECK_FOR_UPDATE"},
    {71, "PREFS_CHECK_AUTO_PAUSE_ON_RESYNC"},
    {72, "TITLEBAR_MANAGE_PRESET"},
    {73, "TITLEBAR_PRESET_BUNDLE_SAVE_CAB"},
    {74, "TITLEBAR_PRESET_BUNDLE_SAVE_PRESET"},
    {75, "TITLEBAR_PRESETS"},
    {76, "TITLEBAR_SAVE_TO_NEW_LOCATION"},
    {77, "PROMPT_PAUSE_COMM_BLOCK1"},
    {78, "PROMPT_PAUSE_COMM_BLOCK2"},
    {79, "PROMPT_PAUSE_COMM_WARN_MODE_DLG"},
    {80, "PROMPT_APP_EXIT_MANAGER_OPEN"},
    {81, "INFO_GRID_INSTRUCTIONS"},
    {82, "INFO_FOOTSWITCHES_INSTRUCTIONS"},
    {83, "INFO_CONTROLLERS_INSTRUCTIONS"},
    {84, "INFO_NOISEGATE_INSTRUCTIONS"},
    {85, "INFO_CONFIG_INSTRUCTIONS"},
    {86, "INFO_LOOPER_INSTRUCTIONS"},
    {87, "INFO_TITLE_FOOTSWITCHES"},
    {88, "INFO_TITLE_CONTROLLERS"},
    {89, "INFO_TITLE_NOISEGATE"},
    {90, "INFO_TITLE_CONFIG"},
    {91, "INFO_TITLE_LOOPER"},
    {92, "BROWSER_PRESET_TITLEBAR"},
    {93, "BROWSER_PRESET_DESCR"},
    {94, "BROWSER_CABS_TITLEBAR"},
    {95, "BROWSER_CABS_DESCR"},
    {96, "BROWSER_CHECK_RECURSIVE"},
    {97, "BROWSER_CHECK_BANK_FILES"},
    {98, "BROWSER_TITLE_SAVE_BANK"},
    {99, "BROWSER_WARN_BANK_SIZE"},
    {100, "BROWSER_HELP_TITLE_PRESETS"},
    {101, "BROWSER_HELP_TITLE_CABS"},
    {102, "BROWSER_HELP_PRESETS"},
    {103, "BROWSER_HELP_CABS"},
    {104, "FOOTSWITCH_PRESET_GRID_TITLE"},
    {105, "FOOTSWITCH_PRESET_GRID_INSTRUCTIONS"},
    {106, "FOOTSWITCH_GLOBAL_GRID_TITLE"},
    {107, "FOOTSWITCH_GLOBAL_GRID_INSTRUCTIONS"},
    {108, "FOOTSWITCH_FUNCTIONS_TITLE"},
    {109, "FOOTSWITCH_FUNCTIONS_INSTRUCTIONS"},
    {110, "FOOTSWITCH_MIDI_TITLE"},
    {111, "FOOTSWITCH_MIDI_INSTRUCTIONS"},
    {112, "FOOTSWITCH_RELAY_TITLE"},
    {113, "FOOTSWITCH_RELAY_INSTRUCTIONS"},
    {114, "TOOLTIP_BLOCK_DISABLED"},
    {115, "PRESET_FOOTSWITCHES_WARN_GLOBAL_MODE"},
    {-1, nullptr},
};

// The wording used when the language file has no value for a key, with the same ids in the same
// order as uiTextKeys. Marks in angle brackets, <number>, <name> and <name2> in row 5 and
// <QVSMODEL> in row 27, are plain text to getText, which hands them out unreplaced; a caller that
// fills them in depends on their exact spelling. Neighbouring literals are joined with nothing
// between them, so a blank at the end of a piece is part of the sentence. A \n is a line break in
// the shown text.
const CodeTextRow uiTextEnglish[] = {
    {0, "Bypass/Engage"},
    {1, "A modifier attached to BYPASS MODE is preventing you from manually engaging or bypassing this block.\n\nTo "
        "toggle the block, use the assigned controller, then choose \"Refresh Preset (F5)\" from the Preset menu to "
        "update KR5-Edit."},
    {2, "The preset has been modified. Would you like to save your changes?"},
    {3, "Moving an entire grid or row can cause block connections to be changed or removed. You may want to review "
        "your preset's structure before you continue with this operation."},
    {6, "Yes"},
    {7, "No"},
    {8, "OK"},
    {9, "Communication lost."},
    {4, "Confirm Save To"},
    {5, "Are you sure you want to replace preset (<number>) \"<name>\" with \"<name2>\"?"},
    {10, "Confirm Block Library Delete"},
    {11, "Deleting the block entry from the library will also delete the library file from disk.\nDo you want to "
         "continue?"},
    {12, "Block Library"},
    {13, "Please enter a new name."},
    {14, "The name you provided is already in use for this block type.\nPlease enter a new name."},
    {15, "Errors were encountered while reading the Block Library entries.\n\nPlease see the file "
         "\"block_library.log\" in the Block Library directory for a listing of errors."},
    {16, "Import : Select a Preset from the Bank file"},
    {17, "Select an entry from the list"},
    {18, "Factory"},
    {19, "User"},
    {20, "Import Preset"},
    {21, "New from Template"},
    {22, "Import User Cab"},
    {23, "Unable to import.\nThe selected file is a System Bank.\nPlease use Quorvin-Bot to update the System Bank."},
    {24, "Unable to import.\nThe selected file is a User Cab which is not supported by KR5."},
    {25, "Unable to import.\nThe selected file is a Preset.\nPlease use the KR5 Preset Manager, found in the Tools "
         "menu of the main KR5-Edit window."},
    {26, "Unable to import.\nThe selected file is not a valid preset file."},
    {27,
     "Unable to import.\nThe selected file contains data for the <QVSMODEL> and is not compatible with this firmware."},
    {28, "Unable to import.\nOne or more selected files are not User Cabs."},
    {29, "Unable to import.\nOne or more selected files are not Presets."},
    {30, "Export Preset"},
    {31, "Save as Template"},
    {32, "Unable to insert block.\nNot enough CPU available to place the specified effect."},
    {33, "Unable to insert block.\nSpecified effect is not a routable effect."},
    {34, "Snapshot saved."},
    {35, "Preset saved."},
    {36, "Select the Refresh button below to refresh the Cab names from the KR5."},
    {37, "Select the Refresh button below to refresh the preset names from the KR5."},
    {38, "Select the Refresh button below to refresh the Block Definition file from the KR5."},
    {39, "Cab names refreshed."},
    {40, "Preset names refreshed."},
    {41, "Block Definition file refreshed."},
    {42, "Please choose the directory where Snapshots will be stored."},
    {43, "Please choose the directory where Block Library entries will be stored."},
    {44, "Please choose the directory where Template Library entries will be stored."},
    {45, "KR5 Preset Manager"},
    {46, "The KR5 Preset Manager is reliable and robust, but there is always an inherent risk when working with live "
         "data.\n\nPlease make sure you have current Quorvin-Bot backups of all data before proceeding."},
    {47, "Warning: if you launch the KR5 Preset Manager your unsaved changes will be discarded.\n\nDo you wish to "
         "continue?"},
    {48, "Warning: if you close the KR5 Preset Manager your unsaved changes will be discarded.\n\nDo you want to close "
         "the KR5 Preset Manager?"},
    {49,
     "Unable to complete the drop operation.\nThe number of dragged items is greater than the available target items."},
    {50, "Unable to complete the drop operation.\nThe target overlaps with one or more dragged items."},
    {51, "Unable to complete the drop operation.\nThe target contains one or more items that can not be queried."},
    {52, "Are you sure you want to save the changes?\n\nWARNING!\nTo avoid data loss, do not operate the KR5 front "
         "panel or a connected foot controller/MIDI device during KR5 Preset Manager save operations."},
    {53, "Nothing to save."},
    {54, "Unable to complete the paste operation.\nThe number of items in the clipboard is greater than the available "
         "target items."},
    {55, "Please select only one item as the start of the Paste operation and try again."},
    {56, "Are you sure you want to paste the single clipboard item to each of the selected items?"},
    {57, "Unable to rename User Cab.\nThe cabinet data is either EMPTY or has been marked for deletion."},
    {58, "Unable to import file.\nThe selected file format is not supported."},
    {59, "Large KR5 Preset Manager operations increase waiting times.\n\nDo you wish to continue?"},
    {60, "Are you sure you want to undo all unsaved changes?"},
    {61, "KR5 Preset Manager save operation in progress.\nCanceling now will not undo any operations that have already "
         "been completed.\n\nDo you want to stop operations and close the KR5 Preset Manager now?"},
    {62, "The KR5 Preset Manager is querying the data necessary to complete the operation.\nNo changes are being made "
         "to the KR5 at this time.\n\nDo you want to stop operations and close the KR5 Preset Manager now?"},
    {63, "Warning: storing or changing presets from the KR5, the Brint 440, or MIDI while using KR5-Edit to Manage "
         "Presets can result in data loss.\n\nClick OK to close and reload the KR5 Preset Manager or click Cancel to "
         "proceed at your own risk."},
    {64, "There are unsaved modifications pending.\nAll modifications must be saved before exporting presets or cabs."},
    {65, "De-select the checkboxes below to hide the associated prompts."},
    {66, "Warn about making backups before launching the KR5 Preset Manager."},
    {67, "Warn before KR5 Preset Manager operations with more than 10 selected presets."},
    {68, "Show tooltips when the mouse hovers over buttons."},
    {69, "Search returns matches from number and name fields in picker windows."},
    {70, "Automatically check for a new version at startup."},
    {71, "Automatically pause the communications when an KR5 front-panel change is detected."},
    {72, "KR5 Preset Manager"},
    {73, "Preset-Cab Bundle : Select a User Cab location from the list"},
    {74, "Preset-Cab Bundle : Select a Preset location from the list"},
    {75, "Presets"},
    {76, "Save to New Preset Number"},
    {77, "Communications paused.\nClick to resume..."},
    {78, "Pausing allows you to operate the KR5 front panel or test a\nconnected Brint-440 without audio gaps, "
         "stutters or page flips.\nKR5-Edit will be refreshed when you resume."},
    {79, "Communications can only be paused from the KR5-Edit home screen."},
    {80, "Please close the KR5 Preset Manager before exiting the application."},
    {81, "Right/Ctrl-Click to insert/change FX. Click to select/edit. Double-Click to bypass/engage."},
    {82, "Use the controls below to configure footswitches for the KR5.\n\nThe Preset page is used to assign "
         "footswitches for the current Preset.\n\nThe Global page assigns footswitches for use on all presets.\n\nThe "
         "Function page assigns the F1 (Scene), F2 (Looper), and F3 (Tempo) footswitches.\n\nThe relays and MIDI "
         "messages of each Preset are set on the Config tab's \"Relays & MIDI\" and \"Scene MIDI\" pages."},
    {83, "Controllers are used as SOURCES in MODIFIERS.\nUse the pages and parameters below to program "
         "controllers.\n\nTo assign a CONTROLLER to a PARAMETER, first RIGHT- or CTRL-CLICK\nthe MODIFIER symbol  --  "
         "for the parameter you wish to control.\nThen, in the MODIFIER screen, set your desired SOURCE.\n\nSee your "
         "manual for how to assign a PEDAL or MIDI CC# to an External (EXT) Controller."},
    {84, "The Noise Gate is located directly after the instrument input (In [PRE]).\nEvery PRESET stores its own Noise "
         "Gate Settings.\n\nAdjust the Threshold upwards as the noise levels increase.\n\nMain Levels and L/R balance "
         "for OUT [PRE] and OUT [POST] can also be adjusted below from the Output page buttons.\n\nSet both outs to "
         "0.00 dB for unity gain."},
    {85, "Use the controls below to configure PRE/POST and SERIES PARALLEL.\n\nThe diagram shows your configuration as "
         "you build it.\n\nThe position of your AMP in the chain is shown as a red icon in the diagram.\nThe "
         "configuration remains the same for all scenes in your preset.\n\nPer-Scene options from the KR5 \"Config\" "
         "page are shown below on the\nMIDI CC, MIDI PC, Relay 1, and Relay 2 pages."},
    {86, "The KR5 features a Global Looper shared by all presets.\n\nThe Looper has dedicated hardware controls on the "
         "KR5.\n\nYou can also operate the looper using the on-screen controls shown below.\n\nControls are divided "
         "over LOOPER, TRIM, and LOCATION pages."},
    {87, "FOOTSWITCHES"},
    {88, "CONTROLLERS"},
    {89, "NOISEGATE / OUTPUT SETTINGS"},
    {90, "CONFIGURATION"},
    {91, "LOOPER"},
    {92, "BROWSE FOR PRESETS"},
    {93, "Choose a directory. KR5-Edit will automatically scan it for Presets."},
    {94, "BROWSE FOR CABS"},
    {95, "Choose a directory. KR5-Edit will automatically scan it for User Cabs."},
    {96, "Include sub-folders when scanning"},
    {97, "Include bank files when scanning"},
    {98, "Save As Bank"},
    {99, "Banks can contain up to 128 entries. Please delete from the browser all entries except those to be included "
         "in your bank."},
    {100, "Preset Audition Help"},
    {101, "Cab Audition Help"},
    {102, "Double clicking a preset in the browser pane automatically sends it to the KR5 for auditioning. Auditioned "
          "presets are sent to temporary memory. Nothing is stored when you audition.\n\nAuto-Audition allows you to "
          "single click or use the up/down arrows on your computer keyboard to make auditioning even easier -- "
          "especially with a guitar in your hands."},
    {103,
     "Double clicking a cab in the browser pane automatically sends it to the KR5 for auditioning. A cab is auditioned "
     "in a \"Scratchpad\" -- temporary memory designed exactly for this purpose.\n\n\"Audition To\" determines which "
     "Scratchpad will be used.\n\nAuto-Audition allows you to single click or use the up/down arrows on your computer "
     "keyboard to make auditioning even easier -- especially with a guitar in your hands."},
    {104, "PRESET FOOTSWITCHES"},
    {105,
     "CTRL-Click/Right Click the eight slots here to assign footswitches 1-8 for this preset.\n\nFootswitches marked "
     "GLOBAL can be managed from the Global page (at left).\n\nYou need to SAVE these changes to the current preset."},
    {106, "GLOBAL FOOTSWITCHES"},
    {107, "CTRL-Click/Right Click the eight slots here to assign global footswitches 1-8.\n\nYou must ALSO click the "
          "\"GLOBAL\" button for a given footswitch to become \"global\" across all presets.\n\nAny changes are saved "
          "automatically as you make them."},
    {108, "FUNCTION FOOTSWITCHES"},
    {109, "Use the dropdowns to assign functions globally to the F1 (SCENE), F2 (LOOPER), and F3 (TEMPO) "
          "switches.\n\nYou can assign two functions to each switch: one for when you TAP and one for when you PRESS & "
          "HOLD.\n\nAny changes are saved automatically as you make them."},
    {110, "MIDI FOOTSWITCHES"},
    {111, "Use these parameters to set up the per-Preset MIDI footswitch block.\n\nNote the MIDI block offers XY "
          "capability for twice the options on a single footswitch."},
    {112, "RELAY FOOTSWITCHES"},
    {113, "\"Relay On\" indicates the connection when the switch is engaged.\n\n\"Auto-Off\" relays momentarily toggle "
          "on and off when the footswitch is engaged.\n\nSetting \"Auto Trigger\" to \"On\" causes the switch to "
          "engage when a Preset/Scene is loaded. Use \"Auto Trigger\" with different XY settings if your amp requires "
          "this type of operation."},
    {114, "The KR5 has disabled this block due to excessive CPU usage."},
    {115, "You must disable Global mode before assigning a Per-Preset effect to this footswitch."},
    {-1, nullptr},
};

// An empty languageFolder asks for the program's own folder; a given one is used as it is, without
// a test that it exists. A wrong folder therefore raises no error: the language file is simply not
// found and the texts come out in English.
UiTextTable::UiTextTable(const juce::File& languageFolder) : folder(languageFolder)
{
    // load() gives PropertiesFile an explicit path, so the application name, folder name and
    // suffix in these options do not decide where the file is looked for. What matters for reading
    // is that key names keep their case and that no process lock is taken. The options must be
    // complete before load() runs, because PropertiesFile copies them and reads the file while it
    // is being constructed.
    options = programPropertiesOptions(".laxml");
    // The file lies beside the program, which is no place to write to.
    options.doNotSave = true;

    // A default-constructed File has an empty path, which serves here as the sign for "no folder
    // given".
    if (folder == juce::File())
    {
        // This is the folder of the running binary, not the working directory, so the result does
        // not depend on where the program was started from. On macOS the binary lies inside the
        // application bundle, and so does this folder. The working directory is used only if no
        // parent folder can be found.
        folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
        if (folder == juce::File())
            folder = juce::File::getCurrentWorkingDirectory();
    }
    // Comes last because load() uses both the options and the folder set above. From here on
    // languageFile points to an object, even if that object holds no values.
    load();
}

// Ends the life of either the shared instance or a table made directly with its own folder.
UiTextTable::~UiTextTable()
{
    // A PropertiesFile saves pending changes when it is destroyed; doNotSave keeps this one from
    // writing. The singleton pointer is then cleared only if it refers to this object, so
    // destroying a separately made table leaves the shared one in place.
    languageFile.reset();
    clearSingletonInstance();
}

// Opens the file for the current language and replaces the previous one. It reports nothing to the
// caller: a missing file passes the check and is read as empty, a refused one is replaced by an
// empty path, and both leave a table that answers in English. Since the whole file is read at this
// point, later edits on disk do not show until load() runs again.
void UiTextTable::load()
{
    // Language 1 has a row and gives "english.laxml". A code whose lookup yields an empty name
    // falls back to "default.laxml", so a translation can be supplied under that name without a
    // row in uiLanguageFiles.
    auto name = lookupCodeText(uiLanguageFiles, language);
    if (name.isEmpty())
        name = "default.laxml";
    // The name is joined to the folder chosen in the constructor, so a language file has to lie
    // directly in that folder. The check has to come before PropertiesFile is constructed, as the
    // constructor itself does the parsing.
    const auto file = folder.getChildFile(name);
    // A file that fails the check gives no values, so every text is English.
    languageFile =
        std::make_unique<juce::PropertiesFile>(isPropertiesFileSafeToRead(file) ? file : juce::File(), options);
}

// Switches the language for later getText calls. Strings fetched earlier are copies and keep their
// old wording, so whoever shows them has to ask again. The file object is replaced without a lock,
// so this must not run while another thread is in getText.
void UiTextTable::setLanguage(int32_t newLanguage)
{
    // Setting the current language again does no file access, which also means it cannot be used
    // to pick up a language file edited meanwhile.
    if (newLanguage == language)
        return;
    // The new code must be stored before load(), which reads it from the member to choose the file
    // name; the other way round, the old language would be loaded again.
    language = newLanguage;
    languageFile.reset();
    load();
}

// Writes out only when the id has both a key and an English text. Otherwise out keeps what the
// caller put in, so a string reused for several ids can still hold the previous text; preset or
// clear it to notice an unknown id. With uiTextKeys and uiTextEnglish in use, id 6 gives the
// file's value for PROMPT_YES, or "Yes" if the file has none.
void UiTextTable::getText(int32_t id, juce::String& out) const
{
    // Both tables are needed, as neither a key without English nor English without a key is enough
    // for an answer. The constructor does not assign them, so this guards a table object that has
    // none.
    if (keyTable == nullptr || defaultTextTable == nullptr)
        return;
    // The same id goes to both tables, which ties key and wording together by number and not by
    // position in the table.
    const auto key = lookupCodeText(keyTable, id);
    const auto fallback = lookupCodeText(defaultTextTable, id);
    // The English text is only the default for an absent key. A key that is present with an empty
    // value counts as found and gives an empty text, so an untranslated entry should be left out
    // of the language file, not left blank.
    if (key.isNotEmpty() && fallback.isNotEmpty() && languageFile != nullptr)
        out = languageFile->getValue(key, fallback);
}
