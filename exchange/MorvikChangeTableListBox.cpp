/*
 * Builds a sortable table from a skin element and turns the framework's row and sort callbacks
 * into posted events. The constructor reads the header's columns, then gives the model a copy of
 * them along with colours and font. The model holds its own copy of the results, draws the cells
 * from it and reports clicks and selection changes to the owning list box. Sorting is only
 * reported: nothing here reorders the rows. A column's id is its place in the list counted from 1,
 * and both classes rely on that to find its identifier.
 */
#include "exchange/MorvikChangeTableListBox.h"

#include "exchange/ExchangeProtocol.h"

#include "skin/SkinManager.h"
#include "skin/SkinValues.h"

MorvikChangeTableListBox::MorvikChangeTableListBox(const juce::XmlElement* element, const SkinManager* s)
    : juce::TableListBox({}, nullptr), skin(s)
{
    // Without an element the table stays without columns and model.
    if (element == nullptr)
        return;
    for (const auto* child : SkinValues::widgetsOf(element))
    {
        const auto name = SkinValues::text(*child, "name");
        if (name == "tableHeader")
        {
            setHeaderHeight(SkinValues::toInt(SkinValues::text(*child, "headerHeight")));
            for (const auto* column : child->getChildIterator())
            {
                if (! column->getTagName().equalsIgnoreCase("Column"))
                    continue;
                // The framework reserves id 0 for "no column", so ids start at 1: the third column
                // gets id 3 and is found again as columns[2].
                const int id = columns.size() + 1;
                getHeader().addColumn(SkinValues::text(*column, "text"), id,
                                      SkinValues::toInt(SkinValues::text(*column, "width")),
                                      SkinValues::toInt(SkinValues::text(*column, "minWidth")),
                                      SkinValues::toInt(SkinValues::text(*column, "maxWidth")),
                                      SkinValues::toInt(SkinValues::text(*column, "columnProperties")));
                const auto identifier = SkinValues::text(*column, "identifier");
                // An empty name becomes a null Identifier, because the framework does not allow
                // one made from an empty string; cellText() leaves such a column blank.
                columns.add({identifier.isEmpty() ? juce::Identifier() : juce::Identifier(identifier),
                             SkinValues::text(*column, "identifierType")});
            }
        }
        else if (name == "tableModel" && skin != nullptr)
        {
            // Detached first, as the assignment below destroys any earlier model the list box
            // would still point to.
            setModel(nullptr);
            model = std::make_unique<MorvikChangeTableListBoxModel>(*this);
            model->getLook().rowColourEven = SkinValues::toHexColour(SkinValues::text(*child, "rowColorEven"));
            model->getLook().rowColourOdd = SkinValues::toHexColour(SkinValues::text(*child, "rowColorOdd"));
            model->getLook().rowColourSelected = SkinValues::toHexColour(SkinValues::text(*child, "rowColorSelected"));
            const auto fontName = SkinValues::text(*child, "font");
            if (fontName.isNotEmpty())
                model->getLook().font =
                    SkinValues::toFont(*skin, fontName, SkinValues::toDouble(SkinValues::text(*child, "fontSize")));
            model->getLook().textColour = SkinValues::toHexColour(SkinValues::text(*child, "fontColor"));
            // The framework draws the captions in black, unreadable on a dark
            // header; they take the cells' colour.
            getHeader().setColour(juce::TableHeaderComponent::textColourId, model->getLook().textColour);
            // The columns as they are now: a model read before the header has none.
            model->setColumns(columns);
            setModel(model.get());
        }
    }
}

MorvikChangeTableListBox::~MorvikChangeTableListBox()
{
    // The base class outlives this class's members, so it must let go of the model before that is
    // destroyed.
    setModel(nullptr);
    model.reset();
}

// The event is a member that is refilled, so a row event still carries the column and direction of
// the last sort.
void MorvikChangeTableListBox::postRowEvent(EventCode code, int row)
{
    // isEnabled() is false when any parent is disabled.
    if (! isEnabled())
        return;
    event.code = code;
    event.row = row;
    events.post(event);
}

// Unlike row events, these are posted even while the table is disabled. With four columns, id 3
// names columns[2], id 0 clears the sort column, and id 5 leaves the previous column and direction
// as they were.
void MorvikChangeTableListBox::postSortEvent(int newSortColumnId, bool isForwards)
{
    event.code = eventSortChanged;
    if (newSortColumnId >= 1 && newSortColumnId <= columns.size())
    {
        event.sortColumnId = columns[newSortColumnId - 1].identifier.toString();
        event.sortForwards = isForwards;
    }
    else if (newSortColumnId <= 0)
    {
        event.sortColumnId = {};
        event.sortForwards = isForwards;
    }
    events.post(event);
}

MorvikChangeTableListBoxModel::MorvikChangeTableListBoxModel(MorvikChangeTableListBox& o) : owner(o) {}

// The records are copied, so the caller's array need not outlive the call. Rows are padded up to
// minimumRows: with a minimum of 20, seven results give 20 rows, the last 13 blank. Whoever needs
// the real number must use resultCount, not rowCount.
void MorvikChangeTableListBoxModel::setResults(const juce::OwnedArray<ExchangeResult>& r)
{
    results.clear();
    results.reserve((size_t) r.size());
    for (const auto* record : r)
        results.push_back(*record);
    resultCount = (int) results.size();
    rowCount = juce::jmax(minimumRows, resultCount);
}

juce::String MorvikChangeTableListBoxModel::cellText(int row, int columnId) const
{
    // Padding rows end here and are drawn as background only.
    if (row < 0 || row >= resultCount || columnId < 1 || columnId > columnCount)
        return {};
    const auto& column = columns.getReference(columnId - 1);
    if (column.identifier.isNull())
        return {};
    const auto value = results[(size_t) row].field(column.identifier);
    // Type names are matched exactly, case included; an unknown one shows an empty cell.
    if (column.identifierType == "string")
        return value.toString();
    if (column.identifierType == "int")
        return juce::String(ExchangeProtocol::toInt(value));
    if (column.identifierType == "bool")
        return ExchangeProtocol::toBool(value) ? "Y" : "N";
    return {};
}

void MorvikChangeTableListBoxModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    // The skin's names count rows from 1: the first row is an odd one.
    g.fillAll(selected ? look.rowColourSelected : (row % 2 == 1 ? look.rowColourEven : look.rowColourOdd));
}

void MorvikChangeTableListBoxModel::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = cellText(row, columnId);
    // Two pixels stay free on either side: a cell 100 wide has its text between 2 and 98.
    const juce::Rectangle<float> area(2.0f, 0.0f, (float) width - 4.0f, (float) height);
    if (text.isEmpty() || ! g.clipRegionIntersects(area.getSmallestIntegerContainer()))
        return;
    // Laid out as the framework's drawText lays it out, but not kept in its
    // shared cache of 128 layouts: a page of cells outnumbers it, so a kept
    // layout was pushed out before it was drawn again, and the cache only
    // held most of a megabyte for the window.
    juce::GlyphArrangement glyphs;
    // Set at the origin and cut with an ellipsis to the cell's width; justifyGlyphs then moves the
    // line into place, centred vertically.
    glyphs.addCurtailedLineOfText(look.font, text, 0.0f, 0.0f, area.getWidth(), true);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         juce::Justification::centredLeft);
    g.setColour(look.textColour);
    glyphs.draw(g);
}

// A click that changes the selection is also reported by selectedRowsChanged(); one on the row
// already selected is reported only here. The row may be a padding row past the last result, so
// the receiver has to check it.
void MorvikChangeTableListBoxModel::cellClicked(int row, int, const juce::MouseEvent&)
{
    owner.postRowEvent(MorvikChangeTableListBox::eventRowSelected, row);
}

void MorvikChangeTableListBoxModel::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    owner.postRowEvent(MorvikChangeTableListBox::eventDoubleClicked, row);
}

// Keyboard moves and selections made in code come this way too; the row is -1 once nothing is
// selected.
void MorvikChangeTableListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    owner.postRowEvent(MorvikChangeTableListBox::eventRowSelected, lastRowSelected);
}

void MorvikChangeTableListBoxModel::sortOrderChanged(int newSortColumnId, bool isForwards)
{
    owner.postSortEvent(newSortColumnId, isForwards);
}
