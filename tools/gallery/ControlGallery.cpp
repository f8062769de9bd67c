/*
 * Fills one page with sample controls in the styles of a skin, grouped in titled sections. The
 * constructor runs the add functions one after another: each starts at the shared bottom, places
 * its controls from left to right and writes the next free y back to bottom. The page gets its
 * height from that last value. Some samples are working widgets, others are RecordViews put
 * together from the pictures, rectangles and fonts of a style. paint adds the ground and the
 * titles collected on the way.
 */
#include "ControlGallery.h"

#include "Kr5Resources.h"
#include "SkinCheck.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "widgets/ControlFactory.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
constexpr int margin = 16;
constexpr int gap = 16;
constexpr juce::uint32 ground = 0xFF202226;
constexpr juce::uint32 titleColour = 0xFF6B7079;

juce::Font fontOf(const SkinManager& skin, const juce::String& name, float size)
{
    // Keeps the height in the range juce::Font accepts; a style with size 0 gets 0.1 instead of an
    // invalid font.
    return ControlManager::fontOf(&skin, name).withHeight(juce::jlimit(0.1f, 10000.0f, size));
}

// The knob and the slider share their caption and readout fields.
template <typename Style>
void addCaptionAndReadout(const SkinManager& skin, RecordView& view, const Style& style, const juce::String& caption,
                          const juce::String& value)
{
    view.addText(caption, style.labelTextRect, fontOf(skin, style.labelFont, style.labelFontSize), style.labelFontColor,
                 style.labelTextJustify);
    // fieldTextRect is relative to the readout field, so the field's position is added: a field at
    // (10, 60) with text at (2, 1) puts the text at (12, 61). The label's rectangle above is used
    // as it is.
    view.addText(value, style.fieldTextRect + style.fieldBounds.getPosition(),
                 fontOf(skin, style.fieldFont, style.fieldFontSize), style.fieldFontColor, style.fieldTextJustify);
}

std::unique_ptr<juce::XmlElement> element(const juce::String& attributes)
{
    // The attributes are pasted in unescaped, so callers must pass well-formed, quoted text;
    // parseXML returns null if it cannot parse the result. The caller owns the element.
    return juce::parseXML("<Widget " + attributes + "/>");
}
} // namespace

juce::Result ControlGallery::loadBuiltInSkin(SkinManager& skinManager)
{
    // false: the stream reads the resource in place without copying, as that data stays for the
    // whole run. true: the archive deletes the stream.
    juce::ZipFile archive(
        new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
        true);
    const auto* entry = archive.getEntry(ArchiveEntries::skin);
    // A missing entry and a stream that cannot be opened both end up as null, so one check covers
    // them. Declared after archive, the stream is destroyed before the archive it came from.
    std::unique_ptr<juce::InputStream> in(entry != nullptr ? archive.createStreamForEntry(*entry) : nullptr);
    if (in == nullptr)
        return juce::Result::fail("the archive has no skin");
    juce::MemoryBlock text;
    in->readIntoMemoryBlock(text);
    // archive ends with this function, so the skin manager can use it during the call but must not
    // keep a reference to it.
    return skinManager.loadSkin(text, archive);
}

ControlGallery::ControlGallery(SkinManager& skinManager, const Kr5ControlManager& styles) : skin(skinManager)
{
    // Promises that paint covers the whole area, which its fillAll does; nothing behind the
    // gallery is then drawn.
    setOpaque(true);
    bottom = margin;
    addWidgets(styles);
    addDropDowns(styles);
    addSwitches(styles);
    addRecords(styles);
    addBuilt(skinManager, styles);
    // Has to come last, as the height is known only once the sections have moved bottom down.
    setSize(width, bottom + margin);
}

ControlGallery::~ControlGallery() = default;

// Stores the title for paint instead of creating a label, and returns the y for the section's
// controls: the title's box is 14 px high, so 20 leaves 6 px below it.
int ControlGallery::title(const juce::String& text, int y)
{
    titles.add({text, {margin, y}});
    return y + 20;
}

void ControlGallery::addDropDowns(const Kr5ControlManager& styles)
{
    // Both arrays are indexed by size, so each needs an entry for every one of the four field
    // sizes.
    const char* captions[] = {"Mode", "Drive Type", "Reverb Type", "Amp Model"};
    const char* values[] = {"On", "Normal", "Plate Large", "Deluxe Verb Normal, bright switch on"};
    int y = title("Drop-downs: each field size (left to right) at each caption position (top to bottom)", bottom);
    for (int position = 0; position < 5; ++position)
    {
        // Position 1 also shows the modifier button, position 3 the plus button.
        const int mode = position == 1 ? 1 : position == 3 ? 2 : 0;
        // Restarted for each row. The row is as high as its tallest control, and if the factory
        // returned none, only the gap is added.
        int x = margin, rowHeight = 0;
        for (int size = 0; size < 4; ++size)
        {
            auto d = ControlFactory::createParamDropDown(styles, size, mode, position, captions[size]);
            if (d == nullptr)
                continue;
            d->setItems({}, {values[size]}, {1}, {false}, 0);
            if (position == 4)
            {
                // As a page gives it: the caption column as wide as its text needs.
                d->look().labelWidth = 80;
                // Must run before the width and height are read below, so that the next position
                // takes account of the new caption column.
                d->updateLayout();
            }
            d->setTopLeftPosition(x, y);
            x += d->getWidth() + gap;
            rowHeight = juce::jmax(rowHeight, d->getHeight());
            // Ownership moves to dropDowns; add hands the pointer back so the control can be
            // shown.
            addAndMakeVisible(*dropDowns.add(d.release()));
        }
        y += rowHeight + gap;
    }
    // y already includes the gap after the last row, so the next title can start right here.
    bottom = y;
}

void ControlGallery::addWidgets(const Kr5ControlManager& styles)
{
    int y = title("Knob at each end of its travel, meter half full, lamp lit and dark, pager on page 3 of 9", bottom);
    int x = margin, rowHeight = 0;
    // Shared by the widgets below. It captures x and rowHeight by reference, so each call moves
    // the next position on: a 60 px wide control at x 16 puts its neighbour at 16 + 60 + 16 = 92.
    // A control needs its final size before it is passed in.
    auto place = [&](juce::Component& c)
    {
        c.setTopLeftPosition(x, y);
        x += c.getWidth() + gap;
        rowHeight = juce::jmax(rowHeight, c.getHeight());
        addAndMakeVisible(c);
    };

    // Holds pointers to the members, so one loop can create both knobs and the gallery still owns
    // them.
    const std::tuple<std::unique_ptr<QVSRotaryKnob>*, const char*, unsigned, const char*> knobs[] = {
        {&knobLow, "Gain", 0u, "0.0 dB"}, {&knobHigh, "Level", 127u, "10.0 dB"}};
    for (const auto& [knob, caption, position, text] : knobs)
    {
        *knob = std::make_unique<QVSRotaryKnob>(styles.getKnobStyle(), &skin);
        (*knob)->setDisplayName(caption);
        (*knob)->refresh();
        (*knob)->setValue(0, position, text);
        place(**knob);
    }

    const auto& m = styles.getMeterStyle();
    meter = std::make_unique<QVSMeterComponent>();
    // Takes only the size from the style; the position comes from place.
    meter->setSize(m.controlBounds.getWidth(), m.controlBounds.getHeight());
    meter->look().backgroundImage = m.imageOff;
    meter->look().fillImage = m.imageOn;
    meter->look().imageX = m.imagePositionX;
    meter->look().imageY = m.imagePositionY;
    meter->setFillDirection(QVSMeterComponent::bottomToTop);
    // Changes the maximum only, by passing the current minimum back in. With a minimum of 0, the
    // value 50 set below is halfway.
    meter->setRange(meter->getMinimum(), 100.0f);
    meter->rangeChanged();
    meter->setValue(50, 64, {});
    place(*meter);

    // With 12 px lamps, the first takes 0 to 12 and the second 24 to 36, which fills the 36 px
    // width.
    leds = std::make_unique<RecordView>("leds", juce::Rectangle<int>(36, 12));
    const auto lamp = [](bool lit) { return SkinValues::toImage(lit ? "cc_led_on.png" : "cc_led_off.png"); };
    leds->addPictureAt(lamp(true), {0, 0});
    leds->addPictureAt(lamp(false), {24, 0});
    place(*leds);

    // The arrows and the first page button sit where the skin puts them; the
    // pager packs the other page buttons and the forward arrows after them.
    juce::String xml = "<PaginationWidget bounds=\"0,0,320,22\" pixelBufferBtnBounds=\"2\" pixelBufferDivider=\"4\""
                       " pixelBufferBtnNext=\"6\" pixelBufferBtnLast=\"2\">";
    // Appends one button to the XML text, so it must be called before the closing tag is written.
    // text goes in as it is, which is why the arrow captions arrive already escaped.
    const auto button = [&xml](const juce::String& name, int x, int width, const juce::String& text)
    {
        xml << "<Widget name=\"" << name << "\" bounds=\"" << x << ",0," << width << ",22\" labelText=\"" << text
            << "\" buttonCornerSize=\"3\" borderThickness=\"1\" borderNormalColor=\"FF3B3F46\""
               " fillNormalColor1=\"FF2A2D32\" fillOverColor1=\"FF33373D\" fillDownColor1=\"FF131417\""
               " labelNormalColor=\"FFE8E9EB\" labelFont=\"_s.stf\" labelFontSecondary=\"_sb.stf\""
               " labelFontSize=\"12\"/>";
    };
    button("btnFirst", 0, 26, "&lt;&lt;");
    button("btnPrev", 28, 22, "&lt;");
    xml << "<Widget name=\"labelDivider1\" bounds=\"56,2,1,18\" backgroundColor=\"FF3B3F46\"/>";
    for (int i = 1; i <= 5; ++i)
        button("btn" + juce::String(i), i == 1 ? 63 : 0, 22, juce::String(i));
    button("btnNext", 0, 22, "&gt;");
    button("btnLast", 0, 26, "&gt;&gt;");
    xml << "</PaginationWidget>";
    // Kept as a member because the pager is given a bare pointer to it; a local element would be
    // gone when this function returns.
    pagerElement = juce::parseXML(xml);
    pager = std::make_unique<QVSPaginationComponent>(&skin, pagerElement.get());
    pager->setBounds(pager->getSkinBounds());
    // These numbers belong together: 90 results at 10 per page make the 9 pages set below. Change
    // one and the others must follow.
    pager->setTotalResults(90);
    pager->setItemsPerPage(10);
    pager->setPageCount(9);
    pager->setCurrentPage(3);
    // The buttons are refreshed after the counts and the current page are set, and before place
    // reads the pager's size.
    pager->updatePageButtons();
    pager->layoutButtons();
    pager->updateArrowButtons();
    place(*pager);

    bottom = y + rowHeight + gap;
}

void ControlGallery::addSwitches(const Kr5ControlManager& styles)
{
    int y = title("Switches, off and on: rocker (with a modifier attached), relay, configuration, slide, X/Y", bottom);
    int x = margin, rowHeight = 0;
    // Takes over the switch and passes it on to switches. A null from the factory is skipped
    // without leaving a gap. The state is set before the size is read.
    auto place = [&](std::unique_ptr<QVSToggleButton> toggle, bool on)
    {
        if (toggle == nullptr)
            return;
        toggle->setOn(on);
        toggle->setTopLeftPosition(x, y);
        x += toggle->getWidth() + gap;
        rowHeight = juce::jmax(rowHeight, toggle->getHeight());
        addAndMakeVisible(*switches.add(toggle.release()));
    };
    // Pointers into styles, not copies: the loop below recognises the rocker by comparing
    // addresses, which a copied style would never match.
    const std::pair<const ToggleStyle*, const char*> twoLine[] = {{&styles.getToggleStyle(), "Boost"},
                                                                  {&styles.getRelayToggleStyle(), "Relay 1"},
                                                                  {&styles.getConfigToggleStyle(), "Routing"},
                                                                  {&styles.getToggleSingleLineStyle(), "Tempo sync"}};
    for (const auto& [style, caption] : twoLine)
        for (bool on : {false, true})
        {
            auto toggle =
                ControlFactory::createToggleButton(styles, style == &styles.getToggleStyle(), caption, *style);
            // on serves as the modifier flag too, so the rocker appears once off without a
            // modifier and once on with one.
            if (toggle != nullptr && style == &styles.getToggleStyle())
                toggle->setModifierAttached(on);
            // Moves the switch away; toggle is null after this line.
            place(std::move(toggle), on);
        }
    for (bool on : {false, true})
        place(ControlFactory::createSingleLineToggle(styles, styles.getXyToggleStyle()), on);
    bottom = y + rowHeight + gap;
}

void ControlGallery::addRecords(const Kr5ControlManager& styles)
{
    int y = title("Knob, slider, meter, push button off and on, page tabs", bottom);
    int x = margin, rowHeight = 0;
    // Works like place in addSwitches but without a null test, since the views passed to it are
    // made with make_unique.
    auto place = [&](std::unique_ptr<RecordView> view)
    {
        view->setTopLeftPosition(x, y);
        x += view->getWidth() + gap;
        rowHeight = juce::jmax(rowHeight, view->getHeight());
        addAndMakeVisible(*records.add(view.release()));
    };

    const auto& k = styles.getKnobStyle();
    auto knob = std::make_unique<RecordView>("knob", k.controlBounds);
    knob->addPicture(k.background, k.backgroundRect);
    knob->addPicture(k.backgroundModifierOn, k.modifierRect);
    knob->addPicture(k.knobBase, k.knobBaseRect);
    knob->addPicture(k.knobTop, k.knobTopRect);
    knob->addPicture(k.globalMixImageUp, k.globalMixRect);
    knob->addPicture(k.fieldBackground, k.fieldBounds);
    addCaptionAndReadout(skin, *knob, k, "Gain", "5.00");
    place(std::move(knob));

    const auto& s = styles.getSliderStyle();
    auto slider = std::make_unique<RecordView>("slider", s.controlBounds);
    slider->addPictureAt(s.backgroundModifier, {s.positionBackgroundX, s.positionBackgroundY});
    // 30 % of the way from the minimum: 10 to 110 gives 10 + 100 * 3 / 10 = 40. Multiplying first
    // matters, as 3 / 10 alone is 0 in integers. A reversed range works too: 110 to 10 gives 80.
    const int travel = s.knobMinPosition + (s.knobMaxPosition - s.knobMinPosition) * 3 / 10;
    slider->addPictureAt(s.knob, {s.knobX, s.vertical ? travel : s.knobY});
    slider->addPicture(s.fieldBackground, s.fieldBounds);
    addCaptionAndReadout(skin, *slider, s, "Bass", "+3.5");
    place(std::move(slider));

    const auto& m = styles.getMeterStyle();
    auto meter = std::make_unique<RecordView>("meter", m.controlBounds);
    const juce::Point<int> at(m.imagePositionX, m.imagePositionY);
    meter->addPictureAt(m.imageOff, at);
    // Lit to 60 % from the bottom.
    const auto lit = m.imageOn.getBounds().withTrimmedTop(m.imageOn.getHeight() * 4 / 10);
    // lit is the part of the image to show, and lit + at is where it goes, so the lit rows land on
    // the same rows of the off image. Of a 100 px high image, the top 40 rows are left out.
    meter->addPicture(m.imageOn, lit + at, lit);
    meter->addText("In", m.labelTextRect, fontOf(skin, m.labelFont, m.labelFontSize), m.labelFontColor,
                   m.labelTextJustify);
    place(std::move(meter));

    const auto& p = styles.getPushButtonStyle();
    for (bool pressed : {false, true})
    {
        auto push = std::make_unique<RecordView>("pushButton", juce::Rectangle<int>(p.controlWidth, p.controlHeight));
        // One flag picks both the button's and the modifier's picture, so the two are shown on
        // together or off together.
        push->addPictureAt(pressed ? p.imageOn : p.imageOff, {p.positionBtnX, p.positionBtnY});
        push->addPictureAt(pressed ? p.imageModifierOn : p.imageModifierOff, {p.positionModX, p.positionModY});
        push->addText("Tap", p.labelTextRect, fontOf(skin, p.labelFont, p.labelFontSize), p.labelFontColor,
                      p.labelTextJustify);
        place(std::move(push));
    }

    const auto& t = styles.getTabStyle();
    // Limited to 4 because tabNames has four entries, and to fewer if the style allows fewer.
    const int tabs = juce::jmin(4, t.maxButtonCount);
    // The view reaches from 0 to the far edge of the last tab. Starting at 10 with a spacing of 80
    // and tabs 78 wide, four tabs need 10 + 3 * 80 + 78 = 328 px.
    auto tabRow = std::make_unique<RecordView>(
        "tabs", juce::Rectangle<int>(t.tabPositionX + (tabs - 1) * t.tabSpacingX + t.controlBounds.getWidth(),
                                     t.tabPositionY + (tabs - 1) * t.tabSpacingY + t.controlBounds.getHeight()));
    const char* tabNames[] = {"Main", "Tone", "Modifiers", "Advanced"};
    for (int i = 0; i < tabs; ++i)
    {
        // Picture and caption share this origin and so move together. Spacing on both axes lets
        // the style run its tabs across or down.
        const auto origin = juce::Point<int>(t.tabPositionX + i * t.tabSpacingX, t.tabPositionY + i * t.tabSpacingY);
        // The first tab stands for the open page: it gets the down picture and the active caption
        // colour.
        tabRow->addPicture(i == 0 ? t.imageDown : t.imageUp, t.imageRect + origin);
        tabRow->addText(tabNames[i], t.labelTextRect + origin, fontOf(skin, t.labelFont, t.labelFontSize),
                        i == 0 ? t.labelFontColorActive : t.labelFontColor, t.labelTextJustify);
    }
    place(std::move(tabRow));

    bottom = y + rowHeight + gap;
}

void ControlGallery::addBuilt(SkinManager& skinManager, const Kr5ControlManager& styles)
{
    int y = title("Painted button, check box, splitter, divider, routing graphic", bottom);
    // Unlike the other sections, the position is written into the attributes, with x set by hand.
    // The button covers 16 to 112, the check box 128 to 328 and the splitter 344 to 544, each 16
    // px from the next; a wider one means moving those to its right.
    const auto button = element("bounds=\"16," + juce::String(y) +
                                ",96,24\" labelText=\"Save\" buttonCornerSize=\"3\" borderThickness=\"1\""
                                " borderNormalColor=\"FF3B3F46\" fillNormalColor1=\"FF2A2D32\""
                                " fillOverColor1=\"FF33373D\" fillDownColor1=\"FF131417\""
                                " labelNormalColor=\"FFE8E9EB\" labelFont=\"_s.stf\" labelFontSize=\"13\"");
    paintedButton = SkinWidgetBuilder(skinManager).createPaintedButton(button.get());
    addAndMakeVisible(*paintedButton);

    const auto box = element("bounds=\"128," + juce::String(y) +
                             ",200,24\" text=\"Ask before overwriting\" font=\"_s.stf\" fontSize=\"13\""
                             " fontColor=\"FFE8E9EB\" focusedOutlineColor=\"FFFFBC00\"");
    checkBox = SkinWidgetBuilder(skinManager).createCheckBox(box.get());
    // Sets the tick without notifying listeners.
    checkBox->setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(*checkBox);

    const auto bar = element("windowBounds=\"344," + juce::String(y) +
                             ",200,60\" width=\"200\" height=\"8\" centerStripeWidth=\"2\" centerDotWidth=\"16\""
                             " centerDotHeight=\"4\" defaultPosition=\"0.5\" clrBackground=\"FF2A2D32\""
                             " clrCenterStripe=\"FF3B3F46\" clrCenterDot=\"FFA3A8B0\"");
    splitter = SkinWidgetBuilder::createWindowSplitter(bar.get());
    splitter->setPosition(false, 0.5);
    addAndMakeVisible(*splitter);

    const auto& v = styles.getVerticalDividerStyle();
    // Without a valid style divider stays null, which the bottom calculation below allows for.
    if (v.valid)
    {
        divider = std::make_unique<juce::ImageComponent>("divider");
        divider->setImage(v.image, juce::RectanglePlacement::stretchToFit);
        // Takes the image's own size, so stretchToFit has nothing to stretch.
        divider->setBounds(v.image.getBounds().withPosition(560, y));
        addAndMakeVisible(*divider);
    }

    // Slot 3 beside slot 2, the loop after slot 5.
    layout.setLayoutValue({0, 0, 0, 5});
    layout.setLayoutValue({0, 0, 3, 1});
    layout.setLayoutValue({0, 0, 4, 0});
    routing = ControlFactory::createFxConfigGraphic(&skinManager, 584, y);
    // Hands over a pointer to the layout member, which is filled first and has to outlive the
    // graphic.
    routing->setEffectManager(&layout);
    addAndMakeVisible(*routing);
    // The splitter counts with its whole window of 60 px, not just its 8 px bar. The button and
    // the check box are 24 px high and so cannot reach lower. No gap is added, as the constructor
    // puts its margin below this last section.
    bottom = juce::jmax(splitter->getWindowBounds().getBottom(), routing->getBottom(),
                        divider != nullptr ? divider->getBottom() : 0);
}

void ControlGallery::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(ground));
    g.setColour(juce::Colour(titleColour));
    g.setFont(fontOf(skin, "_s.stf", 11.0f));
    // The sections collected these in the constructor; the controls are child components and paint
    // themselves.
    for (const auto& t : titles)
        g.drawText(t.text, t.at.x, t.at.y, width - 2 * margin, 14, juce::Justification::centredLeft, false);
}
