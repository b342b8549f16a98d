/*
 * Checks how regulation records are read from JSON and written back. Law::fromJsonText and the
 * fromJson methods turn fixture files or inline texts into Law, LawNode, LinkedAmendment,
 * PreambleItem and signatory values, or throw LawFormatError naming the path of the first wrong
 * value. Tests cover defaults, entity decoding, null versus absent versus empty texts, the tree
 * built from or sharing texts with the flat list, the key order and values of toJson, and the
 * exact bytes json_text writes. Deep trees, small stacks, concurrent readers and long texts read
 * in parts are each compared with a plain reading.
 */
#include "models/law.h"
#include "regulation_generator.h"
#include "test_support.h"
#include "utils/json_parts.h"
#include "utils/json_text.h"
#include "utils/spread_work.h"

#include <QtConcurrent>
#include <QtTest>

#include <boost/json.hpp>

using namespace Qt::StringLiterals;
namespace json = boost::json;

namespace {

// Reads a fixture under "regulations/" through test_support and hands its bytes to
// Law::fromJsonText as a view. bytes lives until the call returns, so the view stays valid while
// the reading runs.
Law readFixture(const QString& name) {
    const QByteArray bytes = test_support::readFixture(u"regulations/"_s + name);
    return Law::fromJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The reader takes UTF-8 bytes, so the QString is converted first. A reading that fails throws
// LawFormatError out of this helper.
Law fromText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Law::fromJsonText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The keys come out in the object's own order, which is the order toJsonKeyOrder compares.
QStringList keysOf(const json::object& o) {
    QStringList keys;
    for (const auto& entry : o)
        keys.append(json_text::toQString(entry.key()));
    return keys;
}

// A depth-first search with an explicit stack instead of recursion, so trees 10,000 levels deep
// cannot overflow the call stack. It returns the first node found with the id, which is not always
// the first in document order, or nullptr if no node has it.
const LawNode* findNode(const QList<LawNode>& nodes, const QString& id) {
    std::vector<const QList<LawNode>*> stack{&nodes};
    while (!stack.empty()) {
        const QList<LawNode>* list = stack.back();
        stack.pop_back();
        for (const LawNode& n : *list) {
            if (n.id == id)
                return &n;
            stack.push_back(&n.children);
        }
    }
    return nullptr;
}

// Follows only the first child at each level and counts the levels: nestedTreeText(3) gives 3, and
// an empty root list gives 0.
int depthOf(const QList<LawNode>& roots) {
    int depth = 0;
    for (const QList<LawNode>* level = &roots; !level->isEmpty(); level = &level->first().children)
        ++depth;
    return depth;
}

// A regulation whose "nodes_tree" nests `levels` nodes, as JSON text.
QString nestedTreeText(int levels) {
    // The first loop opens one [{…,"children": per level, and the second closes each with }]. For
    // example, nestedTreeText(1) is {"id":"deep","nodes_tree":[{"id":"n0",…,"children":[]}]}, so
    // every node level adds two levels of JSON nesting.
    QString text = u"{\"id\":\"deep\",\"nodes_tree\":"_s;
    for (int i = 0; i < levels; ++i)
        text += u"[{\"id\":\"n%1\",\"type\":\"SUB\",\"number\":\"1.\",\"children\":"_s.arg(i);
    text += u"[]"_s;
    for (int i = 0; i < levels; ++i)
        text += u"}]"_s;
    return text + u'}';
}

} // namespace

class TestLawRecords : public QObject {
    Q_OBJECT
private slots:
    void undangUndangFixture();
    void flatOnlyFixture();
    void amendmentFixture();
    void fields_data();
    void fields();
    void wrongKinds_data();
    void wrongKinds();
    void notAnObject();
    void emptyTextsAreNotAbsentTexts();
    void toJsonKeyOrder();
    void toJsonValues();
    void jsonTextRoundTrip_data();
    void jsonTextRoundTrip();
    void toJsonTextReadsBack_data();
    void toJsonTextReadsBack();
    void treeFromFlatEqualsReceivedTree();
    void receivedTreeSharesTheFlatTexts();
    void repeatedNodeTextsAreShared();
    void rareFieldsKeptOutOfLine();
    void depthLimit();
    void envelopeDeeperThanBoostDefault();
    void deepReceivedTree();
    void deepFlatList();
    void deepTreeToJsonOnSmallStack_data();
    void deepTreeToJsonOnSmallStack();
    void arenaMayEndAfterReading();
    void concurrentParsing();
    void longRegulationReadInParts_data();
    void longRegulationReadInParts();
    void containerTypes_data();
    void containerTypes();
};

// Spot checks on one full fixture: scalar fields, list sizes, the received tree against the flat
// list, amendment links, continuations, and the explanations collected per article.
void TestLawRecords::undangUndangFixture() {
    const Law law = readFixture(u"uu_kearsipan_digital.json"_s);
    QCOMPARE(law.id, u"uu-2023-014"_s);
    QCOMPARE(law.jenisPeraturan, u"Undang-Undang"_s);
    QCOMPARE(law.description, u"Mengatur penyelenggaraan Arsip Digital oleh lembaga negara, "
                              u"pemerintahan daerah & badan usaha."_s);
    // summary is an optional text, and it must be present in this fixture.
    QVERIFY(law.summary && law.summary->contains(u"andal & aman"_s));
    QCOMPARE(law.statusRegulation, u"diubah"_s);
    QCOMPARE(law.integrasiKeywords.size(), std::size_t(3));
    QCOMPARE(law.menimbang.size(), 3);
    QCOMPARE(law.menimbang.at(1).prefix, u"b."_s);
    QCOMPARE(law.mengingat.size(), 2);
    QCOMPARE(law.penandatanganTambahan.size(), 1);
    QCOMPARE(law.penandatanganTambahan.first().nama(), u"ANDI PRASETYO WIBOWO"_s);
    // The flat list holds every node (40), while the top of the tree holds only its 4 roots.
    QCOMPARE(law.nodesFlat.size(), 40);
    QCOMPARE(law.nodesTree.size(), 4);
    QVERIFY(law.updatedAt);

    // Pasal 1: the lettered items that follow item 3 are nested under it.
    const LawNode* pasal1 = findNode(law.nodesTree, u"uu14-2023-pasal-1"_s);
    QVERIFY(pasal1);
    // The third child of Pasal 1 holds the three lettered items, reached by index.
    QCOMPARE(pasal1->children.size(), 5);
    QCOMPARE(pasal1->children.at(2).children.size(), 3);
    QCOMPARE(pasal1->children.at(2).children.at(1).content, u"pemerintahan daerah; dan"_s);
    // The flat list keeps them as siblings.
    QCOMPARE(law.nodesFlat.at(5).id, u"uu14-2023-pasal-1-angka-3-huruf-a"_s);
    // In the flat list, the lettered item names the article as its parent, not the numbered item
    // it sits under in the tree.
    QCOMPARE(law.nodesFlat.at(5).parentId, std::optional<QString>(u"uu14-2023-pasal-1"_s));

    const LawNode* item = findNode(law.nodesTree, u"uu14-2023-pasal-2-huruf-b"_s);
    QVERIFY(item);
    QCOMPARE(item->content, u"keautentikan & keterpercayaan;"_s);
    QVERIFY(item->explanation.toString().startsWith(u"Yang dimaksud dengan \u201Casas"_s));

    const LawNode* pasal4 = findNode(law.nodesTree, u"uu14-2023-pasal-4"_s);
    QVERIFY(pasal4);
    QCOMPARE(pasal4->linkedAmendments.size(), 1);
    QCOMPARE(pasal4->linkedAmendments.first().targetNodeId, u"uu-2025-003-pasal-i-angka-1"_s);
    const LawNode* ayat = findNode(law.nodesTree, u"uu14-2023-pasal-5-ayat-1"_s);
    QVERIFY(ayat);
    QCOMPARE(ayat->continuationContent,
             std::optional<QString>(u"sesuai dengan ketentuan peraturan perundang-undangan."_s));
    // continuationAmendments is present but empty here, which differs from absent (see the fields
    // rows).
    QVERIFY(ayat->continuationAmendments && ayat->continuationAmendments->isEmpty());
    QCOMPARE(findNode(law.nodesTree, u"uu14-2023-pasal-5a"_s)->linkedAmendments.first().placement,
             u"number"_s);

    // Explanations from the tree, then from "penjelasan_pasal" for articles without any; the
    // blank entry of Pasal 5A and the entry of the missing Pasal 99 give nothing.
    QCOMPARE(law.penjelasanPasal.keys(), (QStringList{u"Pasal 1"_s, u"Pasal 2"_s, u"Pasal 3"_s,
                                                      u"Pasal 4"_s, u"Pasal 6"_s, u"Pasal 7"_s}));
    // The explanations are HTML, with headings such as ">Angka 2</div>" made from the nodes' types
    // and numbers.
    QVERIFY(law.penjelasanPasal.value(u"Pasal 3"_s).contains(u">Angka 2</div>"_s));
    QVERIFY(law.penjelasanPasal.value(u"Pasal 4"_s).contains(u">Ayat (2)</div>"_s));
}

void TestLawRecords::flatOnlyFixture() {
    const Law law = readFixture(u"pp_upah_minimum_flat.json"_s);
    QCOMPARE(law.id, u"pp-2024-036"_s); // "id" is null, "_id" holds it
    QVERIFY(law.title.endsWith(u"Upah Minimum & Penyesuaiannya"_s));
    QCOMPARE(law.description, u"Formula penghitungan dan penyesuaian \u201CUpah Minimum\u201D "
                              u"provinsi dan kabupaten/kota."_s);
    QCOMPARE(law.folderId, std::optional<QString>(u"folder-ketenagakerjaan"_s));
    // A summary given as an empty JSON text is a present, empty text, not none.
    QCOMPARE(law.summary, std::optional<QString>(QString()));
    QCOMPARE(law.statusRegulation, u"berlaku"_s);
    // keywords keeps the raw JSON values, so a number stays a number.
    QCOMPARE(law.keywords.at(2), json::value(2024));
    // updatedAt is optional and absent in this fixture.
    QVERIFY(!law.updatedAt);

    // The tree is built from the flat list, sorted by order.
    QCOMPARE(law.nodesTree.size(), 2);
    QCOMPARE(law.nodesTree.at(0).number, u"I"_s);
    const LawNode& pasal1 = law.nodesTree.at(0).children.at(0);
    QStringList numbers;
    for (const LawNode& n : pasal1.children)
        numbers.append(n.number);
    QCOMPARE(numbers, (QStringList{u"1."_s, u"2."_s, u"3."_s, u"4."_s}));
    QVERIFY(
        pasal1.children.at(3).content.toString().contains(u"\u201Cindeks harga konsumen\u201D"_s));
    const LawNode* ayat = findNode(law.nodesTree, u"pp36-2024-pasal-3-ayat-3"_s);
    QVERIFY(ayat);
    QCOMPARE(ayat->continuationAmendments->first().symbol, u"*)"_s);
    QCOMPARE(ayat->continuationAmendments->first().placement, u"content"_s);
    QVERIFY(findNode(law.nodesTree, u"pp36-2024-pasal-3-ayat-1"_s)
                ->content.toString()
                .contains(u"`UM_(t+1) = UM_(t) + "_s));

    QCOMPARE(law.penjelasanPasal.keys(),
             (QStringList{u"Pasal 1"_s, u"Pasal 2"_s, u"Pasal 3"_s, u"Pasal 4"_s, u"Pasal 5"_s}));
    // Pasal 2 has a node explanation, so its "penjelasan_pasal" entry is not used.
    QVERIFY(law.penjelasanPasal.value(u"Pasal 2"_s).contains(u"\u201Cvariabel\u201D"_s));
    QVERIFY(!law.penjelasanPasal.value(u"Pasal 2"_s).contains(u"Badan Pusat Statistik"_s));
}

void TestLawRecords::amendmentFixture() {
    const Law law = readFixture(u"perpres_perubahan_arsip.json"_s);
    // This fixture has no summary.
    QVERIFY(!law.summary);
    QCOMPARE(law.statusRegulation, u"berlaku"_s);
    // A regulation may come with a tree and an empty flat list.
    QVERIFY(law.nodesFlat.isEmpty());
    QCOMPARE(law.nodesTree.size(), 2);

    // Signatories stay as received; the element that is not an object is kept.
    QCOMPARE(law.penandatanganTambahan.size(), 3);
    // jabatan() and nama() give an empty text for an absent member, and for an element that is not
    // an object, which is kept in the list as received.
    QVERIFY(law.penandatanganTambahan.at(0).jabatan().startsWith(u"Salinan sesuai"_s));
    QCOMPARE(law.penandatanganTambahan.at(0).nama(), QString());
    QVERIFY(!law.penandatanganTambahan.at(1).isObject());
    QCOMPARE(law.penandatanganTambahan.at(1).jabatan(), QString());
    QCOMPARE(law.penandatanganTambahan.at(2).nama(), QString());

    // The article keys may be Roman numerals, and they keep the order in which the explanations
    // were collected.
    QCOMPARE(law.penjelasanPasal.keys(), (QStringList{u"Pasal I"_s, u"Pasal II"_s}));
    const QString pasalI = law.penjelasanPasal.value(u"Pasal I"_s);
    // Indentation is written inline and grows by 2.0em per level: an item at the first level sits
    // at 2.0em, an article under it at 4.0em.
    QVERIFY(pasalI.startsWith(u"<div class='explanation-node-angka' style='margin-left: 2.0em;"_s));
    QVERIFY(pasalI.contains(u"<div class='explanation-node-pasal' style='margin-left: 4.0em; "
                            u"font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>"
                            u"Pasal 3</div>"_s));
    QVERIFY(pasalI.contains(u">Pasal 5A</div>"_s));
}

// Each row names the field that fields() turns into one text. Absent optional texts give "<null>",
// lists give their size, and records give their members joined with '|'.
void TestLawRecords::fields_data() {
    QTest::addColumn<QString>("jsonText");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // "<null>" for an absent optional

    // A JSON text with no id gives an empty id. A null "id" falls back to "_id", and a text "id"
    // wins over "_id".
    QTest::newRow("no id") << u"{}"_s << u"id"_s << u""_s;
    QTest::newRow("null id, _id") << u"{\"id\":null,\"_id\":\"r1\"}"_s << u"id"_s << u"r1"_s;
    QTest::newRow("id wins") << u"{\"id\":\"a\",\"_id\":\"b\"}"_s << u"id"_s << u"a"_s;
    QTest::newRow("summary absent") << u"{}"_s << u"summary"_s << u"<null>"_s;
    QTest::newRow("summary null") << u"{\"summary\":null}"_s << u"summary"_s << u"<null>"_s;
    // An absent summary and a null one both give none, while an empty one is an empty text.
    // Entities are decoded in summary and title, but tahun is kept as received.
    QTest::newRow("summary empty") << u"{\"summary\":\"\"}"_s << u"summary"_s << u""_s;
    QTest::newRow("summary decoded")
        << u"{\"summary\":\"A &amp; B\"}"_s << u"summary"_s << u"A & B"_s;
    QTest::newRow("tahun as received")
        << u"{\"tahun\":\"A &amp; B\"}"_s << u"tahun"_s << u"A &amp; B"_s;
    QTest::newRow("title decoded")
        << u"{\"title\":\"&ldquo;UU&rdquo;\"}"_s << u"title"_s << u"\u201CUU\u201D"_s;
    // statusRegulation is "berlaku" when absent or null, and a null is_konstitusi reads as false.
    QTest::newRow("status absent") << u"{}"_s << u"statusRegulation"_s << u"berlaku"_s;
    QTest::newRow("status null") << u"{\"status_regulation\":null}"_s << u"statusRegulation"_s
                                 << u"berlaku"_s;
    QTest::newRow("konstitusi") << u"{\"is_konstitusi\":true}"_s << u"isKonstitusi"_s << u"true"_s;
    QTest::newRow("konstitusi null")
        << u"{\"is_konstitusi\":null}"_s << u"isKonstitusi"_s << u"false"_s;
    QTest::newRow("order integer") << u"{\"nodes_tree\":[{\"order\":2}]}"_s << u"order"_s << u"2"_s;
    QTest::newRow("order negative")
        << u"{\"nodes_tree\":[{\"order\":-3}]}"_s << u"order"_s << u"-3"_s;
    // A null order reads as 0, and a negative order is kept.
    QTest::newRow("order null") << u"{\"nodes_tree\":[{\"order\":null}]}"_s << u"order"_s << u"0"_s;
    // An empty continuation list is present with size 0, while an absent one is none.
    QTest::newRow("continuation empty") << u"{\"nodes_tree\":[{\"continuation_amendments\":[]}]}"_s
                                        << u"continuationAmendments"_s << u"0"_s;
    QTest::newRow("continuation absent")
        << u"{\"nodes_tree\":[{}]}"_s << u"continuationAmendments"_s << u"<null>"_s;
    QTest::newRow("continuation content decoded")
        << u"{\"nodes_tree\":[{\"continuation_content\":\"&lt;b&gt;\"}]}"_s
        << u"continuationContent"_s << u"<b>"_s;
    // An empty amendment object takes the defaults: empty target ids, symbol "*)" and placement
    // "content".
    QTest::newRow("amendment defaults") << u"{\"nodes_tree\":[{\"linked_amendments\":[{}]}]}"_s
                                        << u"amendment"_s << u"||*)|content"_s;
    QTest::newRow("parent id null")
        << u"{\"nodes_tree\":[{\"parent_id\":null}]}"_s << u"parentId"_s << u"<null>"_s;
    // A signatory object without "nama" gives "Menteri|". A number in place of the object gives an
    // empty jabatan and nama, hence "|".
    QTest::newRow("only jabatan") << u"{\"penandatangan_tambahan\":[{\"jabatan\":\"Menteri\"}]}"_s
                                  << u"signatory"_s << u"Menteri|"_s;
    QTest::newRow("signatory not an object")
        << u"{\"penandatangan_tambahan\":[7]}"_s << u"signatory"_s << u"|"_s;
    // A preamble item without a type has an empty type, hence the leading '|'.
    QTest::newRow("preamble item") << u"{\"mengingat\":[{\"prefix\":\"1.\",\"content\":\"x\"}]}"_s
                                   << u"mengingat"_s << u"|1.|x"_s;
    // Texts read as ECMAScript's JSON.parse reads them.
    QTest::newRow("summary cut in an emoji")
        << u"{\"summary\":\"Ringkasan terpotong \\ud83d\"}"_s << u"summary"_s
        << u"Ringkasan terpotong "_s + QChar(0xD83D);
    QTest::newRow("lone low surrogate before a pair")
        << u"{\"title\":\"\\udc00\\ud83d\\ude00\"}"_s << u"title"_s
        << QString(QChar(0xDC00)) + u"\U0001F600"_s;
    // U+FFFD, whether raw or escaped, is kept as it stands, next to the lone surrogate.
    QTest::newRow("lone surrogate beside U+FFFD")
        << u"{\"title\":\"\uFFFD\\uFFFD\\ud800\uFFFD\"}"_s << u"title"_s
        << u"\uFFFD\uFFFD"_s + QChar(0xD800) + u"\uFFFD"_s;
    // A node's content and explanation, kept as UTF-8: taken from the JSON text as it stands
    // where it has no entity, through the decoding otherwise.
    const auto content = [](const QString& jsonString) {
        return u"{\"nodes_tree\":[{\"content\":\""_s + jsonString + u"\"}]}"_s;
    };
    QTest::newRow("content plain")
        << content(u"Cukup jelas."_s) << u"content"_s << u"Cukup jelas."_s;
    QTest::newRow("content with quotes and accents")
        << content(u"\u201CK\u00E9\u201D \\u00e9"_s) << u"content"_s
        << u"\u201CK\u00E9\u201D \u00E9"_s;
    // The row expects "&amp;amp;" to end as a single "&", not as "&amp;".
    QTest::newRow("content with an entity")
        << content(u"a &amp;amp; b &ldquo;c&rdquo;"_s) << u"content"_s << u"a & b \u201Cc\u201D"_s;
    QTest::newRow("content in Hangul")
        << content(u"\uD55C\uAE00"_s) << u"content"_s << u"\uD55C\uAE00"_s;
    QTest::newRow("content beyond the basic plane")
        << content(u"x \U0001F600"_s) << u"content"_s << u"x \U0001F600"_s;
    QTest::newRow("content with a lone surrogate")
        << content(u"x \\ud800 y"_s) << u"content"_s << u"x "_s + QChar(0xD800) + u" y"_s;
    // A leading U+FEFF is part of the text and is not dropped as a byte order mark.
    QTest::newRow("content with a leading U+FEFF")
        << content(u"\uFEFFawal"_s) << u"content"_s << u"\uFEFFawal"_s;
    QTest::newRow("explanation plain") << u"{\"nodes_tree\":[{\"explanation\":\"<p>Cukup</p>\"}]}"_s
                                       << u"explanation"_s << u"<p>Cukup</p>"_s;
    QTest::newRow("leading U+FEFF") << u"{\"id\":\"\\ufeffr1\"}"_s << u"id"_s << u"\uFEFFr1"_s;
    QTest::newRow("leading U+FEFF keeps nodes apart")
        << u"{\"nodes_flat\":[{\"id\":\"\uFEFFn1\"},{\"id\":\"n1\"},"
           u"{\"id\":\"c\",\"parent_id\":\"n1\"}]}"_s
        << u"roots"_s << u"\uFEFFn1:0|n1:1"_s;
}

// Reads the row's text and turns the named field into one text. Node fields are taken from the
// first root of the tree, and the first element of each list is used.
void TestLawRecords::fields() {
    QFETCH(QString, jsonText);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const Law law = fromText(jsonText);
    const auto optional = [](const std::optional<QString>& s) {
        return s ? *s : u"<null>"_s;
    };
    QString actual;
    if (field == u"id")
        actual = law.id;
    else if (field == u"summary")
        actual = optional(law.summary);
    else if (field == u"tahun")
        actual = law.tahun;
    else if (field == u"title")
        actual = law.title;
    else if (field == u"statusRegulation")
        actual = law.statusRegulation;
    else if (field == u"isKonstitusi")
        actual = law.isKonstitusi ? u"true"_s : u"false"_s;
    else if (field == u"order")
        actual = QString::number(law.nodesTree.first().order);
    else if (field == u"continuationAmendments")
        actual = law.nodesTree.first().continuationAmendments
                     ? QString::number(law.nodesTree.first().continuationAmendments->size())
                     : u"<null>"_s;
    else if (field == u"continuationContent")
        actual = optional(law.nodesTree.first().continuationContent);
    else if (field == u"parentId")
        actual = optional(law.nodesTree.first().parentId);
    else if (field == u"content")
        actual = law.nodesTree.first().content.toString();
    else if (field == u"explanation")
        actual = law.nodesTree.first().explanation.toString();
    else if (field == u"amendment") {
        const LinkedAmendment& a = law.nodesTree.first().linkedAmendments.first();
        actual =
            QStringList{a.targetRegulationId, a.targetNodeId, a.symbol, a.placement}.join(u'|');
    } else if (field == u"signatory") {
        const AdditionalSignatory& s = law.penandatanganTambahan.first();
        actual = s.jabatan() + u'|' + s.nama();
    } else if (field == u"mengingat") {
        const PreambleItem& p = law.mengingat.first();
        actual = QStringList{p.type, p.prefix, p.content}.join(u'|');
    } else if (field == u"roots") {
        QStringList roots;
        for (const LawNode& n : law.nodesTree)
            roots.append(n.id + u':' + QString::number(n.children.size()));
        actual = roots.join(u'|');
    }
    QCOMPARE(actual, expected);
}

// A message names the path to the wrong value (members joined by '.', list indexes in brackets),
// then what was expected and what was found. Only the start of the message is compared.
void TestLawRecords::wrongKinds_data() {
    QTest::addColumn<QString>("jsonText");
    QTest::addColumn<QString>("message");
    const QString prefix = u"Invalid regulation data at "_s;
    QTest::newRow("number for a text")
        << u"{\"title\":5}"_s << prefix + u"title: expected a text, found an integer"_s;
    QTest::newRow("boolean for a text")
        << u"{\"nomor\":true}"_s << prefix + u"nomor: expected a text, found a boolean"_s;
    QTest::newRow("list for a text")
        << u"{\"summary\":[]}"_s << prefix + u"summary: expected a text, found a list"_s;
    // When "id" is null, the wrong "_id" is reported under its own name.
    QTest::newRow("id number") << u"{\"id\":7}"_s
                               << prefix + u"id: expected a text, found an integer"_s;
    QTest::newRow("_id number") << u"{\"id\":null,\"_id\":7}"_s
                                << prefix + u"_id: expected a text, found an integer"_s;
    QTest::newRow("object for a list")
        << u"{\"menimbang\":{}}"_s << prefix + u"menimbang: expected a list, found an object"_s;
    QTest::newRow("element not an object")
        << u"{\"mengingat\":[{},1]}"_s
        << prefix + u"mengingat[1]: expected an object, found an integer"_s;
    QTest::newRow("text for an untyped list")
        << u"{\"keywords\":\"x\"}"_s << prefix + u"keywords: expected a list, found a text"_s;
    QTest::newRow("signatories not a list")
        << u"{\"penandatangan_tambahan\":{}}"_s
        << prefix + u"penandatangan_tambahan: expected a list, found an object"_s;
    QTest::newRow("konstitusi text")
        << u"{\"is_konstitusi\":\"true\"}"_s
        << prefix + u"is_konstitusi: expected a boolean, found a text"_s;
    QTest::newRow("explanations a list")
        << u"{\"penjelasan_pasal\":[]}"_s
        << prefix + u"penjelasan_pasal: expected an object, found a list"_s;
    // An order must be written as an integer: 2.0 and 1e2 are refused although their values are
    // whole.
    QTest::newRow("order with a fraction")
        << u"{\"nodes_tree\":[{\"children\":[{},{\"order\":2.5}]}]}"_s
        << prefix +
               u"nodes_tree[0].children[1].order: expected an integer, found a decimal number"_s;
    QTest::newRow("order 2.0")
        << u"{\"nodes_flat\":[{\"order\":2.0}]}"_s
        << prefix + u"nodes_flat[0].order: expected an integer, found a decimal number"_s;
    QTest::newRow("order with exponent")
        << u"{\"nodes_flat\":[{\"order\":1e2}]}"_s
        << prefix + u"nodes_flat[0].order: expected an integer, found a decimal number"_s;
    QTest::newRow("order as text")
        << u"{\"nodes_flat\":[{\"order\":\"2\"}]}"_s
        << prefix + u"nodes_flat[0].order: expected an integer, found a text"_s;
    // The largest unsigned 64-bit value is a JSON integer, but it is out of range for an order.
    QTest::newRow("order too large")
        << u"{\"nodes_flat\":[{\"order\":18446744073709551615}]}"_s
        << prefix + u"nodes_flat[0].order: expected an integer, found an integer out of range"_s;
    QTest::newRow("child not an object")
        << u"{\"nodes_tree\":[{\"children\":[null]}]}"_s
        << prefix + u"nodes_tree[0].children[0]: expected an object, found null"_s;
    QTest::newRow("children an object")
        << u"{\"nodes_tree\":[{\"children\":{}}]}"_s
        << prefix + u"nodes_tree[0].children: expected a list, found an object"_s;
    QTest::newRow("amendment field")
        << u"{\"nodes_flat\":[{\"linked_amendments\":[{\"symbol\":[]}]}]}"_s
        << prefix + u"nodes_flat[0].linked_amendments[0].symbol: expected a text, found a list"_s;
    QTest::newRow("continuation amendments an object")
        << u"{\"nodes_tree\":[{\"continuation_amendments\":{}}]}"_s
        << prefix + u"nodes_tree[0].continuation_amendments: expected a list, found an object"_s;
    QTest::newRow("parent id number")
        << u"{\"nodes_tree\":[{\"parent_id\":1}]}"_s
        << prefix + u"nodes_tree[0].parent_id: expected a text, found an integer"_s;
    // The first wrong value in reading order is the one reported.
    QTest::newRow("lists before texts")
        << u"{\"title\":1,\"menimbang\":1}"_s
        << prefix + u"menimbang: expected a list, found an integer"_s;
    // A node's children are read before its own fields, so the child's wrong id is reported rather
    // than the parent's.
    QTest::newRow("children before the node's own fields")
        << u"{\"nodes_tree\":[{\"id\":1,\"children\":[{\"id\":2}]}]}"_s
        << prefix + u"nodes_tree[0].children[0].id: expected a text, found an integer"_s;
    // For a text cut off after a member name, only the "Invalid regulation JSON: " prefix is
    // required.
    QTest::newRow("not JSON") << u"{\"title\": "_s << u"Invalid regulation JSON: "_s;
    // Syntax errors say where they are (columns count characters).
    QTest::newRow("syntax error on line 2")
        << u"{\"title\": \"Pasal \u00A7 1\",\n  \"nomor\": tru}"_s
        << u"Invalid regulation JSON: syntax error at line 2, column 12"_s;
    // The text ends after its 12th character, so the error is placed at column 13, just past the
    // end.
    QTest::newRow("text cut off")
        << u"{\"title\": \"A"_s
        << u"Invalid regulation JSON: incomplete JSON at line 1, column 13"_s;
    // The second "{" is at column 4.
    QTest::newRow("two documents")
        << u"{} {}"_s << u"Invalid regulation JSON: extra data at line 1, column 4"_s;
    // Valid JSON that is not an object is a data error, which has no path.
    QTest::newRow("not an object")
        << u"[1]"_s << u"Invalid regulation data: expected an object, found a list"_s;
}

// A reading that does not throw fails the row. A thrown LawFormatError must start with the
// expected message, and what() is printed when it does not.
void TestLawRecords::wrongKinds() {
    QFETCH(QString, jsonText);
    QFETCH(QString, message);
    try {
        fromText(jsonText);
        QFAIL("no LawFormatError");
    } catch (const LawFormatError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
    }
}

// Each fromJson throws when given anything but an object. An empty amendment object is accepted
// and takes the defaults.
void TestLawRecords::notAnObject() {
    QVERIFY_THROWS_EXCEPTION(LawFormatError, Law::fromJson(json::value(json::array())));
    QVERIFY_THROWS_EXCEPTION(LawFormatError, LawNode::fromJson(json::value("x")));
    QVERIFY_THROWS_EXCEPTION(LawFormatError, LinkedAmendment::fromJson(json::value(1)));
    QVERIFY_THROWS_EXCEPTION(LawFormatError, PreambleItem::fromJson(json::value(nullptr)));
    const LinkedAmendment a = LinkedAmendment::fromJson(json::value(json::object()));
    QCOMPARE(a.symbol, u"*)"_s);
    QCOMPARE(a.placement, u"content"_s);
}

void TestLawRecords::emptyTextsAreNotAbsentTexts() {
    // An empty JSON text reads as an empty text, an absent one as none (a null text).
    const Law law = fromText(
        u"{\"title\":\"\",\"summary\":\"\",\"nodes_tree\":[{\"id\":\"\",\"title\":\"\"},{}]}"_s);
    // isEmpty together with !isNull tells a present empty text from an absent one. shortTitle was
    // not in the JSON, so it is null.
    QVERIFY(law.title.isEmpty() && !law.title.isNull());
    QVERIFY(law.summary && law.summary->isEmpty() && !law.summary->isNull());
    QVERIFY(law.shortTitle.isNull());
    const LawNode& given = law.nodesTree.at(0);
    QVERIFY(given.id.isEmpty() && !given.id.isNull());
    QVERIFY(given.title.isEmpty() && !given.title.isNull());
    const LawNode& absent = law.nodesTree.at(1);
    QVERIFY(absent.title.isNull());
    // json_text::toQString gives a non-null QString for empty input, which the checks above rely
    // on.
    QCOMPARE(json_text::toQString(""), QString(u""_s));
    QVERIFY(!json_text::toQString("").isNull());
}

// toJson returns a DeepObject, which is dereferenced to the json::object. The expected list fixes
// the written key order field by field, so adding or moving a field changes it.
void TestLawRecords::toJsonKeyOrder() {
    const Law law = readFixture(u"uu_kearsipan_digital.json"_s);
    const json_text::DeepObject tree = law.toJson();
    const json::object& o = *tree;
    QCOMPARE(keysOf(o), (QStringList{u"id"_s,
                                     u"title"_s,
                                     u"short_title"_s,
                                     u"status"_s,
                                     u"created_by"_s,
                                     u"folder_id"_s,
                                     u"description"_s,
                                     u"summary"_s,
                                     u"anotasi"_s,
                                     u"jenis_peraturan"_s,
                                     u"is_konstitusi"_s,
                                     u"tahun"_s,
                                     u"nomor"_s,
                                     u"ditetapkan_di"_s,
                                     u"tanggal_ditetapkan"_s,
                                     u"jabatan_1"_s,
                                     u"nama_1"_s,
                                     u"diundangkan_di"_s,
                                     u"tanggal_berlaku"_s,
                                     u"jabatan_2"_s,
                                     u"nama_2"_s,
                                     u"pengumuman"_s,
                                     u"nomor_pengumuman"_s,
                                     u"tahun_pengumuman"_s,
                                     u"jenis_tambahan_pengumuman"_s,
                                     u"nomor_tambahan_pengumuman"_s,
                                     u"status_regulation"_s,
                                     u"target_regulation_id"_s,
                                     u"integrasi_keywords"_s,
                                     u"keywords"_s,
                                     u"judul"_s,
                                     u"fdrt"_s,
                                     u"jppp"_s,
                                     u"sub_title"_s,
                                     u"penandatangan_tambahan"_s,
                                     u"penutup1"_s,
                                     u"menimbang"_s,
                                     u"mengingat"_s,
                                     u"reference_source"_s,
                                     u"memutuskan"_s,
                                     u"menetapkan"_s,
                                     u"penjelasan_umum"_s,
                                     u"penjelasan_pasal"_s,
                                     u"nodes_flat"_s,
                                     u"nodes_tree"_s,
                                     u"updated_at"_s}));
    // A node writes these twelve keys in this order.
    const json::object& node = o.at("nodes_tree").as_array().at(0).as_object();
    QCOMPARE(keysOf(node),
             (QStringList{u"id"_s, u"parent_id"_s, u"type"_s, u"number"_s, u"title"_s, u"content"_s,
                          u"explanation"_s, u"order"_s, u"linked_amendments"_s, u"children"_s,
                          u"continuation_content"_s, u"continuation_amendments"_s}));
    // Records built with their defaults also write every key.
    QCOMPARE(
        keysOf(LinkedAmendment().toJson()),
        (QStringList{u"target_regulation_id"_s, u"target_node_id"_s, u"symbol"_s, u"placement"_s}));
    QCOMPARE(keysOf(PreambleItem().toJson()), (QStringList{u"type"_s, u"prefix"_s, u"content"_s}));
    // penjelasan_pasal is written with its keys in the Law's own order.
    QCOMPARE(keysOf(o.at("penjelasan_pasal").as_object()), law.penjelasanPasal.keys());
}

// Checks what each value becomes when written: "_id" comes back as "id", absent and null fields
// become JSON null, titles are written decoded, raw lists are written as received, and the flat
// list is turned into a tree.
void TestLawRecords::toJsonValues() {
    const Law law = fromText(
        u"{\"_id\":\"r9\",\"summary\":null,\"title\":\"A &amp; B\",\"is_konstitusi\":true,"
        u"\"keywords\":[1,\"dua\",null],\"penandatangan_tambahan\":[\"x\",{\"jabatan\":\"J\"}],"
        u"\"nodes_flat\":[{\"id\":\"p\",\"type\":\"PASAL\",\"number\":\"1\",\"order\":3,"
        u"\"explanation\":\"Cukup jelas.\"},{\"id\":\"a\",\"parent_id\":\"p\",\"type\":\"AYAT\","
        u"\"continuation_amendments\":[{\"symbol\":\"#\"}]}]}"_s);
    const json_text::DeepObject tree = law.toJson();
    const json::object& o = *tree;
    QCOMPARE(o.at("id"), json::value("r9"));
    // "_id" itself is not written.
    QVERIFY(!o.contains("_id"));
    QVERIFY(o.at("summary").is_null());
    // Fields absent from the input are written as null, not left out.
    QVERIFY(o.at("folder_id").is_null());
    QVERIFY(o.at("updated_at").is_null());
    QCOMPARE(o.at("title"), json::value("A & B"));
    QCOMPARE(o.at("is_konstitusi"), json::value(true));
    QCOMPARE(o.at("keywords"), json::parse(R"([1,"dua",null])"));
    QCOMPARE(o.at("penandatangan_tambahan"), json::parse(R"(["x",{"jabatan":"J"}])"));
    QCOMPARE(o.at("status_regulation"), json::value("berlaku"));
    // Only node "p" has an explanation, so one article entry is written.
    QCOMPARE(o.at("penjelasan_pasal").as_object().size(), std::size_t(1));
    const json::object& root = o.at("nodes_tree").as_array().at(0).as_object();
    // Node "a" names "p" as its parent, so the tree has one root, "p", with "a" as its child.
    QCOMPARE(root.at("order"), json::value(3));
    QVERIFY(root.at("parent_id").is_null());
    // Absent continuation amendments are written as null. Present ones are written as a list with
    // every amendment key filled, defaults included.
    QVERIFY(root.at("continuation_amendments").is_null());
    const json::object& child = root.at("children").as_array().at(0).as_object();
    QCOMPARE(child.at("parent_id"), json::value("p"));
    QCOMPARE(
        child.at("continuation_amendments"),
        json::parse(
            R"([{"target_regulation_id":"","target_node_id":"","symbol":"#","placement":"content"}])"));
    QCOMPARE(o.at("nodes_flat").as_array().size(), std::size_t(2));
    // Flat nodes are written with an empty children list.
    QVERIFY(o.at("nodes_flat").as_array().at(0).as_object().at("children").as_array().empty());
}

// Each row gives a JSON text and the exact bytes json_text::serializeUtf8 writes for its reading.
void TestLawRecords::jsonTextRoundTrip_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    // A lone surrogate is written back as its escape, and a valid pair as raw UTF-8.
    QTest::newRow("lone high surrogate")
        << QByteArray(R"(["a\ud83d"])") << QByteArray(R"(["a\ud83d"])");
    QTest::newRow("lone low surrogate before a pair")
        << QByteArray(R"(["\uDC00\ud83d\ude00"])") << QByteArray("[\"\\udc00\xF0\x9F\x98\x80\"]");
    QTest::newRow("lone surrogate in a key")
        << QByteArray(R"({"\ud83dk":"\udfff"})") << QByteArray(R"({"\ud83dk":"\udfff"})");
    QTest::newRow("lone surrogate beside U+FFFD")
        << QByteArray("[\"\\ufffd\\ud800\xEF\xBF\xBD\"]")
        << QByteArray("[\"\xEF\xBF\xBD\\ud800\xEF\xBF\xBD\"]");
    // An escaped U+FEFF is written as raw UTF-8 bytes.
    QTest::newRow("leading U+FEFF")
        << QByteArray(R"(["\ufeffn1"])") << QByteArray("[\"\xEF\xBB\xBFn1\"]");
    // Numbers past the double range are written as 1e999 and -1e999, and numbers too small as 0.0
    // and -0.0 with the sign kept. The round trip checks that 1e999 reads back to the same value.
    QTest::newRow("beyond the double range")
        << QByteArray("[1e400,-1e400,1e-400,-1e-400]") << QByteArray("[1e999,-1e999,0.0,-0.0]");
    // Read to the nearest double (Boost.JSON's own reading is one unit off for these).
    QTest::newRow("nearest doubles")
        << QByteArray("[1.3927926388013963e-143,5.409760742964738E124,-2.128409656321987e-239]")
        << QByteArray("[1.3927926388013963e-143,5.409760742964738e+124,-2.128409656321987e-239]");
    // A number with a fraction or an exponent stays a double and is written with ".0" when whole.
    // A plain 0 stays an integer.
    QTest::newRow("doubles stay doubles") << QByteArray("[100.0,1e2,0.5,5e-324,-0.0,0]")
                                          << QByteArray("[100.0,100.0,0.5,5e-324,-0.0,0]");
    // 18446744073709551615 fits an unsigned 64-bit integer and stays one. One more, or one below
    // the signed 64-bit minimum, becomes a double written with ".0".
    QTest::newRow("integers beyond 64 bits")
        << QByteArray("[18446744073709551615,18446744073709551616,-9223372036854775809]")
        << QByteArray("[18446744073709551615,18446744073709551616.0,-9223372036854775808.0]");
    QTest::newRow("escapes") << QByteArray(R"(["\u0001\n\"\\\/\u007f"])")
                             << QByteArray("[\"\\u0001\\n\\\"\\\\/\x7F\"]");
}

// The second reading must equal the first and write the same bytes, so after one write the text no
// longer changes.
void TestLawRecords::jsonTextRoundTrip() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    json_text::ParseError error;
    const json::value read = json_text::parse(text.toStdString(), error);
    QVERIFY2(!error, error.message().c_str());
    const std::string out = json_text::serializeUtf8(read);
    QCOMPARE(QByteArray::fromStdString(out), written);
    const json::value again = json_text::parse(out, error);
    QVERIFY2(!error, error.message().c_str());
    QCOMPARE(again, read);
    QCOMPARE(json_text::serializeUtf8(again), out);
}

void TestLawRecords::toJsonTextReadsBack_data() {
    QTest::addColumn<QString>("jsonText");
    QTest::newRow("keywords beyond the double range") << u"{\"keywords\":[1e400,-1e400,1e-400]}"_s;
    QTest::newRow("summary cut in an emoji") << u"{\"summary\":\"Ringkasan terpotong \\ud83d\"}"_s;
    QTest::newRow("leading U+FEFF")
        << u"{\"id\":\"\\ufeffr1\",\"nodes_tree\":[{\"id\":\"\\ufeffn1\"}]}"_s;
}

void TestLawRecords::toJsonTextReadsBack() {
    // What toJson writes is a regulation the reader takes, and it reads to the same regulation.
    QFETCH(QString, jsonText);
    const Law law = fromText(jsonText);
    const std::string written = json_text::serializeUtf8(*law.toJson());
    const Law again = Law::fromJsonText(written);
    QCOMPARE(json_text::serializeUtf8(*again.toJson()), written);
    // Apart from the written text, the fields most at risk (numbers out of range, a lone
    // surrogate, a leading U+FEFF) must compare equal after the second reading.
    QCOMPARE(again.keywords, law.keywords);
    QCOMPARE(again.summary, law.summary);
    QCOMPARE(again.id, law.id);
    QVERIFY(again.nodesTree == law.nodesTree);
}

// The service sends every node in both lists: the tree holds the flat list's texts (one copy)
// where its JSON text is the same, and its own where it differs or the node is not in the flat
// list.
void TestLawRecords::receivedTreeSharesTheFlatTexts() {
    // The title carries an entity and is the same JSON text in both lists, so its decoded text can
    // be shared.
    const auto node = [](const char* id, const char* content, const char* explanation) {
        return json::object{{"id", id},           {"type", "PASAL"},
                            {"number", "1"},      {"title", "Judul &amp; isi"},
                            {"content", content}, {"explanation", explanation}};
    };
    json::object flatChild = node("a1", "Isi &ldquo;ayat&rdquo;", "");
    flatChild["parent_id"] = "p1";
    json::object treeChild = node("a1", "Isi &ldquo;ayat&rdquo;", "");
    treeChild["parent_id"] = "p1";
    json::object treeRoot = node("p1", "Isi pasal berbeda", "Penjelasan &amp; sama");
    treeRoot["children"] = json::array{treeChild};
    // "p1" has different content in the two lists but the same title and explanation. "a1" is the
    // same in both, and "lain" appears only in the tree.
    const json::object regulation{
        {"id", "r"},
        {"nodes_flat", json::array{node("p1", "Isi pasal", "Penjelasan &amp; sama"), flatChild}},
        {"nodes_tree", json::array{treeRoot, node("lain", "Hanya di pohon", "")}}};
    const Law law = Law::fromJson(regulation);
    const LawNode& flatRoot = law.nodesFlat.at(0);
    const LawNode& root = law.nodesTree.at(0);
    QCOMPARE(root.title, u"Judul & isi"_s);
    // isSharedWith requires one stored copy, not just equal values.
    QVERIFY(root.title.isSharedWith(flatRoot.title));
    QVERIFY(root.explanation.isSharedWith(flatRoot.explanation));
    QCOMPARE(root.content, u"Isi pasal berbeda"_s);
    QCOMPARE(flatRoot.content, u"Isi pasal"_s);
    // The child's content, which carries entities, is decoded once and shared with flat node "a1".
    QVERIFY(root.children.at(0).content.isSharedWith(law.nodesFlat.at(1).content));
    QCOMPARE(root.children.at(0).content, u"Isi \u201Cayat\u201D"_s);
    QCOMPARE(law.nodesTree.at(1).content, u"Hanya di pohon"_s);
    // The same records as a reading that shares nothing.
    const Law alone = Law::fromJson(json::object{{"nodes_tree", regulation.at("nodes_tree")}});
    // Sharing changes storage only: the records equal those read from the tree alone.
    QVERIFY(law.nodesTree == alone.nodesTree);
}

// Short numbers are made once per regulation, and a parent's id is the text of that node's id
// when the node came before; a parent named before its node is read, or one that is missing, is a
// text of its own. The values are those of a reading that shares nothing.
void TestLawRecords::repeatedNodeTextsAreShared() {
    const auto node = [](const char* id, const char* parent, const char* number) {
        json::object o{{"id", id}, {"type", "AYAT"}, {"number", number}};
        if (parent)
            o["parent_id"] = parent;
        return o;
    };
    // "(1)" appears for c0, c1 and c3, and "(2)" for c2 and c4. c0 names p2 before p2 is read, and
    // c4 names an id that no node has.
    const json::array flat{node("c0", "p2", "(1)"),     node("p1", nullptr, "1"),
                           node("c1", "p1", "(1)"),     node("c2", "p1", "(2)"),
                           node("p2", nullptr, "2"),    node("c3", "p2", "(1)"),
                           node("c4", "nowhere", "(2)")};
    const Law law = Law::fromJson(json::object{{"nodes_flat", flat}});
    const FlatNodeList& n = law.nodesFlat;
    QCOMPARE(n.size(), 7);
    // The first "(1)" read, at n[0], is the copy that n[2] and n[5] share. Likewise n[3]'s "(2)"
    // is shared by n[6].
    QVERIFY(n[2].number.isSharedWith(n[0].number));
    QVERIFY(n[5].number.isSharedWith(n[0].number));
    QVERIFY(n[3].number.isSharedWith(n[6].number));
    QVERIFY(n[2].parentId->isSharedWith(n[1].id));
    QVERIFY(n[3].parentId->isSharedWith(n[1].id));
    QVERIFY(n[5].parentId->isSharedWith(n[4].id));
    // n[0] was read before p2, so its parent id is a separate text with the same value.
    QVERIFY(!n[0].parentId->isSharedWith(n[4].id));
    QCOMPARE(*n[0].parentId, u"p2"_s);
    QCOMPARE(*n[6].parentId, u"nowhere"_s);
    QVERIFY(!n[1].parentId.has_value());
    // Each flat node must equal the same object read alone by LawNode::fromJson.
    for (qsizetype i = 0; i < n.size(); ++i)
        QVERIFY(n.node(i) == LawNode::fromJson(flat[std::size_t(i)]));

    // A value of the wrong kind still fails where it stands.
    json::array wrong = flat;
    // Sharing does not skip the kind checks: a number for parent_id, or a list for number, still
    // throws.
    wrong[3].as_object()["parent_id"] = 7;
    QVERIFY_THROWS_EXCEPTION(LawFormatError, Law::fromJson(json::object{{"nodes_flat", wrong}}));
    wrong = flat;
    wrong[5].as_object()["number"] = json::array();
    QVERIFY_THROWS_EXCEPTION(LawFormatError, Law::fromJson(json::object{{"nodes_flat", wrong}}));
}

// The continuation fields are held out of line: copies share them, and they compare, convert and
// read as the optional values they stand for.
void TestLawRecords::rareFieldsKeptOutOfLine() {
    LawNode node;
    // A new node has neither continuation field, and value_or gives the fallback.
    QVERIFY(!node.continuationContent && !node.continuationAmendments.has_value());
    QCOMPARE(node.continuationContent.value_or(u"x"_s), u"x"_s);
    node.continuationContent = u"lanjutan"_s;
    node.continuationAmendments = QList<LinkedAmendment>();
    LawNode copy = node;
    // The copy's continuation text has the same address as the node's: copies share the stored
    // value.
    QVERIFY(&*copy.continuationContent == &*node.continuationContent);
    QVERIFY(copy == node);
    QVERIFY(copy.continuationAmendments && copy.continuationAmendments->isEmpty());

    // Set anew, a copy stands on its own.
    copy.continuationContent = u"lain"_s;
    // The node keeps its value after the copy is set.
    QCOMPARE(*node.continuationContent, u"lanjutan"_s);
    QVERIFY(!(copy == node));
    // Equality compares values, so setting the same text again makes the two equal although their
    // storage differs.
    copy.continuationContent = QString(u"lanjutan"_s);
    QVERIFY(copy == node);
    // Assigning std::nullopt makes the field absent, which no longer equals a present value.
    copy.continuationContent = std::nullopt;
    QVERIFY(!(copy == node));
    // Converting to std::optional<QString> gives the value, or none.
    const std::optional<QString> none = copy.continuationContent;
    QVERIFY(!none);
    const std::optional<QString> some = node.continuationContent;
    QCOMPARE(some, std::optional<QString>(u"lanjutan"_s));
    // An empty text is present.
    copy.continuationContent = QString();
    QVERIFY(copy.continuationContent.has_value());

    // The node moved into keeps the value, and node is assigned again before it is used.
    LawNode moved = std::move(node);
    QCOMPARE(*moved.continuationContent, u"lanjutan"_s);
    node = moved;
    QVERIFY(node == moved);

    // The amendment badges: an empty list holds nothing, a list is read as it was set.
    QVERIFY(node.linkedAmendments.isEmpty() && node.linkedAmendments.list().isEmpty());
    LinkedAmendment a;
    a.targetNodeId = u"n2"_s;
    // Assigning a QList fills the badges, which size(), at() and range-for then read.
    node.linkedAmendments = QList<LinkedAmendment>{a, a};
    QCOMPARE(node.linkedAmendments.size(), 2);
    QCOMPARE(node.linkedAmendments.at(1).targetNodeId, u"n2"_s);
    // linkedAmendments takes part in equality.
    QVERIFY(!(node == moved));
    moved.linkedAmendments = QList<LinkedAmendment>{a, a};
    QVERIFY(node == moved);
    node.linkedAmendments = QList<LinkedAmendment>();
    QVERIFY(node.linkedAmendments.isEmpty());
    qsizetype seen = 0;
    for (const LinkedAmendment& each : moved.linkedAmendments)
        seen += each == a;
    QCOMPARE(seen, 2);
}

void TestLawRecords::treeFromFlatEqualsReceivedTree() {
    // fixture_gen makes the same regulation with a received tree and, with tree set to false,
    // without one. The tree built from the flat list, the explanations and the flat list itself
    // must all equal the received ones.
    fixture_gen::LargeRegulationOptions options;
    options.articles = 120;
    const Law received = Law::fromJson(fixture_gen::largeRegulation(options));
    options.tree = false;
    const Law built = Law::fromJson(fixture_gen::largeRegulation(options));
    QVERIFY(received.nodesTree == built.nodesTree);
    QVERIFY(received.penjelasanPasal == built.penjelasanPasal);
    QCOMPARE(received.penjelasanPasal.size(), 120); // from nodes or from "penjelasan_pasal"
    QVERIFY(received.nodesFlat == built.nodesFlat);
}

void TestLawRecords::depthLimit() {
    // Each node level is two JSON levels (its object and its children list). Real regulations
    // stay far below the limit; a document deeper than json_text::maxDepth is refused.
    const Law law = fromText(nestedTreeText(200));
    QCOMPARE(depthOf(law.nodesTree), 200);
    try {
        fromText(nestedTreeText(300));
        QFAIL("a document past the depth limit was read");
    } catch (const LawFormatError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(u"Invalid regulation JSON: "_s), e.what());
    }
}

void TestLawRecords::envelopeDeeperThanBoostDefault() {
    // The service's envelope around a tree of 20 levels is deeper than Boost.JSON's default limit
    // of 32; the application's parser takes it.
    const QString text = u"{\"success\":true,\"data\":"_s + nestedTreeText(20) + u'}';
    const QByteArray utf8 = text.toUtf8();
    boost::system::error_code boostError;
    (void)json::parse(json::string_view(utf8.constData(), std::size_t(utf8.size())), boostError);
    // Boost.JSON's own parse with default options must fail here, or the test would show nothing.
    QVERIFY(boostError);
    json_text::ParseError ec;
    // The QString is handed to json_text::parse directly.
    const json::value envelope = json_text::parse(text, ec);
    QVERIFY(!ec);
    const Law law = Law::fromJson(envelope.at("data"));
    QCOMPARE(depthOf(law.nodesTree), 20);
}

void TestLawRecords::deepReceivedTree() {
    // A tree 10,000 levels deep, built in an arena (whose release does not walk the tree).
    json::monotonic_resource arena;
    json::value document(json::object(), &arena);
    json::array* level =
        &document.as_object().emplace("nodes_tree", json::array()).first->value().as_array();
    // level always points at the newest node's children list, so the loop builds the depth without
    // recursion. Only the deepest node has an explanation.
    for (int i = 0; i < 10000; ++i) {
        json::object& node = level->emplace_back(json::object()).as_object();
        node["id"] = std::string("n").append(std::to_string(i));
        node["type"] = "AYAT";
        node["number"] = "(1)";
        node["explanation"] = i == 9999 ? "Paling dalam." : "";
        level = &node.emplace("children", json::array()).first->value().as_array();
    }
    json::object& root = document.as_object();
    // The root is made a PASAL, so the 9,999 AYAT nodes below it fall under the article "Pasal
    // (1)".
    root["nodes_tree"].as_array().at(0).as_object()["type"] = "PASAL";
    const Law law = Law::fromJson(document);
    QCOMPARE(depthOf(law.nodesTree), 10000);
    const QString html = law.penjelasanPasal.value(u"Pasal (1)"_s);
    // There is one heading per AYAT level, and the deepest explanation is indented 10,000 × 2.0em
    // = 20000.0em.
    QCOMPARE(html.count(u">Ayat (1)</div>"_s), 9999);
    QVERIFY(html.endsWith(u"margin-left: 20000.0em; text-align: justify; line-height: 1.8; "
                          u"margin-bottom: 0.4em;'>Paling dalam.</div>"_s));

    // LawNode::fromJson on the same root gives a node equal to the Law's first root.
    const LawNode node = LawNode::fromJson(root.at("nodes_tree").as_array().at(0));
    QVERIFY(node == law.nodesTree.first());
}

void TestLawRecords::deepFlatList() {
    // fixture_gen's flat regulation of 10,000 nodes builds a tree 10,000 levels deep. The Angka 1
    // heading sits at 19998.0em, which is 9,999 steps of 2.0em.
    const Law law = Law::fromJson(fixture_gen::deepFlatRegulation(10000));
    QCOMPARE(law.nodesFlat.size(), 10000);
    QCOMPARE(depthOf(law.nodesTree), 10000);
    const QString html = law.penjelasanPasal.value(u"Pasal 1"_s);
    QCOMPARE(html.count(u"class='explanation-node-angka'"_s), 9999);
    QVERIFY(html.contains(u"<div class='explanation-node-angka' style='margin-left: 19998.0em; "
                          u"font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>Angka 1"
                          u"</div>"_s));
}

void TestLawRecords::deepTreeToJsonOnSmallStack_data() {
    QTest::addColumn<int>("levels");
    QTest::newRow("10,000 levels") << 10000;
    QTest::newRow("20,000 levels") << 20000;
}

void TestLawRecords::deepTreeToJsonOnSmallStack() {
    // A tree of any depth is written and its JSON destroyed on a stack of 1 MB, the size of the
    // main thread's stack on Windows.
    QFETCH(int, levels);
    const json::object document = fixture_gen::deepFlatRegulation(levels);
    std::size_t length = 0;
    qsizetype childrenLists = 0;
    // The lambda captures by reference. length and childrenLists are written on the thread and
    // read only after wait() returns.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const Law law = Law::fromJson(document);
        const json_text::DeepObject tree = law.toJson();
        const std::string text = json_text::serializeUtf8(*tree);
        length = text.size();
        childrenLists = QByteArray::fromStdString(text).count("\"children\":[{");
    }));
    // The stack size must be set before start() to take effect.
    thread->setStackSize(1024 * 1024);
    thread->start();
    QVERIFY(thread->wait());
    // More than 100 bytes per level shows the whole tree was written. Every node but the deepest
    // writes a non-empty children list, hence levels − 1.
    QVERIFY(length > std::size_t(levels) * 100);
    QCOMPARE(childrenLists, qsizetype(levels - 1));
}

void TestLawRecords::arenaMayEndAfterReading() {
    std::optional<Law> law;
    {
        json::monotonic_resource arena;
        const json::value document = json::parse(
            R"({"keywords":["arsip",{"k":"v"}],"target_regulation_id":["x"],
                "integrasi_keywords":[1],"penandatangan_tambahan":[{"jabatan":"J","nama":"N"}]})",
            &arena);
        // The Law is read while the arena lives, and the arena ends with the block, before any
        // check.
        law = Law::fromJson(document);
    }
    // Everything the Law keeps was copied out of the arena.
    QCOMPARE(json::serialize(law->keywords), std::string(R"(["arsip",{"k":"v"}])"));
    QCOMPARE(law->penandatanganTambahan.first().nama(), u"N"_s);
    // target_regulation_id, a list here, is written back as received.
    QCOMPARE(json::serialize(law->toJson()->at("target_regulation_id")), std::string(R"(["x"])"));
}

void TestLawRecords::concurrentParsing() {
    // The store parses many regulations on a worker pool at once.
    fixture_gen::LargeRegulationOptions options;
    options.articles = 60;
    QList<std::string> texts;
    for (const char* name :
         {"uu_kearsipan_digital.json", "pp_upah_minimum_flat.json", "perpres_perubahan_arsip.json"})
        texts.append(
            test_support::readFixture(u"regulations/"_s + QLatin1String(name)).toStdString());
    // Five generated regulations: odd seeds are flat-only, even seeds include a tree.
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        options.seed = seed;
        options.tree = seed % 2 == 0;
        texts.append(fixture_gen::largeRegulationText(options));
    }
    const auto read = [](const std::string& text) {
        return json_text::serializeUtf8(*Law::fromJsonText(text).toJson());
    };
    // The expected texts come from a serial reading done first.
    QList<std::string> expected;
    for (const std::string& t : texts)
        expected.append(read(t));
    QList<std::string> repeated;
    // Six copies of the eight texts (three fixtures and five generated) are read by up to eight
    // threads. blockingMapped keeps the order, so result i matches text i % 8.
    for (int i = 0; i < 6; ++i)
        repeated += texts;
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    const QList<std::string> parallel = QtConcurrent::blockingMapped(&pool, repeated, read);
    for (qsizetype i = 0; i < parallel.size(); ++i)
        QCOMPARE(parallel.at(i), expected.at(i % texts.size()));
}

void TestLawRecords::longRegulationReadInParts_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("badNode");
    QTest::addColumn<bool>("topLetters");
    QTest::addColumn<bool>("brokenText");
    QTest::newRow("flat list") << false << false << false << false;
    QTest::newRow("flat list and tree") << true << false << false << false;
    QTest::newRow("a bad node far down") << true << true << false << false;
    QTest::newRow("lettered items among the top nodes") << true << false << true << false;
    QTest::newRow("text that is not JSON far down") << true << false << false << true;
}

void TestLawRecords::longRegulationReadInParts() {
    // A regulation of thousands of nodes and articles is read in parts on several threads: the
    // same Law as read in order, or the same failure (that of its first bad node).
    QFETCH(bool, tree);
    QFETCH(bool, badNode);
    QFETCH(bool, topLetters);
    QFETCH(bool, brokenText);
    fixture_gen::LargeRegulationOptions options;
    options.articles = 700;
    options.tree = tree;
    // 700 articles give more than 4,000 flat nodes, which the bad-node row checks.
    boost::json::object json = fixture_gen::largeRegulation(options);
    if (badNode) {
        boost::json::array& flat = json["nodes_flat"].as_array();
        QVERIFY(flat.size() > 4000);
        // Two bad nodes near the end. The one 100 from the end comes first in the text, so it is
        // the failure both readings must report.
        flat[flat.size() - 100].as_object()["content"] = 12;
        flat[flat.size() - 10].as_object()["number"] = boost::json::array();
    }
    if (topLetters) {
        // A numbered item, then lettered ones, among the chapters: they go under it.
        boost::json::array& top = json["nodes_tree"].as_array();
        const auto item = [](const char* id, const char* number) {
            return boost::json::object{{"id", id},
                                       {"type", "SUB"},
                                       {"number", number},
                                       {"content", id},
                                       {"children", boost::json::array()}};
        };
        // A numbered item and two lettered items are placed among the roots at positions 3 to 5,
        // and two more at the end.
        top.insert(top.begin() + 3, item("angka-1", "1."));
        top.insert(top.begin() + 4, item("huruf-a", "a."));
        top.insert(top.begin() + 5, item("huruf-b", "b."));
        top.emplace_back(item("angka-2", "2."));
        top.emplace_back(item("huruf-c", "c."));
    }
    std::string text = boost::json::serialize(json);
    if (brokenText) {
        // A comma between two nodes goes, a quarter of the text past the flat list's start.
        const std::size_t at = text.find("},{", text.find("\"nodes_flat\"") + text.size() / 4);
        QVERIFY(at != std::string::npos);
        text.erase(at + 1, 1);
    }
    // The text is long enough for its node lists to be read in parts, when it is JSON.
    QVERIFY(text.size() >= 2u << 20);
    QCOMPARE(json_parts::parse(text, {"nodes_flat", "nodes_tree"}, 1u << 20).has_value(),
             !brokenText);
    // read() gives either the written JSON of the Law or "failure: " followed by the message, so
    // successes and failures compare the same way.
    const auto read = [&text]() -> std::string {
        try {
            return json_text::serializeUtf8(*Law::fromJsonText(text).toJson());
        } catch (const LawFormatError& e) {
            return std::string("failure: ") + e.what();
        }
    };
    std::string inOrder;
    {
        // While here is alive, the reading is the in-order one. The second call, made after the
        // block, is the parts reading, and it must give the same text.
        const spread_work::InOrderHere here;
        inOrder = read();
    }
    QCOMPARE(read(), inOrder);
    // A failure is expected only in the bad-node and broken-text rows.
    QCOMPARE(QString::fromStdString(inOrder).startsWith(u"failure: "_s), badNode || brokenText);
}

void TestLawRecords::containerTypes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("container");
    // Only the upper-case BUKU, BAB, BAGIAN and PARAGRAF are containers. The match is
    // case-sensitive, so "bab" is not, and a null type is not either.
    for (const char* type : {"BUKU", "BAB", "BAGIAN", "PARAGRAF"})
        QTest::newRow(type) << QString::fromLatin1(type) << true;
    for (const char* type : {"PASAL", "AYAT", "SUB", "bab"})
        QTest::newRow(type) << QString::fromLatin1(type) << false;
    QTest::newRow("no type") << QString() << false;
}

void TestLawRecords::containerTypes() {
    QFETCH(QString, type);
    QFETCH(bool, container);
    QCOMPARE(isContainer(type), container);
}

QTEST_GUILESS_MAIN(TestLawRecords)
#include "tst_law_records.moc"
