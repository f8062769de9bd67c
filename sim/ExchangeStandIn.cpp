/*
 * Runs a small HTTP server on the local machine that plays a preset and cab exchange, with made-up
 * content and faults that can be switched on. The constructor builds all items and files from a
 * seed and then starts the thread. That thread takes one connection at a time: handle reads and
 * logs the request, calls the callback, and sends what answer builds. Searches go on to
 * searchReply, downloads to fileNamed. The lock guards the fault, log, callback and items that
 * other threads reach through the public methods.
 */
#include "sim/ExchangeStandIn.h"

#include "midi/CabIrSysEx.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace
{
// What people name and say about the presets they share.
const char* const presetNames[] = {
    "Warm Plexi Crunch", "Glass Clean Chorus", "Brown Sound Lead",  "Ambient Swell Pad",   "Tape Echo Slapback",
    "Texas Blues Drive", "Djent Rhythm Tight", "Warm Jazz Box",     "Shimmer Verb Clean",  "Fuzz Face Octave",
    "80s Stack Solo",    "Chicken Pickin",     "Doom Sludge Wall",  "Funk Quack Wah",      "Surf Spring Drip",
    "British Edge",      "Worship Dotted 8th", "Hi-Gain Palm Mute", "Warm Neck Pickup",    "Country Twang Comp",
    "Nashville Clean",   "Bass DI Grit",       "Ruby Lead Sustain", "Vintage AC Chime",    "Post-Rock Swells",
    "Sludge Bass",       "Boutique Overdrive", "Acoustic Sim",      "Rotary Organ Grind",  "Lo-Fi Bedroom",
    "Stadium Rhythm",    "Warm Fingerstyle",   "Metal Lead Harm",   "Dream Pop Wash",      "Classic Rock Crunch",
    "Reggae Skank",      "Slide Blues Grit",   "Mod Delay Lead",    "Thrash Rhythm Scoop", "Synth Octave Bass"};
const char* const cabNames[] = {"Greenback 4x12", "Alnico Blue 1x12", "Jensen Style 2x10", "V30 Mesa Style 4x12",
                                "Open Back 2x12", "Bass 8x10 Fridge", "Tweed 1x12",        "Celestion Cream 1x12"};
const char* const authors[] = {"tonesmith", "Ivy Harper",  "amp_owl",     "N. Okafor",    "Reverb Rita",
                               "fuzzlord",  "J. Castillo", "wattage_wes", "M. Lindqvist", "riffcraft"};
const char* const genres[] = {"Rock", "Blues", "Metal", "Jazz", "Pop", "Ambient", "Country", "Funk", "Worship"};
const char* const artists[] = {"The Lanterns", "Cold Harbour", "Mira Vale", "Stone Orchard", "Pale Comets"};
const char* const cabTypes[] = {"1x12", "2x12", "4x12", "1x15", "2x10"};
const char* const descriptionStarts[] = {
    "Built for my Tele with the bridge pickup; roll the volume back for a cleaner tone.",
    "Scene 1 is the rhythm sound, scene 2 adds a boost and delay for solos.",
    "Made for a pair of studio monitors at moderate volume. Try it with humbuckers.",
    "My go-to live preset for the last tour. The expression pedal controls the wah.",
    "A faithful take on a classic amp, with a touch of room reverb.",
    "Dial the gain back on the amp block if you play single coils.",
    "Tuned for drop C. Gate threshold may need a tweak for your guitar.",
    "Uses both cab blocks panned slightly for width; sounds huge in stereo.",
};

// The name as the unit keeps it: one character in the low byte of each
// header word.
void writePresetName(juce::MemoryBlock& image, const juce::String& name)
{
    auto* bytes = static_cast<uint8_t*>(image.getData());
    const auto text = name.substring(0, kPresetNameWords);
    for (int i = 0; i < kPresetNameWords; ++i)
    {
        const size_t at = kPresetNameOffset + 2 * (size_t) i;
        // Both bytes of the word must lie inside the image; a short image ends the name early
        // instead of being written past its end.
        if (at + 1 >= image.getSize())
            return;
        // Blanks fill the rest, so nothing of the default name shows after a shorter one.
        bytes[at] = i < text.length() ? (uint8_t) text[i] : (uint8_t) ' ';
        bytes[at + 1] = 0;
    }
}

// N comes from the array itself, so the index is within range for a list of any length. Each call
// takes one draw from r.
template <size_t N> juce::String pick(const char* const (&words)[N], juce::Random& r)
{
    return words[r.nextInt((int) N)];
}

void appendFrame(juce::MemoryBlock& out, int function, const std::vector<uint8_t>& payload, int model)
{
    const auto m = buildSysExMessage(function, payload, model);
    out.append(m.getRawData(), (size_t) m.getRawDataSize());
}

// A cab dump for the model: samples made here, written by the core's cab writer.
juce::MemoryBlock makeCab(int model, juce::Random& r)
{
    juce::MemoryBlock seed;
    std::vector<uint8_t> payload{0};
    appendSeptet14(payload, (uint32_t) kCabIrSampleCount);
    appendFrame(seed, SYSEX_CABIR_START, payload, model);
    uint32_t x = 0;
    // The samples go out in frames of 32. Each one is also folded into x by XOR, and the end frame
    // carries the result as the check value, so a sample must be added to both.
    for (int first = 0; first < kCabIrSampleCount; first += 32)
    {
        payload.clear();
        appendSeptet14(payload, 32);
        for (int j = 0; j < 32; ++j)
        {
            const auto v = (uint32_t) r.nextInt();
            appendSeptet32(payload, v);
            x ^= v;
        }
        // Two bytes of count and 32 samples of five septets make 2 + 160 = 162 bytes, the length
        // each data frame is held to.
        payload.resize(162, 0);
        appendFrame(seed, SYSEX_CABIR_DATA, payload, model);
    }
    payload.clear();
    appendSeptet32(payload, x);
    appendFrame(seed, SYSEX_CABIR_END, payload, model);

    FirmwareInfo device;
    device.model = (uint8_t) model;
    device.major = 3;
    juce::MemoryBlock out;
    rebuildCabIrSysEx(seed, 2, 0, device, 0, 0, out);
    return out;
}

juce::MemoryBlock makePreset(int model, int location, const juce::String& name)
{
    PresetTranslator t;
    t.initDefault((uint8_t) model);
    // The default image is copied out, named, and handed back as the destination. The name must be
    // written before setDestination, since later changes to this copy are not passed on here.
    auto image = t.getSourceImage();
    writePresetName(image, name);
    t.setDestination(image, (uint8_t) model);
    t.setLocation(0, (uint16_t) location);
    juce::MemoryBlock out;
    t.writeSysEx(out);
    return out;
}

juce::var toVar(const ExchangeStandIn::Item& item)
{
    // The var returned below holds the object by reference count, so nothing deletes it by hand.
    // The keys set here are also the names that sortBy can use.
    auto* o = new juce::DynamicObject();
    o->setProperty("id", item.id);
    o->setProperty("author", item.author);
    o->setProperty("name", item.name);
    o->setProperty("date", item.date);
    o->setProperty("downloads", item.downloads);
    o->setProperty("description", item.description);
    o->setProperty("filename", item.filename);
    o->setProperty("tonematch", item.tonematch);
    if (item.isCab)
    {
        o->setProperty("cabtype", item.cabtype);
        o->setProperty("quillet", item.quillet);
        o->setProperty("live", item.live);
    }
    else
    {
        o->setProperty("fw", item.fw);
        o->setProperty("genre", item.genre);
        o->setProperty("artist", item.artist);
        o->setProperty("song", item.song);
        o->setProperty("instrument", item.instrument);
    }
    return juce::var(o);
}

// Empty terms match every item. Fields 1 to 5 pick what is searched; any other number, including
// the 0 that a missing form value yields, searches all of these texts except the instrument, which
// only field 4 covers.
bool matchesField(const ExchangeStandIn::Item& item, int field, const juce::String& terms)
{
    if (terms.isEmpty())
        return true;
    auto has = [&terms](const juce::String& s) { return s.containsIgnoreCase(terms); };
    switch (field)
    {
    case 1:
        return has(item.name);
    case 2:
        return has(item.description);
    case 3:
        return has(item.author);
    case 4:
        return has(item.artist) || has(item.song) || has(item.instrument);
    case 5:
        return has(item.genre);
    default:
        return has(item.name) || has(item.description) || has(item.author) || has(item.artist) || has(item.song) ||
               has(item.genre);
    }
}

std::string html(int status)
{
    return "<html><head><title>" + std::to_string(status) + "</title></head><body>Error " + std::to_string(status) +
           "</body></html>";
}
} // namespace

ExchangeStandIn::ExchangeStandIn(int port, juce::int64 seed) : juce::Thread("Exchange stand-in")
{
    // The content is complete before the thread starts, so writeContent can fill the lists without
    // the lock. If the port cannot be opened no thread runs, but the items and files can still be
    // read.
    writeContent(seed);
    if (listener.createListener(port, "127.0.0.1"))
        startThread();
}

ExchangeStandIn::~ExchangeStandIn()
{
    // The order matters: the exit flag is set first, then release wakes a slow send from its wait,
    // and closing the listener ends the wait for a connection. Only then does stopThread wait, for
    // up to five seconds.
    signalThreadShouldExit();
    release.signal();
    listener.close();
    stopThread(5000);
}

void ExchangeStandIn::writeContent(juce::int64 seed)
{
    // All random content comes from this one generator, so adding, removing or moving a draw
    // changes everything drawn after it for the same seed. Ids run on across both loops: presets
    // get 1 to 40 and cabs 41 to 64.
    juce::Random r(seed);
    int id = 1;
    for (int i = 0; i < 40; ++i, ++id)
    {
        Item item;
        item.id = id;
        item.model = i % 2 == 0 ? 5 : 10;
        item.product = 4;
        item.setup = 1 + r.nextInt(7);
        item.name = presetNames[i % (int) std::size(presetNames)];
        item.author = pick(authors, r);
        item.date = juce::String::formatted("2026-%02d-%02d", 1 + r.nextInt(12), 1 + r.nextInt(28));
        item.genre = pick(genres, r);
        item.artist = pick(artists, r);
        item.song = "Song " + juce::String(1 + r.nextInt(30));
        item.instrument = r.nextBool() ? "Guitar" : "Bass";
        item.description = pick(descriptionStarts, r) + " " + item.genre + " for " + item.instrument.toLowerCase() +
                           ", firmware " + (item.model == 5 ? "5" : "6") + " or later.";
        item.fw = (item.model == 5 ? "5." : "6.") + juce::String(r.nextInt(4));
        item.tonematch = r.nextBool();
        item.downloads = r.nextInt(500);
        // Some names need escaping on the way to the server.
        item.filename =
            (i % 5 == 0 ? "Preset " + juce::String(id) + " (v2).syx" : "preset_" + juce::String(id) + ".syx");
        presetFiles[item.filename] = makePreset(item.model, i, item.name);
        items.push_back(item);
    }
    for (int i = 0; i < 24; ++i, ++id)
    {
        Item item;
        item.id = id;
        item.isCab = true;
        item.model = i % 2 == 0 ? 5 : 10;
        item.product = 4;
        item.setup = 1 + r.nextInt(7);
        // The 24 cabs go through the eight names three times, and later rounds get a number: i = 7
        // has none, i = 8 gives 8 / 8 + 1, so " #2", and i = 16 gives " #3".
        item.name =
            juce::String(cabNames[i % (int) std::size(cabNames)]) +
            (i >= (int) std::size(cabNames) ? " #" + juce::String(i / (int) std::size(cabNames) + 1) : juce::String());
        item.author = pick(authors, r);
        item.date = juce::String::formatted("2025-%02d-%02d", 1 + r.nextInt(12), 1 + r.nextInt(28));
        item.cabtype = pick(cabTypes, r);
        item.quillet = r.nextBool();
        item.live = r.nextBool();
        item.tonematch = r.nextBool();
        item.description = "Captured with a dynamic and a ribbon mic blended, " + item.cabtype +
                           " cabinet. Works well with British and American amp models alike.";
        item.downloads = r.nextInt(300);
        item.filename = "cab_" + juce::String(id) + ".syx";
        cabFiles[item.filename] = makeCab(item.model, r);
        items.push_back(item);
    }
}

// The callback runs on the server thread after the request is logged and before it is answered, so
// a slow callback holds up the reply.
void ExchangeStandIn::setOnRequest(std::function<void(const LoggedRequest&)> callback)
{
    const juce::ScopedLock sl(lock);
    onRequest = std::move(callback);
}

void ExchangeStandIn::setFault(Fault f)
{
    const juce::ScopedLock sl(lock);
    fault = f;
}

// Hands out a copy, so the caller can go through it while the server thread keeps adding requests.
std::vector<ExchangeStandIn::LoggedRequest> ExchangeStandIn::getLog() const
{
    const juce::ScopedLock sl(lock);
    return log;
}

void ExchangeStandIn::clearLog()
{
    const juce::ScopedLock sl(lock);
    log.clear();
}

std::vector<ExchangeStandIn::Item> ExchangeStandIn::getItems() const
{
    const juce::ScopedLock sl(lock);
    return items;
}

// An unknown name gives an empty block, which answer turns into a 404.
juce::MemoryBlock ExchangeStandIn::fileNamed(bool cab, const juce::String& fileName) const
{
    const juce::ScopedLock sl(lock);
    const auto& files = cab ? cabFiles : presetFiles;
    const auto it = files.find(fileName);
    return it != files.end() ? it->second : juce::MemoryBlock();
}

juce::String ExchangeStandIn::percentDecode(const juce::String& text, bool plusIsBlank)
{
    // Decoding goes to raw bytes first because one character may span several escapes: "%C3%A9" is
    // two bytes but one letter.
    juce::MemoryOutputStream bytes;
    const auto* s = text.toRawUTF8();
    for (size_t i = 0; s[i] != 0; ++i)
    {
        // The tests run from left to right and the closing zero is no hex digit, so nothing is
        // read past the end. An incomplete escape such as "%2" at the end stays as it is.
        if (s[i] == '%' && juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar) s[i + 1]) >= 0 &&
            juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar) s[i + 2]) >= 0)
        {
            // For "%41" this is 4 * 16 + 1 = 65, the letter A. The two digits are skipped here and
            // the percent sign by the loop.
            bytes.writeByte((char) (juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar) s[i + 1]) * 16 +
                                    juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar) s[i + 2])));
            i += 2;
        }
        else
            bytes.writeByte(plusIsBlank && s[i] == '+' ? ' ' : s[i]);
    }
    const auto block = bytes.getMemoryBlock();
    const auto* data = static_cast<const char*>(block.getData());
    // Bytes that do not form valid UTF-8 give an empty string instead of a damaged one.
    if (block.isEmpty() || ! juce::CharPointer_UTF8::isValidString(data, (int) block.getSize()))
        return {};
    return juce::String::fromUTF8(data, (int) block.getSize());
}

juce::StringPairArray ExchangeStandIn::parseForm(const juce::String& body)
{
    juce::StringPairArray form;
    // The body is split before anything is decoded, so an escaped "&" or "=" stays part of its
    // value. A pair without "=" becomes a key with an empty value, and a repeated key keeps the
    // last value.
    for (const auto& pair : juce::StringArray::fromTokens(body, "&", {}))
        form.set(percentDecode(pair.upToFirstOccurrenceOf("=", false, false), true),
                 percentDecode(pair.fromFirstOccurrenceOf("=", false, false), true));
    return form;
}

// Filters the items, sorts them, cuts out the page, and then lets the current fault bend the
// result. Form values that are missing read as empty or 0, so a search without a product finds
// nothing, since each item has product 4.
juce::String ExchangeStandIn::searchReply(const juce::StringPairArray& form) const
{
    const auto terms = form["terms"];
    const int field = form["field"].getIntValue();
    const int setup = form["setup"].getIntValue();
    const int product = form["product"].getIntValue();
    const bool cabs = form["searchType"] == "cab";
    // A missing or negative page size becomes 0, which means all results on one page; page numbers
    // below 1 count as 1.
    const int perPage = juce::jmax(0, form["itemsPerPage"].getIntValue());
    const int page = juce::jmax(1, form["pageNumber"].getIntValue());
    const auto sortBy = form["sortBy"];
    const bool forwards = form["isSortedForwards"] == "1";
    const auto filter = form["filterText"];

    std::vector<juce::var> found;
    Fault f;
    {
        // The fault and the matches are taken under one lock. The matches are copied into vars, so
        // sorting and paging work on data that nobody else changes.
        const juce::ScopedLock sl(lock);
        f = fault;
        for (const auto& item : items)
            if (item.isCab == cabs && item.product == product && (setup == 0 || item.setup == setup) &&
                matchesField(item, field, terms) &&
                (filter.isEmpty() || item.name.containsIgnoreCase(filter) || item.author.containsIgnoreCase(filter) ||
                 item.description.containsIgnoreCase(filter)))
                found.push_back(toVar(item));
    }
    if (sortBy.isNotEmpty())
        std::stable_sort(found.begin(), found.end(),
                         [&](const juce::var& a, const juce::var& b)
                         {
                             const auto& x = a[juce::Identifier(sortBy)];
                             const auto& y = b[juce::Identifier(sortBy)];
                             const bool less = (x.isString() || y.isString())
                                                   ? x.toString().compareNatural(y.toString()) < 0
                                                   : (double) x < (double) y;
                             // The reverse order swaps the two sides and does not negate less: the
                             // sort needs equal items to be false both ways, and a negation would
                             // make them true.
                             const bool more = (x.isString() || y.isString())
                                                   ? y.toString().compareNatural(x.toString()) < 0
                                                   : (double) y < (double) x;
                             return forwards ? less : more;
                         });
    const int total = (int) found.size();
    juce::Array<juce::var> pageItems;
    // With 40 found and 15 to a page, page 3 runs from 30 to min(40, 45) = 40, ten rows. Page 4
    // would start at 45, past the end, so the loop adds nothing.
    const int first = perPage == 0 ? 0 : (page - 1) * perPage;
    const int last = (perPage == 0 || f == Fault::moreThanPage) ? total : juce::jmin(total, first + perPage);
    for (int i = (f == Fault::moreThanPage ? 0 : first); i < last; ++i)
        pageItems.add(found[(size_t) i]);

    // Each row is replaced by a new object with only an id and a name, so a reader has to cope
    // without the other keys.
    if (f == Fault::missingKeys)
        for (auto& v : pageItems)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty("id", v["id"]);
            o->setProperty("name", v["name"]);
            v = juce::var(o);
        }
    int reportedTotal = total;
    if (f == Fault::hugePage && ! found.empty())
    {
        // What a server that ignores the page size sends for a wide search.
        pageItems.clearQuick();
        // Rows repeat the items in turn, with ids from 100000 up so that they do not meet the real
        // ones. Each description is padded or cut to exactly 140 characters, which keeps the size
        // of the reply steady whatever the texts are.
        for (int i = 0; i < hugePageRows; ++i)
        {
            const auto& item = items[(size_t) i % items.size()];
            auto* o = new juce::DynamicObject();
            o->setProperty("id", 100000 + i);
            o->setProperty("author", item.author);
            o->setProperty("name", item.name);
            o->setProperty("date", item.date);
            o->setProperty("downloads", item.downloads);
            o->setProperty("genre", item.genre);
            o->setProperty("description", item.description.paddedRight(' ', 140).substring(0, 140));
            o->setProperty("filename", item.filename);
            pageItems.add(juce::var(o));
        }
        reportedTotal = hugePageRows;
    }
    // A number, a text, an empty value and a list stand in for the rows, while the totals still
    // describe the real search.
    if (f == Fault::nonObjectElements)
        pageItems = {juce::var(7), juce::var("text"), juce::var(), juce::var(juce::Array<juce::var>{1, 2})};
    if (f == Fault::hostileFileNames)
    {
        // Names with path separators, a tab, URL marks or nothing at all. They are dealt out in
        // turn, so a page needs six rows to show them all.
        const char* const names[] = {"../secret.syx", "a/b.syx", "a\\b.syx", "", "tab\tname.syx", "q?x=1#y.syx"};
        for (int i = 0; i < pageItems.size(); ++i)
            if (auto* o = pageItems.getReference(i).getDynamicObject())
                o->setProperty("filename", names[i % 6]);
    }

    auto* reply = new juce::DynamicObject();
    // The division rounds up: 40 results at 15 a page give (40 + 14) / 15 = 3, and no results give
    // 0. It counts the real matches even when reportedTotal says otherwise.
    reply->setProperty("totalPages", perPage == 0 ? (total > 0 ? 1 : 0) : (total + perPage - 1) / perPage);
    reply->setProperty("totalResults", f == Fault::zeroTotalWithResults ? 0 : reportedTotal);
    if (f != Fault::totalWithoutResults)
        reply->setProperty("results", pageItems);
    return juce::JSON::toString(juce::var(reply), true);
}

// Faults that replace the whole reply are dealt with first, whatever the request was. The others
// fall through to the path checks, where the search and count branches apply their own faults.
ExchangeStandIn::Answer ExchangeStandIn::answer(const LoggedRequest& request)
{
    Fault f;
    {
        const juce::ScopedLock sl(lock);
        f = fault;
    }
    Answer a;
    switch (f)
    {
    case Fault::notFoundHtml:
    case Fault::serverErrorHtml:
        a.status = f == Fault::notFoundHtml ? 404 : 500;
        a.body = html(a.status);
        a.contentType = "text/html";
        return a;
    // The Answer goes out just as constructed, with no body.
    case Fault::emptyOk:
        return a;
    case Fault::redirectToHttps:
        a.status = 302;
        // The address names this same port, which speaks plain HTTP only, so a client that follows
        // it cannot complete a TLS handshake.
        a.location = "https://127.0.0.1:" + juce::String(getPort()) + request.path;
        return a;
    case Fault::redirectToOtherHost:
        a.status = 302;
        // The top-level domain "invalid" is reserved and never resolves, so following this
        // redirect reaches no real host.
        a.location = "http://exchange.other.invalid" + request.path;
        return a;
    case Fault::redirectSameHost:
        // Only a path without the prefix is redirected, or the client would be sent round for
        // ever. "/presets/preset_2.syx" goes to "/moved/presets/preset_2.syx", and the second
        // request is served normally.
        if (! request.path.startsWith("/moved"))
        {
            a.status = 307;
            a.location = "/moved" + request.path;
            return a;
        }
        break;
    case Fault::overCap:
    case Fault::overCapUnannounced:
        // Five MiB of blanks between two braces is still valid JSON, an empty object, so size is
        // the only ground for refusing it. The unannounced variant differs only in handle, which
        // leaves out the Content-Length.
        a.body.assign((size_t) 5 * 1024 * 1024, ' ');
        a.body[0] = '{';
        a.body.back() = '}';
        return a;
    default:
        break;
    }

    // Takes off the six characters of "/moved", so a redirected request matches the same routes as
    // a direct one.
    auto path = request.path.startsWith("/moved") ? request.path.substring(6) : request.path;
    if (request.method == "POST" && path == "/morvik-edit/search2.php")
    {
        if (f == Fault::emptyObject)
            a.body = "{}";
        else if (f == Fault::notJson)
            a.body = "<html>not json</html>";
        else if (f == Fault::resultFlood)
        {
            // One element is in the opening text and the loop adds the other 1,399,999. At two
            // bytes each the body is about 2.8 MB, well under the 5 MiB of the overCap reply, but
            // it holds far more values than its totalResults of 1 says.
            constexpr size_t rows = 1400 * 1000;
            a.body = "{\"totalResults\":1,\"results\":[0";
            a.body.reserve(a.body.size() + rows * 2 + 2);
            for (size_t i = 1; i < rows; ++i)
                a.body += ",0";
            a.body += "]}";
        }
        else if (f == Fault::memberFlood)
        {
            a.body = "{";
            // The hex counter gives each member a different key, "0", "1" and on past "ff", so a
            // parser cannot merge them and has to keep all 131071.
            for (int i = 0; i < 131071; ++i)
                a.body += (i > 0 ? ",\"" : "\"") + juce::String::toHexString(i).toStdString() + "\":0";
            a.body += "}";
        }
        else
            a.body = searchReply(parseForm(request.body)).toStdString();
        return a;
    }
    if (request.method == "POST" && path == "/morvik-edit/dl-count.php")
    {
        if (f == Fault::emptyObject)
        {
            a.body = "{}";
            return a;
        }
        const auto form = parseForm(request.body);
        const int id = form["id"].getIntValue();
        const bool cab = form["searchType"] == "cab";
        bool counted = false;
        {
            const juce::ScopedLock sl(lock);
            for (auto& item : items)
                if (item.id == id && item.isCab == cab && form["id"].containsOnly("0123456789"))
                {
                    ++item.downloads;
                    counted = true;
                }
        }
        a.body = counted ? "{\"success\":true,\"message\":\"Counted.\"}"
                         : "{\"success\":false,\"message\":\"No such item.\"}";
        return a;
    }
    if (request.method == "GET" && (path.startsWith("/presets/") || path.startsWith("/cabs/")))
    {
        const bool cab = path.startsWith("/cabs/");
        const auto segment = path.fromFirstOccurrenceOf(cab ? "/cabs/" : "/presets/", false, false);
        // The marks are looked for before decoding, so a raw slash, question mark or hash gives a
        // 404, while an escaped one is looked up as part of the name. A plus sign stays a plus
        // here, unlike in a form.
        const auto file =
            segment.containsAnyOf("/?#") ? juce::MemoryBlock() : fileNamed(cab, percentDecode(segment, false));
        if (file.isEmpty())
        {
            a.status = 404;
            a.body = html(404);
            a.contentType = "text/html";
            return a;
        }
        a.contentType = "application/octet-stream";
        a.body.assign(static_cast<const char*>(file.getData()), file.getSize());
        return a;
    }
    a.status = 404;
    a.body = html(404);
    a.contentType = "text/html";
    return a;
}

void ExchangeStandIn::run()
{
    while (! threadShouldExit())
    {
        // Waits until a client connects; a closed listener gives null and ends the loop. The next
        // client is accepted only when handle has returned, and the pointer closes each socket at
        // the end of its turn.
        std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
        if (client == nullptr)
            break;
        handle(*client);
    }
}

void ExchangeStandIn::handle(juce::StreamingSocket& client)
{
    std::string head;
    char c = 0;
    // Reads one byte at a time to stop exactly after the blank line, so no part of the body is
    // swallowed. A client that is silent for two seconds is dropped without a reply or a log
    // entry.
    while (head.size() < 16384 && (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0))
    {
        if (client.waitUntilReady(true, 2000) != 1 || client.read(&c, 1, false) != 1)
            return;
        head += c;
    }
    const auto headText = juce::String::fromUTF8(head.data(), (int) head.size());
    const auto firstLine = headText.upToFirstOccurrenceOf("\r\n", false, false);
    LoggedRequest request;
    request.method = firstLine.upToFirstOccurrenceOf(" ", false, false);
    // Takes all between the first and the last blank of the line, so a path with unescaped blanks
    // is logged whole.
    request.path = firstLine.fromFirstOccurrenceOf(" ", false, false).upToLastOccurrenceOf(" ", false, false);
    int length = 0;
    for (const auto& line : juce::StringArray::fromLines(headText))
        if (line.upToFirstOccurrenceOf(":", false, false).trim().equalsIgnoreCase("content-length"))
            length = juce::jlimit(0, 1 << 20, line.fromFirstOccurrenceOf(":", false, false).trim().getIntValue());
    std::string body((size_t) length, '\0');
    for (int got = 0; got < length;)
    {
        if (client.waitUntilReady(true, 2000) != 1)
            return;
        // A read may return fewer bytes than asked for, so the loop goes on until the announced
        // length is in.
        const int n = client.read(&body[(size_t) got], length - got, false);
        if (n <= 0)
            return;
        got += n;
    }
    request.body = juce::String::fromUTF8(body.data(), (int) body.size());
    Fault f;
    std::function<void(const LoggedRequest&)> callback;
    {
        const juce::ScopedLock sl(lock);
        log.push_back(request);
        // The fault is copied for this method's own choices: stalling, trickling and leaving out
        // the length. answer reads it again later, so a setFault made inside the callback changes
        // the answer but not these. The callback is copied as well and called without the lock.
        f = fault;
        callback = onRequest;
    }
    if (callback)
        callback(request);
    if (f == Fault::stall)
    {
        // Until the client gives up (its socket closes) or the stand-in goes.
        while (! threadShouldExit())
        {
            // Ready with nothing to read means the client has closed; bytes that do arrive are
            // dropped. The 50 ms limit lets the exit flag be seen soon, and until then no other
            // client is served.
            const int ready = client.waitUntilReady(true, 50);
            if (ready < 0 || (ready == 1 && client.read(&c, 1, false) <= 0))
                return;
        }
        return;
    }
    const auto a = answer(request);
    juce::String reply;
    reply << "HTTP/1.1 " << a.status
          << (a.status == 200                      ? " OK"
              : a.status == 302 || a.status == 307 ? " Found"
                                                   : " Error")
          << "\r\n";
    reply << "Content-Type: " << a.contentType << "\r\n";
    if (a.location.isNotEmpty())
        reply << "Location: " << a.location << "\r\n";
    // Without this header only the end of the connection marks the end of the body, so the client
    // cannot know the size beforehand. The number counts bytes, not characters.
    if (f != Fault::overCapUnannounced)
        reply << "Content-Length: " << (int) a.body.size() << "\r\n";
    reply << "Connection: close\r\n\r\n";
    if (! send(client, reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8(), 0) ||
        ! send(client, a.body.data(), (int) a.body.size(), f == Fault::trickle ? 1 : 0))
        return;
    // The framework's close would reset a connection whose reply is still on
    // its way; end the sending side and wait for the client to close first.
    ::shutdown(client.getRawSocketHandle(), SHUT_WR);
    // At most 100 rounds of 50 ms, so a client that never closes holds the server for about five
    // seconds and no longer.
    for (int waited = 0; waited < 5000 && ! threadShouldExit(); waited += 50)
    {
        const int ready = client.waitUntilReady(true, 50);
        if (ready < 0 || (ready == 1 && client.read(&c, 1, false) <= 0))
            break;
    }
}

// A client that went away must not end the process with SIGPIPE.
bool ExchangeStandIn::send(juce::StreamingSocket& s, const char* data, int size, int chunk)
{
    // One call may take only part of the data, so done moves on by what was accepted. A chunk of 0
    // offers all the rest at once, and the 1 used by trickle sends single bytes.
    for (int done = 0; done < size;)
    {
        const int want = chunk > 0 ? juce::jmin(chunk, size - done) : size - done;
        const auto n = (int) ::send(s.getRawSocketHandle(), data + done, (size_t) want, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // The framework's sockets do not block: wait for the client to read.
            if (threadShouldExit() || s.waitUntilReady(false, 1000) < 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        done += n;
        // The pause between chunks doubles as the stop signal: the wait returns true when the
        // destructor signals release, and the send gives up. No pause follows the last byte, so
        // 100 bytes one by one take 99 waits, about five seconds.
        if (chunk > 0 && done < size && release.wait(50))
            return false;
    }
    return true;
}
