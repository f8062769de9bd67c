/*
 * A modal file box that lists one folder and ends with a chosen path or none. showFolder() is the
 * hub: it reads the folder into entries, which row numbers index, and refreshes the path field,
 * the note and the button. Clicks, typed paths and Return lead either back to showFolder() or on
 * to finish(), which stores the answer. The action button's enabled state is also the gate for
 * act(), so updateAction() has to follow a change of selection or name.
 */
#include "ui/FileBox.h"

#include "model/FolderListing.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Shown = juce::DirectoryContentsDisplayComponent;

constexpr int rowHeight = 22;
constexpr int lineHeight = 24;
constexpr int gap = 6;

juce::String skippedNote(int skipped)
{
    if (skipped == 0)
        return {};
    return juce::String(skipped) + (skipped == 1 ? " name" : " names") + " could not be shown: not valid UTF-8";
}

// A path below folder, taken as written: the framework's child lookup reads a
// leading "~" as a home folder, "~name" as another user's.
juce::File below(const juce::File& folder, const juce::String& relative)
{
    // The root already ends in a slash and gets no second one. With "/home" and "~x" the result is
    // "/home/~x": as the whole path starts with a slash, the "~" has no special meaning.
    auto base = folder.getFullPathName();
    if (! base.endsWithChar('/'))
        base << '/';
    return juce::File(base + relative);
}
} // namespace

// The widgets of the box and the model of its list. It keeps no listing of its own: rows are read
// from box.entries, and what the user does is passed on to the box.
class FileBox::Content : public juce::Component, private juce::ListBoxModel
{
public:
    Content(FileBox& b, const juce::String& t, const juce::String& actionText)
        : box(b), title(t), upButton("Up"), actionButton(actionText), cancelButton("Cancel")
    {
        for (auto* c :
             std::initializer_list<juce::Component*>{&upButton, &pathBox, &list, &actionButton, &cancelButton})
            addAndMakeVisible(c);
        addChildComponent(nameBox);
        // Return is the box's, never a button's that happens to have the focus.
        for (auto* b : {&upButton, &actionButton, &cancelButton})
            b->setWantsKeyboardFocus(false);
        // What the keyboard goes to first, also when the window is given
        // the focus again.
        nameBox.setExplicitFocusOrder(1);
        list.setExplicitFocusOrder(2);
        pathBox.setExplicitFocusOrder(3);
        // Layout and painting both go by this visibility, so the name row takes up no space in the
        // other modes.
        nameBox.setVisible(box.mode == Mode::saveFile);
        list.setModel(this);
        list.setRowHeight(rowHeight);
        list.setOutlineThickness(1);
        for (auto* editor : {&pathBox, &nameBox})
        {
            editor->setSelectAllWhenFocused(editor == &pathBox);
            // A text field consumes Escape and Return itself, so the box's keyPressed() does not
            // see them while one has the focus.
            editor->onEscapeKey = [this] { box.closeButtonPressed(); };
        }
        pathBox.onReturnKey = [this] { box.typedPath(); };
        nameBox.onReturnKey = [this] { box.act(); };
        nameBox.onTextChange = [this] { box.updateAction(); };
        upButton.onClick = [this] { box.showFolder(box.folder.getParentDirectory()); };
        actionButton.onClick = [this] { box.act(); };
        cancelButton.onClick = [this] { box.closeButtonPressed(); };
    }

    // The list is a member and outlives this body, so it lets go of its model while the model is
    // still whole.
    ~Content() override { list.setModel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        header.draw(g, getLocalBounds().reduced(gap).removeFromTop((int) header.getHeight()).toFloat());
        const auto text = findColour(Shown::textColourId);
        g.setFont(13.0f);
        g.setColour(text);
        g.drawFittedText(box.note, noteArea, juce::Justification::centredLeft, 1);
        if (nameBox.isVisible())
            g.drawText("File name:", nameLabelArea, juce::Justification::centredRight);
    }

    void resized() override
    {
        // Measured first, because everything below is placed under the header's height. paint()
        // draws this same layout.
        header.createLayout(getLookAndFeel().createFileChooserHeaderText(title, {}), (float) getWidth() - 2 * gap);
        auto area = getLocalBounds().reduced(gap * 2, 0);
        area.removeFromTop(juce::roundToInt(header.getHeight()) + 2 * gap);

        // A strip 46 high, less 10 above and below, leaves 26 for the buttons. They are cut from
        // the right, so the action button comes outermost.
        auto buttons = area.removeFromBottom(26 + 20).reduced(4, 10);
        actionButton.changeWidthToFitText(26);
        actionButton.setBounds(buttons.removeFromRight(juce::jmax(80, actionButton.getWidth() + 16)));
        buttons.removeFromRight(16);
        cancelButton.changeWidthToFitText(26);
        cancelButton.setBounds(buttons.removeFromRight(juce::jmax(80, cancelButton.getWidth() + 16)));

        if (nameBox.isVisible())
        {
            auto line = area.removeFromBottom(lineHeight);
            nameLabelArea = line.removeFromLeft(80);
            line.removeFromLeft(gap);
            nameBox.setBounds(line);
            area.removeFromBottom(gap);
        }
        // Cut after the name row, so the note sits just above it. The list gets whatever remains
        // at the end.
        noteArea = area.removeFromBottom(lineHeight).withTrimmedLeft(4);

        auto top = area.removeFromTop(lineHeight);
        upButton.setBounds(top.removeFromLeft(56));
        top.removeFromLeft(gap);
        pathBox.setBounds(top);
        area.removeFromTop(gap);
        list.setBounds(area);
    }

    FileBox& box;
    juce::String title;
    juce::TextLayout header;
    juce::TextButton upButton;
    juce::TextEditor pathBox, nameBox;
    juce::ListBox list;
    juce::TextButton actionButton, cancelButton;
    juce::Rectangle<int> noteArea, nameLabelArea;

private:
    int getNumRows() override { return (int) box.entries.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A list box may ask for rows past the end of its model, to paint the empty space below.
        if (row < 0 || row >= (int) box.entries.size())
            return;
        const auto& entry = box.entries[(size_t) row];
        if (selected)
            g.fillAll(list.findColour(Shown::highlightColourId));
        const int x = 32;
        auto& look = getLookAndFeel();
        if (const auto* icon = entry.folder ? look.getDefaultFolderImage() : look.getDefaultDocumentFileImage())
            icon->drawWithin(g, juce::Rectangle<float>(2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        const auto text = list.findColour(selected ? Shown::highlightedTextColourId : Shown::textColourId);
        g.setColour(text);
        g.setFont((float) height * 0.62f);
        // In a row 600 wide the name ends at 372, the size gets 444 - 372 - 8 = 64 and the date
        // 148 from 444 on. At 450 or less, and for folders, the name has the whole row.
        const bool details = width > 450 && ! entry.folder;
        const int sizeX = details ? juce::roundToInt((float) width * 0.62f) : width - 4;
        g.drawFittedText(entry.name, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
        if (! details)
            return;
        const int dateX = juce::roundToInt((float) width * 0.74f);
        g.setFont((float) height * 0.5f);
        g.setColour(text.withMultipliedAlpha(0.7f));
        // Size and date are asked of the disk at each painting, not kept in the entry.
        g.drawFittedText(juce::File::descriptionOfSizeInBytes(entry.file.getSize()), sizeX, 0, dateX - sizeX - 8,
                         height, juce::Justification::centredRight, 1);
        g.drawFittedText(entry.file.getLastModificationTime().toString(true, true, false), dateX, 0, width - 8 - dateX,
                         height, juce::Justification::centredRight, 1);
    }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { box.rowChosen(row); }
    void returnKeyPressed(int row) override { box.rowChosen(row); }
    void selectedRowsChanged(int) override { box.selectionChanged(); }
};

FileBox::FileBox(const juce::String& title, Mode m, const juce::File& start, const juce::String& patterns,
                 const juce::String& actionText)
    : juce::ResizableWindow(
          title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::AlertWindow::backgroundColourId), true),
      mode(m)
{
    wildcards.addTokens(patterns, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();
    // Patterns that match everything are dropped, as wanted() takes an empty list to mean every
    // file.
    wildcards.removeString("*");
    wildcards.removeString("*.*");

    // The window passes the keyboard to its first field.
    setWantsKeyboardFocus(false);
    // Content's constructor reads mode, which the initialiser list has set by now. showFolder()
    // and the selection handlers need content, so it comes before them.
    content = std::make_unique<Content>(*this, title, actionText);
    // The window only refers to the content; the unique_ptr owns it.
    setContentNonOwned(content.get(), false);
    setResizable(true, true);
    setResizeLimits(300, 300, 1200, 1000);
    // Over any window that keeps itself on top, or it would be hidden.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c != this && c->isVisible() && c->isAlwaysOnTop())
            setAlwaysOnTop(true);

    // Where it opens: the folder named, or the one a named file is in, or the
    // nearest folder above either that exists.
    const auto at = start == juce::File() ? juce::File::getSpecialLocation(juce::File::userHomeDirectory) : start;
    juce::String name;
    auto shown = at;
    // For "/a/b/x.syx" where "/a/b" does not exist, name becomes "x.syx" and the loop below climbs
    // from "/a/b" to "/a".
    if (! at.isDirectory())
    {
        name = at.getFileName();
        shown = at.getParentDirectory();
    }
    // The root is its own parent, which ends the climb at the latest there.
    while (! shown.isDirectory() && shown.getParentDirectory() != shown)
        shown = shown.getParentDirectory();
    // Set before showFolder(), whose closing updateAction() reads this field to enable the button.
    if (mode == Mode::saveFile)
        content->nameBox.setText(name, false);
    showFolder(shown);
    // Only now are there rows to compare with. A name that is hidden or filtered out selects
    // nothing.
    if (mode == Mode::openFile)
        for (size_t row = 0; row < entries.size(); ++row)
            if (! entries[row].folder && entries[row].name == name)
                content->list.selectRow((int) row);
    centreAroundComponent(nullptr, 600, 500);
}

FileBox::~FileBox()
{
    // Makes the window drop its pointer before the content is destroyed.
    clearContentComponent();
}

void FileBox::showFolder(const juce::File& shown)
{
    // Copied before anything else, and shown is not used again: act() passes a reference into
    // entries, which readFolder() clears.
    folder = shown;
    content->pathBox.setText(folder.getFullPathName(), false);
    readFolder();
    // A row number kept from the old folder would point at an unrelated entry of the new one.
    content->list.deselectAllRows();
    content->list.updateContent();
    content->list.repaint();
    content->upButton.setEnabled(folder.getParentDirectory() != folder);
    content->repaint();
    // Needed even after deselecting, which reports a change only if a row was selected.
    updateAction();
}

void FileBox::readFolder()
{
    entries.clear();
    skipped = 0;
    FolderListing listing(folder, false, FolderListing::Links::followed);
    FolderListing::Item item;
    juce::String unread;
    while (listing.next(item))
    {
        // Hidden names stay hidden, as in every file box of the desktop.
        if (item.name != nullptr && item.name[0] == '.')
            continue;
        // A refusal with a name concerns that one entry and is counted; one without a name is kept
        // as the note for the listing as a whole. Hidden names were passed over above and are not
        // counted.
        if (item.refusal.isNotEmpty())
        {
            if (item.name != nullptr)
                ++skipped;
            else
                unread = item.refusal;
            continue;
        }
        const bool isFolder = S_ISDIR(item.type);
        const auto name = item.file.getFileName();
        // Folders pass in each mode, so the user can always move on. Of the rest only regular
        // files that match the patterns are listed, and none when a folder is wanted.
        if (! isFolder && (mode == Mode::chooseFolder || ! S_ISREG(item.type) || ! wanted(name)))
            continue;
        entries.push_back({item.file, name, isFolder});
    }
    // Folders first, then natural order, which puts "take 2" before "take 10". Rows are indices
    // into this order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b)
              { return a.folder != b.folder ? a.folder : a.name.compareNatural(b.name) < 0; });
    note = unread.isNotEmpty() ? unread : skippedNote(skipped);
    // An empty listing with nothing reported may just be an empty folder; the access check tells
    // the two apart.
    if (entries.empty() && skipped == 0 && unread.isEmpty() && ! folder.hasReadAccess())
        note = "This folder cannot be read.";
}

bool FileBox::wanted(const juce::String& name) const
{
    if (wildcards.isEmpty())
        return true;
    // One match is enough. Case is ignored where the platform's file names ignore it.
    for (const auto& w : wildcards)
        if (name.matchesWildcard(w, ! juce::File::areFileNamesCaseSensitive()))
            return true;
    return false;
}

juce::StringArray FileBox::getShownNames() const
{
    juce::StringArray names;
    for (const auto& e : entries)
        names.add(e.name);
    return names;
}

juce::String FileBox::getNoteText() const
{
    return note;
}

juce::TextEditor& FileBox::getPathBox()
{
    return content->pathBox;
}

juce::TextEditor& FileBox::getNameBox()
{
    return content->nameBox;
}

juce::ListBox& FileBox::getList()
{
    return content->list;
}

juce::Button& FileBox::getUpButton()
{
    return content->upButton;
}

juce::Button& FileBox::getActionButton()
{
    return content->actionButton;
}

juce::Button& FileBox::getCancelButton()
{
    return content->cancelButton;
}

// Null when no row is selected. The pointer goes into entries and is dead once readFolder() has
// run.
const FileBox::Entry* FileBox::selectedEntry() const
{
    const int row = content->list.getSelectedRow();
    return row >= 0 && row < (int) entries.size() ? &entries[(size_t) row] : nullptr;
}

void FileBox::selectionChanged()
{
    // Selecting a folder leaves a name already typed alone. The text is set without a change
    // message, hence the explicit updateAction() below.
    if (const auto* entry = selectedEntry(); entry != nullptr && ! entry->folder && mode == Mode::saveFile)
        content->nameBox.setText(entry->name, false);
    updateAction();
}

void FileBox::updateAction()
{
    // When opening, a selected folder enables the button too, since act() then enters it. When
    // saving, a name of blanks alone does not count.
    const bool possible = mode == Mode::chooseFolder ? true
                          : mode == Mode::openFile   ? selectedEntry() != nullptr
                                                     : content->nameBox.getText().trim().isNotEmpty();
    content->actionButton.setEnabled(possible);
}

void FileBox::rowChosen(int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    // A copy, because showFolder() rebuilds the vector it comes from.
    const auto entry = entries[(size_t) row];
    if (entry.folder)
        return showFolder(entry.file);
    // When saving, act() takes its target from the name field, not from the selected row.
    if (mode == Mode::saveFile)
        content->nameBox.setText(entry.name, false);
    act();
}

void FileBox::typedPath()
{
    auto typed = content->pathBox.getText().trim();
    // With the home folder "/home/user", "~/sounds" becomes "/home/user" plus "/sounds". "~name"
    // is not expanded and counts as an entry of the folder shown.
    if (typed == "~" || typed.startsWith("~/"))
        typed = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + typed.substring(1);
    // Anything else is a path from the folder shown.
    const auto named = typed.startsWithChar('/') ? juce::File(typed) : below(folder, typed);
    if (named.isDirectory())
        return showFolder(named);
    if (mode == Mode::openFile && named.existsAsFile())
        return finish(named);
    // For "/a/b/new.syx" with an existing "/a/b", the box moves there and puts "new.syx" in the
    // name field. It does not answer yet: act() still has to check the name and ask about
    // overwriting.
    if (mode == Mode::saveFile && named.getParentDirectory().isDirectory())
    {
        showFolder(named.getParentDirectory());
        content->nameBox.setText(named.getFileName(), false);
        updateAction();
        return;
    }
    note = "There is no folder " + typed.quoted() + ".";
    content->repaint();
}

void FileBox::act()
{
    // Return gets here without passing through the button, so the button's state has to be tested
    // again.
    if (! content->actionButton.isEnabled())
        return;
    const auto* entry = selectedEntry();
    // With no folder selected, the answer is the folder being shown.
    if (mode == Mode::chooseFolder)
        return finish(entry != nullptr && entry->folder ? entry->file : folder);
    if (mode == Mode::openFile)
    {
        if (entry == nullptr)
            return;
        if (entry->folder)
            return showFolder(entry->file);
        return finish(entry->file);
    }
    juce::File target;
    // target is usable only when the refusal is empty.
    if (const auto refusal = nameRefusal(content->nameBox.getText(), target); refusal.isNotEmpty())
    {
        note = refusal;
        content->repaint();
        return;
    }
    // The name of an existing folder opens that folder. The field is cleared first, so
    // showFolder() leaves the button disabled until a new name is given.
    if (target.isDirectory())
    {
        content->nameBox.clear();
        return showFolder(target);
    }
    if (! target.exists())
        return finish(target);
    // act() returns while the question is still open, and the box may be destroyed before the
    // answer comes. The pointer then reads null; target is captured by value.
    juce::Component::SafePointer<FileBox> self(this);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists",
                                       "There's already a file called: " + target.getFullPathName() +
                                           "\n\nAre you sure you want to overwrite it?",
                                       "Overwrite", "Cancel", this,
                                       juce::ModalCallbackFunction::create(
                                           [self, target](int answer)
                                           {
                                               if (answer != 0 && self != nullptr)
                                                   self->finish(target);
                                           }));
}

juce::String FileBox::nameRefusal(const juce::String& name, juce::File& target) const
{
    // The name is one entry of the folder shown, whatever it looks like.
    if (name.containsChar('/'))
        return "A file name cannot hold a \"/\": choose the folder above and type the name alone.";
    if (name == "." || name == "..")
        return "\"" + name + "\" names a folder, not a file.";
    // pathconf gives -1 on failure or where there is no fixed limit; 255 is used then. The limit
    // is in bytes, not characters: 130 letters "ü" take 260 bytes in UTF-8 and are refused at 255.
    const auto asked = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    const auto limit = asked > 0 ? asked : 255L;
    const auto bytes = (long) name.getNumBytesAsUTF8();
    if (bytes > limit)
        return "The name is " + juce::String(bytes) + " bytes long; a file name here may have at most " +
               juce::String(limit) + ".";
    target = below(folder, name);
    // A juce::File may tidy up the path it is given. Comparing both halves with what was asked for
    // ensures that the file made is the one typed.
    if (target.getParentDirectory() != folder || target.getFileName() != name)
        return "A file of this name cannot be made in this folder.";
    return {};
}

void FileBox::finish(const juce::File& chosen)
{
    // Stored before the modal state ends, since the callback that follows reads it through
    // getResult().
    result = chosen;
    exitModalState(1);
}

void FileBox::takeFocus()
{
    // Called once the box is showing. When saving the user can type a name at once, otherwise move
    // through the list.
    if (mode == Mode::saveFile)
        content->nameBox.grabKeyboardFocus();
    else
        content->list.grabKeyboardFocus();
}

void FileBox::closeButtonPressed()
{
    // result is left untouched and so stays empty, which is how DialogLayer's callback, ignoring
    // the exit code, passes on a cancel.
    exitModalState(0);
}

bool FileBox::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }
    // Only keys that the focused child left unhandled arrive here. The list handles Return itself
    // while a row is selected and calls rowChosen(), so in a folder chooser Return enters the
    // selected folder, whereas the button picks it.
    if (key == juce::KeyPress::returnKey)
    {
        act();
        return true;
    }
    return juce::ResizableWindow::keyPressed(key);
}
