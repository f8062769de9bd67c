#include "librarian/BrowserListComponent.h"

#include "ui/DesktopLauncher.h"

#include <algorithm>

namespace
{
struct NameOrder
{
    static int compareElements(const BrowserEntry* a, const BrowserEntry* b) { return a->name.compareNatural(b->name); }
};

struct AddedOrder
{
    static int compareElements(const BrowserEntry* a, const BrowserEntry* b)
    {
        return a->runningIndex < b->runningIndex ? -1 : (a->runningIndex > b->runningIndex ? 1 : 0);
    }
};

// Older files first; an entry whose file is gone keeps its place.
struct DateOrder
{
    static int compareElements(const BrowserEntry* a, const BrowserEntry* b)
    {
        const juce::File fa(a->path), fb(b->path);
        if (! fa.existsAsFile() || ! fb.existsAsFile())
            return 0;
        const auto ta = fa.getLastModificationTime().toMilliseconds();
        const auto tb = fb.getLastModificationTime().toMilliseconds();
        return ta < tb ? -1 : (ta > tb ? 1 : 0);
    }
};
} // namespace

BrowserListComponent::BrowserListComponent() = default;

BrowserListComponent::~BrowserListComponent() = default;

// The scan dialog, the file choosers and the bank writer come with the
// librarian; until then these commands leave the list as it is.
void BrowserListComponent::openDirectory() {}

void BrowserListComponent::openBankFile() {}

void BrowserListComponent::saveAsBank() {}

void BrowserListComponent::clearFavorites()
{
    for (auto& cell : cells)
    {
        if (auto* e = findEntry(cell.id))
            e->favourite = false;
        cell.favouriteMark = false;
    }
    if (showOnlyFavorites)
        sortEntries(unsorted);
    repaint();
}

void BrowserListComponent::removeSelectedEntries()
{
    auto* list = getCurrentList();
    if (list == nullptr)
        return;
    for (int i = cells.size(); --i >= 0;)
        if (cells[i].selected)
            if (auto* e = findEntry(cells[i].id))
                list->removeObject(e);
    sortEntries(unsorted);
}

void BrowserListComponent::clearEntries()
{
    if (auto* list = getCurrentList())
        list->clear();
}

void BrowserListComponent::revealSelectedEntries()
{
    for (const auto& cell : cells)
        if (cell.selected)
            if (auto* e = findEntry(cell.id))
                desktopLauncher().open(juce::File(e->path).getParentDirectory());
}

void BrowserListComponent::selectCells(int how)
{
    bool changed = false;
    for (auto& cell : cells)
    {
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
        e->favourite = how == 2 ? ! e->favourite : how == 1;
        cell.favouriteMark = e->favourite;
    }
    if (showOnlyFavorites)
        sortEntries(unsorted);
    repaint();
}

void BrowserListComponent::sortEntries(int sortType)
{
    auto* list = getCurrentList();
    if (list == nullptr)
        return;
    if (list->size() >= 2)
    {
        if (sortType == byName)
        {
            NameOrder order;
            list->sort(order, true);
        }
        else if (sortType == orderAdded)
        {
            AddedOrder order;
            list->sort(order, true);
        }
        else if (sortType == byDate)
        {
            DateOrder order;
            list->sort(order, true);
        }
    }

    cells.clearQuick();
    int32_t number = 0;
    for (auto* e : *list)
    {
        e->shown = ! showOnlyFavorites || e->favourite;
        if (! e->shown)
            continue;
        e->shownNumber = ++number;
        cells.add({e->runningIndex, false, e->favourite});
    }
    repaint();
}

juce::OwnedArray<BrowserEntry>* BrowserListComponent::getCurrentList()
{
    if (mode == presets)
        return &presetEntries;
    if (mode == userCabs)
        return &cabEntries;
    return nullptr;
}

BrowserEntry* BrowserListComponent::findEntry(int32_t runningIndex)
{
    if (auto* list = getCurrentList())
        for (auto* e : *list)
            if (e->runningIndex == runningIndex)
                return e;
    return nullptr;
}

int BrowserListComponent::getNumSelectedCells() const
{
    return (int) std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return c.selected; });
}

void BrowserListComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff555555));
}
