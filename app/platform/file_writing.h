#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <system_error>

// Writing files so that a failure names its cause (a full disk is "no space left on device", not
// an unknown error) and never leaves a file half-written. Blocking; safe on any thread.
namespace file_writing {

// Creates path and writes bytes to it, flushed to disk, writable by the user alone (0644 whatever
// the umask). Refused when anything is already there, a link included: a link is never followed,
// so nothing outside path's folder is written. On a failure the new file is removed. Returns the
// failure (empty on success).
std::error_code createNew(const QString& path, const QByteArray& bytes);

// Replaces path's whole content with bytes: a new temporary file in path's folder (a short name of
// its own, see isTemporaryName, so that every name the system allows can be replaced) is written,
// flushed and renamed over path. A failure leaves path as it was and removes the temporary file.
// The temporary file is locked while it is written (removeAbandoned leaves it alone); a process
// killed meanwhile leaves it behind. Returns the failure (empty on success).
std::error_code replace(const QString& path, const QByteArray& bytes);

// Whether name is that of one of replace()'s temporary files: ".kavorind-<16 hex digits>.tmp".
bool isTemporaryName(QStringView name);

// Removes the file at path, a temporary file that an interrupted replace() left, unless a replace()
// is still writing it: then std::errc::device_or_resource_busy, and the file stays. A link or
// anything but a file is never removed (std::errc::invalid_argument); a file already gone is no
// failure. Returns the failure (empty when removed or gone).
std::error_code removeAbandoned(const QString& path);

} // namespace file_writing
