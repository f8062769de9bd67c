#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct UpdateVersion
{
    uint32_t major = 0, minor = 0, revision = 0;

    // Numbers, not texts: 1.10.0 is newer than 1.7.2.
    bool isNewerThan(const UpdateVersion& other) const;
    // "1.7.2": plain decimals.
    juce::String toString() const;
};

// What the update feed says, read with the outside-bytes rules. Everything
// here comes from the network: the installer address is only a text until
// the update server admits it.
struct UpdateFeed
{
    bool hasVersion = false;
    UpdateVersion version;
    bool compatible = false;
    bool endOfLife = false;
    // Changed only when the attribute is present and not empty.
    bool encryptedGiven = false;
    bool encrypted = false;
    juce::String downloadUrl;
    juce::String installerExtension;
    // 64 lower-case hex digits, or empty when the feed gives no usable digest.
    juce::String installerSha256;
    bool hasReleaseNotes = false;
    juce::String releaseNotesUrl;
    bool hasEolNotes = false;
    juce::String eolNotesUrl;
    bool hasFirmware = false;
    UpdateVersion firmware;
};

// The platform keys of this system's installer.
struct UpdatePlatformKeys
{
    juce::String url{"linux"}, extension{"linuxExtension"}, sha256{"linuxSha256"};
};

// Reads a feed. False when the bytes are not well-formed XML, have no root,
// or a version number is present but not plain digits (a sign, no digits, or
// more than 32 bits): such a feed offers nothing.
bool readUpdateFeed(const void* data, size_t size, const UpdatePlatformKeys& keys, UpdateFeed& out);

// A feed number: blanks skipped, then decimal digits up to the first other
// character. False for a sign, no digits or an overflow; a missing attribute
// reads as 0 and true.
bool readFeedNumber(const juce::XmlElement& element, const char* attribute, uint32_t& out);

// True when the first non-blank character is 1, t, T, y or Y.
bool readFeedFlag(const juce::String& text);

// Feed and notes texts are small; anything larger is not ours.
constexpr juce::int64 maxFeedBytes = 1024 * 1024;
