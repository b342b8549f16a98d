// The outline drawer's filter on a large generated regulation (about 1,000 articles): a fixed set
// of queries is typed letter by letter (with a few corrections and clears), and each keystroke is
// timed from the new filter text to the outline's list model being up to date. Prints the 95th
// percentile (and the median and maximum) over several rounds, the time to build the outline, and
// the time of "Buka Semua" and "Tutup Semua". Further figures time the same keystrokes up to the
// next frame of the open drawer (its list view laid out and drawn, offscreen), with the model's
// runs of row removals and insertions and, for comparison, with a reset per keystroke; and the
// matching done directly (every text lower-cased on each keystroke).
#include "bench_app.h"
#include "models/law.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/outline/outline_state.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// One keystroke: the filter text after it.
std::vector<QString> keystrokes() {
    std::vector<QString> texts;
    const auto type = [&](const QString& base, const QString& word) {
        QString text = base;
        for (QChar c : word) {
            text += c;
            texts.push_back(text);
        }
        return text;
    };
    const auto backspace = [&](QString text, int n) {
        for (int i = 0; i < n; ++i) {
            text.chop(1);
            texts.push_back(text);
        }
        return text;
    };
    // A word of nearly every provision, narrowed down to a phrase that a few hold.
    QString t = type(QString(), QStringLiteral("penyelenggaraan"));
    t = type(t, QStringLiteral(" arsip wajib"));
    t = backspace(t, t.size());
    // Article numbers: "pasal 12" holds Pasal 12, 120 to 129 and the references to them.
    t = type(QString(), QStringLiteral("Pasal 12"));
    t = backspace(t, 2);
    t = type(t, QStringLiteral("987"));
    t = backspace(t, t.size());
    // A word that no provision holds.
    t = type(QString(), QStringLiteral("kuantum"));
    t = backspace(t, t.size());
    // The closing data and the definitions.
    t = type(QString(), QStringLiteral("retensi berkala"));
    backspace(t, t.size());
    return texts;
}

// The drawer's rows as a model that is reset as a whole on every change (what the drawer would
// see if the outline's model reset itself instead of removing and inserting runs of rows).
class ResettingRows : public QAbstractListModel {
public:
    explicit ResettingRows(OutlineListModel* rows)
        : rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : rows_->rowCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return rows_->data(rows_->index(index.row()), role);
    }
    QHash<int, QByteArray> roleNames() const override { return rows_->roleNames(); }
    void change(const std::function<void()>& f) {
        beginResetModel();
        f();
        endResetModel();
    }

private:
    OutlineListModel* rows_;
};

// Times each keystroke up to the next frame of the open drawer (its list laid out and drawn).
std::vector<double> framedKeystrokes(const Law& law, const std::vector<QString>& texts,
                                     bool resetting, std::vector<double>* frameAlone) {
    const auto ignoreLog = [](QString, boost::json::object) -> QCoro::Task<void> {
        co_return;
    };
    OutlineState state(law, OutlineState::ActivityLogger(ignoreLog));
    ResettingRows resettingRows(state.model());
    // The theme and the rest that the program hands to QML (default settings).
    bench::DefaultSettings defaults;
    const bench::ScreenInstances instances(&defaults.get());
    QQmlEngine engine;
    instances.provideTo(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Kavorind\n"
                      "Window { width: 1000; height: 800; visible: true\n"
                      "  property alias drawer: d\n  OutlineDrawer { id: d } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "bench_outline: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    auto* drawer = qvariant_cast<QObject*>(root->property("drawer"));
    drawer->setProperty("outline", QVariant::fromValue(&state));
    if (resetting) {
        auto* content = qvariant_cast<QQuickItem*>(drawer->property("contentItem"));
        auto* list = content->findChild<QObject*>(QStringLiteral("outlineList"));
        list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(&resettingRows)));
    }
    QMetaObject::invokeMethod(drawer, "open");
    QEventLoop loop;
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();

    for (int i = 0; frameAlone && i < 30; ++i) {
        const auto start = Clock::now();
        (void)window->grabWindow();
        frameAlone->push_back(msSince(start));
    }
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        for (const QString& text : texts) {
            const auto start = Clock::now();
            if (resetting)
                resettingRows.change([&] { state.setQuery(text); });
            else
                state.setQuery(text);
            (void)window->grabWindow(); // polishes (lays out the list) and draws one frame
            if (round > 0)
                times.push_back(msSince(start));
        }
        state.collapseAll();
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    // The drawer reads the reader settings (theme): keep them out of the user's folders.
    QTemporaryDir home;
    qputenv("KAVORIND_DATA_DIR", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("KAVORIND_DOCUMENTS_DIR", home.filePath(QStringLiteral("documents")).toUtf8());
    QGuiApplication app(argc, argv);
    const Law law = Law::fromJson(fixture_gen::largeRegulation());

    const auto ignoreLog = [](QString, boost::json::object) -> QCoro::Task<void> {
        co_return;
    };

    auto start = Clock::now();
    OutlineState state(law, OutlineState::ActivityLogger(ignoreLog));
    const double buildMs = msSince(start);
    std::fprintf(stderr, "bench_outline: %lld nodes at the top, %d outline entries, %d rows\n",
                 static_cast<long long>(law.nodesTree.size()), state.tree().size(),
                 state.rows().count());

    const std::vector<QString> texts = keystrokes();
    std::vector<double> times;
    const int rounds = 5;
    int maxRows = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& text : texts) {
            start = Clock::now();
            state.setQuery(text);
            const double ms = msSince(start);
            if (round > 0) // the first round warms up the caches
                times.push_back(ms);
            maxRows = std::max(maxRows, state.rows().count());
        }
        state.collapseAll();
    }

    std::vector<double> expandTimes;
    std::vector<double> collapseTimes;
    for (int i = 0; i < 5; ++i) {
        start = Clock::now();
        state.expandAll();
        expandTimes.push_back(msSince(start));
        start = Clock::now();
        state.collapseAll();
        collapseTimes.push_back(msSince(start));
    }
    std::fprintf(stderr, "bench_outline: %zu keystrokes timed, up to %d rows shown\n", times.size(),
                 maxRows);

    // For comparison, the filter's matching done directly: every entry's label and searchable
    // text lower-cased on each keystroke (the texts themselves built once).
    std::vector<QString> labels;
    std::vector<QString> searchTexts;
    qsizetype totalText = 0;
    {
        std::vector<const LawNode*> nodes;
        std::vector<const LawNode*> stack;
        for (const LawNode& n : law.nodesTree)
            stack.push_back(&n);
        std::reverse(stack.begin(), stack.end());
        QHash<QString, const LawNode*> byId;
        while (!stack.empty()) {
            const LawNode* n = stack.back();
            stack.pop_back();
            if (!byId.contains(n->id))
                byId.insert(n->id, n);
            for (auto it = n->children.crbegin(); it != n->children.crend(); ++it)
                stack.push_back(&*it);
        }
        for (const OutlineTreeNode& e : state.tree().entries()) {
            labels.push_back(e.label);
            searchTexts.push_back(getSearchableContent(*byId.value(e.nodeId)));
            totalText += searchTexts.back().size();
        }
    }
    std::vector<double> directTimes;
    int directMatches = 0;
    for (std::size_t k = 0; k < texts.size(); k += 4) {
        if (texts[k].isEmpty())
            continue;
        start = Clock::now();
        const QString q = texts[k].toLower();
        int matches = 0;
        for (std::size_t i = 0; i < labels.size(); ++i)
            matches += labels[i].toLower().contains(q) || searchTexts[i].toLower().contains(q);
        directTimes.push_back(msSince(start));
        directMatches += matches;
    }
    std::fprintf(stderr, "bench_outline: searchable texts of all entries: %lld characters (%d)\n",
                 static_cast<long long>(totalText), directMatches);

    // The same keystrokes with the drawer open on screen, up to its next frame: with the rows
    // updated by runs of removals and insertions, and, for comparison, by a reset per keystroke.
    std::vector<double> frameOnly;
    const std::vector<double> frameTimes = framedKeystrokes(law, texts, false, &frameOnly);
    const std::vector<double> resetTimes = framedKeystrokes(law, texts, true, nullptr);

    std::printf("outline_filter_p95_ms: %.3f ms\n", percentile(times, 0.95));
    std::printf("outline_filter_median_ms: %.3f ms\n", percentile(times, 0.5));
    std::printf("outline_filter_max_ms: %.3f ms\n", percentile(times, 1.0));
    std::printf("outline_filter_frame_p95_ms: %.3f ms\n", percentile(frameTimes, 0.95));
    std::printf("outline_filter_frame_reset_p95_ms: %.3f ms\n", percentile(resetTimes, 0.95));
    std::printf("outline_frame_alone_median_ms: %.3f ms\n", percentile(frameOnly, 0.5));
    std::printf("outline_filter_direct_p95_ms: %.3f ms\n", percentile(directTimes, 0.95));
    std::printf("outline_build_ms: %.2f ms\n", buildMs);
    std::printf("outline_expand_all_ms: %.3f ms\n", percentile(expandTimes, 0.5));
    std::printf("outline_collapse_all_ms: %.3f ms\n", percentile(collapseTimes, 0.5));
    return 0;
}
