#pragma once

#include <string>

// Reports why the program cannot go on: one line "kavorind: <reason>" on standard error and on
// the debugger's output. `reason` is UTF-8.
void ReportFailure(const std::string& reason);
