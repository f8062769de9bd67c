#include "exchange/MorvikChangeDetailsComponent.h"

#include "exchange/ExchangeProtocol.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/MenuLayer.h"
#include "widgets/SkinWidgetBuilder.h"

juce::String scratchpadCaption(int number)
{
    return "Scratchpad " + juce::String(number) + " " + juce::String::charToString((juce::juce_wchar) 214);
}

MorvikChangeDetailsComponent::MorvikChangeDetailsComponent(const SkinManager* skin) : skinManager(skin) {}

MorvikChangeDetailsComponent::~MorvikChangeDetailsComponent() = default;

void MorvikChangeDetailsComponent::buildFromSkin(const juce::XmlElement& section)
{
    if (skinManager == nullptr)
        return;
    const SkinWidgetBuilder builder(*skinManager);
    for (auto* entry : section.getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase("Widget"))
            continue;
        const auto name = entry->getStringAttribute("name");
        const WidgetAttributes a(*entry);

        std::unique_ptr<QVSPaintedButton>* button = nullptr;
        for (auto [n, slot] : {std::pair{"btnPreviousPreset", &btnPreviousPreset},
                               {"btnNextPreset", &btnNextPreset},
                               {"btnAuditionTo", &btnAuditionTo},
                               {"btnAudition", &btnAudition},
                               {"btnSaveToDisk", &btnSaveToDisk},
                               {"btnSaveToDevice", &btnSaveToDevice}})
            if (name == n)
                button = slot;
        std::unique_ptr<QVSLabelComponent>* label = nullptr;
        for (auto [n, slot] : {std::pair{"labelSelectedItemIndex", &labelSelectedItemIndex},
                               {"labelAuditionTo", &labelAuditionTo},
                               {"labelName", &labelName},
                               {"labelAuthor", &labelAuthor},
                               {"labelArtist", &labelArtist},
                               {"labelSong", &labelSong},
                               {"labelInstrument", &labelInstrument}})
            if (name == n)
                label = slot;

        juce::Component* made = nullptr;
        if (button != nullptr)
        {
            if ((*button = builder.createPaintedButton(entry)) != nullptr)
            {
                (*button)->setEventCallback([this, b = button->get()](QVSEffectParam::Event event)
                                            { buttonEvent(b, event); });
                made = button->get();
                if (button == &btnAuditionTo)
                    setScratchpadCaption(1);
            }
        }
        else if (label != nullptr)
        {
            LabelStyle style;
            QVSLabelComponent::readStyle(skinManager, entry, style);
            *label = QVSLabelComponent::create(style);
            made = label->get();
        }
        else if (name == "autoAuditionCheckbox")
        {
            if ((autoAuditionCheckbox = builder.createCheckBox(entry)) != nullptr)
            {
                autoAuditionCheckbox->setButtonText(entry->getStringAttribute("text"));
                made = autoAuditionCheckbox.get();
            }
        }
        else if (name == "descriptionText")
        {
            if ((descriptionText = builder.createTextEditor(entry, name)) != nullptr)
            {
                descriptionText->setScrollBarThickness(a.integer("scrollbarThickness"));
                descriptionText->setReadOnly(true);
                descriptionText->setMultiLine(true, true);
                descriptionText->setCaretVisible(false);
                made = descriptionText.get();
            }
        }
        else if (name == "detailsDividerRect" || name == "detailsTopRect" || name == "detailsBottomRect")
        {
            auto& rect = name == "detailsDividerRect" ? dividerRect : name == "detailsTopRect" ? topRect : bottomRect;
            auto& colour = name == "detailsDividerRect" ? dividerColour
                           : name == "detailsTopRect"   ? topColour
                                                        : bottomColour;
            rect = a.rectangle("bounds");
            if (entry->getStringAttribute("color").isNotEmpty())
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
            made->setBounds(made->getBounds());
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
