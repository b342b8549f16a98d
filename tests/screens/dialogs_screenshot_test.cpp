// Pictures of the dialogs and screens that take the keyboard, as a user sees them: the home
// drawer, the account dialog, the password change, the forgotten password, the bookmark list's new
// folder, folder rename and move sheet, the bookmark list with the keyboard focus on a folder chip
// and its loading placeholders, the note list's edit dialog, the note list with its link row and
// its loading placeholders, the request's sent notice, the legal screen with the keyboard focus
// on the disclaimer's header, and the reports with an operator's reply; and the forms with their
// fields and main buttons: sign-in, registration, profile, the request form, the storage folder's
// dialog and the report categories. In the light and the dark theme, at 1280 by 720 and at 800 by
// 600. Each is compared with its reference picture (reference_pictures.h).
#include "app_window.h"
#include "application.h"
#include "fake_service.h"
#include "models/law.h"
#include "navigator.h"
#include "providers/annotations_provider.h"
#include "providers/auth_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "reference_pictures.h"
#include "test_support.h"
#include "theme_state.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

class TestDialogsScreenshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shots_data();
    void shots();
    void screens_data() { shots_data(); }
    void screens();

private:
    // Closes the popup and waits until it has gone from the screen.
    void closePopup(QObject* popup);
    QQuickItem* topPage() const;
    // Pushes the route and waits until its page has come in.
    QQuickItem* openRoute(const QString& route);
    void readyForPicture();
    // The theme and the window's size of the row; the pictures' file name ending.
    QString useThemeAndSize(const QString& theme, QSize size);
    // The saved cards' creation times left out: the picture does not depend on the day.
    static void holdCardTimes(QQuickItem* page);
    // The saved list's loading placeholders shown in place of its cards, their shimmer held still.
    static void showPlaceholders(QQuickItem* page);
    // The saved list as it stands ("<name>-list<suffix>"), then its placeholders
    // ("<name>-loading<suffix>"); the list page is left showing the placeholders.
    void listPictures(QQuickItem* page, const QString& name, const QString& suffix);

    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
    QString folderId_;
    QString bookmarkId_;
    QString annotationId_;
};

void TestDialogsScreenshot::initTestCase() {
    // A focused text field shows its cursor steadily.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    service_ = std::make_unique<fake_service::FakeService>(fake_service::ServiceOptions());
    service_->createAccount(QStringLiteral("sari"), QStringLiteral("sari@example.com"),
                            QStringLiteral("rahasia123"), QStringLiteral("Sari Wulandari"));
    // One report answered by the operator.
    service_->script("GET", QStringLiteral("/reports/my-reports"),
                     fake_service::Reply::answer(
                         200, QByteArrayLiteral(
                                  R"({"success":true,"reports":[{"category":"keluhan",)"
                                  R"("title":"Pencarian lambat","description":"Hasil pencarian )"
                                  R"(muncul setelah beberapa detik.","status":"selesai",)"
                                  R"("createdAt":"2024-03-05 10:00:00","adminReply":"Terima )"
                                  R"(kasih, pencarian sudah dipercepat pada versi terbaru."}]})")));
    qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    QCoro::waitFor((*app_)->settings().waitUntilLoaded());
    const AccountResult r =
        QCoro::waitFor((*app_)->auth().login(QStringLiteral("sari"), QStringLiteral("rahasia123")));
    QVERIFY2(r.success(), qPrintable(r.message()));

    // A folder with a bookmark and a note of one provision.
    const Law law = Law::fromJsonText(
        test_support::readFixture(QStringLiteral("regulations/perda_retribusi_sampah.json"))
            .toStdString());
    QVERIFY(!law.nodesFlat.isEmpty());
    const LawNode& node = law.nodesFlat.first();
    FoldersProvider& folders = (*app_)->folders();
    QCoro::waitFor(folders.waitUntilLoaded());
    folderId_ =
        QCoro::waitFor(folders.createFolder(QStringLiteral("Hukum Daerah"), std::nullopt)).id;
    SettingsProvider& settings = (*app_)->settings();
    QCoro::waitFor(settings.addBookmark(law.id, law.title, NodeFields(node), std::nullopt));
    QCOMPARE(settings.bookmarks().size(), 1);
    bookmarkId_ = settings.bookmarks().first().id;
    AnnotationsProvider& annotations = (*app_)->annotations();
    QCoro::waitFor(annotations.waitUntilLoaded());
    AnnotationsProvider::NewAnnotation note;
    note.folderId = folderId_;
    note.lawId = law.id;
    note.lawTitle = law.title;
    note.node = NodeFields(node);
    note.note = QStringLiteral("Tarif retribusi ditetapkan per bulan.");
    note.link = QStringLiteral("https://jdih.example.go.id/rujukan");
    QCoro::waitFor(annotations.addAnnotation(note));
    QCOMPARE(annotations.annotations().size(), 1);
    annotationId_ = annotations.annotations().first().id;
}

void TestDialogsScreenshot::cleanupTestCase() {
    QCoro::waitFor((*app_)->auth().logoutLocally());
    delete engine_;
    engine_ = nullptr;
}

void TestDialogsScreenshot::cleanup() {
    test_support::backToTheFirstRoute(window_, (*app_)->navigator());
}

void TestDialogsScreenshot::closePopup(QObject* popup) {
    const QString name = popup->objectName();
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!test_support::openedPopup(window_, name) &&
                !test_support::namedItem(window_->contentItem(), name));
}

QQuickItem* TestDialogsScreenshot::topPage() const {
    QObject* stack =
        test_support::namedItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    return stack ? qvariant_cast<QQuickItem*>(stack->property("currentItem")) : nullptr;
}

QQuickItem* TestDialogsScreenshot::openRoute(const QString& route) {
    if (!(*app_)->navigator().pushNamed(route))
        return nullptr;
    QObject* stack =
        test_support::namedItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    if (!QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }))
        return nullptr;
    return topPage();
}

void TestDialogsScreenshot::readyForPicture() {
    // No pointer over the window: nothing shows as hovered.
    QTest::mouseMove(window_, QPoint(window_->width() - 5, window_->height() - 5));
}

void TestDialogsScreenshot::holdCardTimes(QQuickItem* page) {
    for (QQuickItem* item : test_support::itemsBelow(page))
        if (item->objectName() == u"savedCardTime")
            item->setProperty("opacity", 0.0);
}

void TestDialogsScreenshot::showPlaceholders(QQuickItem* page) {
    for (const char* name : {"savedList", "savedEmptyState"})
        test_support::namedItem(page, QString::fromLatin1(name))->setVisible(false);
    test_support::namedItem(page, QStringLiteral("savedPlaceholders"))->setVisible(true);
    test_support::holdShimmers(page);
}

void TestDialogsScreenshot::listPictures(QQuickItem* page, const QString& name,
                                         const QString& suffix) {
    holdCardTimes(page);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, name + QStringLiteral("-list") + suffix);
    showPlaceholders(page);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, name + QStringLiteral("-loading") + suffix);
}

void TestDialogsScreenshot::shots_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("size");
    for (const char* theme : {"light", "dark"})
        for (const QSize size : {QSize(1280, 720), QSize(800, 600)})
            QTest::addRow("%s %dx%d", theme, size.width(), size.height())
                << QString::fromLatin1(theme) << size;
}

QString TestDialogsScreenshot::useThemeAndSize(const QString& theme, QSize size) {
    (*app_)->settings().changeThemeMode(theme);
    [&] {
        QTRY_COMPARE((*app_)->theme().dark(), theme == u"dark");
    }();
    window_->resize(size);
    [&] {
        QTRY_COMPARE(window_->size(), size);
    }();
    return QStringLiteral("-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height());
}

void TestDialogsScreenshot::shots() {
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    const QString suffix = useThemeAndSize(theme, size);
    QVERIFY(!QTest::currentTestFailed());

    // The home drawer.
    QQuickItem* homePage = topPage();
    QVERIFY(homePage);
    QObject* drawer = qvariant_cast<QObject*>(homePage->property("drawer"));
    QVERIFY(drawer);
    QMetaObject::invokeMethod(drawer, "open");
    QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-drawer") + suffix);
    QMetaObject::invokeMethod(drawer, "close");
    QTRY_VERIFY(!drawer->property("visible").toBool());

    // The account dialog over the home screen, then the password change from its row.
    QMetaObject::invokeMethod(homePage, "showAccountDialog");
    QObject* account = nullptr;
    QTRY_VERIFY((account = test_support::openedPopup(window_, QStringLiteral("accountDialog"))));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("account-dialog") + suffix);
    QMetaObject::invokeMethod(account, "activate", Q_ARG(QVariant, QStringLiteral("password")));
    QObject* password = nullptr;
    QTRY_VERIFY(
        (password = test_support::openedPopup(window_, QStringLiteral("changePasswordDialog"))));
    QTRY_VERIFY(!test_support::namedItem(window_->contentItem(), QStringLiteral("accountDialog")));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("change-password-dialog") + suffix);
    closePopup(password);

    // The forgotten password over the sign-in screen.
    QQuickItem* authPage = openRoute(QStringLiteral("/auth"));
    QVERIFY(authPage);
    QObject* authState = authPage->findChild<QObject*>(QStringLiteral("authState"));
    QVERIFY(authState);
    QMetaObject::invokeMethod(authState, "showForgotPasswordDialog");
    QObject* forgot = nullptr;
    QTRY_VERIFY(
        (forgot = test_support::openedPopup(window_, QStringLiteral("forgotPasswordDialog"))));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("forgot-password-dialog") + suffix);
    closePopup(forgot);
    (*app_)->navigator().pop();

    // A new folder of the bookmark list, at the root, once the list has loaded.
    QQuickItem* bookmarksPage = openRoute(QStringLiteral("/bookmarks"));
    QVERIFY(bookmarksPage);
    QObject* bookmarks = bookmarksPage->findChild<QObject*>(QStringLiteral("bookmarksState"));
    QVERIFY(bookmarks);
    QTRY_VERIFY(!bookmarks->property("isLoading").toBool());
    // The list's merge with the service, which draws its rows anew, is over.
    QCoro::waitFor((*app_)->folders().waitUntilIdle());
    QCoro::waitFor((*app_)->settings().waitUntilIdle());
    QTRY_VERIFY(!bookmarks->property("isLoading").toBool());
    QTRY_VERIFY(test_support::namedItem(bookmarksPage, QStringLiteral("savedCardTime")));
    holdCardTimes(bookmarksPage);
    QObject* create = bookmarksPage->findChild<QObject*>(QStringLiteral("createFolderDialog"));
    QVERIFY(create);
    QMetaObject::invokeMethod(create, "openFor", Q_ARG(QVariant, QVariant::fromValue(nullptr)));
    QTRY_VERIFY(create->property("opened").toBool());
    holdCardTimes(bookmarksPage);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("create-folder-dialog") + suffix);
    closePopup(create);

    // The folder's rename, and the bookmark's move sheet.
    QObject* rename = bookmarksPage->findChild<QObject*>(QStringLiteral("renameFolderDialog"));
    QVERIFY(rename);
    QMetaObject::invokeMethod(rename, "openFor", Q_ARG(QVariant, folderId_),
                              Q_ARG(QVariant, QStringLiteral("Hukum Daerah")));
    QTRY_VERIFY(rename->property("opened").toBool());
    holdCardTimes(bookmarksPage);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("rename-folder-dialog") + suffix);
    closePopup(rename);
    QMetaObject::invokeMethod(bookmarksPage, "openMoveSheet", Q_ARG(QVariant, bookmarkId_));
    QObject* move = nullptr;
    QTRY_VERIFY((move = test_support::openedPopup(window_, QStringLiteral("moveSheet"))));
    holdCardTimes(bookmarksPage);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("move-sheet") + suffix);
    closePopup(move);

    // The list with the keyboard focus on the folder's chip, then its placeholders.
    QQuickItem* chip = test_support::namedItem(bookmarksPage, QStringLiteral("chip_") + folderId_);
    QVERIFY(chip);
    chip->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(chip->property("visualFocus").toBool());
    listPictures(bookmarksPage, QStringLiteral("bookmarks"), suffix);
    if (QTest::currentTestFailed())
        return;
    (*app_)->navigator().pop();

    // The note's edit dialog, once the note list has loaded.
    QQuickItem* notesPage = openRoute(QStringLiteral("/annotations"));
    QVERIFY(notesPage);
    QObject* notes = notesPage->findChild<QObject*>(QStringLiteral("annotationsState"));
    QVERIFY(notes);
    QTRY_VERIFY(!notes->property("isLoading").toBool());
    // The list's merge with the service, which draws its rows anew, is over.
    QCoro::waitFor((*app_)->folders().waitUntilIdle());
    QCoro::waitFor((*app_)->annotations().waitUntilIdle());
    QTRY_VERIFY(!notes->property("isLoading").toBool());
    QTRY_VERIFY(test_support::namedItem(notesPage, QStringLiteral("savedCardTime")));
    holdCardTimes(notesPage);
    QObject* edit = notesPage->findChild<QObject*>(QStringLiteral("editNoteDialog"));
    QVERIFY(edit);
    QMetaObject::invokeMethod(edit, "openFor", Q_ARG(QVariant, annotationId_));
    QTRY_VERIFY(edit->property("opened").toBool());
    holdCardTimes(notesPage);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("edit-note-dialog") + suffix);
    closePopup(edit);

    // The note list with its card's link row, then its placeholders.
    listPictures(notesPage, QStringLiteral("notes"), suffix);
    if (QTest::currentTestFailed())
        return;
    (*app_)->navigator().pop();

    // The request's sent notice over its form.
    QQuickItem* requestPage = openRoute(QStringLiteral("/request-regulation"));
    QVERIFY(requestPage);
    QObject* sent = requestPage->findChild<QObject*>(QStringLiteral("requestSentDialog"));
    QVERIFY(sent);
    QMetaObject::invokeMethod(sent, "open");
    QTRY_VERIFY(sent->property("opened").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("request-sent-dialog") + suffix);
    closePopup(sent);
    (*app_)->navigator().pop();

    // The legal screen with the keyboard focus on the disclaimer's header.
    QQuickItem* legalPage = openRoute(QStringLiteral("/legal-terms"));
    QVERIFY(legalPage);
    QObject* legalState = legalPage->findChild<QObject*>(QStringLiteral("legalState"));
    QVERIFY(legalState);
    QTRY_VERIFY_WITH_TIMEOUT(!legalState->property("isLoading").toBool(), 10000);
    QQuickItem* header =
        test_support::namedItem(legalPage, QStringLiteral("legalDisclaimerHeader"));
    QVERIFY(header);
    header->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(header->property("visualFocus").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("legal-focus") + suffix);
    (*app_)->navigator().pop();

    // The report history with the operator's reply.
    QQuickItem* reportsPage = openRoute(QStringLiteral("/support-reports"));
    QVERIFY(reportsPage);
    QObject* reports = reportsPage->findChild<QObject*>(QStringLiteral("reportsState"));
    QVERIFY(reports);
    reports->setProperty("currentTab", 1);
    QTRY_VERIFY(test_support::namedItem(reportsPage, QStringLiteral("reportReply")));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("reports-reply") + suffix);
    (*app_)->navigator().pop();
}

void TestDialogsScreenshot::screens() {
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    const QString suffix = useThemeAndSize(theme, size);
    QVERIFY(!QTest::currentTestFailed());

    // Sign-in, then registration.
    QQuickItem* authPage = openRoute(QStringLiteral("/auth"));
    QVERIFY(authPage);
    QObject* authState = authPage->findChild<QObject*>(QStringLiteral("authState"));
    QVERIFY(authState);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("sign-in") + suffix);
    QMetaObject::invokeMethod(authState, "toggleMode");
    QTRY_VERIFY(authState->property("isRegisterMode").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("registration") + suffix);
    QMetaObject::invokeMethod(authState, "toggleMode");
    QTRY_VERIFY(!authState->property("isRegisterMode").toBool());
    (*app_)->navigator().pop();

    // The profile, with the signed-in user's values.
    QQuickItem* profilePage = openRoute(QStringLiteral("/edit-profile"));
    QVERIFY(profilePage);
    QObject* profile = profilePage->findChild<QObject*>(QStringLiteral("editProfileState"));
    QVERIFY(profile);
    QTRY_COMPARE(profile->property("username").toString(), QStringLiteral("sari"));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("edit-profile") + suffix);
    (*app_)->navigator().pop();

    // The request form.
    QQuickItem* requestPage = openRoute(QStringLiteral("/request-regulation"));
    QVERIFY(requestPage);
    QTRY_VERIFY(test_support::namedItem(requestPage, QStringLiteral("requestForm")));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("request-form") + suffix);
    (*app_)->navigator().pop();

    // The storage folder's dialog over the settings.
    QQuickItem* settingsPage = openRoute(QStringLiteral("/settings"));
    QVERIFY(settingsPage);
    // The default folder's path and the key file's lie in the test's temporary home: left out
    // of the picture.
    for (const char* name : {"defaultFolderText", "keyPlaceText"}) {
        QQuickItem* text = test_support::namedItem(settingsPage, QString::fromLatin1(name));
        QVERIFY2(text, name);
        text->setOpacity(0.0);
    }
    QObject* storage = settingsPage->findChild<QObject*>(QStringLiteral("storagePathDialog"));
    QVERIFY(storage);
    QMetaObject::invokeMethod(storage, "open");
    QTRY_VERIFY(storage->property("opened").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("storage-folder-dialog") + suffix);
    closePopup(storage);
    (*app_)->navigator().pop();

    // The report form with its categories open.
    QQuickItem* reportsPage = openRoute(QStringLiteral("/support-reports"));
    QVERIFY(reportsPage);
    QObject* reports = reportsPage->findChild<QObject*>(QStringLiteral("reportsState"));
    QVERIFY(reports);
    reports->setProperty("currentTab", 0);
    QQuickItem* category = test_support::namedItem(reportsPage, QStringLiteral("reportsCategory"));
    QVERIFY(category);
    QObject* categories = qvariant_cast<QObject*>(category->property("popup"));
    QVERIFY(categories);
    QMetaObject::invokeMethod(categories, "open");
    QTRY_VERIFY(categories->property("opened").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("report-categories") + suffix);
    QMetaObject::invokeMethod(categories, "close");
    QTRY_VERIFY(!categories->property("visible").toBool());
    (*app_)->navigator().pop();
}

QTEST_MAIN(TestDialogsScreenshot)
#include "dialogs_screenshot_test.moc"
