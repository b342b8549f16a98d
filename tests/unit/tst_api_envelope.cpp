/*
 * Checks how a server answer body is sorted out before any of its fields is used.
 * ApiEnvelope::read takes the raw bytes and reports three things: whether they parse as a JSON
 * object, whether that object carries a boolean "success", and the flag's value. It also gives an
 * error text naming the first check that failed. message() is checked for text, number, null and
 * absent forms. AccountResult is checked for its success and failure constructors and for a
 * wrapped object whose "success" is not a boolean.
 */
#include "providers/account_result.h"
#include "service/api_envelope.h"

#include <QtTest>

class TestApiEnvelope : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void messageTextForm_data();
    void messageTextForm();
    void accountResult();
};

// The flags build on each other: readable needs object, and succeeded needs readable. The error
// text is empty exactly when the body is readable, and it names the first check that failed.
void TestApiEnvelope::read_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("object");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("error");
    QTest::newRow("success") << QByteArray(R"({"success":true})") << true << true << true << "";
    // A refusal is still readable, so its error stays empty and only succeeded is false. Callers
    // can tell a refusal from a broken answer by isReadable.
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"x"})") << true << true
                             << false << "";
    // An empty body fails at the parse step, the same as HTML or cut-off JSON.
    QTest::newRow("empty body") << QByteArray() << false << false << false
                                << "the server's answer is not valid JSON";
    QTest::newRow("html") << QByteArray("<html>502</html>") << false << false << false
                          << "the server's answer is not valid JSON";
    QTest::newRow("broken JSON") << QByteArray(R"({"success": tr)") << false << false << false
                                 << "the server's answer is not valid JSON";
    QTest::newRow("list") << QByteArray(R"([{"success":true}])") << false << false << false
                          << "the server's answer is not a JSON object";
    QTest::newRow("text") << QByteArray(R"("ok")") << false << false << false
                          << "the server's answer is not a JSON object";
    // Only a JSON boolean counts. A text "true" or the number 1 leave the answer an object but not
    // readable.
    QTest::newRow("success as text") << QByteArray(R"({"success":"true"})") << true << false
                                     << false << "the server's answer has no boolean \"success\"";
    QTest::newRow("success as number") << QByteArray(R"({"success":1})") << true << false << false
                                       << "the server's answer has no boolean \"success\"";
    QTest::newRow("no success") << QByteArray(R"({"data":[]})") << true << false << false
                                << "the server's answer has no boolean \"success\"";
}

void TestApiEnvelope::read() {
    QFETCH(QByteArray, body);
    QFETCH(bool, object);
    QFETCH(bool, readable);
    QFETCH(bool, succeeded);
    QFETCH(QString, error);
    const ApiEnvelope e = ApiEnvelope::read(body);
    QCOMPARE(e.isObject(), object);
    QCOMPARE(e.isReadable(), readable);
    QCOMPARE(e.succeeded(), succeeded);
    QCOMPARE(e.error(), error);
}

// message() is optional: a number comes back in its text form, and an empty text is present but
// empty. Null and absence both give no value.
void TestApiEnvelope::messageTextForm_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("message");
    QTest::newRow("text") << QByteArray(R"({"message":"Halo"})") << true << "Halo";
    QTest::newRow("empty text") << QByteArray(R"({"message":""})") << true << "";
    QTest::newRow("number") << QByteArray(R"({"message":42})") << true << "42";
    QTest::newRow("null") << QByteArray(R"({"message":null})") << false << "";
    QTest::newRow("absent") << QByteArray(R"({"success":false})") << false << "";
}

void TestApiEnvelope::messageTextForm() {
    QFETCH(QByteArray, body);
    QFETCH(bool, present);
    QFETCH(QString, message);
    const auto m = ApiEnvelope::read(body).message();
    QCOMPARE(m.has_value(), present);
    if (present)
        QCOMPARE(*m, message);
}

void TestApiEnvelope::accountResult() {
    // A success carries no "message" key at all, not an empty one.
    const AccountResult ok = AccountResult::succeeded();
    QVERIFY(ok.success());
    QVERIFY(!ok.contains("message"));
    const AccountResult failed = AccountResult::failed(QStringLiteral("Belum login"));
    QVERIFY(!failed.success());
    QCOMPARE(failed.message(), QStringLiteral("Belum login"));
    // The failure is also visible through the variant map, where "success" reads false.
    QCOMPARE(failed.toVariantMap().value(QStringLiteral("success")).toBool(), false);
    // An answer object handed back unchanged: a "success" that is not a boolean is no success.
    boost::json::object odd;
    // The value here is a JSON string, not a boolean.
    odd["success"] = "true";
    QVERIFY(!AccountResult(odd).success());
}

QTEST_GUILESS_MAIN(TestApiEnvelope)
#include "tst_api_envelope.moc"
