/*
 * Lists the library entries that fit a block's effect type in a drop-down and colours it by the
 * state of the entry loaded there. It also checks and stores names typed for an entry, removes
 * entries left without one, and outlines the drop-down as a drop target. fill and applyColour read
 * the library they are given, while the naming methods prefer the one kept in namePrompt and use
 * their argument only as a fallback. Everything shown goes through dropDown, which may be null.
 */
#include "editor/EffectLibraryPanel.h"

#include "model/BlockLibraryManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/ParamControlUtilities.h"
#include "widgets/QVSResizableComponent.h"

#include <algorithm>
#include <vector>

namespace
{
// Names in the order a person expects: runs of digits by their value, white
// space ignored, letters without regard to case.
int compareNaturally(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    // Drops leading zeros but keeps a last one, so "007" gives "7" and "0" stays "0".
    auto digitRun = [](juce::String::CharPointerType& c)
    {
        while (*c == '0' && juce::CharacterFunctions::isDigit(c[1]))
            ++c;
        juce::String run;
        while (c.isDigit())
            run += c.getAndAdvance();
        return run;
    };
    for (;;)
    {
        while (p.isWhitespace())
            ++p;
        while (q.isWhitespace())
            ++q;
        // The name that ends first sorts first; if both end together they are equal, as "Amp 2"
        // and "amp02" are.
        if (p.isEmpty() || q.isEmpty())
            return p.isEmpty() == q.isEmpty() ? 0 : (p.isEmpty() ? -1 : 1);
        if (p.isDigit() && q.isDigit())
        {
            const auto x = digitRun(p);
            const auto y = digitRun(q);
            // Without leading zeros the longer run is the larger number, so "2" sorts before "10".
            // Comparing text instead of converting it means long runs cannot overflow.
            if (x.length() != y.length())
                return x.length() < y.length() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        const auto x = juce::CharacterFunctions::toLowerCase(p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toLowerCase(q.getAndAdvance());
        if (x != y)
            return x < y ? -1 : 1;
    }
}

const LoadedEntry* findLoaded(const BlockLibraryManager& library, uint16_t blockId)
{
    // The loop runs to the end, so the last record for a block wins; null means nothing is loaded
    // there.
    const LoadedEntry* loaded = nullptr;
    for (auto* record : library.loadedEntries)
        if (record->blockId == blockId)
            loaded = record;
    return loaded;
}
} // namespace

EffectLibraryPanel::EffectLibraryPanel() = default;
EffectLibraryPanel::~EffectLibraryPanel() = default;

// The panel keeps the list alive, while the other methods use only the plain pointer. Both must
// change together, because replacing the owner destroys the previous list.
void EffectLibraryPanel::setOwnedDropDown(std::unique_ptr<DropDownLargeList> list)
{
    ownedDropDown = std::move(list);
    dropDown = ownedDropDown.get();
}

// Only stores the colours; they show at the next fill or applyColour.
void EffectLibraryPanel::setColours(juce::uint32 clean, juce::uint32 changed)
{
    cleanColour = clean;
    changedColour = changed;
}

void EffectLibraryPanel::fill(BlockLibraryManager* library, uint16_t blockId)
{
    if (dropDown == nullptr || library == nullptr)
        return;
    const auto* loaded = findLoaded(*library, blockId);

    struct Item
    {
        juce::String name;
        uint16_t serial;
    };
    std::vector<Item> items;
    const int32_t type = ParamControlUtilities::blockTypeOf(blockId);
    for (auto* entry : library->entries)
        if (entry->effectType == type)
            items.push_back({entry->name, entry->serial});
    // A stable sort keeps equal names in library order, which settles which of two duplicates
    // counts as the first below.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return compareNaturally(a.name, b.name) < 0; });

    const int count = (int) items.size();
    // Row numbers are padded to the width of the count: with 12 entries the third row reads "03".
    const int digits = juce::String(count).length();
    juce::StringArray shortTexts, names;
    juce::Array<uint16_t> serials;
    juce::Array<bool> flags;
    for (int i = 0; i < count; ++i)
    {
        shortTexts.add(juce::String(i + 1).paddedLeft('0', digits) + "  ");
        names.add(items[(size_t) i].name);
        // An entry listed twice under one name stands for the first.
        uint16_t serial = items[(size_t) i].serial;
        // Both rows of a duplicate stay visible but carry the same serial, so choosing either
        // selects the first entry.
        for (const auto& other : items)
            if (other.name == items[(size_t) i].name)
            {
                serial = other.serial;
                break;
            }
        serials.add(serial);
        flags.add(false);
    }
    dropDown->setItems(shortTexts, names, serials, flags, -1);
    // Follows setItems so that the serial can be found among the new rows; a serial of 0 selects
    // none.
    if (loaded != nullptr && loaded->serial != 0)
        dropDown->setValue(loaded->serial, 0, {});
    dropDown->setItemColour(loaded != nullptr && loaded->flag != 0 ? cleanColour : changedColour);
}

// Recolours without rebuilding the list. A null library is treated like a block with nothing
// loaded and gives changedColour.
void EffectLibraryPanel::applyColour(BlockLibraryManager* library, uint16_t blockId)
{
    if (dropDown == nullptr)
        return;
    const auto* loaded = library != nullptr ? findLoaded(*library, blockId) : nullptr;
    dropDown->setItemColour(loaded != nullptr && loaded->flag != 0 ? cleanColour : changedColour);
}

// The entry is looked up again by its key, since it may have been removed while the prompt was
// open. Nothing is changed unless the result is named.
EffectLibraryPanel::NameCheck EffectLibraryPanel::applyName(BlockLibraryManager* fallback, const juce::String& typed)
{
    auto* library = namePrompt.library != nullptr ? namePrompt.library : fallback;
    auto* entry = library != nullptr ? library->findEntry(namePrompt.entryKey) : nullptr;
    if (entry == nullptr)
        return NameCheck::entryGone;
    const auto name = typed.trim();
    if (name.isEmpty())
        return NameCheck::empty;
    if (name == entry->name)
        return NameCheck::unchanged;
    // Names need to be unique only within one effect type, and the comparison is exact: "Lead" and
    // "lead" can stand side by side.
    for (auto* other : library->entries)
        if (other != entry && other->effectType == entry->effectType && other->name == name)
            return NameCheck::inUse;
    // The name and the modified mark are set before writeEntry is called.
    entry->name = name;
    entry->modified = 1;
    library->writeEntry();
    return NameCheck::named;
}

void EffectLibraryPanel::dropUnnamedEntry(BlockLibraryManager* fallback)
{
    auto* library = namePrompt.library != nullptr ? namePrompt.library : fallback;
    auto* entry = library != nullptr ? library->findEntry(namePrompt.entryKey) : nullptr;
    // A rename prompt never removes its entry; in the other modes it goes only if its name is
    // still empty.
    if (namePrompt.mode != NamePromptOpening::rename && entry != nullptr && entry->name.isEmpty())
        library->removeEntry(entry->uniqueId, true);
}

// Returns true only when the outline appears or disappears, not when its area alone changes.
bool EffectLibraryPanel::showDropTarget(bool on)
{
    const bool wanted = on && dropDown != nullptr && dropDown->isVisible();
    juce::Rectangle<int> area;
    if (wanted)
    {
        const auto r = dropDown->getBounds();
        // Two pixels wider on each side: a list of 100 by 20 at (10, 10) gives 104 by 24 at (8,
        // 8).
        area = {r.getX() - 2, r.getY() - 2, juce::jmax(0, r.getWidth() + 4), juce::jmax(0, r.getHeight() + 4)};
    }
    // Switching off keeps the last area; switching on with no visible list stores an empty one.
    if (on)
        dropTargetArea = area;
    if (wanted == dropTargetShown)
        return false;
    dropTargetShown = wanted;
    return true;
}

// Relies on showDropTarget having stored the area when it set the flag.
void EffectLibraryPanel::paintDropTarget(juce::Graphics& g) const
{
    if (dropTargetShown)
        drawDashedRectangle(g, dropTargetArea, juce::Colour(dropTargetColour), dropTargetThickness);
}
