#pragma once

#include "skin/LabelStyle.h"
#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

class SkinManager;

// The program's text label: three colour pairs that follow the mouse and the
// owner's selection, a background picture, a placeholder while empty and
// group lines beside the text.
class QVSLabelComponent : public juce::Label, public QVSResizableComponent, public QVSEffectParam_Impl
{
public:
    QVSLabelComponent(int x, int y, int width, int height, const juce::String& componentName, float fontHeight,
                      const juce::String& text, const juce::Font& font, juce::uint32 textColour,
                      juce::Justification justification);

    // Resets the style, then fills it from the element when there is one.
    static void readStyle(const SkinManager* skin, const juce::XmlElement* element, LabelStyle& style);
    // A label placed, coloured and justified from the style; never null.
    static std::unique_ptr<QVSLabelComponent> create(const LabelStyle& style);

    void updateStateColours();
    void setBackgroundImage(const juce::Image& image, juce::Rectangle<int> placement);
    // Width of the text and three blanks; position and height stay.
    void fitWidthToText();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    juce::TextEditor* createEditorComponent() override;
    void textWasChanged() override;
    void refresh() override {}
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    // What the skin says about the text: how many lines, its state colours,
    // its alpha while disabled, a dimmed tail, group lines and the text shown
    // while empty.
    struct Look
    {
        int maxLineCount = -1;
        bool useAlpha = true;
        float alpha = 0.5f;
        bool useCharMask = false;
        int charMaskIndex = 0;
        float charMaskAlpha = 1.0f;
        bool useStateColours = false;
        juce::uint32 normalTextColour = 0, normalBgColour = 0;
        juce::uint32 selectedTextColour = 0, selectedBgColour = 0;
        juce::uint32 mouseOverTextColour = 0, mouseOverBgColour = 0;
        bool groupLines = false;
        int groupLinesStyle = 2;
        juce::uint32 groupLinesColour = 0;
        float groupLinesWidth = 0.0f;
        float emptyTextAlpha = 1.0f;
        juce::String emptyText;
    };
    const Look& getLook() const { return labelLook; }
    Look& look() { return labelLook; }

    bool isHovered() const { return mouseOver; }
    bool isSelected() const { return selected; }
    // Recolours for the new state.
    void setSelected(bool nowSelected);
    // With restrict, the editor takes at most maxLength of the allowed characters (0 or empty: any).
    void setInputRestriction(bool restrict, int maxLength, const juce::String& allowedCharacters);
    // Whether a click on an enabled label tells the listeners it was selected.
    bool getNotifyOnClick() const { return notifyOnClick; }
    void setNotifyOnClick(bool on) { notifyOnClick = on; }

private:
    void drawGroupLines(juce::Graphics&);
    // Whether the label may count as under the mouse at all.
    bool canShowMouseOver();
    void setMouseOver(bool over);

    Look labelLook;
    bool mouseOver = false;
    bool selected = false;
    bool restrictInput = false;
    int maxLength = 0;
    juce::String allowedCharacters;
    std::unique_ptr<juce::Drawable> backgroundDrawable;
    juce::Rectangle<int> backgroundPlacement;
    bool notifyOnClick = false;

    JUCE_DECLARE_NON_COPYABLE(QVSLabelComponent)
};
