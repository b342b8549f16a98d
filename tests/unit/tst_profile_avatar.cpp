// The avatar's initial, colour and picture source.
#include "test_support.h"
#include "widgets/profile_avatar.h"

#include <QtTest>

using Kind = profile_avatar::Picture::Kind;

class TestProfileAvatar : public QObject {
    Q_OBJECT
private slots:
    void initialAndColour_data();
    void initialAndColour();
    void colourIsTheSameOnEveryRun();
    void picture_data();
    void picture();
};

void TestProfileAvatar::initialAndColour_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("sameColourAs");
    QTest::newRow("plain") << "budi"
                           << "B"
                           << "budi";
    QTest::newRow("letter case gives the same colour") << "BuDi"
                                                       << "B"
                                                       << "budi";
    QTest::newRow("blanks around") << "  budi\u00A0"
                                   << "B"
                                   << "budi";
    QTest::newRow("empty") << ""
                           << "T"
                           << "t";
    QTest::newRow("blank") << " \t "
                           << "T"
                           << "t";
    QTest::newRow("digit") << "7up"
                           << "7"
                           << "7up";
    QTest::newRow("non-ASCII") << "élodie"
                               << "É"
                               << "Élodie";
    QTest::newRow("outside the basic plane stays whole") << "\U0001D49Cbc"
                                                         << "\U0001D49C"
                                                         << "\U0001D49Cbc";
}

void TestProfileAvatar::initialAndColour() {
    QFETCH(QString, username);
    QFETCH(QString, initial);
    QFETCH(QString, sameColourAs);
    QCOMPARE(profile_avatar::initial(username), initial);
    QCOMPARE(profile_avatar::backgroundColor(username),
             profile_avatar::backgroundColor(sameColourAs));
    const int index = profile_avatar::paletteIndex(username);
    QVERIFY(index >= 0 && index < 8);
}

// The hash is fixed (not Qt's per-run seeded one): these values hold on every run and platform.
void TestProfileAvatar::colourIsTheSameOnEveryRun() {
    QCOMPARE(profile_avatar::nameHash(QStringLiteral("budi")), qint32(3035160));
    QCOMPARE(profile_avatar::nameHash(QStringLiteral("t")), qint32(116));
    QCOMPARE(profile_avatar::paletteIndex(QStringLiteral("")), 116 % 8);
    QCOMPARE(profile_avatar::paletteIndex(QStringLiteral("Budi")), 3035160 % 8);
    // A hash that overflows to a negative number still picks an entry by its size.
    const QString longName = QStringLiteral("administrator sistem kearsipan");
    const qint64 h = profile_avatar::nameHash(longName);
    QCOMPARE(profile_avatar::paletteIndex(longName), int((h < 0 ? -h : h) % 8));
    QCOMPARE(profile_avatar::palette()[0], QColor(0xFFDB4437));
    QCOMPARE(profile_avatar::palette()[7], QColor(0xFFD81B60));
}

void TestProfileAvatar::picture_data() {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("debugLine");
    const QString png = QStringLiteral("data:image/png;base64,") +
                        QString::fromLatin1(QByteArray("PNGDATA").toBase64());
    QTest::newRow("data URI") << png << int(Kind::Memory) << QByteArray("PNGDATA") << false;
    QTest::newRow("several base64 parts: the last one")
        << QStringLiteral("data:image/jpeg;base64,AAAA;base64,") +
               QString::fromLatin1(QByteArray("last").toBase64())
        << int(Kind::Memory) << QByteArray("last") << false;
    QTest::newRow("undecodable") << QStringLiteral("data:image/jpeg;base64,@@@") << int(Kind::None)
                                 << QByteArray() << true;
    QTest::newRow("not an image data URI") << QStringLiteral("data:text/plain;base64,QUJD")
                                           << int(Kind::None) << QByteArray() << false;
    QTest::newRow("data URI without base64")
        << QStringLiteral("data:image/png,raw") << int(Kind::None) << QByteArray() << false;
    QTest::newRow("web address") << QStringLiteral("https://cdn.example.com/a.jpg")
                                 << int(Kind::Web) << QByteArray() << false;
    QTest::newRow("generator address") << QStringLiteral("https://ui-avatars.com/api/?name=B")
                                       << int(Kind::None) << QByteArray() << false;
    QTest::newRow("http without ://")
        << QStringLiteral("httpfoto.jpg") << int(Kind::Web) << QByteArray() << false;
    QTest::newRow("other scheme") << QStringLiteral("ftp://example.com/a.jpg") << int(Kind::None)
                                  << QByteArray() << false;
    QTest::newRow("empty") << QString() << int(Kind::None) << QByteArray() << false;
}

void TestProfileAvatar::picture() {
    QFETCH(QString, photo);
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, debugLine);
    test_support::LogCapture log;
    const profile_avatar::Picture p =
        profile_avatar::choosePicture(photo, QStringLiteral("ui-avatars.com"));
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.bytes, bytes);
    if (p.kind == Kind::Web)
        QCOMPARE(p.url, QUrl(photo));
    bool lined = false;
    for (const QString& l : log.lines())
        lined = lined || l.startsWith(QLatin1String("Gagal mendekode avatar base64: "));
    QCOMPARE(lined, debugLine);
}

QTEST_GUILESS_MAIN(TestProfileAvatar)
#include "tst_profile_avatar.moc"
