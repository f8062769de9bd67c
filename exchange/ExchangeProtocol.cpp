#include "exchange/ExchangeProtocol.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CabIrSysEx.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFileKind.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Walks a text the way the framework's JSON reader will, without recursion,
// and says whether that reader would stay safe on it: it recurses once per
// level, reads whole numbers into 64 bits and exponents into an int without a
// check, runs past the end after a sign with no digit, and takes time and
// memory for every value. Whatever it would refuse is refused here too, so a
// text that passes reads the same as before.
class ParserWalk
{
public:
    explicit ParserWalk(const juce::String& text) : p(text.getCharPointer()) {}

    bool isSafe()
    {
        skip();
        if (*p == 0)
            return true;
        const auto c = p.getAndAdvance();
        if ((c != '{' && c != '[') || ! open(c))
            return false;
        // Each turn starts where the innermost level's next member may begin.
        while (! levels.empty())
        {
            bool closed = false, opened = false;
            if (! beforeValue(closed))
                return false;
            if (! closed && ! value(opened))
                return false;
            if (! opened && ! afterValue())
                return false;
        }
        // The reader stops after the outermost level; so does the walk.
        return true;
    }

private:
    using Pointer = juce::String::CharPointerType;

    static bool isDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }
    void skip() { p = p.findEndOfWhitespace(); }
    bool count() { return ++values <= ExchangeProtocol::maxReplyValues; }

    bool open(juce::juce_wchar bracket)
    {
        if ((int) levels.size() >= ExchangeProtocol::maxReplyDepth || ! count())
            return false;
        levels.push_back((char) bracket);
        return true;
    }

    // Up to where a member's value starts; an empty level, or a comma before
    // the closing bracket, closes here.
    bool beforeValue(bool& closed)
    {
        skip();
        if (levels.back() == '[')
        {
            if (*p == ']')
            {
                ++p;
                levels.pop_back();
                closed = true;
                return true;
            }
            return *p != 0;
        }
        const auto c = p.getAndAdvance();
        if (c == '}')
        {
            levels.pop_back();
            closed = true;
            return true;
        }
        if (c != '"')
            return false;
        const auto nameStart = p;
        if (! string('"') || p == nameStart + 1 || ! count())
            return false;
        skip();
        return p.getAndAdvance() == ':';
    }

    bool value(bool& opened)
    {
        skip();
        switch (const auto c = p.getAndAdvance())
        {
        case '{':
        case '[':
            opened = true;
            return open(c);
        case '"':
        case '\'':
            return string(c) && count();
        case '-':
            skip();
            return number() && count();
        case 't':
            return word("rue") && count();
        case 'f':
            return word("alse") && count();
        case 'n':
            return word("ull") && count();
        default:
            if (! isDigit(c))
                return false;
            --p;
            return number() && count();
        }
    }

    // A comma, or the closing brackets of the levels that end here.
    bool afterValue()
    {
        while (! levels.empty())
        {
            skip();
            const auto c = *p;
            if (c == ',')
            {
                ++p;
                return true;
            }
            if (c != (levels.back() == '[' ? ']' : '}'))
                return false;
            ++p;
            levels.pop_back();
        }
        return true;
    }

    bool string(juce::juce_wchar quote)
    {
        for (;;)
        {
            auto c = p.getAndAdvance();
            if (c == quote)
                return true;
            if (c == '\\')
            {
                c = p.getAndAdvance();
                if (c == 'u')
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
                        if (digit < 0)
                            return false;
                        c = (c << 4) + digit;
                    }
                }
            }
            if (c == 0)
                return false;
        }
    }

    bool word(const char* rest)
    {
        for (; *rest != 0; ++rest)
            if (p.getAndAdvance() != (juce::juce_wchar) *rest)
                return false;
        return true;
    }

    // At most maxDigits in a run keeps a whole number inside 64 bits; an
    // exponent of a few digits stays far inside an int.
    bool digits(int most)
    {
        int n = 0;
        while (isDigit(*p))
        {
            ++p;
            if (++n > most)
                return false;
        }
        return true;
    }

    bool number()
    {
        if (! isDigit(*p) || ! digits(maxDigits))
            return false;
        const auto c = *p;
        if (c == 'e' || c == 'E' || c == '.')
        {
            if (*p == '.')
            {
                ++p;
                if (! digits(maxDigits))
                    return false;
            }
            if (*p == 'e' || *p == 'E')
            {
                auto exponent = p + 1;
                if (*exponent == '-' || *exponent == '+')
                    ++exponent;
                if (isDigit(*exponent))
                {
                    p = exponent;
                    if (! digits(maxExponentDigits))
                        return false;
                }
            }
            return true;
        }
        return juce::CharacterFunctions::isWhitespace(c) || c == ',' || c == '}' || c == ']' || c == 0;
    }

    static constexpr int maxDigits = 18;
    static constexpr int maxExponentDigits = 4;

    Pointer p;
    std::vector<char> levels;
    juce::int64 values = 0;
};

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
    if (! ParserWalk(text).isSafe())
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

ExchangeSearchReply ExchangeProtocol::parseSearchReply(const juce::String& text, ExchangeKind kind,
                                                       const std::function<bool()>& stop)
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
    {
        if (stop && stop())
            break;
        readResult(element, kind, *reply.list.add(new ExchangeResult()));
    }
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
