/*
 * Text helpers for names, numbers and file names that keep no state between calls. toTitleCase
 * splits a text into runs of letters, digits, spaces or punctuation, has rewriteToken recase each
 * run in the light of its neighbours, and joins the results. The character tests at the top decide
 * where runs break, so a change there alters both the splitting and the casing. The remaining
 * functions check and parse decimal numbers, build numbered names, compare names and choose an
 * unused file name.
 */
#include "midi/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <cwctype>
#include <string>
#include <vector>

namespace
{
using Token = std::basic_string<juce::juce_wchar>;

// Names arrive as Latin-1, so that range is classified and case-mapped here
// rather than through the process locale, which is "C" in most runs and would
// treat every accented letter as a separator.
bool isLetterChar(juce::juce_wchar c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Three letters lie below 0xC0: the two ordinal signs and micro. The multiplication sign 0xD7
    // and the division sign 0xF7 sit among the accented letters and count as punctuation instead.
    if (c <= 0xFF)
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return std::iswalpha((wint_t) c) != 0;
}

bool isDigitChar(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isSpaceChar(juce::juce_wchar c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    // Next line and no-break space are the two Latin-1 blanks above ASCII.
    if (c <= 0xFF)
        return c == 0x85 || c == 0xA0;
    return std::iswspace((wint_t) c) != 0;
}

bool isPunctChar(juce::juce_wchar c)
{
    if (c < 0x80)
        return c > 0x20 && c < 0x7F && ! isLetterChar(c) && ! isDigitChar(c);
    // Superscript digits such as 0xB2 land here, since isDigitChar accepts just 0 to 9.
    if (c <= 0xFF)
        return (c >= 0xA1 && c <= 0xBF && ! isLetterChar(c)) || c == 0xD7 || c == 0xF7;
    return std::iswpunct((wint_t) c) != 0;
}

// Latin-1 letters without a Latin-1 capital (sharp s, micro, y diaeresis) stay
// as they are so a name still fits the unit's character set.
juce::juce_wchar upperChar(juce::juce_wchar c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    // Latin-1 small letters lie 0x20 above their capitals, so 0xE9 becomes 0xC9.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c > 0xFF)
        return (juce::juce_wchar) std::towupper((wint_t) c);
    return c;
}

juce::juce_wchar lowerChar(juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c > 0xFF)
        return (juce::juce_wchar) std::towlower((wint_t) c);
    return c;
}

bool startsNewToken(juce::juce_wchar previous, juce::juce_wchar c)
{
    // A run ends where the class of the previous character no longer holds: 4X12 splits into 4, X
    // and 12. A control character such as 0x01 has no class, so whatever follows it joins its
    // token.
    return (isLetterChar(previous) && ! isLetterChar(c)) || (isDigitChar(previous) && ! isDigitChar(c)) ||
           (isSpaceChar(previous) && ! isSpaceChar(c)) || (isPunctChar(previous) && ! isPunctChar(c));
}

bool equalsAscii(const Token& token, const char* word)
{
    const size_t n = std::strlen(word);
    if (token.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (token[i] != (juce::juce_wchar)(unsigned char) word[i])
            return false;
    return true;
}

bool equalsAsciiIgnoringCase(const Token& token, const char* word)
{
    const size_t n = std::strlen(word);
    if (token.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (upperChar(token[i]) != upperChar((juce::juce_wchar)(unsigned char) word[i]))
            return false;
    return true;
}

bool isDigitRun(const Token& token)
{
    // The first and last tokens have an empty neighbour, which must not pass for a number.
    if (token.empty())
        return false;
    for (auto c : token)
        if (! isDigitChar(c))
            return false;
    return true;
}

// Words that keep their spelling. The comparison is case-sensitive, so AC stays AC while ac
// becomes Ac.
const char* const titleCaseExceptions[] = {
    "AA", "AB",  "AC",  "ACB", "ADSR", "AES",  "AFS", "AQ",  "AT",   "AX",  "BAT",   "BB",  "BBD", "BE",  "BF",
    "BG", "BS",  "BQ",  "CA",  "CC",   "CCV",  "CE",  "CJ",  "CS",   "dB",  "DC",    "EC",  "ECC", "EF",  "EL",
    "EJ", "EV",  "QVS", "FB",  "FC",   "FF",   "FET", "FO",  "FRFR", "FT",  "FW",    "FX",  "GB",  "HBE", "HRM",
    "HV", "II",  "IIC", "III", "IV",   "JFET", "JJ",  "JM",  "JP",   "JS",  "JVM",   "KSM", "KT",  "LB",  "LED",
    "LD", "LFO", "LV",  "MA",  "ML",   "NR",   "OD",  "ODS", "OH",   "PC",  "PI",    "PR",  "PVH", "RCA", "RCB",
    "RI", "RMS", "RNR", "RV",  "RW",   "SDD",  "SE",  "SF",  "SLP",  "SM",  "SPDIF", "SS",  "SSB", "SV",  "TAF",
    "TB", "TV",  "TX",  "UK",  "UR",   "US",   "USA", "USB", "VI",   "VII", "VIII",  "IX",  "XTC"};
// Adding or removing a word means changing this count as well.
static_assert(sizeof(titleCaseExceptions) / sizeof(titleCaseExceptions[0]) == 103, "the unit's abbreviations");

bool isTitleCaseException(const Token& token)
{
    for (auto* word : titleCaseExceptions)
        if (equalsAscii(token, word))
            return true;
    return false;
}

Token tokenOf(const char* ascii)
{
    Token t;
    for (; *ascii != 0; ++ascii)
        t.push_back((juce::juce_wchar)(unsigned char) *ascii);
    return t;
}

// The first rule that fits wins, so the exceptions come before all recasing. previous is the
// neighbour as already rewritten, next is still in its original spelling, and either is empty at
// the ends of the text.
Token rewriteToken(const Token& token, const Token& previous, const Token& next)
{
    if (isTitleCaseException(token))
        return token;
    if (equalsAscii(token, "W") && equalsAscii(next, "/"))
        return tokenOf("w");
    // AMP'S becomes Amp's; the apostrophe has to be a token by itself.
    if (equalsAscii(previous, "'") && equalsAsciiIgnoringCase(token, "S"))
        return tokenOf("s");
    // An x between two numbers is a dimension, as in 4X12, which becomes 4x12.
    if (equalsAsciiIgnoringCase(token, "X") && isDigitRun(next) && isDigitRun(previous))
        return tokenOf("x");
    // Ordinals such as 1ST become 1st. Each suffix has two letters, so a matching token can be
    // indexed at 0 and 1.
    if (isDigitRun(previous))
        for (auto* suffix : {"ST", "ND", "RD", "TH", "US"})
            if (equalsAsciiIgnoringCase(token, suffix))
                return Token{lowerChar(token[0]), lowerChar(token[1])};
    if (equalsAscii(token, "DB"))
        return tokenOf("dB");
    // Mends a zero typed for the letter: STERE0 splits into STERE and 0, and the result reads
    // Stereo.
    if (equalsAscii(token, "0") && equalsAsciiIgnoringCase(previous, "stere"))
        return tokenOf("o");
    if (equalsAsciiIgnoringCase(token, "eigth"))
        return tokenOf("Eighth");
    if (equalsAsciiIgnoringCase(token, "quillet"))
        return tokenOf("Quillet");
    if (equalsAsciiIgnoringCase(token, "jmpre"))
        return tokenOf("JMPre");

    // Otherwise the first letter is made a capital and the later ones small. Characters that are
    // not letters are passed over and do not use up the capital.
    Token out = token;
    bool seenLetter = false;
    for (auto& c : out)
    {
        if (! isLetterChar(c))
            continue;
        c = seenLetter ? lowerChar(c) : upperChar(c);
        seenLetter = true;
    }
    return out;
}
} // namespace

void toTitleCase(juce::String& text)
{
    std::vector<Token> tokens;
    Token current;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The emptiness test comes first because back() needs at least one character.
        if (! current.empty() && startsNewToken(current.back(), c))
        {
            tokens.push_back(current);
            current.clear();
        }
        current.push_back(c);
    }
    if (! current.empty())
        tokens.push_back(current);

    const Token none;
    Token result;
    Token previous;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const Token& next = i + 1 < tokens.size() ? tokens[i + 1] : none;
        // Storing the rewritten token lets it serve as the left neighbour of the next one. BIG AMP
        // 4X12 comes out as Big Amp 4x12, with spaces kept as tokens of their own.
        previous = rewriteToken(tokens[i], previous, next);
        result += previous;
    }
    text = juce::String(juce::CharPointer_UTF32(result.c_str()));
}

bool isNumericText(const juce::String& text, bool allowSign, bool allowDecimal)
{
    if (text.isEmpty())
        return false;
    bool seenDot = false;
    bool first = true;
    // A sign passes only as the first character and a dot only once: with both flags set, -1.5 is
    // accepted while 1-5 and 1.2.3 are not. Spaces and exponents are refused.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); first = false)
    {
        const auto c = p.getAndAdvance();
        if (isDigitChar(c))
            continue;
        if (c == '.')
        {
            if (! allowDecimal || seenDot)
                return false;
            seenDot = true;
            continue;
        }
        if ((c == '+' || c == '-') && allowSign && first)
            continue;
        return false;
    }
    return true;
}

// Reads the number at the start of the text and ignores what follows it, so 2.5 kHz gives 2.5. The
// fallback is returned when there is no number, too many digits, or a value a double cannot hold.
double parseDecimal(const juce::String& text, double fallback)
{
    // Bounded before any conversion: the framework's own reader overflows an
    // int on a long exponent.
    constexpr size_t maxMantissaDigits = 64;
    constexpr size_t maxExponentDigits = 4;
    const auto s = text.trimStart().toStdString();
    const size_t n = s.size();
    size_t i = 0;
    auto skipDigits = [&s, n](size_t& at)
    {
        const size_t start = at;
        while (at < n && s[at] >= '0' && s[at] <= '9')
            ++at;
        return at - start;
    };
    const bool negative = i < n && s[i] == '-';
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t start = i;
    // Digits on both sides of the dot are added up, leading zeros included, so .5 and 5. are
    // numbers but a lone dot is not.
    size_t mantissa = skipDigits(i);
    if (i < n && s[i] == '.')
    {
        ++i;
        mantissa += skipDigits(i);
    }
    if (mantissa == 0 || mantissa > maxMantissaDigits)
        return fallback;
    size_t end = i;
    if (i < n && (s[i] == 'e' || s[i] == 'E'))
    {
        // The exponent is scanned with a separate cursor and joins the number only if it has
        // digits: 3e2 gives 300, while 3em gives 3.
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t exponent = skipDigits(j);
        if (exponent > maxExponentDigits)
            return fallback;
        if (exponent > 0)
            end = j;
    }
    // from_chars takes no '+' and ignores the locale.
    const std::string checked = (negative ? "-" : "") + s.substr(start, end - start);
    double value = 0.0;
    const auto result = std::from_chars(checked.data(), checked.data() + checked.size(), value);
    // An exponent can pass the digit limit and still be out of range, as in 1e999.
    if (result.ec != std::errc() || ! std::isfinite(value))
        return fallback;
    return value;
}

void appendNumberedNames(int32_t first, int32_t count, const juce::String& prefix, const juce::String& suffix,
                         juce::StringArray& out)
{
    if (count < 1)
        return;
    // The width comes from the count, not from the highest number: 12 names starting at 1 run from
    // 01 to 12, while 8 names starting at 95 run from 95 to 102 without padding.
    int digits = 1;
    for (int32_t rest = count; rest >= 10; rest /= 10)
        ++digits;
    for (int32_t i = 0; i < count; ++i)
        out.add(prefix + juce::String((juce::int64) first + i).paddedLeft('0', digits) + suffix);
}

int compareNamesNatural(const juce::String* a, const juce::String* b)
{
    // A null on either side compares as equal.
    if (a == nullptr || b == nullptr)
        return 0;
    // Digit runs compare by value, which puts Amp 2 before Amp 10.
    return a->compareNatural(*b);
}

bool makeTimeStampedFile(const juce::File& folder, const juce::String& name, const juce::String& extension,
                         bool addTimeStamp, juce::File& out, juce::Time now)
{
    if (name.isEmpty() && extension.isEmpty())
        return false;
    // A default-constructed folder would put the file at the file-system root.
    if (folder == juce::File())
        return false;

    // Year first and seconds last, so stamped names with the same beginning sort in order of time.
    const auto stamp = addTimeStamp ? now.formatted("_%Y%m%d_%H%M%S") : juce::String();
    // A leading tilde would make the framework read the name as a home folder.
    const auto base = juce::File::createLegalFileName(name).trimCharactersAtStart("~") + stamp;
    // Checked again because a name made up entirely of illegal characters or tildes is empty by
    // now.
    if (base.isEmpty() && extension.isEmpty())
        return false;
    // Picks a free name, adding a number in brackets if the plain one is taken, but creates no
    // file. On the false returns above, out is left untouched.
    out = folder.getNonexistentChildFile(base, extension, true);
    return true;
}
