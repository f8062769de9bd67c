/*
 * Stores preset dumps as files named after a digest of their bytes, and records in an index when
 * each was seen and which presets were removed. An add writes the dump file before its index line,
 * so a crash between the two leaves a file that the next open takes in. Opening rebuilds the
 * tables in memory through the same apply steps that later adds and removals use. A preset must
 * stay while some sighting of it is later than its last removal. Adding, noting a removal and
 * syncing need a successful open first, and sync forces new data to disk.
 */
#include "requests/PresetPool.h"

#include "midi/Utf8Check.h"
#include "model/UserFolders.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The index is append-only: each sighting and each removal adds one line
// that carries its own checksum, so a line torn by a crash is known and
// skipped. Rewriting 10,000 entries on every add would cost more than an
// add may take; the file is rewritten whole (temporary file, flushed,
// renamed over) at open, when it has grown well past what it describes or
// held something to mend. A deliberate choice, not a shortcut.
//
// Lines, fields split by tabs, the last field a checksum of the rest:
//   E seq key body firstSeen lastSeen location origin name
//   R seq time body act location name

namespace
{
const char* const indexName = "pool.index";
// Opening the pool deletes every name in the folder that has both this prefix and the suffix
// below, so nothing worth keeping may be named that way.
const char* const tempPrefix = ".pool-";
const char* const tempSuffix = ".tmp";
constexpr int keyLength = 32;
// No preset dump comes near this; a larger file in the folder is not one.
constexpr int64_t maxDumpSize = 1 << 20;
constexpr int64_t maxIndexSize = int64_t(1) << 30;
// Upper bounds for enum numbers read from the index: 0 to 7 for an origin, 0 to 4 for an act. A
// new enumerator needs its count raised here, or its lines are skipped as damaged at the next
// open.
constexpr int originCount = 8;
constexpr int actCount = 5;

juce::String errnoText(int code)
{
    return juce::String(std::strerror(code));
}

juce::String refusal(const juce::String& what, const juce::File& file, int code)
{
    return "The preset pool cannot " + what + " " + file.getFullPathName() + ": " + errnoText(code);
}

// 64-bit FNV-1a; the multiplication wraps, which is well defined for unsigned numbers. The sums
// are stored in the index, so a change here would make existing lines read as damaged.
uint64_t fnv1a(const char* text, size_t size)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
    {
        h ^= (uint8_t) text[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A key names a file: anything but 32 lowercase hex digits could reach
// outside the folder.
bool isKey(const char* text, size_t size)
{
    if (size != (size_t) keyLength)
        return false;
    for (size_t i = 0; i < size; ++i)
        if (! isLowerHex(text[i]))
            return false;
    return true;
}

bool isKey(const juce::String& key)
{
    // length() counts characters, not bytes. A key of 32 characters with a multi-byte one among
    // them has more bytes, but the first non-ASCII byte fails the hex test.
    return key.length() == keyLength && isKey(key.toRawUTF8(), (size_t) keyLength);
}

// Tabs and line ends would split a record; % escapes them.
void appendEscaped(std::string& out, const juce::String& text)
{
    static const char* const hex = "0123456789ABCDEF";
    for (auto p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (uint8_t) *p;
        // The percent sign is escaped as well, so that in a written line it can only start an
        // escape. A tab becomes %09 and "50%" becomes "50%25"; UTF-8 bytes from 0x80 up pass
        // unchanged.
        if (c < 0x20 || c == 0x7F || c == '%')
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        else
            out += (char) c;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A slice of the index text. It owns nothing and has no terminating zero, so it is valid only
// while the loaded text is.
struct Field
{
    const char* text = nullptr;
    size_t size = 0;
};

// Reverses appendEscaped. The output is set only on success.
bool unescape(Field f, juce::String& out)
{
    std::string bytes;
    bytes.reserve(f.size);
    for (size_t i = 0; i < f.size; ++i)
    {
        if (f.text[i] != '%')
        {
            bytes += f.text[i];
            continue;
        }
        // An escape needs three characters. In "ab%4" only two are left at i = 2, so the field is
        // refused before anything past its end is read.
        if (f.size - i < 3)
            return false;
        const int hi = hexValue(f.text[i + 1]), lo = hexValue(f.text[i + 2]);
        // %00 is refused: appendEscaped stops at the terminating zero and so cannot have written
        // it.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return false;
        bytes += (char) (hi * 16 + lo);
        i += 2;
    }
    // Checked after unescaping, because an escape such as %FF can produce a byte that is not valid
    // UTF-8. A result equal to the size means that no bad byte was found.
    if (firstInvalidUtf8(bytes.data(), bytes.size()) != bytes.size())
        return false;
    out = juce::String::fromUTF8(bytes.data(), (int) bytes.size());
    return true;
}

// The whole field must be digits after an optional minus, so "12x", "+5" and a lone "-" fail. The
// output is written only when the value lies within low and high, both included.
bool parseInt(Field f, int64_t low, int64_t high, int64_t& out)
{
    if (f.size == 0)
        return false;
    const bool negative = f.text[0] == '-';
    if (negative && f.size == 1)
        return false;
    size_t i = negative ? 1 : 0;
    // 18 digits cannot overflow.
    if (f.size - i > 18)
        return false;
    int64_t v = 0;
    for (; i < f.size; ++i)
    {
        if (f.text[i] < '0' || f.text[i] > '9')
            return false;
        v = v * 10 + (f.text[i] - '0');
    }
    v = negative ? -v : v;
    if (v < low || v > high)
        return false;
    out = v;
    return true;
}

// Splits a line into fields after checking its checksum; false for a
// damaged line.
bool splitChecked(const char* line, size_t size, std::vector<Field>& fields)
{
    fields.clear();
    // The full size stands for "no tab found", since no index in the line can equal it.
    size_t lastTab = size;
    for (size_t i = size; i-- > 0;)
        if (line[i] == '\t')
        {
            lastTab = i;
            break;
        }
    if (lastTab == size || size - lastTab - 1 != 16)
        return false;
    uint64_t sum = 0;
    for (size_t i = lastTab + 1; i < size; ++i)
    {
        const int v = hexValue(line[i]);
        if (v < 0)
            return false;
        sum = sum * 16 + (uint64_t) v;
    }
    // The sum covers everything before the last tab, the same range that withChecksum hashes.
    if (sum != fnv1a(line, lastTab))
        return false;
    size_t start = 0;
    // The loop includes lastTab itself, which closes the last data field; the checksum is not
    // handed out. Empty fields are kept, so an unnamed entry still has 9 fields. A line that
    // passes gives at least one field, which lets readIndex look at the first without a check.
    for (size_t i = 0; i <= lastTab; ++i)
        if (i == lastTab || line[i] == '\t')
        {
            fields.push_back({line + start, i - start});
            start = i + 1;
        }
    return true;
}

juce::String withChecksum(std::string line)
{
    line += '\t';
    // The length less one leaves the tab just added out of the sum. Padding is needed because
    // splitChecked insists on 16 digits: a sum of 1f is written as fourteen zeros and 1f.
    line +=
        juce::String::toHexString((juce::int64) fnv1a(line.data(), line.size() - 1)).paddedLeft('0', 16).toStdString();
    line += '\n';
    return juce::String::fromUTF8(line.data(), (int) line.size());
}

juce::String entryLine(const PresetPool::Entry& e)
{
    // The field order must match the positions readIndex parses. Only body and name are escaped,
    // as the key is hex and the rest are numbers. The origin is stored by number, so renumbering
    // the enum would change what old lines mean.
    std::string s = "E\t" + std::to_string(e.sequence) + "\t" + e.key.toStdString() + "\t";
    appendEscaped(s, e.body);
    s += "\t" + std::to_string(e.firstSeen) + "\t" + std::to_string(e.lastSeen) + "\t" + std::to_string(e.location) +
         "\t" + std::to_string((int) e.origin) + "\t";
    appendEscaped(s, e.name);
    return withChecksum(std::move(s));
}

juce::String removalLine(const PresetPool::Removal& r)
{
    std::string s = "R\t" + std::to_string(r.sequence) + "\t" + std::to_string(r.time) + "\t";
    appendEscaped(s, r.body);
    s += "\t" + std::to_string((int) r.act) + "\t" + std::to_string(r.location) + "\t";
    appendEscaped(s, r.name);
    return withChecksum(std::move(s));
}

bool writeAll(int fd, const char* data, size_t size, int& code)
{
    while (size > 0)
    {
        // write() may take only part of the data, so the loop moves on by what was taken. A call
        // interrupted by a signal before it wrote anything is simply repeated.
        const auto n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A result of zero sets no errno, so it is reported as a full disk instead of looping
            // forever.
            code = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

bool fsyncPath(const juce::File& file, bool directory, int& code)
{
    // A read-only descriptor is enough for fsync on Linux. With O_DIRECTORY the open fails if the
    // path is not a folder.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
    {
        code = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    code = ok ? 0 : errno;
    ::close(fd);
    return ok;
}

// Writes data to a temporary file beside target and renames it over; a
// failure leaves no temporary file and the target as it was.
bool writeReplacing(const juce::File& target, const juce::String& tempName, const void* data, size_t size,
                    bool flushToDisk, juce::String& error)
{
    // The temporary file sits in the same folder because rename() replaces a file in one step only
    // within one file system.
    const auto temp = target.getSiblingFile(tempName);
    const int fd = ::open(temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = refusal("create", temp, errno);
        return false;
    }
    int code = 0;
    bool ok = writeAll(fd, static_cast<const char*>(data), size, code);
    // Flushing has to come before the rename, or a crash could leave the target's name on data
    // that never reached the disk. Dumps skip this here and are flushed later by sync().
    if (ok && flushToDisk && ::fsync(fd) != 0)
    {
        code = errno;
        ok = false;
    }
    // close() can report a write error that was held back until now. An earlier error keeps its
    // own code.
    if (::close(fd) != 0 && ok)
    {
        code = errno;
        ok = false;
    }
    if (ok && ::rename(temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        code = errno;
        ok = false;
    }
    if (! ok)
    {
        error = refusal("write", target, code);
        ::unlink(temp.getFullPathName().toRawUTF8());
    }
    return ok;
}

bool endsWith(const std::string& s, const char* suffix)
{
    const auto n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}
} // namespace

PresetPool::PresetPool(const juce::File& f) : folder(f)
{
    // By default the body is the digest of the whole dump, so two dumps that differ in one byte
    // are two bodies until another keyer is set.
    bodyKeyer = [](const juce::MemoryBlock& dump) { return keyOf(dump); };
    clock = [] { return (int64_t) juce::Time::currentTimeMillis(); };
}

PresetPool::~PresetPool()
{
    closeIndex();
}

juce::File PresetPool::defaultFolder()
{
    // Without a data folder the result is an empty File, which open() and isWritable() turn into
    // an error.
    const auto data = UserFolders::xdgFolder("XDG_DATA_HOME", ".local/share");
    if (data == juce::File())
        return {};
    return data.getChildFile("Quorvin Audio").getChildFile("KR5-Edit").getChildFile("pool");
}

juce::String PresetPool::keyOf(const juce::MemoryBlock& dump)
{
    // The framework's digest reads through a null pointer for an empty block.
    const auto digest = dump.isEmpty() ? juce::SHA256(juce::CharPointer_UTF8("")) : juce::SHA256(dump);
    // Keeps the first 32 of SHA-256's 64 hex digits, in lower case because isKey refuses capitals.
    // File names and index lines are built from this, so changing it would orphan an existing
    // pool.
    return digest.toHexString().removeCharacters(" ").substring(0, keyLength).toLowerCase();
}

void PresetPool::setBodyKeyer(Keyer keyer)
{
    // An empty keyer is ignored because the keyer is called without a check. Set it before open(),
    // which may already need it for files that have no index line; entries already held keep the
    // body they have.
    if (keyer)
        bodyKeyer = std::move(keyer);
}

void PresetPool::setNameReader(std::function<juce::String(const juce::MemoryBlock&)> reader)
{
    // Unlike the keyer, an empty reader is allowed: dumps taken in without an index line then have
    // no name.
    nameReader = std::move(reader);
}

void PresetPool::setClock(std::function<int64_t()> c)
{
    if (c)
        clock = std::move(c);
}

// With lastTime at 5000 and the clock at 4000 this returns 5000; the sequence number then orders
// sightings and removals that share a time. lastTime also rises with the times read from the
// index.
int64_t PresetPool::now()
{
    // A clock set back must not make a later sighting look older than a
    // removal before it.
    lastTime = std::max(lastTime, clock());
    return lastTime;
}

bool PresetPool::open(juce::String& error)
{
    // Opening again starts from nothing, so all state is reset before the first check that can
    // fail. The pool counts as open only at the very end, and a failed open therefore leaves add()
    // and sync() refusing.
    closeIndex();
    opened = false;
    entries.clear();
    byKey.clear();
    bodies.clear();
    removedPresets.clear();
    journal.clear();
    nextSequence = 1;
    lastTime = 0;
    indexRecords = 0;
    indexTorn = false;
    unsynced.clear();
    indexUnsynced = false;

    if (folder == juce::File())
    {
        error = "The preset pool has no folder: the home folder is unknown.";
        return false;
    }
    if (! folder.isDirectory())
    {
        const auto r = folder.createDirectory();
        if (r.failed() || ! folder.isDirectory())
        {
            error = "The preset pool cannot create " + folder.getFullPathName() + ": " +
                    (r.failed() ? r.getErrorMessage() : juce::String("not a folder"));
            return false;
        }
    }

    // One pass over the folder instead of a look-up per entry.
    std::unordered_set<std::string> files;
    {
        DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
        if (dir == nullptr)
        {
            error = refusal("read", folder, errno);
            return false;
        }
        while (auto* d = ::readdir(dir))
        {
            const std::string name(d->d_name);
            if (name.rfind(tempPrefix, 0) == 0 && endsWith(name, tempSuffix))
                // Left by a write that never finished: nothing in it is trusted.
                ::unlink(folder.getChildFile(juce::String::fromUTF8(name.data(), (int) name.size()))
                             .getFullPathName()
                             .toRawUTF8());
            else if (name.size() == (size_t) keyLength + 4 && endsWith(name, ".syx") &&
                     isKey(name.data(), (size_t) keyLength))
                files.insert(name.substr(0, (size_t) keyLength));
        }
        ::closedir(dir);
    }

    bool mend = false;
    const auto indexFile = folder.getChildFile(indexName);
    if (indexFile.existsAsFile())
    {
        const auto size = indexFile.getSize();
        juce::MemoryBlock text;
        // An index that exists but cannot be read stops the open. Going on with empty tables would
        // take every dump in as new and then rewrite the index without its removals.
        if (size > maxIndexSize || ! indexFile.loadFileAsData(text))
        {
            error = "The preset pool cannot read " + indexFile.getFullPathName();
            return false;
        }
        readIndex(text, mend);
    }

    // Entries whose file went are dropped; the rest are indexed anew.
    const auto before = entries.size();
    std::vector<Entry> kept;
    kept.reserve(entries.size());
    // Erasing does two jobs: it tells whether the entry's file exists, and it leaves in the set
    // just the files that no entry names.
    for (auto& e : entries)
        if (files.erase(e.key.toStdString()) > 0)
            kept.push_back(std::move(e));
    mend = mend || kept.size() != before;
    // Nothing dropped: the same entries in the same order, which the key
    // map still indexes.
    if (kept.size() == before)
        entries = std::move(kept);
    else
    {
        // Dropping entries shifts positions, so the key map and each body's latest index are
        // rebuilt. A body left without entries stays at -1, which findBody() reports as not found.
        entries.clear();
        byKey.clear();
        for (auto& b : bodies)
            b.second.latest = -1;
        for (auto& e : kept)
            applyEntry(e);
    }

    // Files renamed into place whose index line a crash kept from being
    // written.
    if (! files.empty())
    {
        std::vector<juce::String> keys;
        for (const auto& k : files)
            keys.push_back(juce::String(k));
        // The set has no defined order; sorting gives the files their sequence numbers in a
        // repeatable order.
        std::sort(keys.begin(), keys.end());
        takeInUnindexed(keys);
        mend = true;
    }

    opened = true;
    const auto described = (int64_t) (entries.size() + journal.size());
    if (mend || indexRecords > 2 * described + 256)
    {
        // A folder that refuses writes still opens; add() reports it.
        juce::String ignored;
        rewriteIndex(ignored);
    }
    return true;
}

// Bad lines are skipped one by one and the good ones around them still count. Damage is reported
// only through the flag, which is set here but never cleared; the result is true in every case.
bool PresetPool::readIndex(const juce::MemoryBlock& text, bool& damaged)
{
    const auto* data = static_cast<const char*>(text.getData());
    const size_t size = text.getSize();
    // A text that does not end in a line end was cut off in its last record. The flag makes open()
    // rewrite the file, so that the next record starts on a line of its own.
    if (size > 0 && data[size - 1] != '\n')
        damaged = true;
    std::vector<Field> f;
    size_t start = 0;
    while (start < size)
    {
        size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        const char* line = data + start;
        const size_t length = end - start;
        start = end + 1;
        // appendRecord() starts with a line end after a failed write. If that write had put
        // nothing in the file, an empty line results, which is neither damage nor a record.
        if (length == 0)
            continue;
        ++indexRecords;
        if (! splitChecked(line, length, f) || f[0].size != 1)
        {
            damaged = true;
            continue;
        }
        int64_t seq = 0;
        if (f.size() != 9 && f.size() != 7)
        {
            damaged = true;
            continue;
        }
        if (! parseInt(f[1], 1, std::numeric_limits<int64_t>::max(), seq))
        {
            damaged = true;
            continue;
        }
        if (f[0].text[0] == 'E' && f.size() == 9)
        {
            Entry e;
            int64_t location = 0, origin = 0;
            // An empty body is refused because add() never writes one: it falls back to the key. A
            // location may be -1, the value to which add() and noteRemoval() raise anything lower.
            if (! isKey(f[2].text, f[2].size) || ! unescape(f[3], e.body) || e.body.isEmpty() ||
                ! parseInt(f[4], std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max(),
                           e.firstSeen) ||
                ! parseInt(f[5], std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max(),
                           e.lastSeen) ||
                ! parseInt(f[6], -1, std::numeric_limits<int>::max(), location) ||
                ! parseInt(f[7], 0, originCount - 1, origin) || ! unescape(f[8], e.name))
            {
                damaged = true;
                continue;
            }
            e.key = juce::String::fromUTF8(f[2].text, keyLength);
            e.location = (int) location;
            e.origin = (Origin) origin;
            e.sequence = (uint64_t) seq;
            applyEntry(e);
        }
        else if (f[0].text[0] == 'R' && f.size() == 7)
        {
            Removal r;
            int64_t act = 0, location = 0;
            if (! parseInt(f[2], std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max(),
                           r.time) ||
                ! unescape(f[3], r.body) || r.body.isEmpty() || ! parseInt(f[4], 0, actCount - 1, act) ||
                ! parseInt(f[5], -1, std::numeric_limits<int>::max(), location) || ! unescape(f[6], r.name))
            {
                damaged = true;
                continue;
            }
            r.act = (RemovalAct) act;
            r.location = (int) location;
            r.sequence = (uint64_t) seq;
            applyRemoval(r);
        }
        else
            damaged = true;
    }
    // Sightings and removals were written in call order; lines that were
    // not (a rewrite keeps entries by key) are put back in order here.
    std::stable_sort(journal.begin(), journal.end(),
                     [](const Removal& a, const Removal& b) { return a.sequence < b.sequence; });
    return true;
}

// Merges one sighting into the tables, for lines read from the index, files taken in and new adds
// alike. Each key has one entry, however many lines mention it.
void PresetPool::applyEntry(const Entry& e)
{
    // Keeps new numbers above every number met so far: after reading sequence 41, the next record
    // gets at least 42.
    nextSequence = std::max(nextSequence, e.sequence + 1);
    lastTime = std::max(lastTime, e.lastSeen);
    const auto found = byKey.find(e.key);
    int index = -1;
    if (found == byKey.end())
    {
        index = (int) entries.size();
        entries.push_back(e);
        byKey.emplace(e.key, index);
    }
    else
    {
        index = found->second;
        auto& held = entries[(size_t) index];
        // Only a later sighting counts; the first one stays the first.
        if (e.sequence < held.sequence)
            return;
        // The earliest first sighting survives, and a sighting without a name does not wipe a name
        // already known.
        const auto first = std::min(held.firstSeen, e.firstSeen);
        const auto name = e.name.isNotEmpty() ? e.name : held.name;
        // The bytes decide the body once; a record saying otherwise would
        // leave the body it had pointing here.
        const auto body = held.body;
        held = e;
        held.firstSeen = first;
        held.name = name;
        held.body = body;
    }
    // Uses the entry's own body, not the incoming one, because the two can differ for a key
    // already held. An index is stored, not a pointer, since the entry list may move as it grows.
    auto& b = bodies[entries[(size_t) index].body];
    if (b.latest < 0 || b.latest == index || seenLater(entries[(size_t) index], entries[(size_t) b.latest]))
        b.latest = index;
}

void PresetPool::applyRemoval(const Removal& r)
{
    nextSequence = std::max(nextSequence, r.sequence + 1);
    lastTime = std::max(lastTime, r.time);
    // The journal keeps every removal, while the mark holds just the latest for each body and
    // name. A mark of time 1000, sequence 7 gives way to 1000 and 9, but not to 900 and 12.
    journal.push_back(r);
    auto [mark, first] = removedPresets.try_emplace(presetKey(r.body, r.name));
    auto& m = mark->second;
    if (first || r.time > m.time || (r.time == m.time && r.sequence > m.sequence))
        m = {r.time, r.sequence};
}

juce::String PresetPool::presetKey(const juce::String& body, const juce::String& name)
{
    // The name is trimmed so that padding does not make two presets out of one; forget() compares
    // names the same way.
    return body + "\n" + name.trim();
}

bool PresetPool::seenLater(const Entry& a, const Entry& b)
{
    // The sequence number decides between equal times, which now() produces whenever the clock
    // stands still or was set back.
    return a.lastSeen != b.lastSeen ? a.lastSeen > b.lastSeen : a.sequence > b.sequence;
}

// Tells whether a sighting outlives the last removal of the same body and name; with no removal on
// record it does. After a removal at time 1000, sequence 7, a sighting at 1000 counts with
// sequence 8 but not with 6. Adding a removed preset again is therefore enough to bring it back.
bool PresetPool::seenAfter(const Entry& e) const
{
    const auto found = removedPresets.find(presetKey(e.body, e.name));
    if (found == removedPresets.end())
        return true;
    const auto& m = found->second;
    return e.lastSeen > m.time || (e.lastSeen == m.time && e.sequence > m.sequence);
}

void PresetPool::takeInUnindexed(const std::vector<juce::String>& keys)
{
    for (const auto& key : keys)
    {
        const auto file = folder.getChildFile(key + ".syx");
        juce::MemoryBlock dump;
        // Renamed into place only once whole, so bytes that do not match
        // their name were not written by us: left alone, not trusted.
        if (file.getSize() > maxDumpSize || ! file.loadFileAsData(dump) || dump.isEmpty() || keyOf(dump) != key)
            continue;
        Entry e;
        e.key = key;
        // Must fall back to the key as add() does, because readIndex() would refuse a line with an
        // empty body.
        e.body = bodyKeyer(dump);
        if (e.body.isEmpty())
            e.body = key;
        e.name = nameReader ? nameReader(dump) : juce::String();
        // No index line tells when the dump was seen, so the file's modification time serves as
        // both first and last sighting.
        e.firstSeen = e.lastSeen = file.getLastModificationTime().toMilliseconds();
        e.origin = Origin::readFromUnit;
        e.sequence = nextSequence++;
        applyEntry(e);
    }
}

bool PresetPool::rewriteIndex(juce::String& error)
{
    // Entries first in sighting order, then the journal: read back in this
    // order, every body ends with the state it has now.
    std::vector<const Entry*> order;
    order.reserve(entries.size());
    for (const auto& e : entries)
        order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->sequence < b->sequence; });
    // The size is only a first guess at the space needed; the stream grows if the lines are
    // longer.
    juce::MemoryOutputStream text(entries.size() * 160 + journal.size() * 96 + 64);
    for (const auto* e : order)
        text << entryLine(*e);
    for (const auto& r : journal)
        text << removalLine(r);

    // A descriptor left open would still refer to the old file after the rename, and records
    // appended through it would be lost. The next append opens the new file.
    closeIndex();
    const auto indexFile = folder.getChildFile(indexName);
    if (! writeReplacing(indexFile, juce::String(tempPrefix) + "index" + tempSuffix, text.getData(), text.getDataSize(),
                         true, error))
        return false;
    int code = 0;
    fsyncPath(folder, true, code);
    indexRecords = (int64_t) (entries.size() + journal.size());
    indexTorn = false;
    return true;
}

bool PresetPool::openIndexForAppend(juce::String& error)
{
    // The descriptor stays open from one append to the next, until closeIndex(). O_APPEND puts
    // each write at the current end of the file.
    if (indexFd >= 0)
        return true;
    const auto indexFile = folder.getChildFile(indexName);
    indexFd = ::open(indexFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (indexFd < 0)
    {
        error = refusal("write", indexFile, errno);
        return false;
    }
    return true;
}

void PresetPool::closeIndex()
{
    if (indexFd >= 0)
        ::close(indexFd);
    indexFd = -1;
}

bool PresetPool::appendRecord(const juce::String& line, juce::String& error)
{
    if (! openIndexForAppend(error))
        return false;
    // After a failed write the file may end in half a record. The line end in front closes that
    // half, so it spoils only itself and not the record added now.
    std::string bytes = indexTorn ? "\n" : "";
    bytes += line.toStdString();
    int code = 0;
    if (! writeAll(indexFd, bytes.data(), bytes.size(), code))
    {
        indexTorn = true;
        error = refusal("write", folder.getChildFile(indexName), code);
        return false;
    }
    indexTorn = false;
    indexUnsynced = true;
    ++indexRecords;
    return true;
}

bool PresetPool::add(const juce::MemoryBlock& dump, const juce::String& name, Origin origin, int location,
                     juce::String* errorOut)
{
    juce::String error;
    const auto fail = [&](const juce::String& text)
    {
        if (errorOut != nullptr)
            *errorOut = text;
        return false;
    };
    // Nothing is changed before these checks pass, so a refused dump leaves neither a file nor a
    // record.
    if (! opened)
        return fail("The preset pool is not open.");
    if (dump.isEmpty() || (int64_t) dump.getSize() > maxDumpSize)
        return fail("Not a preset dump: " + juce::String((juce::int64) dump.getSize()) + " bytes.");

    const auto key = keyOf(dump);
    Entry e;
    const auto found = byKey.find(key);
    // Known bytes are not written again: the entry is copied, updated and appended as a new line.
    // Its name stays if this call brings none.
    if (found != byKey.end())
        e = entries[(size_t) found->second];
    else
    {
        if (! writeReplacing(folder.getChildFile(key + ".syx"), tempPrefix + key + tempSuffix, dump.getData(),
                             dump.getSize(), false, error))
            return fail(error);
        // The file has its final name but may not be on disk yet, so its key waits here for
        // sync().
        unsynced.add(key);
        e.key = key;
        e.body = bodyKeyer(dump);
        if (e.body.isEmpty())
            e.body = key;
        // Marks a first sighting. now() cannot return less than 0, because lastTime starts at 0 in
        // open() and only rises, so the mark is always replaced below.
        e.firstSeen = -1;
    }
    e.lastSeen = now();
    if (e.firstSeen < 0)
        e.firstSeen = e.lastSeen;
    if (name.isNotEmpty())
        e.name = name;
    e.origin = origin;
    e.location = std::max(-1, location);
    e.sequence = nextSequence++;
    // The sighting counts in memory also when its line fails: the file is
    // there, and the caller hears of the failure and stops.
    applyEntry(e);
    if (! appendRecord(entryLine(e), error))
        return fail(error);
    return true;
}

bool PresetPool::readDump(const juce::String& key, juce::MemoryBlock& out) const
{
    // Emptied first, so that a failed read leaves no earlier dump in the caller's block.
    out.reset();
    if (! isKey(key) || byKey.count(key) == 0)
        return false;
    const auto file = folder.getChildFile(key + ".syx");
    juce::MemoryBlock data;
    // The digest is taken again on every read, so a file whose bytes no longer match its name is
    // refused.
    if (file.getSize() > maxDumpSize || ! file.loadFileAsData(data) || data.isEmpty() || keyOf(data) != key)
        return false;
    out = std::move(data);
    return true;
}

bool PresetPool::sync(juce::String& error)
{
    if (! opened)
    {
        error = "The preset pool is not open.";
        return false;
    }
    int code = 0;
    // Runs from the end so that removing a key does not shift those still to come. After a failure
    // the remaining keys, the failed one included, stay listed for the next call.
    for (int i = unsynced.size(); --i >= 0;)
    {
        const auto file = folder.getChildFile(unsynced[i] + ".syx");
        if (! fsyncPath(file, false, code))
        {
            error = refusal("flush", file, code);
            return false;
        }
        unsynced.remove(i);
    }
    if (indexUnsynced)
    {
        // Lines waiting to be flushed without an open descriptor are an error, reported as EBADF
        // since no system call has set errno.
        if (indexFd < 0 || ::fsync(indexFd) != 0)
        {
            error = refusal("flush", folder.getChildFile(indexName), indexFd < 0 ? EBADF : errno);
            return false;
        }
        indexUnsynced = false;
    }
    // The renames live in the folder itself.
    if (! fsyncPath(folder, true, code))
    {
        error = refusal("flush", folder, code);
        return false;
    }
    return true;
}

bool PresetPool::isWritable(juce::String& error)
{
    if (folder == juce::File())
    {
        error = "The preset pool has no folder: the home folder is unknown.";
        return false;
    }
    // Really writes a byte, because a folder can allow a new file and still have no room for its
    // data. The name fits the temporary pattern, so a probe left by a crash is removed at the next
    // open. This works without open().
    const auto probe = folder.getChildFile(juce::String(tempPrefix) + "probe" + tempSuffix);
    const int fd = ::open(probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = refusal("write in", folder, errno);
        return false;
    }
    int code = 0;
    const bool ok = writeAll(fd, "\n", 1, code);
    ::close(fd);
    ::unlink(probe.getFullPathName().toRawUTF8());
    if (! ok)
        error = refusal("write in", folder, code);
    return ok;
}

bool PresetPool::noteRemoval(const juce::String& body, RemovalAct act, int location, const juce::String& name,
                             juce::String* errorOut)
{
    juce::String error;
    if (! opened || body.isEmpty())
        error = opened ? "No preset to note as removed." : "The preset pool is not open.";
    else
    {
        Removal r;
        r.body = body;
        r.act = act;
        r.location = std::max(-1, location);
        r.name = name;
        r.time = now();
        r.sequence = nextSequence++;
        // As in add(), the record counts in memory even if its line cannot be written; the caller
        // then gets false and the error.
        applyRemoval(r);
        if (appendRecord(removalLine(r), error))
            return true;
    }
    if (errorOut != nullptr)
        *errorOut = error;
    return false;
}

bool PresetPool::forget(const juce::String& body, const juce::String& name, juce::String* error)
{
    const Entry* seen = nullptr;
    // Looks for the latest sighting with this body and name, then for the body under any name,
    // only to fill in the location. The removal is noted with -1 if neither exists. The entry and
    // its dump file both stay.
    for (const auto& e : entries)
        if (e.body == body && e.name.trim() == name.trim() && (seen == nullptr || seenLater(e, *seen)))
            seen = &e;
    if (seen == nullptr)
        seen = findBody(body);
    return noteRemoval(body, RemovalAct::forgotten, seen != nullptr ? seen->location : -1, name, error);
}

bool PresetPool::mustStay(const juce::String& body) const
{
    // Each sighting is tested under its own name, so a body removed under one name must still stay
    // if another name holds it.
    return std::any_of(entries.begin(), entries.end(),
                       [this, &body](const Entry& e) { return e.body == body && seenAfter(e); });
}

std::vector<PresetPool::Entry> PresetPool::mustStayEntries() const
{
    std::unordered_map<juce::String, const Entry*> latest;
    // Removed sightings are filtered out before the latest is picked. If a body's newest sighting
    // was removed under its name, an older one under another name can still stand for it.
    for (const auto& e : entries)
        if (seenAfter(e))
            if (auto& l = latest[e.body]; l == nullptr || seenLater(e, *l))
                l = &e;
    std::vector<Entry> out;
    for (const auto& l : latest)
        out.push_back(*l.second);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return seenLater(a, b); });
    return out;
}

std::vector<PresetPool::Entry> PresetPool::mustStaySightings() const
{
    // Unlike mustStayEntries(), this can list one body several times, once for each dump that
    // still counts.
    std::vector<Entry> out;
    for (const auto& e : entries)
        if (seenAfter(e))
            out.push_back(e);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return seenLater(a, b); });
    return out;
}

const PresetPool::Entry* PresetPool::find(const juce::String& key) const
{
    // The pointer leads into the entry list, so a later add() or open() can leave it dangling;
    // copy the entry to keep it.
    const auto found = byKey.find(key);
    return found != byKey.end() ? &entries[(size_t) found->second] : nullptr;
}

const PresetPool::Entry* PresetPool::findBody(const juce::String& body) const
{
    const auto found = bodies.find(body);
    // Gives the body's latest sighting whether or not it was removed since. The pointer has the
    // same short life as the one from find().
    return found != bodies.end() && found->second.latest >= 0 ? &entries[(size_t) found->second.latest] : nullptr;
}
