// The console branches of the start-up: wine shows no effect of AllocConsole and of reopening
// the standard streams, so the calls go to stand-ins that note them.
#include "runner_main.h"
#include "support.h"
#include "system_calls.h"
#include "test_engine_control.h"
#include "utils.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace {

// These settings decide what each replaced system call reports for one test. The defaults describe
// a process with no parent console and no debugger, where allocating a console and reopening both
// streams succeed.
struct FakeConsole {
    bool attachSucceeds = false;
    bool debuggerPresent = false;
    bool allocSucceeds = true;
    bool reopenStdoutSucceeds = true;
    bool reopenStderrSucceeds = true;
};

// The lambdas put into the system-call table capture nothing, so they reach the settings and the
// log through these globals. The log gets one text entry per call, in call order.
FakeConsole fake;
std::vector<std::string> calls;

const char* streamName(FILE* stream) {
    return stream == stdout ? "stdout" : stream == stderr ? "stderr" : "other";
}

// Puts the stand-ins in place for one test and the real calls back afterwards.
class FakeConsoleScope {
public:
    explicit FakeConsoleScope(FakeConsole settings) {
        fake = settings;
        calls.clear();
        auto& table = system_calls::table();
        // Only ATTACH_PARENT_PROCESS is logged as "attach parent", so a check on the log also
        // proves which process id was passed.
        table.attachConsole = [](DWORD processId) -> BOOL {
            calls.push_back(processId == ATTACH_PARENT_PROCESS ? "attach parent" : "attach other");
            return fake.attachSucceeds;
        };
        table.isDebuggerPresent = []() -> BOOL {
            calls.push_back("debugger?");
            return fake.debuggerPresent;
        };
        table.allocConsole = []() -> BOOL {
            calls.push_back("alloc");
            return fake.allocSucceeds;
        };
        table.reopenStream = [](const char* path, const char* mode, FILE* stream) {
            calls.push_back(std::string("reopen ") + streamName(stream) + " " + path + " " + mode);
            // Any stream other than stdout gets stderr's setting.
            return stream == stdout ? fake.reopenStdoutSucceeds : fake.reopenStderrSucceeds;
        };
        // The source is named only when it is stdout's descriptor. So "dup stdout -> 2" shows that
        // stderr's descriptor was pointed at stdout after stderr's own reopen failed. The call
        // always reports success.
        table.duplicateDescriptor = [](int from, int to) {
            calls.push_back("dup " + std::string(from == _fileno(stdout) ? "stdout" : "?") +
                            " -> " + std::to_string(to));
            return 0;
        };
        // The reset empties the engine record, so resynced() sees only the current row's
        // "resync-streams".
        KavorindTestEngineReset();
    }
    // The whole table is assigned from system_calls::real(), so every entry is put back, including
    // any this scope did not replace.
    ~FakeConsoleScope() { system_calls::table() = system_calls::real(); }
    FakeConsoleScope(const FakeConsoleScope&) = delete;
    FakeConsoleScope& operator=(const FakeConsoleScope&) = delete;
};

bool resynced() {
    return test_support::contains(test_support::engineRecord(), "resync-streams");
}

} // namespace

TEST_CASE("OpenDebugConsole reopens the standard streams on a new console") {
    struct Row {
        const char* name;
        FakeConsole settings;
        std::vector<std::string> expectedCalls;
        bool expectResync;
    };
    // When allocation fails, no stream is touched and no resync is noted. In the other rows, a
    // failed reopen is followed by a dup of stdout onto that stream's descriptor (1 or 2), and the
    // resync still happens.
    const Row rows[] = {
        {"no console can be allocated", {.allocSucceeds = false}, {"alloc"}, false},
        {"both streams reopen",
         {},
         {"alloc", "reopen stdout CONOUT$ w", "reopen stderr CONOUT$ w"},
         true},
        {"standard output cannot be reopened",
         {.reopenStdoutSucceeds = false},
         {"alloc", "reopen stdout CONOUT$ w", "dup stdout -> 1", "reopen stderr CONOUT$ w"},
         true},
        {"standard error cannot be reopened",
         {.reopenStderrSucceeds = false},
         {"alloc", "reopen stdout CONOUT$ w", "reopen stderr CONOUT$ w", "dup stdout -> 2"},
         true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        FakeConsoleScope scope(row.settings);
        OpenDebugConsole();
        CHECK(calls == row.expectedCalls);
        CHECK(resynced() == row.expectResync);
    }
}

TEST_CASE("The program attaches to its parent's console and opens one only for a debugger") {
    struct Row {
        const char* name;
        FakeConsole settings;
        std::vector<std::string> expectedCalls;
    };
    // The debugger is asked about only after attaching to the parent fails, and a console is
    // allocated only when a debugger is present. The first row sets debuggerPresent, which shows
    // that it is never consulted.
    const Row rows[] = {
        {"started from a console",
         {.attachSucceeds = true, .debuggerPresent = true},
         {"attach parent"}},
        {"no console, no debugger",
         {.attachSucceeds = false, .debuggerPresent = false},
         {"attach parent", "debugger?"}},
        {"no console, under a debugger",
         {.attachSucceeds = false, .debuggerPresent = true},
         {"attach parent", "debugger?", "alloc", "reopen stdout CONOUT$ w",
          "reopen stderr CONOUT$ w"}},
    };
    // The engine fails to start, so RunnerMain returns without a message loop.
    test_support::ScopedEnvironment failure(L"KAVORIND_TEST_ENGINE_FAIL", L"engine");
    // Each row builds a new scope, so its log and engine record start empty.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        FakeConsoleScope scope(row.settings);
        CHECK(RunnerMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT) ==
              1);
        CHECK(calls == row.expectedCalls);
    }
}
