// The local service's catalogue from folders of regulation files, over HTTP: a regulation without
// an id of its own is served under one made from its file name, and the sample catalogue of the
// demo serves every one of its files.
#include "fake_service.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using fake_service::FakeService;
using service::Response;
using service::ServiceClient;

namespace {

// The "data" of an answer of the service; null when the body is no such answer.
boost::json::value dataOf(const Response& r) {
    json_text::ParseError ec;
    const boost::json::value v =
        json_text::parse(std::string_view(r.body.constData(), r.body.size()), ec);
    if (ec || !v.is_object() || !v.get_object().contains("data"))
        return nullptr;
    return v.get_object().at("data");
}

QString textAt(const boost::json::value& v, std::string_view key) {
    const boost::json::value* t = v.is_object() ? v.get_object().if_contains(key) : nullptr;
    return t && t->is_string() ? json_text::toQString(t->get_string()) : QString();
}

// The ids of the whole catalogue, in its order.
QStringList catalogueIds(ServiceClient& client) {
    service::CallOptions options;
    options.query.add(QStringLiteral("page"), QStringLiteral("1"))
        .add(QStringLiteral("limit"), QStringLiteral("100"));
    const boost::json::value data =
        dataOf(QCoro::waitFor(client.get(QStringLiteral("/regulations"), options)));
    QStringList ids;
    if (const boost::json::value* list =
            data.is_object() ? data.get_object().if_contains("regulations") : nullptr;
        list && list->is_array())
        for (const boost::json::value& e : list->get_array())
            ids << textAt(e, "id");
    return ids;
}

} // namespace

class TestServiceFixtures : public QObject {
    Q_OBJECT
private slots:
    void idFromTheFileName_data();
    void idFromTheFileName();
    void sampleCatalogueServesEveryFile();
};

void TestServiceFixtures::idFromTheFileName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("id");
    QTest::newRow("no id") << "pp_upah_minimum.json"
                           << QByteArray(R"({"title":"PP Upah Minimum","tahun":"2024"})")
                           << "pp-upah-minimum";
    QTest::newRow("null id, other id field")
        << "pp_upah_minimum_flat.json"
        << QByteArray(R"({"id":null,"_id":"pp-2024-036","title":"PP Upah Minimum","tahun":"2024"})")
        << "pp-upah-minimum-flat";
    QTest::newRow("empty id") << "perda_retribusi.json"
                              << QByteArray(R"({"id":"","title":"Perda Retribusi"})")
                              << "perda-retribusi";
    QTest::newRow("id that is no text")
        << "uu_arsip.json" << QByteArray(R"({"id":14,"title":"UU Arsip"})") << "uu-arsip";
    QTest::newRow("service answer")
        << "perpres_arsip.json" << QByteArray(R"({"success":true,"data":{"title":"Perpres"}})")
        << "perpres-arsip";
    QTest::newRow("dots in the name")
        << "perda.2024.007.json" << QByteArray(R"({"title":"Perda 7/2024"})") << "perda.2024.007";
    QTest::newRow("upper-case extension")
        << "PP_9_2020.JSON" << QByteArray(R"({"title":"PP 9/2020"})") << "PP-9-2020";
    QTest::newRow("own id kept") << "uu_ketenagakerjaan.json"
                                 << QByteArray(R"({"id":"uu-2003-013","title":"UU 13/2003"})")
                                 << "uu-2003-013";
}

// The regulation is listed and served under the id, which its served copy carries too (so a
// reader of the copy meets the id it was fetched by); nothing is reported as skipped.
void TestServiceFixtures::idFromTheFileName() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, id);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    FakeService fake({{dir.path()}, 0});
    QCOMPARE(fake.fixtureProblems(), QStringList());
    ServiceClient client(fake.baseUrl());
    QCOMPARE(catalogueIds(client), QStringList{id});
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/regulations/") + id));
    QCOMPARE(r.status, 200);
    QCOMPARE(textAt(dataOf(r), "id"), id);
}

// What the demo serves (scripts/demo passes these folders): one regulation for every file.
void TestServiceFixtures::sampleCatalogueServesEveryFile() {
    const QStringList folders = {QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR),
                                 test_support::fixturePath(QStringLiteral("regulations"))};
    qsizetype files = 0;
    for (const QString& folder : folders)
        files += QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files).size();

    FakeService fake({folders, 0});
    QCOMPARE(fake.fixtureProblems(), QStringList());
    QCOMPARE(qsizetype(fake.regulationCount()), files);
    ServiceClient client(fake.baseUrl());
    const QStringList ids = catalogueIds(client);
    QCOMPARE(ids.size(), files);
    QVERIFY(ids.contains(QStringLiteral("pp-upah-minimum-flat")));
    const Response r =
        QCoro::waitFor(client.get(QStringLiteral("/regulations/pp-upah-minimum-flat")));
    QCOMPARE(r.status, 200);
    QCOMPARE(textAt(dataOf(r), "short_title"), QStringLiteral("PP 36/2024 tentang Upah Minimum"));
}

QTEST_GUILESS_MAIN(TestServiceFixtures)
#include "tst_service_fixtures.moc"
