#pragma once

#include "dialogs/PreferencesCategory.h"
#include "requests/RequestEvent.h"
#include "widgets/ShownTextEditor.h"

#include <memory>

// The "Workspace" page: the snapshot, block-library and template folders,
// each picked with the folder chooser. A new block-library folder loads the
// library from it.
class PrefsWorkspaceContent : public PreferencesCategory, private juce::Button::Listener, private RequestEventListener
{
public:
    PrefsWorkspaceContent(PreferencesDialogContent& owner, const juce::String& name,
                          const PreferencesServices& services);
    ~PrefsWorkspaceContent() override;

    void refreshFromConfig() override;
    void setControlsEnabled(bool enabled) override;
    void applyScale(bool apply) override;

    // The page's controls.
    QVSDrawableButton* getSnapshotsBrowse() const { return snapshotsBrowse.get(); }
    ShownTextEditor* getSnapshotEditBox() const { return snapshotEditBox.get(); }
    QVSDrawableButton* getBlockLibBrowse() const { return blockLibBrowse.get(); }
    ShownTextEditor* getBlockLibEditBox() const { return blockLibEditBox.get(); }
    QVSDrawableButton* getTemplatesBrowse() const { return templatesBrowse.get(); }
    ShownTextEditor* getTemplatesEditBox() const { return templatesEditBox.get(); }

private:
    std::unique_ptr<QVSLabelComponent> snapshotsLabel;
    std::unique_ptr<QVSDrawableButton> snapshotsBrowse;
    std::unique_ptr<ShownTextEditor> snapshotEditBox;
    std::unique_ptr<QVSLabelComponent> blockLibLabel;
    std::unique_ptr<QVSDrawableButton> blockLibBrowse;
    std::unique_ptr<ShownTextEditor> blockLibEditBox;
    std::unique_ptr<QVSLabelComponent> blockLibNotes;
    std::unique_ptr<QVSLabelComponent> templatesLabel;
    std::unique_ptr<QVSDrawableButton> templatesBrowse;
    std::unique_ptr<ShownTextEditor> templatesEditBox;
    std::unique_ptr<QVSLabelComponent> templatesNotes;

    enum class Folder
    {
        snapshots,
        blockLibrary,
        templates
    };

    void buttonClicked(juce::Button* button) override;
    void requestEvent(const RequestEvent& event) override;
    void chooseFolder(Folder folder);
    void folderChosen(Folder folder, const juce::File& chosen);
    void startLibraryLoad();
    // Built while the page shows; the rectangle is the box's in the design.
    std::unique_ptr<ShownTextEditor> createStyledTextEditor(const char* name, juce::Rectangle<int>& designRect);

    float scaledTextSize() const;

    float textSize = 0.0f;
    bool scaledFonts = false;
    juce::Rectangle<int> snapshotRect, blockLibRect, templatesRect;
    // A folder chosen while the library was loading from the one before: the
    // load runs again once that one ends.
    bool reloadWhenLoaded = false;

    JUCE_DECLARE_NON_COPYABLE(PrefsWorkspaceContent)
};
