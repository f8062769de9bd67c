#pragma once

#include "model/Kr5EffectManager.h"
#include "skin/Kr5ControlManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSMeterComponent.h"
#include "widgets/QVSPaginationComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/QVSWindowSplitter.h"

// A control drawn straight from its style record, for the kinds whose
// widgets come later: where the record puts each picture and caption.
class RecordView : public juce::Component
{
public:
    struct Picture
    {
        juce::Image image;
        juce::Rectangle<int> area;
        // Part of the image to draw; empty for all of it.
        juce::Rectangle<int> source;
    };
    struct Text
    {
        juce::String text;
        juce::Rectangle<int> area;
        juce::Font font;
        juce::Colour colour;
        int justification;
    };

    RecordView(const juce::String& name, juce::Rectangle<int> bounds) : juce::Component(name) { setBounds(bounds); }

    void addPicture(const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<int> source = {})
    {
        if (image.isValid())
            pictures.add({image, area, source});
    }
    // At the image's own size.
    void addPictureAt(const juce::Image& image, juce::Point<int> at)
    {
        addPicture(image, image.getBounds().withPosition(at));
    }
    void addText(const juce::String& text, juce::Rectangle<int> area, const juce::Font& font, juce::uint32 colour,
                 int justification)
    {
        texts.add({text, area, font, juce::Colour(colour), justification});
    }

    void paint(juce::Graphics& g) override
    {
        for (const auto& p : pictures)
        {
            const auto source = p.source.isEmpty() ? p.image.getBounds() : p.source;
            g.drawImage(p.image, p.area.getX(), p.area.getY(), p.area.getWidth(), p.area.getHeight(), source.getX(),
                        source.getY(), source.getWidth(), source.getHeight());
        }
        for (const auto& t : texts)
        {
            g.setColour(t.colour);
            g.setFont(t.font);
            g.drawFittedText(t.text, t.area, juce::Justification(t.justification), 1, 1.0f);
        }
    }

    juce::Array<Picture> pictures;
    juce::Array<Text> texts;
};

// Every control the style sheet builds, on one page, from a loaded skin: what
// a person looks at to judge the theme, and what the gallery test probes.
class ControlGallery : public juce::Component
{
public:
    ControlGallery(SkinManager& skin, const Kr5ControlManager& styles);
    ~ControlGallery() override;

    // The program's own skin from the embedded archive.
    static juce::Result loadBuiltInSkin(SkinManager& skin);

    void paint(juce::Graphics&) override;

    juce::OwnedArray<DropDownLargeList> dropDowns; // row by label position 0..4, sizes 0..3 in each
    juce::OwnedArray<QVSToggleButton> switches;    // off then on: rocker, relay, configuration, slide, X/Y
    juce::OwnedArray<RecordView> records;          // knob, slider, meter, push button off and on, tab row
    std::unique_ptr<juce::ImageComponent> divider;
    std::unique_ptr<QVSPaintedButton> paintedButton;
    std::unique_ptr<QVSCheckBox> checkBox;
    std::unique_ptr<QVSWindowSplitter> splitter;
    std::unique_ptr<FxConfigGraphic> routing;
    // Working widgets: a knob at each end of its travel, a half-full meter,
    // a lit and a dark lamp, a pager on page 3 of 9.
    std::unique_ptr<QVSRotaryKnob> knobLow, knobHigh;
    std::unique_ptr<QVSMeterComponent> meter;
    std::unique_ptr<RecordView> leds;
    std::unique_ptr<QVSPaginationComponent> pager;

    static constexpr int width = 1024;

private:
    struct Title
    {
        juce::String text;
        juce::Point<int> at;
    };

    void addDropDowns(const Kr5ControlManager&);
    void addSwitches(const Kr5ControlManager&);
    void addRecords(const Kr5ControlManager&);
    void addBuilt(SkinManager&, const Kr5ControlManager&);
    void addWidgets(const Kr5ControlManager&);
    int title(const juce::String& text, int y);

    SkinManager& skin;
    Kr5EffectManager layout;
    std::unique_ptr<juce::XmlElement> pagerElement;
    juce::Array<Title> titles;
    int bottom = 0;
};
