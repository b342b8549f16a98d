// The plain text of a provision for copy and share, the node details of the activity entries
// and the share layer's mail address.
#include "models/law.h"
#include "models/node_plain_text.h"
#include "platform/share_sheet.h"
#include "utils/json_text.h"

#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// This store link is passed to nodeTextRepresentation and reappears as the last line of kFooter.
const QString kStore = u"https://store.example/app"_s;
// Every textRepresentation row ends with this: a separator line, a download note and the kStore
// link.
const QString kFooter =
    u"\n\n---\nUnduh aplikasi Kavorind di Play Store untuk akses peraturan hukum lengkap "
    u"offline:\nhttps://store.example/app"_s;

// Builds one flat node as Law::fromJson reads it: roots get no parent_id key at all instead of an
// empty one, and order is stored as a JSON integer.
boost::json::object node(const QString& id, std::optional<QString> parent, const QString& type,
                         const QString& number, const QString& title, const QString& content,
                         int order) {
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    if (parent)
        o["parent_id"] = json_text::toJson(*parent);
    o["type"] = json_text::toJson(type);
    o["number"] = json_text::toJson(number);
    o["title"] = json_text::toJson(title);
    o["content"] = json_text::toJson(content);
    o["order"] = order;
    return o;
}

// BAB I "Ketentuan Umum" > PASAL 1 (own text) > AYAT (1) > SUB a; BAB II without title >
// PASAL 2 with a continuation; a PASAL whose parent id names nothing.
Law sampleLaw() {
    boost::json::object o;
    o["id"] = "uu-1-2024";
    o["title"] = "Undang-Undang Nomor 1 Tahun 2024";
    o["short_title"] = "UU 1/2024";
    boost::json::array flat;
    flat.push_back(node(u"bab-1"_s, {}, u"BAB"_s, u"I"_s, u"Ketentuan Umum"_s, u""_s, 1));
    // The tags and the entities test the stripping done for plain text.
    flat.push_back(node(u"p1"_s, u"bab-1"_s, u"PASAL"_s, u"Pasal 1"_s, u""_s,
                        u"<p>Dalam undang-<b>undang</b> ini:</p>"_s, 2));
    flat.push_back(node(u"p1-a1"_s, u"p1"_s, u"AYAT"_s, u"(1)"_s, u""_s,
                        u"Setiap orang&nbsp;berhak &amp; wajib."_s, 3));
    flat.push_back(node(u"p1-a1-s1"_s, u"p1-a1"_s, u"SUB"_s, u"a."_s, u""_s, u"huruf a"_s, 4));
    flat.push_back(node(u"bab-2"_s, {}, u"BAB"_s, u"II"_s, u""_s, u""_s, 5));
    boost::json::object p2 = node(u"p2"_s, u"bab-2"_s, u"PASAL"_s, u"Pasal 2"_s, u"Judul"_s,
                                  u"Isi <i>pasal</i> dua"_s, 6);
    // node() has no parameter for continuation_content, so it is set afterwards; the text prints
    // it after the content.
    p2["continuation_content"] = "<p>lanjutan</p>";
    flat.push_back(p2);
    // Its parent_id names no node, yet findNode still reaches it (see the "lost" row).
    flat.push_back(node(u"lost"_s, u"nowhere"_s, u"PASAL"_s, u"Pasal 9"_s, u""_s, u"x"_s, 7));
    // A root with an empty type, for the row where the text starts with the number.
    flat.push_back(node(u"bare"_s, {}, u""_s, u"3."_s, u""_s, u"tanpa jenis"_s, 8));
    o["nodes_flat"] = std::move(flat);
    return Law::fromJson(o);
}

} // namespace

class TestNodePlainText : public QObject {
    Q_OBJECT
private slots:
    void findsNodesDepthFirst();
    void textRepresentation_data();
    void textRepresentation();
    void activityDetails_data();
    void activityDetails();
    void mailtoCarriesSubjectAndBody();
};

void TestNodePlainText::findsNodesDepthFirst() {
    const Law law = sampleLaw();
    // findNode searches the nested tree, so a node three levels below a root is found; an unknown
    // id gives null.
    const LawNode* sub = node_text::findNode(law.nodesTree, u"p1-a1-s1"_s);
    QVERIFY(sub);
    QCOMPARE(sub->type, u"SUB"_s);
    QVERIFY(!node_text::findNode(law.nodesTree, u"none"_s));
}

void TestNodePlainText::textRepresentation_data() {
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<QString>("expected");
    const QString title = u"Undang-Undang Nomor 1 Tahun 2024\n"_s;
    // A root has no ancestors: an empty line follows the title, then the heading and the title on
    // separate lines.
    QTest::newRow("a node without parent")
        << u"bab-1"_s << title + u"\nBAB I\nKetentuan Umum"_s + kFooter;
    // Ancestors are printed as "type number - title", followed by a blank line before the node's
    // own heading.
    QTest::newRow("an article under a chapter")
        << u"p1"_s
        << title + u"BAB I - Ketentuan Umum\n\nPASAL Pasal 1\n\nDalam undang-undang ini:"_s +
               kFooter;
    // An article ancestor is printed with its own stripped text on the next line, then a blank
    // line before the paragraph itself.
    QTest::newRow("a paragraph: chapter, then the article with its own text")
        << u"p1-a1"_s
        << title +
               u"BAB I - Ketentuan Umum\nPASAL Pasal 1\nDalam undang-undang ini:\n\n"
               u"AYAT (1)\n\nSetiap orang berhak & wajib."_s +
               kFooter;
    // The AYAT ancestor of the SUB is not printed; only the chapter and the article appear above
    // the item.
    QTest::newRow("an item: its paragraph adds no heading")
        << u"p1-a1-s1"_s
        << title +
               u"BAB I - Ketentuan Umum\nPASAL Pasal 1\nDalam undang-undang ini:\n\n"
               u"SUB a.\n\nhuruf a"_s +
               kFooter;
    // A chapter with an empty title shows just "BAB II"; the node's title goes on the line under
    // its heading, and the continuation comes after a blank line.
    QTest::newRow("a chapter without title, a title and a continuation")
        << u"p2"_s
        << title + u"BAB II\n\nPASAL Pasal 2\nJudul\n\nIsi pasal dua\n\nlanjutan"_s + kFooter;
    // The walk upward stops at the missing parent, so the output has the shape of a root's.
    QTest::newRow("a parent that is not in the tree ends the walk")
        << u"lost"_s << title + u"\nPASAL Pasal 9\n\nx"_s + kFooter;
    QTest::newRow("an empty type starts with the number")
        << u"bare"_s << title + u"\n3.\n\ntanpa jenis"_s + kFooter;
}

void TestNodePlainText::textRepresentation() {
    QFETCH(QString, nodeId);
    QFETCH(QString, expected);
    const Law law = sampleLaw();
    const LawNode* n = node_text::findNode(law.nodesTree, nodeId);
    QVERIFY(n);
    QCOMPARE(node_text::nodeTextRepresentation(law, *n, kStore), expected);
}

void TestNodePlainText::activityDetails_data() {
    QTest::addColumn<std::optional<QString>>("extra");
    QTest::addColumn<std::optional<QString>>("sample");
    const QString long200 = QString(200, u'x');
    // 149 units, then a pair (U+1F4DC) across the cut at 150.
    const QString pairAtCut = QString(149, u'y') + u"\U0001F4DC"_s + u"zz"_s;
    QTest::newRow("no extra text: no sample")
        << std::optional<QString>() << std::optional<QString>();
    // The blanks at both ends are trimmed, &nbsp; becomes a space, &quot; becomes a quote and the
    // tags are removed.
    QTest::newRow("tags, entities and blanks cleaned")
        << std::optional<QString>(u"  <p>Pasal&nbsp;1 &quot;isi&quot;</p>\n"_s)
        << std::optional<QString>(u"Pasal 1 \"isi\""_s);
    QTest::newRow("short text whole")
        << std::optional<QString>(u"catatan"_s) << std::optional<QString>(u"catatan"_s);
    QTest::newRow("long text cut at 150")
        << std::optional<QString>(long200) << std::optional<QString>(QString(150, u'x'));
    // The cut at 150 would fall between the two halves of U+1F4DC, so the sample stops after 149
    // units.
    QTest::newRow("a surrogate pair is never split")
        << std::optional<QString>(pairAtCut) << std::optional<QString>(QString(149, u'y'));
    // Here the pair takes units 148 and 149 and ends exactly at 150, so it is kept whole.
    QTest::newRow("a pair that ends at 150 stays")
        << std::optional<QString>(QString(148, u'y') + u"\U0001F4DC"_s + u"zz"_s)
        << std::optional<QString>(QString(148, u'y') + u"\U0001F4DC"_s);
}

void TestNodePlainText::activityDetails() {
    QFETCH(std::optional<QString>, extra);
    QFETCH(std::optional<QString>, sample);
    const Law law = sampleLaw();
    const LawNode* n = node_text::findNode(law.nodesTree, u"p2"_s);
    // Every field except contentSample comes from the regulation and node p2; the extra text only
    // decides contentSample.
    const boost::json::object d = node_text::nodeActivityDetails(law, *n, extra);
    QStringList keys;
    // Keys are collected in object order, so the comparison below also checks the order of
    // insertion.
    for (const auto& kv : d)
        keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
    QStringList expectedKeys{u"regulationId"_s, u"regulationTitle"_s, u"nodeId"_s,
                             u"nodeType"_s,     u"nodeNumber"_s,      u"nodeTitle"_s};
    // With no extra text the contentSample key is absent, not empty.
    if (sample)
        expectedKeys << u"contentSample"_s;
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(json_text::toQString(d.at("regulationId").as_string()), u"uu-1-2024"_s);
    QCOMPARE(json_text::toQString(d.at("regulationTitle").as_string()),
             u"Undang-Undang Nomor 1 Tahun 2024"_s);
    QCOMPARE(json_text::toQString(d.at("nodeId").as_string()), u"p2"_s);
    QCOMPARE(json_text::toQString(d.at("nodeType").as_string()), u"PASAL"_s);
    QCOMPARE(json_text::toQString(d.at("nodeNumber").as_string()), u"Pasal 2"_s);
    QCOMPARE(json_text::toQString(d.at("nodeTitle").as_string()), u"Judul"_s);
    if (sample)
        QCOMPARE(json_text::toQString(d.at("contentSample").as_string()), *sample);
}

void TestNodePlainText::mailtoCarriesSubjectAndBody() {
    // The body holds a newline, &, =, # and +, each of which must be escaped for the query to
    // parse back intact.
    const QUrl url = share_sheet::mailtoUrl(u"Baris 1\nA & B = C #1 + 2"_s, u"UU 1/2024"_s);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), u"mailto"_s);
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"UU 1/2024"_s);
    // The newline comes back as \r\n; everything else in the decoded body matches the input.
    QCOMPARE(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Baris 1\r\nA & B = C #1 + 2"_s);
    // Only subject and body are in the query.
    QCOMPARE(query.queryItems().size(), 2);
}

QTEST_GUILESS_MAIN(TestNodePlainText)
#include "tst_node_plain_text.moc"
