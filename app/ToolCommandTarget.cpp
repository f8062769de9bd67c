/*
 * Carries out the commands of the tools, help and snapshot menus and some of the settings menu.
 * makeRows binds each command to a lambda on this object, which either acts directly or calls one
 * of the methods below. Services and panes arrive through setServices and attach and may be null,
 * so the actions test them before use. Work that needs an answer from the user continues in a
 * dialog callback, which captures this object and looks at its pointers again when it runs.
 */
#include "app/ToolCommandTarget.h"

#include "app/ArchiveEntry.h"
#include "app/MainAppWindow.h"
#include "app/PresetCommandTarget.h"
#include "app/PresetNameListFile.h"
#include "app/SysExBankFile.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/ByteReader.h"
#include "midi/CodeTextTable.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFunctions.h"
#include "midi/UserFileReading.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "ui/DesktopLauncher.h"
#include "ui/DialogLayer.h"
#include "ui/OverlayHost.h"
#include "ui/PresetListEntry.h"
#include "ui/SnapshotList.h"

namespace
{
constexpr const char* releaseNotesEntry = "Kr5-Edit-Release-Notes.txt";
constexpr int releaseNotesWidth = 800;
constexpr int releaseNotesHeight = 500;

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

// The preset target is held by reference and has to outlive this object.
ToolCommandTarget::ToolCommandTarget(PresetCommandTarget& presetCommands)
    : TableCommandTarget("tools", makeRows(*this)), presets(presetCommands)
{
}

ToolCommandTarget::~ToolCommandTarget()
{
    // The window shows the container without owning it.
    delete releaseNotesWindow.getComponent();
    // Attaching empty panes takes this object's callback off the bank manager, which would
    // otherwise keep a pointer to a destroyed target. The bank manager must therefore still exist
    // at this point, or have been detached earlier.
    attach({});
}

void ToolCommandTarget::setServices(const EditorServices& s)
{
    presetManager = s.presetManager;
    configuration = s.config;
    uiTexts = s.texts;
    snapshotList = s.snapshots;
}

void ToolCommandTarget::attach(const CommandPanes& p)
{
    // The old bank manager is released before the pointer is overwritten, as its callback captures
    // this object. Attaching the same manager twice is fine: the callback is cleared here and set
    // again below.
    if (bankManager != nullptr)
        bankManager->getCallbacks().valueChanged = nullptr;

    mainWindow = p.window;
    overlays = p.overlays;
    controlUnit = p.controlUnit;
    bankManager = p.bankManager;

    if (bankManager != nullptr)
        bankManager->getCallbacks().valueChanged = [this](int viewState)
        {
            // The callback just raises a flag and opens nothing itself, so the manager is not
            // reopened from inside its own notification.
            if (viewState == BankManagerListContent::viewCloseAndReload)
                openManagerAfterRefresh = true;
        };
}

void ToolCommandTarget::setResourceArchive(const void* data, size_t size)
{
    // The pointer is stored without copying the bytes, so the archive must stay in memory for as
    // long as release notes can be asked for.
    archiveData = data;
    archiveSize = size;
}

void ToolCommandTarget::closeOverlays()
{
    // Without a blocking overlay nothing is closed, and other overlays stay up. With one, closeAll
    // is called for the whole host.
    if (overlays != nullptr && overlays->isAnyBlockingShowing())
        overlays->closeAll();
}

// Built while the base is made: the rows reach the target only when asked.
std::vector<CommandRow> ToolCommandTarget::makeRows(ToolCommandTarget& self)
{
    // The lambdas copy this pointer and run long after makeRows has returned. Nothing may be read
    // through it here, because the members are not yet constructed.
    auto* t = &self;
    const auto* tools = ToolsMenuTable;
    const auto* help = HelpMenuTable;
    return {
        CommandRow::fromMenu(CommandId::showBot, tools)
            .does(
                [t](auto)
                {
                    if (t->mainWindow != nullptr)
                        t->mainWindow->showBotNotice();
                }),
        CommandRow::fromMenu(CommandId::showTuner, tools)
            .does(
                [t](auto)
                {
                    t->closeOverlays();
                    if (t->overlays != nullptr)
                    {
                        // The tuner opens on the configured MIDI channel, or on 0 when there is no
                        // configuration.
                        TunerOpening opening;
                        opening.midiChannel = t->configuration != nullptr ? t->configuration->midiChannel : 0;
                        t->overlays->show(OverlayId::tuner, opening);
                    }
                }),
        CommandRow::fromMenu(CommandId::presetManager, tools).does([t](auto) { t->openPresetManager(); }),
        CommandRow::fromMenu(CommandId::exportPresetList, tools).does([t](auto) { t->exportPresetList(); }),
        CommandRow::fromMenu(CommandId::sysExFileInformation, tools).does([t](auto) { t->showSysExFileInformation(); }),
        CommandRow::fromMenu(CommandId::preferences, SettingsMenuTable)
            .does(
                [t](auto)
                {
                    t->closeOverlays();
                    if (t->overlays != nullptr)
                        t->overlays->show(OverlayId::preferences);
                }),
        CommandRow::fromMenu(CommandId::refreshAfterNewFirmware, SettingsMenuTable)
            .does(
                [t](auto)
                {
                    if (t->presetManager != nullptr)
                        t->presetManager->start(requestQueryParamDefinitions);
                }),
        CommandRow::fromMenu(CommandId::checkForUpdates, help)
            .does(
                [t](auto)
                {
                    if (t->mainWindow != nullptr)
                        t->mainWindow->checkForUpdates(true);
                }),
        CommandRow::fromMenu(CommandId::releaseNotes, help).does([t](auto) { t->showReleaseNotes(); }),
        CommandRow::fromMenu(CommandId::about, help)
            .does(
                [t](auto)
                {
                    if (t->mainWindow != nullptr)
                        t->mainWindow->showAboutBox();
                }),
        CommandRow::fromMenu(CommandId::showSnapshotFolder, SnapshotsMenuTable)
            .does([t](auto) { t->showSnapshotFolder(); }),
        CommandRow::fromMenu(CommandId::clearSnapshotList, SnapshotsMenuTable)
            .when([t] { return t->snapshotList != nullptr && ! t->snapshotList->getEntries().isEmpty(); })
            .does(
                [t](auto)
                {
                    // Tested again although the row has its own condition, because condition and
                    // action are separate calls.
                    if (t->snapshotList != nullptr)
                        t->snapshotList->clear();
                }),
        CommandRow::named(CommandId::loadSnapshot, "Load Snapshot")
            .does([t](juce::CommandID word) { t->loadSnapshot((int) CommandId::argumentOf(word)); }),
    };
}

// Opens the manager straight away when the current preset is unmodified, and asks first when it
// has unsaved changes. The argument passed on to showPresetManager tells the two cases apart: true
// means the user agreed to lose the changes.
void ToolCommandTarget::openPresetManager()
{
    bool modified = false;
    if (presetManager != nullptr)
    {
        // Bit 0 of the first flag byte marks a modified preset, so 0x03 counts as modified and
        // 0x02 does not. The lock covers just this read and is released before the dialog opens,
        // so no other thread waits for the user's answer.
        const juce::ScopedLock l(presetManager->flagsLock);
        modified = (presetManager->presetFlags[0] & 1) != 0;
    }
    if (! modified)
    {
        showPresetManager(false);
        return;
    }
    dialogLayer().confirm(
        uiTextOf(uiTexts, 45, "KR5 Preset Manager"),
        uiTextOf(uiTexts, 47,
                 "Warning: if you launch the KR5 Preset Manager your unsaved changes will be "
                 "discarded.\n\nDo you wish to continue?"),
        "OK", "Cancel",
        [this](bool ok)
        {
            if (ok)
                showPresetManager(true);
        },
        DialogLayer::Shown::modally);
}

void ToolCommandTarget::showPresetManager(bool recall)
{
    // Runs before the bank manager is tested, so blocking overlays close even when there is no
    // manager to open.
    closeOverlays();
    const juce::Colour stripe = controlUnit != nullptr ? controlUnit->getStripeColour() : juce::Colour(0xFFD3D3D3);

    int16_t location = 0, scene = 0;
    juce::StringArray names;
    if (presetManager != nullptr)
    {
        // When the preset number cannot be had, the list opens at location 0. The scene is fetched
        // because the call returns both, and is not used here.
        if (! presetManager->getPresetNumber(location, scene))
            location = 0;
        presetManager->getPresetNameList(names);
    }
    juce::OwnedArray<PresetListEntry> entries;
    PresetCommandTarget::buildPresetLocationEntries(names, stripe, entries);
    if (bankManager == nullptr)
        return;
    // The view holds plain pointers into entries, which is destroyed when this method returns, so
    // open has to take what it needs before it comes back.
    juce::Array<const PresetListEntry*> view;
    for (auto* e : entries)
        view.add(e);
    bankManager->open(view, location, recall);
}

void ToolCommandTarget::exportPresetList()
{
    // A local copy of the setting: the configuration itself changes later, when a file has been
    // chosen.
    juce::String folder = configuration != nullptr ? configuration->mruDirectory : juce::String();
    GlobalConfiguration::ensureFolder(folder);
    const auto start = juce::File(folder).getChildFile("preset names.txt");
    dialogLayer().chooseFileToSave("Export Preset List", start, "*.txt",
                                   [this](const juce::File& file)
                                   {
                                       // An empty file means the dialog was cancelled; the
                                       // remembered folder then stays as it was.
                                       if (file == juce::File())
                                           return;
                                       // Without a preset manager the list stays empty and is
                                       // still handed to the writer.
                                       juce::StringArray names;
                                       if (presetManager != nullptr)
                                           presetManager->getPresetNameList(names);
                                       // The old list stays until the new one is wholly written.
                                       const auto problem = writePresetNameList(file, names);
                                       // The chosen folder is remembered even if writing failed,
                                       // so a second try starts in the same place.
                                       if (configuration != nullptr)
                                           configuration->mruDirectory = file.getParentDirectory().getFullPathName();
                                       if (problem.isNotEmpty())
                                           dialogLayer().alert("Export Preset List",
                                                               "Unable to write " + file.getFullPathName() + "\n" +
                                                                   problem + "\nThe file was left as it was.",
                                                               DialogLayer::Shown::asynchronously);
                                   });
}

void ToolCommandTarget::showSysExFileInformation()
{
    juce::String folder = configuration != nullptr ? configuration->mruSysExInfo : juce::String();
    GlobalConfiguration::ensureFolder(folder);
    dialogLayer().chooseFileToOpen(
        "Select File", juce::File(folder), "*.syx",
        [this](const juce::File& file)
        {
            if (file == juce::File())
                return;
            // Stored before the file is read, so the next dialog opens in this folder even when
            // the file turns out to be unreadable.
            if (configuration != nullptr)
                configuration->mruSysExInfo = file.getParentDirectory().getFullPathName();
            juce::MemoryBlock data;
            // Files over the limit of 64 * 1024 * 1024 = 67108864 bytes are refused with a reason
            // instead of being loaded whole.
            const auto read = UserFileReading::readWhole(file, maxSysExBankFileBytes, data);
            if (! read.ok())
            {
                // A missing file ends the command silently; any other failure shows the reader's
                // reason.
                if (read.outcome != UserFileReading::Outcome::missing)
                    dialogLayer().alert("Sysex Information", read.reason, DialogLayer::Shown::asynchronously);
                return;
            }
            const auto* bytes = static_cast<const uint8_t*>(data.getData());
            const size_t size = data.getSize();
            juce::String device = "<unknown device>";
            // The size test comes first so that the header bytes and the model byte at index 4 are
            // never read past the end. A file with another header keeps the unknown device text
            // but is still classified below, since the file type is found independently of the
            // device.
            if (size > 5 && bytes[0] == 0xF0 && bytes[1] == 0x00 && bytes[2] == 0x3E && bytes[3] == 0x11)
                device = lookupCodeText(DeviceModelNames, bytes[4]);
            const auto type = sysExFileTypeName(classifySysExFile(bytes, size));
            dialogLayer().alert("Sysex Information",
                                file.getFullPathName() + "\n\nDevice:        " + device + "\nFile Type:    " + type,
                                DialogLayer::Shown::modally);
        });
}

void ToolCommandTarget::showReleaseNotes()
{
    juce::String text;
    if (archiveData != nullptr)
    {
        // The stream reads the caller's bytes in place, and the archive object deletes the stream.
        // If the entry cannot be read, the text stays empty and the window opens all the same.
        juce::ZipFile archive(new juce::MemoryInputStream(archiveData, archiveSize, false), true);
        juce::MemoryBlock bytes;
        if (readArchiveEntry(archive, releaseNotesEntry, bytes))
            text = ByteReader(bytes).utf8Text(0);
    }

    // Container and editor are made on the first request and kept between openings. The text is
    // set when the editor is made, so later requests show the same text again.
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
    // Not owned, so closing the window leaves the container alive for the next opening.
    releaseNotesOptions.content.setNonOwned(releaseNotesContainer.get());
    releaseNotesOptions.componentToCentreAround = nullptr;
    releaseNotesOptions.dialogBackgroundColour = juce::Colour(0xFFD3D3D3);
    releaseNotesOptions.escapeKeyTriggersCloseButton = true;
    releaseNotesOptions.useNativeTitleBar = true;
    // Returns at once while the window stays open. The pointer kept here becomes null when the
    // window is deleted, which is how the next request knows whether to bring it forward or launch
    // a new one.
    releaseNotesWindow = releaseNotesOptions.launchAsync();
}

void ToolCommandTarget::showSnapshotFolder()
{
    const juce::String setting = configuration != nullptr ? configuration->snapshotsDir : juce::String();
    // An empty or relative setting is reported as an error and never resolved against the working
    // folder. A full path that does not exist yet is created, and an existing folder goes straight
    // to the launcher.
    const bool absolute = setting.isNotEmpty() && juce::File::isAbsolutePath(setting);
    const juce::File folder = absolute ? juce::File(setting) : juce::File();
    if (! absolute || ! folder.isDirectory())
    {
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

void ToolCommandTarget::loadSnapshot(int index)
{
    auto* snapshots = snapshotList;
    if (snapshots == nullptr)
        return;
    // With three snapshots the valid indexes are 0 to 2. The index is packed into the command
    // word, so it can be out of date by the time the command runs.
    if (index < 0 || index >= snapshots->getEntries().size())
    {
        dialogLayer().alert("Load Snapshot", "Unable to locate snapshot file:\n", DialogLayer::Shown::modally);
        return;
    }
    // The path is copied, not referenced, because the list may change while the file loads. For
    // the same reason the index is compared with the size once more before the entry is removed.
    // Just the refused result drops an entry; with every other result it stays in the list.
    const juce::String path = snapshots->getEntries().getReference(index).second;
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // A busy unit is no reason to forget the snapshot.
    if (presets.loadSysExFile(file, false) == PresetCommandTarget::LoadResult::refused &&
        index < snapshots->getEntries().size())
        snapshots->remove(index);
}
