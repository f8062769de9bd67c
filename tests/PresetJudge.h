#pragma once

// The judge of the user's presets, shared by the librarian soak and the
// Manage model's fuzz target. It shares nothing with the program: it reads
// dumps and the pool's folder with a reader of its own, and keeps its own
// ledger of the user's presets from the acts the driver performed.
//
// A preset counts once the driver saw it on the unit (read, or held there
// after a store), saw another writer store it there, or placed it. It leaves
// the ledger only by these acts of the user's:
//   - a clear of the location holding it;
//   - an overwrite of that location by a drop, a paste or a placing (from a
//     file, the browser pane or the exchange);
//   - Ctrl+Z or Revert All taking back a preset the user placed;
//   - Forget;
//   - beyond the program, a store at the unit's panel over the only copy.
// A Cut, a close, a quit, a lost link and a declined offer remove nothing: a
// box that names a preset as the view drops it only lets the view go of it,
// and the pool must keep it. The verdict: each preset that must stay is in
// one of the places the caller names (the unit's locations, the pool's
// files; the working copy where there is no pool).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace presetjudge
{
// A preset as the judge tells presets apart: what it holds beside its name
// ("i" and the image with the name words zeroed; "r" and the bytes of a dump
// that does not read), and the name it goes by. Empty content: nothing.
struct Preset
{
    std::string content;
    juce::String name;
};

//==============================================================================
// The wire as the judge reads it, written down here apart from the program's
// codecs: frames F0 .. F7 with the function in byte 5 and a checksum before
// the F7; a dump is a start frame (word count at byte 8, two septets), data
// frames (count at byte 6, two septets, then each 16-bit word as three
// septets, least significant first) and an end frame (the XOR of the words,
// three septets). Models from 16 on frame otherwise and read as bytes here.
namespace wire
{
constexpr int patchStart = 119;
constexpr int patchData = 120;
constexpr int patchEnd = 121;
constexpr size_t nameOffset = 4;
constexpr size_t nameWords = 32;
constexpr int laterFamily = 16;

inline uint32_t septets(const uint8_t* p, int groups)
{
    uint32_t v = 0;
    for (int i = 0; i < groups; ++i)
        v |= (uint32_t) (p[i] & 0x7F) << (7 * i);
    return v;
}

// One frame whole: F0, seven-bit bytes, its checksum, F7.
inline bool frameIsWhole(const uint8_t* f, size_t size)
{
    if (size < 8 || f[0] != 0xF0 || f[size - 1] != 0xF7)
        return false;
    uint8_t x = 0;
    for (size_t i = 0; i + 2 < size; ++i)
    {
        if (i > 0 && f[i] >= 0x80)
            return false;
        x ^= f[i];
    }
    return (x & 0x7F) == f[size - 2];
}
} // namespace wire

// The image a dump carries, when every frame is whole and the words are all
// there and add up; false otherwise.
inline bool imageOfDump(const juce::MemoryBlock& dump, juce::MemoryBlock& image)
{
    const auto* b = (const uint8_t*) dump.getData();
    const size_t n = dump.getSize();
    image.reset();
    size_t at = 0;
    bool started = false, ended = false;
    uint32_t announced = 0, words = 0;
    uint16_t xorOfWords = 0;
    int model = -1;
    while (at < n)
    {
        if (b[at] != 0xF0 || ended)
            return false;
        size_t end = at + 1;
        while (end < n && b[end] != 0xF7 && b[end] != 0xF0)
            ++end;
        if (end >= n || b[end] != 0xF7)
            return false;
        const uint8_t* f = b + at;
        const size_t size = end - at + 1;
        at = end + 1;
        if (! wire::frameIsWhole(f, size) || (model >= 0 && f[4] != model) || f[4] >= wire::laterFamily)
            return false;
        model = f[4];
        const int function = f[5];
        if (! started)
        {
            if (function != wire::patchStart || size < 12)
                return false;
            announced = wire::septets(f + 8, 2);
            started = true;
        }
        else if (function == wire::patchData)
        {
            const uint32_t count = wire::septets(f + 6, 2);
            if (8 + 3 * (size_t) count + 2 > size || words + count > announced)
                return false;
            for (uint32_t w = 0; w < count; ++w)
            {
                const auto word = (uint16_t) (wire::septets(f + 8 + 3 * w, 3) & 0xFFFF);
                const uint8_t le[2] = {(uint8_t) (word & 0xFF), (uint8_t) (word >> 8)};
                image.append(le, 2);
                xorOfWords ^= word;
            }
            words += count;
        }
        else if (function == wire::patchEnd)
        {
            if (size < 11 || wire::septets(f + 6, 3) != xorOfWords)
                return false;
            ended = true;
        }
        else
            return false;
    }
    return ended && words == announced && words > 0;
}

// The name as the unit shows it: the low byte of each name word, none of
// them 0 or FF, trimmed; "EMPTY" when none is left.
inline juce::String nameOfImage(const juce::MemoryBlock& image)
{
    const auto* b = (const uint8_t*) image.getData();
    juce::String name;
    for (size_t i = 0; i < wire::nameWords; ++i)
    {
        const size_t at = wire::nameOffset + 2 * i;
        if (at < image.getSize() && b[at] != 0x00 && b[at] != 0xFF)
            name += (juce::juce_wchar) b[at];
    }
    name = name.trim();
    return name.isEmpty() ? juce::String("EMPTY") : name;
}

inline std::string contentOfImage(const juce::MemoryBlock& image)
{
    std::string out(1, 'i');
    out.append((const char*) image.getData(), image.getSize());
    for (size_t i = wire::nameOffset; i < wire::nameOffset + 2 * wire::nameWords && i + 1 < out.size(); ++i)
        out[i + 1] = 0;
    return out;
}

inline Preset presetOfImage(const juce::MemoryBlock& image)
{
    if (image.isEmpty())
        return {};
    return {contentOfImage(image), nameOfImage(image)};
}

// A dump that does not read is its bytes, under no name.
inline Preset presetOfDump(const juce::MemoryBlock& dump)
{
    juce::MemoryBlock image;
    if (imageOfDump(dump, image))
        return presetOfImage(image);
    if (dump.isEmpty())
        return {};
    return {"r" + std::string((const char*) dump.getData(), dump.getSize()), {}};
}

//==============================================================================
// The pool's folder as a restart finds it: every .syx file in it, read by the
// judge. A file is read again when its size or time changed.
class PoolFolder
{
public:
    explicit PoolFolder(const juce::File& f) : folder(f) {}

    const std::vector<Preset>& presets()
    {
        held.clear();
        std::map<juce::String, Read> now;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.syx"))
        {
            const auto name = file.getFileName();
            const auto size = file.getSize();
            const auto time = file.getLastModificationTime().toMilliseconds();
            auto known = read.find(name);
            if (known == read.end() || known->second.size != size || known->second.time != time)
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData(bytes);
                known = read.insert_or_assign(name, Read{size, time, presetOfDump(bytes)}).first;
            }
            now.emplace(name, known->second);
            held.push_back(known->second.preset);
        }
        read.swap(now);
        return held;
    }

    const juce::File& getFolder() const { return folder; }

private:
    struct Read
    {
        int64_t size;
        int64_t time;
        Preset preset;
    };
    juce::File folder;
    std::map<juce::String, Read> read;
    std::vector<Preset> held;
};

//==============================================================================
// One of the user's presets the ledger keeps.
struct Entry
{
    std::string content;
    std::set<juce::String> names;
    juce::String firstName;
    int firstLocation = -1;
    // Where the user placed it, or where the unit was last seen to hold it.
    int home = -1;
    // Placed by the user: Ctrl+Z or Revert All may take it back.
    bool placed = false;
    // Stored at the unit by another writer: it may be on the unit rather
    // than in the working copy.
    bool atUnit = false;
    // A box named it as the view dropped it (a close, a quit, a declined
    // offer): the view need not hold it, the pool must.
    bool letGo = false;
};

enum class Seen
{
    onUnit,
    placed,
    storedByAnother,
};

enum class Act
{
    cleared,
    overwritten,
    takenBack,
    forgotten,
    storedOverAtPanel,
};

inline const char* nameOf(Act act)
{
    switch (act)
    {
    case Act::cleared:
        return "a clear";
    case Act::overwritten:
        return "an overwrite";
    case Act::takenBack:
        return "a take-back";
    case Act::forgotten:
        return "Forget";
    case Act::storedOverAtPanel:
        return "a store at the panel";
    }
    return "";
}

class Ledger
{
public:
    struct Rules
    {
        // Two presets of one content under unrelated names are two.
        bool namesTell = true;
        // A preset removed counts again once the driver sees it again.
        bool countsAgainOnceRemoved = true;
        // What counts as a preset at all; everything with content when unset.
        std::function<bool(const Preset&)> isPreset;
    };

    Ledger() = default;
    explicit Ledger(Rules r) : rules(std::move(r)) {}

    bool holds(const Entry& e, const Preset& p) const
    {
        return ! p.content.empty() && p.content == e.content && (! rules.namesTell || e.names.count(p.name) > 0);
    }

    bool heldIn(const Entry& e, const std::vector<Preset>& place, int except = -1) const
    {
        for (size_t i = 0; i < place.size(); ++i)
            if ((int) i != except && holds(e, place[i]))
                return true;
        return false;
    }

    Entry* find(const Preset& p)
    {
        for (auto& e : owed)
            if (holds(e, p))
                return &e;
        return nullptr;
    }

    // The driver saw the preset at the location: it counts from now on. Seen
    // again, a preset the view was let go of counts for the view again.
    void saw(const Preset& p, int location, Seen how)
    {
        if (p.content.empty() || (rules.isPreset && ! rules.isPreset(p)))
            return;
        if (! rules.countsAgainOnceRemoved && removed.count(p.content) != 0)
            return;
        if (auto* known = find(p))
        {
            known->names.insert(p.name);
            // Let go by a box, then stored again by another writer: as with
            // any store of another's, the unit may hold it instead of the
            // view, which may not have heard of it yet.
            if (known->letGo && how == Seen::storedByAnother)
                known->atUnit = true;
            known->letGo = false;
            return;
        }
        Entry e;
        e.content = p.content;
        e.names = {p.name};
        e.firstName = p.name;
        e.firstLocation = e.home = location;
        e.placed = how == Seen::placed;
        e.atUnit = how == Seen::storedByAnother;
        owed.push_back(std::move(e));
    }

    // A name given to the preset (the user's rename, a name the unit gave
    // it): still the same preset.
    void named(const Preset& was, const juce::String& name)
    {
        for (auto& e : owed)
            if (holds(e, was))
                e.names.insert(name);
    }

    // One of the user's acts: each preset gone() says it took leaves.
    int took(Act act, const std::function<bool(const Entry&)>& gone)
    {
        int n = 0;
        for (auto it = owed.begin(); it != owed.end();)
            if (gone(*it))
            {
                removed.insert(it->content);
                acts.push_back({act, it->firstName});
                it = owed.erase(it);
                ++n;
            }
            else
                ++it;
        return n;
    }

    // A close, a quit or a declined offer dropped what its box named: no
    // removal, the view is let go of it.
    void letGo(const std::function<bool(const Entry&)>& dropped)
    {
        for (auto& e : owed)
            if (dropped(e))
                e.letGo = true;
    }

    static bool namedIn(const Entry& e, const juce::StringArray& boxes)
    {
        for (auto& b : boxes)
            for (auto& n : e.names)
                if (b.contains(n))
                    return true;
        return false;
    }

    // The verdict: the first preset that must stay and is in none of the
    // places; null when none is lost.
    const Entry* lostFrom(std::initializer_list<const std::vector<Preset>*> places) const
    {
        for (auto& e : owed)
            if (! inAny(e, places))
                return &e;
        return nullptr;
    }

    // The first preset the view still owes (no box let it go) that none of
    // places holds; one another writer stored may be on the unit instead.
    const Entry* lostFromView(std::initializer_list<const std::vector<Preset>*> places,
                              const std::vector<Preset>* unitForStored = nullptr) const
    {
        for (auto& e : owed)
            if (! e.letGo && ! inAny(e, places) &&
                ! (e.atUnit && unitForStored != nullptr && heldIn(e, *unitForStored)))
                return &e;
        return nullptr;
    }

    juce::String describe(const Entry& e) const
    {
        juce::StringArray known;
        for (auto& n : e.names)
            known.add("\"" + n + "\"");
        return "the preset \"" + e.firstName + "\" first met at location " + juce::String(e.firstLocation) +
               (e.home != e.firstLocation ? ", last at " + juce::String(e.home) : juce::String()) + " (known as " +
               known.joinIntoString(", ") + (e.letGo ? "; let go by a box" : "") + ")";
    }

    std::vector<Entry>& entries() { return owed; }
    const std::vector<Entry>& entries() const { return owed; }
    int removedCount() const { return (int) acts.size(); }

private:
    bool inAny(const Entry& e, std::initializer_list<const std::vector<Preset>*> places) const
    {
        for (const auto* p : places)
            if (p != nullptr && heldIn(e, *p))
                return true;
        return false;
    }

    struct Removal
    {
        Act act;
        juce::String name;
    };

    Rules rules;
    std::vector<Entry> owed;
    std::set<std::string> removed;
    std::vector<Removal> acts;
};
} // namespace presetjudge
