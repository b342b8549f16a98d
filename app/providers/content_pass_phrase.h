#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class SecureStore;

// The content pass phrase of the stored regulation files, kept in the secure store under
// "rJBSI2ht5J". Every regulation store of the process gets it through here, so that the entry is
// created once even when several stores ask before it exists.
namespace content_pass_phrase {

// The secure-store entry of the pass phrase.
QString entryName();

// The stored pass phrase (the empty text counts as one). When the entry is absent, makes a new one
// from the system's secure random source and writes it, only if the entry is still absent when
// the store's lock is held (another process may have made one meanwhile); returns the pass phrase
// the store then holds. Requests for the same store that come while one is pending share its
// outcome: one read, at most one creation. A failure of the store (SecureStoreError) or of the
// random source reaches every sharer; a read that fails never leads to a new pass phrase.
QCoro::Task<QString> get(SecureStore* store);

// A new pass phrase: 32 bytes of the secure random source as unpadded base64url (43 ASCII
// characters). Throws std::runtime_error when the random source fails.
QString makeNew();

} // namespace content_pass_phrase
