#include "platform/directories.h"

#include <QDir>
#include <QStandardPaths>

namespace directories {

QString appDataDir() {
    QString dir = qEnvironmentVariable("KAVORIND_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.kavorind");
    QDir().mkpath(dir);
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
