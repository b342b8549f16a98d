#include "platform/file_writing.h"

#include <QFile>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <QFileInfo>
#include <QSaveFile>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace file_writing {

namespace {

const QLatin1String kTemporaryPrefix(".kavorind-");
const QLatin1String kTemporarySuffix(".tmp");

#ifdef Q_OS_WIN

// Qt reports a full disk as a resource error; other write failures carry no cause of their own.
std::error_code causeOf(const QFileDevice& file) {
    return file.error() == QFileDevice::ResourceError
               ? std::make_error_code(std::errc::no_space_on_device)
               : std::make_error_code(std::errc::io_error);
}

#else

// A new temporary name in path's folder.
QString temporaryIn(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + kTemporaryPrefix +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                    QLatin1Char('0')) +
           kTemporarySuffix;
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Whether path still names the file open as fd (and is not a link).
bool namesFile(const QByteArray& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

std::error_code writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += n;
        left -= n;
    }
    return {};
}

#endif

} // namespace

std::error_code createNew(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::make_error_code(std::errc::file_exists);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const std::error_code ec = causeOf(file);
        file.close();
        file.remove();
        return ec;
    }
    return {};
#else
    const QByteArray native = QFile::encodeName(path);
    // Writable by the user alone, whatever the umask (which may only narrow it further).
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return lastError();
    std::error_code ec = writeAll(fd, bytes);
    if (!ec && ::fsync(fd) != 0)
        ec = lastError();
    if (::close(fd) != 0 && !ec)
        ec = lastError();
    if (ec)
        ::unlink(native.constData());
    return ec;
#endif
}

std::error_code replace(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_WIN
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return causeOf(file);
    if (file.write(bytes) != bytes.size()) {
        const std::error_code ec = causeOf(file);
        file.cancelWriting();
        return ec;
    }
    return file.commit() ? std::error_code() : causeOf(file);
#else
    const QByteArray target = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QByteArray temporary = QFile::encodeName(temporaryIn(path));
        // Writable by the user alone, as createNew's files are.
        const int fd = ::open(temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // a name already taken (very unlikely) is drawn again
            return lastError();
        }
        // Held until the file is renamed or removed, so that a start's clean-up leaves it alone.
        // Where the system has no such locks the file is written all the same.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (!namesFile(temporary, fd)) {
            // A clean-up that came between the creation and the lock has removed it.
            ::close(fd);
            continue;
        }
        std::error_code ec = writeAll(fd, bytes);
        if (!ec && ::fsync(fd) != 0)
            ec = lastError();
        if (!ec && ::rename(temporary.constData(), target.constData()) != 0)
            ec = lastError();
        if (ec)
            ::unlink(temporary.constData());
        if (::close(fd) != 0 && !ec)
            ec = lastError();
        return ec;
    }
    return std::make_error_code(std::errc::file_exists);
#endif
}

bool isTemporaryName(QStringView name) {
    constexpr qsizetype kDigits = 16;
    if (name.size() != kTemporaryPrefix.size() + kDigits + kTemporarySuffix.size() ||
        !name.startsWith(kTemporaryPrefix) || !name.endsWith(kTemporarySuffix))
        return false;
    const QStringView digits = name.mid(kTemporaryPrefix.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

std::error_code removeAbandoned(const QString& path) {
#ifdef Q_OS_WIN
    // A file that another program still writes cannot be removed there.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink() || !info.isFile())
        return std::make_error_code(std::errc::invalid_argument);
    return QFile::remove(path) ? std::error_code()
                               : std::make_error_code(std::errc::device_or_resource_busy);
#else
    const QByteArray native = QFile::encodeName(path);
    // Never waits: not for a lease another program holds, nor for a device.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            return std::make_error_code(std::errc::invalid_argument);
        return lastError();
    }
    std::error_code ec;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        ec = lastError();
    else if (!S_ISREG(st.st_mode))
        ec = std::make_error_code(std::errc::invalid_argument);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        ec = errno == EWOULDBLOCK ? std::make_error_code(std::errc::device_or_resource_busy)
                                  : lastError();
    // Renamed into place (or replaced) since it was opened: not this file any more.
    else if (namesFile(native, fd) && ::unlink(native.constData()) != 0 && errno != ENOENT)
        ec = lastError();
    ::close(fd);
    return ec;
#endif
}

} // namespace file_writing
