#pragma once

#include "exchange/ExchangeProtocol.h"
#include "widgets/WidgetEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SkinManager;
class MorvikChangeTableListBoxModel;

// The sortable table of one result tab. Columns, row colours and the cell
// font come from the table's skin entry ("tableHeader" with its "Column"
// elements, then "tableModel"); each column names the result key it shows.
// The table never reorders rows itself: clicks, double clicks, selection and
// sort changes go to the owner's callback as an event record.
class MorvikChangeTableListBox : public juce::TableListBox
{
public:
    enum EventCode
    {
        noEvent = 0,
        eventDoubleClicked = 2,
        eventRowSelected = 3, // a click or a selection change
        eventSortChanged = 4,
    };

    struct Column
    {
        juce::Identifier identifier;
        juce::String identifierType; // "int", "string" or "bool"
    };

    struct Event
    {
        EventCode code = noEvent;
        int row = 0;               // of a double click or selection; -1 when none is left selected
        juce::String sortColumnId; // of the last sort change
        bool sortForwards = false;
    };

    MorvikChangeTableListBox(const juce::XmlElement* widgetElement, const SkinManager* skin);
    ~MorvikChangeTableListBox() override;

    // Null when the skin gave no "tableModel" (or there was no skin).
    MorvikChangeTableListBoxModel* getTableModel() const { return model.get(); }
    const juce::Array<Column>& getColumns() const { return columns; }

    // The record as the newest event left it: a row event keeps the last
    // sort, a sort event the last row.
    const Event& getEvent() const { return event; }
    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }
    // Hands over an event still on its way.
    void deliverPendingEvent() { events.deliverPending(); }

    // Called by the model; ignored while the table or a parent is disabled.
    void postRowEvent(EventCode code, int row);
    void postSortEvent(int newSortColumnId, bool isForwards);

private:
    std::unique_ptr<MorvikChangeTableListBoxModel> model;
    const SkinManager* skin = nullptr;
    juce::Array<Column> columns;
    Event event;
    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeTableListBox)
};

// Draws one page of result objects, at least 15 rows, by column key and type.
class MorvikChangeTableListBoxModel : public juce::TableListBoxModel
{
public:
    explicit MorvikChangeTableListBoxModel(MorvikChangeTableListBox& owner);

    // A copy of the page's records (their texts are shared). The caller then
    // updates the table's content and repaints it.
    void setResults(const juce::OwnedArray<ExchangeResult>& results);

    // The text a cell shows.
    juce::String cellText(int row, int columnId) const;

    int getNumRows() override { return rowCount; }
    void paintRowBackground(juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked(int rowNumber, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged(int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged(int lastRowSelected) override;

    static constexpr int minimumRows = 15;

    // Row colours and the cell font, from the skin.
    struct Look
    {
        juce::Colour rowColourEven, rowColourOdd, rowColourSelected;
        juce::Font font;
        juce::Colour textColour;
    };
    const Look& getLook() const { return look; }
    Look& getLook() { return look; }

    // The columns the cells show, in column-id order from 1.
    void setColumns(const juce::Array<MorvikChangeTableListBox::Column>& newColumns)
    {
        columns = newColumns;
        columnCount = newColumns.size();
    }
    int getColumnCount() const { return columnCount; }
    int getResultCount() const { return resultCount; }
    // Keeps at least that many rows, empty ones below the results.
    void showAtLeast(int rows) { rowCount = juce::jmax(rowCount, rows); }

private:
    MorvikChangeTableListBox& owner;
    int rowCount = minimumRows;
    Look look;
    juce::Array<MorvikChangeTableListBox::Column> columns;
    int columnCount = 0;
    std::vector<ExchangeResult> results;
    int resultCount = 0;
};
