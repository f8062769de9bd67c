/*
 * Takes the cab set-up dialog through its life: setup() fills it from a record and shows it, the
 * menus and the check box change the choices, getResult() writes them out, and closing leaves a
 * final state. News of a state may arrive after the call that caused it, so the tests pump
 * messages until the expected count is reached. EasySetup holds the dialog on the built-in skin in
 * a desktop window, while PaneSkin supplies short sections written in the test for layout and
 * painting. RecordingMenus answers popup menus with ids set beforehand, so choices must be filled
 * before the notification that opens a menu.
 */
#include "MessagePump.h"
#include "RecordingMenus.h"
#include "dialogs/CabEasySetupDlg.h"
#include "editor/GridRig.h"
#include "editor/PaneSkin.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
// Counts the dialog's state news.
struct Messages
{
    // Keeps the number of calls as well as the last state, so a test can wait for the news and
    // then check which state it carried.
    explicit Messages(CabEasySetupDlg& d) : dialog(d)
    {
        dialog.setStateCallback(
            [this](CabEasySetupDlg::State s)
            {
                ++count;
                last = s;
            });
    }
    // The callback holds this object's address, so it must be taken off while the dialog lives on.
    // A test therefore declares Messages after the dialog it listens to.
    ~Messages() { dialog.setStateCallback(nullptr); }
    CabEasySetupDlg& dialog;
    int count = 0;
    CabEasySetupDlg::State last = CabEasySetupDlg::stateNew;
};

// The dialog on the built-in skin, in a window so the focus can land.
struct EasySetup
{
    EasySetup()
    {
        host.setSize(1024, 646);
        host.addChildComponent(dlg);
        host.addToDesktop(0);
        host.setVisible(true);
    }
    // The dialog leaves the window while both still exist, before the members are destroyed.
    ~EasySetup() { host.removeChildComponent(&dlg); }

    // Used slots given as 4 flags; cab names "Cab k".
    void open(int count, std::array<bool, 4> used)
    {
        // All four slots are overwritten, for instance slot 2 with "002: Cab 2". The other fields
        // of the record stay as they are, so a test sets the preset, captions or earlier choices
        // before calling this.
        for (int k = 0; k < 4; ++k)
            record.slots[k] = {used[(size_t) k], "00" + juce::String(k) + ": Cab " + juce::String(k)};
        dlg.setup(record, count);
    }
    juce::String buttonText(int k) const { return dlg.getScratchpadButton(k)->getDisplayName(); }
    CabEasySetupRecord result() const
    {
        // The answer goes into a new record, so what a test reads comes from getResult() and not
        // from the record it passed in.
        CabEasySetupRecord out;
        dlg.getResult(out);
        return out;
    }

    juce::Component host;
    CabEasySetupDlg dlg{&builtInSkin()};
    CabEasySetupRecord record;
};

// Only the length of this list is compared, with the dialog's number of children. A widget added
// to or taken from the built-in skin's dialog needs the same change here.
const std::array<const char*, 35> widgetNames = {
    "labelTitle",       "labelDescription1",   "labelDescription2", "labelReview",      "labelPreset",
    "labelPresetValue", "swatchHeaderTop",     "swatchHeaderBtm",   "swatchFooter",     "labelHeaderLocation",
    "labelHeaderCab",   "labelHeaderChangeTo", "swatchCab1L",       "swatchCab1R",      "swatchCab2L",
    "swatchCab2R",      "labelCab1L",          "labelCab1R",        "labelCab2L",       "labelCab2R",
    "labelCab1LValue",  "labelCab1RValue",     "labelCab2LValue",   "labelCab2RValue",  "btnScratchpad1",
    "btnScratchpad2",   "btnScratchpad3",      "btnScratchpad4",    "arrowScratchpad1", "arrowScratchpad2",
    "arrowScratchpad3", "arrowScratchpad4",    "checkDontShow",     "btnCancel",        "btnOK"};
} // namespace

TEST(CabEasySetupDlg, BuildsEveryWidgetOfTheBuiltInSkinInsideTheCentredBody)
{
    EasySetup s;
    auto& dlg = s.dlg;
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.getState(), CabEasySetupDlg::stateNew);
    EXPECT_EQ(dlg.getBounds(), juce::Rectangle<int>(0, 0, 1024, 646));
    // The numbers agree with centring 593 by 455 in 1024 by 646: 215.5 and 95.5 both go up, to 216
    // and 96.
    EXPECT_EQ(dlg.getDialogBounds(), juce::Rectangle<int>(216, 96, 593, 455));
    EXPECT_EQ(dlg.getNumChildComponents(), (int) widgetNames.size());
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_NE(dlg.getScratchpadArrow(k), nullptr);
        EXPECT_EQ(dlg.getScratchpadArrow(k)->getText(), juce::String::charToString(0xD6));
        // The arrow overlaps its button, so it has to stay in front to be seen and clicked.
        EXPECT_TRUE(dlg.getScratchpadArrow(k)->isAlwaysOnTop());
        EXPECT_TRUE(dlg.getScratchpadArrow(k)->getNotifyOnClick());
        ASSERT_NE(dlg.getScratchpadButton(k), nullptr);
        // Inside the body, and the arrow over its button's right end.
        EXPECT_TRUE(dlg.getDialogBounds().contains(dlg.getScratchpadButton(k)->getBounds()));
        EXPECT_TRUE(
            dlg.getScratchpadButton(k)->getBounds().contains(dlg.getScratchpadArrow(k)->getBounds().getCentre()));
        // At the unscaled size the bounds from the design and the real ones are the same.
        EXPECT_EQ(dlg.getScratchpadButton(k)->getDesignBounds(), dlg.getScratchpadButton(k)->getBounds());
    }
    ASSERT_NE(dlg.getTitleLabel(), nullptr);
    EXPECT_EQ(dlg.getTitleLabel()->getText(), "CAB AUDITION EASY SETUP");
    // Positions in the skin count from the body's corner, not the dialog's: 216 + 25 and 96 + 21
    // put the title at 241, 117.
    EXPECT_EQ(dlg.getTitleLabel()->getPosition(), dlg.getDialogBounds().getPosition() + juce::Point<int>(25, 21));
    ASSERT_NE(dlg.getDontShowCheck(), nullptr);
    EXPECT_EQ(dlg.getDontShowCheck()->getLook().labels[0].text, "Do not show again automatically this session");
    ASSERT_NE(dlg.getOkButton(), nullptr);
    EXPECT_EQ(dlg.getOkButton()->getDisplayName(), "OK");
    EXPECT_EQ(dlg.getCancelButton()->getDisplayName(), "Cancel");
}

// Every fixed text of the built-in skin fits its label at its font: none is
// cut off or squeezed.
TEST(CabEasySetupDlg, TheBuiltInTextsFitTheirLabels)
{
    EasySetup s;
    for (auto* child : s.dlg.getChildren())
        if (auto* label = dynamic_cast<QVSLabelComponent*>(child); label != nullptr && label->getText().isNotEmpty())
        {
            const auto area = label->getBorderSize().subtractedFrom(label->getLocalBounds());
            const auto font = label->getFont();
            juce::GlyphArrangement glyphs;
            // The text is laid out within the label's width less its border, wrapping where it
            // must, so a text that is too wide shows up as extra height.
            glyphs.addJustifiedText(font, label->getText(), 0.0f, 0.0f, (float) area.getWidth(),
                                    juce::Justification::topLeft);
            // Counts the whole lines that fit: an area 30 high with a font 12 high gives 2, so the
            // text may be 24.5 high with the half pixel of slack below. A label lower than its
            // font still counts as one line.
            const auto lines = juce::jmax(1, (int) (area.getHeight() / font.getHeight()));
            EXPECT_LE(glyphs.getBoundingBox(0, -1, true).getHeight(), lines * font.getHeight() + 0.5f)
                << label->getName() << ": " << label->getText();
        }
    // The check box draws its caption itself and is not a label, so the loop above passes it by.
    // Its caption must fit on one line. The look stores the font height apart from the font, so it
    // is applied before measuring.
    const auto& box = *s.dlg.getDontShowCheck();
    EXPECT_LE(box.getLook()
                  .labels[0]
                  .font.withHeight(box.getLook().labels[0].fontHeight)
                  .getStringWidthFloat(box.getLook().labels[0].text),
              (float) box.getLook().labels[0].area.getWidth());
}

TEST(CabEasySetupDlg, ReadsTheSectionAsWritten)
{
    // Both known names occur twice with different positions and the last name is unknown, so five
    // elements must leave two widgets, each placed as its later element says.
    const juce::String bars =
        "<Widget name=\"swatchFooter\" positionX=\"1\" positionY=\"2\" width=\"30\" height=\"4\"/>"
        "<Widget name=\"swatchFooter\" positionX=\"5\" positionY=\"6\" width=\"30\" height=\"4\"/>"
        "<Widget name=\"btnOK\" positionX=\"5\" width=\"20\" height=\"10\"/>"
        "<Widget name=\"btnOK\" positionX=\"9\" width=\"20\" height=\"10\"/>"
        "<Widget name=\"somethingElse\" width=\"20\" height=\"10\"/>";
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> body, bounds;
        juce::uint32 backdrop;
    };
    // The body is centred only when its given position is 0,0. In the second row x is 10, and this
    // also keeps y at 0, where centring would give (200 - 50) / 2 = 75. Without dlgBounds the body
    // is empty, and without a colour the backdrop is fully transparent. The body is relative to
    // the dialog, so the offset 40,50 in the first row does not enter into it.
    const Case cases[] = {
        // Centred: (300 - 101) / 2 = 99.5 and (200 - 51) / 2 = 74.5 go to the closest integer.
        {"backgroudBounds=\"40,50,300,200\" dlgBounds=\"0,0,101,51\" backgroundColor=\"7F000000\"",
         {100, 75, 101, 51},
         {40, 50, 300, 200},
         0x7F000000},
        {"backgroudBounds=\"0,0,300,200\" dlgBounds=\"10,0,100,50\"", {10, 0, 100, 50}, {0, 0, 300, 200}, 0},
        {"backgroudBounds=\"0,0,300,200\"", {}, {0, 0, 300, 200}, 0},
    };
    for (const auto& c : cases)
    {
        // The section's tag is found ignoring case.
        const juce::String tag = &c == cases ? "CABEASYSETUPDIALOG" : "CabEasySetupDialog";
        PaneSkin skin("<" + tag + " " + c.attributes + ">" + bars + "</" + tag + ">");
        CabEasySetupDlg dlg(&skin.skin);
        SCOPED_TRACE(c.attributes);
        // Halves must go up here: 74.5 becomes 75, while rounding to the even neighbour would give
        // 74.
        EXPECT_EQ(dlg.getDialogBounds(), c.body);
        EXPECT_EQ(dlg.getBounds(), c.bounds);
        EXPECT_EQ(dlg.getBackdropColour().getARGB(), c.backdrop);
        // A repeated name replaces the earlier widget; an unknown one is skipped.
        EXPECT_EQ(dlg.getNumChildComponents(), 2);
        ASSERT_NE(dlg.getFooterSwatch(), nullptr);
        // In the first row the footer lands at 100 + 5, 75 + 6, that is 105, 81. The earlier
        // element would have put it at 101, 77.
        EXPECT_EQ(dlg.getFooterSwatch()->getPosition(), c.body.getPosition() + juce::Point<int>(5, 6));
        EXPECT_EQ(dlg.getOkButton()->getX(), c.body.getX() + 9);
    }

    // A skin without the section gives a dialog with no widgets and no size. setup() must still
    // get through with a slot in use, where there is no label or button to fill, and reach the
    // shown state.
    PaneSkin without("<Other/>");
    CabEasySetupDlg bare(&without.skin);
    EXPECT_EQ(bare.getNumChildComponents(), 0);
    EXPECT_TRUE(bare.getBounds().isEmpty());
    CabEasySetupRecord record;
    record.slots[0].used = true;
    bare.setup(record, 2);
    EXPECT_EQ(bare.getState(), CabEasySetupDlg::stateShown);
    // With no skin at all the dialog can be closed too, even though it was never set up.
    CabEasySetupDlg noSkin(nullptr);
    noSkin.close(true);
    EXPECT_EQ(noSkin.getState(), CabEasySetupDlg::stateOk);
}

// Suggestions, button texts, cab labels and enabling over scratchpad counts
// and the slots in use. Only scratchpads the unit has are suggested.
TEST(CabEasySetupDlg, SuggestsOneScratchpadPerUsedSlotWhileTheyLast)
{
    struct Case
    {
        int count;
        std::array<bool, 4> used;
        std::array<int, 4> chosen;
    };
    // Scratchpads are handed out in order to the used slots, not by slot number: with 4
    // scratchpads and slots 0 and 2 in use, slot 2 gets scratchpad 1. Once they run out the rest
    // get -1, meaning no change: with 1 scratchpad and slots 2 and 3 in use, slot 2 gets 0 and
    // slot 3 gets -1.
    const Case cases[] = {
        {4, {true, true, true, true}, {0, 1, 2, 3}},       {4, {true, false, true, false}, {0, -1, 1, -1}},
        {2, {true, true, true, false}, {0, 1, -1, -1}},    {1, {false, false, true, true}, {-1, -1, 0, -1}},
        {0, {true, true, false, false}, {-1, -1, -1, -1}}, {3, {false, false, false, false}, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        EasySetup s;
        s.open(c.count, c.used);
        SCOPED_TRACE("count " + std::to_string(c.count));
        const auto out = s.result();
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE("slot " + std::to_string(k));
            EXPECT_EQ(out.chosenScratchpad[k], c.chosen[(size_t) k]);
            // Indices count from 0 and texts from 1, so choice 0 reads " Scratchpad 1". The
            // leading space belongs to the button's text only; the menu items below have none.
            EXPECT_EQ(s.buttonText(k), c.chosen[(size_t) k] >= 0
                                           ? " Scratchpad " + juce::String(c.chosen[(size_t) k] + 1)
                                           : juce::String(" No Change"));
            const bool used = c.used[(size_t) k];
            EXPECT_EQ(s.dlg.getCabValueLabel(k)->getText(),
                      used ? "00" + juce::String(k) + ": Cab " + juce::String(k) : "(Not used in this preset)");
            EXPECT_EQ(s.dlg.getScratchpadButton(k)->isEnabled(), used);
            EXPECT_EQ(s.dlg.getScratchpadArrow(k)->isEnabled(), used);
        }
        const auto items = RecordingMenus::flatten(s.dlg.getScratchpadMenu());
        // The menu has one item for each scratchpad and "No Change" after them. Its id thus moves
        // with the count: 4 with three scratchpads, 1 with none.
        ASSERT_EQ(items.size(), (size_t) c.count + 1);
        for (int id = 1; id <= c.count; ++id)
            EXPECT_EQ(items[(size_t) id - 1].text, "Scratchpad " + juce::String(id));
        EXPECT_EQ(items.back().text, "No Change");
        EXPECT_EQ(items.back().id, c.count + 1);
        // No item is ticked, not even the one for the current choice.
        for (const auto& item : items)
            EXPECT_TRUE(item.enabled && ! item.ticked);
    }
}

TEST(CabEasySetupDlg, ShowsThePresetAndTheCaptionsAndKeepsUnusedChoices)
{
    EasySetup s;
    // These fields are set before open(), which touches only the slots and passes the rest on to
    // setup().
    s.record.presetNumber = 7;
    s.record.presetName = "Clean ";
    s.record.slotCaption[1] = "AMP 1:";
    // Slot 3 is not in use below, so this choice must come back untouched, neither replaced by a
    // suggestion nor reset to -1.
    s.record.chosenScratchpad[3] = 2;
    s.record.dontShowAgain = false;
    Messages messages(s.dlg);
    s.open(4, {true, false, true, false});
    // The number is padded to three digits and the space at the end of the name is dropped.
    EXPECT_EQ(s.dlg.getPresetValueLabel()->getText(), "007: Clean");
    // Only the caption of slot 1 was given, so slot 0 shows the default one.
    EXPECT_EQ(s.dlg.getCabLabel(0)->getText(), "CAB 1 L:");
    EXPECT_EQ(s.dlg.getCabLabel(1)->getText(), "AMP 1:");
    // A slot not in use keeps what it came with.
    EXPECT_EQ(s.result().chosenScratchpad[3], 2);
    EXPECT_FALSE(s.dlg.getDontShowCheck()->isOn());
    EXPECT_TRUE(s.dlg.isVisible());
    EXPECT_TRUE(s.dlg.getOkButton()->hasKeyboardFocus(false));
    EXPECT_EQ(s.dlg.getState(), CabEasySetupDlg::stateShown);
    // The state above can be read at once, but the callback's news is waited for.
    EXPECT_TRUE(pumpUntil([&] { return messages.count == 1; }));
    EXPECT_EQ(messages.last, CabEasySetupDlg::stateShown);

    // Three digits are the least and not the limit, so 1234 stays whole. With an empty name the
    // text ends at the colon, with no space after it.
    s.record.presetNumber = 1234;
    s.record.presetName = {};
    s.open(4, {true, false, false, false});
    EXPECT_EQ(s.dlg.getPresetValueLabel()->getText(), "1234:");
}

TEST(CabEasySetupDlg, TheButtonAndItsArrowPickAScratchpadOrNoChange)
{
    EasySetup s;
    RecordingMenus menus;
    // The suggestions to start from are 0 for slot 0 and 1 for slot 2. With three scratchpads, ids
    // 1 to 3 pick one and id 4 is "No Change".
    s.open(3, {true, false, true, false});
    auto& button = *s.dlg.getScratchpadButton(0);

    // An id is one above the scratchpad's index, so 3 gives index 2.
    menus.choices = {3};
    button.notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(s.result().chosenScratchpad[0], 2);
    EXPECT_EQ(s.buttonText(0), " Scratchpad 3");

    // The last item is "No Change".
    menus.choices = {4};
    // The arrow opens the menu on eventSelected, while the button does so on eventClicked.
    s.dlg.getScratchpadArrow(0)->notify(QVSEffectParam::eventSelected, true, 0);
    EXPECT_EQ(s.result().chosenScratchpad[0], -1);
    EXPECT_EQ(s.buttonText(0), " No Change");

    // A dismissed menu changes nothing; other codes open none.
    menus.choices = {0};
    s.dlg.getScratchpadButton(2)->notify(QVSEffectParam::eventClicked, true, 0);
    // Slot 2 still has the scratchpad suggested when the dialog opened.
    EXPECT_EQ(s.result().chosenScratchpad[2], 1);
    button.notify(QVSEffectParam::eventPopupClick, true, 0);
    s.dlg.getScratchpadArrow(0)->notify(QVSEffectParam::eventClicked, true, 0);
    // Three menus so far: one from the button, one from the arrow and the dismissed one. The two
    // codes just sent added none.
    EXPECT_EQ(menus.menus.size(), 3u);

    // A slot not in use opens nothing.
    s.dlg.getScratchpadButton(1)->notify(QVSEffectParam::eventClicked, true, 0);
    s.dlg.getScratchpadArrow(1)->notify(QVSEffectParam::eventSelected, true, 0);
    EXPECT_EQ(menus.menus.size(), 3u);
    EXPECT_EQ(s.result().chosenScratchpad[1], -1);

    // A real click on the button goes the same way.
    menus.choices = {1};
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    // The position is relative to the button. One event serves for both press and release, so the
    // mouse does not move between them and this counts as a click.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), centre,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button, &button,
                                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
    button.mouseDown(click);
    button.mouseUp(click);
    // The choice need not be there when mouseUp returns, so messages are pumped until it is.
    EXPECT_TRUE(pumpUntil([&] { return s.result().chosenScratchpad[0] == 0; }));
    EXPECT_EQ(s.buttonText(0), " Scratchpad 1");
}

TEST(CabEasySetupDlg, EscapeCancelAndOkCloseWithTheirStates)
{
    struct Case
    {
        const char* how;
        int state;
    };
    // State 2 is what escape, cancel and close(false) leave, and 3 what OK and close(true) leave.
    for (const auto& c : {Case{"escape", 2}, Case{"cancel", 2}, Case{"ok", 3}, Case{"close", 2}, Case{"closeOk", 3}})
    {
        SCOPED_TRACE(c.how);
        EasySetup s;
        RecordingMenus menus;
        s.open(4, {true, true, false, false});
        // With four scratchpads id 5 is "No Change". Slot 1 thus moves from its suggestion 1 to
        // -1, which would show if closing brought the suggestions back.
        menus.choices = {5};
        s.dlg.getScratchpadButton(1)->notify(QVSEffectParam::eventClicked, true, 0);
        // Attached after the opening, so that the news waited for below is that of the closing.
        Messages messages(s.dlg);
        const juce::String how = c.how;
        if (how == "escape")
            EXPECT_TRUE(s.dlg.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        else if (how == "cancel")
            s.dlg.getCancelButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else if (how == "ok")
            s.dlg.getOkButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else
            s.dlg.close(how == "closeOk");
        EXPECT_TRUE(pumpUntil([&] { return s.dlg.getState() == c.state; }));
        EXPECT_TRUE(pumpUntil([&] { return messages.count == 1; }));
        EXPECT_EQ((int) messages.last, c.state) << "heard with the state it closed in";
        EXPECT_FALSE(s.dlg.isVisible());
        // The argument includes the children, so a hidden button must not keep the focus either.
        EXPECT_FALSE(s.dlg.hasKeyboardFocus(true));
        // The choices as they were when it closed.
        const auto out = s.result();
        EXPECT_EQ(out.chosenScratchpad[0], 0);
        EXPECT_EQ(out.chosenScratchpad[1], -1);
    }
    EasySetup s;
    // A key that the dialog has no use for is reported as not handled, so it can travel on.
    EXPECT_FALSE(s.dlg.keyPressed(juce::KeyPress('a')));
}

TEST(CabEasySetupDlg, TheBoxAnswersWhetherToShowAgain)
{
    EasySetup s;
    s.open(4, {true, false, false, false});
    auto& box = *s.dlg.getDontShowCheck();
    // A new record arrives with the box ticked. The clicks below flip it from there, so the test
    // stops here if that does not hold.
    ASSERT_TRUE(box.isOn());

    // A click on the caption unticks it as a click on the box does.
    const auto at = box.getLook().labels[0].area.getCentre().toFloat();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box,
                                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    // As the framework delivers it: to the box, then to the dialog listening.
    box.mouseDown(click);
    s.dlg.mouseDown(click);
    box.mouseUp(click);
    EXPECT_FALSE(box.isOn());
    EXPECT_TRUE(pumpUntil([&] { return ! s.result().dontShowAgain; }));

    // A press on the box itself flips it once.
    const auto onBox = box.getLook().buttonRect.getCentre().toFloat();
    const auto boxClick = click.withNewPosition(onBox);
    box.mouseDown(boxClick);
    // The dialog hears this press too. If it flipped the box as well, the two flips would cancel
    // out and the box would stay unticked.
    s.dlg.mouseDown(boxClick);
    box.mouseUp(boxClick);
    EXPECT_TRUE(box.isOn());
    EXPECT_TRUE(pumpUntil([&] { return s.result().dontShowAgain; }));
    // No release follows this time: pressing the caption must be enough to untick the box.
    box.mouseDown(click);
    s.dlg.mouseDown(click);
    EXPECT_TRUE(pumpUntil([&] { return ! s.result().dontShowAgain; }));

    // The box taking the focus changes nothing.
    box.notify(QVSEffectParam::eventSelected, true, 0);
    EXPECT_FALSE(box.isOn());
    EXPECT_FALSE(s.result().dontShowAgain);

    s.dlg.getOkButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(pumpUntil([&] { return s.dlg.getState() == CabEasySetupDlg::stateOk; }));
    // The answer can still be read after the dialog has closed.
    EXPECT_FALSE(s.result().dontShowAgain);

    // The next set-up shows the owner's answer again.
    s.record.dontShowAgain = true;
    // The box was left unticked, so finding it ticked shows that setup() takes the record's value
    // and not the last one on screen.
    s.open(4, {true, false, false, false});
    EXPECT_TRUE(box.isOn());
    EXPECT_TRUE(s.result().dontShowAgain);
}

TEST(CabEasySetupDlg, TheFocusGoesToOkElseCancel)
{
    EasySetup s;
    s.open(4, {true, false, false, false});
    // The focus is moved off OK first. Opening had already put it there, and the next check would
    // pass without the dialog doing anything.
    s.dlg.getDontShowCheck()->grabKeyboardFocus();
    s.dlg.grabKeyboardFocus();
    EXPECT_TRUE(s.dlg.getOkButton()->hasKeyboardFocus(false));
    // A disabled button cannot take the focus, so Cancel is next in line.
    s.dlg.getOkButton()->setEnabled(false);
    s.dlg.grabKeyboardFocus();
    EXPECT_TRUE(s.dlg.getCancelButton()->hasKeyboardFocus(false));
}

TEST(CabEasySetupDlg, PaintsTheBackdropAndTheRoundedBodyAndScalesAsOne)
{
    // The body is centred at (100 - 60) / 2 = 20 and (80 - 40) / 2 = 20, so it covers x from 20 to
    // 79 and y from 20 to 59. The pixels read below follow from this.
    PaneSkin skin("<CabEasySetupDialog backgroudBounds=\"0,0,100,80\" backgroundColor=\"FF102030\" "
                  "dlgBounds=\"0,0,60,40\" dlgColor=\"FFD0C0B0\"><Widget name=\"labelTitle\" positionX=\"2\" "
                  "positionY=\"2\" width=\"20\" height=\"10\"/></CabEasySetupDialog>");
    CabEasySetupDlg dlg(&skin.skin);
    // The image starts out transparent, so the colours found in it come from paint(). Only the
    // dialog itself is drawn, not its children.
    juce::Image image(juce::Image::ARGB, 100, 80, true);
    {
        juce::Graphics g(image);
        dlg.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0xFF102030u);
    EXPECT_EQ(image.getPixelAt(50, 40).getARGB(), 0xFFD0C0B0u);
    // The corner of the body is rounded.
    EXPECT_EQ(image.getPixelAt(20, 20).getARGB(), 0xFF102030u);

    dlg.setScaleFactor(2.0);
    dlg.applyScale(true);
    EXPECT_FLOAT_EQ(dlg.getTransform().mat00, 2.0f);
    // The label is told the factor but keeps an identity transform, since the dialog's transform
    // already enlarges its children. With one of its own it would appear four times as large.
    EXPECT_EQ(dlg.getTitleLabel()->getScaleFactor(), 2.0);
    EXPECT_TRUE(dlg.getTitleLabel()->getTransform().isIdentity());
}
