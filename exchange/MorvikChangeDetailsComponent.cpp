#include "exchange/MorvikChangeDetailsComponent.h"

#include "exchange/ExchangeProtocol.h"
#include "skin/SkinDocument.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/MenuLayer.h"
#include "widgets/SkinWidgetBuilder.h"

juce::String scratchpadCaption(int number)
{
    return "Scratchpad " + juce::String(number) + " " + juce::String::charToString((juce::juce_wchar) 214);
}

namespace
{
// Moves a built widget into the member its name picks; the table made it of
// that member's type.
template <class Widget, size_t N>
Widget* keepIn(const std::pair<const char*, std::unique_ptr<Widget>*> (&slots)[N], const juce::String& name,
               std::unique_ptr<juce::Component>& built)
{
    for (auto& [n, slot] : slots)
        if (name == n)
        {
            slot->reset(static_cast<Widget*>(built.release()));
            return slot->get();
        }
    return nullptr;
}
} // namespace

MorvikChangeDetailsComponent::MorvikChangeDetailsComponent(const SkinManager* skin) : skinManager(skin) {}

MorvikChangeDetailsComponent::~MorvikChangeDetailsComponent() = default;

void MorvikChangeDetailsComponent::buildFromSkin(const SkinSection& section, SkinReport& report)
{
    if (skinManager == nullptr)
        return;
    using K = WidgetKind;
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
    const std::pair<const char*, std::unique_ptr<QVSPaintedButton>*> buttons[] = {
        {"btnPreviousPreset", &btnPreviousPreset}, {"btnNextPreset", &btnNextPreset},
        {"btnAuditionTo", &btnAuditionTo},         {"btnAudition", &btnAudition},
        {"btnSaveToDisk", &btnSaveToDisk},         {"btnSaveToDevice", &btnSaveToDevice}};
    const std::pair<const char*, std::unique_ptr<QVSLabelComponent>*> labels[] = {
        {"labelSelectedItemIndex", &labelSelectedItemIndex},
        {"labelAuditionTo", &labelAuditionTo},
        {"labelName", &labelName},
        {"labelAuthor", &labelAuthor},
        {"labelArtist", &labelArtist},
        {"labelSong", &labelSong},
        {"labelInstrument", &labelInstrument}};
    const SkinWidgetBuilder builder(*skinManager);
    for (const auto& spec : section.bind(widgetTable, report))
    {
        const auto& name = spec.name;
        const auto a = spec.attributes();
        auto built = builder.build(spec, {});
        juce::Component* made = nullptr;
        if (spec.kind == K::paintedButton)
        {
            auto* button = keepIn(buttons, name, built);
            button->setEventCallback([this, button](QVSEffectParam::Event event) { buttonEvent(button, event); });
            made = button;
            if (button == btnAuditionTo.get())
                setScratchpadCaption(1);
        }
        else if (spec.kind == K::label)
            made = keepIn(labels, name, built);
        else if (spec.kind == K::checkBox)
        {
            autoAuditionCheckbox.reset(static_cast<QVSCheckBox*>(built.release()));
            autoAuditionCheckbox->setButtonText(a.text("text"));
            made = autoAuditionCheckbox.get();
        }
        else if (spec.kind == K::textEditor)
        {
            descriptionText.reset(static_cast<juce::TextEditor*>(built.release()));
            descriptionText->setScrollBarThickness(a.integer("scrollbarThickness"));
            descriptionText->setReadOnly(true);
            descriptionText->setMultiLine(true, true);
            descriptionText->setCaretVisible(false);
            made = descriptionText.get();
        }
        else
        {
            auto& rect = name == "detailsDividerRect" ? dividerRect : name == "detailsTopRect" ? topRect : bottomRect;
            auto& colour = name == "detailsDividerRect" ? dividerColour
                           : name == "detailsTopRect"   ? topColour
                                                        : bottomColour;
            rect = a.rectangle("bounds");
            if (a.has("color"))
                colour = a.colour("color");
            if (&rect == &bottomRect)
            {
                cornerSize = (float) a.decimal("cornerSize");
                outlineThickness = (float) a.decimal("outlineThickness");
            }
        }
        if (made != nullptr)
        {
            addAndMakeVisible(*made);
            if (auto* resizable = dynamic_cast<QVSResizableComponent*>(made))
                resizable->setDesignBounds(made->getBounds());
        }
    }
}

void MorvikChangeDetailsComponent::measureDescriptionMargin()
{
    descriptionMargin = bottomRect.getHeight() - (descriptionText != nullptr ? descriptionText->getBottom() : 0);
}

void MorvikChangeDetailsComponent::showResult(const ExchangeResult* item, int tab)
{
    if (item == nullptr || (tab != 0 && tab != 1))
        return;
    auto put = [](std::unique_ptr<QVSLabelComponent>& label, const juce::String& text)
    {
        if (label != nullptr)
            label->setText(text, juce::dontSendNotification);
    };
    auto yesNo = [](bool b) { return juce::String(b ? "Y" : "N"); };
    put(labelName, item->name);
    put(labelAuthor, "Author: " + item->author);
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
    for (auto* c = static_cast<juce::Component*>(this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;
    if (button == nullptr || event != QVSEffectParam::eventClicked)
        return;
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
    for (int n = 1; n <= scratchpadCount; ++n)
        menu.addItem(n, "Scratchpad " + juce::String(n));
    const auto picked =
        menuLayer().showModally(menu, juce::PopupMenu::Options().withTargetComponent(btnAuditionTo.get()));
    if (picked > 0)
    {
        setScratchpadCaption(picked);
        scratchpadIndex = (int16_t) (picked - 1);
    }
}

void MorvikChangeDetailsComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(topColour));
    g.fillRect(topRect);
    g.setColour(juce::Colour(bottomColour));
    g.drawRoundedRectangle(bottomRect.toFloat(), cornerSize, outlineThickness);
    g.fillRoundedRectangle(bottomRect.toFloat(), cornerSize);
    g.setColour(juce::Colour(dividerColour));
    g.fillRect(dividerRect);
}
