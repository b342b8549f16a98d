// The module's implementation of the C interface in kavorind_engine.h, over
// EngineViewController. The handles are plain structures that own what the interface says they
// own; the reason of the last failed start is kept per thread (the interface's only state).
#include "engine/engine_view_controller.h"
#include "kavorind_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <shellscalingapi.h>
#endif

struct KavorindProject {
    QString folder; // absolute
    QStringList arguments;
};

struct KavorindPluginRegistrar {
    std::string pluginName;
};

struct KavorindEngine {
    EngineViewController* controller = nullptr;
    std::vector<std::unique_ptr<KavorindPluginRegistrar>> registrars;
};

struct KavorindView {
    QWindow* window = nullptr;
};

struct KavorindViewController {
    std::unique_ptr<EngineViewController> controller;
    std::unique_ptr<KavorindEngine> engine;
    std::unique_ptr<KavorindView> view;
};

namespace {

thread_local std::string lastError;

// The folder of the running program, read before the toolkit runs (it gives no answer then).
QString programFolder() {
#ifdef Q_OS_WIN
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return QFileInfo(QString::fromStdWString(path)).absolutePath();
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
#endif
}

// The plugins the host registers; the module has its own layers over these facilities, so a
// registrar is where a plugin would register, and nothing is registered through it.
bool knownPlugin(const std::string& name) {
    static constexpr const char* kPlugins[] = {"DeepLinksPlugin", "FileSelectionPlugin",
                                               "PushCorePlugin",  "SecureStoragePlugin",
                                               "SharePlugin",     "UrlOpenerPlugin"};
    for (const char* known : kPlugins)
        if (name == known)
            return true;
    return false;
}

} // namespace

extern "C" {

unsigned KavorindEngineInterfaceVersion(void) {
    return KAVORIND_ENGINE_INTERFACE_VERSION;
}

const char* KavorindEngineLastError(void) {
    return lastError.c_str();
}

KavorindProjectRef KavorindProjectCreate(const char* folder, size_t argumentCount,
                                         const char* const* arguments) {
    lastError.clear();
    auto* project = new (std::nothrow) KavorindProject;
    if (!project) {
        lastError = "no memory for the project";
        return nullptr;
    }
    const QString given = QString::fromUtf8(folder ? folder : "");
    project->folder = QDir::cleanPath(
        QDir::isRelativePath(given) ? QDir(programFolder()).filePath(given) : given);
    for (size_t i = 0; i < argumentCount; ++i)
        project->arguments << QString::fromUtf8(arguments && arguments[i] ? arguments[i] : "");
    return project;
}

void KavorindProjectDestroy(KavorindProjectRef project) {
    delete project;
}

KavorindViewControllerRef KavorindViewControllerCreate(int width, int height,
                                                       KavorindProjectRef project) {
    lastError.clear();
    if (!project) {
        lastError = "no project";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        lastError = "the view's size is empty";
        return nullptr;
    }
    auto result = std::make_unique<KavorindViewController>();
    result->controller = std::make_unique<EngineViewController>(
        QSize(width, height), project->folder, project->arguments,
        [](int exitCode, const std::string& why) {
            lastError = why;
#ifdef Q_OS_WIN
            // The host's loop ends with the application.
            PostQuitMessage(exitCode);
#else
            Q_UNUSED(exitCode);
#endif
        });
    if (!result->controller->view()) {
        lastError = result->controller->failure();
        return result.release();
    }
    result->engine = std::make_unique<KavorindEngine>();
    result->engine->controller = result->controller.get();
    result->view = std::make_unique<KavorindView>();
    result->view->window = result->controller->view();
    return result.release();
}

void KavorindViewControllerDestroy(KavorindViewControllerRef controller) {
    delete controller;
}

KavorindEngineRef KavorindViewControllerGetEngine(KavorindViewControllerRef controller) {
    return controller ? controller->engine.get() : nullptr;
}

KavorindViewRef KavorindViewControllerGetView(KavorindViewControllerRef controller) {
    return controller ? controller->view.get() : nullptr;
}

KavorindNativeWindow KavorindViewGetNativeWindow(KavorindViewRef view) {
    if (!view || !view->window)
        return KavorindNativeWindow(0);
    return KavorindNativeWindow(view->window->winId());
}

KavorindPluginRegistrarRef KavorindEngineGetRegistrarForPlugin(KavorindEngineRef engine,
                                                               const char* pluginName) {
    if (!engine || !pluginName || !knownPlugin(pluginName))
        return nullptr;
    engine->registrars.push_back(std::make_unique<KavorindPluginRegistrar>());
    engine->registrars.back()->pluginName = pluginName;
    return engine->registrars.back().get();
}

void KavorindEngineSetNextFrameCallback(KavorindEngineRef engine, KavorindFrameCallback callback,
                                        void* userData) {
    if (engine)
        engine->controller->setNextFrameCallback(callback, userData);
}

void KavorindViewControllerForceRedraw(KavorindViewControllerRef controller) {
    if (controller && controller->view)
        controller->controller->forceRedraw();
}

void KavorindEngineReloadSystemFonts(KavorindEngineRef engine) {
    if (engine)
        engine->controller->reloadFonts();
}

void KavorindResyncOutputStreams(void) {
    // The toolkit writes its messages through the C streams, which the host has reopened.
    std::fflush(stdout);
    std::fflush(stderr);
}

#ifndef _WIN32
void KavorindEngineProcessEvents(int maxMilliseconds) {
    if (!QCoreApplication::instance())
        return;
    // The timer bounds the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxMilliseconds > 0 ? maxMilliseconds : 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
#endif

#ifdef _WIN32
bool KavorindViewControllerHandleTopLevelWindowProc(KavorindViewControllerRef controller, HWND hwnd,
                                                    UINT, WPARAM, LPARAM, LRESULT*) {
    // The first message of the host's window makes the view the toolkit's child of it; the
    // toolkit answers its own windows' messages, none of the top-level window's.
    if (controller && controller->view)
        controller->controller->adoptParent(hwnd);
    return false;
}

UINT KavorindGetDpiForMonitor(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return USER_DEFAULT_SCREEN_DPI;
    return dpiX;
}
#endif

} // extern "C"
