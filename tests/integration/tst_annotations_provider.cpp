// The annotation store: adding, editing, moving and deleting notes, the queries, and how an edit
// wins the next merge, against the local service.
#include "sync_test_env.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sync_test;

namespace {

// Only the node id varies between notes; type, number, title and HTML content are fixed, so tests
// can compare those fields after an add without passing them.
NodeFields node(const QString& id) {
    return NodeFields(id, QStringLiteral("AYAT"), QStringLiteral("(2)"), QStringLiteral("Judul"),
                      QStringLiteral("<p>Isi ayat</p>"));
}

// Every note gets the same law id, law title and link; the folder defaults to none. The provider
// builds the note's id from the node id, the folder id and the timestamp, as addAnnotation checks.
AnnotationsProvider::NewAnnotation note(const QString& nodeId, const QString& text,
                                        std::optional<QString> folderId = std::nullopt) {
    AnnotationsProvider::NewAnnotation a;
    a.folderId = std::move(folderId);
    a.lawId = QStringLiteral("uu-1-2024");
    a.lawTitle = QStringLiteral("Undang-Undang Nomor 1 Tahun 2024");
    a.link = QStringLiteral("https://example.com/rujukan");
    a.node = node(nodeId);
    a.note = text;
    return a;
}

// Keeps the note texts in list order, so a test can check both which notes a query returns and the
// order it returns them in.
QStringList notes(const QList<AnnotationItem>& list) {
    QStringList out;
    for (const AnnotationItem& a : list)
        out << a.note;
    return out;
}

// One test world: a local service and store, plus a provider built on that store and client. The
// provider is created only after the optional sign-in, so its startup sees the session.
struct World {
    Env env;
    std::unique_ptr<AnnotationsProvider> p;
    explicit World(bool signedIn = true) {
        if (signedIn)
            env.signIn();
        p = std::make_unique<AnnotationsProvider>(&env.store, &env.client);
        // Each test starts only after the provider's startup work has finished, so later signal
        // counts and request logs come from the test's own steps.
        QCoro::waitFor(p->waitUntilIdle());
    }
    void add(const QString& nodeId, const QString& text,
             std::optional<QString> folderId = std::nullopt) {
        // Blocks until the add coroutine ends, so annotations(), the store and the service already
        // show the new note when this returns.
        QCoro::waitFor(p->addAnnotation(note(nodeId, text, std::move(folderId))));
    }
    // Returns the id of the first note with exactly this text, or an empty string when none
    // matches; the tests keep note texts unique so the match is unambiguous.
    QString idOf(const QString& text) const {
        for (const AnnotationItem& a : p->annotations())
            if (a.note == text)
                return a.id;
        return QString();
    }
};

} // namespace

class TestAnnotationsProvider : public QObject {
    Q_OBJECT
private slots:
    void addAnnotation();
    void twoNotesOnOneNode();
    void editMovesTheTimestampAndWinsTheMerge();
    void moveKeepsTheTimestamp();
    void updateWithNullFolderMovesToTheRoot();
    void unknownIds_data();
    void unknownIds();
    void qmlView();
};

void TestAnnotationsProvider::addAnnotation() {
    World w;
    QSignalSpy changed(w.p.get(), &AnnotationsProvider::annotationsChanged);
    // Taken before the add, so the note's timestamp must fall at or after it.
    const IsoDateTime before = IsoDateTime::now();
    w.add(QStringLiteral("ayat-2"), QStringLiteral("Penting"), QStringLiteral("folder_1_2"));
    // One add emits exactly one change notification.
    QCOMPARE(changed.size(), 1);
    const AnnotationItem a = w.p->annotations().first();
    QCOMPARE(a.lawId, QStringLiteral("uu-1-2024"));
    QCOMPARE(a.nodeId, QStringLiteral("ayat-2"));
    QCOMPARE(a.nodeType, QStringLiteral("AYAT"));
    QCOMPARE(a.nodeNumber, QStringLiteral("(2)"));
    QCOMPARE(a.nodeTitle, QStringLiteral("Judul"));
    QCOMPARE(a.nodeContent, QStringLiteral("<p>Isi ayat</p>"));
    QCOMPARE(a.link, std::optional<QString>(QStringLiteral("https://example.com/rujukan")));
    QVERIFY(a.timestamp >= before);
    // The id is node id, folder id and timestamp in milliseconds, joined by underscores: "ayat-2"
    // in "folder_1_2" at T ms gives "ayat-2_folder_1_2_T".
    QCOMPARE(a.id, QStringLiteral("ayat-2_folder_1_2_") +
                       QString::number(a.timestamp.millisecondsSinceEpoch()));
    // The note is written to the local store under the "annotations" key and also uploaded to the
    // service.
    QCOMPARE(labelsOfText(Kind::annotations, w.env.stored(QStringLiteral("annotations"))),
             QStringList{"Penting"});
    QCOMPARE(w.env.serviceLabels(Kind::annotations), QStringList{"Penting"});
}

void TestAnnotationsProvider::twoNotesOnOneNode() {
    World w;
    w.add(QStringLiteral("n1"), QStringLiteral("pertama"));
    w.add(QStringLiteral("n2"), QStringLiteral("lain"));
    w.add(QStringLiteral("n1"), QStringLiteral("kedua"));
    // A node may carry several notes, and the per-node query returns them in the order they were
    // added.
    QCOMPARE(notes(w.p->getAnnotationsForNode(QStringLiteral("n1"))),
             (QStringList{"pertama", "kedua"}));
    QVERIFY(w.p->hasAnnotation(QStringLiteral("n1")));
    QCoro::waitFor(w.p->deleteAnnotationById(w.idOf(QStringLiteral("pertama"))));
    // hasAnnotation stays true while any note on the node remains and turns false only after the
    // last one is deleted.
    QVERIFY(w.p->hasAnnotation(QStringLiteral("n1")));
    QCoro::waitFor(w.p->deleteAnnotationById(w.idOf(QStringLiteral("kedua"))));
    QVERIFY(!w.p->hasAnnotation(QStringLiteral("n1")));
    QVERIFY(w.p->hasAnnotation(QStringLiteral("n2")));
    // Deletions reach the service too: only the note on the other node is left there.
    QCOMPARE(w.env.serviceLabels(Kind::annotations), QStringList{"lain"});
}

void TestAnnotationsProvider::editMovesTheTimestampAndWinsTheMerge() {
    World w;
    w.add(QStringLiteral("n1"), QStringLiteral("lama"));
    // The service's copy taken before the edit, put back later to stand for an older upload from
    // elsewhere.
    const boost::json::array older = w.env.service.list(kUser, QStringLiteral("annotations"));
    const AnnotationItem original = w.p->annotations().first();

    AnnotationsProvider::AnnotationEdit edit;
    edit.id = original.id;
    edit.note = QStringLiteral("baru");
    // An edit replaces the link as well: nullopt clears it. The folder is passed through unchanged
    // so only the text and the link differ.
    edit.link = std::nullopt;
    edit.folderId = original.folderId;
    QCoro::waitFor(w.p->updateAnnotationById(edit));
    const AnnotationItem edited = w.p->annotations().first();
    // An edit moves the timestamp strictly later while the id stays the same; the later timestamp
    // is what lets the edit win the merge below.
    QVERIFY(edited.timestamp > original.timestamp);
    QCOMPARE(edited.id, original.id);
    QCOMPARE(edited.link, std::nullopt);

    // The service still has the older copy (another device uploaded it): the edit wins.
    w.env.serviceHas(Kind::annotations, older);
    QCoro::waitFor(w.p->fetchAndMergeAnnotations());
    QCOMPARE(notes(w.p->annotations()), QStringList{"baru"});
    // After the merge the edited text is pushed back, so the service's older copy is replaced.
    QCOMPARE(w.env.serviceLabels(Kind::annotations), QStringList{"baru"});
}

void TestAnnotationsProvider::moveKeepsTheTimestamp() {
    World w;
    w.add(QStringLiteral("n1"), QStringLiteral("catatan"));
    const AnnotationItem original = w.p->annotations().first();
    // A move changes only the folder: the timestamp is compared through its ISO text, and the id,
    // note and link stay as they were.
    QCoro::waitFor(w.p->moveToFolderById(original.id, QStringLiteral("f2")));
    const AnnotationItem moved = w.p->annotations().first();
    QCOMPARE(moved.folderId, std::optional<QString>(QStringLiteral("f2")));
    QCOMPARE(moved.timestamp.toIsoString(), original.timestamp.toIsoString());
    QCOMPARE(moved.id, original.id);
    QCOMPARE(moved.note, original.note);
    QCOMPARE(moved.link, original.link);
    // Moving to nullopt puts the note back at the root.
    QCoro::waitFor(w.p->moveToFolderById(original.id, std::nullopt));
    QCOMPARE(w.p->annotations().first().folderId, std::nullopt);
}

void TestAnnotationsProvider::updateWithNullFolderMovesToTheRoot() {
    World w;
    w.add(QStringLiteral("n1"), QStringLiteral("catatan"), QStringLiteral("f1"));
    const AnnotationItem original = w.p->annotations().first();
    // folderId is left unset, so the update moves the note to the root; the law and node fields
    // are kept from the original.
    AnnotationsProvider::AnnotationEdit edit;
    edit.id = original.id;
    edit.note = QStringLiteral("ubah");
    edit.link = QStringLiteral("https://example.com/baru");
    QCoro::waitFor(w.p->updateAnnotationById(edit));
    const AnnotationItem a = w.p->annotations().first();
    QCOMPARE(a.folderId, std::nullopt);
    QCOMPARE(a.link, std::optional<QString>(QStringLiteral("https://example.com/baru")));
    QCOMPARE(a.lawTitle, original.lawTitle);
    QCOMPARE(a.nodeContent, original.nodeContent);
    // The id is never recomputed: its middle part still names the first folder.
    QCOMPARE(a.id, original.id);
}

// Operation codes: 0 delete, 1 update, 2 move. The boolean is both the expected number of change
// signals and of uploads, 0 or 1.
void TestAnnotationsProvider::unknownIds_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("notifiesAndUploads");
    QTest::newRow("delete still saves and uploads") << 0 << true;
    QTest::newRow("update changes nothing") << 1 << false;
    QTest::newRow("move changes nothing") << 2 << false;
}

void TestAnnotationsProvider::unknownIds() {
    QFETCH(int, operation);
    QFETCH(bool, notifiesAndUploads);
    World w;
    w.add(QStringLiteral("n1"), QStringLiteral("catatan"));
    // Clears the request log so only uploads caused by the unknown-id operation are counted.
    w.env.service.clearRequests();
    const QList<AnnotationItem> before = w.p->annotations();
    QSignalSpy changed(w.p.get(), &AnnotationsProvider::annotationsChanged);
    const QString unknown = QStringLiteral("tidak-ada");
    if (operation == 0) {
        QCoro::waitFor(w.p->deleteAnnotationById(unknown));
    } else if (operation == 1) {
        AnnotationsProvider::AnnotationEdit edit;
        edit.id = unknown;
        edit.note = QStringLiteral("x");
        QCoro::waitFor(w.p->updateAnnotationById(edit));
    } else {
        QCoro::waitFor(w.p->moveToFolderById(unknown, QStringLiteral("f")));
    }
    // None of the three operations on an id that doesn't exist changes the list.
    QCOMPARE(w.p->annotations(), before);
    QCOMPARE(changed.size(), int(notifiesAndUploads));
    QCOMPARE(w.env.uploads(Kind::annotations).size(), int(notifiesAndUploads));
}

// Run signed out: the note is added all the same, and the provider is reached through its property
// and invokable method the way QML would reach it.
void TestAnnotationsProvider::qmlView() {
    World w(false);
    w.add(QStringLiteral("n1"), QStringLiteral("catatan"));
    // The "annotations" property converts to a list of maps keyed by field name, such as "note".
    const QVariantList list = w.p->property("annotations").toList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].toMap().value(QStringLiteral("note")).toString(), QStringLiteral("catatan"));
    bool has = false;
    // invokeMethod returns false when no invokable with that name and signature exists, so the
    // check also proves that hasAnnotation is callable by name.
    QVERIFY(QMetaObject::invokeMethod(w.p.get(), "hasAnnotation", Q_RETURN_ARG(bool, has),
                                      Q_ARG(QString, QStringLiteral("n1"))));
    QVERIFY(has);
}

// A GUI-less test main is enough, since the provider needs no widgets.
QTEST_GUILESS_MAIN(TestAnnotationsProvider)
#include "tst_annotations_provider.moc"
