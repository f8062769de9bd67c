/*
 * Adapts the skin's table list box to the interface the exchange view drives. Results and
 * selections go down into the inner table and its model; the table's events come back through one
 * callback, are translated by codeOf and leave through sendEvent. The model exists only when the
 * skin entry describes one, so the methods that need it check first.
 */
#include "exchange/MorvikChangeResultTable.h"

#include "skin/WidgetAttributes.h"

namespace
{
ExchangeResultTable::EventCode codeOf(MorvikChangeTableListBox::EventCode code)
{
    switch (code)
    {
    case MorvikChangeTableListBox::eventRowSelected:
        return ExchangeResultTable::eventSelected;
    case MorvikChangeTableListBox::eventDoubleClicked:
        return ExchangeResultTable::eventDoubleClicked;
    case MorvikChangeTableListBox::eventSortChanged:
        return ExchangeResultTable::eventSorted;
    case MorvikChangeTableListBox::noEvent:
        break;
    }
    return ExchangeResultTable::eventNone;
}
} // namespace

MorvikChangeResultTable::MorvikChangeResultTable(const juce::XmlElement& entry, const SkinManager& skin)
    : table(&entry, &skin)
{
    const WidgetAttributes a(entry);
    if (auto* viewport = table.getViewport())
    {
        viewport->setScrollBarThickness(a.integer("scrollbarThickness"));
        viewport->setSingleStepSizes(a.integer("scrollbarStepSizeX"), a.integer("scrollbarStepSizeY"));
    }
    // Passed on at once: the table's own event already waited for the call
    // that caused it to end.
    table.setEventCallback(
        [this](MorvikChangeTableListBox::Event e) {
            // Row and sort fields go along whatever the code is; the receiver picks those that fit
            // it.
            sendEvent({codeOf(e.code), e.row, e.sortColumnId, e.sortForwards});
        });
    addAndMakeVisible(table);
}

std::unique_ptr<ExchangeResultTable> MorvikChangeResultTable::make(const juce::XmlElement& entry,
                                                                   const SkinManager& skin)
{
    return std::make_unique<MorvikChangeResultTable>(entry, skin);
}

// The model takes the records before updateContent(), which asks it for the new row count. The
// repaint is needed as well: with an unchanged count the rows on screen would otherwise keep
// showing the old records.
void MorvikChangeResultTable::setResults(const juce::OwnedArray<ExchangeResult>& results, int rowCount)
{
    if (auto* model = table.getTableModel())
    {
        model->setResults(results);
        model->showAtLeast(rowCount);
    }
    table.updateContent();
    table.repaint();
}

int MorvikChangeResultTable::getResultCount() const
{
    auto* model = table.getTableModel();
    return model != nullptr ? model->getResultCount() : 0;
}

int MorvikChangeResultTable::getSelectedRow() const
{
    // The first selected row, or -1 when none is selected.
    return table.getSelectedRow(0);
}

// The enabled state is checked when the event is posted, which happens inside choose(), so the
// table can be disabled again right after it. The parents must be enabled too, since isEnabled()
// also asks them.
void MorvikChangeResultTable::asTheViewsChoice(const std::function<void()>& choose)
{
    // The table drops events while disabled, and the view keeps it disabled
    // while a request sequence runs; a selection the view makes itself must
    // still reach it.
    const bool off = ! isEnabled();
    if (off)
        setEnabled(true);
    choose();
    if (off)
        setEnabled(false);
}

void MorvikChangeResultTable::selectRow(int row)
{
    asTheViewsChoice([&] { table.selectRow(row); });
}

void MorvikChangeResultTable::clearSelection()
{
    // Arrives at the view as a selection event with row -1, if a row was selected before.
    asTheViewsChoice([&] { table.deselectAllRows(); });
}

void MorvikChangeResultTable::scrollToTop()
{
    if (auto* viewport = table.getViewport())
        viewport->setViewPosition(viewport->getViewPositionX(), 0);
}

void MorvikChangeResultTable::setHeaderEnabled(bool enabled)
{
    table.getHeader().setEnabled(enabled);
}

void MorvikChangeResultTable::resized()
{
    table.setBounds(getLocalBounds());
}

void MorvikChangeResultTable::colourChanged()
{
    // Handed down only when set on this component itself; otherwise findColour() would give the
    // look-and-feel's default and overwrite the inner table's own colour.
    if (isColourSpecified(juce::ListBox::backgroundColourId))
        table.setColour(juce::ListBox::backgroundColourId, findColour(juce::ListBox::backgroundColourId));
}
