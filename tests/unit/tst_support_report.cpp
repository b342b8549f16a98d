// The support reports' history cards (status chip, category word, date, reply) and the form's
// checks.
#include "screens/reports_screen/support_report.h"
#include "utils/json_text.h"

#include <QtTest>

class TestSupportReport : public QObject {
    Q_OBJECT
private slots:
    void card_data();
    void card();
    void checks_data();
    void checks();
};

void TestSupportReport::card_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("reply");

    // Colours are ARGB: blue for "proses", green for "selesai", and grey for every other status.
    const QColor blue(0xFF2196F3), green(0xFF4CAF50), grey(0xFF9E9E9E);
    // A "date time" text keeps only the part before the blank.
    QTest::newRow("proses, date and time")
        << R"({"status":"proses","category":"keluhan","createdAt":"2024-03-05 10:11:12"})"
        << "DIPROSES" << blue << "Keluhan"
        << "2024-03-05"
        << "";
    QTest::newRow("selesai with reply")
        << R"({"status":"selesai","category":"masukan","adminReply":"Terima kasih"})"
        << "SELESAI" << green << "Masukan"
        << ""
        << "Terima kasih";
    // A time in the ISO form with "T" is kept whole; "laporan_masalah" shows as "Masalah".
    QTest::newRow("pending, ISO time whole")
        << R"({"status":"pending","category":"laporan_masalah","createdAt":"2024-03-05T10:11:12Z"})"
        << "PENDING" << grey << "Masalah"
        << "2024-03-05T10:11:12Z"
        << "";
    // Status is matched case-sensitively, so "Proses" falls back to PENDING; an unknown category
    // also falls back to "Masalah", and a reply made only of blanks counts as no reply.
    QTest::newRow("unknown status and category, blank reply")
        << R"({"status":"Proses","category":"lain","adminReply":"  \n "})"
        << "PENDING" << grey << "Masalah"
        << ""
        << "";
    QTest::newRow("nothing") << "{}"
                             << "PENDING" << grey << "Masalah"
                             << ""
                             << "";
    // A date or reply that is not a JSON text is shown in its number form.
    QTest::newRow("reply and date not texts") << R"({"createdAt":20240305,"adminReply":42})"
                                              << "PENDING" << grey << "Masalah"
                                              << "20240305"
                                              << "42";
}

void TestSupportReport::card() {
    QFETCH(QString, json);
    QFETCH(QString, status);
    QFETCH(QColor, color);
    QFETCH(QString, category);
    QFETCH(QString, date);
    QFETCH(QString, reply);
    json_text::ParseError ec;
    const boost::json::value v = json_text::parse(json, ec);
    QVERIFY(!ec);
    const QVariantMap card = support_report::cardOf(v.get_object());
    QCOMPARE(card.value("statusText").toString(), status);
    QCOMPARE(card.value("statusColor").value<QColor>(), color);
    QCOMPARE(card.value("category").toString(), category);
    QCOMPARE(card.value("date").toString(), date);
    // hasReply must agree with whether the reply text is empty.
    QCOMPARE(card.value("hasReply").toBool(), !reply.isEmpty());
    QCOMPARE(card.value("reply").toString(), reply);
}

void TestSupportReport::checks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks and line breaks") << " \t\n " << false;
    // A no-break space on its own counts as blank.
    QTest::newRow("no-break space") << QString(QChar(0xA0)) << false;
    QTest::newRow("text with blanks") << "  Unduh gagal " << true;
}

void TestSupportReport::checks() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Both checks accept and refuse exactly the same texts; only the message differs, and an
    // accepted text gets an empty message.
    QCOMPARE(support_report::titleError(text).isEmpty(), accepted);
    QCOMPARE(support_report::descriptionError(text).isEmpty(), accepted);
    if (!accepted) {
        QCOMPARE(support_report::titleError(text), QStringLiteral("Judul tidak boleh kosong"));
        QCOMPARE(support_report::descriptionError(text),
                 QStringLiteral("Deskripsi tidak boleh kosong"));
    }
}

QTEST_GUILESS_MAIN(TestSupportReport)
#include "tst_support_report.moc"
