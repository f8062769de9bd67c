// The update check's readers of outside data: the feed, the installer's
// header and name, and the rule of which addresses may be fetched.

#include "UpdateRig.h"

namespace
{
// Hands over the bytes of the UTF-8 text and their number, not the number of characters, and reads
// with the default platform keys.
bool read(const juce::String& xml, UpdateFeed& feed)
{
    return readUpdateFeed(xml.toRawUTF8(), xml.getNumBytesAsUTF8(), UpdatePlatformKeys(), feed);
}

// Passes a scheme and a port on to the base constructor, for an http server on a port of its own.
// The limits 1000 and 1024 play no part, since the test fetches nothing from it.
struct TestServer : WebServer
{
    TestServer(const char* scheme, const char* host, int port) : WebServer(scheme, host, port, 1000, 1024) {}
};
} // namespace

// Leading spaces are skipped and the number ends at the first character that is no digit, so "10x"
// is 10. A missing attribute reads as 0, but one without digits makes the whole feed invalid.
// 4294967295 is the largest 32-bit value; one more is refused instead of wrapping round to 0.
TEST(UpdateFeed, VersionNumbersAreDigitsOnlyAndASignOrNoDigitsMakeTheFeedInvalid)
{
    struct Row
    {
        const char* attributes;
        bool valid;
        UpdateVersion version;
    };
    const Row rows[] = {
        {R"(major="1" minor="7" revision="3")", true, {1, 7, 3}},
        {R"(major="  2" minor="10x" revision="0")", true, {2, 10, 0}},
        {R"(major="1" minor="7")", true, {1, 7, 0}}, // a missing number reads as 0
        {R"(major="4294967295" minor="0" revision="0")", true, {4294967295u, 0, 0}},
        {R"(major="-1" minor="0" revision="0")", false, {}},
        {R"(major="+2" minor="0" revision="0")", false, {}},
        {R"(major="1" minor="" revision="0")", false, {}},
        {R"(major="1" minor="seven" revision="0")", false, {}},
        {R"(major="4294967296" minor="0" revision="0")", false, {}},
    };
    for (const auto& row : rows)
    {
        UpdateFeed feed;
        const bool valid = read(juce::String("<rss><VERSION ") + row.attributes + "/></rss>", feed);
        EXPECT_EQ(valid, row.valid) << row.attributes;
        if (! valid)
            continue;
        EXPECT_EQ(feed.version.major, row.version.major) << row.attributes;
        EXPECT_EQ(feed.version.minor, row.version.minor) << row.attributes;
        EXPECT_EQ(feed.version.revision, row.version.revision) << row.attributes;
    }
}

TEST(UpdateFeed, FlagsAddressesAndDigestAreReadUnderTheLinuxKeysOnly)
{
    struct Row
    {
        const char* xml;
        // encryptedGiven tells an explicit "no" from an attribute that is missing or empty, where
        // encrypted alone would be false both times. Absent parts do not make the feed invalid:
        // the read succeeds and the texts stay empty.
        bool encryptedGiven, encrypted, compatible, endOfLife;
        const char* url;
        const char* extension;
        const char* sha;
    };
    // 64 characters in mixed case, the length of a SHA-256 digest in hex. It has to come out in
    // lower case, while the "abc" in the rows is too short and reads as no digest at all.
    const juce::String sha(juce::String::repeatedString("Ab", 32));
    const juce::String shaXml = "<URL linux=\"https://h/i.bin\" linuxSha256=\"" + sha + "\"/>";
    const juce::String digest = sha.toLowerCase();
    const Row rows[] = {
        {R"(<r><VERSION encrypted="Yes" compatibility=" t" eol="1"/></r>)", true, true, true, true, "", "", ""},
        {R"(<r><VERSION encrypted="no" compatibility="false" eol="n"/></r>)", true, false, false, false, "", "", ""},
        {R"(<r><VERSION encrypted=""/></r>)", false, false, false, false, "", "", ""},
        {R"(<r><VERSION/></r>)", false, false, false, false, "", "", ""},
        // The address must be a child of VERSION.
        {R"(<r><VERSION/><URL linux="https://h/i.bin"/></r>)", false, false, false, false, "", "", ""},
        // Other systems' installers are never taken.
        {R"(<r><VERSION><URL mac="https://h/a.pkg" macExtension=".pkg" win="https://h/a.exe"/></VERSION></r>)", false,
         false, false, false, "", "", ""},
        {R"(<r><VERSION><URL linux=" https://h/i.bin " linuxExtension=".run"/></VERSION></r>)", false, false, false,
         false, "https://h/i.bin", ".run", ""},
        {R"(<r><VERSION><URL linux="https://h/i" linuxSha256="abc"/></VERSION></r>)", false, false, false, false,
         "https://h/i", "", ""},
    };
    for (const auto& row : rows)
    {
        UpdateFeed feed;
        ASSERT_TRUE(read(row.xml, feed)) << row.xml;
        EXPECT_EQ(feed.encryptedGiven, row.encryptedGiven) << row.xml;
        EXPECT_EQ(feed.encrypted, row.encrypted) << row.xml;
        EXPECT_EQ(feed.compatible, row.compatible) << row.xml;
        EXPECT_EQ(feed.endOfLife, row.endOfLife) << row.xml;
        EXPECT_EQ(feed.downloadUrl, row.url) << row.xml;
        EXPECT_EQ(feed.installerExtension, row.extension) << row.xml;
        EXPECT_EQ(feed.installerSha256, row.sha) << row.xml;
    }
    UpdateFeed feed;
    ASSERT_TRUE(read("<r><VERSION>" + shaXml + "</VERSION></r>", feed));
    EXPECT_EQ(feed.installerSha256, digest);
}

TEST(UpdateFeed, BytesThatAreNotAWellFormedFeedAreRefused)
{
    const char* cases[] = {"", "not xml", "<r><VERSION major=\"1\"></r>", "<r>\xff\xfe</r>", "<a/><b/>"};
    for (const char* text : cases)
    {
        UpdateFeed feed;
        EXPECT_FALSE(readUpdateFeed(text, strlen(text), UpdatePlatformKeys(), feed)) << text;
    }
    // Well formed and with a VERSION, so its size is the one reason to refuse it: 300000 elements
    // of 4 bytes make 1.2 million bytes.
    juce::String big = "<r><VERSION major=\"2\"/>" + juce::String::repeatedString("<x/>", 300000) + "</r>";
    UpdateFeed feed;
    EXPECT_FALSE(read(big, feed)) << "larger than the cap";
}

// An overlong '<' once passed the XML check as text: the parser then looped
// on a processing instruction or nested past the stack.
TEST(UpdateFeed, AFeedWithOverlongMarkupIsRefusedAtOnce)
{
    // An overlong form spells a character in more bytes than it needs, such as C0 BC for '<',
    // which UTF-8 forbids. A byte check that lets it through sees text where a decoder sees
    // markup.
    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("fuzz/regressions/update_feed");
    for (auto* name : {"overlong_lt_processing_instruction", "overlong_lt_nesting"})
    {
        juce::MemoryBlock bytes;
        // ASSERT, since a sample that failed to load would leave an empty block, which is refused
        // as well, and the test would pass without having tried it.
        ASSERT_TRUE(folder.getChildFile(name).loadFileAsData(bytes)) << name;
        UpdateFeed feed;
        EXPECT_FALSE(readUpdateFeed(bytes.getData(), bytes.getSize(), UpdatePlatformKeys(), feed)) << name;
    }
}

// As texts 1.10.0 would sort before 1.7.2. The first number that differs decides, so 0.99.99 is
// older than 1.7.2, and an equal version is not newer.
TEST(UpdateVersion, NumbersAreComparedNotTexts)
{
    const UpdateVersion current{1, 7, 2};
    EXPECT_TRUE((UpdateVersion{1, 10, 0}).isNewerThan(current));
    EXPECT_TRUE((UpdateVersion{1, 7, 3}).isNewerThan(current));
    EXPECT_TRUE((UpdateVersion{2, 0, 0}).isNewerThan(current));
    EXPECT_FALSE((UpdateVersion{1, 7, 2}).isNewerThan(current));
    EXPECT_FALSE((UpdateVersion{1, 6, 9}).isNewerThan(current));
    EXPECT_FALSE((UpdateVersion{0, 99, 99}).isNewerThan(current));
    EXPECT_EQ(current.toString(), "1.7.2");
}

TEST(WebServer, OnlyHttpsAddressesOnTheConfiguredHostAreAdmitted)
{
    const auto server = WebServer::secure("updates.example.test");
    struct Row
    {
        const char* address;
        bool admitted;
    };
    // The host is compared without regard to case, the scheme exactly, and :443 is the same as no
    // port, while a colon with nothing after it is refused. What stands before an @ is user
    // information, so in the row ending in @evil.test/a the host is evil.test. A backslash before
    // the @ is refused too, as programs disagree on whether it ends the host.
    const Row rows[] = {
        {"https://updates.example.test/rss/feed.xml", true},
        {"https://UPDATES.example.test:443/a", true},
        {"https://updates.example.test", true},
        {"http://updates.example.test/a", false},
        {"HTTPS://updates.example.test/a", false},
        {"https://updates.example.test:8443/a", false},
        {"https://updates.example.test.evil.test/a", false},
        {"https://evil.test/updates.example.test/a", false},
        {"https://updates.example.test@evil.test/a", false},
        {"https://evil.test\\@updates.example.test/a", false},
        {"file:///etc/passwd", false},
        {"ftp://updates.example.test/a", false},
        {"https://updates.example.test:/a", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(server.admits(row.address), row.admitted) << row.address;

    // A setting cannot smuggle a scheme, port or path in as the host.
    for (const char* host : {"", "http://x.test", "x.test:80", "x.test/a", "a b"})
        EXPECT_FALSE(WebServer::secure(host).admits("https://x.test/a")) << host;
    EXPECT_EQ(server.addressOf("/rss/x"), "https://updates.example.test/rss/x");
    // A reserved .invalid name means "not set": it admits nothing, so nothing is looked up.
    EXPECT_FALSE(WebServer::secure("updates.kr5-edit.invalid").admits("https://updates.kr5-edit.invalid/a"));

    const TestServer loopback("http", "127.0.0.1", 8080);
    EXPECT_TRUE(loopback.admits("http://127.0.0.1:8080/a"));
    EXPECT_FALSE(loopback.admits("http://127.0.0.1:8081/a"));
    EXPECT_FALSE(loopback.admits("http://127.0.0.1/a"));
    EXPECT_EQ(loopback.addressOf("/a"), "http://127.0.0.1:8080/a");
}

// Follows a host from the settings through currentUpdateServer to the feed's address, then to
// admits and, for a host that cannot be used, to a fetch that must fail without touching the
// network.
TEST(UpdateAddress, TheFeedIsNamedOnTheSettingsHostAndAReservedHostIsRefusedBeforeAnyLookup)
{
    const juce::String path = "/rss/tpkwzlbaxqvsoe/KR5-Edit/kr5-edit.xml";
    UpdateRig rig;
    struct Row
    {
        const char* setting;
        const char* address; // empty: no address can be built
        bool usable;
    };
    // The name is put in lower case. Reserved is a host whose last label is invalid, with or
    // without a closing dot, so a.invalid.example.test is an ordinary name. A setting with a
    // scheme in it is no host, and isUsable is false for it as well.
    const Row rows[] = {
        {"updates.kr5-edit.invalid", "https://updates.kr5-edit.invalid", false},
        {"Updates.Example.Test", "https://updates.example.test", true},
        {"invalid", "https://invalid", false},
        {"a.invalid.", "https://a.invalid.", false},
        {"a.invalid.example.test", "https://a.invalid.example.test", true},
        {"http://x.test", "", false},
    };
    for (const auto& row : rows)
    {
        const auto server = currentUpdateServer(row.setting);
        QVSAutoUpdate::Options o;
        const QVSAutoUpdate update(&rig.skin, server, o);
        juce::String address;
        ASSERT_TRUE(update.getUpdateURL(address)) << row.setting;
        if (*row.address != 0)
        {
            EXPECT_EQ(address, row.address + path) << row.setting;
        }
        EXPECT_EQ(server.isUsable(), row.usable) << row.setting;
        EXPECT_EQ(server.admits(address), row.usable) << row.setting;
        if (row.usable)
            continue;

        // The client says why and asks nothing of the network.
        WebConnection connection(server);
        const auto t0 = juce::Time::getMillisecondCounter();
        const auto reply = connection.fetch(address, maxFeedBytes);
        // So short a time is a sign that no name was looked up, which could take far longer.
        // Status 0 below means that no server answered.
        EXPECT_LT(juce::Time::getMillisecondCounter() - t0, 100u) << row.setting;
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.status, 0);
        EXPECT_TRUE(reply.failure.startsWith("No server is set")) << reply.failure;
        // The row with a scheme has no host to name, so the sentence on reserved names is asked
        // for just where the address contains .invalid.
        if (server.addressOf("/").contains(".invalid"))
        {
            EXPECT_TRUE(reply.failure.contains("is a reserved name, so it is never looked up")) << reply.failure;
        }
    }
}

TEST(InstallerDestination, TheLastElementAsALegalNameBesideAnythingThatExists)
{
    TempFolder tmp;
    const auto folder = tmp.get();
    struct Row
    {
        const char* url;
        const char* extension;
        const char* name; // empty: refused
    };
    // The query and fragment go first, so the slashes in ?x=/../../evil do not count and the name
    // is kr5. Characters that are not allowed are dropped: a:b*c becomes abc. An extension without
    // its leading dot, or with characters such as / or ; in it, is replaced by .pkg, as is an
    // empty one. A name that comes out empty or starts with a dot is refused.
    const Row rows[] = {
        {"https://h/files/setup/", "", "setup.pkg"},
        {"https://h/files/kr5-edit-1.8.0", ".run", "kr5-edit-1.8.0.run"},
        {"https://h/files/kr5?x=/../../evil#frag", ".deb", "kr5.deb"},
        {"https://h/files/kr5", "/../../x", "kr5.pkg"},
        {"https://h/files/kr5", ".sh;rm", "kr5.pkg"},
        {"https://h/files/kr5", "run", "kr5.pkg"},
        {"https://h/files/a:b*c", ".run", "abc.run"},
        {"https://h/files/.hidden", ".run", ""},
        {"https://h/files/~", ".run", ""},        // no name once the tilde goes
        {"https://h/files/~.hidden", ".run", ""}, // hidden once the tilde goes
        {"https://h/files/~setup", ".run", "setup.run"},
        {"https://h/files/..", ".run", ""},
        {"https://h/", ".run", ""},
        {"https://h", ".run", ""},
    };
    for (const auto& row : rows)
    {
        juce::File out;
        const bool made = QVSAutoUpdateDownloadThread::destinationFor(folder, row.url, row.extension, out);
        EXPECT_EQ(made, juce::String(row.name).isNotEmpty()) << row.url;
        if (made)
        {
            EXPECT_EQ(out.getParentDirectory(), folder) << row.url;
            EXPECT_EQ(out.getFileName(), row.name) << row.url;
        }
    }

    // Neither a file nor a folder of that name is ever written over.
    ASSERT_TRUE(folder.getChildFile("setup.pkg").replaceWithText("kept"));
    ASSERT_TRUE(folder.getChildFile("setup(2).pkg").createDirectory());
    juce::File out;
    ASSERT_TRUE(QVSAutoUpdateDownloadThread::destinationFor(folder, "https://h/setup", "", out));
    // setup.pkg is taken by a file and setup(2).pkg by a folder, so the count goes on to 3. It
    // stands before the extension, which keeps the file's type.
    EXPECT_EQ(out.getFileName(), "setup(3).pkg");
    EXPECT_FALSE(QVSAutoUpdateDownloadThread::destinationFor(folder.getChildFile("none"), "https://h/setup", "", out));
}

TEST(DecipherInstaller, AHeadEncipheredWithTheKeyComesBackAndEveryMalformedFormFails)
{
    // A key pair made here: the installer's head was "enciphered" with the
    // private half, the program deciphers with the public one.
    juce::RSAKey publicKey, privateKey;
    // 128 bits are quick to make and still more than the 14 bytes, or 112 bits, of the head below,
    // so the head stays under the modulus and is a single digit.
    juce::RSAKey::createKeyPair(publicKey, privateKey, 128, nullptr, 0);

    const juce::MemoryBlock plainHead(juce::String("#!/bin/sh head").toRawUTF8(), 14);
    juce::BigInteger value;
    value.loadFromMemoryBlock(plainHead);
    ASSERT_TRUE(privateKey.applyToValue(value));
    const auto head = value.toMemoryBlock();
    const juce::MemoryBlock rest(juce::String("the rest in plain").toRawUTF8(), 17);

    auto good = enciphered(head, rest);
    ASSERT_TRUE(QVSAutoUpdateDownloadThread::decipherInstaller(publicKey.toString(), good));
    juce::MemoryBlock expected(plainHead);
    expected.append(rest.getData(), rest.getSize());
    EXPECT_EQ(good, expected);

    struct Row
    {
        const char* what;
        juce::MemoryBlock data;
        juce::String key;
    };
    // The default arguments of enciphered give a valid header, and a row spoils one part of it, of
    // the head or of the key. One byte more of head than there is data tests the length check at
    // its edge. Near 4 GiB a 32-bit sum would wrap: 0xFFFFFFF8 + 8 is 0. Nothing can be divided by
    // a modulus of 0, and dividing by 1 never makes a value smaller.
    const Row rows[] = {
        {"shorter than the header", juce::MemoryBlock(11, true), publicKey.toString()},
        {"wrong version", enciphered(head, rest, 2), publicKey.toString()},
        {"check value off by one bit", enciphered(head, rest, 1, 0x100), publicKey.toString()},
        {"shorter than the head", enciphered(head, {}, 1, 0, (juce::int64) head.getSize() + 1), publicKey.toString()},
        {"head length near 4 GiB", enciphered(head, rest, 1, 0, 0xFFFFFFF8), publicKey.toString()},
        {"no key", enciphered(head, rest), {}},
        {"a key without a comma", enciphered(head, rest), "10001"},
        {"a modulus of 1", enciphered(head, rest), "10001,1"},
        {"a modulus of 0", enciphered(head, rest), "10001,0"},
        {"a modulus that is no number", enciphered(head, rest), "10001,:"},
        {"a negative modulus", enciphered(head, rest), "10001,-b"},
        {"an empty head", enciphered({}, rest), publicKey.toString()},
        {"a head longer than any installer's",
         enciphered(bytesOfSize(QVSAutoUpdateDownloadThread::maxHeadBytes + 1), rest), publicKey.toString()},
        {"a zero exponent", enciphered(head, rest), "0" + publicKey.toString().fromFirstOccurrenceOf(",", true, false)},
    };
    for (const auto& row : rows)
    {
        auto data = row.data;
        EXPECT_FALSE(QVSAutoUpdateDownloadThread::decipherInstaller(row.key, data)) << row.what;
        EXPECT_EQ(data, row.data) << row.what << ": left as it was";
    }
}

TEST(DecipherInstaller, TheKeyIsAppliedAsTheFrameworkAppliesItToHeadsOfAnyLengthUpToTheBound)
{
    juce::Random random(5);
    for (const int bits : {32, 64, 128})
    {
        juce::RSAKey publicKey, privateKey;
        juce::RSAKey::createKeyPair(publicKey, privateKey, bits, nullptr, 0);
        juce::BigInteger modulus;
        modulus.parseString(publicKey.toString().fromFirstOccurrenceOf(",", false, false), 16);
        // getHighestBit counts from 0: a highest bit of 127 gives 127 / 8 + 1 = 16 bytes.
        const int modulusBytes = modulus.getHighestBit() / 8 + 1;
        // Heads below the modulus, as long as it but above it (two digits),
        // many digits long, and as long as the bound.
        for (const int length : {1, modulusBytes - 1, modulusBytes, 5 * modulusBytes + 3, 200})
        {
            juce::MemoryBlock head((size_t) length);
            for (int i = 0; i < length; ++i)
                static_cast<uint8_t*>(head.getData())[i] = (uint8_t) random.nextInt(256);
            // BigInteger reads the block lowest byte first, so this byte is the highest. With its
            // top bit set the number really is length bytes long; a 0 here would make it shorter.
            static_cast<uint8_t*>(head.getData())[length - 1] |= 0x80;
            const juce::MemoryBlock rest("rest", 4);
            juce::BigInteger value;
            value.loadFromMemoryBlock(head);
            ASSERT_TRUE(publicKey.applyToValue(value));
            const auto whole = value.toMemoryBlock();
            // Cut to the bytes the number needs: (7 + 8) / 8 is 1 for a highest bit of 7, and (8 +
            // 8) / 8 is 2 for one of 8.
            juce::MemoryBlock expected(whole.getData(),
                                       juce::jmin(whole.getSize(), (size_t) ((value.getHighestBit() + 8) / 8)));
            expected.append(rest.getData(), rest.getSize());

            auto data = enciphered(head, rest);
            ASSERT_TRUE(QVSAutoUpdateDownloadThread::decipherInstaller(publicKey.toString(), data)) << bits;
            EXPECT_EQ(data, expected) << bits << " bits, head of " << length;
        }
    }
}

TEST(DecipherInstaller, TheWorkedExampleOfAThreeByteHeadUnderASmallKeyDeciphers)
{
    // Key 3,21: each base-33 digit of the head is cubed modulo 33.
    const uint8_t headBytes[] = {0x01, 0x02, 0x03};
    const juce::MemoryBlock head(headBytes, sizeof(headBytes));
    juce::BigInteger value;
    value.loadFromMemoryBlock(head);
    // The text is hex: exponent 3 and modulus 0x21, which is 33.
    juce::RSAKey key("3,21");
    ASSERT_TRUE(key.applyToValue(value));
    const auto whole = value.toMemoryBlock();
    juce::MemoryBlock expected(whole.getData(), (size_t) ((value.getHighestBit() + 8) / 8));
    expected.append("tail", 4);

    // By hand as well: the head reads 0x030201, whose digits in base 33,
    // lowest first, are 12, 0, 16, 5; each is cubed modulo 33 and they are
    // gathered from the first, so they come out in the reverse order.
    juce::BigInteger left(0x030201), byHand;
    juce::Array<int> digits;
    while (! left.isZero())
    {
        juce::BigInteger digit;
        // Leaves the quotient in left and the remainder in digit. 0x030201 is 197121 = 5973 * 33 +
        // 12, hence the first digit of 12.
        left.divideBy(juce::BigInteger(33), digit);
        digits.add(digit.toInteger());
    }
    ASSERT_EQ(digits, juce::Array<int>({12, 0, 16, 5}));
    // The cubes modulo 33 are 12, 0, 4 and 26, as 16 * 16 * 16 = 4096 = 124 * 33 + 4. Gathered
    // they give 431402, or 0x6952A, which is stored lowest byte first as 2A 95 06.
    for (const int d : digits)
        byHand = byHand * juce::BigInteger(33) + juce::BigInteger(d * d * d % 33);
    ASSERT_EQ(byHand, value);

    auto data = enciphered(head, juce::MemoryBlock("tail", 4));
    ASSERT_TRUE(QVSAutoUpdateDownloadThread::decipherInstaller("3,21", data));
    EXPECT_EQ(data, expected);
}

TEST(DecipherInstaller, AKeyOverFourThousandNinetySixBitsIsRefusedAtOnceWithAWord)
{
    const uint8_t headBytes[] = {0x01, 0x02, 0x03};
    const auto data = enciphered(juce::MemoryBlock(headBytes, sizeof(headBytes)), juce::MemoryBlock("tail", 4));
    // A number of that many digits, the first one given and the rest f. The first digit sets the
    // exact length: "1" adds one bit and "8" four, so hex(1025) has 1 + 1024 * 4 = 4097 bits and
    // hex(1024, "8") has 4 + 1023 * 4 = 4096.
    const auto hex = [](int digits, const char* first = "1")
    { return first + juce::String::repeatedString("f", digits - 1); };
    struct Row
    {
        const char* what;
        juce::String key;
        bool refused;
    };
    // The length is counted from the highest set bit, not from the text: 200000 zeros before 21
    // still make 33.
    const Row rows[] = {
        {"a modulus of 200,000 hex digits", "3," + hex(200000), true},
        {"an exponent of 200,000 hex digits", hex(200000) + ",21", true},
        {"a 16,000-bit modulus", "10001," + hex(4000), true},
        {"a modulus of 4,097 bits", "3," + hex(1025), true},
        {"4,096 bits is a key", "3," + hex(1024, "8"), false},
        {"leading zeros add nothing", "3," + juce::String::repeatedString("0", 200000) + "21", false},
    };
    for (const auto& row : rows)
    {
        auto copy = data;
        juce::String refusal;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const bool deciphered = QVSAutoUpdateDownloadThread::decipherInstaller(row.key, copy, {}, &refusal);
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT(ms, 1000.0) << row.what;
        EXPECT_EQ(refusal.contains("longer than 4096 bits"), row.refused) << row.what << ": " << refusal;
        if (row.refused)
        {
            EXPECT_FALSE(deciphered) << row.what;
            EXPECT_EQ(copy, data) << row.what;
        }
    }
}

// The work grows with the bits of the exponent, the size of the modulus and the number of digits
// in the head, and a key is refused when the three together are too much. No modulus or exponent
// in these rows is over 4096 bits by itself.
TEST(DecipherInstaller, EveryKeyAndHeadWithinTheBoundsIsDecipheredOrRefusedWithAWordWithinSeconds)
{
    const auto hex = [](int digits, const char* first = "f")
    { return first + juce::String::repeatedString("f", digits - 1); };
    // An odd modulus of 4,096 bits, as a real key's is.
    const auto modulus4096 = "c" + juce::String::repeatedString("5a", 511) + "b";
    // 0x10001 is 65537: 17 bits with two of them set, so raising to it takes few multiplications,
    // even under the longest modulus.
    const juce::String publicExponent = "10001";
    struct Row
    {
        const char* what;
        juce::String key;
        int headBytes;
        bool deciphered; // else refused with a word
    };
    // A 300-bit exponent passes with 60 bytes of head and is refused with a full one. A small
    // modulus is no cheaper: a base-3 digit carries less than 1.6 bits, so each byte of the head
    // makes about five digits, and even the exponent 3 is refused for a full head.
    const Row rows[] = {
        {"a public exponent under a 4,096-bit modulus, one block", publicExponent + "," + modulus4096, 512, true},
        {"a public exponent under a 4,096-bit modulus, a full head", publicExponent + "," + modulus4096,
         QVSAutoUpdateDownloadThread::maxHeadBytes, true},
        {"a public exponent under a 2,048-bit modulus, a full head", publicExponent + "," + hex(512, "d"),
         QVSAutoUpdateDownloadThread::maxHeadBytes, true},
        {"a two-byte head under a 4,096-bit exponent and modulus", hex(1024) + "," + modulus4096, 2, false},
        {"a full head under a 4,096-bit exponent and modulus", hex(1024) + "," + modulus4096,
         QVSAutoUpdateDownloadThread::maxHeadBytes, false},
        {"a full head under a modulus of 3", "3,3", QVSAutoUpdateDownloadThread::maxHeadBytes, false},
        {"a full head under a modulus of 3 and a 4,096-bit exponent", hex(1024) + ",3",
         QVSAutoUpdateDownloadThread::maxHeadBytes, false},
        {"a full head under a 64-bit modulus and a 4,096-bit exponent", hex(1024) + "," + hex(16),
         QVSAutoUpdateDownloadThread::maxHeadBytes, false},
        {"a 300-bit exponent under a 4,096-bit modulus, a short head", hex(75) + "," + modulus4096, 60, true},
        {"a 300-bit exponent under a 4,096-bit modulus, a full head", hex(75) + "," + modulus4096,
         QVSAutoUpdateDownloadThread::maxHeadBytes, false},
        {"a full head under a 1,024-bit modulus and exponent", hex(256) + "," + hex(256),
         QVSAutoUpdateDownloadThread::maxHeadBytes, false},
    };
    // Generous for a sanitizer build on a busy machine; the work is meant to
    // take a second at most there. A stop at the bound keeps a slow run short.
    constexpr double boundMs = 6000;
    for (const auto& row : rows)
    {
        auto head = bytesOfSize(row.headBytes, 3);
        // The highest byte, as the number is read lowest byte first. 0xB7 is below the 0xC5 that
        // modulus4096 starts with, so a head of 512 bytes is smaller than that modulus and makes
        // one block.
        static_cast<uint8_t*>(head.getData())[row.headBytes - 1] = 0xB7;
        const auto data = enciphered(head, juce::MemoryBlock("tail", 4));
        auto copy = data;
        juce::String refusal;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The third argument is asked during the work and stops it by returning true. A run
        // stopped this way has used up boundMs, so it fails the check on time even in a row that
        // expects a refusal.
        const bool deciphered = QVSAutoUpdateDownloadThread::decipherInstaller(
            row.key, copy, [start] { return juce::Time::getMillisecondCounterHiRes() - start > boundMs; }, &refusal);
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT(ms, boundMs) << row.what;
        EXPECT_EQ(deciphered, row.deciphered) << row.what << ": " << refusal;
        if (! row.deciphered)
        {
            EXPECT_TRUE(refusal.startsWith("The update key in the settings")) << row.what << ": " << refusal;
            EXPECT_EQ(copy, data) << row.what;
        }
    }
}
