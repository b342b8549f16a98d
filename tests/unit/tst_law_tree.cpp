/*
 * Tests two tree builders over `LawNode`. `buildTreeFromFlat` links a flat list into a tree
 * through parent ids. `nestDefinitionSubNodes` moves letter-labelled siblings under the numbered
 * sibling before them. The helpers build nodes, print a tree as a compact "a(b,c)" string and
 * measure depth along first children, so each case compares against one short string. Table rows
 * cover ordering, roots, self-parents and cycles; the other slots cover duplicate ids,
 * 10,000-level chains, copy isolation, shared-data inputs and the rule that neither builder
 * changes its argument.
 */
#include "models/law_tree.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Node for `buildTreeFromFlat` cases: number mirrors the id, so `shape` prints the same either
// way, and the default order 0 lets equal-order rows test list order.
LawNode flatNode(const QString& id, std::optional<QString> parent, qint64 order = 0) {
    LawNode n;
    n.id = id;
    n.parentId = std::move(parent);
    n.type = u"SUB"_s;
    n.number = id;
    n.order = order;
    return n;
}

// Node for nesting cases: no parent id, id equal to its label, children given already in place.
LawNode labelled(const QString& number, QList<LawNode> children = {}) {
    LawNode n;
    n.id = number;
    n.type = u"SUB"_s;
    n.number = number;
    n.children = std::move(children);
    return n;
}

// "a(b,c),d": ids with their children in parentheses.
QString shape(const QList<LawNode>& nodes, bool byNumber = false) {
    QStringList parts;
    for (const LawNode& n : nodes) {
        QString part = byNumber ? n.number : n.id;
        // Leaves print bare, so "p(c)" appears only when children exist and an empty child list
        // adds no "()".
        if (!n.children.isEmpty())
            part += u'(' + shape(n.children, byNumber) + u')';
        parts.append(part);
    }
    // An empty list joins to an empty QString, which the "empty" row expects.
    return parts.join(u',');
}

QList<LawNode> fromLabels(const QString& labels) {
    QList<LawNode> nodes;
    // "1.||a." splits into three labels, the middle one empty; `shape` prints that node as nothing
    // between commas, giving "1.,,a.".
    for (const QString& label : labels.split(u'|'))
        nodes.append(labelled(label));
    return nodes;
}

// Walks only the first child of each level in a loop rather than by recursion, so a 10,000-level
// chain cannot overflow the stack; "a(b(c))" gives 3.
int depthOf(const QList<LawNode>& roots) {
    int depth = 0;
    const QList<LawNode>* level = &roots;
    while (!level->isEmpty()) {
        ++depth;
        level = &level->first().children;
    }
    return depth;
}

} // namespace

class TestLawTree : public QObject {
    Q_OBJECT
private slots:
    void buildTree_data();
    void buildTree();
    void duplicateIdTakesFirstPlace();
    void givenChildrenAreDropped();
    void deepFlatList();
    void nest_data();
    void nest();
    void nestKeepsOwnChildrenFirst();
    void nestedLetterItemBringsItsChildren();
    void nestDeepTree();
    void nestMovesOnlyWhatItHoldsAlone();
    void buildersLeaveTheirInputAlone();
};

void TestLawTree::buildTree_data() {
    QTest::addColumn<QList<LawNode>>("nodes");
    QTest::addColumn<QString>("expected");
    const auto none = std::optional<QString>();
    QTest::newRow("empty") << QList<LawNode>{} << QString();
    QTest::newRow("nesting") << QList<LawNode>{flatNode(u"a"_s, none), flatNode(u"b"_s, u"a"_s),
                                               flatNode(u"c"_s, u"b"_s)}
                             << u"a(b(c))"_s;
    // The child comes before its parent yet still attaches, so parents must be resolved after the
    // whole list has been read.
    QTest::newRow("child before its parent")
        << QList<LawNode>{flatNode(u"c"_s, u"p"_s), flatNode(u"p"_s, none)} << u"p(c)"_s;
    QTest::newRow("orders sorted")
        << QList<LawNode>{flatNode(u"p"_s, none), flatNode(u"x3"_s, u"p"_s, 3),
                          flatNode(u"x1"_s, u"p"_s, 1), flatNode(u"x2"_s, u"p"_s, 2)}
        << u"p(x1,x2,x3)"_s;
    // Both children have order 0 and stay as listed (b before a), so the sort by order must be
    // stable.
    QTest::newRow("equal orders keep list order")
        << QList<LawNode>{flatNode(u"p"_s, none), flatNode(u"b"_s, u"p"_s),
                          flatNode(u"a"_s, u"p"_s)}
        << u"p(b,a)"_s;
    QTest::newRow("negative order first")
        << QList<LawNode>{flatNode(u"a"_s, none, 0), flatNode(u"b"_s, none, -5)} << u"b,a"_s;
    // A parent id that names no node makes a root, exactly as a null parent does.
    QTest::newRow("unknown parent and null parent are roots")
        << QList<LawNode>{flatNode(u"a"_s, u"nowhere"_s), flatNode(u"b"_s, none)} << u"a,b"_s;
    QTest::newRow("roots sorted too")
        << QList<LawNode>{flatNode(u"a"_s, u"nowhere"_s, 2), flatNode(u"b"_s, none, 1)} << u"b,a"_s;
    // A node that is its own parent reaches no root and appears nowhere, not even as a root.
    QTest::newRow("own parent is dropped")
        << QList<LawNode>{flatNode(u"a"_s, none), flatNode(u"self"_s, u"self"_s)} << u"a"_s;
    // x and y parent each other and z hangs from x; none of the three reaches a root, so all are
    // dropped and only r is left.
    QTest::newRow("cycle is dropped")
        << QList<LawNode>{flatNode(u"x"_s, u"y"_s), flatNode(u"y"_s, u"x"_s),
                          flatNode(u"z"_s, u"x"_s), flatNode(u"r"_s, none)}
        << u"r"_s;
    QTest::newRow("empty parent id names no node")
        << QList<LawNode>{flatNode(u"a"_s, QString())} << u"a"_s;
}

void TestLawTree::buildTree() {
    QFETCH(QList<LawNode>, nodes);
    QFETCH(QString, expected);
    QCOMPARE(shape(buildTreeFromFlat(nodes)), expected);
}

// Two nodes share id d: the tree keeps d where the first one stood (before e), takes the later
// one's content ("baru"), and still hangs child under it.
void TestLawTree::duplicateIdTakesFirstPlace() {
    LawNode first = flatNode(u"d"_s, std::nullopt, 1);
    first.content = u"lama"_s;
    LawNode later = flatNode(u"d"_s, std::nullopt, 1);
    later.content = u"baru"_s;
    const QList<LawNode> tree = buildTreeFromFlat(
        {first, flatNode(u"e"_s, std::nullopt, 1), later, flatNode(u"child"_s, u"d"_s)});
    QCOMPARE(shape(tree), u"d(child),e"_s);
    QCOMPARE(tree.first().content, u"baru"_s);
}

// Children already on a flat node are discarded; only parent ids shape the tree, so "stray"
// vanishes and b hangs under a.
void TestLawTree::givenChildrenAreDropped() {
    LawNode carrier = flatNode(u"a"_s, std::nullopt);
    carrier.children = {labelled(u"stray"_s)};
    QCOMPARE(shape(buildTreeFromFlat({carrier, flatNode(u"b"_s, u"a"_s)})), u"a(b)"_s);
}

void TestLawTree::deepFlatList() {
    // A chain 10,000 levels deep: built, nested, copied, compared and destroyed without
    // recursion.
    const int depth = 10000;
    QList<LawNode> flat;
    for (int i = 0; i < depth; ++i) {
        flat.append(flatNode(u"n%1"_s.arg(i),
                             i ? std::optional<QString>(u"n%1"_s.arg(i - 1)) : std::nullopt));
        flat.last().number = u"1."_s;
    }
    const QList<LawNode> tree = buildTreeFromFlat(flat);
    QCOMPARE(depthOf(tree), depth);
    const QList<LawNode> nested = nestDefinitionSubNodes(tree);
    QCOMPARE(depthOf(nested), depth);
    QVERIFY(nested.first() == tree.first());
    LawNode copy = tree.first();
    // Changing a node three levels down in the copy must leave the original's content empty, so
    // the copy must not share node data that is written through.
    copy.children.first().children.first().content = u"berbeda"_s;
    QVERIFY(!(copy == tree.first()));
    QCOMPARE(tree.first().children.first().children.first().content, QString());
}

// Each row is "|"-separated top-level labels. A letter label joins the last number label before
// it; any other label in between ends that run ("forgets"). By the rows, a number is ASCII digits
// with at most one trailing dot. A letter is one ASCII letter, bare, with a dot or in parentheses,
// and blanks or no-break spaces around it are ignored.
void TestLawTree::nest_data() {
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters join the number") << u"1.|a.|b.|2."_s << u"1.(a.,b.),2."_s;
    QTest::newRow("letter first stays") << u"a.|1."_s << u"a.,1."_s;
    // The empty label is neither a number nor a letter, so it breaks the run and "a." stays at the
    // top level.
    QTest::newRow("unlabelled sibling forgets") << u"1.||a."_s << u"1.,,a."_s;
    QTest::newRow("three letter forms") << u"1.|a.|(b)|c"_s << u"1.(a.,(b),c)"_s;
    // "2" with no dot still counts as a number, so "b." joins it rather than "1.".
    QTest::newRow("number without dot") << u"1.|a.|2|b."_s << u"1.(a.),2(b.)"_s;
    QTest::newRow("upper case letter") << u"10.|A"_s << u"10.(A)"_s;
    QTest::newRow("blanks around a letter") << u"1.| a. "_s << u"1.( a. )"_s;
    QTest::newRow("no-break space around a letter")
        << u"1.|\u00A0b\u00A0"_s << u"1.(\u00A0b\u00A0)"_s;
    QTest::newRow("double letter forgets") << u"1.|aa.|b."_s << u"1.,aa.,b."_s;
    QTest::newRow("digit and letter forgets") << u"1.|1a|b."_s << u"1.,1a,b."_s;
    QTest::newRow("number in parentheses forgets") << u"1.|(1)|b."_s << u"1.,(1),b."_s;
    QTest::newRow("roman i) forgets") << u"1.|i)|b."_s << u"1.,i),b."_s;
    QTest::newRow("two dots is no number") << u"1..|a."_s << u"1..,a."_s;
    QTest::newRow("non-ASCII digit is no number") << u"\u0661|a."_s << u"\u0661,a."_s;
    QTest::newRow("letter with a closing parenthesis forgets") << u"1.|a)|b."_s << u"1.,a),b."_s;
    QTest::newRow("letter in parentheses with a dot forgets") << u"1.|(a).|b."_s << u"1.,(a).,b."_s;
    QTest::newRow("non-ASCII letter forgets") << u"1.|\u00E9.|b."_s << u"1.,\u00E9.,b."_s;
    QTest::newRow("a dot alone is no number") << u".|a."_s << u".,a."_s;
    QTest::newRow("long number with a dot") << u"120.|a."_s << u"120.(a.)"_s;
    QTest::newRow("number with a blank inside forgets") << u"1 2.|a."_s << u"1 2.,a."_s;
}

void TestLawTree::nest() {
    QFETCH(QString, labels);
    QFETCH(QString, expected);
    QCOMPARE(shape(nestDefinitionSubNodes(fromLabels(labels)), true), expected);
}

// The number's own child "x" stays ahead of the letter moved in beside it.
void TestLawTree::nestKeepsOwnChildrenFirst() {
    const QList<LawNode> out =
        nestDefinitionSubNodes({labelled(u"1."_s, {labelled(u"x"_s)}), labelled(u"a."_s)});
    QCOMPARE(shape(out, true), u"1.(x,a.)"_s);
}

// A moved node is nested inside too: "b." goes under the first "1.", and within b. the inner "a."
// joins the inner "1.".
void TestLawTree::nestedLetterItemBringsItsChildren() {
    const QList<LawNode> out = nestDefinitionSubNodes(
        {labelled(u"1."_s), labelled(u"b."_s, {labelled(u"1."_s), labelled(u"a."_s)})});
    QCOMPARE(shape(out, true), u"1.(b.(1.(a.)))"_s);
}

void TestLawTree::nestDeepTree() {
    // Every level is "1." followed by "a.": the letter joins the number at each of the levels.
    LawNode root = labelled(u"1."_s);
    LawNode* at = &root;
    for (int i = 0; i < 5000; ++i) {
        at->children = {labelled(u"1."_s), labelled(u"a."_s)};
        at = &at->children.first();
    }
    const QList<LawNode> out = nestDefinitionSubNodes({root});
    // The top number takes its level's letter; every number below holds the next number and the
    // letter of the level above it.
    const LawNode* n = &out.first();
    // The root keeps one child because its level's "a." moved under that child.
    QCOMPARE(n->children.size(), 1);
    n = &n->children.first();
    int levels = 1;
    while (n->children.size() == 2) {
        QCOMPARE(n->children.last().number, u"a."_s);
        n = &n->children.first();
        ++levels;
    }
    // The deepest number holds only the letter taken from the level above it, which ends the loop
    // after exactly 5000 levels.
    QCOMPARE(n->children.size(), 1);
    QCOMPARE(levels, 5000);
}

void TestLawTree::nestMovesOnlyWhatItHoldsAlone() {
    // Enough top-level nodes for the nesting to run in parts on several threads, and one short
    // list; each nested from a copy it reads, from a list shared with another and from a list of
    // its own.
    const auto many = [](int count) {
        QList<LawNode> list;
        for (int i = 0; i < count; ++i)
            list.append(labelled(u"1."_s, {labelled(u"1."_s), labelled(u"a."_s)}));
        list.append(labelled(u"b."_s));
        return list;
    };
    for (const int count : {3, 3000}) {
        const QList<LawNode> kept = many(count);
        const QString keptShape = shape(kept, true);
        const QList<LawNode> read = nestDefinitionSubNodes(kept);
        QList<LawNode> shared = kept;
        const QList<LawNode> fromShared = nestDefinitionSubNodes(std::move(shared));
        QCOMPARE(shape(kept, true), keptShape);
        QVERIFY(fromShared == read);
        QVERIFY(nestDefinitionSubNodes(many(count)) == read);
        // A list of its own whose nodes' children another node shares.
        const LawNode keeper = kept.first();
        QList<LawNode> own{keeper};
        const QList<LawNode> fromOwn = nestDefinitionSubNodes(std::move(own));
        QCOMPARE(shape(fromOwn, true), u"1.(1.(a.))"_s);
        QCOMPARE(shape(keeper.children, true), u"1.,a."_s);
    }
}

// Both builders are fed lists that other variables still hold; afterwards `flat` and `siblings`
// must be unchanged, and the built child must equal the flat "c" node because that node has no
// children.
void TestLawTree::buildersLeaveTheirInputAlone() {
    const QList<LawNode> flat = {flatNode(u"p"_s, std::nullopt), flatNode(u"c"_s, u"p"_s)};
    const QList<LawNode> before = flat;
    const QList<LawNode> tree = buildTreeFromFlat(flat);
    QCOMPARE(shape(flat), u"p,c"_s);
    QVERIFY(flat == before);
    const QList<LawNode> siblings = fromLabels(u"1.|a."_s);
    (void)nestDefinitionSubNodes(siblings);
    QCOMPARE(shape(siblings, true), u"1.,a."_s);
    QVERIFY(tree.first().children.first() == flat.last());
}

QTEST_GUILESS_MAIN(TestLawTree)
#include "tst_law_tree.moc"
