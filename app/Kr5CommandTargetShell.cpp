// The tools, settings, help and snapshot commands.
#include "app/Kr5CommandTarget.h"

#include "app/ArchiveEntry.h"
#include "ui/DesktopLauncher.h"
#include "ui/DialogLayer.h"
#include "app/MainAppWindow.h"
#include "app/PresetNameListFile.h"
#include "app/SysExBankFile.h"
#include "ui/SnapshotList.h"
#include "dialogs/PreferencesDialogContent.h"
#include "ui/PresetListEntry.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "exchange/ExchangeRequests.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "midi/ByteReader.h"
#include "midi/CodeTextTable.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFunctions.h"
#include "midi/UserFileReading.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

namespace
{
// This name is looked up inside the resource archive; if no entry matches it, the release notes
// text stays empty.
constexpr const char* releaseNotesEntry = "Kr5-Edit-Release-Notes.txt";
constexpr int releaseNotesWidth = 800;
constexpr int releaseNotesHeight = 500;

// Turns the result of classifySysExFile into display text. A kind without a case here falls to the
// unknown text, so a new kind needs its own case to be named.
juce::String sysExFileTypeName(SysExFileKind kind)
{
    switch (kind)
    {
    case SysExFileKind::Cab:
        return "Cab File";
    case SysExFileKind::Cabs:
        return "Cab-Bank File";
    case SysExFileKind::Preset:
        return "Preset File";
    case SysExFileKind::Presets:
        return "Preset-Bank File";
    case SysExFileKind::SystemData:
        return "System File";
    case SysExFileKind::PresetWithCabs:
        return "Preset-Cab File";
    case SysExFileKind::PresetsWithCabs:
        return "Preset-Cab-Bank File";
    case SysExFileKind::FirmwareUpdate:
        return "Firmware File";
    default:
        return "<unknown file type>";
    }
}
} // namespace

// Keeps only the pointer and the size and copies nothing, so the memory must stay valid for as
// long as showReleaseNotes can be called.
void Kr5CommandTarget::setResourceArchive(const void* data, size_t size)
{
    archiveData = data;
    archiveSize = size;
}

// Each action captures this, so the rows must not be used after the target is gone. The pointers
// are tested when a command runs, not here, so the rows can be built before the window, content or
// preset manager exist.
std::vector<CommandRow> Kr5CommandTarget::toolRows()
{
    const auto* tools = ToolsMenuTable;
    const auto* help = HelpMenuTable;
    return {
        CommandRow::fromMenu(CommandId::showBot, tools)
            .does(
                [this](auto)
                {
                    if (mainWindow != nullptr)
                        mainWindow->showBotNotice();
                }),
        CommandRow::fromMenu(CommandId::showTuner, tools)
            .does(
                [this](auto)
                {
                    // Overlays already open are closed first, so the tuner does not come up on top
                    // of another one.
                    if (content != nullptr && content->isAnyOverlayVisible())
                        content->closeAllOverlays();
                    if (content != nullptr)
                    {
                        TunerOpening opening;
                        // Without a configuration the tuner opens with channel value 0.
                        opening.midiChannel = configuration != nullptr ? configuration->midiChannel : 0;
                        content->getOverlays().show(OverlayId::tuner, opening);
                    }
                }),
        CommandRow::fromMenu(CommandId::presetManager, tools).does([this](auto) { openPresetManager(); }),
        CommandRow::fromMenu(CommandId::openExchange, tools).does([this](auto) { this->openExchange(); }),
        CommandRow::fromMenu(CommandId::exportPresetList, tools).does([this](auto) { this->exportPresetList(); }),
        CommandRow::fromMenu(CommandId::sysExFileInformation, tools).does([this](auto) { showSysExFileInformation(); }),
        CommandRow::fromMenu(CommandId::preferences, SettingsMenuTable)
            .does(
                [this](auto)
                {
                    if (content != nullptr && content->isAnyOverlayVisible())
                        content->closeAllOverlays();
                    if (content != nullptr)
                        content->getOverlays().show(OverlayId::preferences);
                }),
        CommandRow::fromMenu(CommandId::refreshAfterNewFirmware, SettingsMenuTable)
            .does(
                [this](auto)
                {
                    if (presetManager != nullptr)
                        presetManager->start(requestQueryParamDefinitions);
                }),
        CommandRow::fromMenu(CommandId::checkForUpdates, help)
            .does(
                [this](auto)
                {
                    if (mainWindow != nullptr)
                        mainWindow->checkForUpdates(true);
                }),
        CommandRow::fromMenu(CommandId::releaseNotes, help).does([this](auto) { showReleaseNotes(); }),
        CommandRow::fromMenu(CommandId::about, help)
            .does(
                [this](auto)
                {
                    if (mainWindow != nullptr)
                        mainWindow->showAboutBox();
                }),
        CommandRow::fromMenu(CommandId::showSnapshotFolder, SnapshotsMenuTable)
            .does([this](auto) { this->showSnapshotFolder(); }),
        CommandRow::fromMenu(CommandId::clearSnapshotList, SnapshotsMenuTable)
            .when(
                [this]
                {
                    // The list is fetched anew at each check, so the command is enabled only while
                    // a list exists and has at least one entry.
                    auto* snapshots = getSnapshotList();
                    return snapshots != nullptr && ! snapshots->getEntries().isEmpty();
                })
            .does(
                [this](auto)
                {
                    // Fetched again instead of relying on the enabled check, because the list may
                    // be absent by the time the command runs.
                    if (auto* snapshots = getSnapshotList())
                        snapshots->clear();
                }),
        CommandRow::named(CommandId::loadSnapshot, "Load Snapshot")
            .does([this](juce::CommandID word) { this->loadSnapshot((int) CommandId::argumentOf(word)); }),
    };
}

std::vector<CommandRow> Kr5CommandTarget::shellRows()
{
    // The tick lambda captures this reference, which leads to the member itself and not to a
    // local. It therefore shows the current paused value and stays valid after this method
    // returns, as long as the target lives.
    const auto& s = state;
    std::vector<CommandRow> rows = {
        CommandRow::fromMenu(CommandId::fullScreen, SettingsMenuTable).does([this](auto) { fitWindow(true); }),
        CommandRow::fromMenu(CommandId::normalSize, SettingsMenuTable).does([this](auto) { fitWindow(false); }),
        CommandRow::fromMenu(CommandId::pauseCommunications, SettingsMenuTable)
            .tickedWhen([&s] { return s.paused; })
            .does(
                [this](auto)
                {
                    // The toggle is only requested here; the tick follows state.paused, not this
                    // call.
                    if (mainWindow != nullptr && midiProcessing != nullptr)
                        mainWindow->requestPauseToggle();
                }),
        CommandRow::named(CommandId::focusGrid, "Move focus to Grid")
            .does(
                [this](auto)
                {
                    // Focus moves only when the grid is on screen and no overlay is visible, so an
                    // open overlay keeps the keyboard. Missing content counts as having no
                    // overlay.
                    if (grid != nullptr && grid->isShowing() &&
                        ! (content != nullptr && content->isAnyOverlayVisible()))
                        grid->grabKeyboardFocus();
                }),
    };
    return rows;
}

// Asks for confirmation only when the current preset has unsaved changes, then hands over to
// showPresetManager. The flag passed on is true only after the user has agreed to discard changes.
void Kr5CommandTarget::openPresetManager()
{
    bool modified = false;
    if (presetManager != nullptr)
    {
        // The lock covers just the flag read and is released at the end of this block, so it is
        // not held while the dialog is open.
        const juce::ScopedLock l(presetManager->flagsLock);
        // Only bit 0 of the first flag counts: a value of 3 gives 1 and leads to the question,
        // while 2 gives 0 and opens the manager directly.
        modified = (presetManager->presetFlags[0] & 1) != 0;
    }
    if (! modified)
    {
        showPresetManager(false);
        return;
    }
    dialogLayer().confirm(
        uiText(45, "KR5 Preset Manager"),
        uiText(47, "Warning: if you launch the KR5 Preset Manager your unsaved changes will be "
                   "discarded.\n\nDo you wish to continue?"),
        "OK", "Cancel",
        [this](bool ok)
        {
            // Any answer but OK leaves the preset and the window as they are.
            if (ok)
                showPresetManager(true);
        },
        DialogLayer::Shown::modally);
}

// Gathers the preset names and the current location, turns them into list entries and passes them
// to the bank manager along with the recall flag.
void Kr5CommandTarget::showPresetManager(bool recall)
{
    if (content != nullptr && content->isAnyOverlayVisible())
        content->closeAllOverlays();
    // Light grey stands in when there is no control unit to take the colour from.
    const juce::Colour stripe = controlUnit != nullptr ? controlUnit->getStripeColour() : juce::Colour(0xFFD3D3D3);

    int16_t location = 0, scene = 0;
    juce::StringArray names;
    if (presetManager != nullptr)
    {
        // A failed query may leave the location undefined for this purpose, so it is set back to
        // 0, the first location.
        if (! presetManager->getPresetNumber(location, scene))
            location = 0;
        presetManager->getPresetNameList(names);
    }
    juce::OwnedArray<PresetListEntry> entries;
    buildPresetLocationEntries(names, stripe, entries);
    if (bankManager == nullptr)
        return;
    // The view holds bare pointers into entries, which deletes its objects when this method
    // returns. The pointers are good only until then, so entries must be declared in this scope
    // and outlive the call to open.
    juce::Array<const PresetListEntry*> view;
    for (auto* e : entries)
        view.add(e);
    bankManager->open(view, location, recall);
}

// Starts the save dialog in the last used folder; the names are collected only after a file has
// been chosen, so the list is as current as the moment of writing.
void Kr5CommandTarget::exportPresetList()
{
    juce::String folder = configuration != nullptr ? configuration->mruDirectory : juce::String();
    GlobalConfiguration::ensureFolder(folder);
    const auto start = juce::File(folder).getChildFile("preset names.txt");
    dialogLayer().chooseFileToSave("Export Preset List", start, "*.txt",
                                   [this](const juce::File& file)
                                   {
                                       // An empty file means nothing was chosen; the remembered
                                       // folder then stays unchanged too.
                                       if (file == juce::File())
                                           return;
                                       juce::StringArray names;
                                       // Without a preset manager the names stay empty and the
                                       // write still goes ahead with an empty list.
                                       if (presetManager != nullptr)
                                           presetManager->getPresetNameList(names);
                                       // The old list stays until the new one is wholly written.
                                       const auto problem = writePresetNameList(file, names);
                                       // The folder is remembered even if the write failed, so a
                                       // second try starts in the same place.
                                       if (configuration != nullptr)
                                           configuration->mruDirectory = file.getParentDirectory().getFullPathName();
                                       // An empty string from the writer means success; otherwise
                                       // it holds the reason shown to the user.
                                       if (problem.isNotEmpty())
                                           dialogLayer().alert("Export Preset List",
                                                               "Unable to write " + file.getFullPathName() + "\n" +
                                                                   problem + "\nThe file was left as it was.",
                                                               DialogLayer::Shown::asynchronously);
                                   });
}

// Opens the exchange window once the firmware version is known, and does nothing before that. The
// dialog is attached on first use and reused afterwards.
void Kr5CommandTarget::openExchange()
{
    if (presetManager == nullptr || content == nullptr)
        return;
    auto* window = content->getOverlays().get<MorvikChangeWindow>(OverlayId::exchange);
    // No request asks the unit for its system information, so waiting for it
    // would keep the window shut for good: the version is enough, and the
    // record goes over empty until it has come.
    if (presetManager->firmwareKnown == 0 || window == nullptr)
        return;
    const auto offset = (int16_t) (configuration != nullptr ? configuration->displayOffset : 0);
    // Until the system information is known, a value-initialised record is passed instead of
    // whatever the manager holds.
    const auto system = presetManager->systemInfo.known != 0 ? presetManager->systemInfo : SystemInfo{};
    auto& dialog = window->getDialog();
    // Attaching happens once, so a later change of the exchange host has no effect here while the
    // dialog stays attached.
    if (! dialog.isAttached())
    {
        dialog.attach(skinManager, configuration,
                      configuration != nullptr ? ExchangeRequests::forHost(configuration->exchangeHost) : nullptr, {});
        // The size is read after attaching and kept to at least 1 in each direction, so a dialog
        // reporting 0 by 0 gives a 1 by 1 content.
        window->setContentComponentSize(juce::jmax(1, dialog.getWidth()), juce::jmax(1, dialog.getHeight()));
    }
    // Set at every opening, outside the attach block, so a reused dialog gets the present
    // firmware, system record and offset before it is shown.
    dialog.setDeviceInfo(presetManager->firmware, system, offset);
    content->getOverlays().show(OverlayId::exchange);
}

// Reads the chosen file and reports its device and type without sending anything to the unit. The
// two are worked out separately, so an unknown device can still come with a known file type.
void Kr5CommandTarget::showSysExFileInformation()
{
    juce::String folder = configuration != nullptr ? configuration->mruSysExInfo : juce::String();
    GlobalConfiguration::ensureFolder(folder);
    dialogLayer().chooseFileToOpen(
        "Select File", juce::File(folder), "*.syx",
        [this](const juce::File& file)
        {
            if (file == juce::File())
                return;
            // Stored before the read, so the folder is remembered even when the file cannot be
            // read.
            if (configuration != nullptr)
                configuration->mruSysExInfo = file.getParentDirectory().getFullPathName();
            juce::MemoryBlock data;
            // The size limit is passed to the reader, so an oversized pick is not meant to end up
            // in memory as a whole.
            const auto read = UserFileReading::readWhole(file, maxSysExBankFileBytes, data);
            if (! read.ok())
            {
                // A file that is missing ends the command silently; the other failures show the
                // reader's reason.
                if (read.outcome != UserFileReading::Outcome::missing)
                    dialogLayer().alert("Sysex Information", read.reason, DialogLayer::Shown::asynchronously);
                return;
            }
            const auto* bytes = static_cast<const uint8_t*>(data.getData());
            const size_t size = data.getSize();
            juce::String device = "<unknown device>";
            // The size test comes first so that short files are not read past their end. A file of
            // 5 bytes keeps the unknown device text; one of 6 or more starting F0 00 3E 11 has its
            // byte at index 4 looked up as the model.
            if (size > 5 && bytes[0] == 0xF0 && bytes[1] == 0x00 && bytes[2] == 0x3E && bytes[3] == 0x11)
                device = lookupCodeText(DeviceModelNames, bytes[4]);
            const auto type = sysExFileTypeName(classifySysExFile(bytes, size));
            dialogLayer().alert("Sysex Information",
                                file.getFullPathName() + "\n\nDevice:        " + device + "\nFile Type:    " + type,
                                DialogLayer::Shown::modally);
        });
}

// The container and editor are members made on first use and kept, so reopening the window reuses
// them.
void Kr5CommandTarget::showReleaseNotes()
{
    juce::String text;
    if (archiveData != nullptr)
    {
        // The false flag makes the stream read the archive memory in place; the true flag hands
        // the stream to the ZipFile, which deletes it.
        juce::ZipFile archive(new juce::MemoryInputStream(archiveData, archiveSize, false), true);
        juce::MemoryBlock bytes;
        if (readArchiveEntry(archive, releaseNotesEntry, bytes))
            text = ByteReader(bytes).utf8Text(0);
    }

    if (releaseNotesContainer == nullptr)
    {
        releaseNotesContainer = std::make_unique<juce::Component>("Release Notes");
        releaseNotesContainer->setSize(releaseNotesWidth, releaseNotesHeight);
    }
    if (releaseNotesEditor == nullptr)
    {
        releaseNotesEditor = std::make_unique<juce::TextEditor>();
        releaseNotesEditor->setBounds(0, 0, releaseNotesWidth, releaseNotesHeight);
        releaseNotesEditor->setMultiLine(true, true);
        releaseNotesEditor->setReadOnly(true);
        // The text goes in only when the editor is created, so later openings show the same text.
        // The false flag suppresses the change notification.
        releaseNotesEditor->setText(text, false);
        releaseNotesContainer->addAndMakeVisible(*releaseNotesEditor);
    }
    // One window at a time; a second request brings it forward.
    if (auto* open = releaseNotesWindow.getComponent())
    {
        open->toFront(true);
        return;
    }

    releaseNotesOptions.dialogTitle = "Release Notes";
    // Non-owned, because the container belongs to this object: a window that deleted it on closing
    // would leave releaseNotesContainer dangling for the next opening.
    releaseNotesOptions.content.setNonOwned(releaseNotesContainer.get());
    releaseNotesOptions.componentToCentreAround = nullptr;
    releaseNotesOptions.dialogBackgroundColour = juce::Colour(0xFFD3D3D3);
    releaseNotesOptions.escapeKeyTriggersCloseButton = true;
    releaseNotesOptions.useNativeTitleBar = true;
    // The call returns at once; the window is remembered so that the check above can find it while
    // it is open.
    releaseNotesWindow = releaseNotesOptions.launchAsync();
}

// Opens the configured folder on the desktop, creating it first if needed.
void Kr5CommandTarget::showSnapshotFolder()
{
    const juce::String setting = configuration != nullptr ? configuration->snapshotsDir : juce::String();
    // The path is tested before a File is made from it, since juce::File expects a full path. A
    // setting such as "snaps" is therefore never resolved against the working directory.
    const bool absolute = setting.isNotEmpty() && juce::File::isAbsolutePath(setting);
    const juce::File folder = absolute ? juce::File(setting) : juce::File();
    if (! absolute || ! folder.isDirectory())
    {
        // A setting that is not a full path becomes a failed result without touching the disk, so
        // both kinds of failure share one alert.
        const auto created =
            absolute ? folder.createDirectory() : juce::Result::fail("The folder setting is empty or not a full path.");
        if (created.failed())
        {
            dialogLayer().alert("Show Snapshots", "Unable to open Snapshots directory: " + created.getErrorMessage(),
                                DialogLayer::Shown::asynchronously);
            return;
        }
    }
    // Through the launcher: the path is one argument, never shell text.
    if (folder.isDirectory())
        desktopLauncher().open(folder);
}

// The index comes from the argument part of the command number and is a position in the snapshot
// list.
void Kr5CommandTarget::loadSnapshot(int index)
{
    auto* snapshots = getSnapshotList();
    if (snapshots == nullptr)
        return;
    // The list can have changed since the command number was made. With three entries, 0 to 2
    // pass, while -1 and 3 bring the alert.
    if (index < 0 || index >= snapshots->getEntries().size())
    {
        dialogLayer().alert("Load Snapshot", "Unable to locate snapshot file:\n", DialogLayer::Shown::modally);
        return;
    }
    // The path is copied out of the entry, so it stays valid if loading changes the list.
    const juce::String path = snapshots->getEntries().getReference(index).second;
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // A busy unit is no reason to forget the snapshot.
    if (loadSysExFile(file, false) == LoadResult::refused && index < snapshots->getEntries().size())
        snapshots->remove(index);
}

void Kr5CommandTarget::fitWindow(bool fullScreen)
{
    if (mainWindow == nullptr)
        return;
    auto* window = mainWindow;
    // Full screen takes the monitor's area; normal size changes only width and height and leaves
    // the top left corner where it is.
    const auto area = fullScreen ? window->getParentMonitorArea()
                                 : window->getBounds().withSize(window->getDefaultWidth(), window->getDefaultHeight());
    // Going through the constrainer applies its size and position limits, which a plain setBounds
    // would bypass. The four false flags say that no edge is being dragged.
    if (auto* constrainer = window->getConstrainer())
        constrainer->setBoundsForComponent(window, area, false, false, false, false);
    else
        window->setBounds(area);
}
