/*
 * Checks how article explanations are rendered and stored. buildDynamicPenjelasanPasal walks a
 * list of LawNode trees, finds the articles, and maps each label such as "Pasal 12" to HTML. It
 * falls back to a raw JSON object only when an article's subtree renders nothing.
 * renderExplanationNode and hasExplanationOrDescendants decide which nodes show, and with what
 * heading and indent. ExplanationMap keeps its keys in first-insertion order and holds each value
 * as a CompactText whose stored form must read back unchanged.
 */
#include "models/explanation_map.h"
#include "models/law.h"

#include <QtTest>

#include <boost/json/parse.hpp>

using namespace Qt::StringLiterals;

namespace {

// Builds a LawNode whose id is type, hyphen and number, so node("PASAL", "12") has id "PASAL-12";
// the children are moved in so whole trees can be written inline as nested calls.
LawNode node(const QString& type, const QString& number, const QString& explanation = {},
             QList<LawNode> children = {}) {
    LawNode n;
    n.id = type + u'-' + number;
    n.type = type;
    n.number = number;
    n.explanation = explanation;
    n.children = std::move(children);
    return n;
}

// Expected markup of one heading line; margin is the em value as the renderer writes it, and
// across these cases each nesting level adds 2.0, e.g. "2.0" for a child of a depth-1 article.
QString heading(const QString& cssClass, const QString& margin, const QString& label) {
    return u"<div class='"_s + cssClass + u"' style='margin-left: "_s + margin +
           u"em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>"_s + label +
           u"</div>"_s;
}

// Expected markup of one text block at the given em margin; the raw fallback uses "0.0", an
// article's own text "2.0".
QString content(const QString& margin, const QString& text) {
    return u"<div class='explanation-node-content' style='margin-left: "_s + margin +
           u"em; text-align: justify; line-height: 1.8; margin-bottom: 0.4em;'>"_s + text +
           u"</div>"_s;
}

// Parses JSON text and takes the top-level value as an object; boost::json throws on invalid text
// or a non-object value, so a bad row fails instead of running with an empty object.
boost::json::object raw(std::string_view json) {
    return boost::json::parse(json).as_object();
}

} // namespace

class TestExplanationMap : public QObject {
    Q_OBJECT
private slots:
    void articleOwnExplanation();
    void paragraphExplanation();
    void headings_data();
    void headings();
    void emptyLabelStillIndents();
    void rawFallback_data();
    void rawFallback();
    void subtreeBeatsRaw();
    void repeatedArticleKeepsFirstPlace();
    void amendingArticle();
    void articlesAreFoundInContainers();
    void labels_data();
    void labels();
    void hasExplanation_data();
    void hasExplanation();
    void orderedMap();
    void valuesKeptWithoutLoss_data();
    void valuesKeptWithoutLoss();
    void renderedValuesPacked();
};

// An article with its own text and no children yields exactly one key, "Pasal 12", holding a
// single content block at 2.0em with no heading.
void TestExplanationMap::articleOwnExplanation() {
    const ExplanationMap map =
        buildDynamicPenjelasanPasal({node(u"PASAL"_s, u"12"_s, u"Cukup jelas."_s)}, {});
    QCOMPARE(map.keys(), QStringList{u"Pasal 12"_s});
    QCOMPARE(map.value(u"Pasal 12"_s), content(u"2.0"_s, u"Cukup jelas."_s));
}

void TestExplanationMap::paragraphExplanation() {
    // The second paragraph's text is spaces around a no-break space, which counts as blank, so no
    // heading or block is made for it and only paragraph (1) appears.
    const LawNode article = node(u"PASAL"_s, u"7"_s, {},
                                 {node(u"AYAT"_s, u"(1)"_s, u"Penjelasan ayat."_s),
                                  node(u"AYAT"_s, u"(2)"_s, u" \u00A0 "_s)});
    const ExplanationMap map = buildDynamicPenjelasanPasal({article}, {});
    QCOMPARE(map.value(u"Pasal 7"_s),
             heading(u"explanation-node-title"_s, u"2.0"_s, u"Ayat (1)"_s) +
                 content(u"4.0"_s, u"Penjelasan ayat."_s));
}

// Rows map a child's type and number to heading class and label: SUB with a letter as "a.", "(c)"
// or "i)" reads "Huruf", SUB with a digit takes the angka class and "Angka", and "aa." stays as
// written; AYAT numbers are trimmed and parenthesised, a bare letter reads "Huruf", labels already
// naming Huruf or ayat are kept, and an empty number still gives "Ayat " with its space.
void TestExplanationMap::headings_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cssClass");
    QTest::addColumn<QString>("label");
    const QString title = u"explanation-node-title"_s;
    QTest::newRow("item letter") << u"SUB"_s << u"a."_s << title << u"Huruf a"_s;
    QTest::newRow("item letter in parentheses") << u"SUB"_s << u"(c)"_s << title << u"Huruf c"_s;
    QTest::newRow("item i)") << u"SUB"_s << u"i)"_s << title << u"Huruf i"_s;
    QTest::newRow("item number") << u"SUB"_s << u"3."_s << u"explanation-node-angka"_s
                                 << u"Angka 3"_s;
    QTest::newRow("item other label") << u"SUB"_s << u"aa."_s << title << u"aa."_s;
    QTest::newRow("paragraph number") << u"AYAT"_s << u"(1)"_s << title << u"Ayat (1)"_s;
    QTest::newRow("paragraph bare number") << u"AYAT"_s << u" 2 "_s << title << u"Ayat (2)"_s;
    QTest::newRow("paragraph letter") << u"AYAT"_s << u"b"_s << title << u"Huruf b"_s;
    QTest::newRow("paragraph named Huruf") << u"AYAT"_s << u"Huruf b"_s << title << u"Huruf b"_s;
    QTest::newRow("paragraph named ayat") << u"AYAT"_s << u"ayat (4)"_s << title << u"ayat (4)"_s;
    QTest::newRow("paragraph other label") << u"AYAT"_s << u"(1a)"_s << title << u"Ayat (1a)"_s;
    QTest::newRow("paragraph without number") << u"AYAT"_s << u""_s << title << u"Ayat "_s;
}

void TestExplanationMap::headings() {
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, cssClass);
    QFETCH(QString, label);
    // The article is rendered at depth 1 as a top-level node, so the child's heading sits at 2.0em
    // and its text one level deeper at 4.0em.
    const LawNode article = node(u"PASAL"_s, u"1"_s, {}, {node(type, number, u"Isi."_s)});
    QCOMPARE(renderExplanationNode(article, 1, true),
             heading(cssClass, u"2.0"_s, label) + content(u"4.0"_s, u"Isi."_s));
}

void TestExplanationMap::emptyLabelStillIndents() {
    // A SUB whose number is a single space gets no heading at all, yet its text keeps the child
    // indent of 4.0em.
    const LawNode article = node(u"PASAL"_s, u"1"_s, {}, {node(u"SUB"_s, u" "_s, u"Isi."_s)});
    QCOMPARE(renderExplanationNode(article, 1, true), content(u"4.0"_s, u"Isi."_s));
}

// The article has no text or children, so any entry comes from the raw object under its exact
// label: a string renders at 0.0em, a number as its decimal text, blank text or null leaves no
// entry; "pasal 12" does not match by case, and "Pasal 13" adds nothing because only articles in
// the tree are looked up.
void TestExplanationMap::rawFallback_data() {
    QTest::addColumn<QString>("rawJson");
    QTest::addColumn<QString>("expected"); // empty: no entry
    QTest::newRow("text") << u"{\"Pasal 12\": \"Cukup jelas.\"}"_s
                          << content(u"0.0"_s, u"Cukup jelas."_s);
    QTest::newRow("blank text") << u"{\"Pasal 12\": \" \\u00a0\\n\"}"_s << QString();
    QTest::newRow("null") << u"{\"Pasal 12\": null}"_s << QString();
    QTest::newRow("number") << u"{\"Pasal 12\": 5}"_s << content(u"0.0"_s, u"5"_s);
    QTest::newRow("other label") << u"{\"Pasal 13\": \"x\", \"pasal 12\": \"y\"}"_s << QString();
}

void TestExplanationMap::rawFallback() {
    QFETCH(QString, rawJson);
    QFETCH(QString, expected);
    const ExplanationMap map =
        buildDynamicPenjelasanPasal({node(u"PASAL"_s, u"12"_s)}, raw(rawJson.toStdString()));
    QCOMPARE(map.contains(u"Pasal 12"_s), !expected.isEmpty());
    QCOMPARE(map.value(u"Pasal 12"_s), expected);
    QCOMPARE(map.size(), expected.isEmpty() ? 0 : 1);
}

// When the subtree renders something, the raw text for the same label is neither used nor
// appended.
void TestExplanationMap::subtreeBeatsRaw() {
    const LawNode article =
        node(u"PASAL"_s, u"3"_s, {}, {node(u"AYAT"_s, u"(1)"_s, u"Dari pohon."_s)});
    const ExplanationMap map =
        buildDynamicPenjelasanPasal({article}, raw(R"({"Pasal 3": "Dari daftar."})"));
    QVERIFY(map.value(u"Pasal 3"_s).contains(u"Dari pohon."_s));
    QVERIFY(!map.value(u"Pasal 3"_s).contains(u"Dari daftar."_s));
}

// A repeated article replaces the value yet keeps the key's first position, and a repeat with
// nothing to show does not erase it: keys stay Pasal 1, Pasal 2, holding "Baru." and "Dua.".
void TestExplanationMap::repeatedArticleKeepsFirstPlace() {
    const ExplanationMap map = buildDynamicPenjelasanPasal(
        {node(u"PASAL"_s, u"1"_s, u"Lama."_s), node(u"PASAL"_s, u"2"_s, u"Dua."_s),
         node(u"PASAL"_s, u"1"_s, u"Baru."_s), node(u"PASAL"_s, u"2"_s)},
        {});
    QCOMPARE(map.keys(), (QStringList{u"Pasal 1"_s, u"Pasal 2"_s}));
    QCOMPARE(map.value(u"Pasal 1"_s), content(u"2.0"_s, u"Baru."_s));
    QCOMPARE(map.value(u"Pasal 2"_s), content(u"2.0"_s, u"Dua."_s));
}

void TestExplanationMap::amendingArticle() {
    // Pasal I changes Pasal 3; an article under a chapter inside it is not shown.
    const LawNode amended =
        node(u"PASAL"_s, u"3"_s, {},
             {node(u"AYAT"_s, u"(1)"_s, u"Cukup jelas."_s),
              node(u"BAB"_s, u"II"_s, {}, {node(u"PASAL"_s, u"4"_s, u"Tidak tampil."_s)})});
    // Pasal 3 sits under item "1." of Pasal I, so it is rendered as a heading with the pasal
    // class, each level indenting 2em more: 2.0, 4.0, 6.0, 8.0.
    const LawNode article = node(u"PASAL"_s, u"I"_s, {}, {node(u"SUB"_s, u"1."_s, {}, {amended})});
    const ExplanationMap map = buildDynamicPenjelasanPasal({article}, {});
    QCOMPARE(map.keys(), QStringList{u"Pasal I"_s});
    QCOMPARE(map.value(u"Pasal I"_s),
             heading(u"explanation-node-angka"_s, u"2.0"_s, u"Angka 1"_s) +
                 heading(u"explanation-node-pasal"_s, u"4.0"_s, u"Pasal 3"_s) +
                 heading(u"explanation-node-title"_s, u"6.0"_s, u"Ayat (1)"_s) +
                 content(u"8.0"_s, u"Cukup jelas."_s));
}

// Articles are collected from BUKU, BAB, BAGIAN and PARAGRAF at any depth, in tree order; the
// article under an AYAT is not collected, and its raw entry "Pasal 9" does not bring it back.
void TestExplanationMap::articlesAreFoundInContainers() {
    const QList<LawNode> tree = {
        node(u"BUKU"_s, u"1"_s, {},
             {node(u"BAB"_s, u"I"_s, {},
                   {node(u"BAGIAN"_s, u"Kesatu"_s, {},
                         {node(u"PARAGRAF"_s, u"1"_s, {}, {node(u"PASAL"_s, u"1"_s, u"Satu."_s)})}),
                    node(u"PASAL"_s, u"2"_s, u"Dua."_s)})}),
        // Paragraphs and items are never searched for articles.
        node(u"AYAT"_s, u"(1)"_s, {}, {node(u"PASAL"_s, u"9"_s, u"Sembilan."_s)}),
    };
    const ExplanationMap map = buildDynamicPenjelasanPasal(tree, raw(R"({"Pasal 9": "x"})"));
    QCOMPARE(map.keys(), (QStringList{u"Pasal 1"_s, u"Pasal 2"_s}));

    // A tree with no article gives an empty map, whatever the chapter or the raw object holds.
    QVERIFY(buildDynamicPenjelasanPasal({node(u"BAB"_s, u"I"_s, u"Bab."_s)},
                                        raw(R"({"PASAL": "x", "Pasal 1": "y"})"))
                .isEmpty());
}

// Key labels: the number, trimmed of blanks including the no-break space, gets "Pasal " in front;
// a number already starting with Pasal in any case stays as it is, and an empty number leaves
// "PASAL".
void TestExplanationMap::labels_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("label");
    QTest::newRow("number with letter") << u"5A"_s << u"Pasal 5A"_s;
    QTest::newRow("already Pasal") << u"Pasal 5"_s << u"Pasal 5"_s;
    QTest::newRow("upper case PASAL") << u"PASAL 5"_s << u"PASAL 5"_s;
    QTest::newRow("blanks") << u" \u00A07 "_s << u"Pasal 7"_s;
    QTest::newRow("no number") << u""_s << u"PASAL"_s;
    QTest::newRow("Roman") << u"II"_s << u"Pasal II"_s;
}

void TestExplanationMap::labels() {
    QFETCH(QString, number);
    QFETCH(QString, label);
    const ExplanationMap map =
        buildDynamicPenjelasanPasal({node(u"PASAL"_s, number, u"Isi."_s)}, {});
    QCOMPARE(map.keys(), QStringList{label});
}

// Rows show the parent rule: a BAB counts under an AYAT but not under a BAB, a PASAL under a SUB
// but not under an AYAT; an ideographic space with a newline is blank; text two levels down makes
// the root count; an AYAT whose only text lies in an article beneath it does not.
void TestExplanationMap::hasExplanation_data() {
    QTest::addColumn<LawNode>("n");
    QTest::addColumn<bool>("isTopLevel");
    QTest::addColumn<QString>("parentType");
    QTest::addColumn<bool>("expected");
    const LawNode explained = node(u"BAB"_s, u"I"_s, u"Ada."_s);
    QTest::newRow("top-level chapter") << explained << true << QString() << true;
    QTest::newRow("chapter under a paragraph")
        << explained << false << u"AYAT"_s << true; // a paragraph admits a container
    QTest::newRow("chapter under a chapter") << explained << false << u"BAB"_s << false;
    QTest::newRow("article under a paragraph")
        << node(u"PASAL"_s, u"1"_s, u"Ada."_s) << false << u"AYAT"_s << false;
    QTest::newRow("article under an item")
        << node(u"PASAL"_s, u"1"_s, u"Ada."_s) << false << u"SUB"_s << true;
    QTest::newRow("blank explanation")
        << node(u"SUB"_s, u"a."_s, u"\u3000\n"_s) << true << QString() << false;
    QTest::newRow("grandchild") << node(u"PASAL"_s, u"1"_s, {},
                                        {node(u"AYAT"_s, u"(1)"_s, {}, {explained})})
                                << true << QString() << true;
    QTest::newRow("grandchild under an item's article under a paragraph")
        << node(u"AYAT"_s, u"(1)"_s, {}, {node(u"PASAL"_s, u"2"_s, u"Ada."_s)}) << true << QString()
        << false;
}

void TestExplanationMap::hasExplanation() {
    QFETCH(LawNode, n);
    QFETCH(bool, isTopLevel);
    QFETCH(QString, parentType);
    QFETCH(bool, expected);
    // Both functions must agree: the render, at depth 1 with the same parent, is empty exactly
    // when nothing counts.
    QCOMPARE(hasExplanationOrDescendants(n, isTopLevel, parentType), expected);
    QCOMPARE(renderExplanationNode(n, 1, isTopLevel, parentType).isEmpty(), !expected);
}

// set replaces the value of a known key without moving it: after b, a, b the keys read b, a and b
// holds "3"; find gives nullptr for a missing key, and value returns the given default.
void TestExplanationMap::orderedMap() {
    ExplanationMap map;
    map.set(u"b"_s, u"1"_s);
    map.set(u"a"_s, u"2"_s);
    map.set(u"b"_s, u"3"_s);
    QCOMPARE(map.keys(), (QStringList{u"b"_s, u"a"_s}));
    QCOMPARE(map.value(u"b"_s), u"3"_s);
    QCOMPARE(map.find(u"c"_s), nullptr);
    QCOMPARE(map.value(u"c"_s, u"x"_s), u"x"_s);
}

// The form column names the expected storage: "utf16" whenever the text holds a surrogate, paired
// or lone, even beside markup; "packed" for texts holding markup, an unknown class included;
// "utf8" for the rest, including empty text, byte order marks and markup cut short.
void TestExplanationMap::valuesKeptWithoutLoss_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("form");
    const QString block = content(u"2.0"_s, u"Cukup jelas."_s);
    QTest::newRow("empty") << QString() << u"utf8"_s;
    QTest::newRow("other markup") << u"<div class='x'>Cukup jelas.</div>"_s << u"packed"_s;
    QTest::newRow("accents and quotes")
        << u"\u00C9l \u201Cpasal\u201D \u0130 \u212A"_s << u"utf8"_s;
    QTest::newRow("initial byte order mark") << u"\uFEFFawal"_s << u"utf8"_s;
    QTest::newRow("byte order marks only") << u"\uFEFF\uFEFF"_s << u"utf8"_s;
    QTest::newRow("pair") << u"a \U0001F600 b"_s << u"utf16"_s;
    QTest::newRow("lone half of a pair") << (u"a "_s + QChar(0xDC00) + u" b"_s) << u"utf16"_s;
    QTest::newRow("lone half at the end") << (u"a"_s + QChar(0xD83D)) << u"utf16"_s;
    QTest::newRow("rendered blocks")
        << (heading(u"explanation-node-title"_s, u"0.0"_s, u"Ayat (1)"_s) + block +
            u"<div class='explanation-sub-row' style='margin-left: 2.0em; display: flex "
            u"!important; align-items: flex-start; text-align: justify; line-height: 1.8; "
            u"margin-bottom: 0.3em;'><span class='sub-marker' style='min-width: 2.0em; "
            u"flex-shrink: 0; font-weight: normal; vertical-align: top;'>a.</span><span "
            u"class='sub-content' style='flex: 1; text-align: justify; vertical-align: "
            u"top;'>isi \u00E9</span></div>"_s)
        << u"packed"_s;
    QTest::newRow("markup at both ends, back to back")
        << (u"</div></div>em; "_s + block) << u"packed"_s;
    QTest::newRow("markup cut short")
        << u"<div class='explanation-node-content' style='margin-left:em;</div"_s << u"utf8"_s;
    QTest::newRow("markup beside a pair") << (block + u"\U0001F600"_s) << u"utf16"_s;
}

// The values read back as they were set: kept as UTF-8 unless that would lose a surrogate, their
// markup packed.
void TestExplanationMap::valuesKeptWithoutLoss() {
    QFETCH(QString, text);
    QFETCH(QString, form);
    ExplanationMap map;
    map.set(u"Pasal 1"_s, text);
    QCOMPARE(map.value(u"Pasal 1"_s), text);
    const CompactText* kept = map.find(u"Pasal 1"_s);
    QVERIFY(kept);
    QCOMPARE(kept->isUtf8(), form == u"utf8");
    QCOMPARE(kept->isPacked(), form == u"packed");
    QCOMPARE(kept->isEmpty(), text.isEmpty());
    // Stored size is the UTF-8 byte count, the UTF-16 unit count, or for packed text over 100
    // characters under a quarter of the UTF-8 size; "a, space, a surrogate pair, space, b" keeps 6
    // units.
    if (form == u"utf8")
        QCOMPARE(kept->storedSize(), text.toUtf8().size());
    else if (form == u"utf16")
        QCOMPARE(kept->storedSize(), text.size());
    else if (text.size() > 100)
        QVERIFY2(kept->storedSize() * 4 < text.toUtf8().size(),
                 qPrintable(QString::number(kept->storedSize())));
    QByteArray scratch;
    if (form != u"utf16")
        QCOMPARE(kept->unpackedUtf8(scratch), text.toUtf8());
    // Equal to the same text kept unpacked, either way round, and to no other text.
    QVERIFY(*kept == CompactText(text));
    QVERIFY(CompactText(text) == *kept);
    // Whatever form packingMarkup chooses for the text, it compares equal to the kept value.
    QVERIFY(*kept == CompactText::packingMarkup(text));
    QVERIFY(!(*kept == CompactText(text + u'.')));
}

// A whole regulation's article explanations are held in a fraction of their rendered length.
void TestExplanationMap::renderedValuesPacked() {
    // Twenty articles, each with two paragraph texts, so every value is rendered markup of
    // headings and blocks.
    QList<LawNode> articles;
    for (int i = 1; i <= 20; ++i)
        articles.append(node(u"PASAL"_s, QString::number(i), {},
                             {node(u"AYAT"_s, u"(1)"_s, u"Cukup jelas."_s),
                              node(u"AYAT"_s, u"(2)"_s, u"Huruf a: satu. Huruf b: dua."_s)}));
    const ExplanationMap map = buildDynamicPenjelasanPasal(articles, {});
    QCOMPARE(map.size(), 20);
    qsizetype rendered = 0;
    qsizetype held = 0;
    // Iterating the map yields key and CompactText pairs; each must be packed, and the stored
    // total must stay under a third of the rendered UTF-8 total.
    for (const auto& [key, value] : map) {
        QVERIFY(value.isPacked());
        rendered += value.toString().toUtf8().size();
        held += value.storedSize();
    }
    QVERIFY2(held * 3 < rendered, qPrintable(u"%1 of %2"_s.arg(held).arg(rendered)));
}

QTEST_GUILESS_MAIN(TestExplanationMap)
#include "tst_explanation_map.moc"
