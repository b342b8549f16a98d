// kavorind.exe as a process: its exit codes, the window that appears with the first frame, the
// DPI-scaled geometry, and the arguments and folder it hands to the engine.
#include "runner_main.h"
#include "support.h"
#include "win32_window.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <vector>

using test_support::ScopedEnvironment;

namespace {

// The same time-out bounds each wait on another process: for its exit, for its window and for a
// line in its record.
constexpr DWORD kTimeoutMs = 20000;

// One run of kavorind.exe, with the test engine's record going to its own file.
class Program {
public:
    // The log variable is set before CreateProcessW, so the child inherits it, and it stays set
    // for the Program's life. Any ScopedEnvironment a test sets before building the Program is
    // inherited in the same way.
    explicit Program(const std::wstring& arguments = L"",
                     const std::optional<std::wstring>& workingDirectory = std::nullopt,
                     const std::optional<std::wstring>& folder = std::nullopt)
        : logFile(test_support::tempFile(L"kavorind-engine"))
        , log(L"KAVORIND_TEST_ENGINE_LOG", logFile) {
        // A test runs a copy by passing `folder`. By default the program beside the test
        // executable runs.
        const std::wstring exe =
            folder.value_or(test_support::executableDirectory()) + L"\\kavorind.exe";
        // The path is quoted so spaces in it cannot split it, and `arguments` is appended as
        // given, so it must begin with a space. CreateProcessW needs the writable buffer that
        // data() gives.
        std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
        // Standard error goes into a pipe that the test reads once the program has ended.
        SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
        HANDLE errorWrite = nullptr;
        // The 64 KiB buffer bounds what the child can write to standard error before it ends,
        // because the pipe is read only afterwards. If the pipe cannot be made, started stays
        // false.
        if (!CreatePipe(&errorRead, &errorWrite, &inheritable, 1 << 16))
            return;
        // Only the write end stays inheritable, so the child gets no handle to the read end.
        SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        // Standard input and output pass through from the test's own handles, and only standard
        // error is captured.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errorWrite;
        // Handle inheritance must be TRUE for the child to receive errorWrite. A null working
        // directory gives the child the test's own working directory.
        started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, workingDirectory ? workingDirectory->c_str() : nullptr,
                                 &startup, &process);
        // Closing the test's copy of the write end means no write handle is left once the child
        // ends. The read loop then stops instead of waiting.
        CloseHandle(errorWrite);
    }
    ~Program() {
        if (errorRead)
            CloseHandle(errorRead);
        if (!started)
            return;
        // A zero wait only tests the state. A child still running is ended with code 99, so no
        // test leaves a process behind.
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        DeleteFileW(logFile.c_str());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started = false;

    // The program's exit code, once it has ended within the time-out.
    std::optional<DWORD> exitCode() {
        // A time-out gives nullopt, so checks such as exitCode() == 0u fail rather than wait
        // longer. Later calls on an ended process return the same code at once.
        if (WaitForSingleObject(process.hProcess, kTimeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }

    // The program's main window, once it exists.
    HWND window() {
        HWND found = nullptr;
        // The lambda stores each result in `found`, so `found` holds the handle when waitUntil
        // returns, or nullptr after the time-out.
        test_support::waitUntil([&] { return (found = findWindow()) != nullptr; }, kTimeoutMs);
        return found;
    }

    // The file is read afresh on each call, so the result shows whatever the child has written so
    // far.
    std::vector<std::string> record() const { return test_support::readLines(logFile); }

    // What the program wrote to standard error, line by line (without the text mode's carriage
    // returns), once it has ended.
    std::vector<std::string> errorLines() {
        // Waiting for the exit first puts all output in the pipe and lets the read loop end. A
        // program that has not ended in time gives no lines.
        if (!exitCode())
            return {};
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        // ReadFile fails once the pipe is empty and no writer is left. The got > 0 test also ends
        // the loop on a zero-byte read.
        while (ReadFile(errorRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
            text.append(buffer, got);
        std::vector<std::string> lines;
        size_t start = 0;
        // For example, "a\r\nb\n" gives "a" and then "b". A final newline adds no empty line after
        // them.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const size_t length =
                end > start && text[end - 1] == '\r' ? end - 1 - start : end - start;
            lines.push_back(text.substr(start, length));
        }
        // Text after the last newline is kept as a final line.
        if (start < text.size())
            lines.push_back(text.substr(start));
        return lines;
    }

    // Posts the quit message with `code` to the program's main thread.
    bool postQuit(WPARAM code) const {
        // WM_QUIT is posted to the thread rather than to a window, so the message loop ends with
        // `code` as its wParam and the window is never closed.
        return PostThreadMessageW(process.dwThreadId, WM_QUIT, code, 0) != FALSE;
    }

    // The lambda polls the record because the child writes it while the test waits.
    bool recordHas(const std::string& line) {
        return test_support::waitUntil([&] { return test_support::contains(record(), line); },
                                       kTimeoutMs);
    }

private:
    // The search takes the first top-level window owned by the child's process whose class is
    // kWindowClassName. Class names longer than the 64-character buffer are truncated and cannot
    // match.
    HWND findWindow() const {
        struct Search {
            DWORD processId;
            HWND found;
        } search{process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                wchar_t name[64] = {};
                GetClassNameW(hwnd, name, 64);
                if (owner == s->processId && std::wstring(name) == kWindowClassName) {
                    s->found = hwnd;
                    // Returning FALSE stops EnumWindows at the first match.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // This member is declared before `log`, so it is initialized first and `log` can be built from
    // it.
    std::wstring logFile;
    ScopedEnvironment log;
    HANDLE errorRead = nullptr;
    PROCESS_INFORMATION process{};
};

// A copy of kavorind.exe and the DLLs beside it in a folder of its own, without "data".
class ProgramCopy {
public:
    // The executable and every DLL beside the test program are copied, but "data" is not. `copied`
    // is true only if every copy succeeded, and finding no DLL at all also counts as failure.
    ProgramCopy()
        : folder(test_support::tempFile(L"kavorind-copy")) {
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring from = test_support::executableDirectory();
        copied = copy(from, L"kavorind.exe");
        WIN32_FIND_DATAW entry;
        HANDLE found = FindFirstFileW((from + L"\\*.dll").c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE) {
            copied = false;
            return;
        }
        do
            copied = copy(from, entry.cFileName) && copied;
        while (FindNextFileW(found, &entry));
        FindClose(found);
    }
    // Every file whose copy was tried is deleted. Then "data" is removed either as a file or as a
    // folder, whichever a test made, and finally the folder itself.
    ~ProgramCopy() {
        for (const auto& file : files)
            DeleteFileW(file.c_str());
        const std::wstring data = folder + L"\\data";
        DeleteFileW(data.c_str());
        RemoveDirectoryW(data.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const std::wstring folder;
    bool copied = false;

private:
    bool copy(const std::wstring& from, const std::wstring& name) {
        // The target path is recorded before copying, so the destructor also deletes a file whose
        // copy failed partway.
        files.push_back(folder + L"\\" + name);
        return CopyFileW((from + L"\\" + name).c_str(), files.back().c_str(), FALSE) != FALSE;
    }

    std::vector<std::wstring> files;
};

bool becomesVisible(HWND hwnd) {
    return test_support::waitUntil([&] { return IsWindowVisible(hwnd) != FALSE; }, kTimeoutMs);
}

std::string sizeText(LONG width, LONG height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

TEST_CASE("Closing the window ends the program with exit code 0") {
    Program program;
    REQUIRE(program.started);
    HWND hwnd = program.window();
    REQUIRE(hwnd);
    REQUIRE(becomesVisible(hwnd));
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    CHECK(std::wstring(title) == kWindowTitle);

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    // The whole lifecycle is checked: the version query, the plugins in order, the request for the
    // first frame, the frame, and the controller's destruction before the exit.
    CHECK(program.exitCode() == 0u);
    CHECK(test_support::linesStartingWith(program.record(), "broken-rule ").empty());
    CHECK(test_support::inOrder(program.record(),
                                {"interface-version", "registrar DeepLinksPlugin",
                                 "registrar FileSelectionPlugin", "registrar PushCorePlugin",
                                 "registrar SecureStoragePlugin", "registrar SharePlugin",
                                 "registrar UrlOpenerPlugin", "next-frame-callback", "redraw",
                                 "frame-callback", "controller-destroyed"}));
}

// Both failures leave a controller that is destroyed before the exit, with no plugin registered.
// Standard error carries "kavorind: " followed by the reason the window gives for the failure.
TEST_CASE("A failed engine start ends the program with exit code 1 and shows no window") {
    for (const wchar_t* failure : {L"engine", L"view"}) {
        CAPTURE(test_support::toUtf8(failure));
        ScopedEnvironment fail(L"KAVORIND_TEST_ENGINE_FAIL", failure);
        Program program;
        REQUIRE(program.started);
        CHECK(program.exitCode() == 1u);
        const auto record = program.record();
        CHECK(test_support::contains(record, "controller-destroyed"));
        CHECK_FALSE(test_support::contains(record, "frame-callback"));
        CHECK(test_support::linesStartingWith(record, "registrar ").empty());
        CHECK(test_support::joined(program.errorLines()) ==
              "kavorind: the engine could not start: the test engine was told to " +
                  std::string(failure == std::wstring(L"engine") ? "start no engine\n"
                                                                 : "make no view\n"));
        CHECK(test_support::linesStartingWith(record, "broken-rule ").empty());
    }
}

TEST_CASE("A missing or unusable \"data\" folder ends the program with status 1 and says why") {
    for (const bool dataIsAFile : {false, true}) {
        CAPTURE(dataIsAFile);
        ProgramCopy copy;
        REQUIRE(copy.copied);
        const std::wstring data = copy.folder + L"\\data";
        // CREATE_NEW fails if the path exists, so the REQUIRE also confirms that "data" was made
        // new as an empty file.
        if (dataIsAFile) {
            HANDLE file = CreateFileW(data.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            REQUIRE(file != INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        Program program(L"", std::nullopt, copy.folder);
        REQUIRE(program.started);
        CHECK(program.exitCode() == 1u);
        CHECK(test_support::joined(program.errorLines()) ==
              "kavorind: the application folder " + test_support::toUtf8(data) +
                  (dataIsAFile ? " is not a folder\n" : " is missing\n"));
        // The engine was never started.
        CHECK(program.record() == std::vector<std::string>{"interface-version"});
    }
}

// Versions 1 and 3 lie on both sides of the required 2, so an older and a newer engine are both
// refused before anything else is asked of them.
TEST_CASE("An engine of another interface version is not started") {
    for (const wchar_t* version : {L"1", L"3"}) {
        CAPTURE(test_support::toUtf8(version));
        ScopedEnvironment speaks(L"KAVORIND_TEST_ENGINE_VERSION", version);
        Program program;
        REQUIRE(program.started);
        CHECK(program.exitCode() == 1u);
        CHECK(test_support::joined(program.errorLines()) ==
              "kavorind: the engine speaks interface version " + test_support::toUtf8(version) +
                  ", this program needs version 2\n");
        CHECK(program.record() == std::vector<std::string>{"interface-version"});
    }
}

TEST_CASE("The program imports the engine under its product name only") {
    // DONT_RESOLVE_DLL_REFERENCES maps the executable without loading the DLLs it imports, so the
    // import table can be read without starting anything.
    HMODULE exe = LoadLibraryExW((test_support::executableDirectory() + L"\\kavorind.exe").c_str(),
                                 nullptr, DONT_RESOLVE_DLL_REFERENCES);
    REQUIRE(exe);
    const auto imports = test_support::importedModules(exe);
    FreeLibrary(exe);
    CHECK(test_support::contains(imports, "kavorind_engine.dll"));
    // No imported DLL name may contain "test", so the engine must be reached under the name
    // kavorind_engine.dll.
    for (const auto& name : imports)
        CHECK(name.find("test") == std::string::npos);
}

TEST_CASE("A quit message ends the program with 0 for code 0 and with 1 for any other code") {
    struct Row {
        WPARAM code;
        DWORD expectedStatus;
        std::vector<std::string> expectedErrors;
    };
    // Code 0 ends the program quietly with status 0. Any other code gives status 1 and a line on
    // standard error naming that code.
    const Row rows[] = {
        {0, 0, {}},
        {5, 1, {"kavorind: the program was ended with code 5"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.code);
        Program program;
        REQUIRE(program.started);
        HWND hwnd = program.window();
        REQUIRE(hwnd);
        REQUIRE(becomesVisible(hwnd));
        REQUIRE(program.postQuit(row.code));
        CHECK(program.exitCode() == row.expectedStatus);
        CHECK(test_support::joined(program.errorLines()) ==
              test_support::joined(row.expectedErrors));
        // The engine's view went while the program was still inside its COM apartment.
        const auto record = program.record();
        CHECK(test_support::contains(record, "controller-destroyed"));
        CHECK(test_support::linesStartingWith(record, "broken-rule ").empty());
    }
}

TEST_CASE("An engine that draws no frame still gets its window shown") {
    // With manual frames the engine never draws in this run, so only the host's wait for the first
    // frame can make the window visible.
    ScopedEnvironment frames(L"KAVORIND_TEST_ENGINE_FRAMES", L"manual");
    Program program;
    REQUIRE(program.started);
    HWND hwnd = program.window();
    REQUIRE(hwnd);
    CHECK(becomesVisible(hwnd));
    CHECK_FALSE(test_support::contains(program.record(), "frame-callback"));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    CHECK(program.exitCode() == 0u);
}

TEST_CASE("The window is invisible until the first frame has been drawn") {
    // The test's process id in the name keeps separate test runs from sharing the event, and the
    // "Local\\" prefix keeps it within the session.
    const std::wstring eventName =
        L"Local\\kavorind-test-frame-" + std::to_wstring(GetCurrentProcessId());
    // The event is manual-reset and starts unset. The child learns its name from the variable
    // below and, as the checks show, draws no frame before SetEvent.
    HANDLE frameEvent = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    REQUIRE(frameEvent);
    ScopedEnvironment frames(L"KAVORIND_TEST_ENGINE_FRAME_EVENT", eventName);
    Program program;
    REQUIRE(program.started);
    HWND hwnd = program.window();
    REQUIRE(hwnd);
    // The window is complete (the engine was asked to draw) but no frame has come yet.
    REQUIRE(program.recordHas("redraw"));
    // The 300 ms give a window that shows itself too early the time to do so before the check.
    Sleep(300);
    CHECK_FALSE(IsWindowVisible(hwnd));
    CHECK_FALSE(test_support::contains(program.record(), "frame-callback"));

    SetEvent(frameEvent);
    CHECK(becomesVisible(hwnd));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    CHECK(program.exitCode() == 0u);
    CloseHandle(frameEvent);
}

TEST_CASE("The window opens at (10, 10) with 1280 by 720 logical pixels, scaled to the DPI") {
    struct Row {
        DWORD dpi;
        RECT expected; // left, top, right, bottom
    };
    // The scale is dpi / 96. At 120 that is 1.25, so 1280 and 720 become 1600 and 900, and 10 ×
    // 1.25 = 12.5 appears as 12. At 144 the scale is 1.5, giving 15, 1920 and 1080. The right and
    // bottom edges are the left and top plus the scaled size, so 1280 by 720 is the whole window
    // rectangle.
    const Row rows[] = {
        {96, {10, 10, 10 + 1280, 10 + 720}},
        {120, {12, 12, 12 + 1600, 12 + 900}},
        {144, {15, 15, 15 + 1920, 15 + 1080}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.dpi);
        // The value is set for each row and put back when the row ends. The "monitor-dpi" line
        // below shows that the program picked it up.
        test_support::ScopedRegistryValue logPixels(L"Control Panel\\Desktop", L"LogPixels");
        logPixels.setDword(row.dpi);
        Program program;
        REQUIRE(program.started);
        HWND hwnd = program.window();
        REQUIRE(hwnd);
        REQUIRE(becomesVisible(hwnd));

        RECT rect{};
        GetWindowRect(hwnd, &rect);
        CHECK(rect.left == row.expected.left);
        CHECK(rect.top == row.expected.top);
        CHECK(rect.right == row.expected.right);
        CHECK(rect.bottom == row.expected.bottom);
        RECT client{};
        GetClientRect(hwnd, &client);
        const auto record = program.record();
        CHECK(test_support::contains(record, "monitor-dpi " + std::to_string(row.dpi)));
        // GetClientRect gives left and top as 0, so right and bottom are the client width and
        // height that the controller was made with.
        CHECK(
            test_support::contains(record, "controller " + sizeText(client.right, client.bottom)));

        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        CHECK(program.exitCode() == 0u);
    }
}

TEST_CASE("Every argument after the program path reaches the engine as UTF-8") {
    struct Row {
        const char* name;
        std::wstring arguments; // appended to the quoted program path
        std::vector<std::string> expected;
    };
    // A quoted "" keeps an empty argument in its place. An argument with an unpaired surrogate
    // arrives as the empty text but still counts, so the count stays 2.
    const Row rows[] = {
        {"program path alone", L"", {}},
        {"a link and a quoted argument",
         L" kavorind://viewer/uu-11-2020?focus=pasal_5 \"dua kata\"",
         {"kavorind://viewer/uu-11-2020?focus=pasal_5", "dua kata"}},
        {"an empty argument keeps its place",
         L" \"\" https://kavorind.id/preview/1",
         {"", "https://kavorind.id/preview/1"}},
        {"characters outside the Basic Multilingual Plane",
         L" \U0001F600caf\u00e9",
         {"\xf0\x9f\x98\x80"
          "caf\xc3\xa9"}},
        {"an unpaired surrogate", std::wstring{L' ', L'a', wchar_t(0xD800), L' ', L'b'}, {"", "b"}},
    };
    // The engine fails, so the program ends right after it was given the arguments.
    ScopedEnvironment fail(L"KAVORIND_TEST_ENGINE_FAIL", L"engine");
    for (const Row& row : rows) {
        CAPTURE(row.name);
        Program program(row.arguments);
        REQUIRE(program.started);
        REQUIRE(program.exitCode() == 1u);
        const auto record = program.record();
        const auto project = test_support::linesStartingWith(record, "project ");
        REQUIRE(project.size() == 1);
        // rfind with position 0 tests for a prefix: the project line must start with the argument
        // count followed by a space.
        CHECK(project[0].rfind("project arguments=" + std::to_string(row.expected.size()) + " ",
                               0) == 0);
        std::vector<std::string> expected;
        for (size_t i = 0; i < row.expected.size(); ++i)
            expected.push_back("argument " + std::to_string(i) + " " +
                               test_support::hex(row.expected[i]));
        CHECK(test_support::linesStartingWith(record, "argument ") == expected);
    }
}

TEST_CASE("The application folder is \"data\" beside the program, whatever the working directory") {
    // Using the Windows directory as the working directory makes it differ from the program's
    // folder, so the folder in the record can only come from the program's own location.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    ScopedEnvironment fail(L"KAVORIND_TEST_ENGINE_FAIL", L"engine");
    Program program(L"", std::wstring(windows));
    REQUIRE(program.started);
    REQUIRE(program.exitCode() == 1u);
    const std::string expected =
        "project arguments=0 folder=" + test_support::toUtf8(test_support::executableDirectory()) +
        "\\data";
    CHECK(test_support::linesStartingWith(program.record(), "project ") ==
          std::vector<std::string>{expected});
}
