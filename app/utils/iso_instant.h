#pragma once

#include <QStringView>

#include <chrono>
#include <optional>

// A reader of ISO 8601 date-times that keeps microseconds (QDateTime keeps milliseconds only).
namespace iso_instant {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// Reads "YYYY-MM-DD", optionally followed by "T" or a blank and "HH", "HH:MM", "HH:MM:SS" or
// "HH:MM:SS.fraction" (a "," also separates the fraction; digits after the sixth are dropped), and
// then optionally "Z" or an offset "+HH", "+HHMM" or "+HH:MM" (also "-"), with an optional blank
// before it. The separators ":" and "-" may be left out ("20240201T080000Z"). A text without a
// zone is a local time. Fields out of range (month 13, minute 60, ...) and anything else give
// nullopt.
std::optional<Instant> parse(QStringView text);

} // namespace iso_instant
