// The viewer's row list: the rows of each mode for the fixture regulations, and the rules of
// the row list (labels repeated, indents, continuation rows, focus, footer) on small trees.
#include "screens/viewer_screen/rows/viewer_rows.h"

#include "regulation_generator.h"
#include "test_support.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Registers std::optional<QString> with the meta-type system so it can serve as a QTest data
// column and be read back with QFETCH. Test rows pass it as the focus, and an empty optional means
// the whole document.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// One line per row: type, key, "@indent" when not 0, "R" when the label repeats; a focus banner
// names its node ("->id", "->none").
QString describe(const QList<ViewerRowItem>& rows) {
    // Builds the text that is compared against each expected block. The lines are joined with no
    // trailing newline, which is why fixtureRows trims its raw-string expectations before
    // comparing.
    QStringList lines;
    for (const ViewerRowItem& r : rows) {
        // Uses the bare value name (for example "node"), not the qualified "ViewerRowType.node"
        // from viewerRowTypeName, so the expected tables stay short.
        QString line = viewerRowTypeValueName(r.type) + u' ' + r.key();
        if (r.indent != 0)
            line += u" @"_s + QString::number(r.indent);
        if (r.labelRepeated)
            line += u" R"_s;
        // Only the focus banner prints its node. When the focus id matches nothing, node() is null
        // and the line ends in "->none", as the missing-node and wrong-case rows expect.
        if (r.type == ViewerRowType::focusHeader)
            line += r.node() ? u" ->"_s + r.node()->id : u" ->none"_s;
        lines << line;
    }
    return lines.join(u'\n');
}

// Reads regulations/<name>.json through the test support helper and parses it from a std::string.
// toStdString gives UTF-8, so the parser receives the fixture's bytes as UTF-8.
Law loadFixture(const QString& name) {
    return Law::fromJsonText(
        test_support::readFixture(u"regulations/"_s + name + u".json"_s).toStdString());
}

// Makes a tree node for the hand-built cases. Every node gets non-empty content derived from its
// id. A continuation text appears only when one is passed, and an empty string still counts as
// present here.
LawNode node(const QString& id, const QString& type, const QString& number,
             QList<LawNode> children = {}, std::optional<QString> continuation = std::nullopt) {
    LawNode n;
    n.id = id;
    n.type = type;
    n.number = number;
    n.content = u"isi "_s + id;
    n.continuationContent = std::move(continuation);
    // Children arrive by value, so their parentId can be set in place before they are moved in.
    // The "ayat numbers by parent" row depends on parentId to tell two AYAT (1) siblings apart
    // from AYAT (1) under different articles.
    for (LawNode& c : children)
        c.parentId = id;
    n.children = std::move(children);
    return n;
}

// Gives a regulation only an id, titles and a tree. With no preamble, closing or explanation
// fields, the expected output is the title row followed by the node rows.
Law lawOf(QList<LawNode> tree) {
    Law law;
    law.id = u"uji"_s;
    law.title = u"Peraturan Uji"_s;
    law.shortTitle = u"Uji"_s;
    law.nodesTree = std::move(tree);
    return law;
}

// A named empty focus. Data rows stream it with <<, and the value must match the column's
// std::optional<QString> type exactly.
const std::optional<QString> none;

} // namespace

class TestViewerRows : public QObject {
    Q_OBJECT
private slots:
    void fixtureRows_data();
    void fixtureRows();
    void treeRules_data();
    void treeRules();
    void metadataWithJpppOnly();
    void footerOnlyWithoutExplanations();
    void constitutionHasNoFooter_data();
    void constitutionHasNoFooter();
    void explanationFocusWithoutExplanations();
    void explanationFocusNode();
    void duplicateIdsFocusTheFirst();
    void labelWidths_data();
    void labelWidths();
    void veryDeepTree();
    void typeNames();
};

// Each row is a fixture name, an optional focus id and the expected describe() output, all at font
// size 14. The @43.3 on a SUB under an AYAT comes from 8 (AYAT indent) + 27.3 (label box of "(1)")
// + 8. The @32 on a SUB under a SUB numbered "3." comes from 0 + 24 (minimum label box) + 8. The
// uu list has no item for Pasal 5 or 5A, and the perpres list has no explanationUmum or
// explanationFooter row.
void TestViewerRows::fixtureRows_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::addColumn<QString>("expected");

    QTest::newRow("perpres, whole document")
        << u"perpres_perubahan_arsip"_s << none << QStringLiteral(R"(
title top_title
metadata metadata
preambleMenimbang preamble_menimbang
preambleMengingat preamble_mengingat
memutuskan memutuskan
menetapkan menetapkan
node perpres-2025-012-pasal-i
node perpres-2025-012-pasal-i-angka-1
node perpres-2025-012-pasal-i-angka-1-pasal-3
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-1 @8
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2 @8
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2-huruf-a @43.3
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2-huruf-b @43.3
node perpres-2025-012-pasal-i-angka-2
node perpres-2025-012-pasal-i-angka-2-pasal-5a
node perpres-2025-012-pasal-ii
closing closing_section
explanationHeader explanation_header
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal I
explanationPasalItem explanation_Pasal II
)");
    QTest::newRow("pp flat, whole document")
        << u"pp_upah_minimum_flat"_s << none << QStringLiteral(R"(
title top_title
metadata metadata
preambleMenimbang preamble_menimbang
preambleMengingat preamble_mengingat
memutuskan memutuskan
menetapkan menetapkan
node pp36-2024-bab-1
node pp36-2024-pasal-1
node pp36-2024-pasal-1-angka-1
node pp36-2024-pasal-1-angka-2
node pp36-2024-pasal-1-angka-3
node pp36-2024-pasal-1-angka-4
node pp36-2024-bab-2
node pp36-2024-pasal-2
node pp36-2024-pasal-2-ayat-1 @8
node pp36-2024-pasal-2-ayat-2 @8
node pp36-2024-pasal-2-ayat-2-huruf-a @43.3
node pp36-2024-pasal-2-ayat-2-huruf-b @43.3
node pp36-2024-pasal-2-ayat-2-huruf-c @43.3
node pp36-2024-pasal-3
node pp36-2024-pasal-3-ayat-1 @8
node pp36-2024-pasal-3-ayat-2 @8
node pp36-2024-pasal-3-ayat-3 @8
nodeContinuation pp36-2024-pasal-3-ayat-3_continuation @8
node pp36-2024-pasal-4
node pp36-2024-pasal-5
closing closing_section
explanationHeader explanation_header
explanationUmum explanation_umum
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal 1
explanationPasalItem explanation_Pasal 2
explanationPasalItem explanation_Pasal 3
explanationPasalItem explanation_Pasal 4
explanationPasalItem explanation_Pasal 5
explanationFooter explanation_footer
)");
    QTest::newRow("uu, whole document") << u"uu_kearsipan_digital"_s << none << QStringLiteral(R"(
title top_title
metadata metadata
preambleMenimbang preamble_menimbang
preambleMengingat preamble_mengingat
memutuskan memutuskan
menetapkan menetapkan
node uu14-2023-bab-1
node uu14-2023-pasal-1
node uu14-2023-pasal-1-angka-1
node uu14-2023-pasal-1-angka-2
node uu14-2023-pasal-1-angka-3
node uu14-2023-pasal-1-angka-3-huruf-a @32
node uu14-2023-pasal-1-angka-3-huruf-b @32
node uu14-2023-pasal-1-angka-3-huruf-c @32
node uu14-2023-pasal-1-angka-4
node uu14-2023-pasal-1-angka-5
node uu14-2023-bab-2
node uu14-2023-pasal-2
node uu14-2023-pasal-2-huruf-a
node uu14-2023-pasal-2-huruf-b
node uu14-2023-pasal-2-huruf-c
node uu14-2023-pasal-2-huruf-d
node uu14-2023-pasal-3
node uu14-2023-pasal-3-ayat-1 @8
node uu14-2023-pasal-3-ayat-2 @8
node uu14-2023-pasal-3-ayat-2-angka-1 @43.3
node uu14-2023-pasal-3-ayat-2-angka-2 @43.3
node uu14-2023-pasal-3-ayat-2-angka-3 @43.3
node uu14-2023-pasal-3-ayat-3 @8
node uu14-2023-bab-3
node uu14-2023-bab-3-bagian-1
node uu14-2023-pasal-4
node uu14-2023-pasal-4-ayat-1 @8
node uu14-2023-pasal-4-ayat-2 @8
node uu14-2023-bab-3-bagian-2
node uu14-2023-bab-3-bagian-2-paragraf-1
node uu14-2023-pasal-5
node uu14-2023-pasal-5-ayat-1 @8
node uu14-2023-pasal-5-ayat-1-huruf-a @43.3
node uu14-2023-pasal-5-ayat-1-huruf-b @43.3
node uu14-2023-pasal-5-ayat-1-huruf-c @43.3
nodeContinuation uu14-2023-pasal-5-ayat-1_continuation @8
node uu14-2023-pasal-5-ayat-2 @8
node uu14-2023-pasal-5a
node uu14-2023-bab-4
node uu14-2023-pasal-6
node uu14-2023-pasal-7
closing closing_section
explanationHeader explanation_header
explanationUmum explanation_umum
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal 1
explanationPasalItem explanation_Pasal 2
explanationPasalItem explanation_Pasal 3
explanationPasalItem explanation_Pasal 4
explanationPasalItem explanation_Pasal 6
explanationPasalItem explanation_Pasal 7
explanationFooter explanation_footer
)");
    QTest::newRow("perda, whole document")
        << u"perda_retribusi_sampah"_s << none << QStringLiteral(R"(
title top_title
metadata metadata
preambleMenimbang preamble_menimbang
preambleMengingat preamble_mengingat
memutuskan memutuskan
menetapkan menetapkan
node perda-2024-007-bab-1
node perda-2024-007-pasal-1
node perda-2024-007-pasal-1-angka-1
node perda-2024-007-pasal-1-angka-2
node perda-2024-007-pasal-1-angka-3
node perda-2024-007-bab-2
node perda-2024-007-pasal-2
node perda-2024-007-pasal-2-ayat-1 @8
node perda-2024-007-pasal-2-ayat-2 @8
node perda-2024-007-pasal-2-ayat-3 @8
nodeContinuation perda-2024-007-pasal-2-ayat-3_continuation @8
node perda-2024-007-pasal-3
closing closing_section
explanationHeader explanation_header
explanationUmum explanation_umum
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal 1
explanationPasalItem explanation_Pasal 2
explanationPasalItem explanation_Pasal 3
explanationFooter explanation_footer
)");
    // Node focus on a BAGIAN: the banner, the ancestor BAB, then the BAGIAN's own subtree down to
    // its last article. BAGIAN 1, BAB 4 and the closing section are left out.
    QTest::newRow("uu, focus on a BAGIAN")
        << u"uu_kearsipan_digital"_s << std::optional<QString>(u"uu14-2023-bab-3-bagian-2"_s)
        << QStringLiteral(R"(
focusHeader focus_header ->uu14-2023-bab-3-bagian-2
node uu14-2023-bab-3
node uu14-2023-bab-3-bagian-2
node uu14-2023-bab-3-bagian-2-paragraf-1
node uu14-2023-pasal-5
node uu14-2023-pasal-5-ayat-1 @8
node uu14-2023-pasal-5-ayat-1-huruf-a @43.3
node uu14-2023-pasal-5-ayat-1-huruf-b @43.3
node uu14-2023-pasal-5-ayat-1-huruf-c @43.3
nodeContinuation uu14-2023-pasal-5-ayat-1_continuation @8
node uu14-2023-pasal-5-ayat-2 @8
node uu14-2023-pasal-5a
)");
    // Focus on an AYAT keeps its continuation row but drops sibling AYATs and the article's other
    // children.
    QTest::newRow("pp flat, focus on an AYAT with continuation")
        << u"pp_upah_minimum_flat"_s << std::optional<QString>(u"pp36-2024-pasal-3-ayat-3"_s)
        << QStringLiteral(R"(
focusHeader focus_header ->pp36-2024-pasal-3-ayat-3
node pp36-2024-bab-2
node pp36-2024-pasal-3
node pp36-2024-pasal-3-ayat-3 @8
nodeContinuation pp36-2024-pasal-3-ayat-3_continuation @8
)");
    QTest::newRow("perpres, focus on an amending item")
        << u"perpres_perubahan_arsip"_s
        << std::optional<QString>(u"perpres-2025-012-pasal-i-angka-1"_s) << QStringLiteral(R"(
focusHeader focus_header ->perpres-2025-012-pasal-i-angka-1
node perpres-2025-012-pasal-i
node perpres-2025-012-pasal-i-angka-1
node perpres-2025-012-pasal-i-angka-1-pasal-3
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-1 @8
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2 @8
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2-huruf-a @43.3
node perpres-2025-012-pasal-i-angka-1-pasal-3-ayat-2-huruf-b @43.3
)");
    // An unknown focus id yields only the banner, with no node.
    QTest::newRow("perpres, focus on a missing node")
        << u"perpres_perubahan_arsip"_s << std::optional<QString>(u"nope"_s) << QStringLiteral(R"(
focusHeader focus_header ->none
)");
    // Explanation focus replaces the node rows. It shows the banner and the explanation rows but
    // no closing row and no footer, even though the whole-document uu list above has one.
    QTest::newRow("uu, explanation focus")
        << u"uu_kearsipan_digital"_s << std::optional<QString>(u"explanation_header"_s)
        << QStringLiteral(R"(
focusHeader focus_header ->explanation_header
explanationHeader explanation_header
explanationUmum explanation_umum
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal 1
explanationPasalItem explanation_Pasal 2
explanationPasalItem explanation_Pasal 3
explanationPasalItem explanation_Pasal 4
explanationPasalItem explanation_Pasal 6
explanationPasalItem explanation_Pasal 7
)");
    QTest::newRow("perpres, explanation focus")
        << u"perpres_perubahan_arsip"_s << std::optional<QString>(u"explanation_header"_s)
        << QStringLiteral(R"(
focusHeader focus_header ->explanation_header
explanationHeader explanation_header
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal I
explanationPasalItem explanation_Pasal II
)");
    QTest::newRow("perda, explanation focus")
        << u"perda_retribusi_sampah"_s << std::optional<QString>(u"explanation_header"_s)
        << QStringLiteral(R"(
focusHeader focus_header ->explanation_header
explanationHeader explanation_header
explanationUmum explanation_umum
explanationPasalTitle explanation_pasal_title
explanationPasalItem explanation_Pasal 1
explanationPasalItem explanation_Pasal 2
explanationPasalItem explanation_Pasal 3
)");
}

// Builds the rows for a data row, compares their description, then checks the key API on every
// row. The nested loop compares each pair of rows, so its cost grows with the square of the row
// count.
void TestViewerRows::fixtureRows() {
    QFETCH(QString, fixture);
    QFETCH(std::optional<QString>, focus);
    QFETCH(QString, expected);
    const Law law = loadFixture(fixture);
    const QList<ViewerRowItem> rows = buildFlatItems(law, focus, 14);
    QCOMPARE(describe(rows), expected.trimmed());
    // A row knows its key without making it, and two rows share a key exactly when their keys
    // read the same.
    for (const ViewerRowItem& row : rows) {
        const QString key = row.key();
        // hasKey must accept the exact key and reject it with a character added at either end or
        // one removed, so matching is by full equality, not by prefix or suffix.
        QVERIFY2(row.hasKey(key), qPrintable(key));
        QVERIFY2(!row.hasKey(key + u'x'), qPrintable(key));
        QVERIFY2(!row.hasKey(u'x' + key), qPrintable(key));
        // The isEmpty guard is needed because QString::chopped(1) on an empty string is undefined.
        QVERIFY2(key.isEmpty() || !row.hasKey(key.chopped(1)), qPrintable(key));
        for (const ViewerRowItem& other : rows)
            QCOMPARE(row.sameKey(other), key == other.key());
    }
}

// The trees here are built by hand with node() and lawOf(), so each rule is checked apart from the
// fixtures. In "sub indents", s11 sits at 0 + 24 + 8 = 32 because its parent SUB "1." is at 0 and
// its label box is raised to 24. s3 repeats "a." under the same AYAT and gets R. s2 does not, even
// though s0 also reads "a.". In "continuation rows", ay2's empty text gives no row, while p's
// continuation comes after every descendant row.
void TestViewerRows::treeRules_data() {
    QTest::addColumn<QList<LawNode>>("tree");
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::addColumn<QString>("expected");

    // No fixed-section texts, explanations or closing data: the title row, then the nodes.
    QTest::newRow("bare regulation") << QList<LawNode>{node(u"p1"_s, u"PASAL"_s, u"1"_s)} << none
                                     << u"title top_title\nnode p1"_s;
    // A split article: the second part repeats the label; after another article it does not.
    QTest::newRow("split article")
        << QList<LawNode>{node(u"a"_s, u"PASAL"_s, u"5"_s), node(u"b"_s, u"PASAL"_s, u"5"_s),
                          node(u"c"_s, u"PASAL"_s, u"6"_s), node(u"d"_s, u"PASAL"_s, u"5"_s)}
        << none << u"title top_title\nnode a\nnode b R\nnode c\nnode d"_s;
    // The same AYAT number under two articles is not a repetition; under one parent it is.
    QTest::newRow("ayat numbers by parent")
        << QList<LawNode>{node(u"p1"_s, u"PASAL"_s, u"1"_s,
                               {node(u"p1a1"_s, u"AYAT"_s, u"(1)"_s),
                                node(u"p1a1b"_s, u"AYAT"_s, u"(1)"_s)}),
                          node(u"p2"_s, u"PASAL"_s, u"2"_s, {node(u"p2a1"_s, u"AYAT"_s, u"(1)"_s)})}
        << none
        << u"title top_title\nnode p1\nnode p1a1 @8\nnode p1a1b @8 R\nnode p2\nnode p2a1 @8"_s;
    // SUB indents: 0 under a PASAL, right of the parent's label under an AYAT or a SUB, 20
    // under any other type; the SUB label tracker is separate from the AYAT one.
    QTest::newRow("sub indents")
        << QList<LawNode>{node(
               u"bab"_s, u"BAB"_s, u"I"_s,
               {node(u"s0"_s, u"SUB"_s, u"a."_s),
                node(
                    u"p"_s, u"PASAL"_s, u"1"_s,
                    {node(u"s1"_s, u"SUB"_s, u"1."_s, {node(u"s11"_s, u"SUB"_s, u"a."_s)}),
                     node(u"ay"_s, u"AYAT"_s, u"(1)"_s,
                          {node(u"s2"_s, u"SUB"_s, u"a."_s), node(u"s3"_s, u"SUB"_s, u"a."_s)})})})}
        << none
        << u"title top_title\nnode bab\nnode s0 @20\nnode p\nnode s1\nnode s11 @32\nnode ay @8\n"
           u"node s2 @43.3\nnode s3 @43.3 R"_s;
    // A continuation row follows the rows of all descendants; an empty text gives none.
    QTest::newRow("continuation rows")
        << QList<LawNode>{node(u"p"_s, u"PASAL"_s, u"1"_s,
                               {node(u"ay"_s, u"AYAT"_s, u"(1)"_s,
                                     {node(u"s"_s, u"SUB"_s, u"a."_s)}, u"lanjutan"_s),
                                node(u"ay2"_s, u"AYAT"_s, u"(2)"_s, {}, u""_s)},
                               u"penutup pasal"_s)}
        << none
        << u"title top_title\nnode p\nnode ay @8\nnode s @43.3\nnodeContinuation ay_continuation "
           u"@8\nnode ay2 @8\nnodeContinuation p_continuation"_s;
    // Node focus on a BAB: its ancestors, itself and its subtree; no siblings, no closing.
    const QList<LawNode> books{
        node(
            u"buku1"_s, u"BUKU"_s, u"KESATU"_s,
            {node(u"bab1"_s, u"BAB"_s, u"I"_s, {node(u"p1"_s, u"PASAL"_s, u"1"_s, {}, u"akhir"_s)}),
             node(u"bab2"_s, u"BAB"_s, u"II"_s, {node(u"p2"_s, u"PASAL"_s, u"2"_s)})}),
        node(u"buku2"_s, u"BUKU"_s, u"KEDUA"_s)};
    // The banner takes the title row's place. buku1 appears as an ancestor, and bab1's child p1
    // brings its continuation row. The sibling bab2 and the other book buku2 are omitted. The same
    // books tree is reused by the two rows that follow.
    QTest::newRow("focus on a BAB")
        << books << std::optional<QString>(u"bab1"_s)
        << u"focusHeader focus_header ->bab1\nnode buku1\nnode bab1\nnode p1\nnodeContinuation "
           u"p1_continuation"_s;
    // An empty focus id is a node id like any other here (the screen treats it as none).
    QTest::newRow("focus on an empty id")
        << books << std::optional<QString>(u""_s) << u"focusHeader focus_header ->none"_s;
    // Focus ids are compared exactly.
    QTest::newRow("focus id case")
        << books << std::optional<QString>(u"BAB1"_s) << u"focusHeader focus_header ->none"_s;
}

// The Law from lawOf is a temporary that lives until the end of the full expression. describe()
// reads the rows' node pointers before it is destroyed.
void TestViewerRows::treeRules() {
    QFETCH(QList<LawNode>, tree);
    QFETCH(std::optional<QString>, focus);
    QFETCH(QString, expected);
    QCOMPARE(describe(buildFlatItems(lawOf(tree), focus, 14)), expected);
}

// A regulation whose only extra field is jppp gets a metadata row and nothing else. Empty preamble
// texts add no rows.
void TestViewerRows::metadataWithJpppOnly() {
    Law law = lawOf({});
    law.jppp = u"PRESIDEN REPUBLIK INDONESIA,"_s;
    QCOMPARE(describe(buildFlatItems(law, none, 14)), u"title top_title\nmetadata metadata"_s);
}

void TestViewerRows::footerOnlyWithoutExplanations() {
    // A supplement gazette without explanation texts: the footer stands alone.
    Law law = lawOf({});
    // With only these two fields set, the expected rows are closing then footer, with no
    // explanationHeader before the footer.
    law.jenisTambahanPengumuman = u"Tambahan Lembaran Negara"_s;
    law.nama1 = u"NAMA"_s;
    QCOMPARE(describe(buildFlatItems(law, none, 14)),
             u"title top_title\nclosing closing_section\nexplanationFooter explanation_footer"_s);
}

// The footer is expected for plain Undang-Undang and missing for both the lower-case and the
// mixed-case spellings, so whatever decides it does not depend on letter case.
void TestViewerRows::constitutionHasNoFooter_data() {
    QTest::addColumn<QString>("jenis");
    QTest::addColumn<bool>("footer");
    QTest::newRow("undang-undang") << u"Undang-Undang"_s << true;
    QTest::newRow("lower case") << u"undang-undang dasar konstitusi"_s << false;
    QTest::newRow("mixed case") << u"KonStiTusi"_s << false;
}

// penjelasanUmum is set in every row so that explanationUmum is always present. Only the footer
// line is expected to differ between rows.
void TestViewerRows::constitutionHasNoFooter() {
    QFETCH(QString, jenis);
    QFETCH(bool, footer);
    Law law = lawOf({});
    law.jenisPeraturan = jenis;
    law.jenisTambahanPengumuman = u"Tambahan Lembaran Negara"_s;
    law.penjelasanUmum = u"<p>umum</p>"_s;
    const QString rows = describe(buildFlatItems(law, none, 14));
    QCOMPARE(rows.contains(u"explanationFooter"_s), footer);
    QVERIFY(rows.contains(u"explanationUmum explanation_umum"_s));
}

// Both explanation sources are emptied, so explanation focus has nothing to list but the banner. A
// supplement gazette still adds no footer in this mode.
void TestViewerRows::explanationFocusWithoutExplanations() {
    // Only the banner, and no footer in this mode even with a supplement gazette.
    Law law = loadFixture(u"perpres_perubahan_arsip"_s);
    law.penjelasanPasal = {};
    law.penjelasanUmum.clear();
    law.jenisTambahanPengumuman = u"Tambahan Lembaran Negara"_s;
    QCOMPARE(describe(buildFlatItems(law, u"explanation_header"_s, 14)),
             u"focusHeader focus_header ->explanation_header"_s);
}

// The banner points at a node made for explanation focus: fixed id, type and number, the
// regulation's short title, and no content, parent, children or continuation.
void TestViewerRows::explanationFocusNode() {
    const Law law = loadFixture(u"perpres_perubahan_arsip"_s);
    const QList<ViewerRowItem> rows = buildFlatItems(law, u"explanation_header"_s, 14);
    const LawNode* banner = rows.first().node();
    QVERIFY(banner);
    QCOMPARE(banner->id, u"explanation_header"_s);
    QCOMPARE(banner->type, u"EXPLANATION"_s);
    QCOMPARE(banner->number, u"PENJELASAN"_s);
    QCOMPARE(banner->title, law.shortTitle);
    QVERIFY(banner->content.isEmpty() && banner->explanation.isEmpty());
    QVERIFY(!banner->parentId && banner->children.isEmpty() && !banner->continuationContent);
    // An article explanation row carries its entry.
    const ExplanationEntry* entry = rows.last().explanationEntry();
    QVERIFY(entry);
    QCOMPARE(entry->key(), u"Pasal II"_s);
    QCOMPARE(entry->html().toString(), law.penjelasanPasal.value(u"Pasal II"_s));
}

void TestViewerRows::duplicateIdsFocusTheFirst() {
    // Two nodes share an id: the first in reading order is focused; the second is shown only
    // because it lies inside the collected set (its id is collected).
    LawNode first = node(u"dup"_s, u"PASAL"_s, u"1"_s, {node(u"x"_s, u"AYAT"_s, u"(1)"_s)});
    LawNode second = node(u"dup"_s, u"PASAL"_s, u"2"_s);
    // The rows point into the regulation: it lives as long as they are read.
    const Law law = lawOf({first, node(u"o"_s, u"PASAL"_s, u"3"_s), second});
    const QList<ViewerRowItem> rows = buildFlatItems(law, u"dup"_s, 14);
    // o is not collected, while second appears because it shares the focused id, and x appears as
    // first's child.
    QCOMPARE(describe(rows), u"focusHeader focus_header ->dup\nnode dup\nnode x @8\nnode dup"_s);
    // The banner's node is the first "dup" in reading order, which has number 1, not the later one
    // with number 2.
    QCOMPARE(rows.first().node()->number, u"1"_s);
}

// The expected widths fit 0.65 × fontSize per character, raised to 24 and held at 100. For
// example, "(1)" at 14 gives 3 × 9.1 = 27.3, "1" gives 9.1 raised to 24, eleven characters give
// 100.1 held at 100, and "(1)" at 20 gives 39.
void TestViewerRows::labelWidths_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("width");
    QTest::newRow("(1) at 14") << u"(1)"_s << 14.0 << 27.3;
    QTest::newRow("1 at 14, raised to 24") << u"1"_s << 14.0 << 24.0;
    QTest::newRow("nine characters") << u"(1234567)"_s << 14.0 << 81.9;
    QTest::newRow("eleven characters, held at 100") << u"12345678901"_s << 14.0 << 100.0;
    QTest::newRow("(1) at 20") << u"(1)"_s << 20.0 << 39.0;
}

// Checks the width function, then the same width as used in a built row's indent. The last row is
// the SUB, so for "(1)" at 14 the expected indent is 8 + 27.3 + 8 = 43.3. qFuzzyCompare works here
// because neither value is zero.
void TestViewerRows::labelWidths() {
    QFETCH(QString, number);
    QFETCH(double, fontSize);
    QFETCH(double, width);
    QVERIFY(qFuzzyCompare(viewerLabelBoxWidth(number, fontSize), width));
    // A SUB under an AYAT with that number stands right of the label box and its 8 of space.
    const QList<LawNode> tree{
        node(u"p"_s, u"PASAL"_s, u"1"_s,
             {node(u"a"_s, u"AYAT"_s, number, {node(u"s"_s, u"SUB"_s, u"a."_s)})})};
    const Law law = lawOf(tree);
    // The font size comes from the data row, so the indent scales with the label width at that
    // size.
    const QList<ViewerRowItem> rows = buildFlatItems(law, none, fontSize);
    QVERIFY(qFuzzyCompare(rows.last().indent, 8 + width + 8));
}

// The generated regulation nests 20000 items in one chain, deep enough to test that walking it
// does not recurse.
void TestViewerRows::veryDeepTree() {
    // A chain of 20000 nested items is walked without recursion.
    const Law law = Law::fromJson(fixture_gen::deepFlatRegulation(20000));
    const QList<ViewerRowItem> rows = buildFlatItems(law, none, 14);
    const auto nodeRows = std::count_if(rows.begin(), rows.end(), [](const ViewerRowItem& r) {
        return r.type == ViewerRowType::node;
    });
    // Exactly one node row per item, so the chain yields no extra node rows.
    QCOMPARE(nodeRows, 20000);
    // Focus on the deepest node collects the whole chain above it.
    const QList<ViewerRowItem> focused = buildFlatItems(law, u"n19999"_s, 14);
    QCOMPARE(focused.size(), 1 + 20000);
}

// The qualified name differs from the bare value name used in describe(). The integer values of
// node and focusHeader are pinned, so reordering the enum fails this test.
void TestViewerRows::typeNames() {
    QCOMPARE(viewerRowTypeName(ViewerRowType::title), u"ViewerRowType.title"_s);
    QCOMPARE(viewerRowTypeName(ViewerRowType::focusHeader), u"ViewerRowType.focusHeader"_s);
    QCOMPARE(int(ViewerRowType::focusHeader), 14);
    QCOMPARE(int(ViewerRowType::node), 6);
}

// QTEST_MAIN supplies main(). The .moc include that follows is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestViewerRows)
#include "tst_viewer_rows.moc"
