#pragma once

#include "skin/SkinDocument.h"
#include "ui/Overlay.h"
#include "widgets/ShownTextEditor.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class BlockLibraryManager;
class QVSDrawableButton;
class QVSLabelComponent;
class SkinManager;
struct WidgetFinisher;

// The prompt for the name of a block-library entry: Save reports the text
// typed, Cancel reports closed. The owner checks the name and shows the
// prompt again when it refuses it.
class BlockLibNameDialog : public juce::Component,
                           public QVSResizableComponent,
                           public juce::Button::Listener,
                           public Overlay
{
public:
    using Mode = NamePromptOpening::Mode;
    static constexpr Mode save = NamePromptOpening::save;
    static constexpr Mode saveAs = NamePromptOpening::saveAs;
    static constexpr Mode rename = NamePromptOpening::rename;

    // What the last input did; the owner hears it through the callbacks.
    enum Result
    {
        none = 0,
        shown = 1,
        saveConfirmed = 2,
        saveAsConfirmed = 3,
        renameConfirmed = 4,
        cancelled = 5
    };

    static constexpr int maxNameLength = 31;

    // A null skin keeps the prompt bare: no background, buttons or label.
    explicit BlockLibNameDialog(const SkinManager* skin = nullptr);
    ~BlockLibNameDialog() override;

    // Opens the prompt for that entry. The box shows the proposed name, else
    // the name of the library's entry of that key, else its block type's
    // name; with none of these it is empty.
    void show(Mode mode, const uint8_t entryKey[16], const juce::String& name, BlockLibraryManager* library = nullptr);
    // Hidden, result confirmed in the prompt's mode: what its Save and Return do.
    void confirm();
    // Hidden, result cancelled: what Escape, Close, Cancel and a press
    // outside the frame do.
    void cancel();

    // A NamePromptOpening: mode, key and proposed text, looked up in library;
    // the entry is its opener's to remember.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { cancel(); }
    // Back with the text as typed, selected for a new try.
    void reopenOverlay() override;

    Result getResult() const { return result; }
    const juce::String& getTitle() const { return title; }
    juce::Rectangle<int> getFrameBounds() const { return frameBounds; }
    QVSDrawableButton* getCloseButton() const { return closeButton.get(); }
    QVSDrawableButton* getSaveButton() const { return saveButton.get(); }
    QVSDrawableButton* getCancelButton() const { return cancelButton.get(); }
    QVSLabelComponent* getDescription() const { return description.get(); }
    // What the last skin read found wrong; the owner decides what to say.
    const SkinReport& getSkinReport() const { return skinReport; }

    // The mode's word in the title; empty for a value outside the modes.
    static juce::String modeWord(Mode mode);

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void applyScale(bool applyTransform) override;
    void buttonClicked(juce::Button* button) override;

    Mode getMode() const { return mode; }
    // The key of the entry the prompt names: 16 bytes.
    const uint8_t* getEntryKey() const { return entryKey; }
    // Exists while the prompt shows.
    ShownTextEditor& getTextBox() { return textBox; }
    const ShownTextEditor& getTextBox() const { return textBox; }
    // Where the prompt looks up the entry it names; the overlay set-up gives
    // the program's library.
    void setLibrary(BlockLibraryManager* libraryToUse) { library = libraryToUse; }

private:
    Mode mode = save;
    uint8_t entryKey[16] = {};
    ShownTextEditor textBox{*this, [this] { return makeTextBox(); }};
    BlockLibraryManager* library = nullptr;

    void applySkin(const SkinManager& skin);
    std::vector<WidgetFinisher> widgetFinishers(const SkinManager& skin);
    std::unique_ptr<juce::TextEditor> makeTextBox() const;
    void selectAndFocusText();

    // The skin's look for the box, kept for each time it is built.
    std::unique_ptr<juce::XmlElement> boxLook;
    const SkinManager* boxSkin = nullptr;
    SkinReport skinReport;

    juce::Point<int> backgroundPosition;
    juce::Rectangle<int> frameBounds;
    juce::Image background;
    juce::String title, titleString;
    juce::Rectangle<int> titleBarBounds;
    juce::Font titleFont;
    juce::uint32 titleColour = 0;
    float titleHeight = 12.0f;

    Result result = none;

    std::unique_ptr<QVSDrawableButton> closeButton;
    std::unique_ptr<QVSLabelComponent> description;
    std::unique_ptr<QVSDrawableButton> saveButton;
    std::unique_ptr<QVSDrawableButton> cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BlockLibNameDialog)
};
