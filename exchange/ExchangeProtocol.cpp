#include "exchange/ExchangeProtocol.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CabIrSysEx.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFileKind.h"

#include <simdjson.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
namespace od = simdjson::ondemand;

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

bool textToBool(const juce::String& text)
{
    const auto trimmed = text.trim();
    return textToInt(trimmed) != 0 || trimmed.equalsIgnoreCase("true") || trimmed.equalsIgnoreCase("yes");
}

// A decoded text of the reply up to its first NUL; the parser hands over
// valid UTF-8, and the checked conversion keeps it so whatever comes.
juce::String textOf(std::string_view s)
{
    return ByteReader(reinterpret_cast<const uint8_t*>(s.data()), s.size()).utf8Text(0);
}

// The on-demand reader checks only what it is asked to read, and reads a
// token by its first byte; these hold each token to the format's grammar.
bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view withoutTrailingBlanks(std::string_view token)
{
    while (! token.empty() && isJsonBlank(token.back()))
        token.remove_suffix(1);
    return token;
}

// A text from its opening quote: closed, no control character, and only the
// format's escapes. Never reads at or past end.
bool isJsonString(const char* p, const char* end)
{
    if (p >= end || *p != '"')
        return false;
    for (++p; p < end; ++p)
    {
        const auto c = (unsigned char) *p;
        if (c == '"')
            return true;
        if (c < 0x20)
            return false;
        if (c != '\\')
            continue;
        if (++p >= end)
            return false;
        if (*p == 'u')
        {
            for (int i = 0; i < 4; ++i)
                if (++p >= end || ! std::isxdigit((unsigned char) *p))
                    return false;
        }
        else if (std::strchr("\"\\/bfnrt", *p) == nullptr || *p == 0)
            return false;
    }
    return false;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, the whole token.
bool isJsonNumber(std::string_view t)
{
    size_t i = 0;
    const auto digits = [&t, &i]
    {
        const auto from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (! digits())
        return false;
    if (i < t.size() && t[i] == '.' && (++i, ! digits()))
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (! digits())
            return false;
    }
    return i == t.size();
}

// Which tabs read a key: 1 the Presets tab, 2 the Cabs tab.
constexpr int presets = 1, cabs = 2, both = 3;
int tabOf(ExchangeKind kind)
{
    return kind == ExchangeKind::cab ? cabs : presets;
}

struct IntKey
{
    std::string_view key;
    int ExchangeResult::*field;
};
struct TextKey
{
    std::string_view key;
    juce::String ExchangeResult::*field;
    int tabs;
};
struct BoolKey
{
    std::string_view key;
    bool ExchangeResult::*field;
    int tabs;
};
constexpr IntKey intKeys[] = {{"id", &ExchangeResult::id}, {"downloads", &ExchangeResult::downloads}};
const TextKey textKeys[] = {
    {"author", &ExchangeResult::author, both},     {"name", &ExchangeResult::name, both},
    {"date", &ExchangeResult::date, both},         {"description", &ExchangeResult::description, both},
    {"filename", &ExchangeResult::filename, both}, {"fw", &ExchangeResult::fw, presets},
    {"genre", &ExchangeResult::genre, presets},    {"artist", &ExchangeResult::artist, presets},
    {"song", &ExchangeResult::song, presets},      {"instrument", &ExchangeResult::instrument, presets},
    {"cabtype", &ExchangeResult::cabtype, cabs},
};
constexpr BoolKey boolKeys[] = {{"tonematch", &ExchangeResult::tonematch, both},
                                {"quillet", &ExchangeResult::quillet, cabs},
                                {"live", &ExchangeResult::live, cabs}};

// One reply walked with the parser's on-demand reader: each value the window
// needs goes straight into its field, every other one is stepped over without
// keeping its name, and containers are entered only to the depth a reply may
// have. Each read returns false when the text is no JSON the walk can go on
// through, or a stop was heard; whether a value fits its field is the
// conversions' word.
class ReplyReader
{
public:
    // stop, when given, is asked before each result and every so many values
    // inside one, so a reply of one huge result ends as soon.
    explicit ReplyReader(const std::function<bool()>& stopAsked = {}) : stop(stopAsked) {}

    bool wasStopped() const { return stopped; }

    // The reply's outermost object; false when there is none, or the text is
    // longer than such a reply may be.
    bool open(const juce::String& text, juce::int64 maxBytes, od::object& root)
    {
        const char* bytes = text.toRawUTF8();
        size_t size = text.getNumBytesAsUTF8();
        // A byte-order mark is no JSON, but some servers write one.
        if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        {
            bytes += 3;
            size -= 3;
        }
        if ((juce::int64) size > maxBytes)
            return false;
        padded = simdjson::padded_string(bytes, size);
        return ! parser.iterate(padded).get(document) && ! document.get_object().get(root);
    }

    // True when nothing but blanks follows the outermost object, once it has
    // been walked to its end.
    bool atEnd()
    {
        const char* next = nullptr;
        return document.current_location().get(next) == simdjson::OUT_OF_BOUNDS;
    }

    // Each member of an object at a level, by its decoded name.
    template <class Member> bool members(od::object& object, int level, Member&& member)
    {
        for (auto field : object)
        {
            if (heardStop(valuesBetweenStops))
                return false;
            od::field f;
            std::string_view name;
            if (std::move(field).get(f) || ! isJsonString(f.key().raw() - 1, end()) || f.unescaped_key().get(name) ||
                ! member(name, f.value(), level + 1))
                return false;
        }
        return true;
    }

    bool skip(od::value value, int level)
    {
        od::json_type type;
        if (value.type().get(type))
            return false;
        if (type == od::json_type::object)
        {
            od::object object;
            return level <= ExchangeProtocol::maxReplyDepth && ! value.get_object().get(object) &&
                   members(object, level, [this](std::string_view, od::value v, int l) { return skip(v, l); });
        }
        if (type == od::json_type::array)
        {
            od::array array;
            if (level > ExchangeProtocol::maxReplyDepth || value.get_array().get(array))
                return false;
            for (auto element : array)
            {
                od::value v;
                if (heardStop(valuesBetweenStops) || element.get(v) || ! skip(v, level + 1))
                    return false;
            }
            return true;
        }
        // A scalar the walk does not take is held to the format all the same.
        Scalar ignored;
        return readScalar(value, level, ignored);
    }

    // A value the walk takes into a field: what the parser made of it.
    // Containers are stepped over and read as none; a text or number the
    // parser refuses (a lone surrogate, a number beyond a double) as refused.
    struct Scalar
    {
        enum Kind
        {
            none,
            refused,
            text,
            whole,    // within 64 bits
            fraction, // a finite double
            beyond,   // a whole number beyond 64 bits
            boolean
        } kind = none;
        std::string_view chars; // a text decoded, a number as written
        int64_t wholeValue = 0;
        double fractionValue = 0;
        bool truth = false;
    };

    // Reads a value the window needs and hands it to use.
    template <class Use> bool take(od::value value, int level, Use&& use)
    {
        Scalar s;
        if (! readScalar(value, level, s))
            return false;
        use(s);
        return true;
    }

    // False when the value breaks the format, which refuses the reply.
    bool readScalar(od::value value, int level, Scalar& s)
    {
        od::json_type type;
        if (value.type().get(type))
            return false;
        const auto token =
            type == od::json_type::object || type == od::json_type::array ? std::string_view() : value.raw_json_token();
        switch (type)
        {
        case od::json_type::string:
            if (! isJsonString(token.data(), end()))
                return false;
            // A lone surrogate is the format's, but no text.
            s.kind = value.get_string().get(s.chars) ? Scalar::refused : Scalar::text;
            return true;
        case od::json_type::number:
        {
            s.chars = withoutTrailingBlanks(token);
            if (! isJsonNumber(s.chars))
                return false;
            if (s.chars.find_first_of(".eE") == std::string_view::npos)
                s.kind = value.get_int64().get(s.wholeValue) ? Scalar::beyond : Scalar::whole;
            else
                s.kind = value.get_double().get(s.fractionValue) || ! std::isfinite(s.fractionValue) ? Scalar::refused
                                                                                                     : Scalar::fraction;
            return true;
        }
        case od::json_type::boolean:
        {
            const auto word = withoutTrailingBlanks(token);
            if (word != "true" && word != "false")
                return false;
            s.kind = Scalar::boolean;
            s.truth = word == "true";
            return true;
        }
        case od::json_type::null:
            return withoutTrailingBlanks(token) == "null";
        case od::json_type::object:
        case od::json_type::array:
            break;
        }
        return skip(value, level);
    }

    // Whole numbers and fractions inside the int range; a text read up to its
    // first non-digit. False when the value does not fit.
    static bool toInt(const Scalar& s, int& out)
    {
        constexpr auto low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        out = 0;
        switch (s.kind)
        {
        case Scalar::text:
            out = textToInt(textOf(s.chars));
            return true;
        case Scalar::whole:
            if (s.wholeValue < low || s.wholeValue > high)
                return false;
            out = (int) s.wholeValue;
            return true;
        case Scalar::fraction:
            if (s.fractionValue <= (double) low - 1.0 || s.fractionValue >= (double) high + 1.0)
                return false;
            out = (int) s.fractionValue;
            return true;
        case Scalar::boolean:
            out = s.truth ? 1 : 0;
            return true;
        case Scalar::none:
            return true;
        case Scalar::refused:
        case Scalar::beyond:
            break;
        }
        return false;
    }

    // A number as the server wrote it, true and false as the framework
    // writes them.
    static juce::String toText(const Scalar& s)
    {
        switch (s.kind)
        {
        case Scalar::text:
        case Scalar::whole:
        case Scalar::fraction:
        case Scalar::beyond:
            return textOf(s.chars);
        case Scalar::boolean:
            return s.truth ? "1" : "0";
        case Scalar::none:
        case Scalar::refused:
            break;
        }
        return {};
    }

    static bool toBool(const Scalar& s)
    {
        switch (s.kind)
        {
        case Scalar::text:
            return textToBool(textOf(s.chars));
        case Scalar::whole:
            return s.wholeValue != 0;
        case Scalar::fraction:
            return s.fractionValue != 0;
        case Scalar::beyond: // never 0
            return true;
        case Scalar::boolean:
            return s.truth;
        case Scalar::none:
        case Scalar::refused:
            break;
        }
        return false;
    }

    // A result of a tab; anything but an object reads as all zero, empty and
    // false.
    bool readResult(od::value value, int level, ExchangeKind kind, ExchangeResult& r)
    {
        r.id = 0;
        r.downloads = 0;
        od::json_type type;
        if (value.type().get(type))
            return false;
        od::object object;
        if (type != od::json_type::object)
            return skip(value, level);
        if (level > ExchangeProtocol::maxReplyDepth || value.get_object().get(object))
            return false;
        const int tab = tabOf(kind);
        const auto member = [&](std::string_view name, od::value v, int l)
        {
            for (const auto& k : intKeys)
                if (name == k.key)
                    return take(v, l,
                                [&](const Scalar& s)
                                {
                                    if (! toInt(s, r.*k.field))
                                        r.*k.field = -1;
                                });
            for (const auto& k : textKeys)
                if (name == k.key && (k.tabs & tab) != 0)
                    return take(v, l, [&](const Scalar& s) { r.*k.field = toText(s); });
            for (const auto& k : boolKeys)
                if (name == k.key && (k.tabs & tab) != 0)
                    return take(v, l, [&](const Scalar& s) { r.*k.field = toBool(s); });
            return skip(v, l);
        };
        return members(object, level, member);
    }

    // The results array into list, refused beyond the results a reply may
    // hold.
    bool readResults(od::value value, int level, ExchangeKind kind, juce::OwnedArray<ExchangeResult>& list)
    {
        list.clear();
        od::json_type type;
        if (value.type().get(type))
            return false;
        od::array array;
        if (type != od::json_type::array)
            return skip(value, level);
        if (level > ExchangeProtocol::maxReplyDepth || value.get_array().get(array))
            return false;
        for (auto element : array)
        {
            if (heardStop(1))
                return false;
            od::value v;
            if (element.get(v) || list.size() >= ExchangeProtocol::maxReplyResults ||
                ! readResult(v, level + 1, kind, *list.add(new ExchangeResult())))
                return false;
        }
        return true;
    }

private:
    static constexpr juce::int64 valuesBetweenStops = 1024;

    // Asks the stop every so many calls.
    bool heardStop(juce::int64 every)
    {
        if (stop && ++steps % every == 0 && stop())
            stopped = true;
        return stopped;
    }

    const char* end() const { return padded.data() + padded.size(); }

    std::function<bool()> stop;
    juce::int64 steps = 0;
    bool stopped = false;
    simdjson::padded_string padded;
    od::parser parser;
    od::document document;
};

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
        return textToBool(v.toString());
    return (bool) v;
}

juce::var ExchangeResult::field(const juce::Identifier& key) const
{
    const auto name = key.toString();
    const std::string_view k(name.toRawUTF8(), name.getNumBytesAsUTF8());
    for (const auto& f : intKeys)
        if (k == f.key)
            return this->*f.field;
    for (const auto& f : textKeys)
        if (k == f.key)
            return this->*f.field;
    for (const auto& f : boolKeys)
        if (k == f.key)
            return this->*f.field;
    return {};
}

ExchangeSearchReply ExchangeProtocol::parseSearchReply(const juce::String& text, ExchangeKind kind,
                                                       const std::function<bool()>& stop)
{
    using Scalar = ReplyReader::Scalar;
    ExchangeSearchReply reply;
    ReplyReader reader(stop);
    bool totalFits = true;
    const auto member = [&](std::string_view name, od::value v, int level)
    {
        if (name == "totalResults")
            return reader.take(v, level,
                               [&](const Scalar& s) { totalFits = ReplyReader::toInt(s, reply.totalResults); });
        if (name == "totalPages")
            return reader.take(v, level, [&](const Scalar& s) { ReplyReader::toInt(s, reply.totalPages); });
        if (name == "results")
            return reader.readResults(v, level, kind, reply.list);
        return reader.skip(v, level);
    };
    od::object root;
    const bool read = reader.open(text, maxSearchReplyBytes, root) && reader.members(root, 1, member) && reader.atEnd();
    if (reader.wasStopped())
        return reply;
    if (! read || ! totalFits)
    {
        ExchangeSearchReply refused;
        refused.failure = "The server's answer could not be read.";
        return refused;
    }
    if (reply.totalResults == 0)
        reply.list.clear();
    return reply;
}

void ExchangeProtocol::parseCountReply(const juce::String& text, bool& success, juce::String& message)
{
    using Scalar = ReplyReader::Scalar;
    success = false;
    message = {};
    ReplyReader reader;
    const auto member = [&](std::string_view name, od::value v, int level)
    {
        if (name == "success")
            return reader.take(v, level, [&](const Scalar& s) { success = ReplyReader::toBool(s); });
        if (name == "message")
            return reader.take(v, level, [&](const Scalar& s) { message = ReplyReader::toText(s); });
        return reader.skip(v, level);
    };
    od::object root;
    if (! reader.open(text, maxCountReplyBytes, root) || ! reader.members(root, 1, member) || ! reader.atEnd())
    {
        success = false;
        message = {};
    }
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
