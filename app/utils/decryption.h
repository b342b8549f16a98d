#pragma once

#include "utils/failure_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

// The content cipher of stored regulation files: AES-128-CBC with PKCS#7 padding under a key
// derived by PBKDF2-HMAC-SHA1 (1,000 iterations, 16 bytes) from the pass phrase and the build's
// salt, with the build's IV; the file holds the ciphertext as one line of Base64.

// A text that cannot be decrypted: not Base64, a length that is not a multiple of 16 bytes,
// padding that does not verify, or a result that is not UTF-8.
class DecryptError : public UserFailure {
public:
    explicit DecryptError(const std::string& what)
        : UserFailure(what, failure_text::undecryptable()) {}
};

// The AES-128 key of a pass phrase. Derived once per pass phrase and kept in memory, so reading
// a folder of many files costs one derivation.
class ContentKey {
public:
    static ContentKey forPassPhrase(const QString& passPhrase);
    // The derivation itself, without the cache.
    static ContentKey derive(const QByteArray& passPhrase, const QByteArray& salt);

    const std::array<unsigned char, 16>& bytes() const { return key_; }

private:
    std::array<unsigned char, 16> key_{};
};

// The UTF-8 encoding of text.
QByteArray createUint8ListFromString(const QString& text);

// Base64 text of the encryption of plainText's UTF-8 bytes. Never fails.
QString encrypt(const QString& plainText, const QString& passPhrase);

// The plain text of cipherText. Throws DecryptError.
QString decrypt(const QString& cipherText, const QString& passPhrase);

namespace decryption {

// The lower-level steps, safe to call from any thread (the regulation store decrypts on a pool).
QByteArray encryptBytes(const QByteArray& plain, const ContentKey& key);
// Decodes padded Base64 of the standard alphabet: a length that is a multiple of four, "=" only
// as the last one or two characters, nothing outside the alphabet (no white space, no line
// breaks); bits after the last whole byte are ignored. What QByteArray::fromBase64Encoding with
// AbortOnBase64DecodingErrors accepts at such a length, several times faster. nullopt when the
// text is not such Base64.
std::optional<QByteArray> decodeBase64(QByteArrayView base64);
// The same into out, whose allocation is reused when large enough; false (out unspecified)
// when the text is not such Base64.
bool decodeBase64Into(QByteArrayView base64, QByteArray& out);
// Base64 text (ASCII bytes) to the decrypted plaintext bytes. Throws DecryptError.
QByteArray decryptBase64(const QByteArray& base64, const ContentKey& key);
// The same into plain, with cipher for the decoded bytes between (both allocations reused when
// large enough: a reader of many files keeps them).
void decryptBase64Into(QByteArrayView base64, const ContentKey& key, QByteArray& cipher,
                       QByteArray& plain);
// The same over the Base64 text that buffer holds from begin on (size bytes, ASCII): buffer
// ends holding the plaintext alone, without a buffer between. False, with buffer as it was, for a
// text that decryptBase64Into would decrypt in parts on several threads (a very large one).
// Throws DecryptError as decryptBase64Into does, buffer then unspecified.
bool decryptBase64InPlace(QByteArray& buffer, qsizetype begin, qsizetype size,
                          const ContentKey& key);
// Decodes UTF-8 strictly (malformed sequences are an error; a byte-order mark is kept).
QString decodeUtf8Strict(const QByteArray& bytes);

} // namespace decryption
