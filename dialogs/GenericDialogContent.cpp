/*
 * Shows a message box's content: an optional icon or logo, centred text, an optional link and an
 * OK button, stacked from top to bottom. The setters store their values and update the children,
 * and layout then measures everything and resizes the content to fit. OK, Return, Escape and Space
 * all end in closeEnclosingDialog, which closes the surrounding dialog window. Without a loaded
 * style there is neither button nor link, and just the message is painted on a plain background.
 */
#include "dialogs/GenericDialogContent.h"

#include "skin/DesktopRepaint.h"
#include "widgets/QVSToggleButton.h"

#include <limits>

GenericDialogContent::GenericDialogContent(const GenericDialogStyle& s) : style(s)
{
    setOpaque(true);
    // A starting size; layout takes the current width as its minimum, so a skinned box is never
    // narrower than 390 here.
    setBounds(0, 0, 390, 245);
    if (style.loaded)
    {
        okButton = std::make_unique<QVSToggleButton>(style.okButtonBounds, 0, 0, style.okImageDown, style.okImageUp);
        okButton->setStateColours(style.labelFontColor.getARGB(), style.labelFontColorOver.getARGB(),
                                  style.labelFontColorDown.getARGB(), style.labelFontColorActive.getARGB());
        const auto labelFont = style.labelFont.withHeight(style.labelFontSize);
        okButton->setLabel(style.labelTextRect, style.labelTextJustify, &labelFont, style.labelFontColor.getARGB(),
                           buttonText, style.labelFontSize);
        auto& keys = okButton->options();
        keys.arrowKeysToggle = keys.spaceToggles = keys.returnToggles = true;
        okButton->setWantsKeyboardFocus(true);
        okButton->setEventCallback(
            [this](QVSEffectParam::Event event)
            {
                if (event == QVSEffectParam::eventClicked)
                    closeEnclosingDialog();
            });
        addAndMakeVisible(*okButton);

        // An empty, hidden link. setLink takes a null link to mean that there is no loaded style.
        makeLink({}, {});
    }
    layout();
    setWantsKeyboardFocus(true);
}

GenericDialogContent::~GenericDialogContent()
{
    if (heardBox != nullptr)
        heardBox->removeKeyListener(this);
}

// Keeps the key listener on the window that currently encloses the content. The early return
// matters because this also runs for changes further up, when the window is still the same one.
void GenericDialogContent::parentHierarchyChanged()
{
    auto* box = findParentComponentOfClass<juce::DialogWindow>();
    if (box == heardBox.getComponent())
        return;
    if (heardBox != nullptr)
        heardBox->removeKeyListener(this);
    heardBox = box;
    if (box == nullptr)
        return;
    box->addKeyListener(this);
    // Also when the box closes before it ever had the keyboard.
    repaintUnderWhenGone(*box);
}

// Hears keys that arrive at the window itself, so Return, Escape and Space also work while nothing
// in the content has the focus.
bool GenericDialogContent::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin != heardBox.getComponent() || heardBox == nullptr)
        return false;
    // Keys the content or its buttons hold are theirs.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == this || isParentOf(focused)))
        return false;
    return keyPressed(key);
}

// Empty text hides the link. The width is fitted and the visibility set before layout, which reads
// both.
void GenericDialogContent::setLink(const juce::String& text, const juce::String& url)
{
    linkText = text;
    if (link != nullptr)
    {
        makeLink(text, juce::URL(url));
        link->setName(text);
        link->changeWidthToFitText();
        link->setVisible(text.isNotEmpty());
    }
    layout();
}

void GenericDialogContent::makeLink(const juce::String& text, const juce::URL& url)
{
    // Made anew rather than given a new address: assigning an address copies
    // its empty post data through a null pointer.
    if (link != nullptr)
        removeChildComponent(link.get());
    link = std::make_unique<juce::HyperlinkButton>(text, url);
    link->setFont(style.textFont, false, juce::Justification::horizontallyCentred);
    link->setColour(juce::HyperlinkButton::textColourId, style.textFontColor);
    // The width stays 0 until setLink fits it to the text. The height leaves a quarter more than
    // the font size: 15 for a size of 12.
    link->setBounds(0, 0, 0, (int) (1.25f * style.textFontSize));
    addChildComponent(*link);
}

// The text is kept even without a button. An unchanged label is left alone, which saves a refresh.
void GenericDialogContent::setButtonText(const juce::String& text)
{
    buttonText = text;
    if (okButton != nullptr && okButton->getLook().labels[0].text != text)
    {
        // The toggle shows its binding's name as its label.
        okButton->setDisplayName(text);
        okButton->refresh();
    }
}

const juce::Image* GenericDialogContent::iconImage() const
{
    const juce::Image* images[] = {nullptr,
                                   &style.iconStop,
                                   &style.iconStopSmall,
                                   &style.iconQuestion,
                                   &style.iconQuestionSmall,
                                   &style.iconWarning,
                                   &style.iconWarningSmall};
    // The range test comes first because iconKind indexes the array; entry 0 just lets kinds 1 to
    // 6 be used as they are. A kind whose image is missing counts as no icon.
    if (iconKind < 1 || iconKind > 6 || images[iconKind]->isNull())
        return nullptr;
    return images[iconKind];
}

void GenericDialogContent::layout()
{
    // One line more than the breaks in the message, plus two for spacing: "a\nb" has one break and
    // gets four lines. An empty message still takes two.
    const int textLines = message.isEmpty() ? 2 : message.retainCharacters("\n").length() + 3;
    int textWidth = 9;
    if (style.loaded && message.isNotEmpty())
    {
        juce::StringArray lines;
        lines.addTokens(message, "\n", {});
        int widest = 0;
        for (const auto& line : lines)
            widest = juce::jmax(widest, (int) std::ceil(style.textFont.getStringWidthFloat(line)));
        textWidth = widest + 10;
    }
    // Cleared on every pass. Without a style they stay empty, and paint recognises that by the
    // empty textRect.
    logoRect = iconRect = textRect = linkRect = buttonRect = {};
    if (! style.loaded)
    {
        repaint();
        return;
    }

    int iw = 0;
    if (const auto* icon = iconImage())
    {
        iconRect = icon->getBounds();
        iw = icon->getWidth();
    }
    const int linkWidth = link != nullptr && link->isVisible() ? link->getWidth() : 0;
    // Twice the icon's width is reserved so that the text stays centred in the box. A widest line
    // of 500 gives a textWidth of 510, and with an icon 32 wide the box needs 574; the text then
    // starts at 32 and is 510 wide. The current width counts too, so a shorter message later does
    // not shrink the box.
    const int width = juce::jmax(getWidth(), textWidth + 2 * iw, linkWidth + 2 * sideMargin);
    if (showLogo)
        logoRect = style.logoBounds;
    // With a logo the icon only widens the box; the text spans it.
    const bool indented = ! showLogo && iconKind != iconNone;
    textRect.setHeight((int) ((float) textLines * style.textFontSize));
    textRect.setWidth(indented ? width - 2 * iw : width);
    if (link != nullptr && link->isVisible())
        linkRect = link->getBounds();
    if (okButton != nullptr)
        buttonRect = okButton->getBounds();

    // y runs down the stack from here, each visible part moving it on by its own height.
    int y = style.yOffsetImage;
    if (showLogo)
    {
        logoRect.setPosition(juce::jmax(0, width / 2 - logoRect.getWidth() / 2), y);
        y += logoRect.getHeight();
    }
    textRect.setPosition(indented ? iw : 0, y);
    y += textRect.getHeight();
    if (link != nullptr && link->isVisible())
    {
        linkRect.setPosition(juce::jmax(sideMargin, width / 2 - linkRect.getWidth() / 2), y);
        link->setBounds(linkRect);
        // The link takes its height plus one font size of space before the button.
        y += (int) (style.textFontSize + (float) linkRect.getHeight());
    }
    buttonRect.setPosition(juce::jmax(0, width / 2 - buttonRect.getWidth() / 2), y);
    if (okButton != nullptr)
        okButton->setBounds(buttonRect);
    // The icon stands beside the stack, so the taller of the two decides the height. It is painted
    // at yOffsetImage, and adding that offset once more reaches its lower edge.
    setSize(width, juce::jmax(y + buttonRect.getHeight(), iconRect.getHeight()) + style.yOffsetImage);
    repaint();
}

void GenericDialogContent::paint(juce::Graphics& g)
{
    g.fillAll(style.loaded ? style.backgroundColor : juce::Colour(unskinnedBackground));
    if (style.loaded)
    {
        if (const auto* icon = iconImage())
            g.drawImage(*icon, iconRect.withPosition(0, style.yOffsetImage).toFloat());
        if (showLogo && style.imageLogo.isValid())
            g.drawImage(style.imageLogo, logoRect.toFloat());
        g.setColour(style.textFontColor);
        g.setFont(style.textFont);
    }
    else
    {
        g.setColour(juce::Colours::black);
    }
    // Without a skinned look nothing is laid out; the message still shows.
    const auto area = textRect.isEmpty() ? getLocalBounds().reduced(10) : textRect;
    g.drawFittedText(message, area, juce::Justification::centred, std::numeric_limits<int>::max(), 0.0f);
}

void GenericDialogContent::paintOverChildren(juce::Graphics& g)
{
    // The theme's focus mark. Return and Space press the button while the
    // box itself has the keyboard, so it is marked as the default.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::Component* marked = nullptr;
    if (focused == this)
        marked = okButton.get();
    else if (focused != nullptr && isParentOf(focused))
        marked = focused;
    if (marked == nullptr || ! marked->isVisible())
        return;
    // The rectangle is converted from the marked component's parent, since the focused component
    // may be nested deeper than a direct child. It lies one pixel outside the bounds, which is why
    // it is drawn over the children.
    g.setColour(juce::Colour(0xFFFFBC00));
    g.drawRect(getLocalArea(marked->getParentComponent(), marked->getBounds()).expanded(1), 1);
}

// Closes the box directly instead of clicking the button, so the keys work without a loaded style
// as well. Other keys are passed on.
bool GenericDialogContent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::escapeKey && code != juce::KeyPress::spaceKey)
        return false;
    closeEnclosingDialog();
    return true;
}

void GenericDialogContent::closeEnclosingDialog()
{
    // Does nothing when the content is not inside a dialog window. What closing means is left to
    // the window's own closeButtonPressed.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->closeButtonPressed();
}
