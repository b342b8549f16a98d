#include "platform/file_writing.h"

#include <QFile>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace file_writing {

namespace {

#ifdef Q_OS_WIN

// Qt reports a full disk as a resource error; other write failures carry no cause of their own.
std::error_code causeOf(const QFileDevice& file) {
    return file.error() == QFileDevice::ResourceError
               ? std::make_error_code(std::errc::no_space_on_device)
               : std::make_error_code(std::errc::io_error);
}

#else

QString temporaryBeside(const QString& path) {
    return path + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate64(), 16) +
           QStringLiteral(".tmp");
}

std::error_code lastError() {
    return {errno, std::generic_category()};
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
    QString temporary;
    std::error_code ec;
    // A name already taken (very unlikely) is drawn again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        temporary = temporaryBeside(path);
        ec = createNew(temporary, bytes);
        if (ec != std::errc::file_exists)
            break;
    }
    if (ec)
        return ec;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) !=
        0) {
        ec = lastError();
        ::unlink(QFile::encodeName(temporary).constData());
    }
    return ec;
#endif
}

} // namespace file_writing
