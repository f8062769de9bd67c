/*
 * Turns menu choices, keystrokes and search text into edits and selections on the bank grid. One
 * key table feeds both the popup menu and the key handler, and both end in performManageCommand,
 * which asks isManageCommandEnabled before it acts. The working copy, bank, takes edits through
 * apply, while traffic says whether the unit is being read or saved; until it is idle again,
 * commands are refused. Clearing goes through editOver, and a finished rename asks for the dump at
 * once. The last part follows the search field and the scan dialog, whose results switch the
 * controls off and on.
 */
#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/CommandIds.h"
#include "ui/MenuLayer.h"
#include "ui/MenuTables.h"

namespace
{
// The view's key table: the menu shows these keys beside its items.
struct CommandKey
{
    int commandId;
    int keyCode;
    int modifiers;
};

constexpr int cmd = juce::ModifierKeys::commandModifier;

// The rows for Return and Cmd+A only serve the menu text, as keyPressed passes over them. The
// modifier is Command on macOS and Ctrl elsewhere.
const CommandKey commandKeys[] = {
    {CommandId::manageCut, 'X', cmd},
    {CommandId::manageCopy, 'C', cmd},
    {CommandId::managePaste, 'V', cmd},
    {CommandId::manageClear, juce::KeyPress::backspaceKey, 0},
    {CommandId::manageRename, juce::KeyPress::F2Key, 0},
    {CommandId::manageImport, 'I', cmd},
    {CommandId::manageExport, 'E', cmd},
    {CommandId::manageLoad, juce::KeyPress::returnKey, 0},
    {CommandId::manageSelectAll, 'A', cmd},
    {CommandId::manageRevert, 'Z', cmd},
};

// A letter's key code may arrive in either case, so 'x' and 'X' both have to match the table's
// 'X'.
bool sameLetter(int a, int b)
{
    return juce::CharacterFunctions::toUpperCase((juce::juce_wchar) a) ==
           juce::CharacterFunctions::toUpperCase((juce::juce_wchar) b);
}
} // namespace

// Gives an invalid KeyPress for a command without a row, which showGridMenu tests before it writes
// a shortcut.
juce::KeyPress BankManagerListContent::keyForCommand(int commandId)
{
    for (const auto& k : commandKeys)
        if (k.commandId == commandId)
            return juce::KeyPress(k.keyCode, juce::ModifierKeys(k.modifiers), 0);
    return {};
}

// Greys the menu's items and is also the gate in performManageCommand, so a rule changed here
// holds for menu and keys alike.
bool BankManagerListContent::isManageCommandEnabled(int commandId) const
{
    // While the reader or a Save runs, the working copy is theirs.
    if (! traffic.isIdle())
        return false;
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    const int n = selected.size();
    // True for exactly one selected cell whose id is a slot number, from 0 to getSlotCount() - 1.
    // With none or several selected, the && stops before getFirst() is followed.
    const bool single = n == 1 && juce::isPositiveAndBelow(selected.getFirst()->getId(), bank.getSlotCount());
    switch (commandId)
    {
    case CommandId::manageSelectAll:
        return true;
    case CommandId::manageClear:
    case CommandId::manageCut:
    case CommandId::manageCopy:
    case CommandId::manageRevert:
        return n > 0;
    case CommandId::managePaste:
        // What is wrong with the selection or the clipboard is said in a box.
        return true;
    case CommandId::manageRename:
        return n == 1 && selected.getFirst()->getOptions().renameAllowed;
    case CommandId::manageLoad:
        // A location whose content was replaced in the working copy is not offered for loading.
        // The test of single has to come first, because getFirst() gives null for an empty
        // selection.
        return single && (bank.getFlags(selected.getFirst()->getId()) & PresetBankSlot::contentReplaced) == 0;
    case CommandId::manageImport:
    case CommandId::manageExport:
        return n > 0;
    default:
        return false;
    }
}

// Checks again even for a chosen menu item, since the traffic or the selection may have changed
// while the menu was open. Afterwards the focus goes back to the grid, except for rename.
void BankManagerListContent::performManageCommand(int commandId)
{
    if (! isManageCommandEnabled(commandId))
        return;
    switch (commandId)
    {
    case CommandId::manageSelectAll:
        grid.selectAllUsedCells();
        break;
    case CommandId::manageRename:
        // An open editor keeps the keyboard.
        renameSelected();
        return;
    case CommandId::manageClear:
        clearSelected();
        break;
    case CommandId::manageLoad:
        loadSelected();
        break;
    case CommandId::manageCut:
    case CommandId::manageCopy:
        // Cut and copy share this call; the flag is true for copy and false for cut.
        copySelected(commandId == CommandId::manageCopy);
        break;
    case CommandId::managePaste:
        paste();
        break;
    case CommandId::manageRevert:
        revertChanges(false);
        break;
    case CommandId::manageImport:
        importFile();
        break;
    case CommandId::manageExport:
        exportSelected();
        break;
    default:
        break;
    }
    grabGridFocus();
}

void BankManagerListContent::showGridMenu()
{
    juce::PopupMenu menu;
    // The end marker is the only thing that stops this loop, so the table must keep it as its last
    // row.
    for (const auto* row = ManagePopupTable; row->id != MenuMarker::end; ++row)
    {
        if (row->id == MenuMarker::separator)
        {
            menu.addSeparator();
            continue;
        }
        if (isMenuMarker(row->id))
            continue;
        juce::PopupMenu::Item item(menuText(row->name));
        item.setID(row->id).setEnabled(isManageCommandEnabled(row->id));
        const auto key = keyForCommand(row->id);
        if (key.isValid())
            item.shortcutKeyDescription = key.getTextDescription().trim();
        menu.addItem(std::move(item));
    }
    // The menu answers later through a callback, by which time the view may be gone; the weak
    // reference is then null. A result of 0 means that the menu was closed without a choice.
    juce::WeakReference<BankManagerListContent> self(this);
    menuLayer().show(menu, juce::PopupMenu::Options().withTargetComponent(&grid).withMousePosition(),
                     [self](int chosen)
                     {
                         if (self != nullptr && chosen != 0)
                             self->performManageCommand(chosen);
                     });
}

// Tries the fixed keys first and the table last. True tells JUCE that the key is used up, false
// lets it travel on.
bool BankManagerListContent::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (mods.isCommandDown() && sameLetter(code, 'S'))
    {
        if (! saidBusy("Nothing was saved"))
            save();
        return true;
    }
    if (code == juce::KeyPress::F3Key && ! mods.isCommandDown())
    {
        if (mods.isShiftDown())
        {
            searchField.cancelEditing();
            browserList.getSearchField().grabKeyboardFocus();
            browserList.getSearchClearButton().setVisible(false);
        }
        else
        {
            // Takes the focus out of the browser's field before this view's own editor opens.
            if (browserList.getSearchField().hasKeyboardFocus())
                grid.grabKeyboardFocus();
            searchField.showEditor();
            searchClearButton.setVisible(false);
        }
        return true;
    }
    // Has to come before the table loop, which compares only the command modifier: there
    // Cmd+Shift+Z would match the plain Z row and call revertChanges(false).
    if (mods.isCommandDown() && mods.isShiftDown() && sameLetter(code, 'Z'))
    {
        if (! saidBusy("Nothing was reverted"))
            revertChanges(true);
        return true;
    }
    // Forward delete clears as Backspace does.
    const int lookup = code == juce::KeyPress::deleteKey ? juce::KeyPress::backspaceKey : code;
    for (const auto& k : commandKeys)
    {
        // Return and Cmd+A are the grid's own; it has handled them first.
        if (k.commandId == CommandId::manageLoad || k.commandId == CommandId::manageSelectAll)
            continue;
        const bool letter = k.keyCode >= 'A' && k.keyCode <= 'Z';
        // Letters compare without regard to case, other keys by their exact code.
        if (letter ? ! sameLetter(lookup, k.keyCode) : lookup != k.keyCode)
            continue;
        // Only the command modifier must agree, so Shift+F2 still renames while Cmd+F2 does not.
        if (mods.isCommandDown() != ((k.modifiers & cmd) != 0))
            continue;
        // Refused while the unit is read or saved, with a word.
        if (k.commandId != CommandId::manageSelectAll && saidBusy("Nothing was changed"))
            return true;
        // Busy traffic is dealt with above, so this mostly concerns the selection: Backspace with
        // nothing selected is not used up.
        if (! isManageCommandEnabled(k.commandId))
            return false;
        performManageCommand(k.commandId);
        return true;
    }
    return false;
}

// Returns true when it has refused, so callers go on only after false. Their words open the
// sentence, as in "Nothing was saved: the unit is still being read or saved."
bool BankManagerListContent::saidBusy(const juce::String& nothingDone)
{
    if (traffic.isIdle())
        return false;
    showResult(nothingDone + ": the unit is still being read or saved. Try again once it has finished.");
    return true;
}

//==============================================================================
bool BankManagerListContent::renameSelected()
{
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.size() != 1)
        return false;
    auto* cell = selected.getFirst();
    auto& label = cell->getRenameLabel();
    // An editor already open is left alone, or the name typed so far would be overwritten. The
    // result is true even then, as it only says that exactly one cell was selected.
    if (cell->getOptions().renameAllowed && ! label.isBeingEdited())
    {
        label.setText(cell->getNameText(), juce::dontSendNotification);
        label.showEditor();
    }
    return true;
}

// Takes the new name from the cell and offers it to the working copy, which may refuse it.
void BankManagerListContent::renameDone()
{
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.size() != 1)
        return;
    auto* cell = selected.getFirst();
    const int location = cell->getId();
    if (! juce::isPositiveAndBelow(location, bank.getSlotCount()))
        return;
    if (! bank.apply(PresetBankEvent::Rename{location, cell->getNameText()}))
    {
        // Refused, the cell shows again the name the slot keeps.
        slotChanged(location);
        sayIfRefused(false);
        return;
    }

    // The dump is read now so a later copy or Save finds it held.
    Job job;
    job.sources.add(location);
    readFor(job);
}

void BankManagerListContent::clearSelected()
{
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    juce::Array<int> locations;
    for (auto* cell : selected)
        locations.add(cell->getId());
    // The closure holds its own copy of the locations, so the clear hits the cells chosen now even
    // if the selection changes before it runs.
    editOver(locations, [this, locations] { sayIfRefused(bool(bank.apply(PresetBankEvent::Clear{locations}))); });
}

//==============================================================================
void BankManagerListContent::search(const juce::String& text)
{
    const bool numbersToo = settings != nullptr && settings->searchNumberAndName;
    int matches = 0;
    ScrollableListCell* first = nullptr;
    for (int i = 0; i < bank.getSlotCount(); ++i)
    {
        auto* cell = grid.getCells()[i];
        if (cell == nullptr)
            continue;
        // Empty text matches nothing, so searching for it takes the marks off again.
        const bool match = text.isNotEmpty() && (cell->getNameText().containsIgnoreCase(text) ||
                                                 (numbersToo && cell->getNumberText().containsIgnoreCase(text)));
        const auto colour = match ? searchMatchColour : grid.getLook().nameColour;
        // The colour is compared too, so a cell also follows a change of the grid's own name
        // colour. Cells that stay as they are cost no repaint.
        if (match != cell->isMatched() || cell->getLook().nameColour != colour)
        {
            cell->setMatched(match);
            cell->look().nameColour = colour;
            cell->repaint();
        }
        if (match)
        {
            ++matches;
            if (first == nullptr)
                first = cell;
        }
    }
    if (text.isEmpty())
    {
        searchStatusText.clear();
        searchStatusShown = false;
    }
    else
    {
        // One match reads "1 matching item"; none reads "0 matching items" and is shown as well.
        searchStatusText = juce::String::formatted(matches == 1 ? "%d matching item" : "%d matching items", matches);
        searchStatusShown = true;
    }
    repaint(searchStatusArea);
    if (first != nullptr)
        grid.showCell(first);
}

// Empties the shown and the committed text, then searches for nothing to remove the marks and the
// status as well.
void BankManagerListContent::clearSearch()
{
    searchField.setText({});
    searchField.setCommittedText({});
    search({});
}

void BankManagerListContent::searchFieldChanged(QVSEffectParam::Event event)
{
    // The clear button is hidden once the field is selected. Other events bring it back and return
    // the focus to the grid, but only a commit searches anew, so any other way out leaves the
    // earlier marks.
    if (event == QVSEffectParam::eventSelected)
    {
        searchClearButton.setVisible(false);
        return;
    }
    if (event == QVSEffectParam::eventTextCommitted)
        search(searchField.getCommittedText());
    searchClearButton.setVisible(true);
    grabGridFocus();
}

//==============================================================================
void BankManagerListContent::listenToScanDialog()
{
    // A second call with the same dialog changes nothing, so the view is not registered twice. The
    // old dialog is only touched while it exists, as the held pointer turns null with it.
    if (listenedScanDialog.getComponent() == scanDialog)
        return;
    if (listenedScanDialog != nullptr)
        listenedScanDialog->removeResultListener(this);
    listenedScanDialog = scanDialog;
    if (scanDialog != nullptr)
        scanDialog->addResultListener(this);
}

void BankManagerListContent::scanResult(BrowserChooserDlg::Result result)
{
    // The pane takes the results itself; the view only keeps the user off
    // the grid while a scan runs.
    if (listenedScanDialog != nullptr && isVisible())
    {
        // Accepted or closed ends the lock; another result sets it only while a scan is running.
        // Drops on the disabled grid are then answered by refuseWhileDisabled.
        if (result == BrowserChooserDlg::resultAccepted || result == BrowserChooserDlg::resultClosed)
            setControlsEnabled(true);
        else if (listenedScanDialog->isScanning())
            setControlsEnabled(false);
    }
    grabGridFocus();
}
