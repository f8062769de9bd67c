#pragma once

#include "ui/MenuTables.h"
#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

// One entry of a drop-down.
struct DropDownItem
{
    juce::String shortText;
    juce::String text;
    bool flag = false;
    std::uint16_t value = 0;
    std::uint8_t bandFlag = 0;
    int colour = 0;
};

// The skinned selection control of enumerated parameters: a field showing the
// current entry, a caption around it and a column of small image buttons
// (previous, next, and a modifier or plus button) beside it.
class QVSDropDownEx : public juce::Component,
                      public juce::Button::Listener,
                      public QVSEffectParam_Impl,
                      public QVSResizableComponent
{
public:
    QVSDropDownEx();
    ~QVSDropDownEx() override;

    // A stretched-image button sized to its first image, listened to by and
    // added to the drop-down, shown or hidden; the caller keeps it.
    static std::unique_ptr<juce::DrawableButton> addImageButton(QVSDropDownEx& dropDown, const juce::String& name,
                                                                bool visible, const juce::Image& image1,
                                                                const juce::Image& image2, const juce::Image& image3);
    // Places field, caption and buttons and takes the size they need.
    void updateLayout();

    void setItems(const juce::StringArray& shortTexts, const juce::StringArray& texts,
                  const juce::Array<std::uint16_t>& values, const juce::Array<bool>& flags, int selected);
    // Enables a button and gives it the binding's alpha for that state.
    void setButtonEnabled(juce::Button* button, bool enabled);

    // The plus button's menu: a copy of the table, its items commands of the
    // manager (which may be null).
    void setCommandMenu(const MenuItemRecord* table, juce::ApplicationCommandManager* manager);

    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void paint(juce::Graphics&) override;
    void enablementChanged() override;
    void buttonClicked(juce::Button*) override;

    std::uint16_t getValue() override;
    float getNumericValue() override { return (float) getValue(); }
    void getSelectedText(juce::String& text) override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    void modifierAttachedChanged() override;
    void modifierAssignableChanged() override { repaint(); }
    void refresh() override { repaint(); }
    void applyScale(bool apply) override;

    virtual void selectPrevious();
    virtual void selectNext();
    virtual void modifierButtonClicked();
    // A menu of every entry over the field.
    virtual void showPopup();
    virtual void showCommandMenu();

    enum LabelPosition
    {
        labelNone = 0,
        labelAbove = 1,
        labelBelowAtOffsets = 2,
        labelBelow = 3,
        labelLeft = 4
    };

    // The skin's field, caption and button values and where the caption
    // sits; updateLayout() places by them.
    struct Look
    {
        // Small, normal, large and huge; fieldSize picks one.
        juce::Image fieldBackgrounds[4];
        int fieldSize = 1;
        int labelPosition = labelAbove;
        // 1 stacks the modifier button between previous and next, 2 the plus
        // button.
        int buttonMode = 0;
        // A caption on the left takes this width, or the whole width when 0.
        std::uint16_t labelWidth = 0;
        int buttonGap = 0;
        int fieldYOffset = 0;
        int labelYOffset = 0;
        // A caption below moves down by a quarter of the button column.
        bool labelBelowShift = false;
        juce::Font labelFont;
        juce::uint32 labelColour = 0;
        float labelFontHeight = 0.0f;
        int labelJustification = 0;
        int labelAboveJustification = 0, labelBelowJustification = 0, labelLeftJustification = 0;
        int labelLines = 1;
        juce::Font fieldFont, fieldFontItalic;
        int fieldTextHeight = 0;
        int itemJustification = 0;
        float itemFontHeight = 0.0f;
    };
    const Look& getLook() const { return dropDownLook; }
    Look& look() { return dropDownLook; }

    const juce::String& getLabelText() const { return labelText; }
    void setLabelText(const juce::String& text) { labelText = text; }
    // The entry text's colour, as ARGB; repaints.
    juce::uint32 getItemColour() const { return itemColour; }
    void setItemColour(juce::uint32 colour)
    {
        itemColour = colour;
        repaint();
    }
    // Entries show their short text before the name.
    void setShowShortText(bool show) { showShortText = show; }

    const juce::OwnedArray<DropDownItem>& getItems() const { return items; }
    // -1 when nothing is selected.
    int getSelectedIndex() const { return selectedIndex; }
    void setSelectedIndex(int index) { selectedIndex = index; }
    // Reports a choice from the menu even when it is the entry already shown.
    void setAlwaysNotify(bool notifyAlways) { alwaysNotify = notifyAlways; }
    // The command id last chosen from the plus button's menu.
    int getSideChoice() const { return sideChoice; }

    // Takes the buttons over, each made by addImageButton; their sizes are
    // the ones updateLayout() stacks.
    void setButtons(std::unique_ptr<juce::DrawableButton> up, std::unique_ptr<juce::DrawableButton> down,
                    std::unique_ptr<juce::DrawableButton> plus, std::unique_ptr<juce::DrawableButton> modifier);
    juce::DrawableButton* getUpButton() const { return upButton.get(); }
    juce::DrawableButton* getDownButton() const { return downButton.get(); }
    juce::DrawableButton* getPlusButton() const { return plusButton.get(); }
    juce::DrawableButton* getModifierButton() const { return modifierButton.get(); }

    // Where updateLayout() put the parts.
    juce::Rectangle<int> getFieldRect() const { return fieldRect; }
    juce::Rectangle<int> getLabelRect() const { return labelRect; }
    juce::Rectangle<int> getUpButtonRect() const { return upButtonRect; }
    juce::Rectangle<int> getDownButtonRect() const { return downButtonRect; }
    juce::Rectangle<int> getPlusButtonRect() const { return plusButtonRect; }
    juce::Rectangle<int> getModifierButtonRect() const { return modifierButtonRect; }

protected:
    bool hasSelection() const { return juce::isPositiveAndBelow(selectedIndex, items.size()); }
    // The user chose entry index (from a menu or the large list).
    void choose(int index);

private:
    // What a click does, only on an enabled button.
    bool triggerClick(juce::Button* button);

    Look dropDownLook;
    juce::String labelText;
    juce::uint32 itemColour = 0;
    bool showShortText = false;
    juce::OwnedArray<DropDownItem> items;
    int selectedIndex = 0;
    bool alwaysNotify = false;
    int sideChoice = 0;
    std::unique_ptr<MenuItemRecord[]> commandMenu;
    juce::ApplicationCommandManager* commandManager = nullptr;
    std::unique_ptr<juce::DrawableButton> upButton, downButton, plusButton, modifierButton;
    juce::Rectangle<int> upButtonRect, downButtonRect, plusButtonRect, modifierButtonRect;
    juce::Rectangle<int> fieldRect, labelRect;

    JUCE_DECLARE_NON_COPYABLE(QVSDropDownEx)
};
