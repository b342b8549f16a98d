// The runner's own steps: the message loop's exit codes, the failure report and the check of the
// application folder.
#include "data_folder.h"
#include "failure_report.h"
#include "program_folder.h"
#include "runner_main.h"
#include "support.h"
#include "system_calls.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace {

// These are globals because the lambdas stored in the call table capture nothing, so they can only
// reach shared storage; each CapturedOutput clears both.
std::vector<std::string> errorLines;
std::vector<std::string> debugLines;

// Standard error and the debugger's output go to stand-ins for one test.
class CapturedOutput {
public:
    CapturedOutput() {
        errorLines.clear();
        debugLines.clear();
        auto& table = system_calls::table();
        table.writeStandardError = [](const char* line) {
            errorLines.emplace_back(line);
        };
        table.outputDebugString = [](const wchar_t* line) {
            debugLines.push_back(test_support::toUtf8(line));
        };
    }
    // Copying the whole real table back also undoes any other entry a test changed, such as the
    // getMessage stub in the failing-loop test.
    ~CapturedOutput() { system_calls::table() = system_calls::real(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
};

// Clears WM_QUIT messages left in this thread's queue by earlier tests, so the loop sees only the
// quit message posted next.
void dropQuitMessages() {
    MSG stale;
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

} // namespace

TEST_CASE("ReportFailure writes one line to standard error and to the debugger's output") {
    CapturedOutput output;
    // The text goes out unchanged as UTF-8 bytes; the expected line only adds the "kavorind: "
    // prefix and a newline.
    ReportFailure("the application folder C:\\caf\xc3\xa9\\data is missing");
    const std::vector<std::string> expected{
        "kavorind: the application folder C:\\caf\xc3\xa9\\data is missing\n"};
    CHECK(errorLines == expected);
    CHECK(debugLines == expected);
}

TEST_CASE("The message loop ends with 0 only for a quit message with code 0") {
    struct Row {
        const char* name;
        int quitCode;
        int expectedStatus;
        std::vector<std::string> expectedLines;
    };
    const Row rows[] = {
        {"quit with 0", 0, 0, {}},
        {"quit with 5", 5, 1, {"kavorind: the program was ended with code 5\n"}},
        {"quit with -1",
         -1,
         1,
         {"kavorind: the program was ended with code " + std::to_string(WPARAM(-1)) + "\n"}},
    };
    // For -1 the expected text goes through WPARAM, so it reports the unsigned value, for example
    // 18446744073709551615 where WPARAM is 64 bits.
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CapturedOutput output;
        dropQuitMessages();
        // The quit message goes to this thread's queue, so RunMessageLoop reads it first and
        // returns without a window existing.
        PostQuitMessage(row.quitCode);
        CHECK(RunMessageLoop() == row.expectedStatus);
        CHECK(errorLines == row.expectedLines);
        CHECK(debugLines == row.expectedLines);
    }
}

TEST_CASE("A failing GetMessageW ends the message loop with 1 and says so") {
    CapturedOutput output;
    // Every call fails with -1, the error return of GetMessageW; setting the last error lets the
    // report include its number.
    system_calls::table().getMessage = [](MSG*, HWND, UINT, UINT) -> BOOL {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    };
    CHECK(RunMessageLoop() == 1);
    const std::vector<std::string> expected{"kavorind: the message loop failed (error " +
                                            std::to_string(ERROR_INVALID_WINDOW_HANDLE) + ")\n"};
    CHECK(errorLines == expected);
    CHECK(debugLines == expected);
}

TEST_CASE("The application folder must be a folder that can be listed") {
    // doctest runs the test case once for each SUBCASE, so this line runs again at the start of
    // each subcase.
    const std::wstring base = test_support::tempFile(L"kavorind-data");
    const std::string shown = test_support::toUtf8(base);
    SUBCASE("a folder serves") {
        REQUIRE(CreateDirectoryW(base.c_str(), nullptr));
        CHECK_FALSE(DataFolderProblem(base).has_value());
        RemoveDirectoryW(base.c_str());
    }
    SUBCASE("a missing folder does not") {
        CHECK(DataFolderProblem(base) == "the application folder " + shown + " is missing");
    }
    SUBCASE("a file does not") {
        // CREATE_NEW fails if the path already exists, and the REQUIRE below then stops the
        // subcase.
        HANDLE file = CreateFileW(base.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        CloseHandle(file);
        CHECK(DataFolderProblem(base) == "the application folder " + shown + " is not a folder");
        DeleteFileW(base.c_str());
    }
}

TEST_CASE("The program's folder is the folder of the running executable") {
    CHECK(ProgramFolder() == test_support::executableDirectory());
}
