// A tap on an outline entry writes its VIEW_SECTION entry through the account holder's activity
// log, which uploads it to the local service.
#include "auth_test_env.h"

#include "screens/viewer_screen/outline/outline_state.h"
#include "utils/json_text.h"

#include <QtTest>

using namespace auth_test;
using namespace Qt::StringLiterals;

class TestOutlineSectionLog : public QObject {
    Q_OBJECT
private slots:
    void sectionViewIsUploaded();
};

// Signs in, opens the outline of a stored fixture regulation with the signed-in holder, and
// activates one entry. It then expects exactly one upload holding exactly one VIEW_SECTION entry
// whose details name both the regulation and the activated node.
void TestOutlineSectionLog::sectionViewIsUploaded() {
    Env env;
    auto auth = env.signedIn();
    const Law law = Law::fromJsonText(
        test_support::readFixture(u"regulations/perpres_perubahan_arsip.json"_s).toStdString());
    OutlineState state(law, auth.get());
    test_support::LogCapture log;

    // activate returns the id of the node behind the entry; in this fixture entry 1 is pasal II.
    QCOMPARE(state.activate(1), u"perpres-2025-012-pasal-ii"_s);
    // QTRY because the upload reaches the service only after activate has returned, through the
    // activity log.
    QTRY_COMPARE(env.service.logUploads().size(), qsizetype(1));
    const boost::json::array upload = env.service.logUploads().first();
    QCOMPARE(upload.size(), std::size_t(1));
    const boost::json::object& entry = upload[0].as_object();
    QCOMPARE(json_text::toQString(entry.at("action").as_string()), u"VIEW_SECTION"_s);
    // The details are compared as serialized text, so key order matters as well as values:
    // regulationId, regulationTitle, nodeId, nodeType, nodeTitle.
    QCOMPARE(
        json_text::serialize(entry.at("details")),
        uR"({"regulationId":")"_s + law.id + uR"(","regulationTitle":")"_s + law.title +
            uR"(","nodeId":"perpres-2025-012-pasal-ii","nodeType":"PASAL","nodeTitle":"II"})"_s);
    QVERIFY(log.contains(u"Logged activity locally: VIEW_SECTION"_s));
    env.settle(*auth);
}

QTEST_MAIN(TestOutlineSectionLog)
#include "tst_outline_section_log.moc"
