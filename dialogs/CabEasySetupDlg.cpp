#include "dialogs/CabEasySetupDlg.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/MenuLayer.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
const char* const builtInCaptions[CabEasySetupRecord::slotCount] = {"CAB 1 L:", "CAB 1 R:", "CAB 2 L:", "CAB 2 R:"};
const char* const slotSuffixes[CabEasySetupRecord::slotCount] = {"Cab1L", "Cab1R", "Cab2L", "Cab2R"};

// The framework's enablement already counts the parents.
bool enabledWithParents(const juce::Component* c)
{
    return c != nullptr && c->isEnabled();
}
} // namespace

CabEasySetupDlg::CabEasySetupDlg(const SkinManager* skinManager) : skin(skinManager)
{
    setVisible(false);
    const auto* section = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), sectionName) : nullptr;
    if (section != nullptr)
        build(*section);
    setBounds(backgroudBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // Takes the focus itself and hands it on to OK (focusGained).
    setWantsKeyboardFocus(true);
}

CabEasySetupDlg::~CabEasySetupDlg()
{
    cancelPendingUpdate();
    if (checkDontShow != nullptr)
        checkDontShow->removeMouseListener(this);
}

void CabEasySetupDlg::build(const juce::XmlElement& section)
{
    const WidgetAttributes a(section);
    if (a.has("backgroudBounds"))
        backgroudBounds = a.rectangle("backgroudBounds");
    const bool bodyRead = a.has("dlgBounds");
    if (bodyRead)
        dlgBounds = a.rectangle("dlgBounds");
    if (bodyRead && dlgBounds.getX() == 0 && dlgBounds.getY() == 0)
        dlgBounds.setPosition((int) std::lround((backgroudBounds.getWidth() - dlgBounds.getWidth()) / 2.0),
                              (int) std::lround((backgroudBounds.getHeight() - dlgBounds.getHeight()) / 2.0));
    // An absent colour reads as transparent.
    backgroundColor = juce::Colour(a.hexColour("backgroundColor"));
    dlgColor = juce::Colour(a.hexColour("dlgColor"));

    const SkinWidgetBuilder builder(*skin);
    using LabelSlot = std::unique_ptr<QVSLabelComponent>;
    const std::pair<const char*, LabelSlot*> fixedLabels[] = {
        {"labelTitle", &labelTitle},
        {"labelDescription1", &labelDescription1},
        {"labelDescription2", &labelDescription2},
        {"labelReview", &labelReview},
        {"labelPreset", &labelPreset},
        {"labelPresetValue", &labelPresetValue},
        {"swatchHeaderTop", &swatchHeaderTop},
        {"swatchHeaderBtm", &swatchHeaderBtm},
        {"swatchFooter", &swatchFooter},
        {"labelHeaderLocation", &labelHeaderLocation},
        {"labelHeaderCab", &labelHeaderCab},
        {"labelHeaderChangeTo", &labelHeaderChangeTo},
    };

    // Replaces what a widget of the same name made before.
    const auto place = [this](auto& slot, auto made)
    {
        if (slot != nullptr)
            removeChildComponent(slot.get());
        slot = std::move(made);
        if (slot == nullptr)
            return;
        addAndMakeVisible(*slot);
        slot->setTopLeftPosition(slot->getPosition() + dlgBounds.getPosition());
        slot->setDesignBounds(slot->getBounds());
    };
    const auto labelSlot = [&](const juce::String& name) -> LabelSlot*
    {
        for (const auto& [n, s] : fixedLabels)
            if (name == n)
                return s;
        for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        {
            if (name == juce::String("swatch") + slotSuffixes[k])
                return &swatchCab[k];
            if (name == juce::String("label") + slotSuffixes[k])
                return &labelCab[k];
            if (name == juce::String("label") + slotSuffixes[k] + "Value")
                return &labelCabValue[k];
        }
        return nullptr;
    };

    for (const auto* widget : SkinValues::widgetsOf(&section))
    {
        const auto name = SkinValues::text(*widget, "name");
        if (auto* slot = labelSlot(name))
        {
            place(*slot, builder.createLabel(widget, name));
            continue;
        }
        for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        {
            if (name == "btnScratchpad" + juce::String(k + 1))
            {
                place(btnScratchpad[k], builder.createPaintedButton(widget));
                if (btnScratchpad[k] != nullptr)
                    btnScratchpad[k]->setEventCallback(
                        [this, k](QVSEffectParam::Event event)
                        {
                            if (event == QVSEffectParam::eventClicked)
                                openMenu(k);
                        });
            }
            else if (name == "arrowScratchpad" + juce::String(k + 1))
            {
                auto arrow = builder.createLabel(widget, name);
                arrow->setText(arrowText, juce::dontSendNotification);
                arrow->fitWidthToText();
                arrow->setAlwaysOnTop(true);
                arrow->setNotifyOnClick(true);
                arrow->setEventCallback(
                    [this, k](QVSEffectParam::Event event)
                    {
                        if (event == QVSEffectParam::eventSelected)
                            openMenu(k);
                    });
                place(arrowScratchpad[k], std::move(arrow));
            }
        }
        if (name == "checkDontShow")
        {
            place(checkDontShow, builder.createToggleButton(widget));
            checkDontShow->setEventCallback([this](QVSEffectParam::Event event) { dontShowEvent(event); });
            // Presses on its caption (see mouseDown).
            checkDontShow->addMouseListener(this, false);
        }
        else if (name == "btnCancel" || name == "btnOK")
        {
            auto& slot = name == "btnOK" ? btnOK : btnCancel;
            place(slot, builder.createPaintedButton(widget));
            const auto state = name == "btnOK" ? stateOk : stateCancelled;
            slot->setEventCallback([this, state](QVSEffectParam::Event) { hideWithState(state); });
        }
    }
}

void CabEasySetupDlg::setState(State newState)
{
    state = newState;
    // Only a change made while someone listens is news to them.
    if (onStateChanged)
        triggerAsyncUpdate();
}

void CabEasySetupDlg::handleAsyncUpdate()
{
    if (onStateChanged)
        onStateChanged(state);
}

void CabEasySetupDlg::setup(const CabEasySetupRecord& newRecord, int count)
{
    record = newRecord;
    scratchpadCount = count;

    scratchpadMenu.clear();
    for (int id = 1; id <= scratchpadCount; ++id)
        scratchpadMenu.addItem(id, scratchpadText + juce::String(id));
    scratchpadMenu.addItem(scratchpadCount + 1, noChangeText);

    // Only scratchpads the unit has are suggested; the rest stay unchanged.
    int next = 0;
    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        if (record.slots[k].used)
        {
            record.chosenScratchpad[k] = next < scratchpadCount ? next : CabEasySetupRecord::noChange;
            ++next;
        }

    if (labelPresetValue != nullptr)
        labelPresetValue->setText(
            (juce::String::formatted("%.3d", (int) record.presetNumber) + ": " + record.presetName).trim(),
            juce::dontSendNotification);

    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
    {
        const auto& slot = record.slots[k];
        setCabLabel(slot.used, slot.cabName, labelCabValue[k].get());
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

void CabEasySetupDlg::openMenu(int k)
{
    auto* button = btnScratchpad[k].get();
    if (! enabledWithParents(button))
        return;
    const auto options = juce::PopupMenu::Options().withTargetComponent(button).withMinimumWidth(button->getWidth());
    const int id = menuLayer().showModally(scratchpadMenu, options);
    if (id <= 0)
        return;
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
    record.dontShowAgain = checkDontShow->isOn();
}

void CabEasySetupDlg::mouseDown(const juce::MouseEvent& e)
{
    // A press on the box's caption ticks it as a press on the box does; the
    // backdrop takes presses and does nothing.
    auto* box = checkDontShow.get();
    if (box == nullptr || e.eventComponent != box || box->getLook().buttonRect.contains(e.getPosition()) ||
        ! e.mods.isLeftButtonDown() || e.getNumberOfClicks() > 1)
        return;
    if (enabledWithParents(box) && box->isClickable())
    {
        box->setOn(! box->isOn());
        box->repaint();
        box->notify(QVSEffectParam::eventClicked, false, 0);
    }
}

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
    g.fillAll(backgroundColor);
    g.setColour(dlgColor);
    g.fillRoundedRectangle(dlgBounds.toFloat(), cornerSize);
}
