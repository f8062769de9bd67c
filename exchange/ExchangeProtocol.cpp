#include "exchange/ExchangeProtocol.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CabIrSysEx.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFileKind.h"

#include <cmath>
#include <limits>

namespace
{
// The framework's JSON reader recurses once per level and reads whole numbers
// into 64 bits without a check; a hostile reply nested deeper, or with a
// longer digit run, than any real one is refused before it reaches it.
bool isSafeForParser(const juce::String& text)
{
    int depth = 0, digits = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        digits = (! inString && c >= '0' && c <= '9') ? digits + 1 : 0;
        if (digits > 18)
            return false;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > 64)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// Leading blanks, a sign and digits, as the framework reads a number from a
// text, but held to the int range instead of overflowing.
int textToInt(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    juce::int64 v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = juce::jmin((juce::int64) 1 << 32, v * 10 + (*p - '0'));
    return (int) juce::jlimit((juce::int64) std::numeric_limits<int>::min(),
                              (juce::int64) std::numeric_limits<int>::max(), negative ? -v : v);
}

juce::var parseJson(const juce::String& text)
{
    if (! isSafeForParser(text))
        return {};
    juce::var parsed;
    if (juce::JSON::parse(text, parsed).failed())
        return {};
    return parsed;
}

// Model ids 3..17 in order.
constexpr int productCodeTable[15] = {3, 0, 4, 10, 10, 5, 0, 4, 0, 0, 0, 0, 0, 11, 12};
} // namespace

ExchangeProtocol::FormPairs ExchangeProtocol::searchPairs(const ExchangeSearchRequest& r)
{
    const auto& q = r.query;
    FormPairs pairs{{"terms", r.terms},
                    {"field", juce::String(r.field - 1)},
                    {"setup", juce::String(r.setup - 1)},
                    {"product", juce::String(r.product)},
                    {"searchType", q.searchType},
                    {"itemsPerPage", juce::String(q.itemsPerPage == 1 ? 0 : q.itemsPerPage)},
                    {"pageNumber", juce::String(q.pageNumber)}};
    if (q.sortBy.isNotEmpty())
    {
        pairs.emplace_back("sortBy", q.sortBy);
        pairs.emplace_back("isSortedForwards", q.isSortedForwards ? "1" : "0");
    }
    if (q.filterText.isNotEmpty())
        pairs.emplace_back("filterText", q.filterText);
    return pairs;
}

juce::String ExchangeProtocol::encodeForm(const FormPairs& pairs)
{
    juce::String body;
    for (const auto& [key, value] : pairs)
    {
        if (body.isNotEmpty())
            body << "&";
        body << formEncode(key) << "=" << formEncode(value);
    }
    return body;
}

juce::String ExchangeProtocol::countForm(int id, ExchangeKind kind)
{
    if (id < 0)
        return {};
    return "id=" + juce::String(id) + "&searchType=" + searchTypeOf(kind);
}

namespace
{
juce::String percentEncode(const juce::String& value, const char* keep, bool blankAsPlus)
{
    static const char* hex = "0123456789ABCDEF";
    juce::String out;
    const char* utf8 = value.toRawUTF8();
    for (size_t i = 0; utf8[i] != 0; ++i)
    {
        const auto c = (unsigned char) utf8[i];
        if (juce::CharacterFunctions::isLetterOrDigit((char) c) && c < 0x80)
            out << (char) c;
        else if (c == ' ' && blankAsPlus)
            out << '+';
        else if (c < 0x80 && c != 0 && std::strchr(keep, (char) c) != nullptr)
            out << (char) c;
        else
            out << '%' << hex[c >> 4] << hex[c & 15];
    }
    return out;
}
} // namespace

juce::String ExchangeProtocol::formEncode(const juce::String& value)
{
    return percentEncode(value, "*-._", true);
}

bool ExchangeProtocol::isSafeFileName(const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf("/\\") || name.contains(".."))
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

juce::String ExchangeProtocol::downloadPath(ExchangeKind kind, const juce::String& fileName)
{
    if (! isSafeFileName(fileName))
        return {};
    return juce::String(kind == ExchangeKind::cab ? "/cabs/" : "/presets/") + percentEncode(fileName, "-._~", false);
}

int ExchangeProtocol::toInt(const juce::var& v)
{
    if (v.isDouble())
    {
        const double d = (double) v;
        if (! std::isfinite(d))
            return 0;
        return (int) juce::jlimit((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                  d);
    }
    if (v.isString())
        return textToInt(v.toString());
    return (int) v;
}

bool ExchangeProtocol::toBool(const juce::var& v)
{
    if (v.isString())
    {
        const auto text = v.toString().trim();
        return textToInt(text) != 0 || text.equalsIgnoreCase("true") || text.equalsIgnoreCase("yes");
    }
    return (bool) v;
}

void ExchangeProtocol::readResult(const juce::var& o, ExchangeKind kind, ExchangeResult& r)
{
    r.id = toInt(o["id"]);
    r.author = o["author"].toString();
    r.name = o["name"].toString();
    r.date = o["date"].toString();
    r.downloads = toInt(o["downloads"]);
    r.description = o["description"].toString();
    r.filename = o["filename"].toString();
    r.tonematch = toBool(o["tonematch"]);
    if (kind == ExchangeKind::preset)
    {
        r.fw = o["fw"].toString();
        r.genre = o["genre"].toString();
        r.artist = o["artist"].toString();
        r.song = o["song"].toString();
        r.instrument = o["instrument"].toString();
    }
    else
    {
        r.cabtype = o["cabtype"].toString();
        r.quillet = toBool(o["quillet"]);
        r.live = toBool(o["live"]);
    }
}

ExchangeSearchReply ExchangeProtocol::parseSearchReply(const juce::String& text, ExchangeKind kind)
{
    ExchangeSearchReply reply;
    const auto document = parseJson(text);
    if (! document.isObject())
    {
        reply.failure = "The server's answer could not be read.";
        return reply;
    }
    reply.totalPages = toInt(document["totalPages"]);
    reply.totalResults = toInt(document["totalResults"]);
    if (reply.totalResults == 0)
        return reply;
    const auto results = document["results"];
    if (! results.isArray())
        return reply;
    reply.results = results;
    for (const auto& element : *results.getArray())
        readResult(element, kind, *reply.list.add(new ExchangeResult()));
    return reply;
}

void ExchangeProtocol::parseCountReply(const juce::String& text, bool& success, juce::String& message)
{
    const auto document = parseJson(text);
    success = toBool(document["success"]);
    message = document["message"].toString();
}

int ExchangeProtocol::productCode(int modelId, ExchangeKind kind)
{
    if (kind == ExchangeKind::cab)
        return isKr5Model(modelId) ? 4 : 0;
    const int index = (modelId & 0xFF) - 3;
    return index >= 0 && index < 15 ? productCodeTable[index] : 0;
}

juce::String ExchangeProtocol::checkDownload(const juce::MemoryBlock& file, ExchangeKind kind)
{
    if (file.isEmpty())
        return "The server sent an empty file.";
    const ByteReader bytes(file);
    const auto found = classifySysExFile(bytes.bytes(), bytes.size());
    const int model = bytes.u8(4);
    if (kind == ExchangeKind::preset)
    {
        if (found != SysExFileKind::Preset)
            return "The server's file is not one preset.";
        if (! isKr5Model(model))
            return "The preset is for another unit.";
        PresetTranslator reader;
        if (! reader.readSysEx(file, (uint8_t) model))
            return "The preset file is damaged: " + reader.getErrorText();
        return {};
    }
    if (found != SysExFileKind::Cab)
        return "The server's file is not one cab.";
    if (! isKr5Model(model))
        return "The cab is for another unit.";
    std::vector<uint32_t> samples(kCabIrRebuildCapacity);
    if (! unpackCabIrSysEx(file, samples.data(), samples.size()))
        return "The cab file is damaged.";
    return {};
}
