/*
 * Brings the editor up, keeps its long-lived parts and takes it down again. The constructor makes
 * the singletons and hands the commands pointers to them. initialise then reads the skin and the
 * layouts from the built-in archive, applies the settings and builds the main window after all of
 * these. shutdown closes dialogs, window and MIDI ports and saves the settings, but leaves the
 * singletons to the destructor. Quit requests from the window and from a failed start meet in
 * systemRequestedQuit, where an open window can hold the quit back.
 */
#include "app/ApplicationShell.h"

#include "app/ArchiveEntry.h"
#include "app/Kr5CommandTarget.h"
#include "app/MainAppWindow.h"
#include "app/QVSInterprocessConnection.h"
#include "app/SimulatedUnitPorts.h"
#include "app/WindowManagerAtoms.h"
#include "dialogs/GenericDialogContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "editor/Kr5ContentComponent.h"
#include "ui/SnapshotList.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/ShellHooks.h"
#include "midi/UserNotifier.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/LayoutNameTables.h"
#include "model/UiTextTable.h"
#include "model/XmlSafety.h"
#include "requests/LocationStore.h"
#include "requests/PresetManager.h"
#include "requests/PresetPool.h"
#include "skin/Kr5ControlManager.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/SkinManager.h"
#include "ui/DialogLayer.h"
#include "ui/EditorCommands.h"
#include "ui/EditorServices.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
const char* const skinEntryName = "__components.xml";
const char* const layoutEntryName = "__block_layout.xml";

// The singletons, in the order they are made and later deleted.
struct SingletonSlot
{
    const char* name;
    void (*create)();
    void (*destroy)();
};

// Plain functions made from a template, so that one table row can hold both ends of a singleton's
// life. The pointer getInstance returns is dropped: the call is made for its effect.
template <typename T> void createSingleton()
{
    T::getInstance();
}

template <typename T> void deleteSingleton()
{
    T::deleteInstance();
}

// Both loops over this table run forward, so the first made is also the first deleted. By the time
// SnapshotList is deleted, MidiProcessing and the rest are gone; a destructor here must not count
// on a singleton in an earlier row.
const SingletonSlot singletons[] = {
    {"MidiProcessing", createSingleton<MidiProcessing>, deleteSingleton<MidiProcessing>},
    {"Kr5ImageDepot", createSingleton<Kr5ImageDepot>, deleteSingleton<Kr5ImageDepot>},
    {"Kr5GlobalConfiguration", createSingleton<Kr5GlobalConfiguration>, deleteSingleton<Kr5GlobalConfiguration>},
    {"PresetManager", createSingleton<PresetManager>, deleteSingleton<PresetManager>},
    {"Kr5EffectManager", createSingleton<Kr5EffectManager>, deleteSingleton<Kr5EffectManager>},
    {"Kr5EffectLayoutManager", createSingleton<Kr5EffectLayoutManager>, deleteSingleton<Kr5EffectLayoutManager>},
    {"Kr5BlockLibraryManager", createSingleton<Kr5BlockLibraryManager>, deleteSingleton<Kr5BlockLibraryManager>},
    {"UiTextTable", createSingleton<UiTextTable>, deleteSingleton<UiTextTable>},
    {"QVSInterprocessConnection", createSingleton<QVSInterprocessConnection>,
     deleteSingleton<QVSInterprocessConnection>},
    {"Kr5CommandTarget", createSingleton<Kr5CommandTarget>, deleteSingleton<Kr5CommandTarget>},
    {"Kr5ControlManager", createSingleton<Kr5ControlManager>, deleteSingleton<Kr5ControlManager>},
    {"SnapshotList", createSingleton<SnapshotList>, deleteSingleton<SnapshotList>},
};

} // namespace

// A missing version or majorVersion reads as 0 and so fails. The first bad Device ends the search:
// a known model with majorVersion 4 gives "Invalid firmware version." Children with other tags are
// skipped, so a root without a Device passes.
juce::String checkBlockLayoutRoot(const juce::XmlElement& root)
{
    if (root.getStringAttribute("name") != ApplicationShell::applicationName)
        return "Invalid application name.";
    if (root.getIntAttribute("version", 0) != 1)
        return "Invalid application version.";
    for (auto* device : root.getChildIterator())
    {
        if (! device->hasTagName("Device"))
            continue;
        const int model = device->getIntAttribute("model", 0);
        if (! isKr5Model(model))
            return "Invalid firmware model.";
        if (device->getIntAttribute("majorVersion", 0) != 5)
            return "Invalid firmware version.";
    }
    return {};
}

ApplicationShell::ApplicationShell(std::function<void()> quit, std::function<void(const juce::String&)> tracer)
    : requestQuit(std::move(quit)), trace(std::move(tracer))
{
    lookAndFeel = std::make_unique<QvsLookAndFeel>();
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    skinManager = std::make_unique<SkinManager>();

    for (const auto& slot : singletons)
    {
        slot.create();
        // Traced after the call, so a singleton whose constructor never returns is missing from
        // the trace. The steps in initialise are traced before their work instead.
        step(juce::String("create ") + slot.name);
    }

    auto* texts = UiTextTable::getInstance();
    texts->setKeyTable(uiTextKeys);
    texts->setDefaultTextTable(uiTextEnglish);
    Kr5EffectManager::getInstance()->loadModifierSourceNames();
    auto* library = Kr5BlockLibraryManager::getInstance();
    library->addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    library->addCompatibleDevices(Kr5BlockLibraryManager::otherDevices);
    registerSupportedDevices(*PresetManager::getInstance());
    // A pool that does not open still lets the editor run; the Manage view's
    // Save says why it writes nothing.
    presetPool = std::make_unique<PresetPool>();
    // Both callbacks are set before open, so they are in place for whatever open reads.
    presetPool->setBodyKeyer(&LocationStore::bodyKey);
    presetPool->setNameReader(&LocationStore::presetName);
    juce::String poolProblem;
    if (! presetPool->open(poolProblem))
        step("preset pool: " + poolProblem);
    // The manager gets a plain pointer; the shell stays the owner and withdraws it in the
    // destructor.
    PresetManager::getInstance()->setPresetPool(presetPool.get());

    // The root alone knows the singletons; the commands get them as one record.
    EditorServices services;
    services.midi = MidiProcessing::getInstance();
    services.presetManager = PresetManager::getInstance();
    services.mirror = &services.presetManager->getMirrorView();
    services.effects = Kr5EffectManager::getInstance();
    services.layouts = Kr5EffectLayoutManager::getInstance();
    services.config = Kr5GlobalConfiguration::getInstance();
    services.blockLibrary = library;
    services.texts = texts;
    services.skin = skinManager.get();
    services.controls = Kr5ControlManager::getInstance();
    services.depot = Kr5ImageDepot::getInstance();
    services.snapshots = SnapshotList::getInstance();
    auto* commands = Kr5CommandTarget::getInstance();
    // Handed over only once the record is filled. Its pointers hold until the destructor deletes
    // the singletons and the skin manager.
    commands->setServices(services);
    setApplicationCommands(commands);
}

// Users go before what they use: commands and pool are unhooked while the singletons still exist,
// and the skin manager outlives the singletons because the commands were given its address.
// presetPool has no reset here; as a member it is destroyed after this body, when PresetManager is
// already gone.
ApplicationShell::~ApplicationShell()
{
    // The window holds on to the singletons until it is gone.
    mainWindow.reset();
    setApplicationCommands(nullptr);
    if (auto* presets = PresetManager::getInstanceWithoutCreating())
        presets->setPresetPool(nullptr);
    for (const auto& slot : singletons)
    {
        slot.destroy();
        step(juce::String("delete ") + slot.name);
    }
    skinManager.reset();
    blockLayoutXml.reset();
    tooltipWindow.reset();
    mainWindow.reset();
    simulatedPorts.reset();
    commandManager.reset();
    // JUCE does not own the default look-and-feel, so ours is withdrawn before it is deleted. The
    // test leaves a default set by someone else alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    lookAndFeel.reset();
}

void ApplicationShell::step(const juce::String& name)
{
    // Calling an empty std::function throws, so a shell made without a tracer needs this test.
    if (trace)
        trace(name);
}

// Used while the main window does not exist yet, so the quit request passes straight through to
// requestQuit. It returns to its caller, which must still leave initialise with false.
void ApplicationShell::stopWith(const juce::String& title, const juce::String& message)
{
    userNotifier().warn(title, message);
    systemRequestedQuit();
}

// The order matters: the skin comes before the look-and-feel and control styles, the settings
// before language, tooltips and resync window. Only a bad skin or layout file stops the start; a
// library folder that cannot be made just warns. The archive data is not copied and its address is
// passed on for later reading, so the caller must keep it alive beyond this call.
bool ApplicationShell::initialise(const void* archiveData, size_t archiveSize)
{
    createWindowManagerAtoms();

    step("open archive");
    // Read in place: the archive is part of the program image.
    juce::ZipFile archive(new juce::MemoryInputStream(archiveData, archiveSize, false), true);

    step("load skin");
    juce::MemoryBlock skinText;
    readArchiveEntry(archive, skinEntryName, skinText);
    if (skinManager->loadSkin(skinText, archive).failed())
    {
        stopWith(applicationName, "Unable to load application resources.");
        return false;
    }

    step("check layouts");
    if (! loadBlockLayouts(archive))
        return false;

    step("look-and-feel");
    lookAndFeel->setTitleBarButtonMaker(SkinWidgetBuilder(*skinManager).titleBarButtonMaker());
    lookAndFeel->applySkin(*skinManager);
    // Made the default before the main window is built, so components without a look-and-feel of
    // their own are drawn with the skin from the start.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());

    step("control styles");
    Kr5ControlManager::getInstance()->loadFromSkin(skinManager.get());

    step("settings");
    auto* settings = Kr5GlobalConfiguration::getInstance();
    settings->load();

    step("ui texts");
    UiTextTable::getInstance()->setLanguage(settings->language);

    step("tooltips");
    showTooltips(settings->showTooltips);

    step("resync window");
    MidiProcessing::getInstance()->setResyncWindow(settings->resyncTimeoutWindow);

    step("block library folder");
    const auto folder = Kr5BlockLibraryManager::getInstance()->getLibraryFolder();
    if (! folder.isDirectory())
    {
        // An empty File has no path to create, so it gets a reason of its own in place of the one
        // createDirectory would report.
        const auto created =
            folder == juce::File() ? juce::Result::fail("the path is empty or not absolute") : folder.createDirectory();
        if (created.failed())
            userNotifier().warn("Block Library",
                                "Unable to create Block Library directory: " + created.getErrorMessage() + "\n" +
                                    "Please correct the Block Library path in the "
                                    "Preferences::Workpsace.");
    }

    step("layout symbols");
    if (blockLayoutXml != nullptr)
    {
        auto* layouts = Kr5EffectLayoutManager::getInstance();
        appendLayoutNameTables(*layouts);
        layouts->load(blockLayoutXml.get());
    }

    step("simulated unit");
    // Installed before the main window is built; whether the pointer is null also decides the flag
    // given to setFallbackPort below.
    simulatedPorts = SimulatedUnitPorts::installWhenNoHardware(getMidiPortProvider());

    // The release notes are read from the archive when asked for.
    if (auto* target = Kr5CommandTarget::getInstanceWithoutCreating())
        target->tools().setResourceArchive(archiveData, archiveSize);

    step("main window");
    mainWindow = std::make_unique<MainAppWindow>(*skinManager, commandManager.get());
    // The lambda captures this, which holds because the shell owns the window and destroys it
    // first.
    mainWindow->onQuitRequested = [this] { systemRequestedQuit(); };
    // The tooltip window was made earlier, when there was no main window yet, so it is told to
    // watch only now.
    if (tooltipWindow != nullptr)
        tooltipWindow->watchWindows();
    // Named even when this machine lists hardware: settings written over the
    // simulated unit then find the default port instead.
    mainWindow->setFallbackPort(SimulatedUnitPorts::portName, simulatedPorts != nullptr);
    // Ticking the switch in the preferences acts at once through showTooltips, without a restart.
    if (auto* content = mainWindow->getContent())
        if (auto* preferences = content->getOverlays().get<PreferencesDialogContent>(OverlayId::preferences))
            preferences->setTooltipSwitch([this](bool shown) { showTooltips(shown); });
    return true;
}

// Repeating a call changes nothing: true keeps a window that exists, false resets a pointer that
// is already empty.
void ApplicationShell::showTooltips(bool shown)
{
    // Never two: a second window would show every tip twice.
    if (shown && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<Kr5TooltipWindow>(1250);
    }
    else if (! shown)
        tooltipWindow.reset();
}

// On each failure the box has been shown and the quit requested before false is returned, so
// initialise only has to leave. The parsed document is stored before its root is checked and so
// stays in blockLayoutXml even when the root is refused.
bool ApplicationShell::loadBlockLayouts(juce::ZipFile& archive)
{
    const juce::String failureIntro = "There was an error while trying to load the effect layouts:\n";
    juce::MemoryBlock text;
    if (! readArchiveEntry(archive, layoutEntryName, text))
    {
        stopWith(applicationName, failureIntro + "The file " + layoutEntryName + " is missing.");
        return false;
    }
    juce::String reason;
    blockLayoutXml = parseCheckedXml(text.getData(), text.getSize(), defaultMaxXmlDepth, reason);
    if (blockLayoutXml == nullptr)
    {
        stopWith(applicationName, failureIntro + "The file " + layoutEntryName + " is not XML: " + reason);
        return false;
    }
    // reason is reused: here an empty string means the root passed.
    reason = checkBlockLayoutRoot(*blockLayoutXml);
    if (reason.isNotEmpty())
    {
        stopWith(applicationName, failureIntro + reason);
        return false;
    }
    return true;
}

void ApplicationShell::shutdown()
{
    // The process-wide layer lives until the process ends: a box or chooser
    // it still held would go after the framework has.
    closeEveryDialog();
    mainWindow.reset();
    // The engine stops before its ports close, so it is not left running on closed ports. The
    // simulated unit goes after that, since the ports just closed may be its own.
    if (auto* engine = MidiProcessing::getInstance())
    {
        engine->stopEngine();
        engine->getPortSet().closeInput();
        engine->getPortSet().closeOutput();
    }
    simulatedPorts.reset();
    // Saved last, so that a setting changed while the window or engine went down is still written.
    if (auto* settings = Kr5GlobalConfiguration::getInstance())
        settings->save();
}

// A false from tryToQuit only postpones the quit: the program runs on until a later call gets
// true. Without a window there is nobody to ask.
void ApplicationShell::systemRequestedQuit()
{
    // Connected, the window signs off from the unit first and asks again.
    if (mainWindow != nullptr && ! mainWindow->tryToQuit())
        return;
    if (requestQuit)
        requestQuit();
}

void ApplicationShell::anotherInstanceStarted()
{
    const auto message = juce::String("Another instance of ") + applicationName +
                         " was trying to start.\nOnly one instance can execute at a time.";
    // Before the window is built, or after shutdown dropped it, the notifier is the only way to
    // show the message.
    if (mainWindow == nullptr)
    {
        userNotifier().warn(applicationName, message);
        return;
    }
    // The user just tried to start the editor: the one running comes forward.
    mainWindow->setMinimised(false);
    mainWindow->toFront(true);
    mainWindow->showMessage(applicationName, message, GenericDialogContent::iconWarningSmall, {}, {}, false, {});
}

// Works before initialise, because the constructor has already made the settings object. Without
// one the answer is the stricter false.
bool ApplicationShell::moreThanOneInstanceAllowed()
{
    auto* settings = Kr5GlobalConfiguration::getInstance();
    if (settings == nullptr)
        return false;
    settings->load();
    return settings->allowMoreThanOne;
}
