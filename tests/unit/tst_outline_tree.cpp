// The outline of the viewer's drawer: which entries a regulation gives, their searchable texts,
// the filter and the expansion, the closing-section match and the label styles.
#include "models/law.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/outline/outline_tree.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QHash>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a LawNode with only id, type, number, title, content and children set; the children list
// is moved in, and every other field, such as explanation and continuationContent, keeps its
// default unless a test assigns it afterwards.
LawNode node(const QString& id, const QString& type, const QString& number,
             const QString& title = {}, const QString& content = {}, QList<LawNode> children = {}) {
    LawNode n;
    n.id = id;
    n.type = type;
    n.number = number;
    n.title = title;
    n.content = content;
    n.children = std::move(children);
    return n;
}

// Reads the named JSON file from the fixtures' regulations folder and parses it with
// Law::fromJsonText, which takes a std::string, so the text is converted first.
Law fixture(const QString& name) {
    return Law::fromJsonText(test_support::readFixture(u"regulations/"_s + name).toStdString());
}

// A small regulation with every structural level, a split article, paragraphs and items, markup,
// an empty chapter title and a top-level paragraph (which the outline leaves out).
QList<LawNode> sampleTree() {
    // Shape: buku1 holds bab1 (Pasal 1 with a SUB item, Pasal 2 with two AYAT) and bab2 (Bagian,
    // Paragraf with p10, p10b and p11, then Pasal 20 directly under the chapter); the root ayat9
    // and the p99 below it are expected to give no entries.
    return {
        node(
            u"buku1"_s, u"BUKU"_s, u"Buku Kesatu"_s, u"Umum"_s, {},
            {
                node(u"bab1"_s, u"BAB"_s, u"BAB I"_s, {}, {},
                     {
                         node(u"p1"_s, u"PASAL"_s, u"Pasal 1"_s, {},
                              u"<p>Dalam Undang-Undang ini yang dimaksud dengan:</p>"_s,
                              {node(u"p1s1"_s, u"SUB"_s, u"1."_s, {},
                                    u"Arsip Digital adalah rekaman kegiatan."_s)}),
                         node(u"p2"_s, u"PASAL"_s, u"Pasal 2"_s, {},
                              u"Asas <strong>keamanan</strong> informasi."_s,
                              {
                                  node(u"p2a1"_s, u"AYAT"_s, u"(1)"_s, {},
                                       u"Pencipta wajib menyusun jadwal retensi."_s),
                                  node(u"p2a2"_s, u"AYAT"_s, u"(2)"_s, {},
                                       u"Pemusnahan dilakukan secara berkala."_s),
                              }),
                     }),
                node(u"bab2"_s, u"BAB"_s, u"BAB II"_s, u"PENGELOLAAN"_s, {},
                     {
                         node(u"bag1"_s, u"BAGIAN"_s, u"Bagian Kesatu"_s, u"Umum"_s, {},
                              {node(u"par1"_s, u"PARAGRAF"_s, u"Paragraf 1"_s, u"Penyimpanan"_s, {},
                                    {
                                        node(u"p10"_s, u"PASAL"_s, u"Pasal 10"_s, {},
                                             u"Penyimpanan dilakukan di pusat data."_s),
                                        node(u"p10b"_s, u"PASAL"_s, u"Pasal 10"_s, {},
                                             u"(lanjutan) dengan cadangan."_s),
                                        node(u"p11"_s, u"PASAL"_s, u"Pasal 11"_s, {},
                                             u"Akses dibatasi."_s),
                                    })}),
                         node(u"p20"_s, u"PASAL"_s, u"Pasal 20"_s, {}, u"Ketentuan lain."_s),
                     }),
            }),
        node(u"ayat9"_s, u"AYAT"_s, u"(9)"_s, {}, u"ekstra"_s,
             {node(u"p99"_s, u"PASAL"_s, u"Pasal 99"_s, {}, u"ekstra"_s)}),
    };
}

// Every entry, one a line, indented two spaces a level: the label and the node type.
QStringList entryLines(const OutlineTree& tree) {
    // Entries come out in tree order; for example, depth 2 with label "Pasal 1" and type PASAL
    // gives four spaces then "Pasal 1 (PASAL)".
    QStringList lines;
    for (const OutlineTreeNode& e : tree.entries())
        lines << QString(e.depth * 2, u' ') + e.label + u" ("_s + e.nodeType + u')';
    return lines;
}

// The visible entries by node id, "+" after the expanded ones.
QString visibleState(const OutlineTree& tree) {
    // Hidden entries are skipped even when expanded, so an entry's open state only shows up while
    // it is visible.
    QStringList parts;
    for (const OutlineTreeNode& e : tree.entries()) {
        if (e.visible)
            parts << e.nodeId + (e.expanded ? u"+"_s : QString());
    }
    return parts.join(u' ');
}

// Linear scan that returns the first entry carrying the id; qFatal ends the whole process, so a
// step naming an id with no entry stops every test, not just the current row.
int entryOf(const OutlineTree& tree, const QString& nodeId) {
    for (int i = 0; i < tree.size(); ++i) {
        if (tree.entry(i).nodeId == nodeId)
            return i;
    }
    qFatal("no entry %s", qPrintable(nodeId));
    return -1;
}

// Runs "|"-separated steps: "filter:<text>", "clear", "expand", "collapse", "toggle:<node id>".
void run(OutlineTree& tree, const QString& steps) {
    // Empty pieces are skipped, so an empty step string leaves the freshly built tree untouched.
    // "filter:" and "toggle:" are both 7 characters, so mid(7) is the argument; "filter: " passes
    // a single space as the query.
    for (const QString& step : steps.split(u'|', Qt::SkipEmptyParts)) {
        if (step.startsWith(u"filter:"_s))
            tree.filter(step.mid(7));
        else if (step == u"clear"_s)
            tree.filter(QString());
        else if (step == u"expand"_s)
            tree.expandAll(true);
        else if (step == u"collapse"_s)
            tree.expandAll(false);
        else if (step.startsWith(u"toggle:"_s)) {
            // Flips the entry's current flag through setExpanded; the lookup ignores visibility,
            // so an entry hidden by a filter can still be toggled.
            const int i = entryOf(tree, step.mid(7));
            tree.setExpanded(i, !tree.entry(i).expanded);
        } else
            qFatal("unknown step %s", qPrintable(step));
    }
}

// Iterative pre-order walk: children are pushed in reverse so they pop in their own order. The
// hash holds pointers into roots, so roots must outlive it; each test keeps its list alive while
// the hash is used.
QHash<QString, const LawNode*> nodesById(const QList<LawNode>& roots) {
    QHash<QString, const LawNode*> byId;
    std::vector<const LawNode*> stack;
    for (auto it = roots.crbegin(); it != roots.crend(); ++it)
        stack.push_back(&*it);
    while (!stack.empty()) {
        const LawNode* n = stack.back();
        stack.pop_back();
        // With duplicate ids, the first node reached in pre-order is kept and later ones are
        // ignored.
        if (!byId.contains(n->id))
            byId.insert(n->id, n);
        for (auto it = n->children.crbegin(); it != n->children.crend(); ++it)
            stack.push_back(&*it);
    }
    return byId;
}

// A regulation with texts whose lower-casing is not one code unit for one: a dotted capital I
// (two code units in lower case), characters outside the basic plane, Greek capitals.
QList<LawNode> unicodeTree() {
    // Used with queries in filterMatchesTheDirectForm, so the tree's matching is checked against
    // QString::toLower of whole texts whose lower-cased length differs from the original.
    return {
        node(u"b1"_s, u"BAB"_s, u"BAB I"_s, u"İSTİMEWA"_s, {},
             {
                 node(u"a1"_s, u"PASAL"_s, u"Pasal 1"_s, {}, u"Ωμέγα ΣΟΦΊΑ 𐐀𐐁 İzmir"_s,
                      {node(u"a1x"_s, u"AYAT"_s, u"(1)"_s, {}, u"STRASSE ẞ 𝔄"_s)}),
                 node(u"a2"_s, u"PASAL"_s, u"Pasal 2"_s, {}, u"İİİ dan iii"_s),
             }),
        node(u"b2"_s, u"BAB"_s, u"BAB II"_s, u"Ünïcödé"_s, {},
             {node(u"a3"_s, u"PASAL"_s, u"Pasal 3"_s, {}, u"𐐨𐐩 kecil"_s)}),
    };
}

// Maps a field name to a pointer to that QString member of Law, so lawWith can set one field
// chosen by a data row; the table is built once, on first call. Only the names listed here may be
// passed.
const QHash<QString, QString Law::*>& textFields() {
    static const QHash<QString, QString Law::*> fields = {
        {u"penutup1"_s, &Law::penutup1},
        {u"jabatan1"_s, &Law::jabatan1},
        {u"nama1"_s, &Law::nama1},
        {u"ditetapkanDi"_s, &Law::ditetapkanDi},
        {u"tanggalDitetapkan"_s, &Law::tanggalDitetapkan},
        {u"jabatan2"_s, &Law::jabatan2},
        {u"nama2"_s, &Law::nama2},
        {u"diundangkanDi"_s, &Law::diundangkanDi},
        {u"tanggalBerlaku"_s, &Law::tanggalBerlaku},
        {u"pengumuman"_s, &Law::pengumuman},
        {u"nomorPengumuman"_s, &Law::nomorPengumuman},
        {u"tahunPengumuman"_s, &Law::tahunPengumuman},
        {u"jenisTambahanPengumuman"_s, &Law::jenisTambahanPengumuman},
        {u"nomorTambahanPengumuman"_s, &Law::nomorTambahanPengumuman},
        {u"title"_s, &Law::title},
        {u"shortTitle"_s, &Law::shortTitle},
    };
    return fields;
}

// A law with one closing value: a text field by name, or "signatory" (JSON of one element of
// the additional signatories).
Law lawWith(const QString& field, const QString& value) {
    // An empty field name returns a default Law with no closing data at all.
    Law law;
    if (field == u"signatory"_s) {
        // The parse error is not checked: the parsed value is wrapped in an AdditionalSignatory
        // and appended whatever it is, so "null" still adds one element, which the
        // hasClosingSection rows rely on.
        json_text::ParseError ec;
        law.penandatanganTambahan.append(AdditionalSignatory(json_text::parse(value, ec)));
    } else if (!field.isEmpty()) {
        // Writes the value through the member pointer looked up by name.
        law.*textFields().value(field) = value;
    }
    return law;
}

} // namespace

// Each slot ending in _data fills a table with QTest::newRow, and the slot of the same name
// without the suffix runs once per row, reading its columns with QFETCH.
class TestOutlineTree : public QObject {
    Q_OBJECT
private slots:
    void fixtureOutlines_data();
    void fixtureOutlines();
    void sampleOutline();
    void searchableContent_data();
    void searchableContent();
    void searchTextsEqualTheNodesTexts_data();
    void searchTextsEqualTheNodesTexts();
    void filterAndExpansion_data();
    void filterAndExpansion();
    void filterMatchesTheDirectForm_data();
    void filterMatchesTheDirectForm();
    void displayedEntries_data();
    void displayedEntries();
    void arrows_data();
    void arrows();
    void deepTree();
    void closingSectionMatch_data();
    void closingSectionMatch();
    void hasClosingSection_data();
    void hasClosingSection();
    void hasExplanation();
    void labelStyle_data();
    void labelStyle();
};

// ---- building ----

void TestOutlineTree::fixtureOutlines_data() {
    // The expected lines use entryLines' format: indentation by depth, the label, then the node
    // type in parentheses.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    // In these fixtures the labels read "I - KETENTUAN UMUM" and "1", so the label is the node's
    // number, followed by " - " and the title when there is one; 5 and 5A are both listed because
    // their numbers differ.
    QTest::newRow("chapters, parts, paragraphs") << u"uu_kearsipan_digital.json"_s
                                                 << QStringList{
                                                        u"I - KETENTUAN UMUM (BAB)"_s,
                                                        u"  1 (PASAL)"_s,
                                                        u"II - ASAS DAN RUANG LINGKUP (BAB)"_s,
                                                        u"  2 (PASAL)"_s,
                                                        u"  3 (PASAL)"_s,
                                                        u"III - PENGELOLAAN ARSIP DIGITAL (BAB)"_s,
                                                        u"  Bagian Kesatu - Umum (BAGIAN)"_s,
                                                        u"    4 (PASAL)"_s,
                                                        u"  Bagian Kedua - Pemeliharaan dan "
                                                        u"Penyusutan (BAGIAN)"_s,
                                                        u"    Paragraf 1 - Penyusutan (PARAGRAF)"_s,
                                                        u"      5 (PASAL)"_s,
                                                        u"      5A (PASAL)"_s,
                                                        u"IV - KETENTUAN PENUTUP (BAB)"_s,
                                                        u"  6 (PASAL)"_s,
                                                        u"  7 (PASAL)"_s,
                                                    };
    // The articles that the amendment's items carry are under items, so they are not listed.
    QTest::newRow("amendment articles")
        << u"perpres_perubahan_arsip.json"_s << QStringList{u"I (PASAL)"_s, u"II (PASAL)"_s};
    // The tree built from the flat list, in the nodes' order.
    QTest::newRow("from the flat list") << u"pp_upah_minimum_flat.json"_s
                                        << QStringList{
                                               u"I - KETENTUAN UMUM (BAB)"_s,
                                               u"  1 (PASAL)"_s,
                                               u"II - PENETAPAN UPAH MINIMUM (BAB)"_s,
                                               u"  2 (PASAL)"_s,
                                               u"  3 (PASAL)"_s,
                                               u"  4 (PASAL)"_s,
                                               u"  5 (PASAL)"_s,
                                           };
}

// Checks the built outline against the expected lines, then the initial state: every entry visible
// and none expanded.
void TestOutlineTree::fixtureOutlines() {
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    const Law law = fixture(file);
    const OutlineTree tree(law.nodesTree);
    QCOMPARE(entryLines(tree), lines);
    for (const OutlineTreeNode& e : tree.entries()) {
        QVERIFY(e.visible);
        QVERIFY(!e.expanded);
    }
    // With nothing expanded, only root entries are displayed, so the displayed count equals the
    // number of roots.
    QCOMPARE(tree.displayedEntries().size(), tree.roots().size());
}

// The sample tree is checked for which nodes become entries, their labels and depths, and the
// index links between entries.
void TestOutlineTree::sampleOutline() {
    const OutlineTree tree(sampleTree());
    // The split Pasal 10 is listed once; the chapter without a title shows its number alone; the
    // top-level paragraph and the article below it are left out.
    QCOMPARE(entryLines(tree), (QStringList{
                                   u"Buku Kesatu - Umum (BUKU)"_s,
                                   u"  BAB I (BAB)"_s,
                                   u"    Pasal 1 (PASAL)"_s,
                                   u"    Pasal 2 (PASAL)"_s,
                                   u"  BAB II - PENGELOLAAN (BAB)"_s,
                                   u"    Bagian Kesatu - Umum (BAGIAN)"_s,
                                   u"      Paragraf 1 - Penyimpanan (PARAGRAF)"_s,
                                   u"        Pasal 10 (PASAL)"_s,
                                   u"        Pasal 11 (PASAL)"_s,
                                   u"    Pasal 20 (PASAL)"_s,
                               }));
    // parent holds an entry index, not a node id; Pasal 10's entry points at the Paragraf 1 entry.
    QCOMPARE(tree.entry(entryOf(tree, u"p10"_s)).parent, entryOf(tree, u"par1"_s));
    // ayat9 gives no entry, so the only root is buku1 at index 0.
    QCOMPARE(tree.roots(), std::vector<int>{0});
    // Entries are in pre-order: bab1 is 1, its articles are 2 and 3, so bab2 comes at 4.
    QCOMPARE(tree.entry(0).children, (std::vector<int>{1, 4}));
    // subtreeEnd is one past an entry's last descendant, so a subtree is the range [i,
    // subtreeEnd): buku1 covers 0 to 9, giving 10, and bab1 covers 1 to 3, giving 4.
    QCOMPARE(tree.entry(0).subtreeEnd, 10);
    QCOMPARE(tree.entry(1).subtreeEnd, 4);

    // The last article number is tracked across the whole walk: a PASAL repeating the number of
    // the article before it, even in another chapter, is left out; one after another number is
    // listed again.
    const OutlineTree repeated({
        node(u"a"_s, u"BAB"_s, u"BAB I"_s, {}, {}, {node(u"x5"_s, u"PASAL"_s, u"5"_s)}),
        node(u"b"_s, u"BAB"_s, u"BAB II"_s, {}, {},
             {node(u"y5"_s, u"PASAL"_s, u"5"_s), node(u"y6"_s, u"PASAL"_s, u"6"_s),
              node(u"z5"_s, u"PASAL"_s, u"5"_s)}),
    });
    // Trace: x5 is listed (no number seen yet); y5 repeats the last number 5 and is dropped though
    // in another chapter; y6 is listed; z5 follows 6, so it is listed again.
    QCOMPARE(visibleState(repeated), u"a x5 b y6 z5"_s);
}

// The expected strings pin down the layout: number, title, content and explanation, each followed
// by one space, then the continuation plus a space when present, then each child's whole text plus
// a space.
void TestOutlineTree::searchableContent_data() {
    QTest::addColumn<LawNode>("input");
    QTest::addColumn<QString>("text");

    LawNode bare = node(u"p"_s, u"PASAL"_s, u"5"_s);
    // With every text field empty, "5" is followed by four spaces, one for each of the four parts.
    QTest::newRow("empty fields") << bare << u"5    "_s;

    LawNode full = node(u"p"_s, u"PASAL"_s, u"5"_s, u"Judul"_s, u"<p>isi</p>"_s);
    full.explanation = u"Cukup jelas."_s;
    QTest::newRow("every field") << full << u"5 Judul <p>isi</p> Cukup jelas. "_s;

    LawNode continued = full;
    continued.continuationContent = u"<p>lanjutan</p>"_s;
    QTest::newRow("continuation") << continued
                                  << u"5 Judul <p>isi</p> Cukup jelas. <p>lanjutan</p> "_s;

    LawNode emptyContinuation = bare;
    emptyContinuation.continuationContent = QString();
    // Setting the continuation, even to an empty string, counts as present and adds a fifth space.
    QTest::newRow("empty continuation is present") << emptyContinuation << u"5     "_s;

    // Each child's text is followed by " ", at every depth.
    LawNode nested = node(u"p"_s, u"PASAL"_s, u"5"_s, {}, u"<p>a</p>"_s,
                          {node(u"a1"_s, u"AYAT"_s, u"(1)"_s, {}, u"x"_s,
                                {node(u"s"_s, u"SUB"_s, u"a."_s, {}, u"y"_s)}),
                           node(u"a2"_s, u"AYAT"_s, u"(2)"_s, {}, u"z"_s)});
    // Trace: the SUB's own text is "a.  y  "; the AYAT (1) gives "(1)  x  " plus that and a space;
    // in the article each AYAT's text is followed by one more space, hence four spaces after "y".
    nested.explanation = u"e"_s;
    QTest::newRow("nested") << nested << u"5  <p>a</p> e (1)  x  a.  y    (2)  z   "_s;
}

// Compared exactly, whitespace included, so a change in the separators shows up here.
void TestOutlineTree::searchableContent() {
    QFETCH(LawNode, input);
    QFETCH(QString, text);
    QCOMPARE(getSearchableContent(input), text);
}

void TestOutlineTree::searchTextsEqualTheNodesTexts_data() {
    QTest::addColumn<QList<LawNode>>("roots");
    QTest::newRow("sample") << sampleTree();
    QTest::newRow("unicode") << unicodeTree();
    for (const char* file :
         {"uu_kearsipan_digital.json", "perpres_perubahan_arsip.json", "pp_upah_minimum_flat.json"})
        QTest::newRow(file) << fixture(QString::fromLatin1(file)).nodesTree;
    QTest::newRow("large generated") << Law::fromJson(fixture_gen::largeRegulation()).nodesTree;
}

// The tree stores lower-cased labels and searchable texts per entry; each must equal toLower of
// the label and of the node's searchable text, found by the entry's node id. The split Pasal 10
// entry carries p10's text only, which the "(lanjutan)" filter row depends on.
void TestOutlineTree::searchTextsEqualTheNodesTexts() {
    QFETCH(QList<LawNode>, roots);
    const OutlineTree tree(roots);
    const auto byId = nodesById(roots);
    QVERIFY(tree.size() > 0);
    for (int i = 0; i < tree.size(); ++i) {
        const OutlineTreeNode& e = tree.entry(i);
        // labelLower is compared through toString, so it returns something other than a QString.
        QCOMPARE(tree.labelLower(i).toString(), e.label.toLower());
        const QString expected = getSearchableContent(*byId.value(e.nodeId)).toLower();
        // Failing with the node id alone keeps the message short instead of printing two long
        // texts.
        if (tree.searchTextLower(i) != expected)
            QFAIL(qPrintable(u"searchable text of "_s + e.nodeId));
    }
}

// ---- the filter ----

void TestOutlineTree::filterAndExpansion_data() {
    // steps are run on a fresh sample tree; state lists the visible entries afterwards, "+"
    // marking the expanded ones.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("state");

    // Right after building, every entry is visible and none is expanded.
    QTest::newRow("initially folded") << u""_s << u"buku1 bab1 p1 p2 bab2 bag1 par1 p10 p11 p20"_s;
    // Found in a paragraph: its article is shown and the path to it opened.
    QTest::newRow("text of a paragraph") << u"filter:jadwal retensi"_s << u"buku1+ bab1+ p2"_s;
    // Markup is searched as raw text, so "<strong>" in Pasal 2's content matches.
    QTest::newRow("markup") << u"filter:<strong>"_s << u"buku1+ bab1+ p2"_s;
    // The query is lower-cased too, so upper- and mixed-case queries find the same entries.
    QTest::newRow("case of the query") << u"filter:JADWAL Retensi"_s << u"buku1+ bab1+ p2"_s;
    // Contained text, not words: Pasal 1 and the articles 10 and 11; the containers match by
    // their own texts too.
    QTest::newRow("pasal 1") << u"filter:pasal 1"_s
                             << u"buku1+ bab1+ p1 bab2+ bag1+ par1+ p10 p11"_s;
    // "penyimpanan" matches par1's own label and p10's content; par1 is opened because a child is
    // visible, while p11 does not match and is hidden.
    QTest::newRow("label of a paragraph")
        << u"filter:penyimpanan"_s << u"buku1+ bab2+ bag1+ par1+ p10"_s;
    // " - " is only in the labels.
    QTest::newRow("label only") << u"filter:kesatu - umum"_s << u"buku1+ bab2+ bag1"_s;
    // The second part of a split article has no entry of its own: its text is found through the
    // containers above it.
    QTest::newRow("second part of a split article")
        << u"filter:(lanjutan)"_s << u"buku1+ bab2+ bag1+ par1"_s;
    // ayat9 and p99 have no entries, so their text "ekstra" makes nothing visible.
    QTest::newRow("outside the outline") << u"filter:ekstra"_s << u""_s;
    QTest::newRow("no match") << u"filter:kuantum"_s << u""_s;
    // Every searchable text contains spaces, so all entries are visible; only those with entry
    // children are opened, and p1 and p2 stay folded because their AYAT and SUB children are not
    // entries.
    QTest::newRow("a space") << u"filter: "_s
                             << u"buku1+ bab1+ p1 p2 bab2+ bag1+ par1+ p10 p11 p20"_s;

    // Clearing shows everything again and keeps what the filter opened.
    QTest::newRow("clear keeps the expansion")
        << u"filter:jadwal|clear"_s << u"buku1+ bab1+ p1 p2 bab2 bag1 par1 p10 p11 p20"_s;
    // The filter never folds: hidden entries keep being open.
    QTest::newRow("filter does not fold")
        << u"expand|filter:jadwal|clear"_s
        << u"buku1+ bab1+ p1+ p2+ bab2+ bag1+ par1+ p10+ p11+ p20+"_s;
    // toggle opens bab2; a filter matching nothing hides everything but does not change that flag,
    // so clearing shows bab2 still open.
    QTest::newRow("toggled entry stays open") << u"toggle:bab2|filter:kuantum|clear"_s
                                              << u"buku1 bab1 p1 p2 bab2+ bag1 par1 p10 p11 p20"_s;
    // "Tutup Semua" while filtering: everything folds, the matches stay visible.
    QTest::newRow("collapse under a filter")
        << u"filter:pasal 1|collapse"_s << u"buku1 bab1 p1 bab2 bag1 par1 p10 p11"_s;
    // After expanding all under the filter, p2 shows as open too.
    QTest::newRow("expand under a filter") << u"filter:jadwal|expand"_s << u"buku1+ bab1+ p2+"_s;
    // Typing on narrows from the full tree each time.
    QTest::newRow("narrowing") << u"filter:p|filter:pe|filter:pem|filter:pemusnahan"_s
                               << u"buku1+ bab1+ p2"_s;
    // Each filter call starts again from the full tree; expansion from the earlier, wider query
    // stays, and here it coincides.
    QTest::newRow("widening again") << u"filter:pemusnahan|filter:pem"_s << u"buku1+ bab1+ p2"_s;
}

// Each row builds its own tree, so no state carries over between rows.
void TestOutlineTree::filterAndExpansion() {
    QFETCH(QString, steps);
    QFETCH(QString, state);
    OutlineTree tree(sampleTree());
    run(tree, steps);
    QCOMPARE(visibleState(tree), state);
}

void TestOutlineTree::filterMatchesTheDirectForm_data() {
    QTest::addColumn<QList<LawNode>>("roots");
    QTest::addColumn<QStringList>("queries");
    const QStringList general{u"a"_s,       u"aa"_s,  u"  "_s,         u"1"_s,
                              u"pasal 1"_s, u"12"_s,  u"</p>"_s,       u"arsip"_s,
                              u"ayat"_s,    u"  a"_s, u"penyusutan"_s, u"cukup jelas"_s,
                              u"0 1"_s,     u"iii"_s, u"i̇"_s,          u"zzz"_s};
    QTest::newRow("sample") << sampleTree() << general;
    QTest::newRow("unicode") << unicodeTree()
                             << QStringList{u"İ"_s, u"i"_s,   u"i̇s"_s, u"σοφία"_s,
                                            u"𐐨"_s, u"𐐀"_s,   u"ß"_s,  u"strasse"_s,
                                            u"ü"_s, u"ÜNÏ"_s, u"𝔄"_s,  u"ω"_s};
    QTest::newRow("fixture") << fixture(u"uu_kearsipan_digital.json"_s).nodesTree << general;
    QTest::newRow("large generated")
        << Law::fromJson(fixture_gen::largeRegulation()).nodesTree
        << QStringList{u"penyelenggaraan"_s, u"pasal 12"_s,    u"retensi berkala"_s,
                       u"wajib menyimpan"_s, u"ayat (2)"_s,    u"e"_s,
                       u"kuantum"_s,         u"bagian kedua"_s};
}

// The filter as first described: every entry's label and searchable text lower-cased and
// searched on their own, on every pass.
void TestOutlineTree::filterMatchesTheDirectForm() {
    // The reference expects the tree's flags to match a plain recomputation from each entry's
    // label and node text, with expansion that only ever grows across queries.
    QFETCH(QList<LawNode>, roots);
    QFETCH(QStringList, queries);
    const auto byId = nodesById(roots);
    OutlineTree tree(roots);
    std::vector<QString> labels;
    std::vector<QString> texts;
    for (const OutlineTreeNode& e : tree.entries()) {
        labels.push_back(e.label);
        texts.push_back(getSearchableContent(*byId.value(e.nodeId)));
    }
    // Kept across all queries, starting all false like the folded tree: once an entry has had a
    // visible child it stays expanded.
    std::vector<bool> expanded(std::size_t(tree.size()), false);
    for (const QString& query : queries) {
        tree.filter(query);
        const QString q = query.toLower();
        std::vector<bool> visible(std::size_t(tree.size()));
        // Walking backwards works because entries are in pre-order: every child's index is after
        // its parent's, so each child's visibility is known before its parent is computed.
        for (int i = tree.size() - 1; i >= 0; --i) {
            const std::size_t k = std::size_t(i);
            bool child = false;
            for (int c : tree.entry(i).children)
                child = child || visible[std::size_t(c)];
            // An entry is visible when its lower-cased label or text contains the lower-cased
            // query, or when any child entry is visible.
            visible[k] = labels[k].toLower().contains(q) || texts[k].toLower().contains(q) || child;
            if (child)
                expanded[k] = true;
        }
        for (int i = 0; i < tree.size(); ++i) {
            const std::size_t k = std::size_t(i);
            // Both flags are compared on every entry after each query, so a difference in either
            // fails naming the query and the entry.
            if (tree.entry(i).visible != visible[k] || tree.entry(i).expanded != expanded[k])
                QFAIL(qPrintable(u"query \""_s + query + u"\", entry "_s + tree.entry(i).nodeId));
        }
    }
}

void TestOutlineTree::displayedEntries_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    // With everything folded only the root is displayed.
    QTest::newRow("roots") << u""_s << u"buku1"_s;
    QTest::newRow("one level open") << u"toggle:buku1"_s << u"buku1 bab1 bab2"_s;
    // An entry is displayed only when every ancestor is expanded: bab2 is open, but buku1 is
    // folded, so nothing below it appears.
    QTest::newRow("inner entry open, parent folded") << u"toggle:bab2"_s << u"buku1"_s;
    // bab2's children bag1 and p20 appear, but par1 does not because bag1 is still folded.
    QTest::newRow("two levels") << u"toggle:buku1|toggle:bab2"_s << u"buku1 bab1 bab2 bag1 p20"_s;
    QTest::newRow("all open") << u"expand"_s << u"buku1 bab1 p1 p2 bab2 bag1 par1 p10 p11 p20"_s;
    // Under a filter only visible entries are displayed, in tree order, and the filter opened the
    // path to each match.
    QTest::newRow("filtered") << u"filter:pasal 1"_s << u"buku1 bab1 p1 bab2 bag1 par1 p10 p11"_s;
    // Folding bab1 hides p1 from the display though it still matches.
    QTest::newRow("filtered, one folded")
        << u"filter:pasal 1|toggle:bab1"_s << u"buku1 bab1 bab2 bag1 par1 p10 p11"_s;
    // Collapsing under the filter leaves only the root displayed.
    QTest::newRow("filtered, all folded") << u"filter:pasal 1|collapse"_s << u"buku1"_s;
    QTest::newRow("nothing") << u"filter:kuantum"_s << u""_s;
}

// displayedEntries returns entry indices in order; they are turned into node ids for comparison.
void TestOutlineTree::displayedEntries() {
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    OutlineTree tree(sampleTree());
    run(tree, steps);
    QStringList ids;
    for (int i : tree.displayedEntries())
        ids << tree.entry(i).nodeId;
    QCOMPARE(ids.join(u' '), shown);
}

void TestOutlineTree::arrows_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("withArrow");
    // Only entries with child entries get an arrow; p1 and p2 have AYAT and SUB children but those
    // are not entries.
    QTest::newRow("unfiltered") << u""_s << u"buku1 bab1 bab2 bag1 par1"_s;
    // An entry with children has no arrow while none of them is visible.
    QTest::newRow("label match without children") << u"filter:kesatu - umum"_s << u"buku1 bab2"_s;
    // Only the path to p2 is visible; p2 has no child entries, so only buku1 and bab1 carry
    // arrows.
    QTest::newRow("paragraph match") << u"filter:jadwal"_s << u"buku1 bab1"_s;
    QTest::newRow("nothing") << u"filter:kuantum"_s << u""_s;
}

// Collects the node ids of entries with an arrow, in entry order.
void TestOutlineTree::arrows() {
    QFETCH(QString, steps);
    QFETCH(QString, withArrow);
    OutlineTree tree(sampleTree());
    run(tree, steps);
    QStringList ids;
    for (int i = 0; i < tree.size(); ++i) {
        if (tree.hasArrow(i))
            ids << tree.entry(i).nodeId;
    }
    QCOMPARE(ids.join(u' '), withArrow);
}

// All the items sit under one article, and only the article gets an entry.
void TestOutlineTree::deepTree() {
    // A chain of 20,000 items under one article: built and searched without recursion.
    const Law law = Law::fromJson(fixture_gen::deepFlatRegulation(20000));
    OutlineTree tree(law.nodesTree);
    QCOMPARE(tree.size(), 1);
    // The entry's text must take in the whole 20,000-item chain below it.
    QCOMPARE(tree.searchTextLower(0).toString(),
             getSearchableContent(law.nodesTree.first()).toLower());
    // A text from deep in the chain keeps the article visible.
    tree.filter(u"tingkat 19999"_s);
    QVERIFY(tree.entry(0).visible);
    // This query is one the generated chain must not contain, so the only entry is hidden.
    tree.filter(u"tingkat 20000"_s);
    QVERIFY(!tree.entry(0).visible);
}

// ---- the closing section and the explanation ----

void TestOutlineTree::closingSectionMatch_data() {
    // field and value go through lawWith; query is searched in the closing section and matches is
    // the expected result.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");

    // Fourteen fields; title and shortTitle are settable through lawWith but are not part of the
    // closing section.
    const QStringList closingFields{u"penutup1"_s,
                                    u"jabatan1"_s,
                                    u"nama1"_s,
                                    u"ditetapkanDi"_s,
                                    u"tanggalDitetapkan"_s,
                                    u"jabatan2"_s,
                                    u"nama2"_s,
                                    u"diundangkanDi"_s,
                                    u"tanggalBerlaku"_s,
                                    u"pengumuman"_s,
                                    u"nomorPengumuman"_s,
                                    u"tahunPengumuman"_s,
                                    u"jenisTambahanPengumuman"_s,
                                    u"nomorTambahanPengumuman"_s};
    // Every closing field alone is searched: "jakarta 2023" is contained in the lower-cased value,
    // whichever field holds it.
    for (const QString& f : closingFields)
        QTest::newRow(qPrintable(f))
            << f << u"Ditetapkan di JAKARTA 2023-06-12"_s << u"jakarta 2023"_s << true;
    // The title is not a closing field, so its text is not searched.
    QTest::newRow("not a closing field") << u"title"_s << u"Jakarta"_s << u"jakarta"_s << false;
    // An empty query matches even a law with no closing data.
    QTest::newRow("empty query, no closing data") << u""_s << u""_s << u""_s << true;
    // The row's law holds "JOKO" in nama1 and "Jakarta" in ditetapkanDi; "budi" is in neither.
    QTest::newRow("no match") << u"nama1"_s << u"JOKO"_s << u"budi"_s << false;
    // Signatories are searched by their "jabatan" and "nama" texts, case aside; the next rows show
    // another key, a non-object and a non-text value are not searched.
    QTest::newRow("signatory name")
        << u"signatory"_s << uR"({"jabatan":"Deputi","nama":"ANDI PRASETYO"})"_s << u"Prasetyo"_s
        << true;
    QTest::newRow("signatory office")
        << u"signatory"_s << uR"({"jabatan":"Deputi Bidang Hukum","nama":"ANDI"})"_s
        << u"bidang hukum"_s << true;
    QTest::newRow("signatory, other key")
        << u"signatory"_s << uR"({"nip":"19700101"})"_s << u"1970"_s << false;
    QTest::newRow("signatory not an object")
        << u"signatory"_s << uR"("ANDI PRASETYO")"_s << u"andi"_s << false;
    QTest::newRow("signatory, value not a text")
        << u"signatory"_s << uR"({"nama":42})"_s << u"42"_s << false;
    // Contained in one text, not across two.
    QTest::newRow("across fields") << u"nama1"_s << u"JOKO"_s << u"joko jakarta"_s << false;
}

// The free function and OutlineClosingTexts must agree on every row.
void TestOutlineTree::closingSectionMatch() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    Law law = lawWith(field, value);
    // Gives the nama1 rows a second closing text, so "across fields" has two texts the query could
    // span.
    if (field == u"nama1"_s)
        law.ditetapkanDi = u"Jakarta"_s;
    QCOMPARE(closingSectionMatchesQuery(law, query), matches);
    QCOMPARE(OutlineClosingTexts(law).matches(query), matches);
}

void TestOutlineTree::hasClosingSection_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("has");
    // Each of these fields alone, or any signatory element, makes a closing section; the next loop
    // lists the ones that do not.
    for (const QString& f : {u"jabatan1"_s, u"nama1"_s, u"jabatan2"_s, u"nama2"_s, u"pengumuman"_s,
                             u"nomorPengumuman"_s, u"tahunPengumuman"_s, u"penutup1"_s})
        QTest::newRow(qPrintable(f)) << f << u"x"_s << true;
    // Places and dates alone make no closing section.
    for (const QString& f :
         {u"ditetapkanDi"_s, u"tanggalDitetapkan"_s, u"diundangkanDi"_s, u"tanggalBerlaku"_s,
          u"jenisTambahanPengumuman"_s, u"nomorTambahanPengumuman"_s})
        QTest::newRow(qPrintable(f)) << f << u"x"_s << false;
    // A default Law has no closing section.
    QTest::newRow("nothing") << u""_s << u""_s << false;
    QTest::newRow("signatory") << u"signatory"_s << uR"({"nama":"A"})"_s << true;
    // "null" still appends an element, so a signatory element counts whatever it holds.
    QTest::newRow("signatory not an object") << u"signatory"_s << u"null"_s << true;
}

void TestOutlineTree::hasClosingSection() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, has);
    // The global scope operator calls the free function, not the slot of the same name.
    QCOMPARE(::hasClosingSection(lawWith(field, value)), has);
}

void TestOutlineTree::hasExplanation() {
    Law law;
    // A default Law has neither a general nor a per-article explanation.
    QVERIFY(!::hasExplanation(law));
    law.penjelasanUmum = u"<p>Umum</p>"_s;
    QVERIFY(::hasExplanation(law));
    Law perArticle;
    // A per-article entry counts even with empty text: its presence is what matters.
    perArticle.penjelasanPasal.set(u"Pasal 1"_s, QString());
    QVERIFY(::hasExplanation(perArticle));
    // The amendment fixture holds explanation data of its own.
    QVERIFY(::hasExplanation(fixture(u"perpres_perubahan_arsip.json"_s)));
}

// ---- drawing ----

void TestOutlineTree::labelStyle_data() {
    // type, focus and theme go into outlineLabelStyle; size, bold and color are the expected
    // style.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");
    // The same text color is passed to outlineLabelStyle, so rows expecting it show where the
    // passed color is used unchanged.
    const QColor text(0x11, 0x22, 0x33);
    const QColor accent(0x44, 0x8A, 0xFF);
    // BUKU and BAB are 12 px and bold; the other types are 11 px and not bold unless focused.
    QTest::newRow("BUKU") << u"BUKU"_s << false << false << 12 << true << text;
    QTest::newRow("BAB") << u"BAB"_s << false << false << 12 << true << text;
    QTest::newRow("BAGIAN") << u"BAGIAN"_s << false << false << 11 << false << text;
    // In the dark theme PARAGRAF still uses the passed text color; only PASAL has its own theme
    // colors.
    QTest::newRow("PARAGRAF") << u"PARAGRAF"_s << false << true << 11 << false << text;
    // An unfocused PASAL gets a translucent black in the light theme and a translucent white in
    // the dark one, not the passed color.
    QTest::newRow("PASAL light") << u"PASAL"_s << false << false << 11 << false
                                 << QColor(0, 0, 0, 138);
    QTest::newRow("PASAL dark") << u"PASAL"_s << false << true << 11 << false
                                << QColor(255, 255, 255, 179);
    // Focus makes any type bold in the accent color, in either theme, while the size stays by
    // type.
    QTest::newRow("PASAL focused") << u"PASAL"_s << true << false << 11 << true << accent;
    QTest::newRow("BAB focused, dark") << u"BAB"_s << true << true << 12 << true << accent;
    QTest::newRow("BAGIAN focused") << u"BAGIAN"_s << true << false << 11 << true << accent;
}

void TestOutlineTree::labelStyle() {
    QFETCH(QString, type);
    QFETCH(bool, focused);
    QFETCH(bool, dark);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(QColor, color);
    const OutlineLabelStyle style =
        outlineLabelStyle(type, focused, dark, QColor(0x11, 0x22, 0x33));
    QCOMPARE(style.pixelSize, size);
    QCOMPARE(style.bold, bold);
    QCOMPARE(style.color, color);
    // The arrow colors depend only on the theme; they are checked again on every row.
    QCOMPARE(outline_colors::arrow(false), QColor(0, 0, 0, 115));
    QCOMPARE(outline_colors::arrow(true), QColor(255, 255, 255, 138));
}

// Runs the tests with a non-GUI application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOutlineTree)
#include "tst_outline_tree.moc"
