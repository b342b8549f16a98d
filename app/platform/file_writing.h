#pragma once

#include <QByteArray>
#include <QString>

#include <system_error>

// Writing files so that a failure names its cause (a full disk is "no space left on device", not
// an unknown error) and never leaves a file half-written. Blocking; safe on any thread.
namespace file_writing {

// Creates path and writes bytes to it, flushed to disk, writable by the user alone (0644 whatever
// the umask). Refused when anything is already there, a link included: a link is never followed,
// so nothing outside path's folder is written. On a failure the new file is removed. Returns the
// failure (empty on success).
std::error_code createNew(const QString& path, const QByteArray& bytes);

// Replaces path's whole content with bytes: a new temporary file beside it ("<name>.<random>.tmp",
// never ending in ".json") is written, flushed and renamed over path. A failure leaves path as it
// was and removes the temporary file. Returns the failure (empty on success).
std::error_code replace(const QString& path, const QByteArray& bytes);

} // namespace file_writing
