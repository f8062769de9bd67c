/*
 * Builds and runs a panel that shows one exchange result and offers buttons for acting on it.
 * buildFromSkin binds a skin section to a table of names and kinds; the finishers from
 * skinFinishers then move each built widget into its member, or store a painted area's rectangle
 * and colour. A skin may leave widgets out, so code that uses a child tests it for null first.
 * Clicks pass through buttonEvent, which posts an event to the callback. The scratchpad button is
 * the exception: it opens a menu and changes the panel's own caption and index.
 */
#include "exchange/MorvikChangeDetailsComponent.h"

#include "exchange/ExchangeProtocol.h"
#include "skin/SkinDocument.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/MenuLayer.h"
#include "widgets/BuiltWidget.h"
#include "widgets/SkinWidgetBuilder.h"

juce::String scratchpadCaption(int number)
{
    // The mark is appended as a character code, so it does not depend on the source file's
    // encoding. For 2 the text is "Scratchpad 2 " followed by character 214.
    return "Scratchpad " + juce::String(number) + " " + juce::String::charToString((juce::juce_wchar) 214);
}

namespace
{
// Keeps a finishing step's widget type out of deduction, so a lambda serves.
template <class T> struct Named
{
    using type = T;
};

// Keeps what the skin built in its member and shows it on the panel, after
// then has finished it; the table's kind made it of the member's type.
template <class Widget>
WidgetFinisher keptIn(juce::Component& panel, const char* name, std::unique_ptr<Widget>& slot,
                      std::function<void(typename Named<Widget>::type&, const WidgetAttributes&)> then = {})
{
    // The finisher refers to the panel and the slot without owning them, so it must not be run
    // after the panel is gone; then is copied in.
    return {name,
            [&panel, &slot, then](const WidgetSpec& spec,
                                  std::unique_ptr<juce::Component> built) -> std::unique_ptr<juce::Component>
            {
                // The slot takes the widget before then runs, because a finishing step may reach
                // it through the member. Assigning also destroys an earlier child of the same
                // name, and a JUCE component leaves its parent when destroyed.
                slot = builtAs<Widget>(std::move(built));
                if (slot == nullptr)
                    return nullptr;
                if (then)
                    then(*slot, spec.attributes());
                panel.addAndMakeVisible(*slot);
                // The cast asks the object, not the member's type, so a text editor held as plain
                // juce::TextEditor still gets its design bounds if its real class is resizable.
                if (auto* resizable = dynamic_cast<QVSResizableComponent*>(slot.get()))
                    resizable->setDesignBounds(slot->getBounds());
                // The slot owns the widget now, so there is nothing to hand back to the builder.
                return nullptr;
            }};
}

// A painted area of the panel: where it is, and its colour when the skin
// gives one.
WidgetFinisher paintedArea(const char* name, juce::Rectangle<int>& rect, juce::uint32& colour,
                           std::function<void(const WidgetAttributes&)> more = {})
{
    return {name,
            [&rect, &colour, more](const WidgetSpec& spec,
                                   std::unique_ptr<juce::Component>) -> std::unique_ptr<juce::Component>
            {
                const auto a = spec.attributes();
                rect = a.rectangle("bounds");
                // Without a colour in the skin the member keeps what it had, which is opaque grey
                // at first; the rectangle is overwritten either way.
                if (a.has("color"))
                    colour = a.colour("color");
                if (more)
                    more(a);
                return nullptr;
            }};
}
} // namespace

MorvikChangeDetailsComponent::MorvikChangeDetailsComponent(const SkinManager* skin) : skinManager(skin) {}

MorvikChangeDetailsComponent::~MorvikChangeDetailsComponent() = default;

void MorvikChangeDetailsComponent::buildFromSkin(const SkinSection& section, SkinReport& report)
{
    // The builder below takes the manager by reference, so without one the panel stays without
    // children.
    if (skinManager == nullptr)
        return;
    using K = WidgetKind;
    // Built at the first call and shared by later ones. The last three names are areas paint draws
    // itself, so their kind is none and their finishers ignore the component passed in.
    static const std::vector<WidgetDefault> widgetTable{
        {"btnPreviousPreset", K::paintedButton},
        {"btnNextPreset", K::paintedButton},
        {"btnAuditionTo", K::paintedButton},
        {"btnAudition", K::paintedButton},
        {"btnSaveToDisk", K::paintedButton},
        {"btnSaveToDevice", K::paintedButton},
        {"labelSelectedItemIndex", K::label},
        {"labelAuditionTo", K::label},
        {"labelName", K::label},
        {"labelAuthor", K::label},
        {"labelArtist", K::label},
        {"labelSong", K::label},
        {"labelInstrument", K::label},
        {"autoAuditionCheckbox", K::checkBox},
        {"descriptionText", K::textEditor},
        {"detailsDividerRect", K::none},
        {"detailsTopRect", K::none},
        {"detailsBottomRect", K::none},
    };
    // Every widget lands in its member, so nothing is left to keep.
    SkinWidgetBuilder(*skinManager).buildEach(section.bind(widgetTable, report), {}, skinFinishers(), {});
}

std::vector<WidgetFinisher> MorvikChangeDetailsComponent::skinFinishers()
{
    // The buttons share one handler; each callback carries its own button's address, by which
    // buttonEvent tells them apart.
    const auto button = [this](QVSPaintedButton& b, const WidgetAttributes&)
    { b.setEventCallback([this, &b](QVSEffectParam::Event event) { buttonEvent(&b, event); }); };
    auto& panel = *this;
    return {
        keptIn(panel, "btnPreviousPreset", btnPreviousPreset, button),
        keptIn(panel, "btnNextPreset", btnNextPreset, button),
        keptIn(panel, "btnAuditionTo", btnAuditionTo,
               [this, button](QVSPaintedButton& b, const WidgetAttributes& a)
               {
                   button(b, a);
                   // Caption 1 goes with the initial scratchpadIndex of 0.
                   setScratchpadCaption(1);
               }),
        keptIn(panel, "btnAudition", btnAudition, button),
        keptIn(panel, "btnSaveToDisk", btnSaveToDisk, button),
        keptIn(panel, "btnSaveToDevice", btnSaveToDevice, button),
        keptIn(panel, "labelSelectedItemIndex", labelSelectedItemIndex),
        keptIn(panel, "labelAuditionTo", labelAuditionTo),
        keptIn(panel, "labelName", labelName),
        keptIn(panel, "labelAuthor", labelAuthor),
        keptIn(panel, "labelArtist", labelArtist),
        keptIn(panel, "labelSong", labelSong),
        keptIn(panel, "labelInstrument", labelInstrument),
        keptIn(panel, "autoAuditionCheckbox", autoAuditionCheckbox,
               [](QVSCheckBox& box, const WidgetAttributes& a) { box.setButtonText(a.text("text")); }),
        keptIn(panel, "descriptionText", descriptionText,
               [](juce::TextEditor& text, const WidgetAttributes& a)
               {
                   text.setScrollBarThickness(a.integer("scrollbarThickness"));
                   text.setReadOnly(true);
                   // The second true turns on word wrap, so long lines break instead of running
                   // out of view.
                   text.setMultiLine(true, true);
                   text.setCaretVisible(false);
               }),
        paintedArea("detailsDividerRect", dividerRect, dividerColour),
        paintedArea("detailsTopRect", topRect, topColour),
        paintedArea("detailsBottomRect", bottomRect, bottomColour,
                    [this](const WidgetAttributes& a)
                    {
                        // Corner and outline are read for this area alone; the other two are
                        // filled as plain rectangles.
                        cornerSize = (float) a.decimal("cornerSize");
                        outlineThickness = (float) a.decimal("outlineThickness");
                    }),
    };
}

void MorvikChangeDetailsComponent::measureDescriptionMargin()
{
    // The height of bottomRect stands for the panel's bottom: a height of 200 and a description
    // ending at 180 give 20. Without a description the whole height is the margin.
    descriptionMargin = bottomRect.getHeight() - (descriptionText != nullptr ? descriptionText->getBottom() : 0);
}

void MorvikChangeDetailsComponent::showResult(const ExchangeResult* item, int tab)
{
    if (item == nullptr || (tab != 0 && tab != 1))
        return;
    // Skips a label the skin did not make, and sends no notification, since the user edited
    // nothing.
    auto put = [](std::unique_ptr<QVSLabelComponent>& label, const juce::String& text)
    {
        if (label != nullptr)
            label->setText(text, juce::dontSendNotification);
    };
    auto yesNo = [](bool b) { return juce::String(b ? "Y" : "N"); };
    put(labelName, item->name);
    put(labelAuthor, "Author: " + item->author);
    // The same three labels serve both tabs, so each branch must set all three, or a text of the
    // item shown before would stay.
    if (tab == 0)
    {
        put(labelArtist, "Band/Artist/Player: " + item->artist);
        put(labelSong, "Song: " + item->song);
        put(labelInstrument, "Instrument: " + item->instrument);
    }
    else
    {
        put(labelArtist, "Type: " + item->cabtype);
        put(labelSong, "Quillet: " + yesNo(item->quillet));
        put(labelInstrument, "Tonematch of a live amp/cab: " + yesNo(item->live));
    }
    if (descriptionText != nullptr)
        descriptionText->setText("Description: " + item->description, false);
}

void MorvikChangeDetailsComponent::clearDetails()
{
    // The loop takes addresses because a unique_ptr cannot be copied into the list. The position
    // and audition-to labels are not in it and keep their texts.
    for (auto* label : {&labelName, &labelAuthor, &labelArtist, &labelSong, &labelInstrument})
        if (*label != nullptr)
            (*label)->setText({}, juce::dontSendNotification);
    if (descriptionText != nullptr)
        descriptionText->setText({}, false);
}

void MorvikChangeDetailsComponent::setScratchpadCaption(int number)
{
    if (btnAuditionTo == nullptr)
        return;
    const auto caption = scratchpadCaption(number);
    // An unchanged caption costs no repaint. The index is not touched here; chooseScratchpad sets
    // it.
    if (caption != btnAuditionTo->getDisplayName())
    {
        btnAuditionTo->setLabelText(caption);
        btnAuditionTo->repaint();
    }
}

void MorvikChangeDetailsComponent::post(Event event)
{
    events.post(event);
}

void MorvikChangeDetailsComponent::buttonEvent(QVSPaintedButton* button, QVSEffectParam::Event event)
{
    // A click counts only while the panel and all its parents are enabled, so disabling the view
    // around it also blocks the scratchpad menu.
    for (auto* c = static_cast<juce::Component*>(this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;
    if (button == nullptr || event != QVSEffectParam::eventClicked)
        return;
    // Compared by address; a member the skin left null cannot match, because button was tested
    // above.
    if (button == btnPreviousPreset.get())
        post(eventPrevious);
    else if (button == btnNextPreset.get())
        post(eventNext);
    else if (button == btnAudition.get())
        post(eventAudition);
    else if (button == btnSaveToDisk.get())
        post(eventSaveToDisk);
    else if (button == btnSaveToDevice.get())
        post(eventSaveToUnit);
    else if (button == btnAuditionTo.get())
        chooseScratchpad();
}

void MorvikChangeDetailsComponent::chooseScratchpad()
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE returns 0 for a menu dismissed without a choice.
    for (int n = 1; n <= scratchpadCount; ++n)
        menu.addItem(n, "Scratchpad " + juce::String(n));
    const auto picked =
        menuLayer().showModally(menu, juce::PopupMenu::Options().withTargetComponent(btnAuditionTo.get()));
    if (picked > 0)
    {
        // The caption counts from 1 and the index from 0: picking 3 shows "Scratchpad 3" and
        // stores 2. No event is posted; the index waits for getScratchpadIndex.
        setScratchpadCaption(picked);
        scratchpadIndex = (int16_t) (picked - 1);
    }
}

void MorvikChangeDetailsComponent::paint(juce::Graphics& g)
{
    // The divider is painted last, so it stays on top where the areas overlap.
    g.setColour(juce::Colour(topColour));
    g.fillRect(topRect);
    g.setColour(juce::Colour(bottomColour));
    // The stroke is centred on the edge, so a thickness of 2 makes the filled area 1 pixel larger
    // on each side.
    g.drawRoundedRectangle(bottomRect.toFloat(), cornerSize, outlineThickness);
    g.fillRoundedRectangle(bottomRect.toFloat(), cornerSize);
    g.setColour(juce::Colour(dividerColour));
    g.fillRect(dividerRect);
}
