#pragma once

#include <QString>

// Where the application keeps its files. KAVORIND_DATA_DIR and KAVORIND_DOCUMENTS_DIR in the
// environment replace the per-user folders (tests, local runs).
namespace directories {

// The per-user application data folder (the secure store lives here). Created when missing.
QString appDataDir();

// The user's documents folder.
QString documentsDir();

} // namespace directories
