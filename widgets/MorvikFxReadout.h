#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

// The program's text display: a value with its unit under a knob or slider, a
// field on an effect page, a skinned text field in a pane or dialog. A click
// opens an editor over it; the typed text is checked, optionally clamped,
// shown and reported to the owner as eventTextCommitted.
class MorvikFxReadout : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::Label::Listener,
                        public juce::TextEditor::Listener,
                        public QVSResizableComponent,
                        public QVSEffectParam_Impl
{
public:
    // A width or height of 0 takes the background image's; a text area's
    // width or height of 0 takes the readout's.
    MorvikFxReadout(int x, int y, int width, int height, const juce::String& componentName, float textHeight,
                    const juce::Image* background, const juce::Font* font, juce::Colour textColour,
                    int justificationFlags, juce::Rectangle<int> textRect);
    ~MorvikFxReadout() override;

    // Shows the text with the unit appended once; ignored while the user
    // edits, so a value arriving from the unit never overwrites the typing.
    void setText(const juce::String& newText);
    const juce::String& getText() const { return getDisplayName(); }
    void showEditor();
    void cancelEditing() override;
    bool isEditing() override { return editorLabel.getCurrentTextEditor() != nullptr; }
    bool isEditorOpen() { return isEditing(); }
    virtual const juce::String& getCommittedText() const { return committedText; }

    void setCommittedText(const juce::String& text) { committedText = text; }

    juce::Label& getEditor() { return editorLabel; }
    juce::Rectangle<int> getTextBounds() const { return readoutLook.textArea; }
    const juce::Font& getFont() const { return readoutLook.font; }

    float getNumericValue() override;
    void getDisplayText(juce::String& text) override { text = committedText; }
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    void unitChanged() override { numericMode = getUnitText().isNotEmpty(); }
    void refresh() override { repaint(); }
    void applyScale(bool apply) override;
    bool hitTest(const juce::MouseEvent& event) override { return QVSEffectParam_Impl::hitTest(event); }
    using juce::Component::hitTest;

    void labelTextChanged(juce::Label* label) override;
    void editorShown(juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden(juce::Label* label, juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override { repaint(); }
    void paint(juce::Graphics& g) override;

    // The text's font, colours and place, and what is drawn around it.
    struct Look
    {
        juce::Font font;
        juce::Colour textColour;
        juce::Colour hoverTextColour;
        juce::Image backgroundImage;
        juce::Colour backgroundColour{0x00000000};
        juce::Image overlayImage;
        juce::Rectangle<int> overlayBounds;
        float borderThickness = 0.0f;
        juce::Colour borderColour;
        bool dimWhenDisabled = false;
        float disabledTextAlpha = 0.5f;
        // The first splitLength characters in full colour, the rest at
        // secondPartAlpha.
        bool splitText = false;
        int splitLength = 0;
        float secondPartAlpha = 1.0f;
        int justification = 0;
        juce::Rectangle<int> textArea;
        float minHorizontalScale = 1.0f;
    };
    const Look& getLook() const { return readoutLook; }
    Look& look() { return readoutLook; }

    // What the editor takes, when it opens and what a commit accepts.
    struct Options
    {
        int editorMaxLength = 0;
        juce::String editorAllowedCharacters;
        // A typed number is checked, and clamped when asked, before it counts.
        bool validateNumber = false;
        bool allowDecimal = true;
        bool allowSign = false;
        bool clampOnCommit = false;
        float commitMinimum = 0.0f;
        float commitMaximum = 0.0f;
        // The wheel steps a number being typed.
        bool wheelEditsText = false;
        // Closing the editor on unchanged text commits it all the same.
        bool commitOnClose = true;
        bool clickToEdit = true;
        bool visibleOnlyWhileEditing = false;
    };
    const Options& getOptions() const { return readoutOptions; }
    Options& options() { return readoutOptions; }

    // What the editor keeps of a shown value in numeric mode.
    static constexpr const char* numericCharacters = "0123456789.-";

private:
    float clampForCommit(float value) const;

    Look readoutLook;
    Options readoutOptions;
    juce::String committedText;
    juce::String textAtEditorOpen;
    bool escapePressed = false;
    juce::Rectangle<int> editorArea;
    // A unit is shown, so the editor opens on the number alone.
    bool numericMode = false;
    bool mouseOver = false;
    juce::Label editorLabel;
    bool cancelling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikFxReadout)
};
