#include "app/QVSAutoUpdateDownloadThread.h"

#include "midi/TextUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr size_t headerBytes = 12;
// The most limb products a decipher may cost: about a second in a sanitizer
// build, far above what a real key's public half costs on a full head.
constexpr double maxKeyCost = 4.0e7;

uint32_t bigEndian32(const uint8_t* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// Whole numbers for the key's arithmetic: 32-bit limbs, lowest first, no
// zero limb on top. The framework's numbers divide bit by bit, which made a
// key within the bounds take minutes; these divide limb by limb.
using Limbs = std::vector<uint32_t>;

void dropZeros(Limbs& a)
{
    while (! a.empty() && a.back() == 0)
        a.pop_back();
}

Limbs limbsOf(const juce::BigInteger& b)
{
    Limbs out((size_t) (b.getHighestBit() / 32 + 1));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = b.getBitRangeAsInt((int) i * 32, 32);
    dropZeros(out);
    return out;
}

int highestBitOf(const Limbs& a)
{
    return a.empty() ? -1 : (int) (a.size() - 1) * 32 + 31 - __builtin_clz(a.back());
}

void multiply(const Limbs& a, const Limbs& b, Limbs& out)
{
    out.assign(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
    {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j)
        {
            const uint64_t t = (uint64_t) a[i] * b[j] + out[i + j] + carry;
            out[i + j] = (uint32_t) t;
            carry = t >> 32;
        }
        out[i + b.size()] = (uint32_t) carry;
    }
    dropZeros(out);
}

// quotient and remainder of u by v (not zero), by long division on limbs
// (the classic algorithm: each quotient limb estimated from the top two
// limbs of a normalised divisor, corrected at most twice).
struct Divider
{
    void divide(const Limbs& u, const Limbs& v, Limbs* quotient, Limbs& remainder)
    {
        const size_t n = v.size(), m = u.size();
        if (m < n)
        {
            if (quotient != nullptr)
                quotient->clear();
            remainder = u;
            return;
        }
        if (quotient != nullptr)
            quotient->assign(m - n + 1, 0);
        if (n == 1)
        {
            uint64_t rest = 0;
            for (size_t j = m; j-- > 0;)
            {
                const uint64_t current = (rest << 32) | u[j];
                if (quotient != nullptr)
                    (*quotient)[j] = (uint32_t) (current / v[0]);
                rest = current % v[0];
            }
            remainder.assign(1, (uint32_t) rest);
            dropZeros(remainder);
            if (quotient != nullptr)
                dropZeros(*quotient);
            return;
        }
        const int shift = __builtin_clz(v[n - 1]);
        const auto shifted = [shift](uint32_t high, uint32_t low)
        { return (uint32_t) ((((uint64_t) high << 32) | low) >> (32 - shift)); };
        vn.resize(n);
        for (size_t i = n; i-- > 1;)
            vn[i] = shifted(v[i], v[i - 1]);
        vn[0] = v[0] << shift;
        un.resize(m + 1);
        un[m] = shifted(0, u[m - 1]);
        for (size_t i = m; i-- > 1;)
            un[i] = shifted(u[i], u[i - 1]);
        un[0] = u[0] << shift;

        for (size_t j = m - n + 1; j-- > 0;)
        {
            const uint64_t top = ((uint64_t) un[j + n] << 32) | un[j + n - 1];
            uint64_t qhat = top / vn[n - 1];
            uint64_t rhat = top % vn[n - 1];
            while (qhat > 0xFFFFFFFFu || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2]))
            {
                --qhat;
                rhat += vn[n - 1];
                if (rhat > 0xFFFFFFFFu)
                    break;
            }
            // un[j..j+n] -= qhat * vn
            uint64_t carry = 0, borrow = 0;
            for (size_t i = 0; i < n; ++i)
            {
                const uint64_t product = qhat * vn[i] + carry;
                carry = product >> 32;
                const uint64_t low = (uint32_t) product;
                const uint64_t before = un[i + j];
                un[i + j] = (uint32_t) (before - low - borrow);
                borrow = before < low + borrow ? 1 : 0;
            }
            const uint64_t before = un[j + n];
            un[j + n] = (uint32_t) (before - carry - borrow);
            const bool negative = before < carry + borrow;
            if (negative)
            {
                // One too many: add the divisor back.
                --qhat;
                uint64_t sum = 0;
                for (size_t i = 0; i < n; ++i)
                {
                    sum += (uint64_t) un[i + j] + vn[i];
                    un[i + j] = (uint32_t) sum;
                    sum >>= 32;
                }
                un[j + n] = (uint32_t) (un[j + n] + sum);
            }
            if (quotient != nullptr)
                (*quotient)[j] = (uint32_t) qhat;
        }
        remainder.resize(n);
        for (size_t i = 0; i + 1 < n; ++i)
            remainder[i] = shift == 0 ? un[i] : (uint32_t) ((((uint64_t) un[i + 1] << 32) | un[i]) >> shift);
        remainder[n - 1] = un[n - 1] >> shift;
        dropZeros(remainder);
        if (quotient != nullptr)
            dropZeros(*quotient);
    }

    Limbs un, vn;
};

// The framework's RSA step (digit by digit in base modulus, each digit raised
// to the exponent), done here so that a stop is heard between multiplications.
bool applyKey(const juce::BigInteger& exponentNumber, const juce::BigInteger& modulusNumber, Limbs& value,
              const std::function<bool()>& stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    const auto modulus = limbsOf(modulusNumber);
    const int exponentTop = exponentNumber.getHighestBit();
    Divider divider;
    Limbs result, quotient, digit, power, product, next;
    while (! value.empty())
    {
        if (stopped())
            return false;
        divider.divide(value, modulus, &quotient, digit);
        value.swap(quotient);
        power.assign(1, 1);
        for (int bit = exponentTop; bit >= 0; --bit)
        {
            if (stopped())
                return false;
            multiply(power, power, product);
            divider.divide(product, modulus, nullptr, power);
            if (exponentNumber[bit])
            {
                multiply(power, digit, product);
                divider.divide(product, modulus, nullptr, power);
            }
        }
        // result = result * modulus + power
        multiply(result, modulus, next);
        next.resize(std::max(next.size(), power.size()) + 1, 0);
        uint64_t sum = 0;
        for (size_t i = 0; i < next.size(); ++i)
        {
            sum += (uint64_t) next[i] + (i < power.size() ? power[i] : 0);
            next[i] = (uint32_t) sum;
            sum >>= 32;
        }
        dropZeros(next);
        result.swap(next);
    }
    value.swap(result);
    return true;
}

// About how many limb products applying a key costs: each digit of the head
// is raised to the exponent, a squaring and perhaps a product per bit, each
// reduced by a long division, and is divided off the head.
double keyCost(int headBits, int exponentBits, int exponentOnes, int modulusBits)
{
    const double limbs = (modulusBits + 31) / 32, headLimbs = (headBits + 31) / 32;
    const double digits = std::ceil((double) headBits / std::max(1, modulusBits - 1)) + 1;
    const double perProduct = 2 * limbs * limbs + 40;
    return digits * ((exponentBits + exponentOnes) * perProduct + 3 * headLimbs * limbs + 40);
}

// The bits of the number parseString reads from text in base 16: it takes
// every hexadecimal digit in turn and passes over anything else, so leading
// zeros add nothing. Counting stops once it is past limit, so a text of any
// length costs one pass and no arithmetic.
int hexBitsUpTo(const juce::String& text, int limit)
{
    int bits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && bits <= limit; ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(*p);
        if (digit < 0)
            continue;
        if (bits > 0)
            bits += 4;
        else if (digit > 0)
            bits = digit >= 8 ? 4 : digit >= 4 ? 3 : digit >= 2 ? 2 : 1;
    }
    return bits;
}

bool isPlainSuffix(const juce::String& extension)
{
    return extension.length() >= 2 && extension.startsWithChar('.') &&
           extension.substring(1).containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

// What the thread works on; it holds a share of this, so it outlives the
// object that started it when a read hangs.
struct QVSAutoUpdateDownloadThread::Work
{
    Work(const WebServer& server, const juce::String& url, const juce::String& destination, bool isEncrypted,
         const juce::String& key, const juce::String& sha256)
        : connection(server), installerUrl(url), destinationPath(destination), encrypted(isEncrypted), keyText(key),
          expectedSha256(sha256.toLowerCase()), maxBytes(server.getMaxInstallerBytes())
    {
    }

    bool stopping() const { return cancelRequested.load(); }

    bool download(juce::MemoryBlock& data)
    {
        if (! connection.open(installerUrl))
            return false;
        const auto total = connection.getTotalLength();
        if (total > maxBytes)
            return false;
        char buffer[readSize];
        if (total < 0)
        {
            // Nothing to measure against: the bar shows full from the start.
            progress.store(1.0);
            for (;;)
            {
                if (stopping())
                    return false;
                const int n = connection.read(buffer, readSize);
                if (onRead && n > 0)
                    onRead(n);
                if (n <= 0)
                    break;
                if ((juce::int64) data.getSize() + n > maxBytes)
                    return false;
                data.append(buffer, (size_t) n);
            }
            return ! connection.endedWithError();
        }
        juce::int64 received = 0;
        while (received < total)
        {
            if (stopping())
                return false;
            const int wanted = (int) juce::jmin((juce::int64) readSize, total - received);
            const int n = connection.read(buffer, wanted);
            if (onRead)
                onRead(n);
            if (n <= 0)
                return false;
            data.append(buffer, (size_t) n);
            received += n;
            progress.store((double) received / (double) total);
        }
        return true;
    }

    int fetchAndSave()
    {
        juce::MemoryBlock data;
        const bool complete = download(data);
        if (! complete || stopping())
            return stopping() ? outcomeCancelled : outcomeError;
        juce::String refusal;
        if (encrypted && ! decipherInstaller(
                             keyText, data, [this] { return stopping(); }, &refusal))
        {
            decipherFailed = ! stopping();
            const juce::ScopedLock sl(errorLock);
            decipherRefusal = refusal;
            return outcomeCancelled;
        }
        if (stopping())
            return outcomeCancelled;
        const bool hasDigest = expectedSha256.isNotEmpty();
        // The framework hashes an empty block through a null pointer.
        const auto digest = data.isEmpty() ? juce::SHA256(juce::CharPointer_UTF8("")) : juce::SHA256(data);
        if (hasDigest && digest.toHexString().removeCharacters(" ").toLowerCase() != expectedSha256)
            return outcomeDigestMismatch;
        // A download its owner gave up on while the bytes were checked is not saved.
        if (stopping())
            return outcomeCancelled;
        juce::String error;
        saveDataToFile(error, destinationPath, data);
        if (error.isNotEmpty())
        {
            const juce::ScopedLock sl(errorLock);
            writeError = error;
            return outcomeNotSaved;
        }
        verified = hasDigest;
        return outcomeDone;
    }

    void run()
    {
        outcome = fetchAndSave();
        running = false;
        ended.signal();
    }

    WebConnection connection;
    const juce::String installerUrl;
    const juce::String destinationPath;
    const bool encrypted;
    const juce::String keyText;
    const juce::String expectedSha256;
    const juce::int64 maxBytes;
    std::function<void(int)> onRead;

    std::atomic<double> progress{0.0};
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> running{false};
    std::atomic<int> outcome{outcomeNotSaved};
    std::atomic<bool> decipherFailed{false};
    std::atomic<bool> verified{false};
    juce::WaitableEvent ended{true};
    mutable juce::CriticalSection errorLock;
    juce::String writeError;
    juce::String decipherRefusal;
};

QVSAutoUpdateDownloadThread::QVSAutoUpdateDownloadThread(const WebServer& server, const juce::String& url,
                                                         const juce::String& destination, bool isEncrypted,
                                                         const juce::String& key, const juce::String& sha256)
    : destinationPath(destination), work(std::make_shared<Work>(server, url, destination, isEncrypted, key, sha256))
{
    // Not started yet counts as ended.
    work->ended.signal();
}

QVSAutoUpdateDownloadThread::~QVSAutoUpdateDownloadThread()
{
    requestCancel();
    work->ended.wait(stopWaitMs);
}

bool QVSAutoUpdateDownloadThread::startThread()
{
    if (work->running.load())
        return true;
    work->onRead = onRead;
    work->running = true;
    work->ended.reset();
    if (juce::Thread::launch([shared = work] { shared->run(); }))
        return true;
    work->outcome = outcomeError;
    work->running = false;
    work->ended.signal();
    return false;
}

bool QVSAutoUpdateDownloadThread::isThreadRunning() const
{
    return work->running.load();
}

bool QVSAutoUpdateDownloadThread::waitForThreadToExit(int timeoutMs) const
{
    return work->ended.wait(timeoutMs);
}

void QVSAutoUpdateDownloadThread::requestCancel()
{
    work->cancelRequested = true;
    work->connection.cancel();
}

bool QVSAutoUpdateDownloadThread::isCancelRequested() const
{
    return work->cancelRequested.load();
}

double QVSAutoUpdateDownloadThread::getProgress() const
{
    return work->progress.load();
}

int QVSAutoUpdateDownloadThread::getOutcome() const
{
    return work->outcome.load();
}

bool QVSAutoUpdateDownloadThread::didDecipherFail() const
{
    return work->decipherFailed.load();
}

bool QVSAutoUpdateDownloadThread::isVerified() const
{
    return work->verified.load();
}

juce::String QVSAutoUpdateDownloadThread::getWriteError() const
{
    const juce::ScopedLock sl(work->errorLock);
    return work->writeError;
}

juce::String QVSAutoUpdateDownloadThread::getDecipherRefusal() const
{
    const juce::ScopedLock sl(work->errorLock);
    return work->decipherRefusal;
}

bool QVSAutoUpdateDownloadThread::decipherInstaller(const juce::String& keyText, juce::MemoryBlock& data,
                                                    const std::function<bool()>& stop, juce::String* refusal)
{
    // Sizes in 64 bits: a head length near 4 GiB must not wrap past the end.
    const auto size = (uint64_t) data.getSize();
    if (size < headerBytes)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    if (bigEndian32(bytes) != 1)
        return false;
    const uint64_t headLength = bigEndian32(bytes + 4);
    if (size - headerBytes < headLength)
        return false;
    const uint8_t* head = bytes + headerBytes;
    uint32_t check = 0;
    for (uint64_t i = 0; i + 1 < headLength; i += 2)
        check ^= (uint32_t) head[i] | ((uint32_t) head[i + 1] << 8);
    if (check != bigEndian32(bytes + 8))
        return false;

    if (! keyText.containsChar(','))
        return false;
    const auto exponentText = keyText.upToFirstOccurrenceOf(",", false, false);
    const auto modulusText = keyText.fromFirstOccurrenceOf(",", false, false);
    // Parsing and the modulo both grow with the key's length faster than
    // linearly; a key longer than any real one is refused before either runs.
    if (hexBitsUpTo(exponentText, maxKeyBits) > maxKeyBits || hexBitsUpTo(modulusText, maxKeyBits) > maxKeyBits)
    {
        if (refusal != nullptr)
            *refusal = "The update key in the settings is longer than " + juce::String(maxKeyBits) +
                       " bits, which no real key is, so it was not used.";
        return false;
    }
    // The decipher divides by the modulus until nothing is left: a modulus
    // below 2 would loop for ever.
    juce::BigInteger exponent, modulus;
    exponent.parseString(exponentText, 16);
    modulus.parseString(modulusText, 16);
    if (modulus.isNegative() || modulus.getHighestBit() < 1 || exponent.isNegative() || exponent.isZero())
        return false;
    // Heads are a key's block; one far longer is no installer of ours, and
    // its digits would each cost a division of the whole head.
    if (headLength > (uint64_t) maxHeadBytes)
        return false;
    Limbs value(((size_t) headLength + 3) / 4, 0);
    for (size_t i = 0; i < (size_t) headLength; ++i)
        value[i / 4] |= (uint32_t) head[i] << (8 * (i % 4));
    dropZeros(value);
    if (value.empty())
        return false;
    // Within the bounds a key can still ask for minutes of arithmetic (a
    // long exponent under a long modulus, or many digits under a short one);
    // no real key does, and none is left to run that long.
    if (keyCost(highestBitOf(value) + 1, exponent.getHighestBit() + 1, exponent.countNumberOfSetBits(),
                modulus.getHighestBit() + 1) > maxKeyCost)
    {
        if (refusal != nullptr)
            *refusal = "The update key in the settings would take too long to apply to this installer, so it was not "
                       "used.";
        return false;
    }
    if (! applyKey(exponent, modulus, value, stop))
        return false;

    const auto highest = highestBitOf(value);
    juce::MemoryBlock out((size_t) ((highest + 8) / 8));
    for (size_t i = 0; i < out.getSize(); ++i)
        static_cast<uint8_t*>(out.getData())[i] = (uint8_t) (value[i / 4] >> (8 * (i % 4)));
    out.append(bytes + headerBytes + headLength, (size_t) (size - headerBytes - headLength));
    data = std::move(out);
    return true;
}

juce::File QVSAutoUpdateDownloadThread::storedFolder(const juce::String& stored)
{
    if (stored.isEmpty())
        return {};
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(stored);
    return folder.isDirectory() ? folder : juce::File();
}

bool QVSAutoUpdateDownloadThread::destinationFor(const juce::File& folder, const juce::String& installerUrl,
                                                 const juce::String& extension, juce::File& out)
{
    auto path = installerUrl;
    // Only the path names the file: no query, no fragment.
    if (const int schemeEnd = path.indexOf("://"); schemeEnd >= 0)
    {
        const int pathStart = path.indexOfChar(schemeEnd + 3, '/');
        path = pathStart < 0 ? juce::String() : path.substring(pathStart);
    }
    path = path.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    while (path.endsWithChar('/'))
        path = path.dropLastCharacters(1);
    const auto element = path.fromLastOccurrenceOf("/", false, false);
    // Tildes go as the file is made; what is left must still be a visible name.
    const auto name = juce::File::createLegalFileName(element).trimCharactersAtStart("~");
    if (name.isEmpty() || name.startsWithChar('.') || folder == juce::File() || ! folder.isDirectory())
        return false;
    return makeTimeStampedFile(folder, name, isPlainSuffix(extension) ? extension : juce::String(".pkg"), false, out);
}
