// Pictures of the dialogs and screens that take the keyboard, as a user sees them: the account
// dialog, the password change, the forgotten password, the saved lists' new folder, the legal
// screen with the keyboard focus on the disclaimer's header, and the reports with an operator's
// reply; in the light and the dark theme, at 1280 by 720 and at 800 by 600. Each is compared with
// its reference picture (reference_pictures.h).
#include "app_window.h"
#include "application.h"
#include "fake_service.h"
#include "navigator.h"
#include "providers/auth_provider.h"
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

private:
    // The popup with that object name, once open with its entrance over; else nullptr.
    QObject* openedPopup(const QString& name) const;
    // Closes the popup and waits until it has gone from the screen.
    void closePopup(QObject* popup);
    QQuickItem* topPage() const;
    // Pushes the route and waits until its page has come in.
    QQuickItem* openRoute(const QString& route);
    void readyForPicture();

    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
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
}

void TestDialogsScreenshot::cleanupTestCase() {
    QCoro::waitFor((*app_)->auth().logoutLocally());
    delete engine_;
    engine_ = nullptr;
}

void TestDialogsScreenshot::cleanup() {
    test_support::backToTheFirstRoute(window_, (*app_)->navigator());
}

QObject* TestDialogsScreenshot::openedPopup(const QString& name) const {
    for (QObject* popup : window_->findChildren<QObject*>(name))
        if (popup->property("opened").toBool())
            return popup;
    return nullptr;
}

void TestDialogsScreenshot::closePopup(QObject* popup) {
    const QString name = popup->objectName();
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!openedPopup(name) && !test_support::namedItem(window_->contentItem(), name));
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

void TestDialogsScreenshot::shots_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("size");
    for (const char* theme : {"light", "dark"})
        for (const QSize size : {QSize(1280, 720), QSize(800, 600)})
            QTest::addRow("%s %dx%d", theme, size.width(), size.height())
                << QString::fromLatin1(theme) << size;
}

void TestDialogsScreenshot::shots() {
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    (*app_)->settings().changeThemeMode(theme);
    QTRY_COMPARE((*app_)->theme().dark(), theme == u"dark");
    window_->resize(size);
    QTRY_COMPARE(window_->size(), size);
    const QString suffix =
        QStringLiteral("-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height());

    // The account dialog over the home screen, then the password change from its row.
    QQuickItem* homePage = topPage();
    QVERIFY(homePage);
    QMetaObject::invokeMethod(homePage, "showAccountDialog");
    QObject* account = nullptr;
    QTRY_VERIFY((account = openedPopup(QStringLiteral("accountDialog"))));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("account-dialog") + suffix);
    QMetaObject::invokeMethod(account, "activate", Q_ARG(QVariant, QStringLiteral("password")));
    QObject* password = nullptr;
    QTRY_VERIFY((password = openedPopup(QStringLiteral("changePasswordDialog"))));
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
    QTRY_VERIFY((forgot = openedPopup(QStringLiteral("forgotPasswordDialog"))));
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
    QObject* create = bookmarksPage->findChild<QObject*>(QStringLiteral("createFolderDialog"));
    QVERIFY(create);
    QMetaObject::invokeMethod(create, "openFor", Q_ARG(QVariant, QVariant::fromValue(nullptr)));
    QTRY_VERIFY(create->property("opened").toBool());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("create-folder-dialog") + suffix);
    closePopup(create);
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

QTEST_MAIN(TestDialogsScreenshot)
#include "dialogs_screenshot_test.moc"
