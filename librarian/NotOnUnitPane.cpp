/*
 * Shows the presets that only the pool keeps as a list with a counted header and two buttons, and
 * leaves acting on them to its owner. New items arrive through setItems, which carries the
 * selection over and asks the parent for a new layout when the count changes. Row painting,
 * tooltips and getSelectedItems read the same items vector by row index, so the list must be
 * updated whenever that vector is replaced. Button clicks only call onExport or onForget, and the
 * owner then asks getSelectedItems what they apply to.
 */
#include "librarian/NotOnUnitPane.h"

#include <set>

namespace
{
// The dark theme's colours.
const juce::Colour pane{0xFF202226}, raised{0xFF2A2D32}, line{0xFF3B3F46}, text{0xFFE8E9EB}, caption{0xFFA3A8B0},
    accent{0xFFFFBC00}, selection{0xFF4A505A};
constexpr int rowHeight = 36;
} // namespace

NotOnUnitPane::NotOnUnitPane()
{
    list.setRowHeight(rowHeight);
    list.setMultipleSelectionEnabled(true);
    list.setColour(juce::ListBox::backgroundColourId, pane);
    list.setColour(juce::ListBox::outlineColourId, line);
    list.setOutlineThickness(1);
    addAndMakeVisible(list);
    for (auto* b : {&exportButton, &forgetButton})
    {
        b->addListener(this);
        addAndMakeVisible(b);
    }
    exportButton.setTooltip("Writes the selected presets as .syx files");
    forgetButton.setTooltip("Takes the selected presets out of the pool for good");
    updateButtons();
}

NotOnUnitPane::~NotOnUnitPane()
{
    for (auto* b : {&exportButton, &forgetButton})
        b->removeListener(this);
}

void NotOnUnitPane::setItems(std::vector<NotOnUnitList::Item> newItems)
{
    // The selection follows the presets, not the rows.
    std::set<juce::String> selected;
    // Taken before items is replaced, since getSelectedItems pairs the list's row numbers with the
    // current vector.
    for (const auto& item : getSelectedItems())
        selected.insert(item.key);
    // True for any change of count, fewer items as well as more, because preferredHeight depends
    // on it both ways.
    const bool grew = newItems.size() != items.size();
    items = std::move(newItems);
    // Must come before setSelectedRows, because the list box drops selected rows beyond the row
    // count it last read.
    list.updateContent();
    juce::SparseSet<int> rows;
    for (int r = 0; r < (int) items.size(); ++r)
        if (selected.count(items[(size_t) r].key) != 0)
            rows.addRange({r, r + 1});
    list.setSelectedRows(rows, juce::dontSendNotification);
    list.repaint();
    // The selection was set without a notification, so selectedRowsChanged does not bring the
    // buttons up to date here.
    updateButtons();
    repaint(getLocalBounds().withHeight(headerHeight));
    if (grew && getParentComponent() != nullptr)
        getParentComponent()->resized();
}

std::vector<NotOnUnitList::Item> NotOnUnitPane::getSelectedItems() const
{
    std::vector<NotOnUnitList::Item> out;
    for (int r = 0; r < (int) items.size(); ++r)
        if (list.isRowSelected(r))
            out.push_back(items[(size_t) r]);
    return out;
}

void NotOnUnitPane::selectAll()
{
    list.selectRangeOfRows(0, (int) items.size() - 1);
}

juce::String NotOnUnitPane::getHeaderText() const
{
    return "Not on the unit (" + juce::String((int) items.size()) + ")";
}

int NotOnUnitPane::preferredHeight(int available) const
{
    if (items.empty())
        return headerHeight;
    // Room for at most four rows; further ones scroll. One item wants 24 + 28 + 8 + 36 + 2 = 98
    // pixels, four or more want 206, and with 300 available the result is cut to 150.
    const int wanted = headerHeight + buttonsHeight + 8 + rowHeight * juce::jmin(4, (int) items.size()) + 2;
    return juce::jmin(wanted, available / 2);
}

void NotOnUnitPane::paint(juce::Graphics& g)
{
    g.fillAll(pane);
    g.setColour(line);
    g.drawHorizontalLine(0, 0.0f, (float) getWidth());
    g.setColour(items.empty() ? caption : accent);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawText(getHeaderText(), getLocalBounds().withHeight(headerHeight).reduced(6, 0),
               juce::Justification::centredLeft, true);
}

void NotOnUnitPane::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop(headerHeight);
    const bool shown = ! items.empty();
    list.setVisible(shown);
    exportButton.setVisible(shown);
    forgetButton.setVisible(shown);
    if (! shown)
        return;
    auto buttons = area.removeFromBottom(buttonsHeight).reduced(4, 2);
    // An odd width leaves its spare pixel to the right button: of 201, Export gets 100 and Forget
    // 101, before each gives up 2 for the gap.
    const int half = buttons.getWidth() / 2;
    exportButton.setBounds(buttons.removeFromLeft(half).withTrimmedRight(2));
    forgetButton.setBounds(buttons.withTrimmedLeft(2));
    list.setBounds(area.reduced(4, 2));
}

juce::String NotOnUnitPane::whereSeen(const NotOnUnitList::Item& item) const
{
    const auto when = juce::Time(item.lastSeen).formatted("%d %b %H:%M");
    // Locations count from 0, so without a locationNumber function location 4 reads "5". With -1
    // the text stays empty and the place is left out of the sentence.
    const auto at = item.location >= 0
                        ? (locationNumber ? locationNumber(item.location).trim() : juce::String(item.location + 1))
                        : juce::String();
    // There is no default: an origin without a case of its own would be described as last seen on
    // the unit.
    switch (item.origin)
    {
    case PresetPool::Origin::placedFromFile:
        return "placed from a file" + (at.isNotEmpty() ? " at " + at : juce::String()) + ", " + when;
    case PresetPool::Origin::placedFromBrowser:
        return "placed from the browser" + (at.isNotEmpty() ? " at " + at : juce::String()) + ", " + when;
    case PresetPool::Origin::placedFromPool:
        return "placed from this list" + (at.isNotEmpty() ? " at " + at : juce::String()) + ", " + when;
    case PresetPool::Origin::renamedInView:
        return "renamed in this view" + (at.isNotEmpty() ? " at " + at : juce::String()) + ", " + when;
    case PresetPool::Origin::placedFromExchange:
        return "from the exchange" + (at.isNotEmpty() ? " for " + at : juce::String()) + ", " + when;
    case PresetPool::Origin::readFromUnit:
    case PresetPool::Origin::readBack:
    case PresetPool::Origin::readBeforeWrite:
        break;
    }
    return "last seen on the unit" + (at.isNotEmpty() ? " at " + at : juce::String()) + ", " + when;
}

void NotOnUnitPane::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the last item to fill its height, so the index is checked
    // before use.
    if (! juce::isPositiveAndBelow(row, (int) items.size()))
        return;
    const auto& item = items[(size_t) row];
    g.fillAll(selected ? selection : raised);
    g.setColour(line);
    g.drawHorizontalLine(height - 1, 0.0f, (float) width);
    g.setColour(text);
    g.setFont(juce::Font(15.0f));
    g.drawText(item.name, 6, 2, width - 12, height / 2, juce::Justification::centredLeft, true);
    g.setColour(caption);
    g.setFont(juce::Font(11.0f));
    g.drawText(whereSeen(item), 6, height / 2, width - 12, height / 2 - 2, juce::Justification::centredLeft, true);
}

juce::String NotOnUnitPane::getTooltipForRow(int row)
{
    if (! juce::isPositiveAndBelow(row, (int) items.size()))
        return {};
    return "\"" + items[(size_t) row].name + "\", " + whereSeen(items[(size_t) row]) +
           ". Drag it onto a location to put it back.";
}

juce::var NotOnUnitPane::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    // A void var keeps the list box from starting a drag. The constant string names no rows, so
    // the presets dragged have to come from the selection.
    return rows.isEmpty() ? juce::var() : juce::var(dragDescription);
}

void NotOnUnitPane::buttonClicked(juce::Button* b)
{
    // Calling an empty std::function throws, so a click without a callback set does nothing.
    if (b == &exportButton && onExport)
        onExport();
    else if (b == &forgetButton && onForget)
        onForget();
}

void NotOnUnitPane::updateButtons()
{
    const bool any = list.getNumSelectedRows() > 0;
    exportButton.setEnabled(any);
    forgetButton.setEnabled(any);
}
