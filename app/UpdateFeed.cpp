/*
 * Turns the bytes of an update feed into an UpdateFeed. readUpdateFeed() checks the size, parses
 * the XML, then looks for each known child of the root on its own, so a missing element just
 * leaves its has-flag false. Version numbers are strict and a bad one rejects the whole feed,
 * while flags and digests fall back to false or empty.
 */
#include "app/UpdateFeed.h"

#include "model/XmlSafety.h"

bool UpdateVersion::isNewerThan(const UpdateVersion& other) const
{
    // A lower field counts only when the ones above it are equal: 2.0.0 is newer than 1.9.9.
    if (major != other.major)
        return major > other.major;
    if (minor != other.minor)
        return minor > other.minor;
    return revision > other.revision;
}

juce::String UpdateVersion::toString() const
{
    return juce::String(major) + "." + juce::String(minor) + "." + juce::String(revision);
}

bool readFeedNumber(const juce::XmlElement& element, const char* attribute, uint32_t& out)
{
    out = 0;
    if (! element.hasAttribute(attribute))
        return true;
    auto p = element.getStringAttribute(attribute).getCharPointer().findEndOfWhitespace();
    uint64_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    {
        value = value * 10 + (uint64_t) (*p - '0');
        // Tested after every digit, so value is at most 4294967295 before the next multiplication
        // and the 64-bit sum cannot wrap. 4294967296 is refused.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    // "-1" stops at its sign with no digits and fails; "12b" reads as 12.
    if (digits == 0)
        return false;
    out = (uint32_t) value;
    return true;
}

bool readFeedFlag(const juce::String& text)
{
    // Blank or empty text yields the terminating zero, which matches none of these and reads as
    // false.
    const auto c = *text.getCharPointer().findEndOfWhitespace();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

namespace
{
bool readVersion(const juce::XmlElement& e, UpdateVersion& v)
{
    return readFeedNumber(e, "major", v.major) && readFeedNumber(e, "minor", v.minor) &&
           readFeedNumber(e, "revision", v.revision);
}

juce::String sha256Of(const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    // A malformed digest comes back empty, so callers cannot tell it from a missing one.
    return t.length() == 64 && t.containsOnly("0123456789abcdef") ? t : juce::String();
}
} // namespace

bool readUpdateFeed(const void* data, size_t size, const UpdatePlatformKeys& keys, UpdateFeed& out)
{
    // Clears what an earlier feed left. A later failure can still leave some fields filled, so out
    // is meaningful only when the result is true.
    out = UpdateFeed();
    if (data == nullptr || size == 0 || (juce::int64) size > maxFeedBytes)
        return false;
    juce::String reason;
    const auto root = parseCheckedXml(data, size, defaultMaxXmlDepth, reason);
    if (root == nullptr)
        return false;

    if (const auto* v = root->getChildByName("VERSION"))
    {
        out.hasVersion = true;
        if (! readVersion(*v, out.version))
            return false;
        out.compatible = readFeedFlag(v->getStringAttribute("compatibility"));
        out.endOfLife = readFeedFlag(v->getStringAttribute("eol"));
        const auto encrypted = v->getStringAttribute("encrypted");
        // An absent attribute leaves encryptedGiven false, which keeps "not stated" apart from a
        // stated "no".
        if (encrypted.isNotEmpty())
        {
            out.encryptedGiven = true;
            out.encrypted = readFeedFlag(encrypted);
        }
        if (const auto* url = v->getChildByName("URL"))
        {
            out.downloadUrl = url->getStringAttribute(keys.url).trim();
            out.installerExtension = url->getStringAttribute(keys.extension).trim();
            out.installerSha256 = sha256Of(url->getStringAttribute(keys.sha256));
        }
    }
    if (const auto* notes = root->getChildByName("RELEASENOTES"))
    {
        out.hasReleaseNotes = true;
        out.releaseNotesUrl = notes->getStringAttribute("url").trim();
    }
    if (const auto* notes = root->getChildByName("EOLNOTES"))
    {
        out.hasEolNotes = true;
        out.eolNotesUrl = notes->getStringAttribute("url").trim();
    }
    if (const auto* firmware = root->getChildByName("FIRMWARE"))
    {
        out.hasFirmware = true;
        // This fails the feed even when the VERSION element was read without trouble.
        if (! readVersion(*firmware, out.firmware))
            return false;
    }
    return true;
}
