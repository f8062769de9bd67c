// Settings values from arbitrary texts in a well-formed settings file, used as
// the program uses them: the two window states as a window restores them, the
// installer folder and the skip-check flag as the update check reads them,
// and the MIDI port names as the ports are opened (over virtual ports).
#include "app/QVSAutoUpdateDownloadThread.h"
#include "midi/ByteReader.h"
#include "midi/MidiPortSet.h"
#include "model/GlobalConfiguration.h"
#include "sim/VirtualMidiPorts.h"
#include "ui/WindowState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
// Prints the broken expectation with the text that broke it, then aborts, which libFuzzer takes as
// a crash and so keeps the input.
[[noreturn]] void fault(const char* what, const juce::String& value)
{
    std::fprintf(stderr, "settings_values: %s: %s\n", what, value.toRawUTF8());
    std::abort();
}

// The framework's sums over a restored state, in 64 bits: each must stay an int.
void expectSumsFit(const juce::String& state)
{
    juce::StringArray tokens;
    tokens.addTokens(state, false);
    tokens.removeEmptyStrings();
    tokens.trim();
    // A leading "fs" token moves every later position up by one.
    const int first = tokens[0].startsWithIgnoreCase("fs") ? 1 : 0;
    juce::int64 v[8] = {};
    // The word "frame" sits at position 4, so v[4] to v[7] come from positions 5 to 8. A position
    // past the end reads as an empty string and gives 0.
    for (int i = 0; i < 8; ++i)
        v[i] = tokens[first + i + (i >= 4 ? 1 : 0)].getLargeIntValue();
    // Frame sums count only when the word is there with exactly four values after it; otherwise
    // they are 0 and pass.
    const bool framed = tokens[first + 4] == "frame" && tokens.size() == first + 9;
    // The product matters as much as the sums: 65536 by 32768 is 2147483648, one more than an int
    // holds, though each side fits.
    const juce::int64 sums[] = {v[0] + v[2],
                                v[1] + v[3],
                                v[2] * v[3],
                                framed ? v[0] - v[4] : 0,
                                framed ? v[1] - v[5] : 0,
                                framed ? v[0] - v[4] + v[2] : 0,
                                framed ? v[1] - v[5] + v[3] : 0};
    for (const auto s : sums)
        if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
            fault("a restorable window state overflows", state);
    // A width or height of 0 passes the range test above, so it needs a test of its own.
    if (v[2] <= 0 || v[3] <= 0)
        fault("a restorable window state is empty", state);
}
} // namespace

// Each run writes the input's lines as settings values, loads them through a new configuration,
// then checks the window states, the installer folder and the ports in turn. The folder, the file
// path and the virtual ports are made once and shared by all runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_values", "");
    // The probe serves only to learn the path; it is gone before the first file is written there.
    static const juce::File settingsFile = []
    {
        GlobalConfiguration probe(folder);
        return probe.getSettingsFile();
    }();
    // Installed before any port set exists. The second port of each kind has its own identifier,
    // so a text such as "hw:2" can match there and not in a name.
    static const auto ports = []
    {
        auto provider = std::make_shared<VirtualMidiPortProvider>();
        provider->addInputDevice("KR5 MIDI");
        provider->addInputDevice("Other Port 2", "hw:2,0");
        provider->addOutputDevice("KR5 MIDI", [](const juce::MidiMessage&) {});
        provider->addOutputDevice(
            "Other Port 2", [](const juce::MidiMessage&) {}, "hw:2,0");
        setMidiPortProvider(provider);
        return provider;
    }();
    if (size > 8192)
        return 0;

    static const char* keys[] = {"MAIN_WINDOW_STATE", "MORVIKCHANGE_WINDOW_STATE",
                                 "AUTO_UPDATE_DIR",   "AUTO_UPDATE_SKIP_CHECK",
                                 "MIDI_IN",           "MIDI_OUT"};
    juce::StringArray values;
    // Line n becomes the value of keys[n]. Missing lines give empty values and extra lines are
    // ignored.
    values.addTokens(ByteReader(data, size).utf8Text(0), "\n", {});
    juce::XmlElement doc("PROPERTIES");
    for (int i = 0; i < (int) std::size(keys); ++i)
    {
        auto* e = doc.createNewChildElement("VALUE");
        e->setAttribute("name", keys[i]);
        e->setAttribute("val", values[i]);
    }
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithText(doc.toString());

    GlobalConfiguration config(folder);
    config.load();
    // A state that the check refuses is skipped, as only accepted ones must keep the sums in
    // range.
    for (const auto& state : {config.mainWindowState, config.morvikChangeWindowState})
        if (isRestorableWindowState(state))
            expectSumsFit(state);

    if (auto* file = config.getUserSettings())
    {
        const auto installerFolder = QVSAutoUpdateDownloadThread::storedFolder(file->getValue("AUTO_UPDATE_DIR"));
        // An empty File means that no folder is stored, which is allowed; anything else must exist
        // as a directory.
        if (installerFolder != juce::File() && ! installerFolder.isDirectory())
            fault("the installer folder is no folder", installerFolder.getFullPathName());
        (void) file->getBoolValue("AUTO_UPDATE_SKIP_CHECK", false);
    }

    // A port opens only when its name or identifier holds the wanted text.
    MidiPortSet set;
    set.refreshPortLists();
    if (set.openInput(config.midiIn))
    {
        const auto open = set.getOpenInput();
        // Case is ignored, so "kr5" may open "KR5 MIDI".
        if (! open.name.containsIgnoreCase(config.midiIn) && ! open.identifier.containsIgnoreCase(config.midiIn))
            fault("an input opened for another name", config.midiIn);
    }
    if (set.openOutput(config.midiOut))
    {
        const auto open = set.getOpenOutput();
        if (! open.name.containsIgnoreCase(config.midiOut) && ! open.identifier.containsIgnoreCase(config.midiOut))
            fault("an output opened for another name", config.midiOut);
    }
    set.closeInput();
    set.closeOutput();
    return 0;
}
