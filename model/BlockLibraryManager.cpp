/*
 * Keeps library blocks in memory as entries and moves them to and from .blk files. Entries made by
 * newEntry are marked modified, and writeEntry saves each modified one as the bytes buildFileImage
 * gives. Coming in, importFile has parseFileImage fill a fresh entry, checks it against the
 * connected unit, and only then adds it. A library read begins with startLibraryRead and goes on
 * with readNextLibraryFile until that returns false; in between, scanCursor holds the place in the
 * folders and scanIndex the names, paths and ids taken so far.
 */
#include "model/BlockLibraryManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/TextUtils.h"
#include "midi/UserFileReading.h"
#include "midi/UserNotifier.h"
#include "model/FolderListing.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// Names the subfolder a new file goes into, by effect type. The row with -1 and no text closes the
// table. Rows 45 and 44 stand out of order, so a code must not be used as a row index.
const CodeTextRow BlockFolderNames[] = {
    {0, "Empty"},
    {1, "Shunt"},
    {2, "Compressor"},
    {3, "Graphic EQ"},
    {4, "Parametric EQ"},
    {5, "Amp"},
    {6, "Cab"},
    {7, "Reverb"},
    {8, "Delay"},
    {9, "Multi-Delay"},
    {10, "Chorus"},
    {11, "Flanger"},
    {12, "Rotary"},
    {13, "Phaser"},
    {14, "Wah"},
    {15, "Formant"},
    {16, "Trem-Pan"},
    {17, "Pitch"},
    {18, "Filter"},
    {19, "Drive"},
    {20, "Enhancer"},
    {21, "FX Loop"},
    {22, "Mixer"},
    {23, "Feedback Send"},
    {24, "Feedback Return"},
    {25, "Synth"},
    {26, "Vocoder"},
    {27, "Megatap Delay"},
    {28, "Crossover"},
    {29, "Gate-Expander"},
    {30, "Ring Modulator"},
    {31, "Multiband Compressor"},
    {32, "Quad Chorus"},
    {33, "Resonator"},
    {34, "Vol-Pan"},
    {35, "Input Noisegate"},
    {36, "Output Mixer"},
    {37, "Controllers"},
    {38, "Looper"},
    {39, "Tone Match"},
    {40, "MIDI"},
    {41, "Relay 1"},
    {42, "Relay 2"},
    {43, "Looper Control"},
    {45, "Scene"},
    {44, "Preset-Bank"},
    {46, "Block X-Y"},
    {47, "Control Switch"},
    {-1, nullptr},
};

namespace
{
constexpr int kModifierRecordBytes = 68;
// Block files hold one block's parameters and a few modifiers; anything
// bigger is not a block file, and reading it whole could exhaust memory.
constexpr juce::int64 kMaxBlockFileSize = 16 * 1024 * 1024;
const char* const kLogFileName = "block_library.log";
// Applied when the logger opens the file: an older log above this size is cut down then, not while
// lines are being added.
constexpr juce::int64 kLogTrimSize = 128 * 1024;

// An empty block may have no data pointer at all, so a count of 0 writes nothing.
void putBytes(juce::MemoryOutputStream& out, const void* bytes, size_t count)
{
    if (count > 0)
        out.write(bytes, count);
}

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12. parseFileImage reads it
// back with le16.
void putLe16(juce::MemoryOutputStream& out, uint16_t v)
{
    out.writeByte((char) (v & 0xFF));
    out.writeByte((char) (v >> 8));
}

void putLe32(juce::MemoryOutputStream& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.writeByte((char) ((v >> (8 * i)) & 0xFF));
}

// Texts are stored as their UTF-8 byte count and those bytes.
void putText(juce::MemoryOutputStream& out, const juce::String& text)
{
    // The count is in bytes, not characters, and leaves out the terminator: a lone "é" is stored
    // as 2 followed by its two bytes.
    const auto bytes = (uint32_t) text.getNumBytesAsUTF8();
    putLe32(out, bytes);
    putBytes(out, text.toRawUTF8(), bytes);
}

bool isDotComponent(const juce::String& s)
{
    return s == "." || s == "..";
}

// Looks at whole components, split at either kind of slash: "a/../b" has one, "a/..b" has none.
bool hasDotComponent(const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens(path, "/\\", {});
    for (auto& p : parts)
        if (isDotComponent(p))
            return true;
    return false;
}

} // namespace

// The library read's walk over the folders. The kind of each entry comes
// from the listing itself, and each file is opened relative to its folder:
// a stat, an access check and a lookup of the whole path per file were most
// of the time a large library took to read. Links, to files or folders, are
// neither followed nor listed, so what it names is inside the library.
struct BlockLibraryManager::FolderWalk
{
    explicit FolderWalk(const juce::File& root) : listing(root, true, FolderListing::Links::notFollowed) {}

    // The next .blk entry, depth first in the listing's order, or a name
    // refused; none at the end. Its folder stays open until the next call.
    bool next(ListedFile& out, juce::String& refusal)
    {
        FolderListing::Item item;
        while (listing.next(item))
        {
            // A refused name is handed out with true as well, so that one bad name does not end
            // the walk; the caller tells the two apart by refusal being non-empty.
            if (item.refusal.isNotEmpty())
            {
                refusal = item.refusal;
                return true;
            }
            // Anything else of the name but a folder or a link goes to the
            // reader, which refuses (and names) what is not a regular file.
            if (! S_ISDIR(item.type) && ! S_ISLNK(item.type) && item.file.getFileName().endsWith(".blk"))
            {
                out = {item.file, item.folderFd, item.name, item.type};
                return true;
            }
        }
        return false;
    }

    FolderListing listing;
};

BlockLibraryManager::BlockLibraryManager(FolderSource libraryFolder) : folderSource(std::move(libraryFolder)) {}

BlockLibraryManager::~BlockLibraryManager()
{
    entries.clear();
    loadedEntries.clear();
    compatibleDevices.clear();
    scanCursor.reset();
    logger.reset();
}

// The source is asked on every call, so a changed setting counts at once. An empty or relative
// path gives an empty File, which the callers take to mean that there is no library.
juce::File BlockLibraryManager::getLibraryFolder() const
{
    const auto path = folderSource ? folderSource() : juce::String();
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return {};
    return juce::File(path);
}

juce::File BlockLibraryManager::getLogFile() const
{
    const auto folder = getLibraryFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(kLogFileName);
}

// isAChildOf compares path text only, so a ".." component is refused first: "lib/../x" would
// otherwise pass as a child of "lib". The climb stops at the library folder without testing it, so
// that folder may itself be a link. Parts that do not exist yet are no links, which lets the
// method judge a target before it is written.
bool BlockLibraryManager::isInsideLibrary(const juce::File& file) const
{
    const auto folder = getLibraryFolder();
    if (folder == juce::File() || hasDotComponent(file.getFullPathName()) || ! file.isAChildOf(folder))
        return false;
    // A symbolic link below the library folder, to a file or a folder, may
    // lead anywhere: nothing behind one is the library's to write or delete.
    for (auto f = file; f != folder; f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return false;
    return true;
}

void BlockLibraryManager::warn(const juce::String& title, const juce::String& text) const
{
    userNotifier().warn(title, text);
}

// Copies rows up to the one whose model is -1; without that row the loop would run off the table.
// The order matters, as checkAgainstRows stops at the first row of a model.
void BlockLibraryManager::addCompatibleDevices(const CompatibleDevice* rows)
{
    if (rows == nullptr)
        return;
    for (; rows->model != -1; ++rows)
        compatibleDevices.add(new CompatibleDevice(*rows));
}

// The first row of the block's model decides. Its firmware is the oldest accepted, major compared
// before minor: with a row of 5.2, a block from 5.1 is refused while 5.2 and 6.0 pass. Without a
// row for the model, convert is left as the caller set it.
int32_t BlockLibraryManager::checkAgainstRows(const BlockOrigin& origin, uint8_t& convert) const
{
    for (auto* row : compatibleDevices)
    {
        if (row->model != origin.model)
            continue;
        convert = (uint8_t) row->convert;
        const bool older = origin.firmwareMajor < row->firmwareMajor ||
                           (origin.firmwareMajor == row->firmwareMajor && origin.firmwareMinor < row->firmwareMinor);
        return older ? BLOCK_IMPORT_FIRMWARE : BLOCK_IMPORT_OK;
    }
    return BLOCK_IMPORT_WRONG_DEVICE;
}

// The effect type plays no part in this check; a missing origin counts as the wrong device.
int32_t BlockLibraryManager::checkCompatibility(const BlockOrigin* origin, int32_t, uint8_t& convert)
{
    if (origin == nullptr)
        return BLOCK_IMPORT_WRONG_DEVICE;
    return checkAgainstRows(*origin, convert);
}

// Leaves the bytes as they are and reports success, so a row that asks for conversion changes
// nothing through this version of the method.
int32_t BlockLibraryManager::convertBlockData(juce::MemoryBlock&)
{
    return BLOCK_IMPORT_OK;
}

// Type 0 is the empty block, which has no entry. The new entry takes the connected unit's model,
// which later decides the file version, and starts as modified so that writeEntry gives it a file.
// The array owns it: the returned pointer dies when the entry is removed or a library read starts.
LibraryBlock* BlockLibraryManager::newEntry(int32_t effectType)
{
    if (effectType == 0)
        return nullptr;
    auto* e = entries.add(new LibraryBlock());
    e->model = connectedDevice.model;
    e->firmwareMajor = connectedDevice.firmwareMajor;
    e->firmwareMinor = connectedDevice.firmwareMinor;
    e->serial = nextSerial++;
    e->modified = 1;
    e->addTimeStamp = 1;
    e->effectType = effectType;
    return e;
}

LibraryBlock* BlockLibraryManager::findEntry(const juce::Uuid& id) const
{
    for (auto* e : entries)
        if (e->uniqueId == id)
            return e;
    return nullptr;
}

LibraryBlock* BlockLibraryManager::findEntryBySerial(uint16_t serial) const
{
    for (auto* e : entries)
        if (e->serial == serial)
            return e;
    return nullptr;
}

// The entry goes even when its file could not be deleted: the user is warned and the result is
// still true. False means only that no entry has this id.
bool BlockLibraryManager::removeEntry(const juce::Uuid& id, bool deleteFile)
{
    auto* e = findEntry(id);
    if (e == nullptr)
        return false;
    if (deleteFile && e->filePath.isNotEmpty())
    {
        const juce::File file(e->filePath);
        // Only files of the library itself are ever deleted.
        if (file.existsAsFile() && isInsideLibrary(file) && ! file.deleteFile())
        {
            warn("Block Library", "Failed deleting file:" + e->filePath +
                                      juce::String::formatted("\n\nwriteAccess(%d), hidden(%d).",
                                                              file.hasWriteAccess() ? 1 : 0, file.isHidden() ? 1 : 0));
        }
    }
    entries.removeObject(e);
    return true;
}

// Bit n of the mask stands for model n, and bits 3, 5, 6, 7, 8 and 10 are set. Model 8 gives 0x5E8
// >> 8 = 5, whose lowest bit is 1, so version 1; model 9 gives 2, so version 2. The test for 10
// comes first because shifting by 32 or more is undefined.
bool BlockLibraryManager::writesVersion1(uint16_t model)
{
    return model <= 10 && ((0x5E8u >> model) & 1u) != 0;
}

// Writes the fields in the order parseFileImage takes them, so the two must change together. The
// fixed head is 30 bytes: version, model, firmware, id, effect type and XY state. A version 2
// block with empty texts, no parameters and no modifiers adds four zero counts and the checksum,
// 47 bytes in all.
juce::MemoryBlock BlockLibraryManager::buildFileImage(const LibraryBlock& e)
{
    const bool v1 = writesVersion1(e.model);
    juce::MemoryOutputStream out;
    putLe16(out, v1 ? 1 : 2);
    putLe16(out, e.model);
    out.writeByte((char) e.firmwareMajor);
    out.writeByte((char) e.firmwareMinor);
    out.write(e.uniqueId.getRawData(), 16);
    putLe32(out, (uint32_t) e.effectType);
    putLe32(out, (uint32_t) e.xyState);
    putText(out, e.name);
    putText(out, e.extraText);
    putLe32(out, (uint32_t) e.parameterData.getSize());
    putBytes(out, e.parameterData.getData(), e.parameterData.getSize());
    putLe32(out, (uint32_t) e.modifiers.size());
    for (auto* m : e.modifiers)
    {
        if (v1)
        {
            // Version 1 has room for exactly one modifier record each.
            juce::MemoryBlock record(kModifierRecordBytes, true);
            // Shorter data leaves zeros at the end of the record and longer data is cut at 68
            // bytes, because a reader of version 1 steps by that fixed size.
            record.copyFrom(m->data.getData(), 0, juce::jmin((size_t) kModifierRecordBytes, m->data.getSize()));
            out.write(record.getData(), record.getSize());
        }
        else
        {
            // Only version 2 stores the id and a length of its own, so a modifier read back from
            // version 1 keeps its default id.
            putLe16(out, (uint16_t) m->id);
            putLe32(out, (uint32_t) m->data.getSize());
            putBytes(out, m->data.getData(), m->data.getSize());
        }
    }
    const auto* bytes = static_cast<const uint8_t*>(out.getData());
    // The checksum covers everything in front of it. It is worked out before the byte is appended,
    // since appending may move the buffer that bytes points into.
    out.writeByte((char) sysExChecksum(bytes, out.getDataSize()));
    return out.getMemoryBlock();
}

// Picks a free path for an entry that has no usable file. The entry's own folder name goes before
// the one from the type table. On failure the result is an empty File and problem says why;
// writeEntry relies on problem alone.
juce::File BlockLibraryManager::makeNewTarget(const LibraryBlock& e, const juce::String& stamp,
                                              juce::String& problem) const
{
    const auto folder = getLibraryFolder();
    auto namePart = e.name.trim();
    if (namePart.isEmpty())
        namePart = "unnamed";
    // Slashes are taken out here, so "A/B" becomes "AB" and cannot add a folder level. A bare ".."
    // gets through, which is why dot names are tested below.
    namePart = juce::File::createLegalFileName(namePart);

    auto folderPart = e.folder.isNotEmpty() ? e.folder : lookupCodeText(BlockFolderNames, e.effectType);
    folderPart = juce::File::createLegalFileName(folderPart);
    if (folderPart.isEmpty())
        folderPart = "unnamed";
    if (isDotComponent(folderPart) || isDotComponent(namePart))
    {
        problem = "Not a usable folder or file name: " + folderPart + "/" + namePart;
        return {};
    }
    // Never overwrite a file that may belong to another entry.
    const auto target =
        folder.getChildFile(folderPart).getNonexistentChildFile(namePart + (e.addTimeStamp ? stamp : ""), ".blk", true);
    // The type's folder may itself be a symbolic link, which the two name parts cannot show.
    if (! isInsideLibrary(target))
    {
        problem = "Not a path inside the block library: " + target.getFullPathName();
        return {};
    }
    return target;
}

// One entry that fails does not stop the rest: it stays modified, so the next call tries it again,
// and the result turns false. With no library folder nothing is written, the result is true and
// the entries stay modified.
bool BlockLibraryManager::writeEntry()
{
    if (getLibraryFolder() == juce::File())
        return true;
    // Taken once, so all new files of one call carry the same time; equal names are then told
    // apart by number.
    const auto stamp = juce::Time::getCurrentTime().formatted("_%Y%m%d_%H%M%S");
    bool allWritten = true;
    for (auto* e : entries)
    {
        if (e->modified == 0)
            continue;
        juce::File target;
        juce::String problem;
        const juce::File current(e->filePath);
        // An entry keeps its file, even after it was renamed. A new path is chosen only when it
        // has none, the file is gone, or it does not lie inside the library.
        if (e->filePath.isNotEmpty() && current.existsAsFile() && isInsideLibrary(current))
            target = current;
        else
            target = makeNewTarget(*e, stamp, problem);

        if (problem.isEmpty())
            saveDataToFile(problem, target.getFullPathName(), buildFileImage(*e));
        if (problem.isNotEmpty())
        {
            allWritten = false;
            warn("Block Library Write", problem);
            continue;
        }
        // Set only after the save went through, so the path names a file that was written.
        e->filePath = target.getFullPathName();
        e->modified = 0;
    }
    return allWritten;
}

// Gives typed records only for the models that write version 1 files; for other models the list is
// empty, whatever modifiers the entry has. Data of any size but that of the record is passed over,
// so the result can be shorter than entry.modifiers and its positions need not match.
std::vector<ModifierRecord> BlockLibraryManager::modifierRecordsOf(const LibraryBlock& entry)
{
    std::vector<ModifierRecord> out;
    bool carried = false;
    for (const uint16_t m : {3, 5, 6, 7, 8, 10})
        carried = carried || entry.model == m;
    if (! carried)
        return out;
    for (auto* m : entry.modifiers)
    {
        if (m->data.getSize() != sizeof(ModifierRecord))
            continue;
        // Read field by field as little-endian rather than copied over the struct: the block id at
        // 0, the count at 4, then the values at 8, 12, 16 and so on. All maxValues slots are
        // filled, whatever the count says.
        const ByteReader r(m->data);
        ModifierRecord record;
        record.blockId = (int32_t) r.le32(0);
        record.valueCount = (int32_t) r.le32(4);
        for (int i = 0; i < ModifierRecord::maxValues; ++i)
            record.values[i] = (int32_t) r.le32(8 + 4 * i);
        out.push_back(record);
    }
    return out;
}

// Fills e as it goes, so after a refusal e may be half set and must be thrown away. Modifiers are
// appended, so e must start without any. importFile meets both by passing a fresh entry.
int32_t BlockLibraryManager::parseFileImage(LibraryBlock& e, const juce::MemoryBlock& image)
{
    const auto size = (juce::int64) image.getSize();
    if (size < 1)
        return BLOCK_IMPORT_INVALID_FORMAT;
    const auto* bytes = static_cast<const uint8_t*>(image.getData());
    // The last byte is the checksum of all the others. It is tested before any field is believed,
    // so a damaged file is reported as such and not as a wrong version.
    if (sysExChecksum(bytes, (size_t) size - 1) != bytes[size - 1])
        return BLOCK_IMPORT_BAD_CHECKSUM;
    // One byte is the checksum, so at least three are needed for the two of the version to be
    // there.
    if (size <= 2)
        return BLOCK_IMPORT_BAD_VERSION;

    // Every field must end before the checksum byte, so the reader sees only
    // the bytes in front of it.
    const ByteReader r(bytes, (size_t) size - 1);
    const int version = (int16_t) r.le16(0);
    if (version != 1 && version != 2)
        return BLOCK_IMPORT_BAD_VERSION;

    int64_t cursor = 2;
    // Moves past n bytes only when they are all there, so each field is read from behind the
    // cursor: from 2, take(2) moves to 4 and the model is read at 2. When they are not there, the
    // cursor stays and the entry keeps its default.
    auto take = [&](int64_t n)
    {
        if (! r.has(cursor, n))
            return false;
        cursor += n;
        return true;
    };
    if (take(2))
        e.model = r.le16(cursor - 2);
    if (take(1))
        e.firmwareMajor = r.u8(cursor - 1);
    if (take(1))
        e.firmwareMinor = r.u8(cursor - 1);
    if (take(16))
        e.uniqueId = juce::Uuid(r.bytes() + cursor - 16);
    if (take(4))
        e.effectType = (int32_t) r.le32(cursor - 4);
    if (take(4))
        e.xyState = (int32_t) r.le32(cursor - 4);

    // A length that is present but does not fit refuses the file: what follows
    // it could not be found.
    bool invalid = false;
    // Reads a length and that many bytes into whichever target was given. A length that is itself
    // missing counts as 0, while a negative one, such as FF FF FF FF read as -1, refuses the file.
    // After the first refusal the later calls do nothing, so one test after the three calls is
    // enough.
    auto takeBlock = [&](juce::MemoryBlock* data, juce::String* text)
    {
        if (invalid)
            return;
        int64_t length = 0;
        if (take(4))
            length = (int32_t) r.le32(cursor - 4);
        if (length < 0 || ! r.has(cursor, length))
        {
            invalid = true;
            return;
        }
        if (data != nullptr)
            data->replaceAll(r.bytes() + cursor, (size_t) length);
        if (text != nullptr)
            *text = r.utf8Text(cursor, length);
        cursor += length;
    };
    takeBlock(nullptr, &e.name);
    takeBlock(nullptr, &e.extraText);
    takeBlock(&e.parameterData, nullptr);
    if (invalid)
        return BLOCK_IMPORT_INVALID_FORMAT;

    // A missing count stands for no modifiers, and a negative one makes neither branch read a
    // record.
    int64_t count = 0;
    if (take(4))
        count = (int32_t) r.le32(cursor - 4);
    if (version == 1)
    {
        if (count > 0)
        {
            // The whole run of records is checked before the first is allocated, so a huge count
            // costs nothing. The product is formed in 64 bits, where even the largest 32-bit count
            // times 68 fits.
            if (! r.has(cursor, count * kModifierRecordBytes))
                return BLOCK_IMPORT_INVALID_FORMAT;
            for (int64_t i = 0; i < count; ++i)
            {
                auto* m = e.modifiers.add(new LibraryModifier());
                m->data.replaceAll(r.bytes() + cursor, kModifierRecordBytes);
                cursor += kModifierRecordBytes;
            }
        }
    }
    else
    {
        // The count needs no check ahead of the loop: each record takes at least 6 bytes, so a
        // count that is too high ends at the first record that does not fit.
        for (int64_t i = 0; i < count; ++i)
        {
            if (! take(2))
                return BLOCK_IMPORT_INVALID_FORMAT;
            const auto id = (int16_t) r.le16(cursor - 2);
            if (! take(4))
                return BLOCK_IMPORT_INVALID_FORMAT;
            const int64_t length = (int32_t) r.le32(cursor - 4);
            if (length < 0 || ! r.has(cursor, length))
                return BLOCK_IMPORT_INVALID_FORMAT;
            auto* m = e.modifiers.add(new LibraryModifier());
            m->id = id;
            m->data.replaceAll(r.bytes() + cursor, (size_t) length);
            cursor += length;
        }
        // Version 2 must end right at the checksum: in the smallest image, of 47 bytes, the cursor
        // has to be at 46. Version 1 accepts bytes left over after its records.
        if (cursor != size - 1)
            return BLOCK_IMPORT_INVALID_FORMAT;
    }

    // Types above 42 are refused although the folder table names some up to 47.
    if (e.effectType < 0 || e.effectType > 42 || e.xyState < 0 || e.xyState > 3)
        return BLOCK_IMPORT_INVALID_FORMAT;
    return BLOCK_IMPORT_OK;
}

// Compares with the files on disk, not with the entries, which may have been edited since they
// were read. The size is looked at first, so only files of equal length are read.
juce::File BlockLibraryManager::findIdenticalLibraryFile(const juce::MemoryBlock& image) const
{
    for (auto* e : entries)
    {
        const juce::File f(e->filePath);
        if (e->filePath.isEmpty() || f.getSize() != (juce::int64) image.getSize() || ! isInsideLibrary(f))
            continue;
        juce::MemoryBlock existing;
        if (UserFileReading::readWhole(f, kMaxBlockFileSize, existing).ok() && existing == image)
            return f;
    }
    return {};
}

// Stores the bytes exactly as they were read, before any conversion, under the type's folder and
// the source file's name. findIdenticalLibraryFile can therefore match the copy when the same file
// is dropped again, and a later library read converts it afresh. An empty File comes back with
// problem set.
juce::File BlockLibraryManager::copyIntoLibrary(const LibraryBlock& e, const juce::File& source,
                                                const juce::MemoryBlock& image, juce::String& problem) const
{
    const auto folder = getLibraryFolder();
    if (folder == juce::File())
    {
        problem = "No block library folder";
        return {};
    }
    auto folderPart = juce::File::createLegalFileName(lookupCodeText(BlockFolderNames, e.effectType));
    auto namePart = juce::File::createLegalFileName(source.getFileNameWithoutExtension());
    if (folderPart.isEmpty())
        folderPart = "unnamed";
    if (namePart.isEmpty() || isDotComponent(namePart))
        namePart = "unnamed";
    const auto target = folder.getChildFile(folderPart).getNonexistentChildFile(namePart, ".blk", true);
    if (! isInsideLibrary(target))
    {
        problem = "Not a path inside the block library: " + target.getFullPathName();
        return {};
    }
    saveDataToFile(problem, target.getFullPathName(), image);
    return problem.isEmpty() ? target : juce::File();
}

// Only the firmware message looks at block, and it copes with none by leaving model and version
// blank.
juce::String BlockLibraryManager::importErrorMessage(int32_t code, const LibraryBlock* block)
{
    switch (code)
    {
    case BLOCK_IMPORT_OK:
        return "Okay";
    case BLOCK_IMPORT_CANNOT_OPEN:
        return "Unable to open file";
    case BLOCK_IMPORT_INVALID_FORMAT:
        return "Invalid file format";
    case BLOCK_IMPORT_BAD_VERSION:
        return "Incompatible file version";
    case BLOCK_IMPORT_BAD_CHECKSUM:
        return "Not a valid block file (bad checksum)";
    case BLOCK_IMPORT_BAD_EFFECT_TYPE:
        return "Invalid effect type Id";
    case BLOCK_IMPORT_BAD_XY_STATE:
        return "Invalid XY state value";
    case BLOCK_IMPORT_WRONG_DEVICE:
        return "The block's device Id did not match the connected device's Id.";
    case BLOCK_IMPORT_FIRMWARE:
    {
        juce::String modelName, version;
        if (block != nullptr)
        {
            FirmwareInfo fw;
            fw.model = (uint8_t) block->model;
            fw.major = block->firmwareMajor;
            fw.minor = block->firmwareMinor;
            // The minor number counts hundredths: 5 and 7 make 5.07.
            fw.version = (float) block->firmwareMajor + (float) block->firmwareMinor / 100.0f;
            formatFirmwareVersion(fw, modelName, version);
        }
        return "The block was saved using " + modelName + " firmware version " + version +
               " and is not compatible with the connected device's firmware.";
    }
    case BLOCK_IMPORT_TYPE_INCOMPATIBLE:
        return "Effect type is incompatible with the connected device.";
    default:
        return juce::String::formatted("Unknown error (0x%x)", (unsigned) code);
    }
}

// The log is opened at the first refusal, so a library without any gets no log file. With no
// library folder the line is dropped.
void BlockLibraryManager::logRefusal(const juce::String& line)
{
    if (logger == nullptr)
    {
        const auto file = getLogFile();
        if (file == juce::File())
            return;
        logger = std::make_unique<juce::FileLogger>(file, juce::String(), kLogTrimSize);
    }
    logger->logMessage(line);
}

uint16_t BlockLibraryManager::importFile(const juce::String& path, int32_t& errorCode, juce::String& errorText)
{
    return importFile(path, nullptr, errorCode, errorText);
}

// Each stage runs only while code is still OK, so the first refusal decides what is reported.
// Until the last line the entry belongs to this function, and a refused file leaves entries
// untouched. Returns the new serial, or 0 when refused. listed is given only by the library read,
// and its folder must still be open.
uint16_t BlockLibraryManager::importFile(const juce::String& path, const ListedFile* listed, int32_t& errorCode,
                                         juce::String& errorText)
{
    errorCode = BLOCK_IMPORT_CANNOT_OPEN;
    errorText = {};

    auto entry = std::make_unique<LibraryBlock>();
    entry->filePath = path;

    juce::MemoryBlock image;
    int32_t code = BLOCK_IMPORT_OK;
    const juce::File source = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // What the reader refused it for, in the user's words (it names the file).
    juce::String readProblem;
    if (source == juce::File())
        code = BLOCK_IMPORT_INVALID_FORMAT;
    else if (const auto read = listed != nullptr
                                   ? UserFileReading::readWholeIn(listed->folderFd, listed->name, listed->type, source,
                                                                  kMaxBlockFileSize, image)
                                   : UserFileReading::readWhole(source, kMaxBlockFileSize, image);
             read.ok())
        code = parseFileImage(*entry, image);
    else if (read.outcome == UserFileReading::Outcome::missing)
        code = BLOCK_IMPORT_INVALID_FORMAT;
    else
    {
        // Only a failed read counts as unable to open; a file that is too large or not regular is
        // an invalid format. The reader's own sentence is what gets logged in either case.
        code = read.outcome == UserFileReading::Outcome::unreadable ? BLOCK_IMPORT_CANNOT_OPEN
                                                                    : BLOCK_IMPORT_INVALID_FORMAT;
        readProblem = read.reason;
    }

    if (code == BLOCK_IMPORT_OK)
    {
        // A negative id is caught before the cast, which would turn -1 into 65535.
        const auto blockId = getFirstBlockIdOfType(entry->effectType);
        if (blockId < 0 || ! isBlockIdValid((uint16_t) blockId))
            code = BLOCK_IMPORT_TYPE_INCOMPATIBLE;
    }
    uint8_t convert = 0;
    if (code == BLOCK_IMPORT_OK)
    {
        const BlockOrigin origin{entry->model, entry->firmwareMajor, entry->firmwareMinor};
        code = checkCompatibility(&origin, entry->effectType, convert);
    }
    if (code == BLOCK_IMPORT_OK && convert != 0)
    {
        // Converted in a copy and moved back only on success, so a failed conversion never leaves
        // half-changed data. The modifiers follow one by one and stop at the first failure.
        juce::MemoryBlock copy(entry->parameterData);
        code = convertBlockData(copy);
        if (code == BLOCK_IMPORT_OK)
            entry->parameterData = std::move(copy);
        for (auto* m : entry->modifiers)
        {
            if (code != BLOCK_IMPORT_OK)
                break;
            juce::MemoryBlock data(m->data);
            code = convertBlockData(data);
            if (code == BLOCK_IMPORT_OK)
                m->data = std::move(data);
        }
    }

    // A block file from elsewhere joins the library as a copy, so that
    // renaming or deleting the entry never touches the original. Dropping a
    // file the library already holds stands for that file.
    juce::String copyProblem;
    // What the walk listed was reached without following a link, so the test of every parent
    // folder is spared for it.
    if (code == BLOCK_IMPORT_OK && (listed != nullptr || isInsideLibrary(source)))
    {
        entry->filePath = source.getFullPathName();
    }
    else if (code == BLOCK_IMPORT_OK)
    {
        // The search comes before the copy; the other way round, each repeated drop would add one
        // more numbered file.
        auto inLibrary = findIdenticalLibraryFile(image);
        if (inLibrary == juce::File())
            inLibrary = copyIntoLibrary(*entry, source, image, copyProblem);
        if (inLibrary == juce::File())
            code = BLOCK_IMPORT_CANNOT_OPEN;
        else
            entry->filePath = inLibrary.getFullPathName();
    }

    if (code != BLOCK_IMPORT_OK)
    {
        auto message = importErrorMessage(code, entry.get());
        if (copyProblem.isNotEmpty())
            message = "Unable to copy the file into the block library (" + copyProblem + ")";
        // The reader's sentence already names the file, so only the other messages get the path in
        // front.
        const auto line = readProblem.isNotEmpty() ? readProblem : path + ": " + message;
        logRefusal(line);
        errorsLogged = true;
        errorCode = code;
        errorText = line;
        return 0;
    }

    // Reading a file again replaces its entry, but only now that the new
    // reading has been accepted.
    // Outside a library read: one pass over the entries, the names of the
    // type into a set, so a free "(n)" is found without a pass per number.
    const auto nameKey = [](int32_t type, const juce::String& name) { return juce::String(type) + "\n" + name; };
    LibraryBlock* previous = nullptr;
    std::unordered_set<juce::String> localNames;
    bool idTaken = false;
    // During a library read the index answers for a path not seen before, which spares a pass over
    // all entries for each file. A path seen before needs the pass, to find the entry to replace.
    if (scanIndex == nullptr || scanIndex->paths.count(entry->filePath) != 0)
    {
        // Paths of entries are kept as the framework writes a full path, so
        // the text compares as the file would.
        for (auto* e : entries)
            if (previous == nullptr && e->filePath.isNotEmpty() && e->filePath == entry->filePath)
                previous = e;
        for (auto* e : entries)
        {
            // The entry about to be replaced does not count as a rival, or reading a file again
            // would turn "Lead" into "Lead(1)" and change its id.
            if (e == previous)
                continue;
            if (e->effectType == entry->effectType)
                localNames.insert(nameKey(e->effectType, e->name));
            idTaken = idTaken || e->uniqueId == entry->uniqueId;
        }
    }
    else
    {
        idTaken = scanIndex->ids.count(entry->uniqueId.toString()) != 0;
    }
    // When an entry is being replaced, the index still holds that entry's own name, so the set
    // built without it is used.
    const auto& names = scanIndex != nullptr && previous == nullptr ? scanIndex->names : localNames;
    // Names need to differ only within one effect type. With "Lead" and "Lead(1)" taken, a further
    // "Lead" becomes "Lead(2)". The line break in the key keeps type 1 with "2x" apart from type
    // 12 with "x".
    if (names.count(nameKey(entry->effectType, entry->name)) != 0)
    {
        int n = 1;
        while (names.count(nameKey(entry->effectType, entry->name + "(" + juce::String(n) + ")")) != 0)
            ++n;
        entry->name = entry->name + "(" + juce::String(n) + ")";
    }
    // A default Uuid is a new random one. The file keeps the old id, as the entry is not marked
    // modified.
    if (idTaken)
        entry->uniqueId = juce::Uuid();
    // Entered only after the name and id are final, so the next file is compared with what this
    // entry really carries.
    if (scanIndex != nullptr)
    {
        scanIndex->names.insert(nameKey(entry->effectType, entry->name));
        scanIndex->paths.insert(entry->filePath);
        scanIndex->ids.insert(entry->uniqueId.toString());
    }

    if (previous != nullptr)
        entries.removeObject(previous);
    entry->serial = nextSerial++;
    // The entry matches its file on disk, so writeEntry leaves it alone.
    entry->modified = 0;
    errorCode = BLOCK_IMPORT_OK;
    return entries.add(entry.release())->serial;
}

// Keeps one record for each block id by dropping the old one first. The loop must be left right
// after the removal, which changes the array it runs over.
void BlockLibraryManager::setLoadedEntry(uint16_t blockId, uint16_t serial)
{
    for (auto* l : loadedEntries)
    {
        if (l->blockId == blockId)
        {
            loadedEntries.removeObject(l);
            break;
        }
    }
    auto* l = loadedEntries.add(new LoadedEntry());
    l->blockId = blockId;
    l->serial = serial;
    l->flag = 1;
}

// Drops all entries even when there is no folder to read, so pointers and serials from before are
// no longer valid. Serials start at 1 because importFile returns 0 for a refusal.
void BlockLibraryManager::startLibraryRead()
{
    entries.clear();
    nextSerial = 1;
    const auto folder = getLibraryFolder();
    if (folder == juce::File())
        return;
    // Links are not followed: one that points back up would make the walk endless.
    scanCursor = std::make_unique<FolderWalk>(folder);
    scanIndex = std::make_unique<ScanIndex>();
    // From here on the flag tells whether anything has been refused since this read began.
    errorsLogged = false;
}

// Handles one file for each call, so the caller can do other work in between. True means call
// again, also after a refused file. False means the read is over, because the files ran out, none
// was started or the folder setting is gone; dropping the index then sends importFile back to its
// own pass over the entries.
bool BlockLibraryManager::readNextLibraryFile()
{
    ListedFile listed;
    juce::String refusal;
    if (scanCursor == nullptr || getLibraryFolder() == juce::File() || ! scanCursor->next(listed, refusal))
    {
        scanCursor.reset();
        scanIndex.reset();
        return false;
    }
    if (refusal.isNotEmpty())
    {
        logRefusal(refusal);
        errorsLogged = true;
        return true;
    }
    int32_t code = 0;
    juce::String text;
    // The code and text are not used here: importFile has already logged a refusal and set
    // errorsLogged.
    importFile(listed.file.getFullPathName(), &listed, code, text);
    return true;
}
