/*
 * Draws the application's windows, menus, dialogs and small controls in the style of an XML skin.
 * applySkin reads the skin section by section into JUCE colour ids, the look values and the dialog
 * style, and the drawing methods use these later without going back to the XML. The title bar also
 * depends on live state: the connected and paused flags and the link note choose its icon and
 * text. A separate busy flag puts the wait cursor over the usual ones, and a focus listener keeps
 * the text caret with the editor that has the keyboard.
 */
#include "skin/QvsLookAndFeel.h"

#include "skin/DesktopRepaint.h"
#include "skin/MenuBarLook.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

namespace
{
juce::Colour hexColour(const juce::XmlElement& e, const char* attribute)
{
    return SkinValues::toHexColour(SkinValues::text(e, attribute));
}

float decimal(const juce::XmlElement& e, const char* attribute)
{
    return (float) SkinValues::toDouble(SkinValues::text(e, attribute));
}

int integer(const juce::XmlElement& e, const char* attribute)
{
    return SkinValues::toInt(SkinValues::text(e, attribute));
}

// Title-bar images are looked up whatever the text, so an empty name shows
// the missing-image picture rather than nothing.
void lookUpInto(juce::DrawableImage& target, const juce::XmlElement& e, const char* attribute)
{
    target.setImage(SkinManager::getImage(SkinValues::text(e, attribute).hashCode64()));
}

// Images are found by the 64-bit hash of their name, not by the name itself. The hash depends on
// letter case, so the skin has to spell a name exactly as it was registered.
juce::Image lookUp(const juce::XmlElement& e, const char* attribute)
{
    return SkinManager::getImage(SkinValues::text(e, attribute).hashCode64());
}

// Applies the pairs in the order given. One attribute may feed several colour ids, and when an id
// is listed twice the later pair wins.
void setColours(juce::LookAndFeel& lf, const juce::XmlElement& e,
                std::initializer_list<std::pair<const char*, int>> attributesAndIds)
{
    for (const auto& [attribute, id] : attributesAndIds)
        lf.setColour(id, hexColour(e, attribute));
}

// JUCE puts this wording before a shortcut that is a single character; shortcutText takes it off
// again.
const char* const shortcutPrefix = "shortcut: '";
} // namespace

QvsLookAndFeel::QvsLookAndFeel()
{
    // The Manage view's bar sits on a light panel.
    look.mmMenuBarStyle.topLevelTextColor = juce::Colour(0xff000000);
    // Asks JUCE to use the system's own message boxes where it can. The alert drawing below serves
    // the boxes JUCE still draws itself.
    setUsingNativeAlertWindows(true);
}

QvsLookAndFeel::~QvsLookAndFeel() = default;

// JUCE calls this when an editor's caret is switched on. An owner without the keyboard focus gets
// null and so shows no caret; the follower makes the editor ask again when the focus moves.
juce::CaretComponent* QvsLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    // Has to come before the early return. An editor refused a caret here gets one later only
    // because the follower is already listening for focus changes.
    caretFollower.startListening();
    if (keyFocusOwner != nullptr && ! keyFocusOwner->hasKeyboardFocus(false))
        return nullptr;
    // Only text editors are handed to the follower, since it works through their caret switch.
    // Other owners just receive the standard caret.
    if (auto* editor = dynamic_cast<juce::TextEditor*>(keyFocusOwner))
        caretFollower.caretMadeFor(*editor);
    return juce::LookAndFeel_V3::createCaretComponent(keyFocusOwner);
}

// The desktop keeps a plain pointer to its listeners, so it must be told before this object goes.
// The flag skips that when nothing was registered.
QvsLookAndFeel::CaretFollower::~CaretFollower()
{
    if (listening)
        juce::Desktop::getInstance().removeFocusChangeListener(this);
}

// Runs at every caret request. The flag makes later calls return at once and tells the destructor
// whether there is anything to undo.
void QvsLookAndFeel::CaretFollower::startListening()
{
    if (listening)
        return;
    juce::Desktop::getInstance().addFocusChangeListener(this);
    listening = true;
}

// Moves the caret along with the focus: the editor that had it is asked to renew and loses it,
// then the newly focused one renews and gains it. The argument is null when nothing has the focus,
// and the casts and checks let that through.
void QvsLookAndFeel::CaretFollower::globalFocusChanged(juce::Component* focused)
{
    // Turning an editor's caret off and on asks its look-and-feel again.
    const auto renew = [](juce::TextEditor* editor)
    {
        // An editor whose caret is switched off is left alone; turning it off and on would leave
        // it on.
        if (editor != nullptr && editor->isCaretVisible())
        {
            editor->setCaretVisible(false);
            editor->setCaretVisible(true);
        }
    };
    auto* editor = dynamic_cast<juce::TextEditor*>(focused);
    // The comparison keeps an editor that still has the focus from being renewed twice.
    if (auto* previous = withCaret.getComponent(); previous != nullptr && previous != editor)
        renew(previous);
    // Cleared before the new editor is renewed, because that renewal passes through
    // createCaretComponent, which reports the editor to caretMadeFor. Clearing afterwards could
    // wipe out that fresh entry.
    withCaret = nullptr;
    renew(editor);
}

// Gives null when the application's default look-and-feel is of another class, so callers have to
// check.
QvsLookAndFeel* QvsLookAndFeel::getDefault()
{
    return dynamic_cast<QvsLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
}

//==============================================================================
void QvsLookAndFeel::applySkin(const SkinManager* s)
{
    // Stored before any section is read, because readFont looks up typefaces through it. With a
    // null skin the values read earlier stay in use.
    skin = s;
    if (skin == nullptr)
        return;
    const auto& document = skin->getDocument();
    // The sections are independent. One that is missing from the skin is skipped and leaves its
    // values from the constructor or an earlier skin.
    if (const auto* section = document.section("PopupMenuSkin"))
        readPopupMenuSkin(*section->getElement());
    if (const auto* section = document.section("MenuBarSkin"))
        readMenuBarSkin(look.menuBarStyle, *section);
    // Uses the same attributes and reader as the main bar but fills a second style. Without this
    // section the black text set in the constructor stays.
    if (const auto* section = document.section("MM-MenuBarSkin"))
        readMenuBarSkin(look.mmMenuBarStyle, *section);
    if (const auto* section = document.section("AlertWindowSkin"))
        readAlertWindowSkin(*section->getElement());
    if (const auto* section = document.section("TitlebarSkin"))
        readTitlebarSkin(*section);
    if (const auto* section = document.section("TooltipSkin"))
        readTooltipSkin(*section->getElement());
    if (const auto* section = document.section("ScrollbarSkin"))
        readScrollbarSkin(*section->getElement());
    if (const auto* section = document.section("TableHeaderSkin"))
        readTableHeaderSkin(*section->getElement());
    if (const auto* section = document.section("GenericDialog"))
        readGenericDialog(*section);
    if (const auto* section = document.section("TextFieldSkin"))
        readTextFieldSkin(*section->getElement());
    if (const auto* section = document.section("FileBrowserSkin"))
        readFileBrowserSkin(*section->getElement());
}

// Leaves the font alone when the skin has no typeface of that name. A font made from a typeface
// starts at JUCE's default height, so the callers that take a size from the skin set the height
// after this call, never before.
void QvsLookAndFeel::readFont(const juce::XmlElement& e, const char* attribute, juce::Font& font) const
{
    if (auto* typeface = skin->getFont(SkinValues::text(e, attribute)))
        font = juce::Font(juce::Typeface::Ptr(typeface));
}

void QvsLookAndFeel::readPopupMenuSkin(const juce::XmlElement& e)
{
    using P = juce::PopupMenu;
    setColour(P::backgroundColourId, hexColour(e, "menuBackgroundColor"));
    // JUCE's popup menu has no colour id for its border, so the colour is kept in the look values
    // for drawPopupMenuBackground.
    look.menuBorderColor = hexColour(e, "menuBorderColor");
    // The older name is read first, so the newer one wins when both are there.
    setColours(*this, e,
               {{"fontHeaderColor", P::headerTextColourId},
                {"fontColor", P::textColourId},
                {"itemHighlightedColor", P::highlightedBackgroundColourId},
                {"fontHighlightedColor", P::highlightedTextColourId},
                {"headerTextColour", P::headerTextColourId}});
    look.popupMenuFontSize = decimal(e, "fontSize");
    readFont(e, "font", look.popupMenuFont);
    look.popupMenuFont.setHeight(look.popupMenuFontSize);
}

// Fills whichever of the two bar styles it is handed. styleFor later picks between them for each
// bar that is drawn.
void QvsLookAndFeel::readMenuBarSkin(MenuBarStyle& style, const SkinSection& section)
{
    const auto* e = section.getElement();
    style.topLevelTextColor = hexColour(*e, "topLevelTextColor");
    style.topLevelTextColorSelected = hexColour(*e, "topLevelTextColorSelected");
    style.itemHighlightedColor = hexColour(*e, "itemHighlightedColor");
    style.fontSize = decimal(*e, "fontSize");
    readFont(*e, "font", style.font);
    style.font.setHeight(style.fontSize);
    style.positionX = integer(*e, "positionX");
    style.positionY = integer(*e, "positionY");
    style.width = integer(*e, "width");
    style.height = integer(*e, "height");
}

void QvsLookAndFeel::readAlertWindowSkin(const juce::XmlElement& e)
{
    using A = juce::AlertWindow;
    setColours(*this, e,
               {{"backgroundColor", A::backgroundColourId},
                {"fontColor", A::textColourId},
                {"borderColor", A::outlineColourId}});
    look.alertFontSize = decimal(e, "fontSize");
    readFont(e, "font", look.alertFont);
    look.alertFont.setHeight(look.alertFontSize);
    // The message text has a font and size apart from those of the rest of the box, so both pairs
    // are read and sized in the same way.
    look.alertMessageFontSize = decimal(e, "msgFontSize");
    readFont(e, "msgFont", look.alertMessageFont);
    look.alertMessageFont.setHeight(look.alertMessageFontSize);
    // The framework's alert buttons take the box's own colours, so they sit
    // in a dark box as its text does.
    setColours(*this, e,
               {{"borderColor", juce::TextButton::buttonColourId},
                {"fontColor", juce::TextButton::textColourOffId},
                {"fontColor", juce::TextButton::textColourOnId}});
}

void QvsLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& textLayout)
{
    // As the framework lays the box out (80 pixels kept left of the text for
    // the icon), but with the sign inside the box rather than bleeding off
    // its corner.
    constexpr int iconSpace = 80;
    // The order of painting matters: background, sign, text, and the outline last so that nothing
    // covers it.
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    // Stays 0 for a box without an icon, and the text then keeps its full area.
    int used = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The sign spans 16 to 60 across, which leaves 20 pixels before the 80 where the text's
        // own space begins.
        const juce::Rectangle<float> sign(16.0f, 18.0f, 44.0f, 44.0f);
        juce::Path shape;
        juce::Colour colour;
        juce::String mark;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            // The corners are the top centre (38, 18), bottom right (60, 62) and bottom left (16,
            // 62), rounded afterwards.
            shape.addTriangle(sign.getCentreX(), sign.getY(), sign.getRight(), sign.getBottom(), sign.getX(),
                              sign.getBottom());
            shape = shape.createPathWithRoundedCorners(4.0f);
            colour = juce::Colour(0xFFFFBC00);
            mark = "!";
        }
        else
        {
            shape.addEllipse(sign);
            // Any type that is neither a warning nor information gets the grey disc and the
            // question mark.
            colour = type == juce::MessageBoxIconType::InfoIcon ? juce::Colour(0xFF5B9BD5) : juce::Colour(0xFFA3A8B0);
            mark = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }
        g.setColour(colour);
        g.fillPath(shape);
        // The mark takes the box's background colour, so it looks cut out of the sign.
        g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
        g.setFont(look.alertFont.withHeight(26.0f).boldened());
        // A triangle is widest at its foot, so the mark sits lower there. Trimming 10 pixels off
        // the top moves its centre down by 5, from 40 to 45.
        g.drawText(mark, sign.withTrimmedTop(type == juce::MessageBoxIconType::WarningIcon ? 10.0f : 0.0f),
                   juce::Justification::centred);
        used = iconSpace;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.withTrimmedLeft(used).toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(alert.getLocalBounds());
}

void QvsLookAndFeel::readTooltipSkin(const juce::XmlElement& e)
{
    using T = juce::TooltipWindow;
    setColours(*this, e,
               {{"backgroundColor", T::backgroundColourId},
                {"outlineColor", T::outlineColourId},
                {"textColor", T::textColourId}});
    // When the skin names no font, the tooltip font already in use is kept.
    if (SkinValues::text(e, "font").isNotEmpty())
        readFont(e, "font", look.tooltipFont);
}

// Every text box the framework draws: the editors, labels being edited and
// the file chooser's file name.
void QvsLookAndFeel::readTextFieldSkin(const juce::XmlElement& e)
{
    using T = juce::TextEditor;
    using L = juce::Label;
    using F = juce::FileBrowserComponent;
    // One attribute colours the matching part of several controls: "textColor" reaches the
    // editors, labels being edited and the file name box. An id dropped from this list would stay
    // at its earlier or default colour and stand out from the rest.
    setColours(*this, e,
               {{"backgroundColor", T::backgroundColourId},
                {"textColor", T::textColourId},
                {"highlightColor", T::highlightColourId},
                {"highlightedTextColor", T::highlightedTextColourId},
                {"outlineColor", T::outlineColourId},
                {"focusedOutlineColor", T::focusedOutlineColourId},
                {"caretColor", juce::CaretComponent::caretColourId},
                {"backgroundColor", L::backgroundWhenEditingColourId},
                {"textColor", L::textWhenEditingColourId},
                {"focusedOutlineColor", L::outlineWhenEditingColourId},
                {"backgroundColor", F::filenameBoxBackgroundColourId},
                {"textColor", F::filenameBoxTextColourId}});
}

// The framework's file chooser: its list, the folder box above it and the
// drop-downs it shares that box's look with.
void QvsLookAndFeel::readFileBrowserSkin(const juce::XmlElement& e)
{
    using D = juce::DirectoryContentsDisplayComponent;
    using F = juce::FileBrowserComponent;
    using B = juce::ComboBox;
    // The list box and combo box ids are not tied to the file chooser. Other lists and drop-downs
    // that use this look-and-feel take these colours too, unless they set their own.
    setColours(*this, e,
               {{"backgroundColor", juce::ListBox::backgroundColourId},
                {"outlineColor", juce::ListBox::outlineColourId},
                {"textColor", juce::ListBox::textColourId},
                {"textColor", D::textColourId},
                {"highlightColor", D::highlightColourId},
                {"highlightedTextColor", D::highlightedTextColourId},
                {"pathBoxColor", F::currentPathBoxBackgroundColourId},
                {"textColor", F::currentPathBoxTextColourId},
                {"arrowColor", F::currentPathBoxArrowColourId},
                {"pathBoxColor", B::backgroundColourId},
                {"textColor", B::textColourId},
                {"outlineColor", B::outlineColourId},
                {"arrowColor", B::arrowColourId},
                {"textColor", juce::FileChooserDialogBox::titleTextColourId}});
}

void QvsLookAndFeel::readScrollbarSkin(const juce::XmlElement& e)
{
    using S = juce::ScrollBar;
    setColours(*this, e,
               {{"backgroundColor", S::backgroundColourId},
                {"thumbColor", S::thumbColourId},
                {"trackColor", S::trackColourId}});
}

void QvsLookAndFeel::readTableHeaderSkin(const juce::XmlElement& e)
{
    // Kept as plain values because drawTableHeaderBackground needs two colours for its gradient.
    look.tableHeaderGradientTop = hexColour(e, "gradientTop");
    look.tableHeaderGradientBtm = hexColour(e, "gradientBtm");
}

// Fills a style that stands apart from the look values. The attributes of the section come first,
// then those of its OK button, which is a widget inside the section.
void QvsLookAndFeel::readGenericDialog(const SkinSection& section)
{
    const auto& e = *section.getElement();
    auto& style = genericDialogStyle;
    const WidgetAttributes a(e);
    a.imageInto("iconStop", style.iconStop);
    a.imageInto("iconStopSmall", style.iconStopSmall);
    a.imageInto("iconQuestion", style.iconQuestion);
    a.imageInto("iconQuestionSmall", style.iconQuestionSmall);
    a.imageInto("iconWarning", style.iconWarning);
    a.imageInto("iconWarningSmall", style.iconWarningSmall);
    a.imageInto("imageLogo", style.imageLogo);
    // The logo's bounds start at 0, 0 with the size of the image, or are empty when there is no
    // logo.
    style.logoBounds = style.imageLogo.isValid() ? style.imageLogo.getBounds() : juce::Rectangle<int>();

    style.backgroundColor = hexColour(e, "backgroundColor");
    style.yOffsetImage = integer(e, "yOffsetImage");
    readFont(e, "textFont", style.textFont);
    style.textFontSize = decimal(e, "textFontSize");
    style.textFont.setHeight(style.textFontSize);
    style.textFontColor = hexColour(e, "textFontColor");

    // Only the widget named "okButton" counts here. If a skin has more than one, the last one's
    // values remain.
    for (const auto& spec : section.getWidgets())
    {
        if (spec.name != "okButton")
            continue;
        const auto* widget = spec.element;
        const auto w = spec.attributes();
        // The button takes its size from its "up" image. Without that attribute the earlier image
        // and bounds are both kept, so the two always belong together.
        if (w.has("imageUp"))
        {
            style.okImageUp = w.image("imageUp");
            style.okButtonBounds = {style.okImageUp.getWidth(), style.okImageUp.getHeight()};
        }
        w.imageInto("imageDown", style.okImageDown);
        readFont(*widget, "labelFont", style.labelFont);
        style.labelFontSize = decimal(*widget, "labelFontSize");
        style.labelFont.setHeight(style.labelFontSize);
        style.labelFontColor = hexColour(*widget, "labelFontColor");
        style.labelFontColorOver = hexColour(*widget, "labelFontColorOver");
        style.labelFontColorDown = hexColour(*widget, "labelFontColorDown");
        style.labelFontColorActive = hexColour(*widget, "labelFontColorActive");
        style.labelTextRect = w.rectangle("labelTextRect");
        style.labelTextJustify = w.integer("labelTextJustify");
    }
    // Set last, once the values above are in place. It is also set when the section has no OK
    // button.
    style.loaded = true;
}

// Reads the bar's own colours and height, then sorts its widgets by name. Widgets with other names
// are passed over, and their order in the skin doesn't matter.
void QvsLookAndFeel::readTitlebarSkin(const SkinSection& section)
{
    const auto& bar = *section.getElement();
    look.titleGradientTop = hexColour(bar, "gradientTop");
    look.titleGradientBtm = hexColour(bar, "gradientBtm");
    look.titleBarHeight = integer(bar, "height");

    for (const auto& spec : section.getWidgets())
    {
        const auto& e = *spec.element;
        const auto& name = spec.name;
        if (name == "connectedIcon")
        {
            look.iconConnected = lookUp(e, "iconConnected");
            look.iconDisconnected = lookUp(e, "iconDisconnected");
            look.stateIconX = integer(e, "positionX");
            look.stateIconY = integer(e, "positionY");
            readFont(e, "font", look.titleFont);
            look.titleFontColor = hexColour(e, "fontColor");
            look.titleFontSize = decimal(e, "fontSize");
        }
        else if (name == "pauseButton")
        {
            // Applying a skin again replaces the button. Whether it is shown is up to
            // setConnected, so a new button keeps the state its maker gave it until that next
            // runs.
            pauseButton = makeTitleBarButton(e);
            if (pauseButton != nullptr)
            {
                // JUCE fills this background while a button is toggled on. Alpha 0 leaves just the
                // image to show the state.
                pauseButton->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00000000));
                // A click doesn't flip the button by itself; its on state changes only when code
                // sets it.
                pauseButton->setClickingTogglesState(false);
                pauseButton->setWantsKeyboardFocus(false);
            }
        }
        else if (name == "settingsButton")
        {
            settingsButton = makeTitleBarButton(e);
        }
        else if (name == "netbookButton")
        {
            netbookButton = makeTitleBarButton(e);
            if (netbookButton != nullptr)
            {
                netbookButton->setWantsKeyboardFocus(false);
                // Keeps the X position the maker gave the button, so that it is still known after
                // the button has been moved.
                look.netbookOffsetX = netbookButton->getX();
            }
        }
        else if (name == "closeButton" || name == "minimizeButton" || name == "maximizeButton")
        {
            // The three window buttons share this branch. The name picks the set of images, the
            // text and the offsets, and the reading below is the same for all of them.
            const bool maximise = name == "maximizeButton";
            auto* images = name == "closeButton" ? look.closeButtonImages
                           : maximise            ? look.maximiseButtonImages
                                                 : look.minimiseButtonImages;
            auto& buttonName = name == "closeButton" ? look.closeButtonName
                               : maximise            ? look.maximiseButtonName
                                                     : look.minimiseButtonName;
            auto& x = name == "closeButton" ? look.closeButtonX
                      : maximise            ? look.maximiseButtonX
                                            : look.minimiseButtonX;
            auto& y = name == "closeButton" ? look.closeButtonY
                      : maximise            ? look.maximiseButtonY
                                            : look.minimiseButtonY;
            // The tooltip text is used as the button's component name in
            // createDocumentWindowButton.
            buttonName = SkinValues::text(e, "toolTip");
            x = integer(e, "positionX");
            y = integer(e, "positionY");
            // The slots have a fixed order: 0 up, 1 over, 2 down, and 3 to 5 the same three for
            // the on state. createDocumentWindowButton relies on it, and slot 0 also gives the
            // button its size.
            lookUpInto(images[0], e, "upImage");
            lookUpInto(images[1], e, "overImage");
            lookUpInto(images[2], e, "downImage");
            if (maximise)
            {
                lookUpInto(images[3], e, "upImageOn");
                lookUpInto(images[4], e, "overImageOn");
                lookUpInto(images[5], e, "downImageOn");
            }
        }
    }
}

// Gives null while no maker is installed. The maker therefore has to be set before applySkin, or
// the pause, settings and netbook buttons won't exist; their users check for null.
std::unique_ptr<juce::DrawableButton> QvsLookAndFeel::makeTitleBarButton(const juce::XmlElement& widget) const
{
    return titleBarButtonMaker != nullptr ? titleBarButtonMaker(widget) : nullptr;
}

//==============================================================================
void QvsLookAndFeel::setBusy(bool shouldShowWaitCursor)
{
    // exchange stores the new value and returns the old one in a single step, so only a real
    // change goes further. This is a switch, not a counter: one call with false ends the wait
    // cursor however many calls with true came before. Off the message thread only the flag
    // changes, and the cursor follows at the next mouse move.
    if (busy.exchange(shouldShowWaitCursor) == shouldShowWaitCursor)
        return;
    // The cursor under the mouse changes now, not at the next mouse move.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        juce::MessageManager::getInstance()->isThisTheMessageThread())
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

// While busy, the wait cursor replaces whatever cursor the component under the mouse has set.
juce::MouseCursor QvsLookAndFeel::getMouseCursorFor(juce::Component& component)
{
    if (busy.load())
        return juce::MouseCursor::WaitCursor;
    return juce::LookAndFeel_V3::getMouseCursorFor(component);
}

void QvsLookAndFeel::setConnected(juce::DocumentWindow* window, bool isConnected)
{
    // Without a window nothing is recorded, so the connected flag keeps its old value as well.
    if (window == nullptr)
        return;
    connected = isConnected;
    // The connected icon needs both conditions: a link that is up but paused shows the
    // disconnected icon. The paused flag isn't touched here, so a pause outlasts a lost
    // connection.
    window->setIcon(connected && ! paused ? look.iconConnected : look.iconDisconnected);
    // Settings are offered only while disconnected and pausing only while connected, so one of the
    // two buttons is visible at a time. Either may be null if the skin didn't produce it.
    if (settingsButton != nullptr)
    {
        settingsButton->setEnabled(! connected);
        settingsButton->setVisible(! connected);
    }
    if (pauseButton != nullptr)
    {
        pauseButton->setEnabled(connected);
        pauseButton->setVisible(connected);
    }
}

void QvsLookAndFeel::setPaused(juce::DocumentWindow* window, bool isPaused)
{
    if (window == nullptr)
        return;
    paused = isPaused;
    window->setIcon(connected && ! paused ? look.iconConnected : look.iconDisconnected);
    // The title text changes along with the icon, so the window is painted again.
    window->repaint();
}

void QvsLookAndFeel::setLinkNote(juce::DocumentWindow* window, const juce::String& note)
{
    // Unlike the two setters above, this keeps its value even without a window; the next title bar
    // to be drawn picks it up.
    linkNote = note;
    if (window != nullptr)
        window->repaint();
}

juce::String QvsLookAndFeel::titleStateText() const
{
    // Disconnected outranks paused. Connected, not paused and with the note "Port 1", the result
    // is " Connected! (Port 1)". The leading space keeps the text clear of the icon it is drawn
    // beside.
    const juce::String state = ! connected ? " Disconnected!" : (paused ? " Paused!" : " Connected!");
    return linkNote.isEmpty() ? state : state + " (" + linkNote + ")";
}

//==============================================================================
juce::String QvsLookAndFeel::shortcutText(const juce::String& frameworkText)
{
    // Text without the prefix, such as "Ctrl+S", goes back unchanged.
    const int start = frameworkText.indexOf(shortcutPrefix);
    if (start < 0)
        return frameworkText;
    // Cuts off the prefix and the closing quote. For "shortcut: 'a'", 13 characters long with a
    // prefix of 11, it takes position 11 up to 12 and leaves "a".
    return frameworkText.substring(start + (int) strlen(shortcutPrefix), frameworkText.length() - 1);
}

void QvsLookAndFeel::preparePopupMenuWindow(juce::Component& newWindow)
{
    repaintUnderWhenGone(newWindow);
}

void QvsLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(look.menuBorderColor);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void QvsLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Only the shortcut text is altered. The rest is JUCE's own drawing, which picks up the colour
    // ids set in readPopupMenuSkin.
    juce::LookAndFeel_V3::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                            shortcutText(shortcutKeyText), icon, textColour);
}

const MenuBarStyle& QvsLookAndFeel::styleFor(juce::MenuBarComponent& menuBar) const
{
    // The type of the bar's model decides, not its window or name. A bar without a model gets the
    // main style, because casting a null pointer gives null.
    return dynamic_cast<ManageMenuBarLook*>(menuBar.getModel()) != nullptr ? look.mmMenuBarStyle : look.menuBarStyle;
}

void QvsLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    // The bar shows what lies behind it.
    g.fillAll(juce::Colour(0x00000000));
}

juce::Font QvsLookAndFeel::getMenuBarFont(juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    const auto& style = styleFor(menuBar);
    // JUCE also measures the items with this font, and drawMenuBarItem draws with it, so the
    // widths fit the text.
    return style.font.withHeight(style.fontSize);
}

void QvsLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                     const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                     juce::MenuBarComponent& menuBar)
{
    const auto& style = styleFor(menuBar);
    juce::Colour colour;
    // Tested first, so a disabled bar never shows a highlight, even with the mouse over it.
    if (! menuBar.isEnabled())
    {
        // Halves the text's alpha, so 255 becomes 128. The cast below selects the 0 to 255 version
        // of withAlpha; the other one expects a fraction from 0 to 1.
        const int alpha = juce::jmin(255, juce::roundToInt(style.topLevelTextColor.getAlpha() * 0.5f));
        colour = style.topLevelTextColor.withAlpha((juce::uint8) alpha);
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll(style.itemHighlightedColor);
        colour = style.topLevelTextColorSelected;
    }
    else
    {
        colour = style.topLevelTextColor;
    }
    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    g.setColour(colour);
    // Keeps the name on one line and squeezes it if the item is too narrow.
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

void QvsLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setFont(look.tooltipFont);
    juce::LookAndFeel_V3::drawTooltip(g, text, width, height);
}

void QvsLookAndFeel::drawCornerResizer(juce::Graphics& g, int, int, bool, bool)
{
    // Four ridges across the corner, each a light line beside a dark one.
    const float starts[] = {0.0f, 0.9f, 3.6f, 4.5f, 7.2f, 8.1f, 10.8f, 11.7f};
    for (int i = 0; i < 8; ++i)
    {
        g.setColour(juce::Colour(i % 2 == 0 ? 0x99909090 : 0xff222222));
        // Each line runs from the bottom edge to the right edge of a fixed 13-pixel square; the
        // size passed in is not used. For i = 2 it goes from (3.6, 13) to (13, 3.6), so a larger
        // start gives a shorter line nearer the corner.
        g.drawLine(starts[i], 13.0f, 13.0f, starts[i], 0.9f);
    }
}

void QvsLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool isMouseOver, bool)
{
    const juce::Colour accent{0xFFFFBC00}, well{0xFF131417}, edge{0xFF6B7079}, edgeOver{0xFFA3A8B0}, mark{0xFF17181B};
    // isColourSpecified looks only at colours set on the component itself. The button colour that
    // readAlertWindowSkin sets for the whole look-and-feel therefore doesn't reach the tick boxes,
    // which stay amber unless one is given its own colour.
    const auto fill = component.isColourSpecified(juce::TextButton::buttonColourId)
                          ? component.findColour(juce::TextButton::buttonColourId)
                          : accent;
    const float alpha = isEnabled ? 1.0f : 0.4f;
    // Half a pixel less on each side puts the one-pixel outline fully inside the given area.
    const auto box = juce::Rectangle<float>(x, y, w, h).reduced(0.5f);
    constexpr float radius = 3.0f;
    if (! ticked)
    {
        g.setColour(well.withMultipliedAlpha(alpha));
        g.fillRoundedRectangle(box, radius);
        // The brighter edge under the mouse is kept for boxes that can be clicked.
        g.setColour((isMouseOver && isEnabled ? edgeOver : edge).withMultipliedAlpha(alpha));
        g.drawRoundedRectangle(box, radius, 1.0f);
        return;
    }
    g.setColour(fill.withMultipliedAlpha(alpha));
    g.fillRoundedRectangle(box, radius);
    juce::Path check;
    // The tick's points are fractions of the box, so it scales with it. A 20-pixel box at 0, 0
    // shrinks to 19, and the tick starts at about (4.7, 10.4).
    check.startNewSubPath(box.getX() + box.getWidth() * 0.22f, box.getY() + box.getHeight() * 0.52f);
    check.lineTo(box.getX() + box.getWidth() * 0.42f, box.getY() + box.getHeight() * 0.72f);
    check.lineTo(box.getX() + box.getWidth() * 0.78f, box.getY() + box.getHeight() * 0.28f);
    g.setColour(mark.withMultipliedAlpha(alpha));
    // The line grows with the box but never gets thinner than 1.5: a width of 14 gives 2, a width
    // of 10 gives 1.5.
    g.strokePath(check, juce::PathStrokeType(juce::jmax(1.5f, w / 7.0f), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}

void QvsLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // Both ends of the gradient have the same x, so the colour changes only from top to bottom.
    g.setGradientFill(juce::ColourGradient(look.tableHeaderGradientTop, 0.0f, 0.0f, look.tableHeaderGradientBtm, 0.0f,
                                           (float) header.getHeight(), false));
    g.fillRect(0, 0, header.getWidth(), header.getHeight());
}

//==============================================================================
void QvsLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int, int,
                                                const juce::Image* icon, bool)
{
    const bool active = window.isActiveWindow();
    // An inactive window gets both colours shifted a little towards their contrast, which sets it
    // apart from the active one.
    const auto top = active ? look.titleGradientTop : look.titleGradientTop.contrasting(0.15f);
    const auto bottom = active ? look.titleGradientBtm : look.titleGradientBtm.contrasting(0.15f);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.0f, bottom, 0.0f, (float) h, false));
    g.fillAll();

    auto font = look.titleFont;
    // Windows other than the main one show just their name in the centre, at 0.65 of the bar's
    // height (19.5 for a bar of 30), and return before the icon and link state.
    if (window.getName() != mainWindowName)
    {
        font.setHeight(0.65f * (float) h);
        g.setFont(font);
        g.setColour(juce::Colour(0xfff5f5f5));
        g.drawText(window.getName(), 0, 0, w, h, juce::Justification::centred, true);
        return;
    }
    // The state text is placed by the icon, so without one the main window's bar is left with its
    // background alone. setConnected and setPaused are what supply the icon.
    if (icon == nullptr || icon->isNull())
        return;
    font.setHeight(look.titleFontSize);
    const float opacity = active ? 1.0f : 0.6f;
    // This fades the icon only. setColour below replaces the opacity, which is why the text colour
    // is multiplied by it again.
    g.setOpacity(opacity);
    g.drawImageAt(*icon, look.stateIconX, look.stateIconY);
    const juce::String text = titleStateText();
    g.setFont(font);
    g.setColour(look.titleFontColor.withMultipliedAlpha(opacity));
    // The text starts at the icon's right edge and gets the smaller of its own width and the room
    // left. In a bar 400 wide with x at 300, a text of 150 gets 100; if x is past the bar, it gets
    // 0 and not a negative width.
    const int x = look.stateIconX + icon->getWidth();
    // A long port name ends in an ellipsis rather than past the window.
    const int textWidth = juce::jmin((int) std::ceil(font.getStringWidthFloat(text)), juce::jmax(0, w - x));
    g.drawText(text, x, 1, textWidth, h, juce::Justification::centredLeft, true);
}

juce::Button* QvsLookAndFeel::createDocumentWindowButton(int buttonType)
{
    using D = juce::DocumentWindow;
    // Points into the look values, so a skin has to be applied before the window makes its
    // buttons.
    const juce::DrawableImage* images = nullptr;
    const juce::String* name = nullptr;
    if (buttonType == D::closeButton)
    {
        images = look.closeButtonImages;
        name = &look.closeButtonName;
    }
    else if (buttonType == D::minimiseButton)
    {
        images = look.minimiseButtonImages;
        name = &look.minimiseButtonName;
    }
    else if (buttonType == D::maximiseButton)
    {
        images = look.maximiseButtonImages;
        name = &look.maximiseButtonName;
    }
    else
    {
        // Button types other than the three above are left to JUCE.
        return juce::LookAndFeel_V2::createDocumentWindowButton(buttonType);
    }
    // The caller takes ownership of the new button.
    auto* button = new juce::DrawableButton(*name, juce::DrawableButton::ImageRaw);
    // Only the maximise button has images of its own while on: its restore look.
    const bool hasOnImages = buttonType == D::maximiseButton;
    // The down image also stands in for the disabled one. JUCE copies the images, so a button that
    // already exists keeps its look after another skin is applied, until the window makes its
    // buttons again.
    button->setImages(&images[0], &images[1], &images[2], &images[2], hasOnImages ? &images[3] : &images[0],
                      hasOnImages ? &images[4] : &images[1], hasOnImages ? &images[5] : &images[2], nullptr);
    return button;
}

void QvsLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int, int, int titleBarW, int,
                                                   juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                   juce::Button* closeButton, bool)
{
    // Negative offsets keep each button's distance from the right edge.
    const auto place = [titleBarW](juce::Button* button, const juce::DrawableImage& up, int x, int y)
    {
        // The window creates only the buttons it needs, so any of the three may be null. With a
        // bar 800 wide and an offset of -30, the button's left edge is at 770; its size is that of
        // the "up" image.
        if (button != nullptr)
            button->setBounds(titleBarW + x, y, up.getImage().getWidth(), up.getImage().getHeight());
    };
    place(closeButton, look.closeButtonImages[0], look.closeButtonX, look.closeButtonY);
    place(maximiseButton, look.maximiseButtonImages[0], look.maximiseButtonX, look.maximiseButtonY);
    place(minimiseButton, look.minimiseButtonImages[0], look.minimiseButtonX, look.minimiseButtonY);
}
