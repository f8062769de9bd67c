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
const char* const builtInCaptions[CabEasySetupRecord::slotCount] = {"CAB 1 L:", "CAB 1 R:", "CAB 2 L:", "CAB 2 R:"};
using SlotNames = const char* const[CabEasySetupRecord::slotCount];
SlotNames slotSwatchNames = {"swatchCab1L", "swatchCab1R", "swatchCab2L", "swatchCab2R"};
SlotNames slotLabelNames = {"labelCab1L", "labelCab1R", "labelCab2L", "labelCab2R"};
SlotNames slotValueNames = {"labelCab1LValue", "labelCab1RValue", "labelCab2LValue", "labelCab2RValue"};
SlotNames scratchpadButtonNames = {"btnScratchpad1", "btnScratchpad2", "btnScratchpad3", "btnScratchpad4"};
SlotNames scratchpadArrowNames = {"arrowScratchpad1", "arrowScratchpad2", "arrowScratchpad3", "arrowScratchpad4"};

// The slot a widget of these names stands for; -1 for none.
int slotNamed(SlotNames& names, const juce::String& name)
{
    for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        if (name == names[k])
            return k;
    return -1;
}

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

void CabEasySetupDlg::build(const SkinSection& section)
{
    const auto a = section.attributes();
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

    using LabelSlot = std::unique_ptr<QVSLabelComponent>;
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
    static const auto widgetTable = []
    {
        std::vector<WidgetDefault> t;
        for (const auto& [name, member] : fixedLabels)
            t.push_back({name, K::label});
        for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
            for (const auto& names : {slotSwatchNames, slotLabelNames, slotValueNames})
                t.push_back({names[k], K::label});
        for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        {
            t.push_back({scratchpadButtonNames[k], K::paintedButton});
            t.push_back({scratchpadArrowNames[k], K::label, WidgetFlag::clickable});
        }
        t.push_back({"checkDontShow", K::toggleButton, WidgetFlag::mouseListened});
        t.push_back({"btnOK", K::paintedButton});
        t.push_back({"btnCancel", K::paintedButton});
        return t;
    }();

    WidgetHooks hooks;
    // Presses on the box's caption (see mouseDown).
    hooks.mouseListener = this;
    hooks.actionFor = [this](const juce::String& name) -> WidgetHooks::Action
    {
        if (const int k = slotNamed(scratchpadButtonNames, name); k >= 0)
            return [this, k](QVSEffectParam::Event event)
            {
                if (event == QVSEffectParam::eventClicked)
                    openMenu(k);
            };
        if (const int k = slotNamed(scratchpadArrowNames, name); k >= 0)
            return [this, k](QVSEffectParam::Event event)
            {
                if (event == QVSEffectParam::eventSelected)
                    openMenu(k);
            };
        if (name == "checkDontShow")
            return [this](QVSEffectParam::Event event) { dontShowEvent(event); };
        if (name == "btnOK" || name == "btnCancel")
            return [this, state = name == "btnOK" ? stateOk : stateCancelled](QVSEffectParam::Event)
            { hideWithState(state); };
        return {};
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
    const auto labelSlot = [this](const juce::String& name) -> LabelSlot*
    {
        for (const auto& [n, member] : fixedLabels)
            if (name == n)
                return &(this->*member);
        for (int k = 0; k < CabEasySetupRecord::slotCount; ++k)
        {
            if (name == slotSwatchNames[k])
                return &swatchCab[k];
            if (name == slotLabelNames[k])
                return &labelCab[k];
            if (name == slotValueNames[k])
                return &labelCabValue[k];
        }
        return nullptr;
    };

    const SkinWidgetBuilder builder(*skin);
    for (const auto& spec : section.bind(widgetTable, skinReport))
    {
        const auto& name = spec.name;
        if (auto* slot = labelSlot(name))
            place(*slot, buildAs<QVSLabelComponent>(builder, spec, hooks));
        else if (const int k = slotNamed(scratchpadButtonNames, name); k >= 0)
            place(btnScratchpad[k], buildAs<QVSPaintedButton>(builder, spec, hooks));
        else if (const int arrowSlot = slotNamed(scratchpadArrowNames, name); arrowSlot >= 0)
        {
            auto arrow = buildAs<QVSLabelComponent>(builder, spec, hooks);
            arrow->setText(arrowText, juce::dontSendNotification);
            arrow->fitWidthToText();
            arrow->setAlwaysOnTop(true);
            place(arrowScratchpad[arrowSlot], std::move(arrow));
        }
        else if (name == "checkDontShow")
            place(checkDontShow, buildAs<QVSToggleButton>(builder, spec, hooks));
        else if (name == "btnOK" || name == "btnCancel")
            place(name == "btnOK" ? btnOK : btnCancel, buildAs<QVSPaintedButton>(builder, spec, hooks));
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
