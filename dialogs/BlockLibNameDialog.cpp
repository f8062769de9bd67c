/*
 * Shows a prompt for a name, built from a skin section, and tells its owner how the prompt ended.
 * The constructor reads the skin once; after that show() fills the prompt for an entry, and
 * confirm() or cancel() hides it. Keys, button clicks and presses outside the frame all end in
 * those two methods. Both set the result before calling the owner, who may read it in the callback
 * or bring the prompt back with reopenOverlay().
 */
#include "dialogs/BlockLibNameDialog.h"

#include "widgets/BuiltWidget.h"
#include "midi/BlockTypeTable.h"
#include "midi/CodeTextTable.h"
#include "model/BlockLibraryManager.h"
#include "skin/SkinManager.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cstring>

namespace
{
// The row of -1 and null closes the table, so a new mode goes above it.
const CodeTextRow modeWords[] = {{BlockLibNameDialog::save, "Save"},
                                 {BlockLibNameDialog::saveAs, "Save As"},
                                 {BlockLibNameDialog::rename, "Rename"},
                                 {-1, nullptr}};

// The blank to the tilde: what a library file name and the unit's display
// both take.
juce::String printableAscii()
{
    // Both ends count: codes 32 to 126 give 95 characters.
    juce::String s;
    for (juce::juce_wchar c = 32; c <= 126; ++c)
        s += juce::String::charToString(c);
    return s;
}
} // namespace

BlockLibNameDialog::BlockLibNameDialog(const SkinManager* skin)
{
    // The skin comes first because the prompt takes its size from the background image read there.
    // With no skin the bounds are 0 by 0.
    if (skin != nullptr)
        applySkin(*skin);
    setBounds(juce::Rectangle<int>(backgroundPosition.x, backgroundPosition.y, background.getWidth(),
                                   background.getHeight()));
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    setVisible(false);
}

BlockLibNameDialog::~BlockLibNameDialog()
{
    cancelButton.reset();
    saveButton.reset();
    description.reset();
    closeButton.reset();
}

void BlockLibNameDialog::applySkin(const SkinManager& skin)
{
    // Emptied first, so findings of an earlier read don't linger; a skin without the section
    // leaves the report empty.
    skinReport = {};
    const auto* section = skin.getDocument().section("BlockLibraryNameDialog");
    if (section == nullptr)
        return;
    const auto a = section->attributes();
    background = a.image("background");
    backgroundPosition = {a.integer("positionX"), a.integer("positionY")};
    frameBounds = a.rectangle("dlgBounds");
    titleBarBounds = a.rectangle("titleBarBounds");
    titleFont = SkinValues::toFont(skin, a.text("titleFont"), 12.0);
    titleHeight = (float) a.decimal("titleFontSize");
    titleColour = a.hexColour("titleFontColor");
    titleString = a.text("titleString");

    using K = WidgetKind;
    // These names tie the skin's widgets to the finishers in widgetFinishers(), so a name changed
    // here must change there too.
    static const std::vector<WidgetDefault> widgetTable{
        {"Close", K::drawableButton, WidgetFlag::listened},
        {"SaveBtn", K::drawableButton, WidgetFlag::listened},
        {"CancelBtn", K::drawableButton, WidgetFlag::listened},
        {"description", K::label},
        {"editBox", K::custom},
    };
    WidgetHooks hooks;
    hooks.buttonListener = this;
    SkinWidgetBuilder(skin).buildEach(section->bind(widgetTable, skinReport), hooks, widgetFinishers(skin), {});
    // The buttons go over the label, in this order whatever the skin's.
    for (auto* b : {closeButton.get(), saveButton.get(), cancelButton.get()})
        if (b != nullptr)
            addAndMakeVisible(*b);
}

// Each finisher takes what was built for one name and puts it in its member. The editBox one holds
// the skin by reference, so the list is meant to be used at once, as applySkin() does, and not
// stored.
std::vector<WidgetFinisher> BlockLibNameDialog::widgetFinishers(const SkinManager& skin)
{
    return {
        {"Close", storeIn(closeButton)},
        {"SaveBtn", storeIn(saveButton)},
        {"CancelBtn", storeIn(cancelButton)},
        {"description", storeIn(description,
                                [this](const WidgetSpec& spec, QVSLabelComponent& label)
                                {
                                    label.setText(spec.attributes().text("string"), juce::dontSendNotification);
                                    addAndMakeVisible(label);
                                })},
        {"editBox",
         [this, &skin](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
         {
             // The box is the prompt's own, so its owner reads one text box
             // whatever the skin; the skin gives its look.
             boxLook = std::make_unique<juce::XmlElement>(*spec.element);
             // Kept as a bare pointer and used again whenever the box is made, so the skin has to
             // outlive the prompt.
             boxSkin = &skin;
             textBox.setBounds(spec.attributes().rectangle("bounds"));
             return std::unique_ptr<juce::Component>();
         }},
    };
}

// Makes a plain box with the prompt's own input rules, then has the skin builder make a second
// editor from the saved element and copies its look over. That second editor is dropped on return.
// Without a saved look, the plain box is the result.
std::unique_ptr<juce::TextEditor> BlockLibNameDialog::makeTextBox() const
{
    auto box = std::make_unique<juce::TextEditor>();
    box->setMultiLine(false);
    // Lets Return and Escape pass from the box up to keyPressed(), which confirms or cancels.
    box->setEscapeAndReturnKeysConsumed(false);
    box->setInputRestrictions(maxNameLength, printableAscii());
    if (boxLook == nullptr || boxSkin == nullptr)
        return box;
    if (auto made = SkinWidgetBuilder(*boxSkin).createTextEditor(boxLook.get(), "editBox"))
    {
        box->setName("editBox");
        box->setMultiLine(made->isMultiLine(), true);
        box->setCaretVisible(made->isCaretVisible());
        box->setFont(made->getFont());
        box->setBounds(made->getBounds());
        // Colours the skin leaves unset are not copied, so the box keeps its default for them.
        for (const int id :
             {juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId, juce::TextEditor::highlightColourId,
              juce::TextEditor::highlightedTextColourId, juce::TextEditor::outlineColourId,
              juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
            if (made->isColourSpecified(id))
                box->setColour(id, made->findColour(id));
        // setFont() affects text added later; this restyles what the box already holds.
        box->applyFontToAllText(made->getFont());
    }
    return box;
}

// With the whole text selected, the first key typed replaces the proposal. Focus is asked for only
// when the box is on screen, since a component that isn't showing can't take it.
void BlockLibNameDialog::selectAndFocusText()
{
    auto* box = textBox.get();
    if (box == nullptr)
        return;
    box->moveCaretToEnd();
    box->selectAll();
    if (box->isShowing())
        box->grabKeyboardFocus();
}

juce::String BlockLibNameDialog::modeWord(Mode m)
{
    return lookupCodeText(modeWords, m);
}

void BlockLibNameDialog::show(Mode newMode, const uint8_t key[16], const juce::String& name,
                              BlockLibraryManager* blockLibrary)
{
    mode = newMode;
    library = blockLibrary;
    if (key != nullptr)
        std::memcpy(entryKey, key, sizeof(entryKey));
    // With a titleString of "Block" and mode saveAs the title reads "Block: Save As".
    title = titleString + ": " + modeWord(mode);

    juce::String text = name;
    if (text.isEmpty() && library != nullptr)
        if (const auto* entry = library->findEntry(juce::Uuid(entryKey)))
            text = entry->name.isNotEmpty() ? entry->name : lookupCodeText(BlockTypeNames, entry->effectType);
    // A prompt with nothing to propose starts empty, never with the name
    // typed for another entry.
    textBox.setText(text);

    // Visible before the selection, because the editor to select in exists only while the prompt
    // shows.
    setVisible(true);
    setWantsKeyboardFocus(true);
    selectAndFocusText();
    result = shown;
    reportShown();
}

void BlockLibNameDialog::confirm()
{
    // A mode outside the three returns here, leaving the prompt open and the owner uncalled.
    switch (mode)
    {
    case save:
        result = saveConfirmed;
        break;
    case saveAs:
        result = saveAsConfirmed;
        break;
    case rename:
        result = renameConfirmed;
        break;
    default:
        return;
    }
    // Hidden before the report: an owner that refuses the name may reopen the prompt inside the
    // callback, and hiding afterwards would undo that. The text is still readable from textBox
    // once the editor is gone.
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportText(textBox.getText());
}

void BlockLibNameDialog::cancel()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    result = cancelled;
    reportClosed();
}

void BlockLibNameDialog::openOverlay(const OverlayOpening& opening)
{
    const auto prompt = openingOf<NamePromptOpening>(opening);
    // The library is handed back to show() because show() overwrites the member; left out, the
    // default null would clear it.
    show(prompt.mode, prompt.entryKey.getRawData(), prompt.proposedName, library);
}

// Mode, key, title and result stay as they were, and the owner gets no shown report.
void BlockLibNameDialog::reopenOverlay()
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    selectAndFocusText();
}

bool BlockLibNameDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        confirm();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    return false;
}

void BlockLibNameDialog::buttonClicked(juce::Button* button)
{
    // A button the skin lacks is a null member, so a null argument would match it and confirm or
    // cancel.
    if (button == nullptr)
        return;
    if (button == saveButton.get())
        confirm();
    else if (button == closeButton.get() || button == cancelButton.get())
        cancel();
}

// The press is compared in the prompt's own coordinates. An empty frame contains no point, so
// without skin bounds any press here cancels.
void BlockLibNameDialog::mouseDown(const juce::MouseEvent& e)
{
    if (! frameBounds.contains(e.getEventRelativeTo(this).getPosition()))
        cancel();
}

void BlockLibNameDialog::paint(juce::Graphics& g)
{
    if (! isVisible())
        return;
    if (background.isValid())
        g.drawImage(background, juce::Rectangle<float>((float) backgroundPosition.x, (float) backgroundPosition.y,
                                                       (float) background.getWidth(), (float) background.getHeight()));
    if (title.isEmpty())
        return;
    // A font height must be above zero: a skin size of 0 is drawn as 0.1.
    g.setFont(titleFont.withHeight(juce::jlimit(0.1f, 10000.0f, titleHeight)));
    g.setColour(juce::Colour(titleColour));
    g.drawText(title, titleBarBounds, juce::Justification::centred, false);
}

void BlockLibNameDialog::applyScale(bool applyTransform)
{
    // The caller's transform choice applies to the prompt itself; its children get the same factor
    // but are told not to apply a transform.
    applyScaleTo(*this, applyTransform);
    for (QVSResizableComponent* c :
         {(QVSResizableComponent*) closeButton.get(), (QVSResizableComponent*) description.get(),
          (QVSResizableComponent*) saveButton.get(), (QVSResizableComponent*) cancelButton.get()})
        if (c != nullptr)
        {
            c->setScaleFactor(scaleFactor);
            c->applyScale(false);
        }
}
