#pragma once

#include <chrono>
#include <optional>

// When this process was started, on the steady clock. The system keeps the moment in coarse
// ticks: the answer is the latest moment the record allows, so that a wait counted from it is
// never shorter than asked, and never later than now. nullopt when the system does not tell.
namespace process_start {

std::optional<std::chrono::steady_clock::time_point> time();

} // namespace process_start
