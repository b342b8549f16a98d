#include "utils/decryption.h"

#include "utils/build_config.h"
#include "utils/spread_work.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace {

constexpr int kIterations = 1000;
constexpr int kBlock = 16;

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

QByteArray iv() {
    static const QByteArray bytes = build_config::cipherIv();
    return bytes;
}

// Runs AES-128-CBC with PKCS#7 padding in one direction; false when the padding does not verify.
bool runCipher(bool encrypting, QByteArrayView in, const ContentKey& key, QByteArray& out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw std::runtime_error("cannot create a cipher context");
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv().constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.bytes().data(), ivBytes,
                          encrypting ? 1 : 0) != 1)
        throw std::runtime_error("cannot initialise the cipher");
    out.resize(in.size() + kBlock);
    int written = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) != 1)
        return false;
    total = written;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total,
                           &written) != 1)
        return false;
    total += written;
    out.resize(total);
    return true;
}

// The value of each Base64 character of the standard alphabet; 0xFF for every other byte.
constexpr std::array<std::uint8_t, 256> kBase64Values = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        values[std::uint8_t(alphabet[i])] = i;
    return values;
}();

// Decodes groups whole groups of four characters from in to out (three bytes each); the high bit
// of the result is set when a character is outside the alphabet.
std::uint32_t decodeGroups(const std::uint8_t* in, qsizetype groups, std::uint8_t* out) {
    std::uint32_t invalid = 0;
    for (qsizetype g = 0; g < groups; ++g, in += 4, out += 3) {
        const std::uint32_t a = kBase64Values[in[0]];
        const std::uint32_t b = kBase64Values[in[1]];
        const std::uint32_t c = kBase64Values[in[2]];
        const std::uint32_t d = kBase64Values[in[3]];
        invalid |= a | b | c | d;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = std::uint8_t(v >> 16);
        out[1] = std::uint8_t(v >> 8);
        out[2] = std::uint8_t(v);
    }
    return invalid;
}

// The last group of a padded text, two or three characters of data (padding 2 or 1), into out;
// bits left over after the last whole byte are ignored. The high bit of the result is set when a
// character is outside the alphabet. Reads the group before it writes.
std::uint32_t decodePaddedGroup(const std::uint8_t* g, int padding, std::uint8_t* out) {
    const std::uint32_t a = kBase64Values[g[0]];
    const std::uint32_t b = kBase64Values[g[1]];
    const std::uint32_t c = padding == 1 ? kBase64Values[g[2]] : 0;
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
    out[0] = std::uint8_t(v >> 16);
    if (padding == 1)
        out[1] = std::uint8_t(v >> 8);
    return a | b | c;
}

// How many "=" end a padded text of n characters (a multiple of four, more than none).
int paddingOf(const std::uint8_t* in, qsizetype n) {
    return in[n - 1] != '=' ? 0 : in[n - 2] != '=' ? 1 : 2;
}

// Decodes a padded text of n characters (a multiple of four, more than none) in order; out may
// be where the text is, or lie before it. The high bit of the result is set when a character is
// outside the alphabet.
std::uint32_t decodeInOrder(const std::uint8_t* in, qsizetype n, int padding, std::uint8_t* out) {
    const qsizetype groups = (padding ? n - 4 : n) / 4;
    std::uint32_t invalid = decodeGroups(in, groups, out);
    if (padding)
        invalid |= decodePaddedGroup(in + n - 4, padding, out + groups * 3);
    return invalid;
}

// The refusals of a stored text, in the order they are checked.
DecryptError wrongLength() {
    return DecryptError("the text is not valid Base64 (wrong length or padding)");
}
DecryptError notBase64() {
    return DecryptError("the text is not valid Base64");
}
DecryptError notWholeBlocks() {
    return DecryptError("the ciphertext length is not a multiple of 16 bytes");
}
DecryptError refused() {
    return DecryptError("the padding does not verify (wrong key or damaged data)");
}

// Text this long is decoded and decrypted in parts on the threads that are free (a regulation
// of thousands of articles; the library's usual files are far smaller).
constexpr qsizetype kSpreadBytes = 4 * 1024 * 1024;
// One part: 1 MiB of Base64 text (whole groups), 768 KiB of ciphertext (whole blocks).
constexpr qsizetype kGroupsPerPart = 256 * 1024;
constexpr qsizetype kCipherPerPart = 768 * 1024;

// Decrypts size bytes (whole blocks) of AES-128-CBC ciphertext that follow ivBytes into out,
// which has room for size + kBlock bytes or is in itself (each block is decrypted over itself);
// the last part of a text verifies and strips its
// padding. The length written, or -1 when the padding does not verify.
qsizetype decryptPart(const unsigned char* in, qsizetype size, const unsigned char* ivBytes,
                      bool last, const ContentKey& key, unsigned char* out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.bytes().data(), ivBytes) != 1)
        return -1;
    if (!last)
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), out, &written, in, int(size)) != 1)
        return -1;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &tail) != 1)
        return -1;
    return qsizetype(written) + tail;
}

} // namespace

ContentKey ContentKey::derive(const QByteArray& passPhrase, const QByteArray& salt) {
    ContentKey k;
    if (PKCS5_PBKDF2_HMAC(passPhrase.constData(), int(passPhrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), kIterations, EVP_sha1(), int(k.key_.size()),
                          k.key_.data()) != 1)
        throw std::runtime_error("key derivation failed");
    return k;
}

ContentKey ContentKey::forPassPhrase(const QString& passPhrase) {
    static QMutex mutex;
    static QHash<QString, ContentKey> cache;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(passPhrase);
        if (it != cache.constEnd())
            return *it;
    }
    const ContentKey k = derive(createUint8ListFromString(passPhrase), build_config::cipherSalt());
    QMutexLocker lock(&mutex);
    cache.insert(passPhrase, k);
    return k;
}

QByteArray createUint8ListFromString(const QString& text) {
    return text.toUtf8();
}

QString encrypt(const QString& plainText, const QString& passPhrase) {
    const QByteArray cipher = decryption::encryptBytes(createUint8ListFromString(plainText),
                                                       ContentKey::forPassPhrase(passPhrase));
    return QString::fromLatin1(cipher.toBase64());
}

QString decrypt(const QString& cipherText, const QString& passPhrase) {
    const ContentKey key = ContentKey::forPassPhrase(passPhrase);
    return decryption::decodeUtf8Strict(decryption::decryptBase64(cipherText.toUtf8(), key));
}

namespace decryption {

QByteArray encryptBytes(const QByteArray& plain, const ContentKey& key) {
    QByteArray out;
    if (!runCipher(true, plain, key, out))
        throw std::runtime_error("encryption failed");
    return out;
}

std::optional<QByteArray> decodeBase64(QByteArrayView base64) {
    QByteArray out;
    if (!decodeBase64Into(base64, out))
        return std::nullopt;
    return out;
}

bool decodeBase64Into(QByteArrayView base64, QByteArray& out) {
    const qsizetype n = base64.size();
    if (n % 4 != 0)
        return false;
    out.resize(0);
    if (n == 0)
        return true;
    const auto* in = reinterpret_cast<const std::uint8_t*>(base64.data());
    // "=" only as the last one or two characters; anywhere else it is not in the alphabet.
    const int padding = paddingOf(in, n);
    out.resize(n / 4 * 3 - padding);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    if (n < kSpreadBytes || !spread_work::allowed())
        return !(decodeInOrder(in, n, padding, o) & 0x80);
    // Whole groups of four characters in parts, the last one too when it has no padding; a
    // character outside the alphabet sets the high bit of invalid.
    const qsizetype groups = (padding ? n - 4 : n) / 4;
    std::atomic<std::uint32_t> invalid = 0;
    spread_work::run(int((groups + kGroupsPerPart - 1) / kGroupsPerPart), [&](int part) {
        const qsizetype first = qsizetype(part) * kGroupsPerPart;
        const qsizetype count = std::min(kGroupsPerPart, groups - first);
        invalid |= decodeGroups(in + first * 4, count, o + first * 3);
    });
    if (padding)
        invalid |= decodePaddedGroup(in + n - 4, padding, o + groups * 3);
    return !(invalid.load() & 0x80);
}

QByteArray decryptBase64(const QByteArray& base64, const ContentKey& key) {
    QByteArray cipher;
    QByteArray plain;
    decryptBase64Into(base64, key, cipher, plain);
    return plain;
}

void decryptBase64Into(QByteArrayView base64, const ContentKey& key, QByteArray& cipher,
                       QByteArray& plain) {
    // Padded Base64 only: its length is a multiple of four.
    if (base64.size() % 4 != 0)
        throw wrongLength();
    if (!decodeBase64Into(base64, cipher))
        throw notBase64();
    if (cipher.isEmpty() || cipher.size() % kBlock != 0)
        throw notWholeBlocks();
    const qsizetype size = cipher.size();
    if (size < kSpreadBytes || !spread_work::allowed()) {
        if (!runCipher(false, cipher, key, plain))
            throw refused();
        return;
    }
    // CBC decrypts each block from it and the block before: parts decrypt at once, each from
    // the last block of the part before (the first from the text's IV), the last one with the
    // padding.
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
    const auto* firstIv = reinterpret_cast<const unsigned char*>(iv().constData());
    plain.resize(size + kBlock);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const int parts = int((size + kCipherPerPart - 1) / kCipherPerPart);
    std::atomic<bool> failed = false;
    std::atomic<qsizetype> lastLength = 0;
    spread_work::run(parts, [&](int part) {
        const qsizetype begin = qsizetype(part) * kCipherPerPart;
        const qsizetype length = std::min(kCipherPerPart, size - begin);
        const bool last = part == parts - 1;
        const qsizetype written = decryptPart(
            in + begin, length, begin == 0 ? firstIv : in + begin - kBlock, last, key, out + begin);
        if (written < 0 || (!last && written != length))
            failed = true;
        else if (last)
            lastLength = written;
    });
    if (failed)
        throw refused();
    plain.resize(qsizetype(parts - 1) * kCipherPerPart + lastLength);
}

bool decryptBase64InPlace(QByteArray& buffer, qsizetype begin, qsizetype size,
                          const ContentKey& key) {
    // A text that is decoded and decrypted in parts on several threads needs buffers apart.
    if (size >= kSpreadBytes && spread_work::allowed())
        return false;
    if (size % 4 != 0)
        throw wrongLength();
    // Each group of four characters is read before its three bytes are written, and the bytes
    // of a group never reach past the start of the next: decoding can write over the text from
    // the buffer's start. The cipher, too, decrypts each block over itself.
    auto* out = reinterpret_cast<std::uint8_t*>(buffer.data());
    const std::uint8_t* in = out + begin;
    const int padding = size > 0 ? paddingOf(in, size) : 0;
    if (size > 0 && (decodeInOrder(in, size, padding, out) & 0x80))
        throw notBase64();
    const qsizetype length = size / 4 * 3 - padding;
    if (length == 0 || length % kBlock != 0)
        throw notWholeBlocks();
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv().constData());
    const qsizetype written = decryptPart(out, length, ivBytes, true, key, out);
    if (written < 0)
        throw refused();
    buffer.resize(written);
    return true;
}

QString decodeUtf8Strict(const QByteArray& bytes) {
    // A sequence cut off at the end is malformed too; a decoder alone would keep it waiting for
    // more bytes and return the text without it.
    if (!bytes.isValidUtf8())
        throw DecryptError("the decrypted data is not valid UTF-8");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace decryption
