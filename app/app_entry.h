#pragma once

// The entry point of the application module, called by the host program after it has started the
// toolkit with the program name alone.
extern "C" {

class QObject;

struct KavorindHost {
    // The root window exists, is hidden and has its first frame's content; the host gives it its
    // title and geometry and shows it.
    void (*rootWindowReady)(void* context, QObject* window);
    // The application could not start; message says why (UTF-8).
    void (*startFailed)(void* context, const char* message);
    void* context;
    // The application ends by itself with exitCode (this start handed its link to the program
    // already running): a host that runs its own loop ends it. NULL: the toolkit's loop is ended.
    void (*finished)(void* context, int exitCode);
};

// Starts the application with the command-line arguments after the program path (UTF-8). Returns
// at once; the host's callbacks are called from the event loop.
__attribute__((visibility("default"))) void kavorind_app_start(int argc, const char* const* argv,
                                                               const KavorindHost* host);
}
