// The one rule for opening addresses in other applications.
#include "platform/url_opener.h"
#include "test_support.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QtTest>

// Receives the addresses that the system's URL opener would have opened.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Every address passed to open, in the order received.
    QList<QUrl> opened;
public slots:
    // Called by QDesktopServices, which looks this slot up by the name "open".
    void open(const QUrl& url) { opened << url; }
};

class TestUrlOpener : public QObject {
    Q_OBJECT
private slots:
    void canLaunch_data();
    void canLaunch();
    void launchHandsTheAddressToTheSystem();
    void systemFailureWritesTheDebugLine();
    void addressThatCannotBeOpenedDoesNothing();
};

// The rows expect true only for http and https addresses that have a host, whatever the case of
// the scheme. Other schemes, a relative path, a missing host, a blank inside the address and the
// empty string all give false.
void TestUrlOpener::canLaunch_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("can");
    QTest::newRow("https") << "https://jdihn.go.id" << true;
    QTest::newRow("http with path and query") << "http://example.com/a?b=c#d" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://jdihn.go.id" << true;
    QTest::newRow("mailto") << "mailto:a@b.c" << false;
    QTest::newRow("market") << "market://details?id=id.kavorind.app" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "/pustaka" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("blank inside") << "https://exa mple.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUrlOpener::canLaunch() {
    QFETCH(QString, address);
    QFETCH(bool, can);
    QCOMPARE(url_opener::canLaunch(address), can);
}

// Registering the receiver for https makes QDesktopServices hand https addresses to it instead of
// the system. A successful launch reaches the receiver once and writes no log line. The handler is
// then removed so later functions see the platform's own behaviour again.
void TestUrlOpener::launchHandsTheAddressToTheSystem() {
    Receiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &receiver, "open");
    test_support::LogCapture log;
    QVERIFY(url_opener::launchOrLog(QStringLiteral("https://jdihn.go.id")));
    QCOMPARE(receiver.opened, QList<QUrl>{QUrl(QStringLiteral("https://jdihn.go.id"))});
    QVERIFY(log.lines().isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestUrlOpener::systemFailureWritesTheDebugLine() {
    // The offscreen platform has no URL opener: the system cannot open anything.
    test_support::LogCapture log;
    QVERIFY(!url_opener::launchOrLog(QStringLiteral("https://jdihn.go.id")));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Could not launch https://jdihn.go.id: the "
                                                     "system could not open the address")});
    // launch reports the same failure by throwing UrlLaunchError; launchOrLog turns it into a
    // false return and a log line.
    QVERIFY_THROWS_EXCEPTION(UrlLaunchError,
                             url_opener::launch(QUrl(QStringLiteral("https://jdihn.go.id"))));
}

// A handler is registered for mailto, yet the receiver stays empty and nothing is logged. The
// address is refused before the system is asked, so the refusal itself produces no log line.
void TestUrlOpener::addressThatCannotBeOpenedDoesNothing() {
    Receiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &receiver, "open");
    test_support::LogCapture log;
    QVERIFY(!url_opener::launchOrLog(QStringLiteral("mailto:a@b.c")));
    QVERIFY(receiver.opened.isEmpty());
    QVERIFY(log.lines().isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

QTEST_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
