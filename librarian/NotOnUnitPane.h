#pragma once

#include "librarian/NotOnUnitList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The list "Not on the unit (n)" under the browser pane: the presets only the
// pool keeps. The user drags one onto a location, exports it, or forgets it.
class NotOnUnitPane : public juce::Component, private juce::ListBoxModel, private juce::Button::Listener
{
public:
    // What the grid takes as a drop of these rows.
    static constexpr const char* dragDescription = "Not on the unit";
    static constexpr int headerHeight = 24;
    static constexpr int buttonsHeight = 28;

    NotOnUnitPane();
    ~NotOnUnitPane() override;

    void setItems(std::vector<NotOnUnitList::Item> items);
    const std::vector<NotOnUnitList::Item>& getItems() const { return items; }
    std::vector<NotOnUnitList::Item> getSelectedItems() const;
    void selectAll();
    juce::String getHeaderText() const;
    // The number each location is shown by in the grid.
    void setLocationNumber(std::function<juce::String(int)> number) { locationNumber = std::move(number); }
    // The height it wants: its header alone while it is empty.
    int preferredHeight(int available) const;

    std::function<void()> onExport;
    std::function<void()> onForget;

    juce::ListBox& getList() { return list; }
    juce::TextButton& getExportButton() { return exportButton; }
    juce::TextButton& getForgetButton() { return forgetButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override { return (int) items.size(); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    void selectedRowsChanged(int) override { updateButtons(); }
    // Delete or Backspace on the list asks before it forgets, as the button does.
    void deleteKeyPressed(int) override
    {
        if (onForget)
            onForget();
    }
    juce::String getTooltipForRow(int row) override;
    void buttonClicked(juce::Button* b) override;
    void updateButtons();
    juce::String whereSeen(const NotOnUnitList::Item& item) const;

    std::vector<NotOnUnitList::Item> items;
    std::function<juce::String(int)> locationNumber;
    juce::ListBox list{"Not on the unit", this};
    juce::TextButton exportButton{"Export..."};
    juce::TextButton forgetButton{"Forget..."};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NotOnUnitPane)
};
