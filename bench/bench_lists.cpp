// The bookmark list at 10,000 records against the local service (signed in): how long the UI
// thread is held by the start-up synchronisation and by each toggle, and, with the large generated
// regulation open in the viewer, the time from a bookmark tap to the frame that shows the row
// bookmarked. Run it under a display with GL (bench/lists.sh starts xvfb).
//
//   list_sync_ui_block_max_ms    the longest stretch of UI-thread work from making the holder
//                                (10,000 stored, 10,000 on the service, half of them the same ids
//                                with later times) until its load, merge, save and upload ended
//   list_sync_total_ms           the time of all of that
//   list_toggle_ui_block_p95_ms  for a toggle (add or remove) of a bookmark in the merged list:
//                                the longest stretch of UI-thread work from the call until its
//                                save and upload ended; 95th percentile of 40 toggles
//   viewer_bookmark_toggle_ms    from the tap on a row's bookmark icon to the swapped frame that
//                                shows it filled; 95th percentile of 20 taps on visible rows
//
// The UI thread's stretches of work are measured as the gaps between the runs of a timer that
// fires on every turn of the event loop.
#include "bench_app.h"
#include "fake_service.h"
#include "frame_timing.h"
#include "models/law.h"
#include "platform/secure_store.h"
#include "providers/settings_provider.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/actions/provision_actions.h"
#include "screens/viewer_screen/actions/store_viewer_marks.h"
#include "screens/viewer_screen/rows/viewer_row_model.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "service/service_client.h"
#include "utils/async.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <boost/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::percentile;
using bench::showWindow;
using bench::waitForFrame;

constexpr int kRecords = 10000;
constexpr int kToggles = 40;
constexpr int kTaps = 20;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest gap between two runs of a timer that fires on every turn of the event loop: the
// longest stretch of other work on this thread while it runs.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(0);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
    }
    void start() {
        longest_ = 0;
        last_ = clock_.nsecsElapsed();
        timer_.start();
    }
    // The longest gap in milliseconds, the one still open included.
    double stop() {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// A bookmark's JSON form, of a provision of ordinary length. Its node id is none of the generated
// regulation's (a tap on a node bookmarked in any regulation opens the folder dialog instead).
boost::json::object bookmarkJson(int i, const std::string& time) {
    const std::string n = std::to_string(100000 + i);
    boost::json::object o;
    o["id"] = "pasal-" + n + "_root_" + std::to_string(1700000000000LL + i);
    o["lawId"] = "uu-" + std::to_string(i % 300) + "-2020";
    o["lawTitle"] = "Undang-Undang Nomor " + std::to_string(i % 300) +
                    " Tahun 2020 tentang Pengelolaan Sumber Daya Alam dan Lingkungan Hidup";
    o["nodeId"] = "pasal-" + n;
    o["nodeType"] = "PASAL";
    o["nodeNumber"] = n;
    o["nodeTitle"] = "";
    o["nodeContent"] =
        "<p>Setiap orang yang dengan sengaja melakukan perbuatan sebagaimana dimaksud dalam "
        "Pasal " +
        n +
        " ayat (1) dipidana dengan pidana penjara paling lama 5 (lima) tahun dan pidana denda "
        "paling banyak Rp1.000.000.000,00 (satu miliar rupiah).</p>";
    o["folderId"] = nullptr;
    o["timestamp"] = time;
    return o;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The bookmark icons of the rows made so far, by node id.
void collectBookmarkIcons(QQuickItem* item, QHash<QString, QQuickItem*>& out) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("bookmarkAction") && child->parentItem()) {
            const QString nodeId = child->parentItem()->property("nodeId").toString();
            if (!nodeId.isEmpty() && child->isVisible())
                out.insert(nodeId, child->parentItem());
        }
        collectBookmarkIcons(child, out);
    }
}

} // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));

    QTemporaryDir home;
    fake_service::FakeService service(
        fake_service::ServiceOptions{.fixtureDirs = {}, .port = 0, .recordRequests = false});
    if (!home.isValid() || !service.isListening()) {
        std::fprintf(stderr, "bench_lists: no temporary folder or no local service\n");
        return 1;
    }
    service.createAccount(QStringLiteral("budi"), QStringLiteral("budi@example.com"),
                          QStringLiteral("rahasia123"));
    const QString token =
        service.signInElsewhere(QStringLiteral("budi"), QStringLiteral("rahasia123"));

    SecureStore store(SecureStore::Options{home.path(), QStringLiteral("KAVOrind-bench"),
                                           SecureStore::KeyService::KeyFileOnly});
    service::ServiceClient client(service.baseUrl());
    client.setDefaultTimeout(std::chrono::seconds(60));

    // 10,000 stored; 10,000 on the service, the first half the same bookmarks changed later.
    boost::json::array local;
    boost::json::array remote;
    for (int i = 0; i < kRecords; ++i)
        local.push_back(bookmarkJson(i, "2024-01-01T10:00:00.000"));
    for (int i = kRecords / 2; i < kRecords + kRecords / 2; ++i)
        remote.push_back(bookmarkJson(i, "2024-02-01T10:00:00.000"));
    service.setList(QStringLiteral("budi"), QStringLiteral("bookmarks"), std::move(remote));
    QCoro::waitFor(store.write(QStringLiteral("bookmarks"),
                               QString::fromStdString(boost::json::serialize(local))));
    QCoro::waitFor(store.write(QStringLiteral("auth_token"), token));

    // ---- the start-up synchronisation ----
    StallMeter meter;
    QElapsedTimer total;
    total.start();
    meter.start();
    auto settings = std::make_unique<SettingsProvider>(&store, &client);
    QCoro::waitFor(settings->waitUntilIdle());
    const double syncBlock = meter.stop();
    const double syncTotal = msSince(total);
    std::fprintf(stderr, "bench_lists: %lld bookmarks after the merge\n",
                 static_cast<long long>(settings->bookmarks().size()));

    // ---- toggles ----
    std::vector<double> toggles;
    std::vector<double> calls;
    for (int i = 0; i < kToggles; ++i) {
        // Adds a bookmark of a new node, and removes it again on the next round.
        const int n = 900000 + i / 2;
        const NodeFields node(QStringLiteral("pasal-%1").arg(n), QStringLiteral("PASAL"),
                              QString::number(n), QString(), QStringLiteral("<p>isi</p>"));
        meter.start();
        QElapsedTimer call;
        call.start();
        async::startDetached(settings->toggleBookmark(QStringLiteral("uu-bench-2024"),
                                                      QStringLiteral("Undang-Undang Bench"), node));
        const double synchronous = msSince(call);
        calls.push_back(synchronous);
        QCoro::waitFor(settings->waitUntilIdle());
        toggles.push_back(std::max(synchronous, meter.stop()));
    }

    // ---- the viewer ----
    // The page as the program draws it: with the theme, the navigator and the messenger.
    const bench::ScreenInstances instances(settings.get());
    QQmlEngine engine;
    instances.provideTo(&engine);
    QQuickWindow window;
    if (!showWindow(window, "bench_lists"))
        return 1;
    const Law law = Law::fromJson(fixture_gen::largeRegulation());
    StoreViewerMarks marks(settings.get(), nullptr);
    ViewerScreenDependencies deps;
    deps.settings = settings.get();
    deps.marks = &marks;
    auto* state = new ViewerScreenState(ViewerScreen(law), std::move(deps));
    QQmlComponent component(&engine, ViewerScreen::pageUrl());
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("screenState"), QVariant::fromValue(state)}}));
    if (!page) {
        std::fprintf(stderr, "bench_lists: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* item = qobject_cast<QQuickItem*>(page.get());
    item->setParentItem(window.contentItem());
    item->setSize(window.contentItem()->size());
    if (!waitForFrame(window))
        return 1;

    QQuickItem* list = nullptr;
    std::function<void(QQuickItem*)> findList = [&](QQuickItem* i) {
        if (i->objectName() == QLatin1String("viewerRowList"))
            list = i;
        for (QQuickItem* c : i->childItems())
            if (!list)
                findList(c);
    };
    findList(item);
    if (!list) {
        std::fprintf(stderr, "bench_lists: no row list\n");
        return 1;
    }

    std::vector<double> taps;
    std::vector<double> tapCalls; // the tap's own call, up to the notified change of the row
    double contentY = 4000;
    while (int(taps.size()) < kTaps) {
        // Rows somewhere in the body of the regulation.
        list->setProperty("contentY", contentY);
        contentY += 3000;
        if (!waitForFrame(window) || !waitForFrame(window))
            return 1;
        QHash<QString, QQuickItem*> icons;
        collectBookmarkIcons(list, icons);
        for (auto it = icons.cbegin(); it != icons.cend() && int(taps.size()) < kTaps; ++it) {
            QQuickItem* row = it.value();
            if (row->property("bookmarked").toBool())
                continue;
            const QString nodeId = it.key();
            // The first frame swapped with the row drawn bookmarked.
            bool shown = false;
            double shownAfter = 0;
            QElapsedTimer tap;
            const QMetaObject::Connection watch = QObject::connect(
                &window, &QQuickWindow::frameSwapped, &window,
                [&] {
                    if (!shown && row->property("bookmarked").toBool()) {
                        shown = true;
                        shownAfter = msSince(tap);
                    }
                },
                Qt::DirectConnection);
            tap.start();
            state->actions()->bookmarkTapped(nodeId);
            tapCalls.push_back(msSince(tap));
            const bool redrawn = waitFor([&] { return shown; }, 5000);
            QObject::disconnect(watch);
            if (!redrawn) {
                std::fprintf(stderr, "bench_lists: the row of %s was not redrawn\n",
                             qPrintable(nodeId));
                return 1;
            }
            taps.push_back(shownAfter);
            QCoro::waitFor(settings->waitUntilIdle());
            break; // the next tap after the next scroll, on fresh rows
        }
        if (list->property("atYEnd").toBool())
            break;
    }

    std::printf("list_toggle_ui_block_p95_ms: %.2f ms\n", percentile(toggles, 0.95));
    std::printf("list_sync_ui_block_max_ms: %.2f ms\n", syncBlock);
    std::printf("list_sync_total_ms: %.2f ms\n", syncTotal);
    std::printf("viewer_bookmark_toggle_ms: %.2f ms\n", percentile(taps, 0.95));
    std::fprintf(stderr,
                 "bench_lists: toggle median %.2f ms (the call itself %.2f ms); tap median %.2f ms "
                 "(the call itself %.2f ms) over %zu taps\n",
                 percentile(toggles, 0.5), percentile(calls, 0.5), percentile(taps, 0.5),
                 percentile(tapCalls, 0.5), taps.size());
    page.reset();
    settings.reset();
    return 0;
}
