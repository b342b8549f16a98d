/*
 * Each folder is the first non-empty of an environment variable, Qt's standard location and a
 * folder under home; only the data folder is also created.
 */
#include "platform/directories.h"

#include "platform/folder_making.h"

#include <QDir>
#include <QStandardPaths>

namespace directories {

QString appDataDir() {
    QString dir = qEnvironmentVariable("KAVORIND_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.kavorind");
    // The secure store lives here: the user's alone, whatever the umask.
    folder_making::make(dir, folder_making::Access::ownerOnly, true);
    return dir;
}

QString documentsDir() {
    QString dir = qEnvironmentVariable("KAVORIND_DOCUMENTS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir;
}

} // namespace directories

namespace directories {

QString externalStorageDir() {
    // Thrown on every call; no path is ever returned.
    throw DirectoryError("this platform has no shared external storage directory");
}

} // namespace directories
