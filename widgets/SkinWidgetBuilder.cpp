// The builders that turn one skin element into a text editor, label, toggle,
// painted button, splitter or check box.

#include "widgets/SkinWidgetBuilder.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSLedComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/QVSWindowSplitter.h"

#include <algorithm>
#include <utility>

namespace
{
// A state colour that falls back to another attribute's when empty.
juce::uint32 colourOr(const WidgetAttributes& a, const char* name, juce::uint32 fallback)
{
    return a.has(name) ? a.colour(name) : fallback;
}

// Sets only the colours the element gives. For the others the component keeps falling back to its
// look-and-feel, which a setColour() with a made-up default would block.
void setColoursGiven(juce::Component& c, const WidgetAttributes& a,
                     std::initializer_list<std::pair<const char*, int>> colourIds)
{
    for (const auto& [name, id] : colourIds)
        if (a.has(name))
            c.setColour(id, juce::Colour(a.colour(name)));
}
} // namespace

juce::Font SkinWidgetBuilder::typefaceFont(const juce::String& fileName) const
{
    // The 14.0 is the same for every face. Where an element has a font size of its own, the create
    // methods carry it separately: through withHeight() for the text editor, in a size field or
    // argument for the buttons and the check box.
    return SkinValues::toFont(skin, fileName, 14.0);
}

std::unique_ptr<juce::TextEditor> SkinWidgetBuilder::createTextEditor(const juce::XmlElement* element,
                                                                      const juce::String& componentName) const
{
    // A missing element gives no editor. build() passes that null on to buildEach(), where a
    // finisher can still supply a widget.
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto font = typefaceFont(a.text("font"));
    // The 0 is the password character: none, so the text shows as typed.
    auto editor = std::make_unique<juce::TextEditor>(componentName, 0);
    // The second argument turns word wrap on, which matters only when the editor is multi-line.
    editor->setMultiLine(a.flag("multiline"), true);
    editor->setCaretVisible(a.flag("caretVisible"));
    editor->setReadOnly(a.flag("readOnly"));
    // Tab moves the focus on instead of being typed into the text.
    editor->setTabKeyUsedAsCharacter(false);
    // Escape and Return still travel up to the parent after the editor has seen them, so a
    // surrounding component can act on them.
    editor->setEscapeAndReturnKeysConsumed(false);
    // The limits keep the height positive and bounded: a fontSize of 0 becomes 0.1, one of 20000
    // becomes 10000. setFont() applies to text added afterwards, so it belongs here, before an
    // owner puts any text in.
    editor->setFont(font.withHeight((float) juce::jlimit(0.1, 10000.0, a.decimal("fontSize"))));
    editor->setBounds(a.rectangle("bounds"));
    using T = juce::TextEditor;
    setColoursGiven(*editor, a,
                    {{"colorBackground", T::backgroundColourId},
                     {"colorText", T::textColourId},
                     {"colorHighlight", T::highlightColourId},
                     {"colorHighlightText", T::highlightedTextColourId},
                     {"colorBoxOutline", T::outlineColourId},
                     {"colorFocusOutline", T::focusedOutlineColourId},
                     {"colorBoxShadow", T::shadowColourId}});
    return editor;
}

std::unique_ptr<QVSLabelComponent> SkinWidgetBuilder::createLabel(const juce::XmlElement* element,
                                                                  const juce::String& componentName) const
{
    if (element == nullptr)
        return nullptr;
    LabelStyle style;
    QVSLabelComponent::readStyle(&skin, element, style);
    auto label = QVSLabelComponent::create(style);
    // An empty name is not passed on, so the label keeps whatever name it has from its creation.
    if (componentName.isNotEmpty())
        label->setName(componentName);
    return label;
}

std::unique_ptr<QVSToggleButton> SkinWidgetBuilder::createToggleButton(const juce::XmlElement* element) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    auto toggle = std::make_unique<QVSToggleButton>(a.rectangle("ctrlBounds"), a.integer("positionBtnX"),
                                                    a.integer("positionBtnY"), a.image("imageOff"), a.image("imageOn"));
    // labelFont decides whether there is a label at all: without it the element's text, rectangle
    // and label colour are not read.
    if (a.has("labelFont"))
    {
        const auto font = typefaceFont(a.text("labelFont"));
        const int justification =
            a.has("labelTextJustify") ? a.justification("labelTextJustify") : (int) juce::Justification::centred;
        toggle->setLabel(a.rectangle("labelTextRect"), justification, &font, a.colour("labelFontColor"), a.text("text"),
                         (float) a.decimal("labelFontSize"));
    }
    // One of these four attributes is enough to set all the state colours. Off, over and down
    // borrow the On colour when they are not given, so an element with only labelFontColorOn gets
    // that colour in every state.
    const char* stateNames[] = {"labelFontColorOn", "labelFontColorOff", "labelFontColorOver", "labelFontColorDown"};
    if (std::any_of(std::begin(stateNames), std::end(stateNames), [&](auto* name) { return a.has(name); }))
    {
        const auto on = a.colour("labelFontColorOn");
        // The order is off, over, down, on: the colour read first is handed over last.
        toggle->setStateColours(colourOr(a, "labelFontColorOff", on), colourOr(a, "labelFontColorOver", on),
                                colourOr(a, "labelFontColorDown", on), on);
    }
    toggle->setWantsKeyboardFocus(true);
    return toggle;
}

std::unique_ptr<QVSPaintedButton> SkinWidgetBuilder::createPaintedButton(const juce::XmlElement* element) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto bounds = a.placement();
    const auto borderNormal = a.colour("borderNormalColor");
    const auto fillNormal1 = a.colour("fillNormalColor1"), fillNormal2 = a.colour("fillNormalColor2");
    const auto labelNormal = a.colour("labelNormalColor");
    // Over and down colours fall back to the normal ones singly. With only fillOverColor1 given,
    // the over fill runs from that colour to fillNormalColor2.
    const QVSPaintedButton::Fill over{a.flag("fillOverGradient"), colourOr(a, "fillOverColor1", fillNormal1),
                                      colourOr(a, "fillOverColor2", fillNormal2)};
    const QVSPaintedButton::Fill down{a.flag("fillDownGradient"), colourOr(a, "fillDownColor1", fillNormal1),
                                      colourOr(a, "fillDownColor2", fillNormal2)};
    // Any one of these four colours turns the over look on, and the parts not given repeat the
    // normal look. With borderOverColor alone, only the border changes under the mouse.
    const bool hasOver =
        a.has("borderOverColor") || a.has("fillOverColor1") || a.has("fillOverColor2") || a.has("labelOverColor");
    // A missing opacity means fully opaque, while a given 0 is kept as 0.
    auto opacity = [&](const char* name) { return a.has(name) ? (float) a.decimal(name) : 1.0f; };

    auto button =
        std::make_unique<QVSPaintedButton>(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    button->setToggleMode(a.flag("toggleMode"));
    // The down opacity comes before the over one here, so take care when adding or moving
    // arguments.
    button->setOpacities(a.flag("useOpacity"), opacity("opacityNormal"), opacity("opacityDown"),
                         opacity("opacityOver"));
    auto& look = button->look();
    look.useAlpha = a.flag("useAlpha");
    look.alphaEnabled = (float) a.decimal("alphaEnabled");
    look.alphaDisabled = (float) a.decimal("alphaDisabled");
    look.cornerSize = (float) a.decimal("buttonCornerSize");
    look.borderThickness = (float) a.decimal("borderThickness");
    look.borderColourNormal = borderNormal;
    look.borderColourDown = colourOr(a, "borderDownColor", borderNormal);
    // Fills start out flat, with both colours already stored. The gradient flags further down only
    // switch the second colour's use on, so they must be applied after these assignments.
    look.fillNormal = {false, fillNormal1, fillNormal2};
    look.fillDown = {false, down.colour1, down.colour2};
    look.labelColourNormal = labelNormal;
    look.labelColourDown = colourOr(a, "labelDownColor", labelNormal);
    look.labelFont = look.primaryFont = typefaceFont(a.text("labelFont"));
    look.labelFontSize = (float) a.decimal("labelFontSize");
    look.labelJustification =
        a.has("labelJustify") ? a.justification("labelJustify") : (int) juce::Justification::centred;
    look.secondaryFont = typefaceFont(a.text("labelFontSecondary"));
    button->setLabelText(a.text("labelText"));
    // Left out when no over colour is given, so the over fields and hasOverLook then keep the
    // button's own defaults.
    if (hasOver)
    {
        look.fillOver = {false, over.colour1, over.colour2};
        look.borderColourOver = colourOr(a, "borderOverColor", borderNormal);
        look.labelColourOver = colourOr(a, "labelOverColor", labelNormal);
        look.hasOverLook = true;
    }
    if (a.flag("fillNormalGradient"))
        look.fillNormal.gradient = true;
    if (down.gradient)
        look.fillDown.gradient = true;
    // Assigns the whole fill, colours included, because the block above may have been skipped.
    // With fillOverGradient set and no over colours, it stores a gradient from fillNormalColor1 to
    // fillNormalColor2.
    if (over.gradient)
        look.fillOver = over;
    look.useFocusRect = a.flag("useFocusRect");
    if (a.has("toolTip"))
        button->setTooltip(a.text("toolTip"));
    button->setWantsKeyboardFocus(true);
    // The look was filled in field by field through a reference, and plain assignments ask for no
    // redraw.
    button->repaint();
    return button;
}

std::unique_ptr<QVSWindowSplitter> SkinWidgetBuilder::createWindowSplitter(const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto area = a.rectangle("windowBounds");
    auto splitter = std::make_unique<QVSWindowSplitter>();
    // Only the corner comes from windowBounds; the size is the splitter's own. With windowBounds
    // 10, 20, 300, 200, a width of 6 and a height of 200, the bar lies at 10, 20 and measures 6 by
    // 200. The full rectangle goes to setWindowBounds() below.
    splitter->setBounds(area.getX(), area.getY(), a.integer("width"), a.integer("height"));
    splitter->setVertical(a.flag("vertical"));
    splitter->setWindowBounds(area);
    splitter->look().stripeWidth = a.integer("centerStripeWidth");
    splitter->look().dotWidth = a.integer("centerDotWidth");
    splitter->look().dotHeight = a.integer("centerDotHeight");
    // The position is a fraction, held between 0 and 1: a skin value of 1.4 becomes 1.0.
    splitter->setDefaultPosition(juce::jlimit(0.0, 1.0, a.decimal("defaultPosition")));
    splitter->look().backgroundColour = a.colour("clrBackground");
    splitter->look().stripeColour = a.colour("clrCenterStripe");
    splitter->look().dotColour = a.colour("clrCenterDot");
    return splitter;
}

std::unique_ptr<QVSCheckBox> SkinWidgetBuilder::createCheckBox(const juce::XmlElement* element) const
{
    if (element == nullptr)
        return nullptr;
    const WidgetAttributes a(*element);
    const auto bounds = a.placement();
    auto box = std::make_unique<QVSCheckBox>(a.text("text"));
    box->look().font = typefaceFont(a.text("font"));
    box->look().fontSize = a.integer("fontSize");
    // Half opacity applies only when the attribute is missing; a given 0 stays 0.
    box->look().disabledOpacity = a.has("disabledOpacity") ? (float) a.decimal("disabledOpacity") : 0.5f;
    box->setBounds(bounds);
    // setColour() accepts any id, so the outline and button colours are stored under ids of other
    // JUCE classes. Code that draws the box has to look them up under these same ids.
    setColoursGiven(*box, a,
                    {{"fontColor", juce::ToggleButton::textColourId},
                     {"focusedOutlineColor", juce::TextEditor::focusedOutlineColourId},
                     {"buttonColor", juce::TextButton::buttonColourId}});
    return box;
}

std::unique_ptr<juce::Component> SkinWidgetBuilder::build(const WidgetSpec& spec, const WidgetHooks& hooks) const
{
    // Asked for before the switch because a readout needs its action while it is being made.
    // Without an actionFor hook the action stays empty and nothing is attached.
    auto action = hooks.actionFor ? hooks.actionFor(spec.name) : WidgetHooks::Action();
    std::unique_ptr<juce::Component> made;
    switch (spec.kind)
    {
    case WidgetKind::drawableButton:
        made = createDrawableButton(spec.element, spec.name,
                                    spec.has(WidgetFlag::listened) ? hooks.buttonListener : nullptr,
                                    spec.has(WidgetFlag::acceptsRightClick));
        break;
    case WidgetKind::label:
        // Handled while the pointer still has its label type, since setNotifyOnClick() is out of
        // reach once it is a plain Component.
        if (auto label = createLabel(spec.element, spec.name))
        {
            label->setNotifyOnClick(spec.has(WidgetFlag::clickable));
            made = std::move(label);
        }
        break;
    case WidgetKind::textEditor:
        made = createTextEditor(spec.element, spec.name);
        break;
    case WidgetKind::paintedButton:
        made = createPaintedButton(spec.element);
        break;
    case WidgetKind::toggleButton:
        made = createToggleButton(spec.element);
        break;
    case WidgetKind::checkBox:
        made = createCheckBox(spec.element);
        break;
    case WidgetKind::led:
        made = createLed(spec.element, spec.name);
        break;
    case WidgetKind::readout:
        // The readout takes its action when made.
        made = createReadout(spec.element, spec.name, std::exchange(action, {}));
        break;
    case WidgetKind::windowSplitter:
        made = createWindowSplitter(spec.element);
        break;
    // Nothing is made for these kinds. The null result leaves it to a finisher of the same name in
    // buildEach() to create the widget.
    case WidgetKind::none:
    case WidgetKind::custom:
        break;
    }
    if (made == nullptr)
        return nullptr;
    // For a readout the action is empty by now: std::exchange took it out and left an empty
    // function behind, which a plain move would not guarantee. Of the other widgets, only those
    // that are a QVSEffectParam receive it.
    if (action)
        if (auto* param = dynamic_cast<QVSEffectParam*>(made.get()))
            param->setEventCallback(std::move(action));
    // The false limits the listener to events on the widget itself, leaving out those on its
    // children. JUCE keeps a bare pointer, so the listener must outlive the widget or be removed
    // first.
    if (hooks.mouseListener != nullptr && spec.has(WidgetFlag::mouseListened))
        made->addMouseListener(hooks.mouseListener, false);
    // A JUCE component starts out invisible, so this call is needed to show the widget as well as
    // to hide it.
    made->setVisible(! spec.has(WidgetFlag::hiddenAtStart));
    return made;
}

void SkinWidgetBuilder::buildEach(const std::vector<WidgetSpec>& specs, const WidgetHooks& hooks,
                                  const std::vector<WidgetFinisher>& finishers, const Keep& keep) const
{
    for (const auto& spec : specs)
    {
        auto made = build(spec, hooks);
        // The first finisher with this name and a function to call wins, and later ones of the
        // same name are not tried. An entry whose function is empty is passed over and the search
        // goes on.
        for (const auto& finisher : finishers)
            if (finisher.name == spec.name && finisher.finish)
            {
                // The finisher takes ownership, and what it returns replaces the widget: the same
                // one adjusted, another one, or null to leave it out. It is called even when
                // build() made nothing, so it must expect a null pointer.
                made = finisher.finish(spec, std::move(made));
                break;
            }
        // Ownership passes to keep. Without a keep function the widget is destroyed at the end of
        // this turn of the loop.
        if (made != nullptr && keep)
            keep(spec, std::move(made));
    }
}
