// The viewer screen's state: the mode it opens in, the opening activity entry, mode switches,
// rows kept across a settings or bookmark change, the explanation boxes, link taps, and the
// formatted explanation texts the rows draw.
#include "platform/secure_store.h"
#include "providers/settings_provider.h"
#include "screens/viewer_screen/actions/viewer_marks.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/html_helper.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Registers std::optional<QString> with the meta-type system so the QTest data tables can hold it
// in a QVariant, which the focus and source columns need.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Reads "regulations/<name>.json" from the test data and parses it into a Law; for example
// "uu_kearsipan_digital" reads "regulations/uu_kearsipan_digital.json". The text goes through
// std::string because fromJsonText takes one.
Law loadFixture(const QString& name) {
    return Law::fromJsonText(
        test_support::readFixture(u"regulations/"_s + name + u".json"_s).toStdString());
}

// One call to the logActivity dependency as make records it, so a test can check the action name,
// the detail values and the order of the detail keys.
struct LoggedEntry {
    QString action;
    boost::json::object details;
};

// Marks that a test sets.
class FakeMarks : public ViewerMarks {
public:
    // Both sets hold keys joined as lawId + "/" + nodeId, the same join the overrides build, so a
    // test marks a node by inserting law.id + "/" + its id.
    QSet<QString> bookmarked;
    QSet<QString> noted;
    // Answers from the set alone, so a test changes a set and then emits the inherited changed()
    // signal for the screen state to read the marks again.
    bool isBookmarked(const QString& lawId, const QString& nodeId) const override {
        return bookmarked.contains(lawId + u'/' + nodeId);
    }
    bool hasNote(const QString& lawId, const QString& nodeId) const override {
        return noted.contains(lawId + u'/' + nodeId);
    }
};

// The keys of an object in order.
QStringList keysOf(const boost::json::object& o) {
    // A boost::json::object keeps its members in insertion order, so this list lets openingEntry
    // compare the order of the detail keys and not just which keys are present.
    QStringList keys;
    for (const auto& kv : o)
        keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
    return keys;
}

// o.at throws if the key is missing and as_string throws if the value is not a string. A missing
// or mistyped detail therefore fails the test by exception rather than by a comparison.
QString text(const boost::json::object& o, const char* key) {
    return json_text::toQString(o.at(key).as_string());
}

} // namespace

// Drives ViewerScreenState without any view. Each test slot builds its state through make, and
// each _data slot supplies rows to the test slot of the same name.
class TestViewerState : public QObject {
    Q_OBJECT
private slots:
    void openingMode_data();
    void openingMode();
    void openingEntry_data();
    void openingEntry();
    void openingEntryOnlyOnce();
    void modeSwitches();
    void explanationBoxesSurviveModeSwitches();
    void settingsChangeKeepsTheRows();
    void marksChangeKeepsTheRows();
    void marksAfterAModeSwitch_data();
    void marksAfterAModeSwitch();
    void modelDiffs();
    void duplicateKeysScrollToTheFirst();
    void linkTaps_data();
    void linkTaps();
    void explanationTexts();
    void piecesAreParsedOnce();
    void amendmentTaps();

private:
    // Only the screen is required. A null log leaves logActivity unset, and null marks or settings
    // are passed through to the dependencies as they are.
    ViewerScreenState* make(ViewerScreen screen, QList<LoggedEntry>* log = nullptr,
                            ViewerMarks* marks = nullptr, SettingsProvider* settings = nullptr);
    // Each navigateToTargetRegulation call is recorded as "id" or "id#node". The list outlives
    // single tests, which is why linkTaps clears it before use.
    QList<QString> navigated_;
    // Collects every showAmendmentDialog argument. amendmentTaps clears it first, because the list
    // lives as long as the test object.
    QList<LinkedAmendment> dialogs_;
};

// The state is parented to the test object. Each state built here therefore stays alive until the
// whole suite ends, not just until its test returns.
ViewerScreenState* TestViewerState::make(ViewerScreen screen, QList<LoggedEntry>* log,
                                         ViewerMarks* marks, SettingsProvider* settings) {
    ViewerScreenDependencies deps;
    deps.settings = settings;
    deps.marks = marks;
    // The logActivity callback is set only when a log is given, so the state is built with an
    // empty callback in every other test.
    if (log)
        deps.logActivity = [log](QString action, boost::json::object details) {
            log->append({action, std::move(details)});
        };
    // Joins the id and the optional node with '#'. For example, id "42" with no node records "42",
    // and with node "n" it records "42#n". linkTaps compares against bare ids in this form.
    deps.navigateToTargetRegulation = [this](QString id, std::optional<QString> node) {
        navigated_ << id + (node ? u'#' + *node : QString());
    };
    deps.showAmendmentDialog = [this](LinkedAmendment a) {
        dialogs_ << a;
    };
    return new ViewerScreenState(std::move(screen), std::move(deps), this);
}

// Each row gives a focus, the mode the state opens in and the key of its first row. An empty focus
// and "closing_section" both open the whole document at top_title, just like no focus.
// "explanation_header" opens explanation mode and a node id opens node mode, and both of these
// start with a focus_header row.
void TestViewerState::openingMode_data() {
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("none") << std::optional<QString>() << u"document"_s << u"top_title"_s;
    QTest::newRow("empty counts as none")
        << std::optional<QString>(u""_s) << u"document"_s << u"top_title"_s;
    QTest::newRow("closing section")
        << std::optional<QString>(u"closing_section"_s) << u"document"_s << u"top_title"_s;
    QTest::newRow("explanation") << std::optional<QString>(u"explanation_header"_s)
                                 << u"explanation"_s << u"focus_header"_s;
    QTest::newRow("node") << std::optional<QString>(u"uu14-2023-pasal-4"_s) << u"node"_s
                          << u"focus_header"_s;
}

void TestViewerState::openingMode() {
    QFETCH(std::optional<QString>, focus);
    QFETCH(QString, mode);
    QFETCH(QString, firstRow);
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"uu_kearsipan_digital"_s), focus));
    QCOMPARE(state->mode(), mode);
    QCOMPARE(state->rows()->rows().first().key(), firstRow);
    // Whatever the opening mode, the row model must hold exactly as many rows as buildFlatItems
    // produces for it.
    QCOMPARE(state->rows()->count(), int(state->buildFlatItems().size()));
}

// Each row gives the VIEW_REGULATION detail keys in order. Only the row with both a source and a
// node focus adds source and then focusedNodeId after role, regulationId and title. An empty focus
// with no source adds neither key.
void TestViewerState::openingEntry_data() {
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::addColumn<std::optional<QString>>("source");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("home library") << std::optional<QString>() << std::optional<QString>()
                                  << QStringList{u"role"_s, u"regulationId"_s, u"title"_s};
    QTest::newRow("bookmark list")
        << std::optional<QString>(u"uu14-2023-pasal-4"_s) << std::optional<QString>(u"bookmarks"_s)
        << QStringList{u"role"_s, u"regulationId"_s, u"title"_s, u"source"_s, u"focusedNodeId"_s};
    QTest::newRow("link with an empty target node: no focus recorded")
        << std::optional<QString>(u""_s) << std::optional<QString>()
        << QStringList{u"role"_s, u"regulationId"_s, u"title"_s};
}

void TestViewerState::openingEntry() {
    QFETCH(std::optional<QString>, focus);
    QFETCH(std::optional<QString>, source);
    QFETCH(QStringList, keys);
    const Law law = loadFixture(u"uu_kearsipan_digital"_s);
    QList<LoggedEntry> log;
    // The entry must wait for firstFrameDrawn, so building the state alone must leave the log
    // empty.
    ViewerScreenState* state = make(ViewerScreen(law, focus, source), &log);
    // Nothing before the first frame.
    QVERIFY(log.isEmpty());
    state->firstFrameDrawn();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].action, u"VIEW_REGULATION"_s);
    QCOMPARE(keysOf(log[0].details), keys);
    QCOMPARE(text(log[0].details, "role"), u"viewer"_s);
    QCOMPARE(text(log[0].details, "regulationId"), law.id);
    QCOMPARE(text(log[0].details, "title"), law.title);
    // source and focus are dereferenced only in the row that expects these keys, where both
    // optionals are set.
    if (keys.contains(u"source"_s)) {
        QCOMPARE(text(log[0].details, "source"), *source);
        QCOMPARE(text(log[0].details, "focusedNodeId"), *focus);
    }
}

void TestViewerState::openingEntryOnlyOnce() {
    QList<LoggedEntry> log;
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"perpres_perubahan_arsip"_s)), &log);
    // A second firstFrameDrawn must not log again: exactly one VIEW_REGULATION entry per state.
    state->firstFrameDrawn();
    state->firstFrameDrawn();
    QCOMPARE(log.size(), 1);
}

// Steps through node, explanation and document modes, then the closing section and the document
// start. The spy expects five modeChanged emissions over these five calls, even though the last
// two leave the mode at "document".
void TestViewerState::modeSwitches() {
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"uu_kearsipan_digital"_s)));
    QSignalSpy modes(state, &ViewerScreenState::modeChanged);
    state->focusNode(u"uu14-2023-bab-2"_s);
    QCOMPARE(state->mode(), u"node"_s);
    QCOMPARE(state->focusNodeIdText(), u"uu14-2023-bab-2"_s);
    // In node mode the focused node sits at row 1, directly after the focus_header row that
    // openingMode shows is first.
    QCOMPARE(state->rows()->rows().at(1).key(), u"uu14-2023-bab-2"_s);
    state->showExplanation();
    QCOMPARE(state->mode(), u"explanation"_s);
    QCOMPARE(state->rows()->rows().at(1).key(), u"explanation_header"_s);
    state->showWholeDocument();
    QCOMPARE(state->mode(), u"document"_s);
    QCOMPARE(state->rows()->rows().first().key(), u"top_title"_s);
    state->goToClosingSection(); // without a view, the scroll has nowhere to go
    state->goToDocumentStart();
    QCOMPARE(state->mode(), u"document"_s);
    QCOMPARE(modes.count(), 5);
    // Each mode's rows are what the row list gives for it.
    state->focusNode(u"uu14-2023-pasal-5"_s);
    QCOMPARE(state->rows()->count(), int(state->buildFlatItems().size()));
}

// An expanded explanation box must survive a node focus and a return to the whole document.
// Toggling emits exactly one dataChanged at the node's row. After the switches the row is looked
// up again by key, because its index may change.
void TestViewerState::explanationBoxesSurviveModeSwitches() {
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"uu_kearsipan_digital"_s)));
    const QString id = u"uu14-2023-pasal-3-ayat-1"_s;
    const int row = state->rows()->indexOfKey(id);
    QSignalSpy changed(state->rows(), &QAbstractItemModel::dataChanged);
    state->toggleExplanation(id);
    QVERIFY(state->isExplanationExpanded(id));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), row);
    QCOMPARE(state->rows()->index(row).data(ViewerRowModel::ExplanationExpandedRole).toBool(),
             true);
    state->focusNode(u"uu14-2023-bab-1"_s);
    state->showWholeDocument();
    QVERIFY(state->isExplanationExpanded(id));
    QCOMPARE(state->rows()
                 ->index(state->rows()->indexOfKey(id))
                 .data(ViewerRowModel::ExplanationExpandedRole)
                 .toBool(),
             true);
    state->toggleExplanation(id);
    QVERIFY(!state->isExplanationExpanded(id));
}

// Builds a real settings provider on a temporary home with a key-file-only secure store, and waits
// for it to load before making the state. The defaults read serif at size 14. Changing the size
// and then the font must update the rows in place: no reset, removal or insertion, only
// dataChanged, plus one styleChanged per setting.
void TestViewerState::settingsChangeKeepsTheRows() {
    test_support::TempHome home;
    SecureStore store(SecureStore::Options{home.dataDir(), u"KAVOrind-test"_s,
                                           SecureStore::KeyService::KeyFileOnly});
    service::ServiceClient client;
    SettingsProvider settings(&store, &client);
    QCoro::waitFor(settings.waitUntilLoaded());
    ViewerScreenState* state =
        make(ViewerScreen(loadFixture(u"uu_kearsipan_digital"_s)), nullptr, nullptr, &settings);
    QCOMPARE(state->fontFamily(), u"serif"_s);
    QCOMPARE(state->fontSize(), 14.0);
    ViewerRowModel* model = state->rows();
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy style(state, &ViewerScreenState::styleChanged);
    const int subRow = model->indexOfKey(u"uu14-2023-pasal-3-ayat-2-angka-1"_s);
    // This is the same rule as the later size-20 case, applied at size 14: 3 x 14 x 0.65 = 27.3,
    // and 8 + 27.3 + 8 = 43.3.
    QCOMPARE(model->index(subRow).data(ViewerRowModel::IndentRole).toDouble(), 43.3);

    QCoro::waitFor(settings.setFontSize(20));
    QCoro::waitFor(settings.setFontName(u"Courier New"_s));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QVERIFY(changed.count() > 0);
    QCOMPARE(style.count(), 2);
    QCOMPARE(state->fontFamily(), u"monospace"_s);
    // (2) at size 20: 3 x 20 x 0.65 = 39, the SUB stands at 8 + 39 + 8.
    QCOMPARE(model->index(subRow).data(ViewerRowModel::IndentRole).toDouble(), 55.0);
    // The ayat "(2)" label width alone is 39 at size 20, that is 3 x 20 x 0.65, without the 8 + 8
    // the SUB indent adds around it.
    QCOMPARE(model->index(model->indexOfKey(u"uu14-2023-pasal-3-ayat-2"_s))
                 .data(ViewerRowModel::LabelWidthRole)
                 .toDouble(),
             39.0);
    QCoro::waitFor(settings.setFontName(u"Arial"_s));
    // Font names map to generic families: "Courier New" gives monospace and "Arial" gives
    // sans-serif.
    QCOMPARE(state->fontFamily(), u"sans-serif"_s);
}

// Bookmarking a node and adding a note to it, then emitting changed, must redraw only that row.
// The test expects one dataChanged whose top-left and bottom-right are both that row, and no rows
// removed.
void TestViewerState::marksChangeKeepsTheRows() {
    FakeMarks marks;
    const Law law = loadFixture(u"pp_upah_minimum_flat"_s);
    ViewerScreenState* state = make(ViewerScreen(law), nullptr, &marks);
    ViewerRowModel* model = state->rows();
    const int row = model->indexOfKey(u"pp36-2024-pasal-4"_s);
    QCOMPARE(model->index(row).data(ViewerRowModel::BookmarkedRole).toBool(), false);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    marks.bookmarked.insert(law.id + u"/pp36-2024-pasal-4"_s);
    marks.noted.insert(law.id + u"/pp36-2024-pasal-4"_s);
    emit marks.changed();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 1);
    // Only the row whose marks changed is redrawn.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), row);
    QCOMPARE(model->index(row).data(ViewerRowModel::BookmarkedRole).toBool(), true);
    QCOMPARE(model->index(row).data(ViewerRowModel::HasNoteRole).toBool(), true);
}

void TestViewerState::marksAfterAModeSwitch_data() {
    // Rows removed by a node focus come back with the whole document: a row whose view reads its
    // marks again is redrawn when they change, one whose view has not read them is not.
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("read again") << true;
    QTest::newRow("not read again") << false;
}

// The row's bookmark is read once before the node focus. In the "read again" case it is read a
// second time after the return to the whole document, and only then is dataChanged expected, with
// BookmarkedRole as its only role. In both cases the final read returns true, so the value is
// fresh even when no signal was sent.
void TestViewerState::marksAfterAModeSwitch() {
    QFETCH(bool, readAgain);
    FakeMarks marks;
    const Law law = loadFixture(u"uu_kearsipan_digital"_s);
    ViewerScreenState* state = make(ViewerScreen(law), nullptr, &marks);
    ViewerRowModel* model = state->rows();
    const QString key = u"uu14-2023-pasal-6"_s;
    QCOMPARE(model->index(model->indexOfKey(key)).data(ViewerRowModel::BookmarkedRole).toBool(),
             false);
    state->focusNode(u"uu14-2023-bab-2"_s);
    // Focusing chapter 2 drops Pasal 6 from the rows, so its key is absent (-1) until the whole
    // document returns.
    QCOMPARE(model->indexOfKey(key), -1);
    state->showWholeDocument();
    const int row = model->indexOfKey(key);
    if (readAgain)
        QCOMPARE(model->index(row).data(ViewerRowModel::BookmarkedRole).toBool(), false);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    marks.bookmarked.insert(law.id + u"/"_s + key);
    emit marks.changed();
    QCOMPARE(changed.count(), readAgain ? 1 : 0);
    if (readAgain) {
        QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 QList<int>{ViewerRowModel::BookmarkedRole});
    }
    QCOMPARE(model->index(row).data(ViewerRowModel::BookmarkedRole).toBool(), true);
}

// Focusing chapter 4 narrows the model to four rows. Returning to the whole document restores the
// count through row removals and insertions, never through a reset.
void TestViewerState::modelDiffs() {
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"uu_kearsipan_digital"_s)));
    ViewerRowModel* model = state->rows();
    const int whole = model->count();
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    state->focusNode(u"uu14-2023-bab-4"_s);
    QCOMPARE(model->count(), 4); // banner, BAB IV, Pasal 6, Pasal 7
    state->showWholeDocument();
    QCOMPARE(model->count(), whole);
    QCOMPARE(reset.count(), 0);
    QVERIFY(removed.count() >= 1 && inserted.count() >= 1);
    // The page frame's room follows the first and last rows.
    QCOMPARE(model->index(0).data(ViewerRowModel::IsFirstRole).toBool(), true);
    QCOMPARE(model->index(whole - 1).data(ViewerRowModel::IsLastRole).toBool(), true);
    QCOMPARE(model->index(whole - 2).data(ViewerRowModel::IsLastRole).toBool(), false);
    // The roles the row views read.
    const QModelIndex ayat = model->index(model->indexOfKey(u"uu14-2023-pasal-4-ayat-2"_s));
    QCOMPARE(ayat.data(ViewerRowModel::TypeNameRole).toString(), u"node"_s);
    QCOMPARE(ayat.data(ViewerRowModel::NodeNumberRole).toString(), u"(2)"_s);
    QCOMPARE(ayat.data(ViewerRowModel::NodeIsContainerRole).toBool(), false);
    QCOMPARE(model->index(model->indexOfKey(u"uu14-2023-bab-4"_s))
                 .data(ViewerRowModel::NodeIsContainerRole)
                 .toBool(),
             true);
    // Ayat (2) has one content badge. Its trailing items are the actions first, then that badge
    // with the symbol "*)".
    QCOMPARE(ayat.data(ViewerRowModel::ContentBadgesRole).toList().size(), 1);
    const QVariantList trailing = ayat.data(ViewerRowModel::BodyTrailingRole).toList();
    QCOMPARE(trailing.size(), 2); // actions, one badge
    QCOMPARE(trailing[0].toMap().value(u"kind"_s).toString(), u"actions"_s);
    QCOMPARE(trailing[1].toMap().value(u"kind"_s).toString(), u"badge"_s);
    QCOMPARE(trailing[1].toMap().value(u"symbol"_s).toString(), u"*)"_s);
    // A node with a continuation row: no actions after its own text, but after the
    // continuation, with every continuation badge.
    const QModelIndex cont = model->index(model->indexOfKey(u"uu14-2023-pasal-5-ayat-1"_s));
    // Ayat 1 of Pasal 5 has a continuation row, so its own trailing list is empty. Its actions
    // move to the front of the trailing list of the row keyed with the suffix "_continuation".
    QCOMPARE(cont.data(ViewerRowModel::HasContinuationRole).toBool(), true);
    QCOMPARE(cont.data(ViewerRowModel::BodyTrailingRole).toList().size(), 0);
    const QModelIndex contRow =
        model->index(model->indexOfKey(u"uu14-2023-pasal-5-ayat-1_continuation"_s));
    QCOMPARE(contRow.data(ViewerRowModel::ContinuationTrailingRole)
                 .toList()
                 .first()
                 .toMap()
                 .value(u"kind"_s)
                 .toString(),
             u"actions"_s);
    // A "number" badge on a PASAL heading.
    const QModelIndex pasal5a = model->index(model->indexOfKey(u"uu14-2023-pasal-5a"_s));
    // The Pasal 5a badge is carried on its number rather than in its content.
    QCOMPARE(pasal5a.data(ViewerRowModel::NumberBadgesRole).toList().size(), 1);
    QCOMPARE(pasal5a.data(ViewerRowModel::ContentBadgesRole).toList().size(), 0);
}

// Two sibling PASAL nodes share the id "same". indexOfKey must give 1 both when the state opens
// focused on it and in whole-document mode. scrollToKey returns true for a present key and false
// for an absent one, even with no view attached.
void TestViewerState::duplicateKeysScrollToTheFirst() {
    Law law;
    law.id = u"dup"_s;
    LawNode a;
    a.id = u"same"_s;
    a.type = u"PASAL"_s;
    a.number = u"1"_s;
    LawNode b = a;
    b.number = u"2"_s;
    law.nodesTree = {a, b};
    ViewerScreenState* state = make(ViewerScreen(law, u"same"_s));
    QCOMPARE(state->rows()->indexOfKey(u"same"_s), 1);
    state->showWholeDocument();
    QCOMPARE(state->rows()->indexOfKey(u"same"_s), 1);
    QVERIFY(state->scrollToKey(u"same"_s));
    QVERIFY(!state->scrollToKey(u"missing"_s));
    state->firstFrameDrawn(); // the initial scroll without a view does nothing
}

// Only a URL with an id query value opens a regulation, under that id, with no node. URLs without
// an id, an empty URL and id ".." open nothing.
void TestViewerState::linkTaps_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("id 42") << u"https://jdih.contoh.id/p?id=42"_s << QStringList{u"42"_s};
    QTest::newRow("no id") << u"https://contoh.id/berita"_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("dots") << u"?id=.."_s << QStringList{};
}

void TestViewerState::linkTaps() {
    QFETCH(QString, url);
    QFETCH(QStringList, opened);
    navigated_.clear();
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"perda_retribusi_sampah"_s)));
    state->handleLinkTap(url);
    QCOMPARE(navigated_, opened);
}

// The general explanation row carries formatExplanationHtml of penjelasanUmum. Each article
// explanation row, keyed "explanation_" + key, carries the stored HTML unchanged when it contains
// "<div", and otherwise formatRawExplanationPasal of it.
void TestViewerState::explanationTexts() {
    const Law law = loadFixture(u"uu_kearsipan_digital"_s);
    ViewerScreenState* state = make(ViewerScreen(law));
    ViewerRowModel* model = state->rows();
    const QModelIndex umum = model->index(model->indexOfKey(u"explanation_umum"_s));
    QCOMPARE(umum.data(ViewerRowModel::ExplanationHtmlRole).toString(),
             HtmlHelper::formatExplanationHtml(law.penjelasanUmum));
    for (const auto& [key, stored] : law.penjelasanPasal) {
        const QString html = stored.toString();
        const QModelIndex item = model->index(model->indexOfKey(u"explanation_"_s + key));
        QCOMPARE(item.data(ViewerRowModel::ExplanationKeyRole).toString(), key);
        const QString expected =
            html.contains(u"<div"_s) ? html : HtmlHelper::formatRawExplanationPasal(html);
        QCOMPARE(item.data(ViewerRowModel::ExplanationHtmlRole).toString(), expected);
    }
    // Node rows carry none.
    QCOMPARE(model->index(model->indexOfKey(u"uu14-2023-pasal-1"_s))
                 .data(ViewerRowModel::ExplanationHtmlRole)
                 .toString(),
             QString());
}

// The cache must hand back the very same shared object for the same text and flag, and a different
// one when only the flag differs; get() compares the pointers.
void TestViewerState::piecesAreParsedOnce() {
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"perpres_perubahan_arsip"_s)));
    PieceCache* cache = state->pieceCache();
    const auto first = cache->pieces(u"<b>x</b>"_s, false);
    QCOMPARE(cache->pieces(u"<b>x</b>"_s, false).get(), first.get());
    QVERIFY(cache->pieces(u"<b>x</b>"_s, true).get() != first.get());
}

// Of the four taps, two are expected to open a dialog. Their target node ids are checked in the
// order the dialogs arrive.
void TestViewerState::amendmentTaps() {
    dialogs_.clear();
    ViewerScreenState* state = make(ViewerScreen(loadFixture(u"pp_upah_minimum_flat"_s)));
    state->amendmentTapped(u"pp36-2024-pasal-3-ayat-3"_s, u"continuation"_s, 0);
    state->amendmentTapped(u"pp36-2024-pasal-3-ayat-1"_s, u"linked"_s, 0);
    state->amendmentTapped(u"pp36-2024-pasal-3-ayat-1"_s, u"linked"_s, 5);
    state->amendmentTapped(u"nope"_s, u"linked"_s, 0);
    QCOMPARE(dialogs_.size(), 2);
    QCOMPARE(dialogs_[0].targetNodeId, u"pp-2025-007-pasal-i-angka-2"_s);
    QCOMPARE(dialogs_[1].targetNodeId, u"pp-2025-007-pasal-i-angka-1"_s);
}

QTEST_MAIN(TestViewerState)
#include "tst_viewer_state.moc"
