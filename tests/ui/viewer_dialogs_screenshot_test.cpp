// The viewer's bookmark-folder dialog and note dialog as a user sees them, compared with reference
// pictures (reference_pictures.h): a provision bookmarked at the root and in a folder of a small
// folder tree, and one with two notes, one of them being edited; in the light and in the dark
// theme.
#include "app_window.h"
#include "application.h"
#include "models/law.h"
#include "navigator.h"
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "reference_pictures.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "test_support.h"
#include "theme_state.h"
#include "viewer_page_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

namespace {

// The paragraph that the dialogs are opened for; initTestCase fails when the fixture regulation
// lacks it.
const QString kNode = QStringLiteral("perda-2024-007-pasal-2-ayat-1");

} // namespace

class TestViewerDialogsScreenshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shots_data();
    void shots();

private:
    // Declared before app_, so it is destroyed after it: the application's background work ends
    // while the home's folders still exist.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    // Parented to this object, but deleted in cleanupTestCase while the Qt application object
    // still exists.
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
    // Kept for the whole run: every data row opens this regulation, and the bookmarks and notes
    // carry its id.
    Law law_;
};

void TestViewerDialogsScreenshot::initTestCase() {
    // Any warning whose text mentions the viewer's QML path fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("screens/viewer_screen/")));
    // The note field being edited shows its cursor steadily.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    // The reading style and the marks are the stores' before the first picture.
    QCoro::waitFor((*app_)->settings().waitUntilLoaded());
    QCoro::waitFor((*app_)->annotations().waitUntilLoaded());
    QCoro::waitFor((*app_)->folders().waitUntilLoaded());

    law_ = Law::fromJsonText(
        test_support::readFixture(QStringLiteral("regulations/perda_retribusi_sampah.json"))
            .toStdString());
    const LawNode* node = nullptr;
    // node points into law_.nodesFlat and stays valid only while law_ is left unchanged; with
    // duplicate ids, the last match wins.
    for (const LawNode& n : law_.nodesFlat)
        if (n.id == kNode)
            node = &n;
    QVERIFY(node);

    // A small folder tree, two bookmarks of the node and two notes on it.
    FoldersProvider* folders = (&(*app_)->folders());
    QCoro::waitFor(folders->waitUntilLoaded());
    // Builds Hukum Daerah > Retribusi > Persampahan, and Kajian Pribadi at the root (std::nullopt
    // as the parent).
    const QString perdata =
        QCoro::waitFor(folders->createFolder(QStringLiteral("Hukum Daerah"), std::nullopt)).id;
    const QString retribusi =
        QCoro::waitFor(folders->createFolder(QStringLiteral("Retribusi"), perdata)).id;
    QCoro::waitFor(folders->createFolder(QStringLiteral("Persampahan"), retribusi));
    QCoro::waitFor(folders->createFolder(QStringLiteral("Kajian Pribadi"), std::nullopt));
    SettingsProvider* settings = (&(*app_)->settings());
    QCoro::waitFor(settings->waitUntilLoaded());
    // The same node is bookmarked twice: once without a folder and once in Retribusi.
    QCoro::waitFor(settings->addBookmark(law_.id, law_.title, NodeFields(*node), std::nullopt));
    QCoro::waitFor(settings->addBookmark(law_.id, law_.title, NodeFields(*node), retribusi));
    AnnotationsProvider* annotations = (&(*app_)->annotations());
    QCoro::waitFor(annotations->waitUntilLoaded());
    AnnotationsProvider::NewAnnotation first;
    first.folderId = retribusi;
    first.lawId = law_.id;
    first.lawTitle = law_.title;
    first.node = NodeFields(*node);
    first.note = QStringLiteral("Tarif retribusi ditetapkan per bulan; bandingkan dengan "
                                "peraturan bupati tentang tata cara pemungutan yang berlaku.");
    QCoro::waitFor(annotations->addAnnotation(first));
    // The second note copies the first, then drops its folder, adds a link and replaces the text.
    AnnotationsProvider::NewAnnotation second = first;
    second.folderId.reset();
    second.link = QStringLiteral("https://jdih.example.go.id/rujukan");
    second.note = QStringLiteral("Perlu dicek apakah sudah ada perubahan.");
    QCoro::waitFor(annotations->addAnnotation(second));
}

void TestViewerDialogsScreenshot::cleanupTestCase() {
    delete engine_;
    engine_ = nullptr;
}

void TestViewerDialogsScreenshot::cleanup() {
    // Runs after every data row, whether it failed or not, so the next row starts from the first
    // route.
    test_support::backToTheFirstRoute(window_, (*app_)->navigator());
}

void TestViewerDialogsScreenshot::shots_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void TestViewerDialogsScreenshot::shots() {
    QFETCH(QString, theme);
    (*app_)->settings().changeThemeMode(theme);
    // The viewer is opened only once the theme state follows the setting, so the pictures show the
    // chosen theme.
    QTRY_COMPARE((*app_)->theme().dark(), theme == u"dark");

    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), law_);
    QVERIFY(state);
    // The QPointer becomes null when the state is deleted, which the end of the test waits for.
    QPointer<ViewerScreenState> guard(state);
    const ViewerPageProbe page(window_);
    QTRY_VERIFY(page.entered());
    QVERIFY(state->scrollToKey(kNode));
    // indexOfKey is evaluated again at each try; the wait is 10 s rather than QTRY's default 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(page.rowAtTop(state->rows()->indexOfKey(kNode)), 10000);
    // No pointer over the window: nothing shows as hovered.
    QTest::mouseMove(window_, QPoint(400, 30));

    // The bookmark dialog, with the folder choice on a folder two levels down.
    state->actions()->showBookmarkFolderDialog(kNode);
    QObject* bookmarkDialog = nullptr;
    // The assignment inside the condition keeps the dialog found by the try that succeeded.
    QTRY_VERIFY((bookmarkDialog =
                     test_support::openedPopup(window_, QStringLiteral("bookmarkFolderDialog"))));
    auto* bookmarkState =
        bookmarkDialog->property("dialogState").value<BookmarkFolderDialogState*>();
    QVERIFY(bookmarkState);
    bookmarkState->selectFolderAt(3);
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("viewer-bookmark-dialog-%1.png").arg(theme));
    QMetaObject::invokeMethod(bookmarkDialog, "close");
    // The wait ends only when the dialog object is gone, so it cannot show in the note dialog's
    // pictures.
    QTRY_VERIFY(!window_->findChild<QObject*>(QStringLiteral("bookmarkFolderDialog")));

    // The note dialog, editing the first note.
    state->actions()->showAnnotationDialog(kNode);
    QObject* noteDialog = nullptr;
    QTRY_VERIFY((noteDialog = test_support::openedPopup(window_, QStringLiteral("noteDialog"))));
    auto* noteState = noteDialog->property("dialogState").value<NoteDialogState*>();
    QVERIFY(noteState);
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("viewer-note-dialog-%1.png").arg(theme));
    // This edits whichever note nodeNotes lists first; both notes added in initTestCase are on
    // kNode, so the list is not empty.
    noteState->edit(noteState->nodeNotes().first().id);
    KAVORIND_VERIFY_PICTURE(window_,
                            QStringLiteral("viewer-note-dialog-editing-%1.png").arg(theme));
    QMetaObject::invokeMethod(noteDialog, "close");
    QTRY_VERIFY(!window_->findChild<QObject*>(QStringLiteral("noteDialog")));

    (*app_)->navigator().pop();
    // Once the state is deleted, the next theme row opens a fresh viewer page.
    QTRY_VERIFY(guard.isNull());
}

// QTEST_MAIN creates the Qt application object before the test object, so the test object and its
// members are destroyed first.
QTEST_MAIN(TestViewerDialogsScreenshot)
#include "viewer_dialogs_screenshot_test.moc"
