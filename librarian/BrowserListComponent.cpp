/*
 * Shows the entries of the current mode as rows that can be searched, sorted, marked, dragged into
 * a new order, auditioned, removed and saved as one bank file. The mode's list owns the entries;
 * sortNow turns it into cells, light rows that hold selection and mark and name their entry by
 * running index. findEntry leads back from a cell to its entry through a table of positions. After
 * entries are added or moved, sortEntries has to run so that cells and table match. Removed
 * entries wait for a repaint, then go to a background thread to be freed.
 */
#include "librarian/BrowserListComponent.h"

#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserEntryReader.h"
#include "widgets/BuiltWidget.h"
#include "midi/TextUtils.h"
#include "midi/UserFileReading.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "ui/CommandIds.h"
#include "ui/DesktopLauncher.h"
#include "ui/MenuLayer.h"
#include "ui/DialogLayer.h"
#include "ui/FileToWrite.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

namespace
{
const char* const alertTitle = "KR5-Edit";
const char* const gridDropRefusal = "Dragging from the memory locations to the Browser is not currently supported.";
const char* const bankSizeWarning = "Banks can contain up to 128 entries. Please delete from the browser all entries "
                                    "except those to be included in your bank.";

const juce::Colour captionColour(0xFFA3A8B0);
const juce::Colour accentColour(0xFFFFBC00);

// The clear button the pane takes when its skin lacks one: the built-in skin's.
const char* const builtInClear = R"(<Widget name="searchClear" positionX="170" positionY="4" width="26" height="22"
    upImage="btn-browser-search-clear.png" overImage="btn-browser-search-clear-over.png"
    downImage="btn-browser-search-clear-down.png"/>)";

// The search field says when it is taken up for editing: the clear button
// then steps aside.
class SearchField : public juce::TextEditor
{
public:
    explicit SearchField(std::function<void()> gained) : onFocusGained(std::move(gained)) {}

    void focusGained(FocusChangeType cause) override
    {
        // The editor's own handling comes first, so the callback finds the field already in its
        // focused state.
        juce::TextEditor::focusGained(cause);
        if (onFocusGained)
            onFocusGained();
    }

private:
    std::function<void()> onFocusGained;
};

// A cross, for a clear button whose images are not in the archive.
std::unique_ptr<juce::Drawable> fallbackCross(juce::Colour colour)
{
    // The strokes run from 9 to 17 across and 7 to 15 down, centred on (13, 11), the middle of the
    // built-in button's 26 by 22 area. The fill is transparent because the shape is two open
    // lines.
    auto cross = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.startNewSubPath(9.0f, 7.0f);
    p.lineTo(17.0f, 15.0f);
    p.startNewSubPath(17.0f, 7.0f);
    p.lineTo(9.0f, 15.0f);
    cross->setPath(p);
    cross->setStrokeFill(colour);
    cross->setStrokeType(juce::PathStrokeType(1.5f));
    cross->setFill(juce::Colours::transparentBlack);
    return cross;
}

// Draws the image over the area: the ends keep their width, the middle stretches.
void drawStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    // The end width is held to half the image and half the area, so the two ends cannot overlap
    // when either is narrow. An image 100 wide drawn over 170 keeps 8 at both ends and stretches
    // its middle 84 over 154.
    const int end = juce::jmin(8, image.getWidth() / 2, area.getWidth() / 2);
    const int h = image.getHeight();
    g.drawImage(image, area.getX(), area.getY(), end, area.getHeight(), 0, 0, end, h);
    g.drawImage(image, area.getX() + end, area.getY(), area.getWidth() - 2 * end, area.getHeight(), end, 0,
                image.getWidth() - 2 * end, h);
    g.drawImage(image, area.getRight() - end, area.getY(), end, area.getHeight(), image.getWidth() - end, 0, end, h);
}

// Puts the list into the order of the keys; ties keep the order found.
template <typename Key>
void reorder(juce::OwnedArray<BrowserEntry>& list, std::vector<std::pair<Key, BrowserEntry*>> keyed)
{
    // std::sort does not keep the order of equal elements by itself; the running index as second
    // key decides ties and gives the same result on each run. The keys need no operator but
    // less-than.
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b)
              {
                  if (a.first < b.first)
                      return true;
                  if (b.first < a.first)
                      return false;
                  return a.second->runningIndex < b.second->runningIndex;
              });
    // Passing false keeps the array from deleting the entry it overwrites. The keyed vector holds
    // the same pointers in another order, so after the loop the list owns each entry once again.
    for (int i = 0; i < list.size(); ++i)
        list.set(i, keyed[(size_t) i].second, false);
}

// Each file is asked for its time once; a file that is gone sorts last.
void sortByFileTime(juce::OwnedArray<BrowserEntry>& list)
{
    std::vector<std::pair<std::pair<bool, juce::int64>, BrowserEntry*>> keyed;
    keyed.reserve((size_t) list.size());
    for (auto* e : list)
    {
        // Many entries may share a bank file, and the time is read for each of them before the
        // sort starts, so the comparisons themselves do not touch the disk.
        const juce::File f(e->path);
        const bool missing = e->path.isEmpty() || ! juce::File::isAbsolutePath(e->path) || ! f.existsAsFile();
        // The pair compares its flag first and false sorts before true, which puts missing files
        // behind the rest. They share the time 0 and so fall back to the order of their running
        // indexes.
        keyed.push_back({{missing, missing ? 0 : f.getLastModificationTime().toMilliseconds()}, e});
    }
    reorder(list, std::move(keyed));
}

void sortByRunningIndex(juce::OwnedArray<BrowserEntry>& list)
{
    std::vector<std::pair<int32_t, BrowserEntry*>> keyed;
    for (auto* e : list)
        keyed.push_back({e->runningIndex, e});
    reorder(list, std::move(keyed));
}

// The names of a list laid out once as keys whose plain element-by-element
// order is the natural order of juce::String::compareNatural, so a sort of
// 50,000 names never decodes, case-folds or measures a run of digits again.
// Leading white space is dropped and each further run of it is one mark.
// Every other character is a rank (letters and digits above the rest, each
// group by its upper case), spaced out so that marks fit between ranks: a
// run of digits that does not start with 0 opens with a mark of its length
// (the longer number is the larger) and every run of digits closes with a
// mark below all digits (the run that ends first is the smaller).
class NaturalNameKeys
{
public:
    explicit NaturalNameKeys(const juce::OwnedArray<BrowserEntry>& list)
    {
        // Room for names of usual length at once: growing by doubling touches
        // fresh pages many times.
        elements.reserve((size_t) list.size() * 24);
        starts.reserve((size_t) list.size());
        for (auto* e : list)
        {
            // Where a key starts is noted as an offset, not a pointer, since the element vector
            // may still move while names are appended. order() turns the offsets into pointers
            // once the vector has stopped growing.
            starts.push_back(elements.size());
            append(e->name);
        }
    }

    // Each entry's position in the natural order of the names; equal names
    // keep the order they stand in.
    std::vector<size_t> order() const
    {
        // The result lists source positions: out[0] = 7 means that the entry now at position 7
        // comes first. The entries themselves are not touched here.
        std::vector<Keyed> keyed(starts.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            keyed[i] = {elements.data() + starts[i], i};
        sort(keyed.data(), keyed.size(), 0, 0);
        std::vector<size_t> out(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            out[i] = keyed[i].index;
        return out;
    }

private:
    // The end mark is the lowest element, so "Amp" sorts before "Amp 2". White space is 256, below
    // the smallest rank of a character. Adding 1 << 22, or 4194304, lifts letters and digits above
    // every other character, as the largest Unicode code point is 1114111; even that sum times 256
    // still fits in 32 bits.
    static constexpr uint32_t endMark = 0, spaceStep = 256, alphanumeric = 1u << 22;
    // Longer than any name a file system allows.
    static constexpr uint32_t longestMarkedRun = spaceStep - 1;

    struct Keyed
    {
        const uint32_t* key;
        size_t index;
    };

    // Upper and lower case fall together: 'a' and 'A' both give (4194304 + 65) * 256. An
    // underscore, code 95, gives 97 * 256. Adding 2 to the other characters keeps them clear of
    // the end mark and of the white-space mark.
    static uint32_t rankOf(juce::juce_wchar c)
    {
        uint32_t upper = 0;
        bool letterOrDigit = false;
        if (c < 0x80)
        {
            upper = (uint32_t) (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
            letterOrDigit = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
        }
        else
        {
            upper = (uint32_t) juce::CharacterFunctions::toUpperCase(c);
            letterOrDigit = juce::CharacterFunctions::isLetterOrDigit((juce::juce_wchar) upper);
        }
        return (letterOrDigit ? alphanumeric + upper : upper + 2) * spaceStep;
    }

    static bool isSpace(juce::juce_wchar c)
    {
        return c < 0x80 ? (c == ' ' || (c >= 9 && c <= 13)) : juce::CharacterFunctions::isWhitespace(c);
    }

    static bool isDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    // Takes "Amp 12" to the ranks of A, M and P, the space mark, the rank of '0' plus 2, the ranks
    // of 1 and 2, the closing mark and the end mark. "Amp 9" has the rank of '0' plus 1 in the
    // fifth place and so comes first.
    void append(const juce::String& name)
    {
        const auto zero = rankOf('0');
        bool leading = true, inSpace = false;
        for (auto t = name.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = *t;
            // Most names are plain letters, digits and blanks.
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            {
                leading = inSpace = false;
                // Clearing bit 0x20 turns an ASCII lower-case letter into its upper case and
                // leaves an upper-case one alone. The result equals rankOf(c), without the call.
                elements.push_back((alphanumeric + (uint32_t) (c & ~0x20)) * spaceStep);
                ++t;
                continue;
            }
            if (isSpace(c))
            {
                ++t;
                // White space at the start leaves the leading flag set, so it produces no element.
                // Later only the first blank of a run does.
                if (! leading && ! inSpace)
                    elements.push_back(spaceStep);
                inSpace = true;
                continue;
            }
            leading = inSpace = false;
            if (! isDigit(c))
            {
                elements.push_back(rankOf(t.getAndAdvance()));
                continue;
            }
            // A run with a leading zero gets no length mark and is compared digit by digit. Its
            // first element is the plain rank of '0', which is less than any length mark, so "05"
            // comes before "5".
            if (c != '0')
            {
                uint32_t length = 0;
                // The digits are counted with a copy of the pointer; t itself stays at the first
                // digit for the loop that writes them out.
                for (auto run = t; isDigit(*run); ++run)
                    ++length;
                elements.push_back(zero + juce::jmin(length, longestMarkedRun));
            }
            while (isDigit(*t))
                elements.push_back(rankOf(t.getAndAdvance()));
            // With this mark "01" sorts before "012": after the shared 0 and 1, the mark is less
            // than the rank of 2.
            elements.push_back(zero - 1);
        }
        elements.push_back(endMark);
    }

    // The keys from depth on, then the order they stood in.
    static bool less(const Keyed& a, const Keyed& b, size_t depth)
    {
        // Both keys must agree in their first depth elements, as they do when the sort calls this.
        // The walk stops at the end mark, so it cannot run past a key into the next one.
        const uint32_t* p = a.key + depth;
        const uint32_t* q = b.key + depth;
        while (*p == *q && *p != endMark)
            ++p, ++q;
        return *p != *q ? *p < *q : a.index < b.index;
    }

    // A three-way radix quicksort: each step looks at one element of each
    // key, so names that share a long beginning are not walked again and
    // again as a comparison sort walks them.
    static void sort(Keyed* a, size_t n, size_t depth, int level)
    {
        while (n > 1)
        {
            // Small groups cost less with a comparison sort. The limit of 64 levels bounds the
            // recursion when pivots split badly.
            if (n < 12 || level > 64)
            {
                std::sort(a, a + n, [depth](const Keyed& x, const Keyed& y) { return less(x, y, depth); });
                return;
            }
            const auto at = [depth](const Keyed& k) { return k.key[depth]; };
            uint32_t x = at(a[0]), y = at(a[n / 2]), z = at(a[n - 1]);
            // The median of the three samples. With 5, 9 and 7 it is max(min(5, 9), min(max(5, 9),
            // 7)), that is max(5, 7) = 7.
            const uint32_t pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
            size_t lt = 0, i = 0, gt = n;
            // During the loop [0, lt) is below the pivot, [lt, i) equals it, [i, gt) is not yet
            // looked at and [gt, n) is above it. After a swap with the far end i stays, because
            // the element that came in has not been examined.
            while (i < gt)
            {
                const auto v = at(a[i]);
                if (v < pivot)
                    std::swap(a[lt++], a[i++]);
                else if (v > pivot)
                    std::swap(a[i], a[--gt]);
                else
                    ++i;
            }
            sort(a, lt, depth, level + 1);
            sort(a + gt, n - gt, depth, level + 1);
            // The group equal to the pivot is handled by the loop instead of a recursive call, one
            // element further into the keys. A long common beginning therefore costs turns of the
            // loop and no stack.
            a += lt;
            n = gt - lt;
            // Keys that are equal up to and including the end mark are equal names. Going one
            // deeper would read into the key stored behind them, so the group is settled by
            // position and the sort stops.
            if (pivot == endMark)
            {
                std::sort(a, a + n, [](const Keyed& p, const Keyed& q) { return p.index < q.index; });
                return;
            }
            ++depth;
        }
    }

    std::vector<uint32_t> elements;
    std::vector<size_t> starts;
};

// Stable, as equal names keep the order they stand in.
void sortByName(juce::OwnedArray<BrowserEntry>& list)
{
    const auto order = NaturalNameKeys(list).order();
    // The pointers are copied first because the loop overwrites the slots it would otherwise still
    // have to read.
    const std::vector<BrowserEntry*> entries(list.begin(), list.end());
    for (int i = 0; i < list.size(); ++i)
        list.set(i, entries[order[(size_t) i]], false);
}

// The pane draws itself: the skin gives values and places, and the clear
// button's look.
const std::vector<WidgetDefault> widgetTable{{"backgroundFill", WidgetKind::none},
                                             {"searchBackground", WidgetKind::none},
                                             {"searchField", WidgetKind::none},
                                             {"searchClear", WidgetKind::drawableButton},
                                             {"list", WidgetKind::none}};

// The first entry of each name: a name the skin repeats is read once.
std::vector<WidgetSpec> firstOfEachName(std::vector<WidgetSpec> bound)
{
    std::vector<WidgetSpec> first;
    for (auto& spec : bound)
        if (std::none_of(first.begin(), first.end(), [&](const WidgetSpec& f) { return f.name == spec.name; }))
            first.push_back(std::move(spec));
    return first;
}
} // namespace

// A parcel of what the pane gave up: entries together with the cells and position table that
// described them. Swapping the arrays in takes the same short time for ten entries as for fifty
// thousand; the real cost, running the destructors, falls on the thread that deletes the parcel.
struct BrowserListComponent::Discarded
{
    juce::OwnedArray<BrowserEntry> entries;
    juce::Array<Cell> cells;
    std::vector<int> positions;
};

// Frees parcels away from the message thread, so that the window keeps reacting while thousands of
// strings are released. The thread starts with the first parcel and then sleeps between
// deliveries. The lock guards the queue and nothing else.
class BrowserListComponent::Disposer : private juce::Thread
{
public:
    explicit Disposer(BrowserListComponent& owner) : juce::Thread("Browser entries freed"), pane(&owner) {}
    // Waits for what is being freed; what is still queued goes with the queue.
    ~Disposer() override { stopThread(-1); }

    void take(std::vector<std::unique_ptr<Discarded>>& taken)
    {
        {
            const juce::ScopedLock sl(lock);
            for (auto& t : taken)
                queue.push_back(std::move(t));
        }
        // The unique pointers were moved out and are null by now; clearing leaves the caller an
        // empty vector to collect the next parcels in.
        taken.clear();
        if (! isThreadRunning())
            startThread(juce::Thread::Priority::low);
        // The signal stays set when the thread is not waiting yet, so a parcel delivered while it
        // starts or is busy freeing is picked up on its next turn.
        notify();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            bool freed = false;
            for (;;)
            {
                // Declared outside the locked block so that the parcel is deleted after the lock
                // is released. Otherwise take, called from the message thread, would be held up
                // for the whole deletion.
                std::unique_ptr<Discarded> next;
                {
                    const juce::ScopedLock sl(lock);
                    if (queue.empty())
                        break;
                    next = std::move(queue.front());
                    queue.pop_front();
                }
                next.reset();
                freed = true;
            }
            if (freed)
                givenBack();
            wait(-1);
        }
    }

    void givenBack()
    {
        // Tens of thousands of small entries, made on the scan's thread, leave
        // free pages the allocator would otherwise keep for good.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        // The callback runs later on the message thread, and the pane may be gone by then. The
        // pointer is therefore tested inside the callback and not before posting it.
        juce::MessageManager::callAsync(
            [p = pane]
            {
                if (p != nullptr && p->onMemoryGivenBack)
                    p->onMemoryGivenBack();
            });
    }

    juce::Component::SafePointer<BrowserListComponent> pane;
    juce::CriticalSection lock;
    std::deque<std::unique_ptr<Discarded>> queue;
};

BrowserListComponent::BrowserListComponent()
{
    searchClear.addListener(this);
    searchClear.setAlwaysOnTop(true);
    // A click on the button must not draw the focus to it; buttonClicked hands the focus to the
    // list itself.
    searchClear.setWantsKeyboardFocus(false);
    addAndMakeVisible(searchClear);
    setWantsKeyboardFocus(true);
    // With neither section nor skin this gives the clear button its built-in look, so the pane is
    // usable before a skin is read.
    applySkin(nullptr, nullptr);
}

BrowserListComponent::~BrowserListComponent()
{
    // Takes the pane off the dialog's listeners, since a later result would otherwise be reported
    // to a destroyed object.
    setScanDialog(nullptr);
}

void BrowserListComponent::setScanDialog(BrowserChooserDlg* dialog)
{
    // The old dialog is left before the new one is stored, so the pane listens to one dialog at
    // most. Configuration and texts are borrowed from the dialog where the pane has none yet;
    // values set earlier stay.
    if (scanDialog != nullptr)
        scanDialog->removeResultListener(this);
    scanDialog = dialog;
    if (scanDialog != nullptr)
    {
        scanDialog->addResultListener(this);
        if (configuration == nullptr)
            configuration = scanDialog->getConfiguration();
        if (texts == nullptr)
            texts = scanDialog->getTexts();
    }
}

juce::String BrowserListComponent::text(int id, const char* fallback) const
{
    // The fallback is put in before the table is asked, so a pane without a text table still
    // returns readable text.
    juce::String out(fallback);
    if (texts != nullptr)
        texts->getText(id, out);
    return out;
}

FirmwareInfo BrowserListComponent::scanIdentity() const
{
    // Until the owner has handed over the unit's identity, the mirror's own
    // record of the connected unit stands in.
    if (identity.model != 0)
        return identity;
    if (auto* mirror = PresetManager::getInstanceWithoutCreating())
        if (mirror->firmwareKnown != 0)
            return mirror->firmware;
    return identity;
}

bool BrowserListComponent::recurseSetting() const
{
    // Without a configuration subfolders are searched too.
    return configuration == nullptr || configuration->browserRecurseDirectories;
}

void BrowserListComponent::openDirectory()
{
    if (scanDialog != nullptr)
        scanDialog->show(scanIdentity(), mode, {}, recurseSetting(), false);
}

void BrowserListComponent::openBankFile()
{
    if (scanDialog == nullptr)
        return;
    juce::String start;
    if (configuration != nullptr)
        start = configuration->mruDirImport;
    GlobalConfiguration::ensureFolder(start);
    // The chooser answers later, so the callback holds a pointer that turns null with the pane.
    // The scan dialog is tested again there as it may have been detached in the meantime.
    juce::Component::SafePointer<BrowserListComponent> self(this);
    dialogLayer().chooseFileToOpen(text(20, "Import Preset"), juce::File(start), "*.syx",
                                   [self](const juce::File& chosen)
                                   {
                                       if (self == nullptr || chosen == juce::File() || self->scanDialog == nullptr)
                                           return;
                                       self->scanDialog->show(self->scanIdentity(), self->mode,
                                                              {chosen.getFullPathName()}, self->recurseSetting(),
                                                              false);
                                   });
}

void BrowserListComponent::scanDroppedFiles(const juce::StringArray& paths, bool shiftHeld)
{
    if (scanDialog == nullptr || paths.isEmpty())
        return;
    auto sorted = paths;
    // Natural order hands "Bank 2" to the scan before "Bank 10", whatever order the drop
    // delivered. The caller's array is left as it was.
    sorted.sortNatural();
    scanDialog->show(scanIdentity(), mode, sorted, recurseSetting(), shiftHeld);
}

void BrowserListComponent::saveAsBank()
{
    saveAsBank(juce::ModifierKeys::getCurrentModifiers().isShiftDown());
}

void BrowserListComponent::saveAsBank(bool shiftHeld)
{
    auto* list = getCurrentList();
    if (list == nullptr)
        return;
    // Holding Shift skips the size limit. Otherwise a list that is too long gets an alert and no
    // file is read.
    if (list->size() > maxBankEntries && ! shiftHeld)
    {
        dialogLayer().alert(alertTitle, text(99, bankSizeWarning), DialogLayer::Shown::asynchronously);
        return;
    }
    // The bank is what the list holds now, whatever happens while the
    // chooser is open.
    // The dumps are read from their files now; a file gone or changed since
    // the scan stops the save rather than leave a hole in the bank.
    juce::MemoryBlock bank;
    juce::StringArray refusals;
    // One reader serves the whole save, so neighbouring entries from the same file share a single
    // read. The loop goes on after a refusal to collect the others, and adding without repeats
    // lists a changed file once even if many entries came from it.
    BrowserEntryReader reader;
    for (auto* e : *list)
    {
        juce::MemoryBlock dump;
        juce::String refusal;
        if (reader.read(*e, dump, refusal))
            bank.append(dump.getData(), dump.getSize());
        else
            refusals.addIfNotAlreadyThere(refusal);
    }
    if (! refusals.isEmpty())
    {
        dialogLayer().alert(
            alertTitle,
            UserFileReading::listOfRefusals("No bank was written: " + UserFileReading::filesText(refusals.size()) +
                                                " could not be used.",
                                            refusals),
            DialogLayer::Shown::asynchronously);
        return;
    }

    juce::String start;
    if (configuration != nullptr)
        start = configuration->mruDirectory;
    GlobalConfiguration::ensureFolder(start);
    juce::Component::SafePointer<BrowserListComponent> self(this);
    // The callback owns a copy of the gathered bytes, so the bank is written even when the pane
    // has been closed. The pane is needed just to remember the folder, and that happens after a
    // write without error.
    chooseFileToWrite(text(98, "Save As Bank"), juce::File(start), ".syx",
                      [self, bank](const juce::File& target)
                      {
                          juce::String error;
                          saveDataToFile(error, target.getFullPathName(), bank);
                          if (error.isNotEmpty())
                          {
                              dialogLayer().alert(alertTitle, error, DialogLayer::Shown::asynchronously);
                              return;
                          }
                          if (self != nullptr && self->configuration != nullptr)
                              self->configuration->mruDirectory = target.getParentDirectory().getFullPathName();
                      });
}

void BrowserListComponent::clearFavorites()
{
    for (auto& cell : cells)
    {
        // Entry and cell change together: the entry keeps the mark through the next rebuild, while
        // the cell's copy is what paint looks at.
        if (auto* e = findEntry(cell.id))
            e->favourite = false;
        cell.favouriteMark = false;
    }
    // The filter goes off along with the marks; left on, it would show a list with nothing in it.
    if (showOnlyFavorites)
    {
        showOnlyFavorites = false;
        sortEntries(unsorted);
    }
    repaint();
}

void BrowserListComponent::removeSelectedEntries()
{
    auto* list = getCurrentList();
    if (list == nullptr)
        return;
    const int keptScroll = scrollOffset;
    const int selected = getNumSelectedCells();
    // When everything is selected the list is swapped out in one go. Comparing the cell count with
    // the list size matters: under a search or the favourites filter, hidden entries exist that
    // have not been selected and must stay.
    if (selected > 0 && selected == cells.size() && cells.size() == list->size())
    {
        discardWholeList();
        sortEntries(unsorted);
        return;
    }
    // The loop below calls positionOf directly, without the check and repair that findEntry does,
    // so the table has to be fresh. With a stale one the wrong entries would be removed.
    indexEntries();
    std::vector<bool> removed((size_t) list->size(), false);
    for (const auto& cell : cells)
        if (const int position = positionOf(cell.id); cell.selected && juce::isPositiveAndBelow(position, list->size()))
            removed[(size_t) position] = true;
    // One pass over the list, however many go; the kept close up in place.
    auto taken = std::make_unique<Discarded>();
    // Room for all pointers at once, so the pass does not reallocate while it moves them.
    taken->entries.ensureStorageAllocated(selected);
    int keptCount = 0;
    for (int i = 0; i < list->size(); ++i)
    {
        // Kept entries slide down over slots already dealt with, since keptCount is at most i.
        // Removing B from A B C D leaves A C D D, and the surplus last slot is cut off below.
        // Nothing is deleted in either step, because each pointer has its owner elsewhere by then.
        auto* e = list->getUnchecked(i);
        if (removed[(size_t) i])
            taken->entries.add(e);
        else
            list->set(keptCount++, e, false);
    }
    list->removeLast(list->size() - keptCount, false);
    // Rebuilding the cells also sets the scroll position to 0, so the kept one is put back
    // afterwards, limited to the rows that remain. This works because an unsorted rebuild runs at
    // once and not by timer.
    sortEntries(unsorted);
    giveMemoryBack(std::move(taken));
    scrollOffset = juce::jlimit(0, juce::jmax(0, cells.size() - 1), keptScroll);
}

void BrowserListComponent::clearEntries()
{
    discardWholeList();
}

void BrowserListComponent::discardWholeList()
{
    // List, cells and position table go into one parcel, which leaves the pane empty in step. The
    // table is then rebuilt for the empty list so that no old running index finds a position. In a
    // mode without a list the cells are still given up.
    auto taken = std::make_unique<Discarded>();
    if (auto* list = getCurrentList())
        list->swapWith(taken->entries);
    taken->cells.swapWith(cells);
    taken->positions.swap(entryPositions);
    indexEntries();
    giveMemoryBack(std::move(taken));
}

void BrowserListComponent::giveMemoryBack(std::unique_ptr<Discarded> taken)
{
    if (taken->entries.isEmpty() && taken->cells.isEmpty())
        return;
    // The parcel waits here until the async update. For a visible pane paint sets that off, so the
    // emptied list is drawn before the freeing starts; for a hidden pane it is triggered directly.
    toDispose.push_back(std::move(taken));
    memoryToGiveBack = true;
    // Nothing paints a pane that is not shown.
    if (isShowing())
        repaint();
    else
        triggerAsyncUpdate();
}

void BrowserListComponent::handleAsyncUpdate()
{
    // The flag is cleared first, so later paints do not ask for another update until a new parcel
    // comes in.
    memoryToGiveBack = false;
    if (toDispose.empty())
        return;
    // Made at the first removal; a pane that discards nothing has no extra thread.
    if (disposer == nullptr)
        disposer = std::make_unique<Disposer>(*this);
    disposer->take(toDispose);
}

void BrowserListComponent::revealSelectedEntries()
{
    // The launcher hands the folder over as one argument, never to a shell.
    for (const auto& cell : cells)
        if (cell.selected)
            if (auto* e = findEntry(cell.id))
                desktopLauncher().open(juce::File(e->path).getParentDirectory());
}

void BrowserListComponent::auditionSelected()
{
    // The first selected cell decides. If its file is gone, nothing is auditioned and later
    // selected cells are not tried.
    for (const auto& cell : cells)
    {
        if (! cell.selected)
            continue;
        auto* e = findEntry(cell.id);
        if (e == nullptr || e->path.isEmpty() || ! juce::File::isAbsolutePath(e->path) ||
            ! juce::File(e->path).existsAsFile())
            return;
        if (listener != nullptr)
            listener->auditionSelectedEntry();
        return;
    }
}

void BrowserListComponent::getSelectedEntries(juce::Array<BrowserEntry*>& out)
{
    // Results are added behind whatever the caller's array holds. The pointers still belong to the
    // pane's list and are good until their entries are removed.
    for (const auto& cell : cells)
        if (cell.selected)
            if (auto* e = findEntry(cell.id))
                out.add(e);
}

void BrowserListComponent::selectCells(int how)
{
    bool changed = false;
    for (auto& cell : cells)
    {
        // 1 selects all cells, 0 selects none and -1 inverts the selection. The repaint is saved
        // when no cell has changed.
        const bool wanted = how == 1 || (how == -1 && ! cell.selected);
        changed = changed || wanted != cell.selected;
        cell.selected = wanted;
    }
    if (changed)
        repaint();
}

void BrowserListComponent::setFavoriteOfSelected(int how)
{
    for (auto& cell : cells)
    {
        if (! cell.selected)
            continue;
        auto* e = findEntry(cell.id);
        if (e == nullptr)
            continue;
        // 1 marks, 0 unmarks and 2 flips each entry on its own, so a mixed selection stays mixed
        // with its marks exchanged.
        e->favourite = how == 2 ? ! e->favourite : how == 1;
        cell.favouriteMark = e->favourite;
    }
    // With the favourites filter on, an entry just unmarked may have to leave the view, so the
    // cells are rebuilt. That also drops the selection, because new cells start unselected.
    if (showOnlyFavorites)
    {
        const int keptScroll = scrollOffset;
        sortEntries(unsorted);
        scrollOffset = juce::jlimit(0, juce::jmax(0, cells.size() - 1), keptScroll);
    }
    repaint();
}

void BrowserListComponent::moveEntries(const juce::Array<int32_t>& draggedIds, int32_t targetId, bool after)
{
    auto* list = getCurrentList();
    // Dropping the block on one of its own members has no meaningful place, so it leaves the order
    // alone.
    if (list == nullptr || draggedIds.contains(targetId))
        return;
    auto* target = findEntry(targetId);
    if (target == nullptr)
        return;
    juce::Array<BrowserEntry*> moved;
    std::unordered_set<BrowserEntry*> movedSet;
    // Unknown ids are passed over and a repeated one counts once; a pointer entered twice would be
    // deleted twice by the owning list. The block keeps the order in which the ids were given.
    for (auto id : draggedIds)
        if (auto* e = findEntry(id); e != nullptr && movedSet.insert(e).second)
            moved.add(e);
    // The list is laid out again in one pass, the block beside the target.
    juce::Array<BrowserEntry*> order;
    order.ensureStorageAllocated(list->size());
    for (auto* e : *list)
    {
        // Moved entries are skipped where they stood and inserted beside the target. Moving B and
        // D behind A turns A B C D into A B D C.
        if (movedSet.count(e) != 0)
            continue;
        if (e == target && ! after)
            order.addArray(moved);
        order.add(e);
        if (e == target && after)
            order.addArray(moved);
    }
    // Cleared without deleting, since the same entries go straight back in. Their running indexes
    // do not change, so a later sort by order added undoes the move.
    list->clear(false);
    list->addArray(order);
    sortEntries(unsorted);
}

std::unique_ptr<juce::TextEditor> BrowserListComponent::makeSearchField()
{
    juce::String printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    // The clear button hides as soon as the field gets the focus and comes back in
    // leaveSearchField.
    auto field = std::make_unique<SearchField>([this] { searchClear.setVisible(false); });
    field->setInputRestrictions(31, printable);
    field->setTextToShowWhenEmpty("Search", captionColour);
    field->addListener(this);
    // Font and colours were stored when the skin was read, as the editor may be built after that.
    // They are applied here for a new editor and in readSearchFieldLook for one that exists.
    if (searchFieldFont)
        field->setFont(*searchFieldFont);
    for (const auto& [id, colour] : searchFieldColours)
        field->setColour(id, colour);
    return field;
}

void BrowserListComponent::setSearchText(const juce::String& newText)
{
    searchField.setText(newText);
    // An unsorted pass keeps the order and applies the new text as the filter.
    sortEntries(unsorted);
}

void BrowserListComponent::sortEntries(int sortType)
{
    auto* list = getCurrentList();
    // Sorting a long list takes the detour over a timer. Short lists and unsorted rebuilds run
    // before this call returns, and callers that restore the scroll position afterwards depend on
    // that.
    if (list != nullptr && list->size() >= longListEntries && sortType != unsorted)
    {
        // The window cannot draw while the sort runs: it is drawn first.
        busyNotice = "Sorting " + juce::String(list->size()) + " entries...";
        repaint();
        juce::Component::SafePointer<BrowserListComponent> self(this);
        // The delay gives the message loop time to paint the notice before the sort blocks it. The
        // pane may close in between, hence the guarded pointer.
        juce::Timer::callAfterDelay(noticeMs,
                                    [self, sortType]
                                    {
                                        if (self != nullptr)
                                            self->sortNow(sortType);
                                    });
        return;
    }
    sortNow(sortType);
}

void BrowserListComponent::sortNow(int sortType)
{
    auto* list = getCurrentList();
    if (list == nullptr)
    {
        // Without this a notice put up before the mode changed would stay on the screen.
        busyNotice.clear();
        return;
    }
    if (list->size() >= 2)
    {
        // Sorting rearranges the owning list itself, so later rebuilds with unsorted keep the
        // chosen order. That order is also the one in which saveAsBank writes.
        if (sortType == byName)
        {
            sortByName(*list);
        }
        else if (sortType == orderAdded)
        {
            sortByRunningIndex(*list);
        }
        else if (sortType == byDate)
        {
            sortByFileTime(*list);
        }
    }

    const auto search = BrowserEntry::fold(searchField.getText());
    // A match of UTF-8 bytes is a match of characters, and the library's byte
    // search is many times faster than a walk that decodes every character.
    const char* const searched = search.toRawUTF8();
    int32_t position = 0, largestShown = 0;
    for (auto* e : *list)
    {
        // Numbers count the whole list, hidden entries included. If a search matches the third and
        // the twelfth, those rows show 3 and 12, and the width passed to the cells is 2 digits.
        e->shownNumber = ++position;
        if (search.isNotEmpty() && e->foldedName.isEmpty() && e->name.isNotEmpty())
            e->foldedName = BrowserEntry::fold(e->name);
        // Search text takes precedence over the favourites filter: with text in the field, an
        // unmarked entry that matches is shown.
        if (search.isNotEmpty())
            e->shown = std::strstr(e->foldedName.toRawUTF8(), searched) != nullptr;
        else
            e->shown = ! showOnlyFavorites || e->favourite;
        if (e->shown)
            largestShown = e->shownNumber;
    }
    const int digits = juce::String(largestShown).length();
    // The storage is kept for the refill. Old cells vanish with their selection; the favourite
    // marks are copied anew from the entries.
    cells.clearQuick();
    cells.ensureStorageAllocated(list->size());
    for (auto* e : *list)
        if (e->shown)
            cells.add({e->runningIndex, false, e->favourite, e->shownNumber, digits});
    indexEntries();
    scrollOffset = 0;
    // The rows under the pointer are different ones now, so the old hover row means nothing until
    // the mouse moves again.
    hoverCell = -1;
    busyNotice.clear();
    repaint();
}

juce::OwnedArray<BrowserEntry>* BrowserListComponent::getCurrentList()
{
    if (mode == presets)
        return &presetEntries;
    if (mode == userCabs)
        return &cabEntries;
    // A mode that is neither of the two has no list; callers test for null.
    return nullptr;
}

BrowserEntry* BrowserListComponent::findEntry(int32_t runningIndex)
{
    auto* list = getCurrentList();
    if (list == nullptr)
        return nullptr;
    const auto lookUp = [&]() -> BrowserEntry*
    {
        const int position = positionOf(runningIndex);
        if (! juce::isPositiveAndBelow(position, list->size()))
            return nullptr;
        auto* e = list->getUnchecked(position);
        // The id is compared because the table may be older than the list, in which case the
        // position could hold another entry or lie past the end.
        return e->runningIndex == runningIndex ? e : nullptr;
    };
    if (auto* e = lookUp())
        return e;
    // The list changed behind the index (another mode, entries added or
    // moved): index it again, once.
    if (indexedList == list && indexedSize == list->size() && positionOf(runningIndex) < 0)
        return nullptr;
    indexEntries();
    return lookUp();
}

void BrowserListComponent::indexEntries()
{
    auto* list = getCurrentList();
    // Swapping with an empty vector releases the storage, which clear() alone would keep.
    if (list == nullptr || list->isEmpty())
        std::vector<int>().swap(entryPositions);
    entryPositions.clear();
    indexedList = list;
    indexedSize = list != nullptr ? list->size() : 0;
    if (list == nullptr || list->isEmpty())
        return;
    int32_t low = list->getUnchecked(0)->runningIndex, high = low;
    for (auto* e : *list)
    {
        low = juce::jmin(low, e->runningIndex);
        high = juce::jmax(high, e->runningIndex);
    }
    // The table has a slot for each number from the lowest to the highest index. Entries 40, 42
    // and 45 give firstIndexed 40 and the six slots 0, -1, 1, -1, -1, 2, so a lookup is one
    // subtraction. Its size follows the spread of the indexes and not the number of entries; the
    // spread is taken in 64 bits so that it cannot overflow.
    firstIndexed = low;
    entryPositions.assign((size_t) ((int64_t) high - low + 1), -1);
    for (int i = 0; i < list->size(); ++i)
        entryPositions[(size_t) (list->getUnchecked(i)->runningIndex - low)] = i;
}

int BrowserListComponent::positionOf(int32_t runningIndex) const
{
    // Subtracting in 64 bits keeps far-apart values from wrapping into a valid slot.
    const auto offset = (int64_t) runningIndex - firstIndexed;
    if (offset < 0 || offset >= (int64_t) entryPositions.size())
        return -1;
    return entryPositions[(size_t) offset];
}

int BrowserListComponent::getNumSelectedCells() const
{
    return (int) std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return c.selected; });
}

void BrowserListComponent::takeScanResults()
{
    auto* list = getCurrentList();
    if (scanDialog == nullptr || list == nullptr)
        return;
    if (scanDialog->getResult() != BrowserChooserDlg::resultAccepted)
        return;
    if (configuration != nullptr)
        configuration->browserRecurseDirectories = scanDialog->getRecursive();
    // The old entries have to go before the new ones are taken over; when appending, the new ones
    // join them.
    if (! scanDialog->getAppend())
        discardWholeList();
    scanDialog->takeEntries(*list);
    // An old search could hide what was just found, so it is cleared before the rebuild.
    searchField.clear();
    sortEntries(unsorted);
}

void BrowserListComponent::scanResult(BrowserChooserDlg::Result result)
{
    if (result == BrowserChooserDlg::resultAccepted)
        takeScanResults();
}

void BrowserListComponent::buttonClicked(juce::Button* button)
{
    if (button != &searchClear)
        return;
    searchField.clear();
    sortEntries(unsorted);
    // The focus returns to the pane so that arrow and delete keys work on the list again. A
    // component that is not on the screen cannot take it, hence the test.
    if (isShowing())
        grabKeyboardFocus();
}

void BrowserListComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return applies the typed text. Escape below leaves the field without filtering; what was
    // typed stays there and counts at the next rebuild.
    sortEntries(unsorted);
    leaveSearchField(true);
}

void BrowserListComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    leaveSearchField(true);
}

void BrowserListComponent::textEditorFocusLost(juce::TextEditor&)
{
    // Focus that went elsewhere on purpose stays there.
    leaveSearchField(false);
}

void BrowserListComponent::leaveSearchField(bool focusList)
{
    searchClear.setVisible(true);
    if (focusList && isShowing())
        grabKeyboardFocus();
}

bool BrowserListComponent::keyPressed(const juce::KeyPress& key)
{
    // Comparing with a bare key code matches only when no modifier is held. Without a selection
    // the key is passed on unhandled.
    if ((key == juce::KeyPress::backspaceKey || key == juce::KeyPress::deleteKey) && getNumSelectedCells() > 0)
    {
        removeSelectedEntries();
        return true;
    }
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        // The arrows count as handled even in an empty list, where moveSelection does nothing.
        moveSelection(key == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    if (key == juce::KeyPress::spaceKey && getNumSelectedCells() > 0)
    {
        setFavoriteOfSelected(2);
        return true;
    }
    if (key == juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::shiftModifier, 0))
    {
        searchClear.setVisible(false);
        searchField.grabKeyboardFocus();
        return true;
    }
    return false;
}

void BrowserListComponent::refuseGridDrop()
{
    dialogLayer().alert(alertTitle, gridDropRefusal, DialogLayer::Shown::asynchronously);
}

bool BrowserListComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (details.sourceComponent == this)
        return true;
    // Drags from elsewhere are accepted if their description is known, though none of them can be
    // dropped here: accepting is what brings the drop to itemDropped, which then tells the user.
    return details.sourceComponent != nullptr && acceptedDragDescriptions.contains(details.description.toString());
}

void BrowserListComponent::itemDropped(const SourceDetails& details)
{
    if (details.sourceComponent != this)
    {
        refuseGridDrop();
        return;
    }
    const int target = cellAt(details.localPosition.y);
    if (target < 0)
        return;
    // Upper third before the cell, lower third after it, the middle nowhere.
    const int within = details.localPosition.y - (look.listBounds.getY() + (target - scrollOffset) * look.cellHeight);
    if (within >= look.cellHeight / 3 && within < look.cellHeight - look.cellHeight / 3)
        return;
    // Gathered from top to bottom, so the block keeps its order in the list. The scroll position
    // returns to the top with the rebuild.
    juce::Array<int32_t> dragged;
    for (const auto& cell : cells)
        if (cell.selected)
            dragged.add(cell.id);
    moveEntries(dragged, cells[target].id, within >= look.cellHeight / 2);
}

void BrowserListComponent::filesDropped(const juce::StringArray& files, int, int)
{
    scanDroppedFiles(files, juce::ModifierKeys::getCurrentModifiers().isShiftDown());
}

int BrowserListComponent::cellAt(int y) const
{
    // Checked before the division, which rounds toward zero and would put a point just above the
    // list into its first row.
    if (y < look.listBounds.getY())
        return -1;
    const int index = scrollOffset + (y - look.listBounds.getY()) / look.cellHeight;
    return index < cells.size() ? index : -1;
}

void BrowserListComponent::mouseDown(const juce::MouseEvent& e)
{
    const int index = cellAt(e.y);
    if (isShowing())
        grabKeyboardFocus();
    // Below the last row a plain click clears the selection; a right click leaves it alone and
    // opens no menu.
    if (index < 0)
    {
        if (! e.mods.isPopupMenu())
            selectCells(0);
        return;
    }
    auto& cell = cells.getReference(index);
    if (e.mods.isPopupMenu())
    {
        // A right click inside the selection keeps it, so the menu acts on all selected rows.
        // Elsewhere the clicked row becomes the selection first.
        if (! cell.selected)
        {
            selectCells(0);
            cell.selected = true;
        }
        repaint();
        showContextMenu();
        return;
    }
    if (e.mods.isCommandDown())
    {
        cell.selected = ! cell.selected;
    }
    else if (e.mods.isShiftDown() && anchorCell >= 0 && anchorCell < cells.size())
    {
        // The range replaces the old selection. The anchor does not move with Shift, so a second
        // Shift-click spans again from the same start: after 3 then 7, a click on 5 leaves 3 to 5.
        for (int i = 0; i < cells.size(); ++i)
            cells.getReference(i).selected = i >= juce::jmin(anchorCell, index) && i <= juce::jmax(anchorCell, index);
    }
    else if (! cell.selected)
    {
        selectCells(0);
        cells.getReference(index).selected = true;
    }
    else
    {
        // Kept for a drag of the whole selection; a plain click narrows it.
        narrowOnRelease = index;
    }
    if (! e.mods.isShiftDown())
        anchorCell = index;
    repaint();
    if (autoAudition)
        auditionSelected();
}

void BrowserListComponent::mouseDrag(const juce::MouseEvent& e)
{
    // Movement under 4 pixels still counts as a click, so a shaky hand starts no drag.
    if (getNumSelectedCells() == 0 || e.getDistanceFromDragStart() < 4)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while a drag runs; it must not be started a second time.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // The picture under the pointer is the dragged rows as they stand in the
    // list, not the whole list.
    const float zoom = juce::jmax(0.1f, std::sqrt(std::abs(getTransform().getDeterminant())));
    juce::Array<juce::Rectangle<int>> rows;
    // Rows outside the view are left out of the picture but are still moved by the drop.
    for (int i = scrollOffset; i < cells.size() && rowOf(i).getY() < getHeight(); ++i)
        if (cells.getReference(i).selected)
            rows.add(rowOf(i).getIntersection(getLocalBounds()));
    // Both sides are at least 1 because an image needs a size, even when every selected row is
    // scrolled out of view.
    juce::Image picture(juce::Image::ARGB, juce::jmax(1, juce::roundToInt((float) getWidth() * zoom)),
                        juce::jmax(1, juce::roundToInt((float) (rows.size() * look.cellHeight) * zoom)), true);
    {
        juce::Graphics g(picture);
        int y = 0;
        for (const auto& row : rows)
        {
            g.drawImageAt(createComponentSnapshot(row, false, zoom), 0, juce::roundToInt((float) y * zoom));
            y += row.getHeight();
        }
    }
    picture.multiplyAllAlphas(0.75f);
    // The framework fades the picture out after the drop over a few frames
    // unless it is hidden by then; it is a new child of the container.
    juce::Array<juce::Component*> before;
    // The children are noted beforehand; whichever one is new after startDragging is the picture
    // that mouseUp hides.
    auto* holder = dynamic_cast<juce::Component*>(container);
    if (holder != nullptr)
        before.addArray(holder->getChildren());
    container->startDragging(ownDragDescription, this, juce::ScaledImage(picture), false, nullptr, &e.source);
    if (holder != nullptr)
        for (auto* child : holder->getChildren())
            if (! before.contains(child))
                dragPicture = child;
}

void BrowserListComponent::mouseUp(const juce::MouseEvent& e)
{
    // The release reaches the pane before the drag: the picture is gone from
    // the screen at the next frame, wherever it is dropped.
    if (dragPicture != nullptr)
        dragPicture->setVisible(false);
    dragPicture = nullptr;
    // Taken over and reset before any return, so a press that became a drag cannot narrow the
    // selection on a later release.
    const int index = narrowOnRelease;
    narrowOnRelease = -1;
    if (index < 0 || index >= cells.size() || e.mouseWasDraggedSinceMouseDown())
        return;
    selectCells(0);
    cells.getReference(index).selected = true;
    repaint();
}

void BrowserListComponent::mouseMove(const juce::MouseEvent& e)
{
    setHoverCell(cellAt(e.y));
}

void BrowserListComponent::mouseExit(const juce::MouseEvent&)
{
    setHoverCell(-1);
}

juce::Rectangle<int> BrowserListComponent::rowOf(int index) const
{
    // The result may lie outside the pane, with a negative top, for a row above the scroll
    // position.
    return {0, look.listBounds.getY() + (index - scrollOffset) * look.cellHeight, getWidth(), look.cellHeight};
}

void BrowserListComponent::setHoverCell(int index)
{
    if (index == hoverCell)
        return;
    // Just the row left and the row entered are redrawn, not the whole pane for each mouse move.
    if (hoverCell >= 0)
        repaint(rowOf(hoverCell));
    hoverCell = index;
    if (hoverCell >= 0)
        repaint(rowOf(hoverCell));
}

void BrowserListComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (cellAt(e.y) >= 0)
        auditionSelected();
}

void BrowserListComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int rows = juce::jmax(1, (getHeight() - look.listBounds.getY()) / look.cellHeight);
    // An event moves three rows whatever the size of its delta. The limit keeps the last page
    // full: 100 cells with 20 visible rows stop at offset 80.
    const int step = wheel.deltaY < 0 ? 3 : (wheel.deltaY > 0 ? -3 : 0);
    scrollOffset = juce::jlimit(0, juce::jmax(0, cells.size() - rows), scrollOffset + step);
    // The rows have moved under a pointer that stood still, so the hover row is worked out anew.
    hoverCell = cellAt(e.y);
    repaint();
}

void BrowserListComponent::moveSelection(int delta)
{
    if (cells.isEmpty())
        return;
    int first = -1, last = -1;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].selected)
        {
            first = first < 0 ? i : first;
            last = i;
        }
    // Up continues from the top of the selection and down from its bottom: with rows 4 to 6
    // selected they lead to 3 and 7. With nothing selected either key picks the first row.
    const int current = delta < 0 ? first : last;
    const int next = juce::jlimit(0, cells.size() - 1, current < 0 ? 0 : current + delta);
    selectCells(0);
    cells.getReference(next).selected = true;
    anchorCell = next;
    const int rows = juce::jmax(1, (getHeight() - look.listBounds.getY()) / look.cellHeight);
    // Scrolls just far enough to show the row. With 20 visible rows starting at 0, moving to row
    // 25 sets the offset to 25 - 20 + 1 = 6.
    if (next < scrollOffset)
        scrollOffset = next;
    else if (next >= scrollOffset + rows)
        scrollOffset = next - rows + 1;
    repaint();
    if (autoAudition)
        auditionSelected();
}

void BrowserListComponent::showContextMenu()
{
    const int selected = getNumSelectedCells();
    // A row without text stands for a separator. The key is text shown beside the item; the pop-up
    // binds no shortcut to it.
    struct Row
    {
        int id;
        const char* text;
        const char* key;
        bool enabled;
    };
    const Row rows[] = {
        {CommandId::browserMarkFavorites, "Mark selected as Favorite(s)", "F", selected > 0},
        {CommandId::browserUnmarkFavorites, "Unmark selected as Favorite(s)", "U", selected > 0},
        {CommandId::browserToggleFavorites, "Toggle Mark/Unmark Favorites", "Space", selected > 0},
        {0, nullptr, nullptr, false},
        {CommandId::browserAudition, "Audition", "", selected == 1},
        {0, nullptr, nullptr, false},
        {CommandId::browserClearSelected, "Clear selected entries", "", selected > 0},
        {0, nullptr, nullptr, false},
        {CommandId::browserShowInFolder, "Show in folder", "", selected == 1},
    };
    juce::PopupMenu menu;
    for (const auto& row : rows)
    {
        if (row.text == nullptr)
            menu.addSeparator();
        else
        {
            juce::PopupMenu::Item item(row.text);
            item.setID(row.id).setEnabled(row.enabled);
            item.shortcutKeyDescription = row.key;
            menu.addItem(std::move(item));
        }
    }
    juce::Component::SafePointer<BrowserListComponent> self(this);
    // The choice arrives after this method has returned, so the callback checks that the pane
    // still exists. An id without a case in performMenuCommand changes nothing.
    menuLayer().show(menu, juce::PopupMenu::Options().withTargetComponent(this),
                     [self](int chosen)
                     {
                         if (self != nullptr)
                             self->performMenuCommand(chosen);
                     });
}

void BrowserListComponent::performMenuCommand(int commandId)
{
    switch (commandId)
    {
    case CommandId::browserMarkFavorites:
        setFavoriteOfSelected(1);
        break;
    case CommandId::browserUnmarkFavorites:
        setFavoriteOfSelected(0);
        break;
    case CommandId::browserToggleFavorites:
        setFavoriteOfSelected(2);
        break;
    case CommandId::browserAudition:
        auditionSelected();
        break;
    case CommandId::browserClearSelected:
        removeSelectedEntries();
        break;
    case CommandId::browserShowInFolder:
        revealSelectedEntries();
        break;
    default:
        break;
    }
}

void BrowserListComponent::paint(juce::Graphics& g)
{
    g.fillAll(look.backgroundColour);
    g.setColour(look.searchStripColour);
    g.fillRect(0, 0, getWidth(), look.searchStripHeight);
    // The image goes under the search field, which is a child and is painted after the pane. Its
    // editor is made transparent for this in readSearchFieldLook.
    if (look.searchFieldImage.isValid())
        drawStretched(g, look.searchFieldImage, searchField.getBounds());

    const int numberLeft = 22;
    int y = look.listBounds.getY();
    // Starts at the scroll position and stops at the bottom edge, so a paint costs the visible
    // rows and not the length of the list.
    for (int i = scrollOffset; i < cells.size() && y < getHeight(); ++i, y += look.cellHeight)
    {
        const auto& cell = cells.getReference(i);
        const juce::Rectangle<int> row(0, y, getWidth(), look.cellHeight);
        if (i == hoverCell || cell.selected)
        {
            // Three looks: selected alone, hovered alone, and both together with a colour of its
            // own.
            g.setColour(i != hoverCell  ? look.selectionColour
                        : cell.selected ? look.overSelectedColour
                                        : look.overColour);
            g.fillRect(row);
        }
        g.setColour(look.numberColour);
        g.setFont(look.numberFont);
        const auto number = cell.numberText();
        const int numberWidth = look.numberFont.getStringWidth(number);
        g.drawText(number, row.withTrimmedLeft(numberLeft), juce::Justification::centredLeft, false);
        // An entry that cannot be found leaves its row with the number and no name.
        if (auto* e = findEntry(cell.id))
        {
            g.setColour(look.nameColour);
            g.setFont(e->current ? look.currentNameFont : look.nameFont);
            g.drawFittedText(e->name, row.withTrimmedLeft(numberLeft + numberWidth).withTrimmedRight(4),
                             juce::Justification::centredLeft, 1, 1.0f);
        }
        // The star sits in the middle of the 22 pixels left of the number. Without a skin image
        // one is drawn as a path centred at 11.
        if (cell.favouriteMark && look.starImage.isValid())
            g.drawImageAt(look.starImage, (numberLeft - look.starImage.getWidth()) / 2,
                          row.getCentreY() - look.starImage.getHeight() / 2);
        else if (cell.favouriteMark)
        {
            juce::Path star;
            star.addStar({11.0f, (float) row.getCentreY()}, 5, 3.0f, 7.5f);
            g.setColour(accentColour);
            g.fillPath(star);
        }
    }
    if (busyNotice.isNotEmpty())
    {
        // The band covers the third and fourth visible rows and is painted last, over their text.
        const juce::Rectangle<int> band(0, look.listBounds.getY() + 2 * look.cellHeight, getWidth(),
                                        2 * look.cellHeight);
        g.setColour(look.searchStripColour);
        g.fillRect(band);
        g.setColour(look.nameColour);
        g.setFont(look.nameFont);
        g.drawFittedText(busyNotice, band.reduced(6, 0), juce::Justification::centred, 1, 0.8f);
    }
    // The freed memory goes back once this frame is on the screen.
    if (memoryToGiveBack)
        triggerAsyncUpdate();
}

int BrowserListComponent::widthBeyondDesign() const
{
    // A design width of 200 in a pane of 260 gives 60, which resized adds to the field and to the
    // button's position. A narrower pane gives a negative value; without list bounds the result is
    // 0.
    return look.listBounds.getWidth() > 0 ? getWidth() - look.listBounds.getWidth() : 0;
}

void BrowserListComponent::resized()
{
    // The skin places the field and its button at the design width; wider,
    // the field grows and the button stays at the right edge.
    const int extra = widthBeyondDesign();
    searchField.setBounds(look.searchFieldBounds.withWidth(juce::jmax(0, look.searchFieldBounds.getWidth() + extra)));
    searchClear.setBounds(look.searchClearBounds.translated(extra, 0));
}

void BrowserListComponent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
}

void BrowserListComponent::buildFromSkin(const SkinManager* skin)
{
    applySkin(skin != nullptr ? skin->getDocument().section("BrowserList") : nullptr, skin);
}

void BrowserListComponent::applySkin(const SkinSection* section, const SkinManager* skin)
{
    skinReport = {};
    std::vector<WidgetSpec> specs;
    if (section != nullptr)
        specs = firstOfEachName(section->bind(widgetTable, skinReport));
    // Until a skin gives the clear button its look, the built-in one does.
    std::unique_ptr<juce::XmlElement> builtIn;
    const bool skinsClear =
        std::any_of(specs.begin(), specs.end(), [](const WidgetSpec& spec) { return spec.name == "searchClear"; });
    // The built-in look is a first aid: once the button has an image, a skin without a clear
    // button leaves it as it is.
    if (! skinsClear && searchClear.getNormalImage() == nullptr)
    {
        builtIn = juce::parseXML(builtInClear);
        // The widget entry points into the parsed XML, so builtIn is declared outside this block
        // and lives until the build below is done.
        specs.push_back({"searchClear", WidgetKind::drawableButton, 0, {}, builtIn.get()});
    }

    // An empty manager stands in for fonts when there is no skin. The finishers hold a reference
    // to it, so it too must outlast the build.
    SkinManager none;
    const auto& fonts = skin != nullptr ? *skin : none;
    SkinWidgetBuilder(fonts).buildEach(specs, {}, skinFinishers(fonts), {});
    // The finishers have stored new bounds in look; laying out afterwards puts them into effect.
    resized();
    repaint();
}

std::vector<WidgetFinisher> BrowserListComponent::skinFinishers(const SkinManager& fonts)
{
    return {readingOnly("backgroundFill", [this](const WidgetSpec& spec)
                        { look.backgroundColour = juce::Colour(spec.attributes().colour("color")); }),
            readingOnly("searchBackground",
                        [this](const WidgetSpec& spec)
                        {
                            const auto a = spec.attributes();
                            look.searchStripColour = juce::Colour(a.colour("color"));
                            look.searchStripHeight = a.integer("height");
                        }),
            readingOnly("searchField", [this, &fonts](const WidgetSpec& spec) { readSearchFieldLook(spec, fonts); }),
            {"searchClear",
             [this](const WidgetSpec&, std::unique_ptr<juce::Component> built)
             {
                 takeClearLook(dynamic_cast<QVSDrawableButton*>(built.get()));
                 // Returning null keeps the built button out of the pane. Its images, tooltip and
                 // bounds have been passed to the permanent searchClear, whose listener stays
                 // connected.
                 return std::unique_ptr<juce::Component>();
             }},
            readingOnly("list", [this, &fonts](const WidgetSpec& spec) { readListLook(*spec.element, fonts); })};
}

void BrowserListComponent::readSearchFieldLook(const WidgetSpec& field, const SkinManager& fonts)
{
    const auto a = field.attributes();
    look.searchFieldImage = a.image("background");
    auto bounds = field.bounds;
    // A side given as 0 takes the size of the background image.
    if (bounds.getWidth() == 0)
        bounds.setWidth(look.searchFieldImage.getWidth());
    if (bounds.getHeight() == 0)
        bounds.setHeight(look.searchFieldImage.getHeight());
    look.searchFieldBounds = bounds;
    if (a.has("font"))
        searchFieldFont = SkinValues::toFont(fonts, a.text("font"), a.has("fontSize") ? a.decimal("fontSize") : 15.0);
    if (a.has("fontColor"))
        searchFieldColours[juce::TextEditor::textColourId] = juce::Colour(a.colour("fontColor"));
    if (look.searchFieldImage.isValid())
    {
        // The well is the pane's image; the editor only holds the text.
        searchFieldColours[juce::TextEditor::backgroundColourId] = juce::Colours::transparentBlack;
        searchFieldColours[juce::TextEditor::outlineColourId] = juce::Colours::transparentBlack;
    }
    if (auto* editor = searchField.get())
    {
        if (searchFieldFont)
            editor->applyFontToAllText(*searchFieldFont);
        for (const auto& [id, colour] : searchFieldColours)
            editor->setColour(id, colour);
    }
}

void BrowserListComponent::takeClearLook(QVSDrawableButton* made)
{
    // Null when the widget was not built as this kind of button; the present look then stays.
    if (made == nullptr)
        return;
    if (made->getNormalImage() != nullptr)
    {
        searchClear.setImages(made->getNormalImage(), made->getOverImage(), made->getDownImage());
    }
    else
    {
        // Pressed and hovered share the accent-coloured cross.
        const auto rest = fallbackCross(captionColour), over = fallbackCross(accentColour);
        searchClear.setImages(rest.get(), over.get(), over.get());
    }
    searchClear.setTooltip(made->getTooltip());
    look.searchClearBounds = made->getBounds();
}

void BrowserListComponent::readListLook(const juce::XmlElement& list, const SkinManager& skin)
{
    const WidgetAttributes a(list);
    // Attributes the skin leaves out keep their current values, so a short section changes just
    // what it names.
    if (a.has("viewportRect"))
        look.listBounds = a.rectangle("viewportRect");
    // Zero and negative heights are ignored, because cellAt and the scrolling code divide by this
    // value.
    if (a.integer("cellHeight") > 0)
        look.cellHeight = a.integer("cellHeight");
    auto fontOf = [&](const char* attribute, const juce::Font& fallback, const char* sizeAttribute)
    {
        // The 14.0 passed here does not last: the height is set right after, from the size
        // attribute within 1 to 200 or else from the fallback font.
        auto f = a.has(attribute) ? SkinValues::toFont(skin, a.text(attribute), 14.0) : fallback;
        if (a.has(sizeAttribute))
            f.setHeight(juce::jlimit(1.0f, 200.0f, (float) a.decimal(sizeAttribute)));
        else
            f.setHeight(fallback.getHeight());
        return f;
    };
    look.numberFont = fontOf("fontNumber", look.numberFont, "numbersFontSize");
    look.nameFont = fontOf("fontPresetName", look.nameFont, "namesFontSize");
    // The current entry's font reads the same size attribute as the other names, so a size given
    // by the skin applies to both alike.
    look.currentNameFont = fontOf("fontBold", look.currentNameFont, "namesFontSize");
    if (a.has("numbersColor"))
        look.numberColour = juce::Colour(a.hexColour("numbersColor"));
    if (a.has("selectionColor"))
        look.selectionColour = juce::Colour(a.hexColour("selectionColor"));
    if (a.has("mouseOverColor"))
        look.overColour = juce::Colour(a.hexColour("mouseOverColor"));
    if (a.has("overlappingColor"))
        look.overSelectedColour = juce::Colour(a.hexColour("overlappingColor"));
    if (a.has("imageLike"))
        look.starImage = a.image("imageLike");
}
