/*
 * Runs the overlay that assigns a scratchpad to each used cab slot of a preset. The constructor
 * reads colours and rectangles from the skin section, then builds the widgets through a list of
 * finishers that store, place and wire them; any widget pointer may stay null, so later code tests
 * for that. setup copies the owner's record in, fills the widgets and shows the dialog. Menu picks
 * and the tick box then write to that copy, and closing hides the dialog and changes the state.
 * The owner hears the state asynchronously and fetches the record with getResult.
 */
#include "dialogs/CabEasySetupDlg.h"

#include "widgets/BuiltWidget.h"
#include "skin/SkinManager.h"
#include "ui/MenuLayer.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
// Index k in this and the following name tables is slot k of the record, so all of them must keep
// the same order.
const char* const builtInCaptions[CabEasySetupRecord::slotCount] = {"CAB 1 L:", "CAB 1 R:", "CAB 2 L:", "CAB 2 R:"};
using SlotNames = const char* const[CabEasySetupRecord::slotCount];
SlotNames slotSwatchNames = {"swatchCab1L", "swatchCab1R", "swatchCab2L", "swatchCab2R"};
SlotNames slotLabelNames = {"labelCab1L", "labelCab1R", "labelCab2L", "labelCab2R"};
SlotNames slotValueNames = {"labelCab1LValue", "labelCab1RValue", "labelCab2LValue", "labelCab2RValue"};
SlotNames scratchpadButtonNames = {"btnScratchpad1", "btnScratchpad2", "btnScratchpad3", "btnScratchpad4"};
SlotNames scratchpadArrowNames = {"arrowScratchpad1", "arrowScratchpad2", "arrowScratchpad3", "arrowScratchpad4"};

// The framework's enablement already counts the parents.
bool enabledWithParents(const juce::Component* c)
{
    return c != nullptr && c->isEnabled();
}
} // namespace

CabEasySetupDlg::CabEasySetupDlg(const SkinManager* skinManager) : skin(skinManager)
{
    setVisible(false);
    const auto* section = skin != nullptr ? skin->getDocument().section(sectionName) : nullptr;
    if (section != nullptr)
        build(*section);
    // Has to follow build, which may replace backgroudBounds with the skin's rectangle. The
    // component covers the whole backdrop, not just the dialog's body.
    setBounds(backgroudBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // Takes the focus itself and hands it on to OK (focusGained).
    setWantsKeyboardFocus(true);
}

CabEasySetupDlg::~CabEasySetupDlg()
{
    // A state change still queued by setState must not be delivered to a dialog that is being torn
    // down.
    cancelPendingUpdate();
    if (checkDontShow != nullptr)
        checkDontShow->removeMouseListener(this);
}

void CabEasySetupDlg::build(const SkinSection& section)
{
    const auto a = section.attributes();
    if (a.has("backgroudBounds"))
        backgroudBounds = a.rectangle("backgroudBounds");
    const bool bodyRead = a.has("dlgBounds");
    if (bodyRead)
        dlgBounds = a.rectangle("dlgBounds");
    // A body given at the origin is centred on the backdrop. With a backdrop of 800 x 600 and a
    // body of 401 x 300 the offsets are 199.5 and 150, so it lands at (200, 150). This must be
    // settled before the widgets are built, because place adds the body's position to theirs.
    if (bodyRead && dlgBounds.getX() == 0 && dlgBounds.getY() == 0)
        dlgBounds.setPosition((int) std::lround((backgroudBounds.getWidth() - dlgBounds.getWidth()) / 2.0),
                              (int) std::lround((backgroudBounds.getHeight() - dlgBounds.getHeight()) / 2.0));
    // An absent colour reads as transparent.
    backgroundColor = juce::Colour(a.hexColour("backgroundColor"));
    dlgColor = juce::Colour(a.hexColour("dlgColor"));

    std::vector<WidgetDefault> widgetTable;
    // Fills widgetTable as a side effect, so it has to run before the section is bound to that
    // table below.
    const auto finishers = widgetFinishers(widgetTable);
    WidgetHooks hooks;
    // Presses on the box's caption (see mouseDown).
    hooks.mouseListener = this;
    SkinWidgetBuilder(*skin).buildEach(section.bind(widgetTable, skinReport), hooks, finishers, {});
}

std::vector<WidgetFinisher> CabEasySetupDlg::widgetFinishers(std::vector<WidgetDefault>& table)
{
    using LabelSlot = std::unique_ptr<QVSLabelComponent>;
    // Pointers to members rather than to objects, so one static table serves every dialog;
    // this->*member picks the field of the one being built.
    static const std::pair<const char*, LabelSlot CabEasySetupDlg::*> fixedLabels[] = {
        {"labelTitle", &CabEasySetupDlg::labelTitle},
        {"labelDescription1", &CabEasySetupDlg::labelDescription1},
        {"labelDescription2", &CabEasySetupDlg::labelDescription2},
        {"labelReview", &CabEasySetupDlg::labelReview},
        {"labelPreset", &CabEasySetupDlg::labelPreset},
        {"labelPresetValue", &CabEasySetupDlg::labelPresetValue},
        {"swatchHeaderTop", &CabEasySetupDlg::swatchHeaderTop},
        {"swatchHeaderBtm", &CabEasySetupDlg::swatchHeaderBtm},
        {"swatchFooter", &CabEasySetupDlg::swatchFooter},
        {"labelHeaderLocation", &CabEasySetupDlg::labelHeaderLocation},
        {"labelHeaderCab", &CabEasySetupDlg::labelHeaderCab},
        {"labelHeaderChangeTo", &CabEasySetupDlg::labelHeaderChangeTo},
    };
    using K = WidgetKind;
    using Event = QVSEffectParam::Event;
    std::vector<WidgetFinisher> finishers;
    // Enters each widget in both lists under the same name, which keeps the kind and flags used
    // for binding in step with the finisher that receives the built widget.
    const auto add = [&](const char* name, WidgetKind kind, unsigned flags, WidgetFinish finish)
    {
        table.push_back({name, kind, flags});
        finishers.push_back({name, std::move(finish)});
    };
    // On the dialog's body, which the skin places the widgets in.
    const auto place = [this](const WidgetSpec&, auto& widget)
    {
        addAndMakeVisible(widget);
        // Turns a position relative to the body into one relative to this component, the actual
        // parent: (10, 20) on a body at (200, 150) becomes (210, 170). The design bounds are taken
        // afterwards so that they include the shift.
        widget.setTopLeftPosition(widget.getPosition() + dlgBounds.getPosition());
        widget.setDesignBounds(widget.getBounds());
    };
    // The widget's event, placed.
    const auto placeHearing = [place](std::function<void(Event)> heard)
    {
        return [place, heard](const WidgetSpec& spec, auto& widget)
        {
            widget.setEventCallback(heard);
            place(spec, widget);
        };
    };

    for (const auto& [name, member] : fixedLabels)
        add(name, K::label, 0, storeIn(this->*member, place));
    // The arrays decay to pointers inside the pairs, so members[k] is the dialog's own field and
    // not a copy.
    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        for (const auto& [names, members] : {std::pair{slotSwatchNames, swatchCab}, std::pair{slotLabelNames, labelCab},
                                             std::pair{slotValueNames, labelCabValue}})
            add(names[k], K::label, 0, storeIn(members[k], place));
    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
    {
        add(scratchpadButtonNames[k], K::paintedButton, 0,
            storeIn(btnScratchpad[k], placeHearing(
                                          [this, k](Event event)
                                          {
                                              if (event == QVSEffectParam::eventClicked)
                                                  openMenu(k);
                                          })));
        add(scratchpadArrowNames[k], K::label, WidgetFlag::clickable,
            storeIn(arrowScratchpad[k],
                    [this, k, place](const WidgetSpec& spec, QVSLabelComponent& arrow)
                    {
                        // The arrow is a label and opens the menu on eventSelected, while the
                        // button beside it does so on eventClicked. Both lead to openMenu with the
                        // same slot.
                        arrow.setEventCallback(
                            [this, k](Event event)
                            {
                                if (event == QVSEffectParam::eventSelected)
                                    openMenu(k);
                            });
                        // Text and width come before place, which records the current bounds as
                        // the design bounds.
                        arrow.setText(arrowText, juce::dontSendNotification);
                        arrow.fitWidthToText();
                        arrow.setAlwaysOnTop(true);
                        place(spec, arrow);
                    }));
    }
    add("checkDontShow", K::toggleButton, WidgetFlag::mouseListened,
        storeIn(checkDontShow, placeHearing([this](Event event) { dontShowEvent(event); })));
    add("btnOK", K::paintedButton, 0, storeIn(btnOK, placeHearing([this](Event) { hideWithState(stateOk); })));
    add("btnCancel", K::paintedButton, 0,
        storeIn(btnCancel, placeHearing([this](Event) { hideWithState(stateCancelled); })));
    return finishers;
}

// Stores the state at once, so getState is current even before the callback has run. The
// notification is queued, which lets hideWithState and setup finish before the owner reacts.
void CabEasySetupDlg::setState(State newState)
{
    state = newState;
    // Only a change made while someone listens is news to them.
    if (onStateChanged)
        triggerAsyncUpdate();
}

void CabEasySetupDlg::handleAsyncUpdate()
{
    // Tested again because the callback may have been replaced by an empty one since the update
    // was queued. It passes the state as it is now, not the one that triggered the update.
    if (onStateChanged)
        onStateChanged(state);
}

void CabEasySetupDlg::setup(const CabEasySetupRecord& newRecord, int count)
{
    // The record and the count are stored first, since the menu, the suggestions and showChoice
    // below all read them.
    record = newRecord;
    scratchpadCount = count;

    // Item ids start at 1 because the menu returns 0 when it is dismissed. Scratchpad n has id n,
    // and the id after the last scratchpad means no change. Clearing first keeps a second setup
    // from adding the items twice.
    scratchpadMenu.clear();
    for (int id = 1; id <= scratchpadCount; ++id)
        scratchpadMenu.addItem(id, scratchpadText + juce::String(id));
    scratchpadMenu.addItem(scratchpadCount + 1, noChangeText);

    // Only scratchpads the unit has are suggested; the rest stay unchanged.
    int next = 0;
    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        if (record.slots[k].used)
        {
            // Used slots get scratchpads in slot order. With slots 0, 1 and 3 used and two
            // scratchpads, they get 0, 1 and noChange; slot 2 keeps whatever the record brought.
            record.chosenScratchpad[k] = next < scratchpadCount ? next : CabEasySetupRecord::noChange;
            ++next;
        }

    // Pads the number to three digits: preset 7 named Lead reads "007: Lead". With an empty name
    // the trim drops the trailing space and leaves "007:".
    if (labelPresetValue != nullptr)
        labelPresetValue->setText(
            (juce::String::formatted("%.3d", (int) record.presetNumber) + ": " + record.presetName).trim(),
            juce::dontSendNotification);

    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
    {
        const auto& slot = record.slots[k];
        setCabLabel(slot.used, slot.cabName, labelCabValue[k].get());
        // Disabling the button also blocks the arrow's route to the menu, because openMenu tests
        // the button whichever of the two was pressed.
        if (btnScratchpad[k] != nullptr)
            btnScratchpad[k]->setEnabled(slot.used);
        if (arrowScratchpad[k] != nullptr)
            arrowScratchpad[k]->setEnabled(slot.used);
        showChoice(record.chosenScratchpad[k], btnScratchpad[k].get());
        if (labelCab[k] != nullptr)
            labelCab[k]->setText(record.slotCaption[k].isNotEmpty() ? record.slotCaption[k]
                                                                    : juce::String(builtInCaptions[k]),
                                 juce::dontSendNotification);
    }
    if (checkDontShow != nullptr && checkDontShow->isOn() != record.dontShowAgain)
    {
        checkDontShow->setOn(record.dontShowAgain);
        checkDontShow->repaint();
    }

    setVisible(true);
    // Focus needs the dialog on screen; an owner not yet shown gets none.
    if (isShowing())
    {
        // The dialog takes the focus first and then passes it to OK, so it still holds the
        // keyboard, and hears Escape, when there is no OK button.
        grabKeyboardFocus();
        if (btnOK != nullptr)
            btnOK->grabKeyboardFocus();
    }
    setState(stateShown);
}

void CabEasySetupDlg::close(bool ok)
{
    hideWithState(ok ? stateOk : stateCancelled);
}

// The common way out for OK, Cancel, Escape and close. The focus is given up while the dialog is
// still visible, and only if it or one of its children holds it, so focus elsewhere is left alone.
void CabEasySetupDlg::hideWithState(State newState)
{
    if (hasKeyboardFocus(true))
        giveAwayKeyboardFocus();
    setVisible(false);
    setState(newState);
}

void CabEasySetupDlg::getResult(CabEasySetupRecord& out) const
{
    out = record;
}

// Shows a 0-based index as a 1-based number, so index 0 reads "Scratchpad 1" after a leading
// space. Anything outside 0 to scratchpadCount - 1, noChange included, reads as "No Change".
void CabEasySetupDlg::showChoice(int index, QVSPaintedButton* button)
{
    if (button == nullptr)
        return;
    const auto text = index >= 0 && index < scratchpadCount
                          ? " " + juce::String(scratchpadText) + juce::String(index + 1)
                          : " " + juce::String(noChangeText);
    button->setLabelText(text);
}

void CabEasySetupDlg::setCabLabel(bool used, const juce::String& cabName, QVSLabelComponent* label)
{
    if (label != nullptr)
        label->setText(used ? cabName : juce::String(notUsedText), juce::dontSendNotification);
}

// Lets the user pick the scratchpad for slot k, and updates the button's text and the record
// together so that getResult matches what is shown.
void CabEasySetupDlg::openMenu(int k)
{
    auto* button = btnScratchpad[k].get();
    if (! enabledWithParents(button))
        return;
    const auto options = juce::PopupMenu::Options().withTargetComponent(button).withMinimumWidth(button->getWidth());
    const int id = menuLayer().showModally(scratchpadMenu, options);
    // Dismissed without a pick: the earlier choice stands.
    if (id <= 0)
        return;
    // With three scratchpads, ids 1 to 3 become indices 0 to 2 and id 4 becomes noChange.
    const int index = id <= scratchpadCount ? id - 1 : CabEasySetupRecord::noChange;
    showChoice(index, button);
    record.chosenScratchpad[k] = index;
}

void CabEasySetupDlg::dontShowEvent(QVSEffectParam::Event event)
{
    // A selection only says the box took the focus (a click or Tab); ticking
    // it there would make Tab change the answer.
    if (event == QVSEffectParam::eventSelected)
        return;
    // Copies the box's state instead of flipping the record, so the two cannot drift apart.
    // mouseDown sets the box before notifying, which makes this the new value.
    record.dontShowAgain = checkDontShow->isOn();
}

void CabEasySetupDlg::mouseDown(const juce::MouseEvent& e)
{
    // A press on the box's caption ticks it as a press on the box does; the
    // backdrop takes presses and does nothing.
    auto* box = checkDontShow.get();
    // Presses inside buttonRect are left to the box itself; handling them here as well would
    // toggle it twice. The position is relative to the box, since eventComponent has been matched
    // by then. The second press of a double click is ignored, so a double click on the caption
    // ticks once.
    if (box == nullptr || e.eventComponent != box || box->getLook().buttonRect.contains(e.getPosition()) ||
        ! e.mods.isLeftButtonDown() || e.getNumberOfClicks() > 1)
        return;
    if (enabledWithParents(box) && box->isClickable())
    {
        box->setOn(! box->isOn());
        box->repaint();
        // Reaches dontShowEvent through the box's event callback, and that is what updates the
        // record.
        box->notify(QVSEffectParam::eventClicked, false, 0);
    }
}

// Escape cancels from anywhere in the dialog, as keys the focused child does not use travel up to
// here. Returning false passes other keys on to the parents.
bool CabEasySetupDlg::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    hideWithState(stateCancelled);
    return true;
}

void CabEasySetupDlg::focusGained(FocusChangeType)
{
    if (! isShowing())
        return;
    // Falls back to Cancel when OK is missing or disabled; with neither available the dialog keeps
    // the focus itself.
    if (enabledWithParents(btnOK.get()))
        btnOK->grabKeyboardFocus();
    else if (enabledWithParents(btnCancel.get()))
        btnCancel->grabKeyboardFocus();
}

void CabEasySetupDlg::applyScale(bool applyTransform)
{
    applyScaleToDialog(*this, applyTransform);
}

void CabEasySetupDlg::paint(juce::Graphics& g)
{
    // The backdrop fills the whole component and the body goes over it; the widgets are children
    // and are painted after both.
    g.fillAll(backgroundColor);
    g.setColour(dlgColor);
    g.fillRoundedRectangle(dlgBounds.toFloat(), cornerSize);
}
