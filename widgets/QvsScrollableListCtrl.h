#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// A list of cells laid out in columns. With a fixed number of rows the columns
// follow from the number of cells; otherwise the rows fill the height.
class QvsScrollableListCtrl : public juce::Component
{
public:
    enum LayoutMode
    {
        fillHeight = 0,
        fixedRows = 2
    };

    void setLayout(int32_t newMode, int32_t newRowCount);
    int32_t getLayoutMode() const { return mode; }
    int32_t getRowCount() const { return rowCount; }

    // Rows per column for cellCount cells, and the columns they take.
    int getRowsPerColumn(int cellCount) const;
    int getColumnCount(int cellCount) const;
    // Where cell index sits in the list's bounds; empty outside 0..cellCount-1.
    juce::Rectangle<int> getCellBounds(int index, int cellCount) const;

    // Height of a row when the rows fill the height.
    static constexpr int defaultRowHeight = 18;

private:
    int32_t mode = fillHeight;
    int32_t rowCount = 0;
};
