#pragma once

#include <QByteArray>
#include <QString>

#include <boost/json.hpp>

#include <optional>

// The store file of the secure store and the files beside it. Everything here is plain file work
// and cryptography without Qt objects, safe on a worker thread; failures throw SecureStoreError
// with a text that names the file.
//
// Store file layout (format version 1):
//   bytes 0-7    "KAVOSTOR"
//   byte  8      format version (1)
//   byte  9      where the master key is kept: 1 = OS key store, 2 = key file
//   bytes 10-21  the nonce of this write (random, 12 bytes)
//   then         the AES-256-GCM encryption of the values, a UTF-8 JSON object {key: value}
//   last 16      the GCM tag; bytes 0-9 are authenticated with it
namespace secure_store_file {

inline constexpr int masterKeySize = 32;

enum class KeySource : unsigned char {
    osKeyStore = 1,
    keyFile = 2,
};

struct Header {
    int version = 0;
    KeySource source = KeySource::osKeyStore;
};

// The header of a store file's content. Throws when the content is not a store file of a version
// this code reads.
Header readHeader(const QByteArray& content, const QString& path);

// The values of a store file's content, decrypted and checked with key. Throws when the content
// is damaged or was encrypted under another key.
boost::json::object decrypt(const QByteArray& content, const QByteArray& key, const QString& path);

// The content of a store file that holds values, encrypted under key with a fresh nonce.
QByteArray encrypt(const boost::json::object& values, KeySource source, const QByteArray& key);

// A new master key from the cryptographically secure random source.
QByteArray newMasterKey();

// The file's content, or nullopt when there is no such file. Throws when it cannot be read.
std::optional<QByteArray> readIfExists(const QString& path);

// Replaces the file at path with data, owner-only: writes a temporary file in the same folder,
// syncs it to disk and renames it over path, then syncs the folder. A crash at any moment leaves
// the old or the new content. With failBeforeReplace the temporary file is written, then
// dropped, and the call throws.
void writeAtomically(const QString& path, const QByteArray& data, bool failBeforeReplace = false);

// Creates folder (with its parents) when missing and makes it owner-only. Throws when it cannot
// be created.
void makeOwnerOnlyFolder(const QString& folder);

} // namespace secure_store_file
