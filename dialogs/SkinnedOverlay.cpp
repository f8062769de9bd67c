/*
 * Loads a dialog's frame from a skin section and draws it in layers: the background or a plain
 * substitute, the title, the derived class's content, and the focus ring last. A derived class
 * calls readFrame to fill the values that paint uses, and supplies leave(), where each way of
 * closing ends. The focused pointer is only borrowed, so a derived class has to clear it before it
 * deletes that component.
 */
#include "dialogs/SkinnedOverlay.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/SkinWidgetBuilder.h"

SkinnedOverlay::SkinnedOverlay(const SkinManager* skinManager) : skin(skinManager) {}

SkinnedOverlay::~SkinnedOverlay() = default;

const juce::XmlElement* SkinnedOverlay::readFrame(const char* sectionName, TitleNames names)
{
    const auto* section = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), sectionName) : nullptr;
    if (section == nullptr)
        return nullptr;
    const WidgetAttributes a(*section);
    background = a.image("background");
    backgroundPosition = {a.integer("positionX"), a.integer("positionY")};
    frameBounds = a.rectangle("dlgBounds");
    titleBarBounds = a.rectangle("titleBarBounds");
    // This replaces the title a derived class set before the call, so that one lasts only when the
    // section is missing.
    titleString = a.text("titleString");
    titleHeight = (float) a.decimal(names.size);
    titleColour = a.hexColour(names.colour);
    hasTitleFont = a.has(names.font);
    if (hasTitleFont)
        titleFont = SkinValues::toFont(*skin, a.text(names.font), titleHeight);

    if (const auto* close = SkinValues::findWidget(section, "Close"))
    {
        closeButton = SkinWidgetBuilder(*skin).createDrawableButton(close, "Close", this, false);
        if (closeButton != nullptr)
        {
            // Close is worked with the mouse; the keyboard's way out is Escape.
            closeButton->setWantsKeyboardFocus(false);
            addAndMakeVisible(*closeButton);
        }
    }
    // Without a background the size is left as it was, and whoever shows the dialog has to give it
    // one.
    if (background.isValid())
        setSize(background.getWidth(), background.getHeight());
    return section;
}

void SkinnedOverlay::paint(juce::Graphics& g)
{
    if (! isVisible())
        return;
    // The image is stretched to the component's present size, so it keeps its proportions only
    // while the dialog keeps those of the background.
    if (background.isValid())
        g.drawImage(
            background,
            juce::Rectangle<int>(backgroundPosition.x, backgroundPosition.y, getWidth(), getHeight()).toFloat());
    else
    {
        // A skin without the section still shows a frame to work in.
        g.fillAll(juce::Colour(0xcc0b0c0e));
        const auto frame = frameBounds.isEmpty() ? getLocalBounds() : frameBounds;
        g.setColour(juce::Colour(0xff1c1e22));
        g.fillRect(frame);
        g.setColour(juce::Colour(0xff3a3e45));
        g.drawRect(frame);
    }
    if (titleString.isNotEmpty())
    {
        // The height is kept within limits, so a skin value of 0 is drawn at 0.1 rather than with
        // no height.
        g.setFont(hasTitleFont ? titleFont.withHeight(juce::jlimit(0.1f, 10000.0f, titleHeight))
                               : juce::Font(juce::jlimit(0.1f, 10000.0f, titleHeight)));
        g.setColour(juce::Colour(titleColour));
        const auto frame = frameBounds.isEmpty() ? getLocalBounds() : frameBounds;
        g.drawText(titleString, titleBarBounds.isEmpty() ? frame.withHeight(30) : titleBarBounds,
                   juce::Justification::centred, false);
    }
    paintContent(g);
    // Children paint over their parent, so the ring lies one pixel outside the control: bounds of
    // 10, 10, 20, 20 give a ring of 9, 9, 22, 22. The control has to be a direct child, as its
    // bounds are taken in this component's coordinates.
    if (focused != nullptr && focused->isVisible())
    {
        // The theme's focus mark, as every other pane draws it: a 1 px accent
        // ring round what has the keyboard.
        g.setColour(juce::Colour(focusRingColour));
        g.drawRect(focused->getBounds().expanded(1), 1);
    }
}

bool SkinnedOverlay::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the other keys to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    leave();
    return true;
}

void SkinnedOverlay::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this && ! frameBounds.contains(e.getPosition()))
        leave();
}

void SkinnedOverlay::buttonClicked(juce::Button* button)
{
    if (button == closeButton.get())
        leave();
}

void SkinnedOverlay::applyScale(bool applyTransform)
{
    // The Close button, the controls and the graph learn the zoom.
    applyScaleToDialog(*this, applyTransform);
}

void SkinnedOverlay::setFocused(juce::Component* c)
{
    if (c == focused)
        return;
    focused = c;
    repaint();
}
