/*
 * Writes one failure line twice: as UTF-8 to standard error and as UTF-16 to the debugger, both
 * through the replaceable system-call table.
 */
#include "failure_report.h"

#include "system_calls.h"

#include <windows.h>

void ReportFailure(const std::string& reason) {
    const std::string line = "kavorind: " + reason + "\n";
    auto& calls = system_calls::table();
    calls.writeStandardError(line.c_str());

    // The first call, with no buffer, measures the UTF-16 length; if conversion fails (zero
    // units), the debugger gets an empty string.
    const int units = MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0);
    std::wstring wide(size_t(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), wide.data(), units);
    calls.outputDebugString(wide.c_str());
}
