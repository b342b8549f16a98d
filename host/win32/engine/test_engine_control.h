/*
 * The test implementation of the engine interface, built only with the tests and put beside the
 * test programs under the engine's product name (kavorind_engine.dll). It starts no application:
 * its view is a plain child window, and it records what the host asked of it and every rule of
 * kavorind_engine.h the host broke.
 *
 * Record lines, in the order the host made the calls:
 *   "project arguments=<n> folder=<resolved folder, UTF-8>", then "argument <i> <hex of UTF-8>"
 *   "controller <width>x<height>"        "controller-destroyed"
 *   "registrar <plugin name>"            "next-frame-callback"      "redraw"
 *   "next-frame-callback-cancelled" (set with a NULL callback)
 *   "frame"  (a frame was drawn)         "frame-callback" (the next-frame callback ran)
 *   "handled 0x<message>"                "reload-fonts"
 *   "monitor-dpi <dpi>"                  "resync-streams"
 *   "broken-rule <what>": a call off the UI thread, a handle that is not alive, a project made
 *   before the interface version was asked, a controller destroyed outside the COM apartment or
 *   after the view's window was gone
 *
 * Set through the environment (read at the moment they matter, so a test process can change
 * them with SetEnvironmentVariableW):
 *   KAVORIND_TEST_ENGINE_LOG=<file>       also append every record line to that file (UTF-8)
 *   KAVORIND_TEST_ENGINE_FAIL=engine|view|controller
 *                                         the next controller starts without an engine, without a
 *                                         view, or is not made at all (KavorindEngineLastError
 *                                         says "the test engine was told to ...")
 *   KAVORIND_TEST_ENGINE_VERSION=<n>      the interface version the engine says it speaks
 *   KAVORIND_TEST_ENGINE_FRAMES=manual    frames are drawn only by KavorindTestEngineDrawFrame;
 *                                         otherwise a frame follows every redraw request
 *   KAVORIND_TEST_ENGINE_FRAME_EVENT=<name>
 *                                         frames wait until the named event is set
 */
#ifndef KAVORIND_TEST_ENGINE_CONTROL_H
#define KAVORIND_TEST_ENGINE_CONTROL_H

#include "kavorind_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the record, the offer counts, the messages to handle and the UI thread. */
KAVORIND_ENGINE_API void KavorindTestEngineReset(void);
KAVORIND_ENGINE_API size_t KavorindTestEngineRecordSize(void);
KAVORIND_ENGINE_API const char* KavorindTestEngineRecordLine(size_t index);

/* From now on the controllers handle `message` themselves, with `result`. */
KAVORIND_ENGINE_API void KavorindTestEngineHandleMessage(UINT message, LRESULT result);
/* How often `message` was offered to a controller since the last reset. */
KAVORIND_ENGINE_API unsigned KavorindTestEngineOfferCount(UINT message);

/* Draws a frame in the view of every live controller; true when a next-frame callback ran. */
KAVORIND_ENGINE_API bool KavorindTestEngineDrawFrame(void);
/* The window of the most recently made view, or NULL. */
KAVORIND_ENGINE_API HWND KavorindTestEngineLastViewHwnd(void);
/* The plugin name a registrar was asked for, or NULL for a registrar this engine did not give. */
KAVORIND_ENGINE_API const char*
KavorindTestEngineRegistrarName(KavorindPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
