/*
 * Checks raw XML bytes in one forward pass and only then hands them to the framework's parser. A
 * single position moves through the text: the main loop picks a handler by the character there,
 * and the handler either moves past what it accepts or records a problem, which ends the pass. A
 * stack of open element names matches end tags to start tags and also tells content inside the
 * root from content outside it. UTF-8 validity is settled before the loop, because the later steps
 * decode characters without checking them again.
 */
#include "model/XmlSafety.h"

#include "midi/Utf8Check.h"

#include <limits>
#include <string_view>
#include <vector>

namespace
{
// Works on a view of the caller's bytes and copies nothing, the names on the stack included, so
// the bytes must outlive the checker. Nesting is held in a vector and not in recursive calls, so
// deep input does not use up the call stack. One object serves one run: the position and the seen
// flags are not reset.
class XmlChecker
{
public:
    XmlChecker(const char* p, size_t n, int depthLimit) : text(p, n), maxDepth(depthLimit) {}

    bool run(juce::String& reason)
    {
        if (text.size() >= 3 && (uint8_t) text[0] == 0xEF && (uint8_t) text[1] == 0xBB && (uint8_t) text[2] == 0xBF)
            pos = 3;
        // The framework's strings end at a NUL, so text behind one would be checked here but not
        // parsed.
        if (memchr(text.data(), 0, text.size()) != nullptr)
            return fail(reason, "a NUL byte");
        if (const auto bad = firstInvalidUtf8(text.data(), text.size()); bad != text.size())
        {
            pos = bad;
            return fail(reason, "invalid or overlong UTF-8");
        }

        while (pos < text.size())
        {
            // Looking at single bytes is enough: in valid UTF-8 no byte of a multi-byte character
            // equals '<' or '&'.
            bool ok = text[pos] == '<' ? markup() : (text[pos] == '&' ? entity() : character());
            if (! ok)
                return fail(reason, problem);
        }
        // Input that holds only a byte-order mark, spaces or comments gets through the loop and is
        // refused here.
        if (! seenRoot)
            return fail(reason, "no root element");
        if (! open.empty())
            return fail(reason, "unclosed element <" + juce::String(std::string(open.back())) + ">");
        return true;
    }

private:
    bool fail(juce::String& reason, const juce::String& what)
    {
        reason = what + " at byte " + juce::String((juce::int64) pos);
        return false;
    }

    // Keeps the cause and returns false, so a handler can end with it or chain it behind ||; run()
    // adds the byte position.
    bool bad(const char* what)
    {
        problem = what;
        return false;
    }

    bool startsWith(std::string_view s) const { return text.substr(pos, s.size()) == s; }

    // Moves past the next occurrence of end; false when there is none.
    bool skipPast(std::string_view end)
    {
        const auto found = text.find(end, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + end.size();
        return true;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The framework's identifier characters: ASCII letters, digits and "_-:.",
    // nothing in U+0080..U+009F, and letters or digits above.
    static bool isNameChar(juce::juce_wchar c)
    {
        if (c < 0x80)
            return juce::CharacterFunctions::isLetterOrDigit((char) c) || c == '_' || c == '-' || c == '.' || c == ':';
        return c >= 0xA0 && juce::CharacterFunctions::isLetterOrDigit(c);
    }

    // The code point at pos and its length in bytes; the text is valid UTF-8.
    juce::juce_wchar peek(size_t& length) const
    {
        if (pos >= text.size())
        {
            // Length 0 marks the end of the text and stops the loop in name().
            length = 0;
            return 0;
        }
        // The lead byte gives the length, and 0x7F >> length keeps its payload bits. For C3 A9 the
        // length is 2, the mask 0x1F and the start value 3; the second byte adds 0x29, which gives
        // (3 << 6) | 0x29 = 0xE9.
        const auto lead = (uint8_t) text[pos];
        length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        juce::juce_wchar c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
            c = (c << 6) | ((uint8_t) text[pos + i] & 0x3F);
        return c;
    }
    void skipSpace()
    {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
    }
    // Returns an empty view and leaves pos alone when no name starts here. A digit, '-' or '.' may
    // stand inside a name but not begin it: "a2" is read whole, "2a" yields nothing.
    std::string_view name()
    {
        const size_t start = pos;
        size_t length = 0;
        const auto first = peek(length);
        if (isNameChar(first) && first != '-' && first != '.' && ! juce::CharacterFunctions::isDigit(first))
            for (auto c = first; length > 0 && isNameChar(c); c = peek(length))
                pos += length;
        return text.substr(start, pos - start);
    }

    bool character()
    {
        if (open.empty() && ! isSpace(text[pos]))
            return bad("text outside the root element");
        ++pos;
        return true;
    }

    // The root's own attributes are read before the root is on the stack, so inAttribute must lift
    // the test for an open element there.
    bool entity(bool inAttribute = false)
    {
        if (open.empty() && ! inAttribute)
            return bad("an entity outside the root element");
        const auto end = text.find(';', pos);
        // The longest accepted form, "&#x" with seven digits, has its ';' 10 bytes after the '&',
        // so the bound cuts off no valid entity.
        if (end == std::string_view::npos || end - pos > 12)
            return bad("an unterminated entity");
        const auto body = text.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos")
            return true;
        if (body.size() >= 2 && body[0] == '#')
        {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const auto digits = body.substr(hex ? 2 : 1);
            // At most seven digits keep the sum below within 32 bits: even hex FFFFFFF is only
            // 268435455.
            if (digits.empty() || digits.size() > 7)
                return bad("a malformed character reference");
            uint32_t value = 0;
            for (char c : digits)
            {
                const int d = juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar) c);
                if (d < 0 || (! hex && d > 9))
                    return bad("a malformed character reference");
                value = value * (hex ? 16u : 10u) + (uint32_t) d;
            }
            // The UTF-8 check cannot see these values, because "&#0;" or "&#xD800;" is plain ASCII
            // in the raw text.
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return bad("a character reference out of range");
            return true;
        }
        return bad("an unknown entity");
    }

    bool markup()
    {
        // The framework looks for the end of these after their opening, so
        // "<!-->" and "<?>" open them without closing them.
        if (startsWith("<!--"))
        {
            pos += 4;
            return skipPast("-->") || bad("an unterminated comment");
        }
        if (startsWith("<?"))
        {
            // seenRoot is set at the root's start tag, so instructions inside the root are refused
            // as well.
            if (seenRoot)
                return bad("a processing instruction after the root");
            pos += 2;
            return skipPast("?>") || bad("an unterminated processing instruction");
        }
        if (startsWith("<![CDATA["))
        {
            if (open.empty())
                return bad("CDATA outside the root element");
            pos += 9;
            return skipPast("]]>") || bad("unterminated CDATA");
        }
        // Tested after comments and CDATA, which begin with the same two characters.
        if (startsWith("<!"))
        {
            // One document type, before the root and before anything but
            // comments and processing instructions, as the framework reads it.
            // No internal subset (entities defined there would expand into
            // markup) and no '<' (the framework counts them to find its end).
            if (seenRoot || seenDeclaration || ! startsWith("<!DOCTYPE"))
                return bad("a declaration the framework cannot read");
            const auto close = text.find('>', pos);
            if (close == std::string_view::npos)
                return bad("an unterminated declaration");
            const auto body = text.substr(pos + 2, close - pos - 2);
            if (body.find('[') != std::string_view::npos || body.find('<') != std::string_view::npos)
                return bad("a declaration with an internal subset");
            pos = close + 1;
            seenDeclaration = true;
            return true;
        }
        if (startsWith("</"))
        {
            pos += 2;
            const auto n = name();
            skipSpace();
            if (pos >= text.size() || text[pos] != '>')
                return bad("a malformed end tag");
            ++pos;
            // Elements must close in reverse order: in "<a><b></a>" the top of the stack is b, so
            // the end tag is refused. The empty name of "</>" matches nothing, since startTag()
            // puts no empty name on the stack.
            if (open.empty() || open.back() != n)
                return bad("an end tag that matches no open element");
            open.pop_back();
            return true;
        }
        return startTag();
    }

    bool startTag()
    {
        // The stack is empty again once the root has closed, so a further start tag would open a
        // second root.
        if (seenRoot && open.empty())
            return bad("a second root element");
        ++pos;
        const auto n = name();
        if (n.empty())
            return bad("a '<' that starts no tag");
        seenRoot = true;
        for (;;)
        {
            // Remembered to tell whether any space was passed: in a="1"b="2" the position still
            // stands on b after skipSpace(), and the tag is refused.
            const size_t before = pos;
            skipSpace();
            if (pos >= text.size())
                return bad("an unterminated tag");
            if (text[pos] == '>')
            {
                ++pos;
                // Tested before the push, so maxDepth elements may be open at once: with 64, the
                // 64th level is accepted and the 65th refused.
                if ((int) open.size() >= maxDepth)
                    return bad("elements nested too deeply");
                open.push_back(n);
                return true;
            }
            if (startsWith("/>"))
            {
                // An empty element stands one level below the open ones too.
                pos += 2;
                if ((int) open.size() >= maxDepth)
                    return bad("elements nested too deeply");
                return true;
            }
            if (pos == before)
                return bad("attributes without space between them");
            if (name().empty())
                return bad("a malformed attribute");
            skipSpace();
            if (pos >= text.size() || text[pos] != '=')
                return bad("an attribute without a value");
            ++pos;
            skipSpace();
            if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
                return bad("an unquoted attribute value");
            // Only the same quote character ends the value; the other kind may stand inside it.
            const char quote = text[pos++];
            while (pos < text.size() && text[pos] != quote)
            {
                if (text[pos] == '<')
                    return bad("a '<' inside an attribute value");
                if (text[pos] == '&')
                {
                    // entity() has already recorded the problem, so it is not overwritten here.
                    if (! entity(true))
                        return false;
                }
                else
                {
                    ++pos;
                }
            }
            if (pos >= text.size())
                return bad("an unterminated attribute value");
            ++pos;
        }
    }

    std::string_view text;
    size_t pos = 0;
    int maxDepth;
    bool seenRoot = false;
    bool seenDeclaration = false;
    std::vector<std::string_view> open;
    const char* problem = "";
};
} // namespace

bool isWellFormedXml(const void* data, size_t size, int maxDepth, juce::String& reason)
{
    reason = {};
    if (data == nullptr || size == 0)
    {
        reason = "an empty document";
        return false;
    }
    XmlChecker checker(static_cast<const char*>(data), size, maxDepth);
    return checker.run(reason);
}

std::unique_ptr<juce::XmlElement> parseCheckedXml(const void* data, size_t size, int maxDepth, juce::String& reason)
{
    // fromUTF8 below takes the length as an int, so a larger size must be refused before the cast.
    if (size > (size_t) std::numeric_limits<int>::max())
    {
        reason = "a document too large";
        return nullptr;
    }
    if (! isWellFormedXml(data, size, maxDepth, reason))
        return nullptr;
    auto* p = static_cast<const char*>(data);
    // The checker skipped the mark only for itself; it has to be dropped again here, or it would
    // stand in front of the markup.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(p))
    {
        p += 3;
        size -= 3;
    }
    auto root = juce::parseXML(juce::String::fromUTF8(p, (int) size));
    if (root == nullptr)
        reason = "XML the framework's parser refuses";
    return root;
}
