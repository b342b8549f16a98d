/*
 * The C interface through which the host program embeds the UI engine. The application module
 * implements it over the toolkit: on Windows that module is "kavorind_engine.dll" beside
 * kavorind.exe, which imports it by that name (kavorind_engine.def lists the exports); on Linux
 * the module "data/libapp.so" exports the same functions.
 *
 * What an engine does: KavorindViewControllerCreate starts the toolkit (once per process) and
 * the application from the project's folder, with the project's arguments as the arguments of
 * the application's entry point; the controller owns a toolkit window (the view) that the host
 * makes the child of its own window; frames that window draws are reported through the
 * next-frame callback; the toolkit's events are served by the host's own message loop (the
 * engine runs no loop of its own and never blocks the calling thread for long). Where the
 * toolkit does not read the host's loop (outside Windows), the host's loop calls
 * KavorindEngineProcessEvents.
 *
 * The rules both sides keep:
 *
 * Version. KavorindEngineInterfaceVersion() gives the interface version the engine speaks. The
 *   host calls it before anything else and starts nothing unless it equals
 *   KAVORIND_ENGINE_INTERFACE_VERSION.
 *
 * Threads. Every function is called on one thread, the host's UI thread: the thread that
 *   creates the host's window and runs its message loop. The engine makes its windows on that
 *   thread. The next-frame callback runs on that thread, from the message loop, never from
 *   inside one of the functions below (so it may call them, KavorindViewControllerDestroy
 *   included).
 *
 * NULL arguments. Every function takes NULL for its handle argument: it then does nothing and
 *   gives NULL, false or 0. KavorindProjectCreate takes a NULL `arguments` when `argumentCount`
 *   is 0, and a NULL element as the empty text. KavorindEngineSetNextFrameCallback with a NULL
 *   `callback` cancels the pending callback.
 *
 * NULL results. KavorindProjectCreate gives NULL when it cannot make a project (no memory).
 *   KavorindViewControllerCreate gives NULL when no controller could be made at all; a
 *   controller's engine or view is NULL when the start failed (the host then destroys the
 *   controller). KavorindEngineGetRegistrarForPlugin gives NULL for a plugin the engine does not
 *   know; a plugin's registration function takes a NULL registrar and registers nothing.
 *   KavorindEngineLastError() never gives NULL.
 *
 * Ownership and lifetimes. A project copies everything it is given and never changes; the host
 *   owns it and destroys it with KavorindProjectDestroy. KavorindViewControllerCreate copies
 *   what it needs: the controller never keeps the project, which the host may destroy at any
 *   time after. The host owns the controller; the controller owns its engine, its view and the
 *   registrars, which live until KavorindViewControllerDestroy. The view's native window belongs
 *   to the engine: the host may give it a parent, size it and focus it, never destroy it; the
 *   host destroys the controller before it destroys the window it made the view's parent, and
 *   before it leaves the thread's COM apartment (Windows).
 *
 * Cancellation. The next-frame callback runs at most once, after the first frame drawn after it
 *   was set. Setting a new one replaces the pending one (which then never runs);
 *   KavorindViewControllerDestroy cancels it, so `userData` need not outlive the controller.
 *
 * Failures. KavorindEngineLastError() gives, as UTF-8, why the last KavorindProjectCreate or
 *   KavorindViewControllerCreate on this thread failed or gave a controller without engine or
 *   view; the empty text after one that succeeded. The text stays valid until the next call of
 *   either function.
 *
 * Ending. The application may end by itself: with 0 when this start handed its link to the
 *   program already running, with 1 when it failed after the start (KavorindEngineLastError()
 *   then says why). On Windows the engine then posts the quit message with that code to the UI
 *   thread, so the host's loop ends; the host then destroys the controller as on any end.
 *
 * Texts: the folder, the entry-point arguments and the plugin names are UTF-8.
 */
#ifndef KAVORIND_ENGINE_H
#define KAVORIND_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(KAVORIND_ENGINE_IMPLEMENTATION) && defined(_WIN32)
#define KAVORIND_ENGINE_API __declspec(dllexport)
#elif defined(KAVORIND_ENGINE_IMPLEMENTATION)
#define KAVORIND_ENGINE_API __attribute__((visibility("default")))
#elif defined(_WIN32)
#define KAVORIND_ENGINE_API __declspec(dllimport)
#else
#define KAVORIND_ENGINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the interface this header describes. */
#define KAVORIND_ENGINE_INTERFACE_VERSION 2

/* A window of the platform: a window handle (HWND) on Windows, an X11 window id elsewhere. */
#ifdef _WIN32
typedef HWND KavorindNativeWindow;
#else
typedef uintptr_t KavorindNativeWindow;
#endif

typedef struct KavorindProject* KavorindProjectRef;
typedef struct KavorindViewController* KavorindViewControllerRef;
typedef struct KavorindEngine* KavorindEngineRef;
typedef struct KavorindView* KavorindViewRef;
typedef struct KavorindPluginRegistrar* KavorindPluginRegistrarRef;

typedef void (*KavorindFrameCallback)(void* userData);

/* The interface version the engine speaks. */
KAVORIND_ENGINE_API unsigned KavorindEngineInterfaceVersion(void);

/* Why the last start failed (see Failures above); never NULL. */
KAVORIND_ENGINE_API const char* KavorindEngineLastError(void);

/*
 * A project: the folder the engine starts the application from (its toolkit files and the
 * application's own) and the application's entry-point arguments. A relative `folder` is
 * resolved against the folder of the running program, never against the working directory (a
 * link can start the program from anywhere).
 */
KAVORIND_ENGINE_API KavorindProjectRef KavorindProjectCreate(const char* folder,
                                                             size_t argumentCount,
                                                             const char* const* arguments);
KAVORIND_ENGINE_API void KavorindProjectDestroy(KavorindProjectRef project);

/*
 * Starts an engine for `project` with a view of `width` by `height` physical pixels. Destroying
 * the controller stops the application, destroys the view's window and cancels the next-frame
 * callback.
 */
KAVORIND_ENGINE_API KavorindViewControllerRef
KavorindViewControllerCreate(int width, int height, KavorindProjectRef project);
KAVORIND_ENGINE_API void KavorindViewControllerDestroy(KavorindViewControllerRef controller);
KAVORIND_ENGINE_API KavorindEngineRef
KavorindViewControllerGetEngine(KavorindViewControllerRef controller);
KAVORIND_ENGINE_API KavorindViewRef
KavorindViewControllerGetView(KavorindViewControllerRef controller);

/* The view's native window, for the host to make the content (a child) of its own window; it
 * follows the size the host gives it. */
KAVORIND_ENGINE_API KavorindNativeWindow KavorindViewGetNativeWindow(KavorindViewRef view);

/* The registrar through which the plugin of that name registers with the engine. */
KAVORIND_ENGINE_API KavorindPluginRegistrarRef
KavorindEngineGetRegistrarForPlugin(KavorindEngineRef engine, const char* pluginName);

/* Runs `callback(userData)` once, after the next frame has been drawn (see Cancellation). */
KAVORIND_ENGINE_API void KavorindEngineSetNextFrameCallback(KavorindEngineRef engine,
                                                            KavorindFrameCallback callback,
                                                            void* userData);

/* Makes the view draw a new frame soon, whether or not anything changed. */
KAVORIND_ENGINE_API void KavorindViewControllerForceRedraw(KavorindViewControllerRef controller);

/* Makes the engine read the system's fonts again (after WM_FONTCHANGE) and draw anew. */
KAVORIND_ENGINE_API void KavorindEngineReloadSystemFonts(KavorindEngineRef engine);

/* Makes the engine's own output follow the process's standard streams again, after they were
 * reopened (for instance on a newly allocated console). */
KAVORIND_ENGINE_API void KavorindResyncOutputStreams(void);

#ifndef _WIN32
/* Serves the toolkit's pending events, waiting up to `maxMilliseconds` for one when there is
 * none. */
KAVORIND_ENGINE_API void KavorindEngineProcessEvents(int maxMilliseconds);
#endif

#ifdef _WIN32
/* Offers a message of the top-level window to the view controller. Returns true when the
 * controller handled it; `*result` (when not NULL) is then the message's result. */
KAVORIND_ENGINE_API bool
KavorindViewControllerHandleTopLevelWindowProc(KavorindViewControllerRef controller, HWND hwnd,
                                               UINT message, WPARAM wparam, LPARAM lparam,
                                               LRESULT* result);

/* The DPI of a monitor, as the engine scales its output for it (96 is 100 %). */
KAVORIND_ENGINE_API UINT KavorindGetDpiForMonitor(HMONITOR monitor);
#endif

#ifdef __cplusplus
}
#endif

#endif
