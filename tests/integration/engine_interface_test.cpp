// The application module's own engine, driven as a host drives it: through the C interface of
// kavorind_engine.h alone (create, size, first frame, forced redraw, font reload, destroy), on a
// real X display, with the X server asked directly what became of the view's window.
#include "kavorind_engine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace {

// Counts the next-frame callbacks of one kind and checks each runs from the loop, not from
// inside a call into the engine.
struct Frames {
    int count = 0;
    int insideCall = 0;
    bool ranInsideCall = false;
};

void countFrame(void* data) {
    auto* frames = static_cast<Frames*>(data);
    ++frames->count;
    frames->ranInsideCall = frames->ranInsideCall || frames->insideCall > 0;
}

// Serves the engine's events (the host's loop) until `done` or the time-out.
bool serveUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        KavorindEngineProcessEvents(20);
    }
    return true;
}

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// The size of an X window, or an empty size when it does not exist (any more).
QSize xSize(Display* display, Window window) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XSync(display, False);
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    return QSize(int(width), int(height));
}

// The size of the first child window of `window` (the application's root window), or an empty
// size when there is none.
QSize childSize(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, window, &root, &parent, &children, &count) || count == 0)
        return {};
    const QSize size = xSize(display, children[0]);
    XFree(children);
    return size;
}

} // namespace

class TestEngineInterface : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionAndNullHandles();
    void missingFolderSaysWhy();
    void contract();

private:
    QTemporaryDir home;
    Display* display = nullptr;
};

void TestEngineInterface::initTestCase() {
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("data")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("documents")));
    qputenv("KAVORIND_DATA_DIR", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("KAVORIND_DOCUMENTS_DIR",
            QDir(home.path()).filePath(QStringLiteral("documents")).toUtf8());
    display = XOpenDisplay(nullptr);
    QVERIFY2(display, "no X display");
    XSetErrorHandler(ignoreXErrors);
}

void TestEngineInterface::cleanupTestCase() {
    if (display)
        XCloseDisplay(display);
}

void TestEngineInterface::versionAndNullHandles() {
    QCOMPARE(KavorindEngineInterfaceVersion(), unsigned(KAVORIND_ENGINE_INTERFACE_VERSION));
    QVERIFY(KavorindEngineLastError() != nullptr);
    QVERIFY(!KavorindViewControllerCreate(640, 480, nullptr));
    QCOMPARE(QByteArray(KavorindEngineLastError()), QByteArray("no project"));
    QVERIFY(!KavorindViewControllerGetEngine(nullptr));
    QVERIFY(!KavorindViewControllerGetView(nullptr));
    QCOMPARE(KavorindViewGetNativeWindow(nullptr), KavorindNativeWindow(0));
    QVERIFY(!KavorindEngineGetRegistrarForPlugin(nullptr, "DeepLinksPlugin"));
    KavorindEngineSetNextFrameCallback(nullptr, countFrame, nullptr);
    KavorindViewControllerForceRedraw(nullptr);
    KavorindEngineReloadSystemFonts(nullptr);
    KavorindViewControllerDestroy(nullptr);
    KavorindProjectDestroy(nullptr);
}

void TestEngineInterface::missingFolderSaysWhy() {
    const QByteArray missing = QDir(home.path()).filePath(QStringLiteral("nowhere")).toUtf8();
    KavorindProjectRef project = KavorindProjectCreate(missing.constData(), 0, nullptr);
    QVERIFY(project);
    KavorindViewControllerRef controller = KavorindViewControllerCreate(640, 480, project);
    KavorindProjectDestroy(project);
    QVERIFY(controller);
    QVERIFY(!KavorindViewControllerGetEngine(controller));
    QVERIFY(!KavorindViewControllerGetView(controller));
    QCOMPARE(QByteArray(KavorindEngineLastError()),
             "the application folder " + missing + " is missing");
    KavorindViewControllerDestroy(controller);
}

void TestEngineInterface::contract() {
    // The module's own folder, and a link among the arguments as a host would pass it.
    const char* arguments[] = {"kavorind://pustaka"};
    KavorindProjectRef project = KavorindProjectCreate(KAVORIND_MODULE_DIR, 1, arguments);
    QVERIFY(project);
    Frames frames;
    ++frames.insideCall;
    KavorindViewControllerRef controller = KavorindViewControllerCreate(640, 480, project);
    --frames.insideCall;
    // The controller keeps nothing of the project.
    KavorindProjectDestroy(project);
    QVERIFY(controller);
    QCOMPARE(QByteArray(KavorindEngineLastError()), QByteArray());
    KavorindEngineRef engine = KavorindViewControllerGetEngine(controller);
    KavorindViewRef view = KavorindViewControllerGetView(controller);
    QVERIFY(engine);
    QVERIFY(view);
    QVERIFY(KavorindEngineGetRegistrarForPlugin(engine, "UrlOpenerPlugin"));
    QVERIFY(!KavorindEngineGetRegistrarForPlugin(engine, "NoSuchPlugin"));

    // Size: the view is a window of the size asked for.
    const Window window = Window(KavorindViewGetNativeWindow(view));
    QVERIFY(window != 0);
    QCOMPARE(xSize(display, window), QSize(640, 480));

    // First frame: the application's root window draws inside the view, at the view's size.
    KavorindEngineSetNextFrameCallback(engine, countFrame, &frames);
    KavorindViewControllerForceRedraw(controller);
    QVERIFY(serveUntil([&] { return frames.count == 1; }));
    QCOMPARE(childSize(display, window), QSize(640, 480));
    // Once: later frames do not call it again.
    KavorindViewControllerForceRedraw(controller);
    serveUntil([] { return false; }, 300);
    QCOMPARE(frames.count, 1);

    // The host sizes the view; the root follows.
    XResizeWindow(display, window, 800, 600);
    XFlush(display);
    QVERIFY(serveUntil([&] { return childSize(display, window) == QSize(800, 600); }));

    // Forced redraw: a frame comes although nothing changed; a replaced callback never runs.
    Frames replaced;
    KavorindEngineSetNextFrameCallback(engine, countFrame, &replaced);
    KavorindEngineSetNextFrameCallback(engine, countFrame, &frames);
    ++frames.insideCall;
    KavorindViewControllerForceRedraw(controller);
    --frames.insideCall;
    QVERIFY(serveUntil([&] { return frames.count == 2; }));
    QCOMPARE(replaced.count, 0);

    // Font reload: the text is laid out anew and drawn.
    KavorindEngineSetNextFrameCallback(engine, countFrame, &frames);
    ++frames.insideCall;
    KavorindEngineReloadSystemFonts(engine);
    --frames.insideCall;
    QVERIFY(serveUntil([&] { return frames.count == 3; }));
    QVERIFY(!frames.ranInsideCall);

    // One engine per process.
    KavorindProjectRef second = KavorindProjectCreate(KAVORIND_MODULE_DIR, 0, nullptr);
    KavorindViewControllerRef other = KavorindViewControllerCreate(320, 240, second);
    KavorindProjectDestroy(second);
    QVERIFY(other);
    QVERIFY(!KavorindViewControllerGetView(other));
    QCOMPARE(QByteArray(KavorindEngineLastError()),
             QByteArray("the toolkit already runs in this process"));
    KavorindViewControllerDestroy(other);

    // Destroy: a pending callback is cancelled with the controller, and the view's window goes.
    Frames cancelled;
    KavorindEngineSetNextFrameCallback(engine, countFrame, &cancelled);
    KavorindViewControllerForceRedraw(controller);
    KavorindViewControllerDestroy(controller);
    QCOMPARE(cancelled.count, 0);
    QCOMPARE(xSize(display, window), QSize());
}

QTEST_APPLESS_MAIN(TestEngineInterface)
#include "engine_interface_test.moc"
