#include "platform/folder_making.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace folder_making {

namespace {

#ifdef Q_OS_UNIX

mode_t modeOf(Access access) {
    return access == Access::ownerOnly ? S_IRWXU
                                       : (S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
}

// Makes one folder; one that is already there (a link to a folder included) is taken as it is.
std::error_code makeOne(const QByteArray& path, mode_t mode) {
    if (::mkdir(path.constData(), mode) == 0)
        return {};
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? std::error_code()
                                     : std::make_error_code(std::errc::not_a_directory);
    return {error, std::generic_category()};
}

#endif

} // namespace

std::error_code make(const QString& folder, Access access, bool withParents) {
    if (folder.isEmpty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
#ifdef Q_OS_UNIX
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray target = QFile::encodeName(absolute);
    const mode_t mode = modeOf(access);
    std::error_code ec = makeOne(target, mode);
    if (ec != std::errc::no_such_file_or_directory || !withParents)
        return ec;
    // A parent is missing: make the path from its root down.
    for (qsizetype slash = absolute.indexOf(u'/', 1); slash > 0;
         slash = absolute.indexOf(u'/', slash + 1)) {
        ec = makeOne(QFile::encodeName(absolute.left(slash)), modeOf(Access::shared));
        if (ec)
            return ec;
    }
    return makeOne(target, mode);
#else
    // The folders inherit the access list of their parent (the user's own profile).
    Q_UNUSED(access);
    QDir dir;
    if (dir.exists(folder))
        return QFileInfo(folder).isDir() ? std::error_code()
                                         : std::make_error_code(std::errc::not_a_directory);
    return (withParents ? dir.mkpath(folder) : dir.mkdir(folder))
               ? std::error_code()
               : std::make_error_code(std::errc::io_error);
#endif
}

} // namespace folder_making
