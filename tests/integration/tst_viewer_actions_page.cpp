// The provision actions through the real viewer page in the application's window (offscreen):
// a tap on a provision's bookmark icon bookmarks it, a second tap opens the folder dialog (whose
// quick new-folder dialog takes Enter), and the note icon's dialog writes a note; the icons follow
// the stores.
#include "app_window.h"
#include "application.h"
#include "screens/viewer_screen/actions/store_viewer_marks.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "viewer_actions_env.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace viewer_actions_test;
using namespace Qt::StringLiterals;
using test_support::itemsBelow;

namespace {

// The popup below root with that object name is open, its entrance over.
bool popupOpened(QObject* root, const QString& name) {
    for (QObject* popup : root->findChildren<QObject*>(name))
        if (popup->property("opened").toBool())
            return true;
    return false;
}

// The popup below root with that object name is closed, its exit over.
bool popupClosed(QObject* root, const QString& name) {
    for (QObject* popup : root->findChildren<QObject*>(name))
        if (popup->property("visible").toBool())
            return false;
    return true;
}

} // namespace

class TestViewerActionsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bookmarkAndNoteThroughThePage();

private:
    // The visible item with that object name (dialogs included), else nullptr.
    QQuickItem* find(const QString& name) const;
    void click(QQuickItem* item);
    void typeInto(const QString& name, const QString& text);
    // The "text" of the visible item with that object name; a null text when there is none.
    QString textOf(const QString& name) const;

    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void TestViewerActionsPage::initTestCase() {
    // The application's own holders upload nowhere (a closed port on this machine).
    qputenv("KAVORIND_API_BASE_URL", "http://127.0.0.1:9/api");
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
}

void TestViewerActionsPage::cleanupTestCase() {
    delete engine_;
    engine_ = nullptr;
}

QQuickItem* TestViewerActionsPage::find(const QString& name) const {
    for (QQuickItem* item : itemsBelow(window_->contentItem()))
        if (item->objectName() == name && item->isVisible())
            return item;
    return nullptr;
}

QString TestViewerActionsPage::textOf(const QString& name) const {
    QQuickItem* item = find(name);
    return item ? item->property("text").toString() : QString();
}

// A tap on the field with that name, then the text typed.
void TestViewerActionsPage::typeInto(const QString& name, const QString& text) {
    click(find(name));
    QTest::sendKeyEvent(QTest::KeyAction::Click, window_, Qt::Key_unknown, text, Qt::NoModifier);
}

void TestViewerActionsPage::click(QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
}

void TestViewerActionsPage::bookmarkAndNoteThroughThePage() {
    QTest::failOnWarning(QRegularExpression(u"screens/viewer_screen/"_s));
    World w;
    MessageRecord messages(&w.messenger);
    StoreViewerMarks marks(w.settings.get(), w.annotations.get());
    ViewerScreenDependencies deps;
    deps.settings = w.settings.get();
    deps.marks = &marks;
    AuthProvider* auth = w.env.auth.get();
    deps.logActivity = [auth](QString action, boost::json::object details) {
        async::startDetached(auth->logActivity(std::move(action), std::move(details)));
    };
    deps.actions = w.deps;
    auto* state = new ViewerScreenState(ViewerScreen(w.law), deps);
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    QQmlComponent component(engine_, ViewerScreen::pageUrl());
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{u"screenState"_s, QVariant::fromValue(state)}}));
    QVERIFY2(page, qPrintable(component.errorString()));
    auto* pageItem = qobject_cast<QQuickItem*>(page.get());
    pageItem->setParentItem(window_->contentItem());
    pageItem->setSize(window_->contentItem()->size());
    pageItem->setZ(1000);

    // The one article's row carries the icons.
    QTRY_VERIFY(find(u"bookmarkAction"_s));
    QQuickItem* bookmark = find(u"bookmarkAction"_s);
    QCOMPARE(textOf(u"bookmarkAction"_s), u"bookmark_border"_s);
    click(bookmark);
    QTRY_COMPARE(w.settings->bookmarks().size(), 1);
    QCOMPARE(messages.texts(), QStringList{u"Ditambahkan ke bookmark"_s});
    QTRY_COMPARE(textOf(u"bookmarkAction"_s), u"bookmark"_s);
    // The mark is this regulation's: the same node id in another one is not bookmarked.
    const QString nodeId = w.settings->bookmarks().first().nodeId;
    QVERIFY(marks.isBookmarked(w.law.id, nodeId));
    QVERIFY(!marks.isBookmarked(w.law.id + u"-lain"_s, nodeId));

    // Bookmarked: the tap opens the folder dialog; "Selesai" closes it.
    click(find(u"bookmarkAction"_s));
    QTRY_VERIFY(find(u"doneButton"_s));
    QTRY_COMPARE(textOf(u"bookmarkDialogTitle"_s), u"Kelola Folder Bookmark"_s);
    QTRY_VERIFY(popupOpened(page.get(), u"bookmarkFolderDialog"_s));
    // "Folder Baru": a name typed in the quick dialog and Enter make the folder and close it.
    QVERIFY(w.folders->folders().isEmpty());
    click(find(u"newFolderButton"_s));
    QTRY_VERIFY(popupOpened(page.get(), u"quickFolderDialog"_s));
    typeInto(u"folderNameField"_s, u"Retribusi"_s);
    QTRY_COMPARE(textOf(u"folderNameField"_s), u"Retribusi"_s);
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_COMPARE(w.folders->folders().size(), 1);
    QCOMPARE(w.folders->folders().first().name, u"Retribusi"_s);
    QTRY_VERIFY(popupClosed(page.get(), u"quickFolderDialog"_s));
    // Enter in the folder dialog saves to the chosen folder, the one just made.
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_COMPARE(w.settings->bookmarks().size(), 2);
    QCOMPARE(w.settings->bookmarks().last().folderId, w.folders->folders().first().id);
    click(find(u"doneButton"_s));
    QTRY_VERIFY(!find(u"doneButton"_s));
    // Escape closes it too.
    click(find(u"bookmarkAction"_s));
    QTRY_VERIFY(popupOpened(page.get(), u"bookmarkFolderDialog"_s));
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(popupClosed(page.get(), u"bookmarkFolderDialog"_s));
    QCOMPARE(w.settings->bookmarks().size(), 2);

    // The note icon: a note typed and saved; the icon shows it.
    QQuickItem* noteIcon = find(u"noteAction"_s);
    QCOMPARE(textOf(u"noteAction"_s), u"note_add"_s);
    click(noteIcon);
    QTRY_VERIFY(find(u"noteField"_s));
    QTRY_VERIFY(popupOpened(page.get(), u"noteDialog"_s));
    // Enter at the opening presses "Simpan": the empty note is refused.
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_COMPARE(textOf(u"noteError"_s), u"Catatan tidak boleh kosong"_s);
    QVERIFY(w.annotations->annotations().isEmpty());
    typeInto(u"noteField"_s, u"Catatan dari layar"_s);
    QTRY_COMPARE(textOf(u"noteField"_s), u"Catatan dari layar"_s);
    click(find(u"saveNoteButton"_s));
    QTRY_COMPARE(w.annotations->annotations().size(), 1);
    QCOMPARE(w.annotations->annotations().first().note, u"Catatan dari layar"_s);
    QTRY_COMPARE(textOf(u"notesHeading"_s), u"CATATAN TERSIMPAN (1):"_s);
    QTRY_VERIFY(find(u"noteField"_s) && textOf(u"noteField"_s).isEmpty());
    QTRY_COMPARE(textOf(u"noteAction"_s), u"edit_note"_s);
    QVERIFY(marks.hasNote(w.law.id, nodeId));
    QVERIFY(!marks.hasNote(w.law.id + u"-lain"_s, nodeId));
    click(find(u"closeNoteButton"_s));
    QTRY_VERIFY(!find(u"noteField"_s));
    // Escape closes it too.
    click(find(u"noteAction"_s));
    QTRY_VERIFY(popupOpened(page.get(), u"noteDialog"_s));
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(popupClosed(page.get(), u"noteDialog"_s));

    // A reference to a regulation the service lacks: the waiting indicator, then the request
    // offer; "Batal" closes it and sends nothing.
    w.env.service.script("GET", u"/regulations/uu-missing"_s,
                         fake_service::Reply::delayed(std::chrono::milliseconds(300)));
    state->references()->navigateToTargetRegulation(u"uu-missing"_s, std::nullopt);
    QTRY_COMPARE(textOf(u"referenceWaitingText"_s), u"Memeriksa pustaka online..."_s);
    QTRY_COMPARE(textOf(u"referenceOfferTitle"_s), u"Peraturan Belum Tersedia"_s);
    QTRY_VERIFY(!find(u"referenceWaitingText"_s));
    // The waiting indicator gone (its exit over), the offer in place.
    QTRY_VERIFY(popupClosed(page.get(), u"referenceWaiting"_s));
    QTRY_VERIFY(popupOpened(page.get(), u"referenceOfferDialog"_s));
    click(find(u"referenceOfferCancel"_s));
    QTRY_VERIFY(!find(u"referenceOfferTitle"_s));
    QCOMPARE(w.env.service.requests("POST", u"/regulations/request"_s).size(), 0);

    QCOMPARE(w.uploadedActions(), (QStringList{u"VIEW_REGULATION"_s, u"ADD_BOOKMARK"_s,
                                               u"ADD_BOOKMARK"_s, u"ADD_ANNOTATION"_s}));
    page.reset();
    w.idle();
}

QTEST_MAIN(TestViewerActionsPage)
#include "tst_viewer_actions_page.moc"
