#pragma once

#include <QString>

#include <stdexcept>

// Where the application keeps its files. KAVORIND_DATA_DIR and KAVORIND_DOCUMENTS_DIR in the
// environment replace the per-user folders (tests, local runs).
namespace directories {

// A folder the platform cannot give.
class DirectoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user application data folder (the secure store lives here). Created when missing.
QString appDataDir();

// The user's documents folder.
QString documentsDir();

// The platform's shared external storage directory (the application's folder on a phone's shared
// storage). Desktop platforms have none: always throws DirectoryError, whose text says so.
QString externalStorageDir();

} // namespace directories
