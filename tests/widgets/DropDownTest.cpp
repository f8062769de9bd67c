/*
 * Drives drop-downs of the built-in skin through calls, keys, presses, the popup and the large
 * list, and checks the selection and the event codes they post. A shared setup makes the controls
 * and scripts the popup's answers; an EventLog attached to a control collects its codes until they
 * are taken. A changed selection posts 4, a dismissed large list 1, the modifier button 3, a
 * double click outside the field 9 and a choice from the plus button's menu 11. Popup ids of
 * entries count from 1, while selected indexes and large list entries count from 0.
 */
#include "ControlGallery.h"
#include "RecordingMenus.h"
#include "WidgetTestSupport.h"
#include "dialogs/PresetListContent.h"
#include "ui/MenuTables.h"
#include "skin/SkinManager.h"
#include "widgets/ControlFactory.h"
#include "widgets/DropDownLargeList.h"

#include <gtest/gtest.h>

namespace
{
// Drop-downs of the built-in skin, with the pop-up menus answered by script.
struct DropDowns
{
    DropDowns()
    {
        EXPECT_TRUE(ControlGallery::loadBuiltInSkin(skin).wasOk());
        styles.loadFromSkin(&skin);
    }

    // Entry i gets short text i + 1, value 100 + i and blanks around its text. The blanks show
    // which list trims: the popup keeps them, the large list drops them from the name.
    std::unique_ptr<DropDownLargeList> make(int entries, int buttonMode = 0, int labelPosition = 1, int size = 1)
    {
        auto d = ControlFactory::createParamDropDown(styles, size, buttonMode, labelPosition, "Type");
        juce::StringArray shorts, texts;
        juce::Array<std::uint16_t> values;
        for (int i = 0; i < entries; ++i)
        {
            shorts.add(juce::String(i + 1) + "  ");
            texts.add(" Entry " + juce::String(i) + " ");
            values.add((std::uint16_t)(100 + i));
        }
        d->setItems(shorts, texts, values, {}, 0);
        return d;
    }

    SkinManager skin;
    Kr5ControlManager styles;
    RecordingMenus menus;
};

// Shift held for the scope.
struct ShiftHeld
{
    ShiftHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier); }
    // Clears every modifier instead of restoring the earlier state, so these scopes do not nest.
    ~ShiftHeld() { juce::ModifierKeys::currentModifiers = {}; }
};

// Gives the braced list a type, which EXPECT_EQ cannot deduce from bare braces.
std::vector<int> codes(std::initializer_list<int> c)
{
    return c;
}
} // namespace

TEST(DropDown, SetItemsNeedsAsManyValuesAsTextsAndClampsTheSelection)
{
    DropDowns f;
    auto d = ControlFactory::createParamDropDown(f.styles, 1, 0, 1, "Type");
    EXPECT_FALSE(d->getUpButton()->isEnabled()) << "no entries: previous and next are off";

    // Two values for three texts: the whole list is refused, not cut to two, and the control stays
    // empty.
    d->setItems({}, {"a", "b", "c"}, {1, 2}, {}, 1);
    EXPECT_TRUE(d->getItems().isEmpty());
    EXPECT_EQ(d->getValue(), 0);
    EXPECT_FALSE(d->getDownButton()->isEnabled());

    struct Case
    {
        int selected, expected;
    };
    // -1 is kept as no selection; other indexes outside the list, such as 3, one past the end,
    // become 0.
    for (const auto& c : {Case{-1, -1}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{-5, 0}})
    {
        // Only texts and values must match in number; short texts and flags may run out early and
        // then read as empty and false.
        d->setItems({"s1"}, {"a", "b", "c"}, {1, 2, 3}, {true}, c.selected);
        ASSERT_EQ(d->getItems().size(), 3);
        EXPECT_EQ(d->getSelectedIndex(), c.expected) << c.selected;
        EXPECT_EQ(d->getItems()[0]->shortText, "s1");
        EXPECT_EQ(d->getItems()[2]->shortText, "") << "a short list of short texts leaves the rest empty";
        EXPECT_TRUE(d->getItems()[0]->flag);
        EXPECT_FALSE(d->getItems()[1]->flag);
        EXPECT_TRUE(d->getUpButton()->isEnabled());
    }
    d->setItems({}, {"a"}, {1}, {}, -1);
    juce::String text;
    d->getSelectedText(text);
    EXPECT_EQ(text, "") << "no selection reads as no text";
    EXPECT_EQ(d->getValue(), 0) << "and value 0";
}

TEST(DropDown, SetValueSelectsTheFirstEntryOfThatValueElseTheFirst)
{
    DropDowns f;
    auto d = f.make(0);
    // With no entries the index is stored unclamped, which shows below that setValue leaves it
    // alone.
    d->setSelectedIndex(3);
    d->setValue(100, 0, {});
    EXPECT_EQ(d->getSelectedIndex(), 3) << "no entries: nothing changes";

    // Value 9 stands at indexes 1 and 3, and the first wins; 12 is not in the list, so index 0
    // with value 7 is taken.
    d->setItems({}, {"a", "b", "c", "b again"}, {7, 9, 11, 9}, {}, 2);
    d->setValue(9, 0, {});
    EXPECT_EQ(d->getSelectedIndex(), 1);
    EXPECT_EQ(d->getValue(), 9);
    d->setValue(12, 0, {});
    EXPECT_EQ(d->getSelectedIndex(), 0);
    EXPECT_EQ(d->getNumericValue(), 7.0f);
}

TEST(DropDown, PreviousAndNextWrapAndAlwaysPostAChange)
{
    DropDowns f;
    struct Case
    {
        int entries, start;
        bool next;
        int expected;
    };
    // Stepping back from 0 in three entries gives 2, and stepping on from 2 gives 0. From 7, past
    // the end, stepping back gives 0, neither 6 nor the last entry. With one entry the index
    // stays, yet the change is still posted.
    const Case cases[] = {
        {3, 0, false, 2}, {3, 2, true, 0},  {3, 1, true, 2},  {3, 1, false, 0},
        {1, 0, true, 0},  {1, 0, false, 0}, {3, -1, true, 0}, {3, 7, false, 0},
    };
    for (const auto& c : cases)
    {
        auto d = f.make(c.entries);
        // Attached before the start index is set: the single 4 below comes from the step, so
        // setSelectedIndex itself posts nothing.
        EventLog log(*d);
        d->setSelectedIndex(c.start);
        if (c.next)
            d->selectNext();
        else
            d->selectPrevious();
        EXPECT_EQ(d->getSelectedIndex(), c.expected) << c.entries << " " << c.start << " " << c.next;
        EXPECT_EQ(log.take(), codes({4}));
    }
}

TEST(DropDown, PopupListsTheEntriesAndReportsOnlyARealChange)
{
    DropDowns f;
    auto d = f.make(39);
    EventLog log(*d);
    d->setSelectedIndex(4);
    // Answers for the three popups below: id 8 selects index 7, the same id again changes nothing,
    // and 0 stands for a dismissed menu.
    f.menus.choices = {8, 8, 0};
    d->showPopup();
    ASSERT_EQ(f.menus.menus.size(), 1u) << "39 entries: the popup";
    const auto& items = f.menus.menus[0];
    ASSERT_EQ(items.size(), 39u);
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[0].text, " Entry 0 ");
    EXPECT_TRUE(items[4].ticked);
    EXPECT_FALSE(items[5].ticked);
    EXPECT_EQ(d->getSelectedIndex(), 7);
    EXPECT_EQ(log.take(), codes({4}));

    d->showPopup(); // the same entry again
    EXPECT_TRUE(log.take().empty());
    d->showPopup(); // dismissed
    EXPECT_EQ(d->getSelectedIndex(), 7);
    EXPECT_TRUE(log.take().empty());

    // Id 8 is already selected, so the 4 posted now comes from this setting alone.
    d->setAlwaysNotify(true);
    f.menus.choices = {8};
    d->showPopup();
    EXPECT_EQ(log.take(), codes({4}));
}

TEST(DropDown, LongListsAndShiftOpenTheLargeListInstead)
{
    DropDowns f;
    PresetListContent overlay;
    struct Case
    {
        int entries;
        bool shift;
        bool large;
    };
    // 40 entries is the first count that opens the large list by itself; Shift opens it even for
    // two.
    for (const auto& c : {Case{39, false, false}, Case{40, false, true}, Case{2, true, true}, Case{2, false, false}})
    {
        // Destroyed at the end of each pass, which closes the overlay it opened, so the next case
        // starts with the overlay hidden.
        auto d = f.make(c.entries);
        d->setPresetList(&overlay);
        f.menus.menus.clear();
        {
            // Shift is needed only while showPopup runs; the guard releases it at the end of this
            // block, before the checks.
            std::unique_ptr<ShiftHeld> shift(c.shift ? new ShiftHeld() : nullptr);
            d->showPopup();
        }
        EXPECT_EQ(d->isLargeListOpen(), c.large) << c.entries << " " << c.shift;
        EXPECT_EQ(overlay.isVisible(), c.large) << c.entries << " " << c.shift;
        EXPECT_EQ(f.menus.menus.size(), c.large ? 0u : 1u) << c.entries << " " << c.shift;
        if (c.large)
        {
            ASSERT_EQ(overlay.getNumEntries(), c.entries);
            EXPECT_EQ(overlay.getEntry(1)->numberText, "2  ");
            EXPECT_EQ(overlay.getEntry(1)->nameText, "Entry 1") << "the text trimmed";
            EXPECT_TRUE(overlay.getListTitle().startsWith("Type : "));
            EXPECT_EQ(overlay.getMode(), PresetListContent::choose);
            EXPECT_EQ(overlay.getBankCaption(1).sizeClass, 2);
        }
    }
    EXPECT_FALSE(overlay.isVisible()) << "the drop-down that opened it closed it when it went";

    auto alone = f.make(45);
    alone->showPopup();
    EXPECT_FALSE(alone->isLargeListOpen()) << "without an overlay the popup serves";
}

TEST(DropDown, LargeListReportsChoicesAndDismissal)
{
    DropDowns f;
    PresetListContent overlay;
    struct Case
    {
        const char* what;
        int choice; // -1: dismissed
        bool pinned;
        std::vector<int> events;
        int selected;
        bool stillOpen;
    };
    // Each case starts from index 3. Picking 3 again closes the list without a post, dismissing it
    // posts 1 and keeps 3, and a pinned list takes the choice but stays open.
    const Case cases[] = {
        {"a different entry", 12, false, {4}, 12, false},
        {"the same entry", 3, false, {}, 3, false},
        {"dismissed", -1, false, {1}, 3, false},
        {"kept open", 20, true, {4}, 20, true},
    };
    for (const auto& c : cases)
    {
        auto d = f.make(50);
        d->setPresetList(&overlay);
        d->setSelectedIndex(3);
        EventLog log(*d);
        d->showPopup();
        ASSERT_TRUE(overlay.isVisible()) << c.what;
        // Set in every case, because the cases share one overlay.
        overlay.setPinned(c.pinned);
        if (c.choice < 0)
            overlay.cancel();
        else
            overlay.chooseEntry(c.choice);
        // Asks for the report directly, since this test runs no message loop; log and selection
        // are read only afterwards.
        overlay.deliverPendingReport();
        EXPECT_EQ(log.take(), c.events) << c.what;
        EXPECT_EQ(d->getSelectedIndex(), c.selected) << c.what;
        EXPECT_EQ(overlay.isVisible(), c.stillOpen) << c.what;
        EXPECT_EQ(d->isLargeListOpen(), c.stillOpen) << c.what;
    }
}

TEST(DropDown, KeysClickTheButtonsTheyName)
{
    DropDowns f;
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        int buttonMode;
        bool consumed;
        std::vector<int> events;
    };
    const auto command = juce::ModifierKeys::commandModifier;
    // M and m both click the modifier button, even while it is hidden, but not with Command held.
    // The plus key arrives as key code '=' with text '+' and is consumed although the disabled
    // button posts nothing. Return opens the popup and still gives false, so the result does not
    // tell whether a key had an effect.
    const Case cases[] = {
        {"M in mode 0: the hidden modifier button", juce::KeyPress('M'), 0, true, {3}},
        {"m in mode 1", juce::KeyPress('m'), 1, true, {3}},
        {"Command-M", juce::KeyPress('M', command, 0), 0, false, {}},
        {"up", juce::KeyPress(juce::KeyPress::upKey), 0, true, {4}},
        {"down", juce::KeyPress(juce::KeyPress::downKey), 0, true, {4}},
        {"+ on a disabled plus button", juce::KeyPress('=', juce::ModifierKeys::shiftModifier, '+'), 2, true, {}},
        {"return opens the popup", juce::KeyPress(juce::KeyPress::returnKey), 0, false, {}},
        {"anything else", juce::KeyPress('x'), 0, false, {}},
    };
    for (const auto& c : cases)
    {
        auto d = f.make(3, c.buttonMode);
        EventLog log(*d);
        f.menus.menus.clear();
        EXPECT_EQ(d->keyPressed(c.key), c.consumed) << c.what;
        EXPECT_EQ(log.take(), c.events) << c.what;
        EXPECT_EQ(f.menus.menus.size(), c.key.getKeyCode() == juce::KeyPress::returnKey ? 1u : 0u) << c.what;
    }
    auto disabled = f.make(3);
    disabled->setEnabled(false);
    EXPECT_FALSE(disabled->keyPressed(juce::KeyPress('M')));
}

TEST(DropDown, PressesOpenThePopupInTheFieldAndDoubleClicksOutsidePostNine)
{
    DropDowns f;
    auto d = f.make(3, 0, 1);
    EventLog log(*d);
    d->mouseDown(mouseAt(*d, d->getFieldRect().getCentre()));
    EXPECT_EQ(f.menus.menus.size(), 1u);
    const auto caption = d->getLabelRect().getCentre();
    // Guards the next presses: a caption centre inside the field would open the popup instead.
    ASSERT_FALSE(d->getFieldRect().contains(caption));
    d->mouseDown(mouseAt(*d, caption));
    EXPECT_TRUE(log.take().empty());
    // The last argument is the click count: outside the field one click posts nothing, two post 9.
    d->mouseDown(mouseAt(*d, caption, {}, 2));
    EXPECT_EQ(log.take(), codes({9}));
    d->setEnabled(false);
    d->mouseDown(mouseAt(*d, d->getFieldRect().getCentre()));
    EXPECT_EQ(f.menus.menus.size(), 1u);
}

TEST(DropDown, PlusButtonMenuRecordsTheChoice)
{
    DropDowns f;
    auto d = f.make(3, 2);
    EXPECT_TRUE(d->getPlusButton()->isVisible());
    EXPECT_FALSE(d->getModifierButton()->isVisible());
    d->setCommandMenu(SnapshotsMenuTable, nullptr);
    d->setButtonEnabled(d->getPlusButton(), true);
    EventLog log(*d);
    f.menus.choices = {1901};
    d->buttonClicked(d->getPlusButton());
    ASSERT_EQ(f.menus.menus.size(), 1u);
    EXPECT_EQ(f.menus.menus[0].back().id, 1901);
    // The chosen id is kept apart from the selected entry, and 11 is posted instead of 4.
    EXPECT_EQ(d->getSideChoice(), 1901);
    EXPECT_EQ(log.take(), codes({11}));
}

TEST(DropDown, LabelPositionsPlaceCaptionFieldAndButtons)
{
    DropDowns f;
    auto bare = f.make(1, 0, 0);
    const int fieldW = bare->getFieldRect().getWidth(), totalW = bare->getWidth();
    EXPECT_EQ(totalW, fieldW + bare->getLook().buttonGap + bare->getUpButtonRect().getWidth());
    EXPECT_EQ(bare->getLook().labelLines, 0);

    auto above = f.make(1, 0, 1);
    // Rounds the font height to the nearest pixel, so 13.7 would give 14; the caption area is 5 px
    // taller than that.
    const int textH = (int) (above->getLook().labelFont.getHeight() + 0.5f);
    EXPECT_EQ(above->getLabelRect(), juce::Rectangle<int>(0, 0, fieldW, textH + 5));
    EXPECT_EQ(above->getFieldRect().getY(), textH + 5);
    EXPECT_EQ(above->getHeight(),
              juce::jmax(above->getFieldRect().getBottom(), above->getDownButtonRect().getBottom()));

    // Mode 1 puts the third button in the middle of the stack, so down starts where the modifier
    // ends, not where up ends.
    auto below = f.make(1, 1, 3);
    EXPECT_EQ(below->getLabelRect().getY(), below->getFieldRect().getBottom());
    EXPECT_EQ(below->getModifierButtonRect().getY(), below->getUpButtonRect().getBottom())
        << "modifier between up and down";
    EXPECT_EQ(below->getDownButtonRect().getY(), below->getModifierButtonRect().getBottom());

    auto left = f.make(1, 0, 4);
    EXPECT_EQ(left->getWidth(), 2 * totalW) << "label width 0: as wide as field and buttons";
    EXPECT_EQ(left->getLabelRect().getWidth(), totalW);
    EXPECT_EQ(left->getFieldRect().getX(), totalW);
    EXPECT_EQ(left->getUpButtonRect().getX(), totalW + fieldW + left->getLook().buttonGap);

    // The size is the index into the field backgrounds, and the field is as wide as its picture.
    for (int size = 0; size < 4; ++size)
    {
        auto d = f.make(1, 0, 0, size);
        EXPECT_EQ(d->getFieldRect().getWidth(), d->getLook().fieldBackgrounds[size].getWidth()) << size;
    }
}
