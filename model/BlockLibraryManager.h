#pragma once

#include "midi/CodeTextTable.h"
#include "midi/ModifierRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

struct LibraryModifier
{
    int16_t id = -1;
    juce::MemoryBlock data;
};

// One block of the library: the raw parameter data of one effect block and
// its modifiers, under a name unique within its effect type.
struct LibraryBlock
{
    uint16_t model = 0;
    uint8_t firmwareMajor = 0;
    uint8_t firmwareMinor = 0;
    juce::Uuid uniqueId;
    uint16_t serial = 0; // handle for this run only; never stored
    uint8_t modified = 0;
    uint8_t addTimeStamp = 1;
    juce::String filePath;
    int32_t effectType = 0;
    int32_t xyState = 0;
    juce::String name;
    juce::String extraText;
    juce::String folder; // sub-folder for a new file; empty: the type's folder
    juce::MemoryBlock parameterData;
    juce::OwnedArray<LibraryModifier> modifiers;
};

// Lowest firmware a block made on model must have, and whether its data needs
// converting. A table of rows ends with model -1.
struct CompatibleDevice
{
    int32_t model;
    int32_t firmwareMajor;
    int32_t firmwareMinor;
    int32_t convert;
};

struct BlockOrigin
{
    int32_t model;
    int32_t firmwareMajor;
    int32_t firmwareMinor;
};

struct LoadedEntry
{
    uint16_t blockId = 0;
    uint16_t serial = 0;
    uint8_t flag = 1;
};

struct ConnectedDevice
{
    uint16_t model = 0;
    uint8_t firmwareMajor = 0;
    uint8_t firmwareMinor = 0;
};

// Import result codes; their texts are in importErrorMessage.
enum BlockImportResult : int32_t
{
    BLOCK_IMPORT_OK = 0,
    BLOCK_IMPORT_CANNOT_OPEN = 1,
    BLOCK_IMPORT_INVALID_FORMAT = 2,
    BLOCK_IMPORT_BAD_VERSION = 3,
    BLOCK_IMPORT_BAD_CHECKSUM = 4,
    BLOCK_IMPORT_BAD_EFFECT_TYPE = 5,
    BLOCK_IMPORT_BAD_XY_STATE = 6,
    BLOCK_IMPORT_WRONG_DEVICE = 7,
    BLOCK_IMPORT_FIRMWARE = 8,
    BLOCK_IMPORT_TYPE_INCOMPATIBLE = 9,
};

// File-system-safe block-type names, used to name the folder of a new file.
extern const CodeTextRow BlockFolderNames[];

// The block library: entries in memory, written as ".blk" files below the
// library folder and read back with validation. Every file it writes or
// deletes lies inside the library folder; a block file dropped from elsewhere
// is copied in before it becomes an entry. Message thread only.
class BlockLibraryManager
{
public:
    // The library folder is asked for each time it is needed, so a changed
    // setting takes effect; an empty answer means no library.
    using FolderSource = std::function<juce::String()>;

    explicit BlockLibraryManager(FolderSource libraryFolder);
    virtual ~BlockLibraryManager();

    virtual int32_t checkCompatibility(const BlockOrigin* origin, int32_t effectType, uint8_t& convert);
    virtual int32_t convertBlockData(juce::MemoryBlock& data);

    void addCompatibleDevices(const CompatibleDevice* rows);

    LibraryBlock* newEntry(int32_t effectType);
    bool removeEntry(const juce::Uuid& id, bool deleteFile);
    // Writes every modified entry. An entry that could not be written keeps
    // its modified flag; false when any write failed (each failure is also
    // shown through the warning sink).
    bool writeEntry();
    uint16_t importFile(const juce::String& path, int32_t& errorCode, juce::String& errorText);
    void setLoadedEntry(uint16_t blockId, uint16_t serial);

    void startLibraryRead();
    bool readNextLibraryFile();

    LibraryBlock* findEntry(const juce::Uuid& id) const;
    LibraryBlock* findEntryBySerial(uint16_t serial) const;

    // Reads a file image into the entry; 0 or the import code of a malformed
    // image. The unit's type and compatibility rules are not applied here.
    static int32_t parseFileImage(LibraryBlock& entry, const juce::MemoryBlock& image);
    // The file image of an entry, checksum included.
    static juce::MemoryBlock buildFileImage(const LibraryBlock& entry);
    // The entry's modifiers as the unit takes them with the block; none for
    // the models whose files do not carry them, nor from a damaged record.
    static std::vector<ModifierRecord> modifierRecordsOf(const LibraryBlock& entry);
    static bool writesVersion1(uint16_t model);
    // The log message of an import result; the firmware text of code 8 names
    // the block's model and firmware.
    static juce::String importErrorMessage(int32_t code, const LibraryBlock* block);

    juce::File getLibraryFolder() const;
    juce::File getLogFile() const;

    ConnectedDevice connectedDevice;
    uint16_t nextSerial = 1;
    juce::OwnedArray<LibraryBlock> entries;
    juce::OwnedArray<LoadedEntry> loadedEntries;
    struct FolderWalk;
    std::unique_ptr<FolderWalk> scanCursor;
    std::unique_ptr<juce::FileLogger> logger;
    bool errorsLogged = false;
    juce::OwnedArray<CompatibleDevice> compatibleDevices;

protected:
    int32_t checkAgainstRows(const BlockOrigin& origin, uint8_t& convert) const;

private:
    bool isInsideLibrary(const juce::File& file) const;
    // An entry of the library read's listing: its folder, held open by the
    // walk, and the kind the listing gave.
    struct ListedFile
    {
        juce::File file;
        int folderFd = -1;
        const char* name = nullptr;
        unsigned type = 0;
    };
    // A listed file is the library's own and is read relative to its folder.
    uint16_t importFile(const juce::String& path, const ListedFile* listed, int32_t& errorCode,
                        juce::String& errorText);
    juce::File makeNewTarget(const LibraryBlock& entry, const juce::String& stamp, juce::String& problem) const;
    juce::File findIdenticalLibraryFile(const juce::MemoryBlock& image) const;
    juce::File copyIntoLibrary(const LibraryBlock& entry, const juce::File& source, const juce::MemoryBlock& image,
                               juce::String& problem) const;
    void logRefusal(const juce::String& line);
    void warn(const juce::String& title, const juce::String& text) const;

    FolderSource folderSource;

    // While a library read runs, only it adds entries: what it has read so
    // far, so each file's checks take constant time instead of a pass.
    struct ScanIndex
    {
        std::unordered_set<juce::String> names; // type, newline, name
        std::unordered_set<juce::String> paths;
        std::unordered_set<juce::String> ids;
    };
    std::unique_ptr<ScanIndex> scanIndex;

    JUCE_DECLARE_NON_COPYABLE(BlockLibraryManager)
};
