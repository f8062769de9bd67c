#pragma once

#include "exchange/ExchangeRequests.h"
#include "exchange/MorvikChangeTableListBox.h"

class SkinManager;

// A result table of the exchange as the view drives it: the skin's sortable
// table inside, its events passed on as the view reads them.
class MorvikChangeResultTable : public ExchangeResultTable
{
public:
    MorvikChangeResultTable(const juce::XmlElement& entry, const SkinManager& skin);
    ~MorvikChangeResultTable() override = default;

    static std::unique_ptr<ExchangeResultTable> make(const juce::XmlElement& entry, const SkinManager& skin);

    void setResults(const juce::OwnedArray<ExchangeResult>& results, int rowCount) override;
    int getResultCount() const override;
    int getSelectedRow() const override;
    void selectRow(int row) override;
    void clearSelection() override;
    void scrollToTop() override;
    void setHeaderEnabled(bool enabled) override;

    void resized() override;
    void colourChanged() override;

    MorvikChangeTableListBox& getTable() { return table; }
    const MorvikChangeTableListBox& getTable() const { return table; }

private:
    MorvikChangeTableListBox table;

    void asTheViewsChoice(const std::function<void()>& choose);

    JUCE_DECLARE_NON_COPYABLE(MorvikChangeResultTable)
};
