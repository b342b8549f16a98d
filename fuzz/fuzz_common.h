#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: quiet logging and input bytes as text.
namespace fuzz_common {

// The converters write a debug line per call; at tens of thousands of calls a second that is
// only noise.
inline void quietLogging() {
    QLoggingCategory::setFilterRules(QStringLiteral("kavorind.debug=false"));
}

inline QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz_common
