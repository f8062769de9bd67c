/*
 * Turns a list of paths into BrowserEntry objects on a background thread. run() walks the paths,
 * processFile() picks a reader by extension, and that reader loads the file, names what it finds
 * and ends in addEntry(). A .syx file is first classified, checked against mode and connected
 * model, and if need be split into pieces. The members fileSize, fileModifiedNs and fileModel
 * carry facts about the current file from readWhole() to addEntry(), so reading must come first.
 * Other threads set options beforehand and collect entries and refusals under locks.
 */
#include "librarian/BrowserWorkerThread.h"

#include "midi/ByteReader.h"
#include "midi/CabIrSysEx.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/SysExTransaction.h"
#include "midi/UserFileReading.h"
#include "midi/WaveFileHeader.h"
#include "model/FolderListing.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr uint8_t anyFunction = 0xFF;

// The file cut before each of the given headers: bytes before the first are
// a piece of their own. False, with nothing cut, for a file of more headers
// than a scan takes.
bool cutPieces(const SysExHeaderIndex& file, uint8_t function, int maxHeaders,
               std::vector<std::pair<size_t, size_t>>& pieces)
{
    // The limit is tested before the leading 0 is added, so a file with bytes ahead of its first
    // header may give one piece more than maxHeaders. With headers at 10 and 50 in a 90-byte file,
    // starts becomes 0, 10, 50, 90 and the pieces are [0,10), [10,50) and [50,90). An empty file
    // succeeds with no pieces.
    std::vector<size_t> starts;
    file.cutsBefore(function, starts);
    if ((int) starts.size() > maxHeaders)
        return false;
    if (file.size() == 0)
        return true;
    if (starts.empty() || starts.front() != 0)
        starts.insert(starts.begin(), 0);
    starts.push_back(file.size());
    for (size_t k = 0; k + 1 < starts.size(); ++k)
        pieces.push_back({starts[k], starts[k + 1]});
    return true;
}

bool isPrintable(uint8_t c)
{
    // Leaves out the control ranges 0x00 to 0x1F and 0x7F to 0x9F; 0xFF counts as printable, which
    // addCabEntry() has to allow for.
    return (c >= 0x20 && c < 0x7F) || c >= 0xA0;
}
} // namespace

BrowserWorkerThread::BrowserWorkerThread() : juce::Thread("BrowserWorkerThread") {}

BrowserWorkerThread::~BrowserWorkerThread()
{
    // The walk sees the request within one piece or one slice of a file, and
    // no reader waits on what it opens; the limit is the last resort.
    stopThread(stopLimitMs);
    const juce::ScopedLock sl(entriesLock);
    entries.clear();
}

void BrowserWorkerThread::setOptions(const juce::StringArray& newPaths, bool newRecursive, bool newBankFiles)
{
    // run() holds this lock for its whole walk, so a call made from another thread during a scan
    // blocks until the scan ends.
    const juce::ScopedLock sl(optionsLock);
    paths = newPaths;
    recursive = newRecursive;
    bankFiles = newBankFiles;
}

void BrowserWorkerThread::setMode(int32_t newMode)
{
    const juce::ScopedLock sl(modeLock);
    mode = newMode;
}

void BrowserWorkerThread::setIdentity(const FirmwareInfo& newIdentity)
{
    const juce::ScopedLock sl(identityLock);
    identity = newIdentity;
}

int32_t BrowserWorkerThread::currentMode() const
{
    const juce::ScopedLock sl(modeLock);
    return mode;
}

int BrowserWorkerThread::getEntryCount() const
{
    const juce::ScopedLock sl(entriesLock);
    return entries.size();
}

void BrowserWorkerThread::takeEntries(juce::OwnedArray<BrowserEntry>& out)
{
    const juce::ScopedLock sl(entriesLock);
    out.ensureStorageAllocated(out.size() + entries.size());
    for (int i = 0; i < entries.size(); ++i)
        out.add(entries.getUnchecked(i));
    // The pointers now belong to out, so the array is emptied without deleting; a plain clear()
    // would leave out full of dangling pointers.
    entries.clear(false);
}

void BrowserWorkerThread::discardEntries()
{
    // runningCounter is left alone, so entries found later still get indexes that no discarded
    // entry had.
    const juce::ScopedLock sl(entriesLock);
    entries.clear();
    refusals.clear();
}

juce::StringArray BrowserWorkerThread::takeRefusals()
{
    const juce::ScopedLock sl(entriesLock);
    juce::StringArray out;
    out.swapWith(refusals);
    return out;
}

juce::String BrowserWorkerThread::getCurrentFileText() const
{
    const juce::ScopedLock sl(currentFileLock);
    return currentFileText;
}

void BrowserWorkerThread::clearCurrentFileText()
{
    const juce::ScopedLock sl(currentFileLock);
    currentFileText.clear();
}

bool BrowserWorkerThread::presetModelAccepted(int connected, int fileModel)
{
    return isPresetModelAccepted(connected, fileModel);
}

bool BrowserWorkerThread::cabModelAccepted(int connected, int fileModel)
{
    // Equal models match whatever they are; different ones match only if both are in the group. So
    // 3 with 17 is accepted, 5 with 5 too, but 3 with 5 is not.
    const auto inGroup = [](int m) { return m == 3 || m == 6 || m == 7 || m == 8 || m == 16 || m == 17 || m == 18; };
    return connected == fileModel || (inGroup(connected) && inGroup(fileModel));
}

void BrowserWorkerThread::run()
{
    // Held while entriesLock, identityLock and modeLock are taken further in, so code holding one
    // of those must not wait for optionsLock, or the two threads could deadlock.
    const juce::ScopedLock sl(optionsLock);
    for (const auto& path : paths)
    {
        if (threadShouldExit())
            return;
        if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
            continue;
        const juce::File target(path);
        if (target.isDirectory())
        {
            // Folders are listed too so that a long walk through folders
            // without files still sees a stop.
            FolderListing listing(target, recursive, FolderListing::Links::followed);
            FolderListing::Item item;
            while (listing.next(item))
            {
                if (threadShouldExit())
                    return;
                // A refused item is only reported, and the walk goes on with the next one.
                if (item.refusal.isNotEmpty())
                {
                    const juce::ScopedLock el(entriesLock);
                    refusals.add(item.refusal);
                }
                else if (! S_ISDIR(item.type))
                    processFile(item.file.getFullPathName());
            }
        }
        else if (target.existsAsFile())
        {
            processFile(path);
        }
        else if (path.containsChar(0xFFFD))
        {
            // A dropped name that is not UTF-8 arrives with U+FFFD in place
            // of its bytes, and so names no file.
            const juce::ScopedLock el(entriesLock);
            refusals.add("\"" + path + "\" was not read: its name is not valid UTF-8.");
        }
    }
}

bool BrowserWorkerThread::stopBeforePiece(int piece)
{
    if (beforePiece)
        beforePiece(piece);
    return threadShouldExit();
}

void BrowserWorkerThread::processFile(const juce::String& path)
{
    const juce::File file(path);
    const auto extension = file.getFileExtension();
    const bool syx = extension.equalsIgnoreCase(".syx");
    const bool ir = extension.equalsIgnoreCase(".ir"), wav = extension.equalsIgnoreCase(".wav");
    if (! syx && (currentMode() != browserModeUserCabs || ! (ir || wav)))
        return;
    {
        // The dialog shows each file as it is read.
        const juce::ScopedLock fl(currentFileLock);
        currentFileText = file.getFileName();
    }
    if (syx)
        processSysExFile(file);
    else if (ir)
        processIrFile(file);
    else
        processWavFile(file);
}

bool BrowserWorkerThread::readWhole(const juce::File& file, juce::MemoryBlock& out)
{
    // The callback lets a stop interrupt a long read. A missing file is passed over silently, and
    // other failures are reported only if the reader gives a reason.
    const auto read = UserFileReading::readWhole(file, maxFileBytes, out, [this] { return threadShouldExit(); });
    if (! read.ok() && read.reason.isNotEmpty() && read.outcome != UserFileReading::Outcome::missing)
    {
        const juce::ScopedLock sl(entriesLock);
        refusals.add(read.reason);
    }
    fileSize = (int64_t) out.getSize();
    fileModifiedNs = read.modifiedNs;
    // Reset for each file, so .ir and .wav entries carry model 0 and none inherits the model of
    // the file before. processSysExFile() sets its own value after this call.
    fileModel = 0;
    // An empty file counts as unreadable here even when the read itself succeeded, and adds no
    // refusal of its own.
    return read.ok() && ! out.isEmpty();
}

void BrowserWorkerThread::processSysExFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readWhole(file, bytes))
        return;
    const ByteReader r(bytes);
    fileModel = hasOurHeader(r) ? r.u8(4) : 0;
    // The file's headers are searched once; its kind, its pieces and each
    // piece's messages all come from them.
    const SysExHeaderIndex index(static_cast<const uint8_t*>(bytes.getData()), bytes.getSize(), fileModel);
    const auto kind = classifySysExFile(index);

    int32_t runMode = 0;
    bool accepted = false;
    {
        // Both locks are held so that the decision rests on one consistent pair of unit and mode.
        // The mode is copied to runMode, so a change made after the check cannot alter how this
        // file is taken apart. Anything else that needs both locks must take them in this order.
        const juce::ScopedLock il(identityLock);
        const juce::ScopedLock ml(modeLock);
        runMode = mode;
        const int connected = identity.model;
        switch (kind)
        {
        case SysExFileKind::Cab:
        case SysExFileKind::Cabs:
            accepted = mode == browserModeUserCabs && cabModelAccepted(connected, fileModel);
            break;
        case SysExFileKind::Preset:
        case SysExFileKind::Presets:
            accepted = mode == browserModePresets && presetModelAccepted(connected, fileModel);
            break;
        case SysExFileKind::PresetWithCabs:
            // Accepted in either mode by the preset rule, since the file holds both kinds; runMode
            // later selects which of its blocks are listed.
            accepted = presetModelAccepted(connected, fileModel);
            break;
        default:
            break;
        }
    }
    if (! accepted)
        return;

    const auto path = file.getFullPathName();
    switch (kind)
    {
    case SysExFileKind::Cab:
        addCabEntry(bytes, path, {0, bytes.getSize()});
        break;
    case SysExFileKind::Preset:
        addPresetEntry(index, 0, bytes.getSize(), path, fileModel, {0, bytes.getSize()});
        break;
    case SysExFileKind::Cabs:
    case SysExFileKind::Presets:
    {
        // Switching banks off skips only these two kinds. Single dumps and a preset stored with
        // its cabinets are still listed.
        if (! bankFiles)
            return;
        const bool cabs = kind == SysExFileKind::Cabs;
        std::vector<std::pair<size_t, size_t>> pieces;
        if (! cutPieces(index, cabs ? SYSEX_CABIR_START : SYSEX_PATCH_START, maxPiecesPerFile, pieces))
            return;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            // Entries added before a stop stay in the list; only the remaining pieces are dropped.
            if (stopBeforePiece((int) i))
                return;
            const auto [from, to] = pieces[i];
            // The cabinet unpacker takes a block, so the piece is copied out; a preset is read in
            // place through the index. Either way the place is the piece's range in the file, so
            // the dump can be found there again.
            if (cabs)
                addCabEntry(juce::MemoryBlock(index.bytes() + from, to - from), path, {from, to - from});
            else
                addPresetEntry(index, from, to, path, fileModel, {from, to - from});
        }
        break;
    }
    case SysExFileKind::PresetWithCabs:
        processPresetWithCabs(index, path, runMode, fileModel);
        break;
    default:
        break;
    }
}

bool BrowserWorkerThread::gatherPresetWithCabs(const SysExHeaderIndex& file,
                                               juce::OwnedArray<juce::MemoryBlock>& blocks,
                                               const std::function<bool(int)>& stopBefore)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    if (! cutPieces(file, anyFunction, maxPiecesPerFile, pieces))
        return false;

    // Never sent: it only gathers the pieces the way the unit's answer would.
    SysExTransaction collected;
    collected.setRequest(buildSysExMessage(SYSEX_PATCH_PLUS_CAB_DUMP, {0x7F, 0x7F}, currentModelId.load()));
    collected.setTimeOut(3000);
    // The count has to equal the number of pieces added below, as the collected transaction is
    // then decoded like a complete answer.
    collected.setExpectedCount((uint64_t) pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (stopBefore && stopBefore((int) i))
            return false;
        const auto [from, to] = pieces[i];
        collected.addResponse(juce::MidiMessage(file.bytes() + from, (int) (to - from)));
    }

    PatchPlusCabHeader header;
    return decodePatchPlusCabDump(&collected, header, blocks) && ! blocks.isEmpty();
}

void BrowserWorkerThread::processPresetWithCabs(const SysExHeaderIndex& file, const juce::String& path, int32_t runMode,
                                                uint8_t model)
{
    juce::OwnedArray<juce::MemoryBlock> blocks;
    if (! gatherPresetWithCabs(file, blocks, [this](int piece) { return stopBeforePiece(piece); }))
        return;
    const Place whole{0, file.size()};
    // Block 0 is the preset and the rest are cabinets. With three blocks, the preset mode adds one
    // entry with block 0 and the cabinet mode adds two, with blocks 1 and 2. Each place spans the
    // whole file, and the block number tells the entries apart.
    if (runMode == browserModePresets)
    {
        // The preset is gathered from the pieces into a block of its own.
        const auto& dump = *blocks[0];
        const SysExHeaderIndex preset(static_cast<const uint8_t*>(dump.getData()), dump.getSize(), model);
        addPresetEntry(preset, 0, dump.getSize(), path, model, {whole.offset, whole.size, 0});
    }
    else if (runMode == browserModeUserCabs)
        for (int i = 1; i < blocks.size() && ! threadShouldExit(); ++i)
            addCabEntry(*blocks[i], path, {whole.offset, whole.size, i});
}

void BrowserWorkerThread::processIrFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    // Files of 16 bytes or fewer are skipped without a refusal.
    if (! readWhole(file, bytes) || bytes.getSize() <= 16)
        return;
    // Only the bytes present name it; a short file ends the name early.
    auto name = ByteReader(bytes).latin1Text(0, 64).trim();
    if (name.isEmpty())
        name = "EMPTY";
    addEntry(file.getFullPathName(), name, browserEntryIrFile, {0, bytes.getSize()});
}

void BrowserWorkerThread::processWavFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readWhole(file, bytes))
        return;
    const int channels = WaveFileHeader::channelCount(bytes.getData(), bytes.getSize());
    const auto base = file.getFileNameWithoutExtension();
    const auto path = file.getFullPathName();
    // A stereo file gives one entry per channel, told apart by kind since both share the path.
    // Their place stays at the default: offset 0, size 0, block -1. Other channel counts add
    // nothing.
    if (channels == 2)
    {
        addEntry(path, base + " (L)", browserEntryWavLeft, {});
        addEntry(path, base + " (R)", browserEntryWavRight, {});
    }
    else if (channels == 1)
    {
        addEntry(path, base, browserEntryWavMono, {});
    }
}

void BrowserWorkerThread::addPresetEntry(const SysExHeaderIndex& file, size_t from, size_t to, const juce::String& path,
                                         int model, Place place)
{
    juce::String name;
    // A preset whose name cannot be read is left out of the list.
    if (! PresetTranslator::readPresetName(file, from, to, (uint8_t) model, name))
        return;
    addEntry(path, name, browserEntryPreset, place);
}

void BrowserWorkerThread::addCabEntry(const juce::MemoryBlock& dump, const juce::String& path, Place place)
{
    // A dump of more values than the buffer holds is refused by the unpacker.
    std::vector<uint32_t> values(cabCapacity, 0);
    if (! unpackCabIrSysEx(dump, values.data(), values.size()))
        return;
    juce::String name;
    // Must come before the printable test: 0xFF passes isPrintable(), so an area starting with two
    // such bytes would otherwise be read as a name.
    if ((values[0] & 0xFFFF) == 0xFFFF)
    {
        name = "EMPTY";
    }
    else
    {
        uint8_t area[32];
        // The name is packed four bytes to a word, lowest byte first: 0x64636261 gives "abcd".
        // Shifting keeps this independent of the machine's byte order.
        for (int w = 0; w < 8; ++w)
            for (int b = 0; b < 4; ++b)
                area[w * 4 + b] = (uint8_t) (values[(size_t) w] >> (8 * b));
        // The last byte is forced to 0, which leaves at most 31 bytes for the name.
        area[31] = 0;
        // If the first byte is not printable the name stays empty, yet the cabinet is still
        // listed.
        if (isPrintable(area[0]))
            name = ByteReader(area, sizeof(area)).latin1Text(0).trim();
    }
    addEntry(path, name, browserEntryCabDump, place);
}

void BrowserWorkerThread::addEntry(const juce::String& path, const juce::String& name, int kind, Place place)
{
    // The entry joins the array before its fields are filled, so the lock must last to the end;
    // otherwise takeEntries() could hand over a half-filled one. It also covers runningCounter,
    // whose order follows the order of discovery.
    const juce::ScopedLock sl(entriesLock);
    auto* e = entries.add(new BrowserEntry());
    e->path = path;
    e->name = name;
    e->foldedName = BrowserEntry::fold(name);
    e->kind = kind;
    e->model = fileModel;
    e->offset = (int64_t) place.offset;
    e->size = (int64_t) place.size;
    e->block = place.block;
    e->fileSize = fileSize;
    e->fileModifiedNs = fileModifiedNs;
    e->runningIndex = runningCounter++;
}
