#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

class QLockFile;

// The lock file cannot be made or locked (not: another process holds it).
class ProcessLockError : public std::runtime_error {
public:
    explicit ProcessLockError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// An exclusive lock on a file against other processes, held while the object lives.
//
// On Unix an advisory lock (flock) on a lasting file: the system drops it when its process ends,
// however it ends, so a crashed holder never leaves it behind; the descriptor is not inherited by
// programs the process starts. Elsewhere a lock file (QLockFile) that a later process takes over
// once the process named in it has gone.
class ProcessLock {
public:
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock on path (the file is made when missing) without waiting; nullptr when
    // another process holds it. Throws ProcessLockError.
    static std::unique_ptr<ProcessLock> tryLock(const QString& path);

private:
    ProcessLock() = default;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> file_;
#endif
};
