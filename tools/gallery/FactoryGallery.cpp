/*
 * Fills a private effect model with Delay parameters, then has the inherited createControl turn
 * layout records into live widgets, stacked in three bands: the Delay page, four drop-downs and
 * the routing graphics. The constructor does all the work, and its order matters: parameters are
 * defined before widgets are made for them, and each band's lowest edge sets where the next
 * begins. getServices links the factory to this model, so what is drawn comes from the gallery's
 * own values. Afterwards only paint runs, drawing the background and band titles behind the child
 * widgets.
 */
#include "FactoryGallery.h"

#include "midi/BlockTypeTable.h"
#include "model/EffectLayout.h"
#include "model/EffectVariantLayout.h"
#include "model/LayoutPage.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "widgets/FxConfigGraphic.h"

namespace
{
constexpr int margin = 16;
constexpr juce::uint32 ground = 0xFF202226;
constexpr juce::uint32 titleColour = 0xFF6B7079;
// Holds the 14-pixel text line that paint draws plus a 6-pixel gap, as widgets start this far
// below their band's top.
constexpr int titleHeight = 20;
} // namespace

FactoryGallery::FactoryGallery(SkinManager& skinManager, Kr5ControlManager& controlStyles,
                               Kr5EffectLayoutManager& layoutModel)
    : skin(skinManager), styles(controlStyles), layouts(layoutModel)
{
    // Opaque tells JUCE not to paint what lies behind, so paint has to cover the whole area; its
    // fillAll does.
    setOpaque(true);
    // Needed before the first createControl, since getServices dereferences it. It points at
    // effects, which is declared earlier in the class and so is destroyed after it.
    presets = std::make_unique<PresetManager>(nullptr, &effects, nullptr, nullptr);

    // Labelled parameters run from 0 to the label count less one, here four labels for 0 to 3, and
    // pass kind 1; the plain numeric ones pass kind 0.
    define(delayBlock, "DELAY_TYPE", 0, 3, 1, {"DIGITAL MONO", "ANALOG MONO", "TAPE", "LO-FI"}, 1);
    define(delayBlock, "DELAY_TEMPO", 0, 3, 1, {"NONE", "1/4", "1/8", "1/8 DOT"}, 1);
    for (auto* knob : {"DELAY_TIME", "DELAY_FEED", "DELAY_LOCUT", "DELAY_HICUT", "DELAY_DRIVE", "DELAY_GAIN"})
        define(delayBlock, knob, 0, 10, 1, {}, 0);
    for (auto* slider : {"DELAY_MIX", "DELAY_LEVEL", "DELAY_PAN"})
        define(delayBlock, slider, 0, 100, 1, {}, 0);
    define(delayBlock, "DELAY_BYPASSMODE", 0, 2, 1, {"THRU", "MUTE FX IN", "MUTE"}, 1);

    // Both groups start at y 36 (16 + 20), the mixer to the right of the parameters. Fill this in
    // before addDelayPage, which hands its address to the factory.
    pageLayout.parametersX = margin;
    pageLayout.parametersY = margin + titleHeight;
    pageLayout.parametersSpacingX = 88;
    pageLayout.parametersSpacingY = 120;
    pageLayout.mixerX = 480;
    pageLayout.mixerY = margin + titleHeight;
    pageLayout.mixerSpacingX = 72;
    pageLayout.mixerSpacingY = 0;

    titles.add({"The Delay's first page, built by the widget factory from the block layouts", margin});
    addDelayPage(margin);
    const int routingTop = addDropDowns(pageArea.getBottom() + margin);
    addRouting(routingTop);
    int bottom = 0;
    // The height follows the lowest widget of the three bands, while the width stays fixed.
    for (auto* list : {&pageWidgets, &dropDowns, &routing})
        for (auto* w : *list)
            bottom = juce::jmax(bottom, componentOf(w)->getBottom());
    setSize(width, bottom + margin);
}

FactoryGallery::~FactoryGallery() = default;

EditorServices FactoryGallery::getServices()
{
    EditorServices s;
    // All of these pointers are borrowed from the gallery or its caller; nothing here passes on
    // ownership.
    s.effects = &effects;
    s.layouts = &layouts;
    s.controls = &styles;
    s.presetManager = presets.get();
    s.mirror = &presets->getMirrorView();
    return s;
}

void FactoryGallery::define(uint16_t blockId, const char* symbol, float minimum, float maximum, float scale,
                            const juce::StringArray& labels, int kind)
{
    const auto type = lookupBlockType(blockId);
    // The index comes from the block layouts, so these must be loaded before the gallery is
    // constructed.
    const auto id = layouts.getParameterIndex(type, symbol);
    auto* t = effects.findEffectType(type);
    // The first definition for a block type creates its entry; later ones add to the same entry.
    if (t == nullptr)
        t = effects.addEffectType(type);
    auto* d = t->addParameter((int16_t) id);
    // The kind sits above the low four bits: kind 1 gives flags 16, kind 0 gives 0.
    d->flags = kind << 4;
    d->minimum = minimum;
    d->maximum = maximum;
    d->displayScale = scale;
    d->valueLabels = labels;
}

void FactoryGallery::add(juce::OwnedArray<QVSEffectParam>& into, std::unique_ptr<QVSEffectParam> widget)
{
    // Lets callers pass a createControl result straight in, even when nothing was made.
    if (widget == nullptr)
        return;
    auto* component = componentOf(widget.get());
    addAndMakeVisible(component);
    // The array becomes the owner; the component tree only refers to the widget.
    into.add(widget.release());
}

void FactoryGallery::addDelayPage(int top)
{
    const auto* layout = layouts.findLayout(BLOCKTYPE_DELAY);
    const auto* variant = layout != nullptr ? layout->variants[0] : nullptr;
    const auto* page = variant != nullptr ? variant->pages[0] : nullptr;
    // Set before the early return, so without a page the next band still gets a start: top 16
    // gives bottom 16, and the drop-downs begin at 32.
    pageArea = {0, top, width, 0};
    if (page == nullptr)
        return;
    for (auto* control : page->parameterControls)
        add(pageWidgets, createControl((int16_t) delayBlock, control, &pageLayout, false));
    for (auto* control : page->mixerControls)
        add(pageWidgets, createControl((int16_t) delayBlock, control, &pageLayout, true));
    // The zero-height start rectangle counts as empty, so the first union replaces it and pageArea
    // ends as the tight bounds of the widgets.
    for (auto* w : pageWidgets)
        pageArea = pageArea.getUnion(componentOf(w)->getBounds());
}

int FactoryGallery::addDropDowns(int top)
{
    titles.add({"Drop-downs of the four field sizes: small, normal, large, huge", top});
    const int types[] = {dropDownSmall, dropDown, dropDownLarge, dropDownHuge};
    const char* names[] = {"Mode", "Type", "Tempo", "Type"};
    const char* symbols[] = {"DELAY_BYPASSMODE", "DELAY_TYPE", "DELAY_TEMPO", "DELAY_TYPE"};
    int x = margin, bottom = top;
    for (int i = 0; i < 4; ++i)
    {
        EditorControl c;
        c.name = names[i];
        c.controlType = types[i];
        c.labelStyle = 1;
        c.parameter = {true, (int16_t) layouts.getParameterIndex(BLOCKTYPE_DELAY, symbols[i])};
        c.exactPosition = {true, x, top + titleHeight};
        auto widget = createControl((int16_t) delayBlock, &c, nullptr, false);
        if (auto* component = componentOf(widget.get()))
        {
            // Bounds are read before the widget is moved away. Each field starts 16 pixels right
            // of the previous one, whatever its width.
            x = component->getRight() + margin;
            bottom = juce::jmax(bottom, component->getBottom());
        }
        add(dropDowns, std::move(widget));
    }
    return bottom + margin;
}

void FactoryGallery::addRouting(int top)
{
    titles.add({"Routing: slot 2 parallel to slot 1, the FX loop after slot 4; loop return; switch captions", top});
    // The routing is stored before the graphic below is given this model to read.
    effects.setLayoutValue({0, 0, 0, 4});
    effects.setLayoutValue({0, 0, 2, 1});
    effects.setLayoutValue({0, 0, 3, 0});

    EditorControl graphic;
    graphic.controlType = fxConfigGraphic;
    graphic.exactPosition = {true, margin, top + titleHeight};
    auto config = createControl((int16_t) layoutBlock, &graphic, nullptr, false);
    // It reads the layout from the gallery's model, not the program's.
    if (auto* routingGraphic = dynamic_cast<FxConfigGraphic*>(config.get()))
        routingGraphic->setEffectManager(&effects);
    // Taken before config is moved from. Without a graphic, the loop is placed from the left
    // margin instead.
    const int right = componentOf(config.get()) != nullptr ? componentOf(config.get())->getRight() : margin;
    add(routing, std::move(config));

    EditorControl loop;
    loop.controlType = fxLoopGraphic;
    if (auto widget = createControl((int16_t) layoutBlock, &loop, nullptr, false))
    {
        // As the page builder places it: nine rows, the return entering row 4.
        auto* g = dynamic_cast<FxLoopGraphic*>(widget.get());
        g->setPositionCount(9);
        g->setLine({4, 8}, {60, 160});
        // The captions' x repeats this width of 72, so change both together: with right at 200,
        // the loop spans 216 to 288 and the captions start at 304.
        g->setBounds(right + margin, top + titleHeight, 72, 176);
        g->setValue(4, 0, {});
        add(routing, std::move(widget));
    }

    EditorControl captions;
    captions.controlType = configLabel;
    captions.exactPosition = {true, right + margin + 72 + margin, top + titleHeight + 8};
    add(routing, createControl((int16_t) layoutBlock, &captions, nullptr, false));
}

void FactoryGallery::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(ground));
    g.setColour(juce::Colour(titleColour));
    g.setFont(ControlManager::fontOf(&skin, "_s.stf").withHeight(11.0f));
    for (const auto& t : titles)
        g.drawText(t.text, margin, t.y, width - 2 * margin, 14, juce::Justification::centredLeft, false);
}
