/*
 * Takes an exclusive cross-process file lock without waiting: flock on an open descriptor on Unix,
 * a QLockFile elsewhere. A lock another process holds gives nullptr; other failures throw
 * ProcessLockError.
 */
#include "platform/process_lock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

ProcessLock::~ProcessLock() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
#endif
}

std::unique_ptr<ProcessLock> ProcessLock::tryLock(const QString& path) {
    // Made before locking, so an early return or throw destroys it and closes a descriptor already
    // opened.
    std::unique_ptr<ProcessLock> lock(new ProcessLock());
    const QString shown = QDir::toNativeSeparators(path);
#ifdef Q_OS_UNIX
    lock->fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock->fd_ < 0) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        throw ProcessLockError(
            QStringLiteral("lock file %1 cannot be opened: %2").arg(shown, qt_error_string(error)));
    }
    while (::flock(lock->fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // EWOULDBLOCK means another process holds the lock; EINTR (a signal interrupted the call)
        // loops and tries again.
        if (error == EWOULDBLOCK)
            return nullptr;
        if (error != EINTR)
            throw ProcessLockError(QStringLiteral("lock file %1 cannot be locked: %2")
                                       .arg(shown, qt_error_string(error)));
    }
#else
    lock->file_ = std::make_unique<QLockFile>(path);
    // Never stale by age: only a lock whose process has gone is taken over.
    lock->file_->setStaleLockTime(0);
    if (!lock->file_->tryLock(0)) {
        if (lock->file_->error() == QLockFile::LockFailedError)
            return nullptr;
        throw ProcessLockError(QStringLiteral("lock file %1 cannot be created").arg(shown));
    }
#endif
    return lock;
}
