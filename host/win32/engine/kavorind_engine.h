/*
 * The C interface through which the Windows host embeds the UI engine: one function per
 * operation the host needs (plus the matching destroy functions). An implementation is a DLL
 * beside kavorind.exe. All functions are called on the thread that runs the host's message loop.
 *
 * Texts: folders are UTF-16 (wchar_t), entry-point arguments and plugin names are UTF-8.
 */
#ifndef KAVORIND_ENGINE_H
#define KAVORIND_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <windows.h>

#ifdef KAVORIND_ENGINE_IMPLEMENTATION
#define KAVORIND_ENGINE_API __declspec(dllexport)
#else
#define KAVORIND_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KavorindProject* KavorindProjectRef;
typedef struct KavorindViewController* KavorindViewControllerRef;
typedef struct KavorindEngine* KavorindEngineRef;
typedef struct KavorindView* KavorindViewRef;
typedef struct KavorindPluginRegistrar* KavorindPluginRegistrarRef;

typedef void (*KavorindFrameCallback)(void* userData);

/*
 * A project description: where the engine finds the application (its assets folder, the
 * text-layout data "icudtl.dat" and the compiled application module "app.so" inside `folder`)
 * and the application's entry-point arguments. A relative `folder` is resolved against the
 * directory of the running executable, never against the working directory (a link can start
 * the program from anywhere). The project copies everything it is given and never changes.
 */
KAVORIND_ENGINE_API KavorindProjectRef KavorindProjectCreate(const wchar_t* folder,
                                                             size_t argumentCount,
                                                             const char* const* arguments);
KAVORIND_ENGINE_API void KavorindProjectDestroy(KavorindProjectRef project);

/*
 * Starts an engine for `project` with a view of `width` by `height` physical pixels. The
 * controller owns both; either is NULL when start-up failed. Destroying the controller stops the
 * engine and destroys the view's window. NULL only when no controller could be made at all.
 */
KAVORIND_ENGINE_API KavorindViewControllerRef
KavorindViewControllerCreate(int width, int height, KavorindProjectRef project);
KAVORIND_ENGINE_API void KavorindViewControllerDestroy(KavorindViewControllerRef controller);
KAVORIND_ENGINE_API KavorindEngineRef
KavorindViewControllerGetEngine(KavorindViewControllerRef controller);
KAVORIND_ENGINE_API KavorindViewRef
KavorindViewControllerGetView(KavorindViewControllerRef controller);

/* The view's native window: a child window, to be made the content of a top-level window. */
KAVORIND_ENGINE_API HWND KavorindViewGetHwnd(KavorindViewRef view);

/* The registrar through which the plugin of that name registers with the engine; it lives as
 * long as the engine. */
KAVORIND_ENGINE_API KavorindPluginRegistrarRef
KavorindEngineGetRegistrarForPlugin(KavorindEngineRef engine, const char* pluginName);

/* Runs `callback(userData)` once, after the next frame has been drawn. */
KAVORIND_ENGINE_API void KavorindEngineSetNextFrameCallback(KavorindEngineRef engine,
                                                            KavorindFrameCallback callback,
                                                            void* userData);

/* Makes the view draw a new frame. */
KAVORIND_ENGINE_API void KavorindViewControllerForceRedraw(KavorindViewControllerRef controller);

/* Offers a message of the top-level window to the view controller. Returns true when the
 * controller handled it; `*result` is then the message's result. */
KAVORIND_ENGINE_API bool
KavorindViewControllerHandleTopLevelWindowProc(KavorindViewControllerRef controller, HWND hwnd,
                                               UINT message, WPARAM wparam, LPARAM lparam,
                                               LRESULT* result);

/* Makes the engine read the system's fonts again (after WM_FONTCHANGE). */
KAVORIND_ENGINE_API void KavorindEngineReloadSystemFonts(KavorindEngineRef engine);

/* The DPI of a monitor, as the engine scales its output for it (96 is 100 %). */
KAVORIND_ENGINE_API UINT KavorindGetDpiForMonitor(HMONITOR monitor);

/* Makes the engine's own output follow the process's standard streams again, after they were
 * reopened (for instance on a newly allocated console). */
KAVORIND_ENGINE_API void KavorindResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
