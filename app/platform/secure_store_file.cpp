/*
 * Reads and writes the encrypted store file and prepares its folder. readHeader checks the fixed
 * first bytes; decrypt and encrypt turn the content into a JSON object of string values and back
 * under AES-256-GCM; readIfExists and writeAtomically move the bytes to and from disk. The ten
 * header bytes (magic, version, key source) are fed to GCM as additional authenticated data, so a
 * changed version or source byte also fails the tag check. Buffers that held the serialized plain
 * text are cleared with OPENSSL_cleanse, and errors come out as SecureStoreError naming the file.
 */
#include "platform/secure_store_file.h"

#include "platform/folder_making.h"
#include "platform/secure_store.h"
#include "utils/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace secure_store_file {

namespace {

// The first eight bytes of every store file; the array also holds a terminating zero, so
// magicSize, not sizeof, gives the length used.
constexpr char magic[] = "KAVOSTOR";
constexpr int magicSize = 8;
constexpr int currentVersion = 1;
// Ten bytes: eight of magic, one of version, one of key source; these are the bytes authenticated
// with the tag but not encrypted.
constexpr int authenticatedSize = magicSize + 2; // magic, version, key source
constexpr int nonceSize = 12;
// 22 bytes: the ciphertext starts at offset 22, so the smallest possible file is 22 + 16 = 38
// bytes, with no ciphertext at all.
constexpr int headerSize = authenticatedSize + nonceSize;
constexpr int tagSize = 16;
// The values are short texts; a store beyond this size is refused rather than risking the int
// lengths of the cipher interface.
constexpr qsizetype maxContentSize = qsizetype(1) << 30;

// Frees the OpenSSL cipher context when the unique_ptr goes out of scope, on the throwing paths
// too.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// OpenSSL takes unsigned char pointers; these two views keep the casts in one place.
const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

// One text for failures that cannot tell damage from a wrong key, as a failed GCM tag check looks
// the same in both cases.
QString damaged(const QString& path) {
    return QStringLiteral("Secure store file %1 cannot be opened: it is damaged or was encrypted "
                          "under another master key. It was left unchanged.")
        .arg(QDir::toNativeSeparators(path));
}

// Wipes a buffer that held plain values before it is freed.
void wipe(QByteArray& a) {
    if (!a.isEmpty())
        OPENSSL_cleanse(a.data(), std::size_t(a.size()));
}

void wipe(std::string& s) {
    if (!s.empty())
        OPENSSL_cleanse(s.data(), s.size());
}

void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    // Makes the rename itself durable; a failure only loses durability, not content.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An open that fails (not a folder, no access) only skips the sync; an fsync error is ignored
    // as well.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    // Other platforms do no folder sync.
    Q_UNUSED(folder);
#endif
}

} // namespace

Header readHeader(const QByteArray& content, const QString& path) {
    // Only the ten authenticated bytes are checked here; content shorter than that or with another
    // magic is not a store file.
    if (content.size() < authenticatedSize || !content.startsWith(QByteArray(magic, magicSize)))
        throw SecureStoreError(QStringLiteral("Secure store file %1 cannot be opened: it is not a "
                                              "store file (damaged?). It was left unchanged.")
                                   .arg(QDir::toNativeSeparators(path)));
    Header header;
    // Byte 8 holds the version; only version 1 is accepted.
    header.version = static_cast<unsigned char>(content.at(magicSize));
    if (header.version != currentVersion)
        throw SecureStoreError(
            QStringLiteral("Secure store file %1 has format version %2, which this version of the "
                           "application cannot read. It was left unchanged.")
                .arg(QDir::toNativeSeparators(path))
                .arg(header.version));
    // Byte 9 must be one of the two KeySource values, or the file gets the damaged text.
    const auto source = static_cast<unsigned char>(content.at(magicSize + 1));
    if (source != static_cast<unsigned char>(KeySource::osKeyStore) &&
        source != static_cast<unsigned char>(KeySource::keyFile))
        throw SecureStoreError(damaged(path));
    header.source = static_cast<KeySource>(source);
    return header;
}

boost::json::object decrypt(const QByteArray& content, const QByteArray& key, const QString& path) {
    // Below 38 bytes there is no room for header and tag; above 2^30 bytes the int casts of sizes
    // could overflow. A key of the wrong length is reported as damage too.
    if (content.size() < headerSize + tagSize || content.size() > maxContentSize ||
        key.size() != masterKeySize)
        throw SecureStoreError(damaged(path));
    // For example a 40-byte file gives 40 - 22 - 16 = 2 bytes of ciphertext, the encryption of
    // "{}".
    const int cipherSize = int(content.size() - headerSize - tagSize);
    const auto* nonce = bytes(content) + authenticatedSize;
    const auto* cipherText = bytes(content) + headerSize;
    // The tag is copied because EVP_CTRL_GCM_SET_TAG takes a non-const pointer; the content itself
    // stays untouched.
    QByteArray tag = content.right(tagSize);

    CipherContext ctx(EVP_CIPHER_CTX_new());
    // At least one byte, so bytes(plain) points into a real buffer even when there is no
    // ciphertext.
    QByteArray plain(qMax(cipherSize, 1), Qt::Uninitialized);
    int len = 0;
    int total = 0;
    // The order matters: cipher, then the 12-byte nonce length before key and nonce are set, then
    // the header as AAD (null output), then the ciphertext.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(content), authenticatedSize) &&
              EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, cipherText, cipherSize);
    total = len;
    // The expected tag must be set before DecryptFinal, which returns 0 or less when the tag does
    // not match.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) &&
         EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) > 0;
    if (!ok) {
        wipe(plain);
        throw SecureStoreError(damaged(path));
    }
    total += len;
    // GCM adds no padding, so total equals cipherSize; the truncate drops the spare byte of the
    // empty case.
    plain.truncate(total);

    json_text::ParseError ec;
    boost::json::value parsed =
        json_text::parse(std::string_view(plain.constData(), std::size_t(plain.size())), ec);
    // The plain bytes are cleared once parsed; the JSON object keeps its own copies of the values.
    wipe(plain);
    // The content must be a JSON object whose values are all strings; anything else counts as
    // damaged.
    if (ec || !parsed.is_object())
        throw SecureStoreError(damaged(path));
    for (const auto& entry : parsed.get_object())
        if (!entry.value().is_string())
            throw SecureStoreError(damaged(path));
    return std::move(parsed.get_object());
}

QByteArray encrypt(const boost::json::object& values, KeySource source, const QByteArray& key) {
    std::string plain = json_text::serializeUtf8(values);
    // The limit is on the whole file: plain text + 22 + 16 must not exceed 2^30 bytes.
    if (plain.size() > std::size_t(maxContentSize) - headerSize - tagSize) {
        wipe(plain);
        throw SecureStoreError(QStringLiteral("The secure store cannot hold that much data."));
    }
    if (key.size() != masterKeySize)
        throw SecureStoreError(QStringLiteral("The master key of the secure store is invalid."));

    // Sized up front: header, ciphertext of the same length as the plain text, then the tag.
    QByteArray out(headerSize + qsizetype(plain.size()) + tagSize, Qt::Uninitialized);
    memcpy(out.data(), magic, magicSize);
    out[magicSize] = char(currentVersion);
    out[magicSize + 1] = char(source);
    unsigned char* nonce = bytes(out) + authenticatedSize;
    unsigned char* cipherText = bytes(out) + headerSize;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // A fresh random nonce for each call, written straight into the header; the AAD passed is the
    // first ten bytes of out, already filled in above.
    bool ok =
        RAND_bytes(nonce, nonceSize) == 1 && ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(out), authenticatedSize) &&
        EVP_EncryptUpdate(ctx.get(), cipherText, &len,
                          reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipherText + total, &len);
    total += len;
    // The ciphertext must be exactly as long as the plain text; the tag goes directly after it,
    // into the last 16 bytes of out.
    ok = ok && total == int(plain.size()) &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, cipherText + total);
    wipe(plain);
    if (!ok)
        throw SecureStoreError(QStringLiteral("The secure store could not encrypt its values."));
    return out;
}

QByteArray newMasterKey() {
    QByteArray key(masterKeySize, Qt::Uninitialized);
    // RAND_bytes returns 1 only on success; any other result throws instead of handing out the
    // buffer.
    if (RAND_bytes(bytes(key), masterKeySize) != 1)
        throw SecureStoreError(
            QStringLiteral("The secure random source could not make a master key."));
    return key;
}

std::optional<QByteArray> readIfExists(const QString& path) {
    QFile file(path);
    // A missing file gives nullopt; a file that exists but cannot be opened or fully read throws,
    // so a read error is never taken for absence.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreError(QStringLiteral("Secure store file %1 cannot be read: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SecureStoreError(QStringLiteral("Secure store file %1 cannot be read: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    return content;
}

void writeAtomically(const QString& path, const QByteArray& data, bool failBeforeReplace) {
    // Builds each write error with the file's path and the reason.
    auto failure = [&path](const QString& reason) {
        return SecureStoreError(QStringLiteral("Secure store file %1 cannot be written: %2")
                                    .arg(QDir::toNativeSeparators(path), reason));
    };
    // QSaveFile writes to a temporary file beside path and renames it over path only in commit();
    // cancelWriting drops the temporary file and leaves path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    // Permissions are set before any data is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw failure(QStringLiteral("its permissions cannot be set"));
    }
    // A short write or failed flush drops the temporary file; the error text is read before
    // cancelWriting runs.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw failure(reason);
    }
    // Test hook: the content is fully written, then discarded, as a crash before the rename would
    // leave things.
    if (failBeforeReplace) {
        file.cancelWriting();
        throw failure(QStringLiteral("failure injected before the file is replaced"));
    }
    // When commit fails, path keeps its previous content.
    if (!file.commit())
        throw failure(file.errorString());
    // The folder is synced only after a successful commit.
    syncFolder(QFileInfo(path).absolutePath());
}

void makeOwnerOnlyFolder(const QString& folder) {
    // Made owner-only from the start: no other user can open anything in it meanwhile.
    if (folder_making::make(folder, folder_making::Access::ownerOnly, true))
        throw SecureStoreError(QStringLiteral("Secure store folder %1 cannot be created.")
                                   .arg(QDir::toNativeSeparators(folder)));
    // The group and other bits; any one of them set leads to the folder being reset to owner read,
    // write and search only.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Tightens a folder that was made with the default permissions; where the file system has no
    // such permissions this is a no-op, and the content is encrypted either way.
    if (QFile::permissions(folder) & others)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
}

} // namespace secure_store_file
