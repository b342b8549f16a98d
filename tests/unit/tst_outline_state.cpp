// The outline drawer's state: the rows of its list model after filtering, folding and opening
// (checked against a copy kept only from the model's change signals), the fixed entries'
// conditions, the focused entry and the theme, and the section-view log of a tap.
#include "models/law.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/outline/outline_state.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Reads a regulation's JSON text from the fixtures folder and parses it as UTF-8.
Law fixture(const QString& name) {
    return Law::fromJsonText(test_support::readFixture(u"regulations/"_s + name).toStdString());
}

// A task that completes at once, returned by loggers that succeed.
QCoro::Task<void> done() {
    co_return;
}

// The co_return makes this a coroutine, so the exception is held in the returned task instead of
// leaving the call itself.
QCoro::Task<void> failing() {
    throw std::runtime_error("queue unreadable");
    co_return;
}

// One logger call, with its details serialized so that calls compare as text.
struct LogCall {
    QString action;
    QString details;
};

// A logger that records its calls.
OutlineState::ActivityLogger recorder(QList<LogCall>& calls) {
    // The lambda captures the list by reference; in each test the list is declared before the
    // state, so it outlives the logger.
    return [&calls](QString action, boost::json::object details) {
        calls.append({action, json_text::serialize(details)});
        return done();
    };
}

// A logger for tests that don't check logging: it accepts any call and succeeds.
OutlineState::ActivityLogger ignored() {
    return [](QString, boost::json::object) {
        return done();
    };
}

// The rows of a list model as rebuilt from its change signals alone: node id, arrow and
// expansion of every row. A view that follows the signals sees these rows.
class Mirror {
public:
    // The mirror takes a snapshot first and then only follows signals, reading each reported row
    // from the model after the change, so it matches the model only if every insert, remove and
    // change is signalled with the right rows.
    explicit Mirror(OutlineListModel* model)
        : model_(model) {
        load();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [this](const QModelIndex&, int first, int last) {
                             for (int r = first; r <= last; ++r)
                                 rows_.insert(r, read(r));
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                         [this](const QModelIndex&, int first, int last) {
                             // first = 6 and last = 11 remove six rows, as in
                             // foldingRemovesOneRun.
                             rows_.remove(first, last - first + 1);
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             // Only rows inside the signalled range are read again; a change
                             // outside it goes unnoticed here, and the comparison with current()
                             // then fails.
                             for (int r = from.row(); r <= to.row(); ++r)
                                 rows_[r] = read(r);
                         });
        // A reset reloads everything and so can never cause a mismatch; the tests require resets
        // to stay at zero, so that changes come as row signals.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] {
            ++resets;
            load();
        });
    }

    QStringList rows() const { return rows_; }
    // The same rows read from the model now.
    QStringList current() const {
        QStringList out;
        for (int r = 0; r < model_->rowCount(); ++r)
            out << read(r);
        return out;
    }
    // Counts the modelReset signals seen since construction.
    int resets = 0;

private:
    void load() { rows_ = current(); }
    // A row as text: the node id, plus " v" or " >" when the row has an arrow, depending on
    // whether it is expanded.
    QString read(int r) const {
        const QModelIndex i = model_->index(r);
        QString row = i.data(OutlineListModel::NodeIdRole).toString();
        if (i.data(OutlineListModel::HasArrowRole).toBool())
            row += i.data(OutlineListModel::ExpandedRole).toBool() ? u" v"_s : u" >"_s;
        return row;
    }

    OutlineListModel* model_;
    QStringList rows_;
};

// Looks the id up in the rows as they are now; qFatal aborts the run if it is absent, so a
// misspelled id cannot fall through to another row.
int rowOf(OutlineState& state, const QString& nodeId) {
    const QStringList ids = state.rows().nodeIds();
    const int row = int(ids.indexOf(nodeId));
    if (row < 0)
        qFatal("no row %s", qPrintable(nodeId));
    return row;
}

// "|"-separated steps: "filter:<text>", "clear", "expand", "collapse", "toggle:<node id>".
void run(OutlineState& state, const QString& steps, const QString& idPrefix = QString()) {
    // Empty segments are skipped, so an empty steps string does nothing.
    for (const QString& step : steps.split(u'|', Qt::SkipEmptyParts)) {
        if (step.startsWith(u"filter:"_s))
            state.setQuery(step.mid(7));
        else if (step == u"clear"_s)
            state.clearQuery();
        else if (step == u"expand"_s)
            state.expandAll();
        else if (step == u"collapse"_s)
            state.collapseAll();
        else if (step.startsWith(u"toggle:"_s))
            state.toggle(rowOf(state, idPrefix + step.mid(7)));
        else
            qFatal("unknown step %s", qPrintable(step));
    }
}

// Node ids without the fixture's common prefix, arrows as " >" (folded) and " v" (open).
QStringList shortRows(const QStringList& rows) {
    QStringList out;
    // r is a copy, so remove() leaves the input list unchanged.
    for (QString r : rows)
        out << r.remove(u"uu14-2023-"_s);
    return out;
}

} // namespace

class TestOutlineState : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void foldingRemovesOneRun();
    void rowsOnTheLargeRegulation();
    void treeFromTheWorker_data();
    void treeFromTheWorker();
    void closingAndExplanationEntries_data();
    void closingAndExplanationEntries();
    void queryAndClear();
    void focusedEntry();
    void themeColours();
    void activateLogsTheSectionView();
    void activateOutsideTheRows();
    void immediateLogFailure();
    void laterLogFailure();
};

void TestOutlineState::rows_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("rows");
    // The folded start shows only the four chapters, each with a closed arrow.
    QTest::newRow("initial") << u""_s
                             << QStringList{u"bab-1 >"_s, u"bab-2 >"_s, u"bab-3 >"_s, u"bab-4 >"_s};
    QTest::newRow("one chapter open")
        << u"toggle:bab-3"_s
        << QStringList{u"bab-1 >"_s,          u"bab-2 >"_s,          u"bab-3 v"_s,
                       u"bab-3-bagian-1 >"_s, u"bab-3-bagian-2 >"_s, u"bab-4 >"_s};
    QTest::newRow("all open") << u"expand"_s
                              << QStringList{
                                     u"bab-1 v"_s,          u"pasal-1"_s,
                                     u"bab-2 v"_s,          u"pasal-2"_s,
                                     u"pasal-3"_s,          u"bab-3 v"_s,
                                     u"bab-3-bagian-1 v"_s, u"pasal-4"_s,
                                     u"bab-3-bagian-2 v"_s, u"bab-3-bagian-2-paragraf-1 v"_s,
                                     u"pasal-5"_s,          u"pasal-5a"_s,
                                     u"bab-4 v"_s,          u"pasal-6"_s,
                                     u"pasal-7"_s};
    QTest::newRow("all open, then folded")
        << u"expand|collapse"_s
        << QStringList{u"bab-1 >"_s, u"bab-2 >"_s, u"bab-3 >"_s, u"bab-4 >"_s};
    // "penyusutan": in an item of a paragraph of Pasal 3, in the titles of a part and of a
    // paragraph, and in a paragraph of Pasal 5.
    QTest::newRow("filter") << u"filter:penyusutan"_s
                            << QStringList{u"bab-2 v"_s,
                                           u"pasal-3"_s,
                                           u"bab-3 v"_s,
                                           u"bab-3-bagian-2 v"_s,
                                           u"bab-3-bagian-2-paragraf-1 v"_s,
                                           u"pasal-5"_s};
    // Folding bagian-2 under the filter hides the match below it, while the branch of Pasal 3
    // stays shown.
    QTest::newRow("filter, parent of the match folded")
        << u"filter:penyusutan|toggle:bab-3-bagian-2"_s
        << QStringList{u"bab-2 v"_s, u"pasal-3"_s, u"bab-3 v"_s, u"bab-3-bagian-2 >"_s};
    // Clearing keeps what the filter opened and shows every child of the open nodes, for example
    // pasal-2 and pasal-5a, which did not match; bab-1, bab-3-bagian-1 and bab-4 stay folded.
    QTest::newRow("filter, cleared")
        << u"filter:penyusutan|clear"_s
        << QStringList{u"bab-1 >"_s,          u"bab-2 v"_s,
                       u"pasal-2"_s,          u"pasal-3"_s,
                       u"bab-3 v"_s,          u"bab-3-bagian-1 >"_s,
                       u"bab-3-bagian-2 v"_s, u"bab-3-bagian-2-paragraf-1 v"_s,
                       u"pasal-5"_s,          u"pasal-5a"_s,
                       u"bab-4 >"_s};
    // No match leaves no rows at all, not even the chapters.
    QTest::newRow("nothing matches") << u"filter:kuantum"_s << QStringList{};
    // A second query is set while the list is empty; the expected rows stay empty.
    QTest::newRow("nothing matches, then something")
        << u"filter:kuantum|filter:pasal 5 ayat"_s << QStringList{};
    // Typing on: the matches grow fewer; what the first letters opened stays open and shows
    // once the field is cleared.
    const QString typing = u"filter:s|filter:si|filter:sis|filter:sist|filter:siste|"
                           u"filter:sistem elektronik yang andal"_s;
    // The full sentence matches only pasal-4, shown under its part and its chapter.
    QTest::newRow("typing") << typing
                            << QStringList{u"bab-3 v"_s, u"bab-3-bagian-1 v"_s, u"pasal-4"_s};
    // The one-letter query opened every node, so after clearing the outline is fully expanded.
    QTest::newRow("typing, then cleared")
        << typing + u"|clear"_s
        << QStringList{u"bab-1 v"_s,          u"pasal-1"_s,
                       u"bab-2 v"_s,          u"pasal-2"_s,
                       u"pasal-3"_s,          u"bab-3 v"_s,
                       u"bab-3-bagian-1 v"_s, u"pasal-4"_s,
                       u"bab-3-bagian-2 v"_s, u"bab-3-bagian-2-paragraf-1 v"_s,
                       u"pasal-5"_s,          u"pasal-5a"_s,
                       u"bab-4 v"_s,          u"pasal-6"_s,
                       u"pasal-7"_s};
    // Collapsing while filtered folds the one remaining chapter down to a single row.
    QTest::newRow("collapse under a filter")
        << u"filter:sistem elektronik yang andal|collapse"_s << QStringList{u"bab-3 >"_s};
}

void TestOutlineState::rows() {
    QFETCH(QString, steps);
    QFETCH(QStringList, rows);
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), ignored());
    // The tester checks the model's consistency after each signal during the steps and reports
    // failures through QtTest.
    QAbstractItemModelTester tester(state.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    Mirror mirror(state.model());
    QSignalSpy counts(state.model(), &OutlineListModel::countChanged);
    run(state, steps, u"uu14-2023-"_s);
    QCOMPARE(shortRows(mirror.current()), rows);
    // The mirror must equal the model, which shows that the signals described every change.
    QCOMPARE(mirror.rows(), mirror.current());
    QCOMPARE(mirror.resets, 0);
    QCOMPARE(state.model()->count(), int(rows.size()));
    // Only a result other than the initial four rows surely changed the count; with four rows the
    // count may have moved away and come back.
    if (rows.size() != 4)
        QVERIFY(!counts.isEmpty());
}

void TestOutlineState::foldingRemovesOneRun() {
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), ignored());
    state.expandAll();
    QSignalSpy removed(state.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(state.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(state.model(), &QAbstractItemModel::dataChanged);
    const int row = rowOf(state, u"uu14-2023-bab-3"_s);
    // With everything open, bab-1, pasal-1, bab-2, pasal-2 and pasal-3 come before bab-3, so it is
    // row 5.
    QCOMPARE(row, 5);

    state.toggle(row);
    // Folding bab-3 removes its six visible descendants, rows 6 to 11, in a single signal.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 6);
    QCOMPARE(removed.first().at(2).toInt(), 11);
    QCOMPARE(inserted.size(), 0);
    // Only bab-3's own row changes, for its arrow.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 5);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 5);

    // Opened again: the part and the paragraph below it are still open.
    state.toggle(row);
    // Reopening inserts the same six rows in one signal, because the descendants kept their open
    // state.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 6);
    QCOMPARE(inserted.first().at(2).toInt(), 11);
}

void TestOutlineState::rowsOnTheLargeRegulation() {
    // A fixed pseudo-random sequence of keystrokes, folds and buttons; after each step the rows
    // rebuilt from the signals equal the model's and the tree's displayed entries.
    OutlineState state(Law::fromJson(fixture_gen::largeRegulation()), ignored());
    Mirror mirror(state.model());
    const QStringList words{u"penyelenggaraan"_s, u"pasal 12"_s, u"retensi berkala"_s,
                            u"bagian kedua"_s,    u"kuantum"_s,  u"ayat (3)"_s};
    // A fixed seed gives the same sequence of steps on every run.
    quint32 seed = 7;
    const auto next = [&seed] {
        // A linear congruential step modulo 2^32, since unsigned overflow wraps; the shift by 8
        // drops the low bits, which repeat with short periods in such a generator.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 300; ++step) {
        // Picks 0–4 type a word prefix, 5–7 toggle a random row, 8 expands or collapses
        // everything, and 9 clears the query; a toggle pick on an empty list also falls through to
        // clearing.
        const quint32 pick = next() % 10;
        if (pick < 5) {
            const QString& word = words[qsizetype(next() % quint32(words.size()))];
            // The prefix length runs from 1 to the whole word; for "penyelenggaraan" it is 1 +
            // next() % 15.
            state.setQuery(word.left(qsizetype(1 + next() % quint32(word.size()))));
        } else if (pick < 8 && state.model()->count() > 0) {
            state.toggle(int(next() % quint32(state.model()->count())));
        } else if (pick == 8) {
            next() % 2 ? state.expandAll() : state.collapseAll();
        } else {
            state.clearQuery();
        }
        if (mirror.rows() != mirror.current())
            QFAIL(qPrintable(u"rows differ after step "_s + QString::number(step)));
        QStringList shown;
        // The rows must also equal the tree's displayed entries, which ties the list model to the
        // tree it shows.
        for (int i : state.tree().displayedEntries())
            shown << state.tree().entry(i).nodeId;
        QCOMPARE(state.rows().nodeIds(), shown);
    }
    QCOMPARE(mirror.resets, 0);
}

void TestOutlineState::treeFromTheWorker_data() {
    // How the drawer's rows come: the worker's tree on its own, or the drawer opening first.
    QTest::addColumn<bool>("drawerOpens");
    QTest::newRow("the worker's tree arrives") << false;
    QTest::newRow("the drawer opens") << true;
}

void TestOutlineState::treeFromTheWorker() {
    QFETCH(bool, drawerOpens);
    OutlineState state(Law::fromJson(fixture_gen::largeRegulation()), ignored());
    OutlineListModel* view = state.viewModel();
    QAbstractItemModelTester tester(view, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The tester and the mirror watch the view model before the tree is ready, so the rows'
    // arrival must come through proper signals and not through a reset.
    Mirror mirror(view);
    if (drawerOpens) {
        // prepare() makes the tree ready at once, as the next check requires without waiting.
        state.prepare();
        QVERIFY(state.isTreeReady());
    }
    // The rows of the folded outline: the roots, as many as the regulation's chapters.
    QTRY_VERIFY(state.isTreeReady());
    QCOMPARE(view->count(), int(state.tree().roots().size()));
    // The regulation has forty chapters, so the folded outline shows forty rows.
    QCOMPARE(view->count(), 40);
    QCOMPARE(mirror.rows(), mirror.current());
    QCOMPARE(mirror.resets, 0);
}

void TestOutlineState::closingAndExplanationEntries_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("explanation");
    QTest::addColumn<int>("rows");
    const QString uu = u"uu_kearsipan_digital.json"_s;
    QTest::newRow("unfiltered") << uu << u""_s << true << true << 4;
    // Only the additional signatory's name holds it: the structural entries go, PENUTUP stays.
    QTest::newRow("additional signatory") << uu << u"andi prasetyo"_s << true << true << 0;
    // A date is likewise found only in the closing data.
    QTest::newRow("date of enactment") << uu << u"2023-06-12"_s << true << true << 0;
    // A query found nowhere hides the closing entry and emits one change signal.
    QTest::newRow("nothing") << uu << u"kuantum"_s << false << true << 0;
    QTest::newRow("structure only") << uu << u"penyusutan"_s << false << true << 6;
    // In every row the explanation entry stays visible, whatever the query.
    QTest::newRow("explanations per article only")
        << u"perpres_perubahan_arsip.json"_s << u"zzz"_s << false << true << 0;
}

void TestOutlineState::closingAndExplanationEntries() {
    QFETCH(QString, file);
    QFETCH(QString, query);
    QFETCH(bool, closing);
    QFETCH(bool, explanation);
    QFETCH(int, rows);
    OutlineState state(fixture(file), ignored());
    // Before any query every fixture shows the closing entry.
    QVERIFY(state.closingVisible());
    QSignalSpy spy(&state, &OutlineState::closingVisibleChanged);
    state.setQuery(query);
    QCOMPARE(state.closingVisible(), closing);
    // closingVisibleChanged fires only when the visibility flips, so rows that keep it see no
    // signal.
    QCOMPARE(spy.size(), closing ? 0 : 1);
    QCOMPARE(state.explanationVisible(), explanation);
    QCOMPARE(state.model()->count(), rows);
}

void TestOutlineState::queryAndClear() {
    // No closing data, no explanations: neither fixed entry, whatever the query.
    Law law = fixture(u"uu_kearsipan_digital.json"_s);
    // The pointers let one loop clear each QString field in place.
    for (QString* field : {&law.jabatan1, &law.nama1, &law.jabatan2, &law.nama2, &law.pengumuman,
                           &law.nomorPengumuman, &law.tahunPengumuman, &law.penutup1})
        field->clear();
    law.penandatanganTambahan.clear();
    law.penjelasanUmum.clear();
    law.penjelasanPasal = ExplanationMap();
    OutlineState state(law, ignored());
    QVERIFY(!state.closingVisible());
    QVERIFY(!state.explanationVisible());

    QSignalSpy queries(&state, &OutlineState::queryChanged);
    state.setQuery(u"Arsip"_s);
    QCOMPARE(state.query(), u"Arsip"_s);
    QVERIFY(!state.closingVisible());
    // Setting the same query again emits no queryChanged.
    state.setQuery(u"Arsip"_s);
    QCOMPARE(queries.size(), 1);
    // Clearing is a change too, which gives the second signal.
    state.clearQuery();
    QCOMPARE(state.query(), QString());
    QCOMPARE(queries.size(), 2);
    QVERIFY(!state.closingVisible());
}

void TestOutlineState::focusedEntry() {
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), ignored());
    state.expandAll();
    OutlineListModel* model = state.model();
    const QModelIndex pasal = model->index(rowOf(state, u"uu14-2023-pasal-4"_s));
    const QModelIndex bab = model->index(rowOf(state, u"uu14-2023-bab-3"_s));
    // An unfocused article label is black at alpha 138, not bold, at 11 px; a chapter is bold at
    // 12 px.
    QCOMPARE(pasal.data(OutlineListModel::LabelColorRole).value<QColor>(), QColor(0, 0, 0, 138));
    QCOMPARE(pasal.data(OutlineListModel::LabelBoldRole).toBool(), false);
    QCOMPARE(pasal.data(OutlineListModel::LabelPixelSizeRole).toInt(), 11);
    QCOMPARE(bab.data(OutlineListModel::LabelPixelSizeRole).toInt(), 12);
    QCOMPARE(bab.data(OutlineListModel::LabelBoldRole).toBool(), true);
    // The indent is 16 plus 12 per level: bab-3 at level 0 gets 16, and pasal-4 under bab-3 and
    // bagian-1 gets 2 * 12 + 16 = 40.
    QCOMPARE(bab.data(OutlineListModel::IndentRole).toInt(), 16);
    QCOMPARE(pasal.data(OutlineListModel::IndentRole).toInt(), 2 * 12 + 16);
    // The article's label is its bare number.
    QCOMPARE(pasal.data(OutlineListModel::LabelRole).toString(), u"4"_s);

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy focus(&state, &OutlineState::focusNodeIdChanged);
    // Focusing redraws only the focused row, which turns bold and takes the focus colour.
    state.setFocusNodeId(u"uu14-2023-pasal-4"_s);
    QCOMPARE(focus.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(pasal.data(OutlineListModel::FocusedRole).toBool(), true);
    QCOMPARE(pasal.data(OutlineListModel::LabelBoldRole).toBool(), true);
    QCOMPARE(pasal.data(OutlineListModel::LabelColorRole).value<QColor>(), QColor(0xFF448AFF));

    // Moving the focus redraws the old and the new entry.
    state.setFocusNodeId(u"uu14-2023-bab-3"_s);
    // Two more dataChanged signals: one for the old entry and one for the new entry.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(pasal.data(OutlineListModel::FocusedRole).toBool(), false);
    QCOMPARE(bab.data(OutlineListModel::LabelColorRole).value<QColor>(), QColor(0xFF448AFF));
    // Setting the same id again emits no focusNodeIdChanged.
    state.setFocusNodeId(u"uu14-2023-bab-3"_s);
    QCOMPARE(focus.size(), 2);
}

void TestOutlineState::themeColours() {
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), ignored());
    state.expandAll();
    const QModelIndex pasal = state.model()->index(rowOf(state, u"uu14-2023-pasal-1"_s));
    const QModelIndex bab = state.model()->index(rowOf(state, u"uu14-2023-bab-1"_s));
    QCOMPARE(state.arrowColor(), QColor(0, 0, 0, 115));
    QSignalSpy theme(&state, &OutlineState::themeChanged);
    QSignalSpy changed(state.model(), &QAbstractItemModel::dataChanged);
    // Two setter calls give two themeChanged and two dataChanged signals.
    state.setDark(true);
    state.setTextColor(QColor(0xE6, 0xE1, 0xE5));
    QCOMPARE(theme.size(), 2);
    QCOMPARE(changed.size(), 2);
    // In the dark theme arrows are white at alpha 138, article labels white at alpha 179, and
    // chapter labels take the text colour that was set.
    QCOMPARE(state.arrowColor(), QColor(255, 255, 255, 138));
    QCOMPARE(pasal.data(OutlineListModel::LabelColorRole).value<QColor>(),
             QColor(255, 255, 255, 179));
    QCOMPARE(bab.data(OutlineListModel::LabelColorRole).value<QColor>(), QColor(0xE6, 0xE1, 0xE5));
    // An open chapter shows expand_more and a folded one shows chevron_right.
    QCOMPARE(bab.data(OutlineListModel::ArrowIconRole).toString(), u"expand_more"_s);
    state.toggle(bab.row());
    QCOMPARE(bab.data(OutlineListModel::ArrowIconRole).toString(), u"chevron_right"_s);
}

void TestOutlineState::activateLogsTheSectionView() {
    QList<LogCall> calls;
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), recorder(calls));
    // The rows are filtered first, so the test can check that a tap changes neither the filter nor
    // the rows.
    state.setQuery(u"penyusutan"_s);
    const QStringList before = state.rows().nodeIds();
    const int row = rowOf(state, u"uu14-2023-bab-3-bagian-2"_s);

    // activate returns the row's node id and logs VIEW_SECTION with the regulation's id and title
    // and the node's id, type and title.
    QCOMPARE(state.activate(row), u"uu14-2023-bab-3-bagian-2"_s);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().action, u"VIEW_SECTION"_s);
    QCOMPARE(calls.first().details,
             uR"({"regulationId":"uu-2023-014","regulationTitle":"Undang-Undang Republik )"
             uR"(Indonesia Nomor 14 Tahun 2023 tentang Kearsipan Digital","nodeId":)"
             uR"("uu14-2023-bab-3-bagian-2","nodeType":"BAGIAN","nodeTitle":"Bagian Kedua - )"
             uR"(Pemeliharaan dan Penyusutan"})"_s);
    // The tap leaves the filter and the expansion as they were.
    QCOMPARE(state.query(), u"penyusutan"_s);
    QCOMPARE(state.rows().nodeIds(), before);

    // The entry in focus already: logged again.
    state.setFocusNodeId(u"uu14-2023-bab-3-bagian-2"_s);
    // Focus does not stop logging: a second tap on the focused entry logs a second call.
    QCOMPARE(state.activate(row), u"uu14-2023-bab-3-bagian-2"_s);
    QCOMPARE(calls.size(), 2);
}

void TestOutlineState::activateOutsideTheRows() {
    QList<LogCall> calls;
    OutlineState state(fixture(u"uu_kearsipan_digital.json"_s), recorder(calls));
    // Rows outside 0 to count - 1 return an empty id and log nothing; the unfiltered outline has
    // four rows, so 4 is past the end.
    QCOMPARE(state.activate(-1), QString());
    QCOMPARE(state.activate(4), QString());
    QVERIFY(calls.isEmpty());
}

void TestOutlineState::immediateLogFailure() {
    test_support::LogCapture log;
    OutlineState state(
        fixture(u"uu_kearsipan_digital.json"_s),
        OutlineState::ActivityLogger([](QString, boost::json::object) -> QCoro::Task<void> {
            throw std::runtime_error("no account holder");
        }));
    // activate still returns the id, and the exception's message is logged once.
    QCOMPARE(state.activate(0), u"uu14-2023-bab-1"_s);
    QCOMPARE(log.lines(), QStringList{u"Failed to log section view: no account holder"_s});
}

void TestOutlineState::laterLogFailure() {
    test_support::LogCapture log;
    OutlineState state(
        fixture(u"uu_kearsipan_digital.json"_s),
        OutlineState::ActivityLogger([](QString, boost::json::object) { return failing(); }));
    QCOMPARE(state.activate(1), u"uu14-2023-bab-2"_s);
    // QTRY_COMPARE processes events while it waits, so the message may arrive after activate has
    // returned.
    QTRY_COMPARE(log.lines(), QStringList{u"Failed to log section view: queue unreadable"_s});
}

QTEST_GUILESS_MAIN(TestOutlineState)
#include "tst_outline_state.moc"
