/*
 * Lets the user pick three working folders and shows their paths in read-only boxes. A browse
 * click goes through chooseFolder, whose asynchronous answer reaches folderChosen; that stores the
 * path, refreshes the boxes and, for the block library, starts a load. If a load is already
 * running, a flag is set and requestEvent starts the next one when it finishes. The path boxes can
 * be rebuilt while the page lives, so their styling is kept in callbacks and the design rectangles
 * are kept for scaling.
 */
#include "dialogs/PrefsWorkspaceContent.h"

#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/DialogLayer.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
const char* const section = "PreferencesWorkspace";
constexpr int snapshotTitleText = 42;
constexpr int blockLibraryTitleText = 43;
constexpr int templateTitleText = 44;

// Rounds position and size separately to whole pixels, halves going away from zero. At 1.5, a box
// at 10, 20 of size 101 by 25 becomes 15, 30 of size 152 by 38.
juce::Rectangle<int> scaled(juce::Rectangle<int> r, double s)
{
    return {(int) std::lround(r.getX() * s), (int) std::lround(r.getY() * s), (int) std::lround(r.getWidth() * s),
            (int) std::lround(r.getHeight() * s)};
}
} // namespace

PrefsWorkspaceContent::PrefsWorkspaceContent(PreferencesDialogContent& dialog, const juce::String& name,
                                             const PreferencesServices& given)
    : PreferencesCategory(dialog, name, given)
{
    auto label = [this](const char* widget) { return makeLabel(findWidget(section, widget), widget); };
    auto button = [this](const char* widget) { return makeButton(findWidget(section, widget), widget, this); };
    // The rectangle member is filled in through the reference, for applyScale to use later.
    auto box = [this](const char* widget, juce::Rectangle<int>& rect) { return createStyledTextEditor(widget, rect); };
    snapshotsLabel = label("snapshotsLabel");
    snapshotsBrowse = button("snapshotsBrowse");
    snapshotEditBox = box("snapshotEditBox", snapshotRect);
    blockLibLabel = label("blockLibLabel");
    blockLibBrowse = button("blockLibBrowse");
    blockLibEditBox = box("blockLibEditBox", blockLibRect);
    blockLibNotes = label("blockLibNotes");
    templatesLabel = label("templatesLabel");
    templatesBrowse = button("templatesBrowse");
    templatesEditBox = box("templatesEditBox", templatesRect);
    templatesNotes = label("templatesNotes");
    if (services.presets != nullptr)
        services.presets->addRequestEventListener(this);
}

PrefsWorkspaceContent::~PrefsWorkspaceContent()
{
    if (services.presets != nullptr)
        services.presets->removeRequestEventListener(this);
}

// Returns null, leaving designRect untouched, when the skin has no such element or there is no
// skin; the other methods test for that.
std::unique_ptr<ShownTextEditor> PrefsWorkspaceContent::createStyledTextEditor(const char* name,
                                                                               juce::Rectangle<int>& designRect)
{
    const auto* element = findWidget(section, name);
    if (element == nullptr || services.skin == nullptr)
        return nullptr;
    const WidgetAttributes attributes(*element);
    textSize = (float) attributes.decimal("fontSize");
    designRect = attributes.rectangle("bounds");
    // Read-only and single line; Escape and Return go on to the dialog.
    auto styled = std::make_shared<juce::XmlElement>(*element);
    // The changes go to a copy, so the skin's own element stays as it is. The copy is shared
    // because the make callback needs it after this method has returned.
    styled->setAttribute("multiline", "0");
    styled->setAttribute("caretVisible", "0");
    styled->setAttribute("readOnly", "1");
    // Captures name as a bare pointer, so callers must pass text that lives as long as the box, as
    // the constructor's literals do.
    auto make = [this, styled, name]
    {
        // The top indent centres the line: a box 24 high with a font 14 high gets 5. A font taller
        // than the box would give a negative indent, which is held at 0.
        auto editor = SkinWidgetBuilder(*services.skin).createTextEditor(styled.get(), name);
        // Keeps the text off the box's edges.
        editor->setIndents(4, juce::jmax(0, (editor->getHeight() - (int) editor->getFont().getHeight()) / 2));
        return editor;
    };
    // A box built again after the zoom was applied takes the zoomed font.
    auto wire = [this](juce::TextEditor& editor)
    {
        if (scaledFonts)
            editor.applyFontToAllText(editor.getFont().withHeight(scaledTextSize()));
    };
    auto box = std::make_unique<ShownTextEditor>(*this, make, wire);
    box->setBounds(designRect);
    return box;
}

void PrefsWorkspaceContent::refreshFromConfig()
{
    const auto* config = services.config;
    if (config == nullptr)
        return;
    // Points at the strings in the settings instead of copying them.
    const std::pair<ShownTextEditor*, const juce::String*> boxes[] = {{snapshotEditBox.get(), &config->snapshotsDir},
                                                                      {blockLibEditBox.get(), &config->blocksDefsDir},
                                                                      {templatesEditBox.get(), &config->templatesDir}};
    for (const auto& [box, value] : boxes)
        if (box != nullptr)
            box->setText(*value);
}

void PrefsWorkspaceContent::setControlsEnabled(bool enabled)
{
    for (auto* b : {snapshotsBrowse.get(), blockLibBrowse.get(), templatesBrowse.get()})
        if (b != nullptr)
            b->setEnabled(enabled);
}

void PrefsWorkspaceContent::buttonClicked(juce::Button* button)
{
    if (button == snapshotsBrowse.get())
        chooseFolder(Folder::snapshots);
    else if (button == blockLibBrowse.get())
        chooseFolder(Folder::blockLibrary);
    else if (button == templatesBrowse.get())
        chooseFolder(Folder::templates);
}

// The chosen Folder value selects both the title and the settings field, and travels with the
// callback so that folderChosen updates the same field.
void PrefsWorkspaceContent::chooseFolder(Folder folder)
{
    juce::String title = "Choose Directory";
    const int titleId = folder == Folder::snapshots      ? snapshotTitleText
                        : folder == Folder::blockLibrary ? blockLibraryTitleText
                                                         : templateTitleText;
    // Without a text source the plain title above stays.
    if (services.texts != nullptr)
        title = text(titleId);
    auto* config = services.config;
    if (config == nullptr)
        return;
    const auto& current = folder == Folder::snapshots      ? config->snapshotsDir
                          : folder == Folder::blockLibrary ? config->blocksDefsDir
                                                           : config->templatesDir;
    // juce::File expects an absolute path, so an empty or relative setting gives an empty File,
    // meaning no particular starting folder.
    const auto start = juce::File::isAbsolutePath(current) ? juce::File(current) : juce::File();
    juce::Component::SafePointer<PrefsWorkspaceContent> self(this);
    // The answer comes later, hence the SafePointer. An empty File means nothing was picked, and
    // the setting stays.
    dialogLayer().chooseFolder(title, start,
                               [self, folder](const juce::File& chosen)
                               {
                                   if (self != nullptr && chosen != juce::File())
                                       self->folderChosen(folder, chosen);
                               });
}

// Expects the settings to exist, which chooseFolder has checked before opening the chooser.
void PrefsWorkspaceContent::folderChosen(Folder folder, const juce::File& chosen)
{
    auto* config = services.config;
    auto& key = folder == Folder::snapshots      ? config->snapshotsDir
                : folder == Folder::blockLibrary ? config->blocksDefsDir
                                                 : config->templatesDir;
    // Stored before the load starts, because startLibraryLoad passes no folder along.
    key = chosen.getFullPathName();
    refreshFromConfig();
    if (folder == Folder::blockLibrary)
        startLibraryLoad();
}

// Starts a load, or notes that one more is wanted if one is running. Picking B and then C while A
// loads sets the flag twice but leads to a single further load, by which time the settings hold C.
void PrefsWorkspaceContent::startLibraryLoad()
{
    if (services.presets == nullptr)
        return;
    if (services.presets->isRequestActive(requestBlockLibraryLoad))
        reloadWhenLoaded = true;
    else
        services.presets->start(requestBlockLibraryLoad);
}

void PrefsWorkspaceContent::requestEvent(const RequestEvent& event)
{
    // A load that was stopped counts as over too; otherwise the waiting reload would be left
    // hanging.
    const bool loadOver = event.request == requestBlockLibraryLoad &&
                          (event.phase == RequestPhase::end || event.phase == RequestPhase::stopped);
    if (! loadOver || ! reloadWhenLoaded)
        return;
    // Cleared before the call, since startLibraryLoad may set it again if the request still counts
    // as active. Clearing it afterwards would lose that.
    reloadWhenLoaded = false;
    startLibraryLoad();
}

// The design size times the zoom, so 14 at 1.5 gives 21. The limits keep the height above zero
// even when the skin gives no size.
float PrefsWorkspaceContent::scaledTextSize() const
{
    return juce::jlimit(0.1f, 10000.0f, (float) (textSize * scaleFactor));
}

void PrefsWorkspaceContent::applyScale(bool apply)
{
    PreferencesCategory::applyScale(apply);
    if (! apply)
        return;
    // Stays set from here on, so that the wire callback gives the zoomed font to an editor built
    // later.
    scaledFonts = true;
    const std::pair<ShownTextEditor*, juce::Rectangle<int>> boxes[] = {{snapshotEditBox.get(), snapshotRect},
                                                                       {blockLibEditBox.get(), blockLibRect},
                                                                       {templatesEditBox.get(), templatesRect}};
    for (const auto& [box, rect] : boxes)
        if (box != nullptr)
        {
            // Worked out from the design rectangle, not the present bounds, so repeated calls
            // don't add up: 200 wide at 1.5 is 300 however often this runs.
            box->setBounds(scaled(rect, scaleFactor));
            // The editor may not be built at this moment; the wire callback then sets its font
            // when it is.
            if (auto* editor = box->get())
                editor->applyFontToAllText(editor->getFont().withHeight(scaledTextSize()));
        }
}
