/*
 * Fills an overlay with the controls of a block's "Sequencer" page. It finds the block's layout,
 * picks the variant for the current effect type, and turns each stage slider or readout entry into
 * 32 copies placed by offsets from the skin. The vector of owned parameter objects keeps the
 * controls alive, while the component list and the focused pointer only refer to them, so all
 * three have to be emptied together. Each build therefore deletes the last set before it creates,
 * connects and focuses the new one.
 */
#include "dialogs/SequencerContent.h"

#include "model/EditorControl.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

namespace
{
// The ids skip 53 and 54, so a stage's id can't be computed by adding it to 37: stage 15 gives 52,
// but stage 16 gives 55.
const int16_t stageParameters[SequencerContent::stageCount] = {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                                                               48, 49, 50, 51, 52, 55, 56, 57, 58, 59, 60,
                                                               61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
} // namespace

SequencerContent::SequencerContent(const SkinManager* skinManager, const EditorServices& given)
    : SkinnedOverlay(skinManager), services(given)
{
    titleString = "Sequencer";
    // Without the section the placement keeps its zeros, and every stage control is put at 0, 0.
    if (const auto* section = readFrame("SequencerDialog", {"titleFont", "titleFontSize", "titleFontColor"}))
    {
        const WidgetAttributes a(*section);
        placement.sliderPositionX = a.integer("sliderPositionX");
        placement.sliderPositionY = a.integer("sliderPositionY");
        placement.sliderXOffset = a.integer("sliderXOffset");
        placement.fieldEvenPositionX = a.integer("fieldEvenPositionX");
        placement.fieldEvenPositionY = a.integer("fieldEvenPositionY");
        placement.fieldOddPositionX = a.integer("fieldOddPositionX");
        placement.fieldOddPositionY = a.integer("fieldOddPositionY");
        placement.fieldXOffset = a.integer("fieldXOffset");
    }
    setFocusContainerType(FocusContainerType::focusContainer);
}

SequencerContent::~SequencerContent()
{
    // The callbacks hold this object's address, so they are cleared while its members still exist.
    deleteControls();
}

int16_t SequencerContent::stageParameter(int stage)
{
    // A stage outside 0 to 31 gives -1, which updateParamValue reads as every control, so a caller
    // has to test for it before passing it on.
    return stage >= 0 && stage < stageCount ? stageParameters[stage] : -1;
}

void SequencerContent::buildControls(const ConnectControl& connect)
{
    // The effect page builds its page again when values arrive: the
    // controls of the last build go first.
    deleteControls();
    setVisible(true);
    setWantsKeyboardFocus(true);

    auto* effects = services.effects;
    auto* layouts = services.layouts;
    // With a service or the layout missing, the dialog still opens and takes the keyboard, only
    // without controls.
    auto* layout =
        effects != nullptr && layouts != nullptr ? layouts->findLayout(layouts->getBlockType(blockId)) : nullptr;
    if (layout != nullptr && ! layout->variants.isEmpty())
    {
        juce::String typeText;
        effects->getEffectTypeText(blockId, 0, typeText);
        // The variant is dereferenced right below, which is why an empty variant list is ruled out
        // first.
        auto* variant = layout->variantFor(typeText);
        const LayoutPage* page = nullptr;
        for (auto* p : variant->pages)
            if (p->name == "Sequencer")
            {
                page = p;
                break;
            }
        if (page != nullptr)
            for (auto* list : {&page->pageControls, &page->parameterControls, &page->mixerControls})
                for (auto* entry : *list)
                {
                    if (entry->controlType != sequencerSlider && entry->controlType != sequencerReadout)
                    {
                        addControl(*entry);
                        continue;
                    }
                    // Readouts alternate between two rows, each with its own column counter. Stage
                    // index 4 is the third even one and lands at 2 * fieldXOffset +
                    // fieldEvenPositionX; index 5 takes column 2 of the odd row.
                    int even = 0, odd = 0;
                    for (int i = 0; i < stageCount; ++i)
                    {
                        // A copy per stage: the layout model keeps its template.
                        EditorControl stage(*entry);
                        stage.parameter = {true, stageParameters[i]};
                        stage.exactPosition.set = true;
                        if (entry->controlType == sequencerSlider)
                            stage.exactPosition = {true, placement.sliderXOffset * i + placement.sliderPositionX,
                                                   placement.sliderPositionY};
                        else if (i % 2 == 0)
                            stage.exactPosition = {true, placement.fieldXOffset * even++ + placement.fieldEvenPositionX,
                                                   placement.fieldEvenPositionY};
                        else
                            stage.exactPosition = {true, placement.fieldXOffset * odd++ + placement.fieldOddPositionX,
                                                   placement.fieldOddPositionY};
                        // Names count from 1, so the stage with index 0 is called "1".
                        stage.name = juce::String(i + 1);
                        addControl(stage);
                    }
                }
    }

    for (auto& c : owned)
    {
        auto* control = c.get();
        // The raw pointer in this callback is good only until deleteControls destroys the control.
        auto focusIt = [this, control] { focusControl(*control); };
        if (auto* component = componentOf(control); component != nullptr && connect)
            connect(*component, focusIt);
        else
            control->setEventCallback([focusIt](QVSEffectParam::Event) { focusIt(); });
    }
    // The first control created takes the focus. An empty dialog takes the keyboard itself, so
    // that Escape still reaches keyPressed.
    focused = controls.isEmpty() ? nullptr : controls.getFirst();
    auto* target = focused != nullptr ? focused : this;
    if (target->isShowing())
        target->grabKeyboardFocus();
    repaint();
    reportShown();
}

void SequencerContent::addControl(const EditorControl& entry)
{
    auto control = createControl(blockId, &entry, nullptr, false);
    if (control == nullptr)
        return;
    if (auto* resizable = dynamic_cast<QVSResizableComponent*>(control.get()))
    {
        // The dialog may already be zoomed when it builds its controls, so a new one is given the
        // present scale here.
        resizable->setScaleFactor(scaleFactor);
        resizable->applyScale(false);
    }
    // A control that has no component is still owned and found by updateParamValue, but it is
    // neither shown nor switched by setControlsEnabled.
    if (auto* c = componentOf(control.get()))
    {
        addAndMakeVisible(*c);
        controls.add(c);
    }
    owned.push_back(std::move(control));
}

void SequencerContent::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    setControlsEnabled(false);
    // The controls are gone before the closing is reported, so whoever hears of it can't use
    // pointers taken from getControls.
    deleteControls();
    repaint();
    reportClosed();
}

void SequencerContent::deleteControls()
{
    for (auto& c : owned)
    {
        // The callback goes first, so that cancelEditing can't set it off.
        c->setEventCallback(nullptr);
        c->cancelEditing();
        if (auto* component = componentOf(c.get()))
        {
            // The pointers to the component are dropped while it still exists; paint would
            // otherwise follow a dead one for the focus outline.
            if (component == focused)
                focused = nullptr;
            removeChildComponent(component);
            controls.removeFirstMatchingValue(component);
        }
    }
    owned.clear();
}

void SequencerContent::updateParamValue(int16_t block, int16_t paramId, juce::Array<QVSEffectParam*>& out) const
{
    if (block != blockId)
        return;
    // Matches are added to what the array already holds. A stage's slider and readout share one
    // parameter, so a single id can yield both.
    for (auto& c : owned)
        if (paramId == -1 || c->getParameterId() == paramId)
            out.add(c.get());
}

void SequencerContent::setControlsEnabled(bool enabled)
{
    for (auto* c : controls)
        if (dynamic_cast<juce::Label*>(c) == nullptr)
            c->setEnabled(enabled);
}

void SequencerContent::focusControl(QVSEffectParam& control)
{
    if (auto* c = componentOf(&control))
    {
        // The outline moves even while the dialog isn't showing; the keyboard is taken only when
        // it is.
        setFocused(c);
        if (c->isShowing())
            c->grabKeyboardFocus();
    }
}
