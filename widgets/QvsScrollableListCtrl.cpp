#include "widgets/QvsScrollableListCtrl.h"

void QvsScrollableListCtrl::setLayout(int32_t newMode, int32_t newRowCount)
{
    mode = newMode;
    rowCount = newRowCount;
    repaint();
}

int QvsScrollableListCtrl::getRowsPerColumn(int cellCount) const
{
    if (mode == fixedRows && rowCount > 0)
        return rowCount;
    const int fit = juce::jmax(1, getHeight() / defaultRowHeight);
    return juce::jmax(1, juce::jmin(fit, cellCount));
}

int QvsScrollableListCtrl::getColumnCount(int cellCount) const
{
    if (cellCount <= 0)
        return 0;
    const int rows = getRowsPerColumn(cellCount);
    return (cellCount + rows - 1) / rows;
}

juce::Rectangle<int> QvsScrollableListCtrl::getCellBounds(int index, int cellCount) const
{
    if (index < 0 || index >= cellCount)
        return {};
    const int rows = getRowsPerColumn(cellCount);
    const int columns = getColumnCount(cellCount);
    const int width = getWidth() / juce::jmax(1, columns);
    const int height = mode == fixedRows && rowCount > 0 ? getHeight() / rows : defaultRowHeight;
    return {(index / rows) * width, (index % rows) * height, width, height};
}
