#include "models/law.h"
#include "utils/json_text.h"

#include <QtTest>

#include <boost/json.hpp>

using namespace Qt::StringLiterals;
namespace json = boost::json;

namespace {

json::object node(const char* id, json::value parent, const char* type, const char* content,
                  json::array children = {}) {
    json::object o;
    o["id"] = id;
    o["parent_id"] = std::move(parent);
    o["type"] = type;
    o["number"] = "1";
    o["title"] = "";
    o["content"] = content;
    o["explanation"] = "";
    o["order"] = 0;
    o["linked_amendments"] = json::array();
    o["children"] = std::move(children);
    o["continuation_content"] = nullptr;
    o["continuation_amendments"] = nullptr;
    return o;
}

// The nodes of the flat list, as JSON text each, children included.
QStringList written(const Law& law) {
    QStringList out;
    const json_text::DeepObject o = law.toJson();
    for (const json::value& v : o->at("nodes_flat").as_array())
        out.append(QString::fromStdString(json::serialize(v)));
    return out;
}

} // namespace

class TestFlatNodeList : public QObject {
    Q_OBJECT

private slots:
    void nodesAgreeingWithTheTreeAreReadFromIt();
    void listReadsAsTheNodesReceived();
    void changingACopyLeavesTheOthers();
    void listsCompareByTheirOwnNodes();
};

// A regulation whose flat list has a node the tree has too (the same in every field), one whose
// twin differs, one the tree lacks, one with children of its own and one whose id two tree nodes
// share.
const json::object& regulation() {
    static const json::object r{
        {"id", "r"},
        {"nodes_flat",
         json::array{
             node("bab", nullptr, "BAB", ""), node("p1", "bab", "PASAL", "Isi"),
             node("p2", "bab", "PASAL", "Isi lama"), node("lepas", nullptr, "PASAL", "x"),
             node("induk", nullptr, "PASAL", "y", json::array{node("anak", "induk", "AYAT", "z")}),
             node("dua", nullptr, "PASAL", "kedua")}},
        {"nodes_tree",
         json::array{node("bab", nullptr, "BAB", "",
                          json::array{node("p1", "bab", "PASAL", "Isi"),
                                      node("p2", "bab", "PASAL", "Isi baru")}),
                     node("induk", nullptr, "PASAL", "y"), node("dua", nullptr, "PASAL", "pertama"),
                     node("dua", nullptr, "PASAL", "kedua")}}};
    return r;
}

void TestFlatNodeList::nodesAgreeingWithTheTreeAreReadFromIt() {
    const Law law = Law::fromJson(regulation());
    const FlatNodeList& flat = law.nodesFlat;
    QCOMPARE(flat.size(), 6);
    // Read from the tree: the chapter (its twin has children there) and the unchanged article.
    QVERIFY(flat.readsTree(0));
    QCOMPARE(&flat.at(0), &law.nodesTree.at(0));
    QCOMPARE(flat.at(0).children.size(), 2);
    QVERIFY(flat.node(0).children.isEmpty());
    QVERIFY(flat.readsTree(1));
    QCOMPARE(&flat.at(1), &law.nodesTree.at(0).children.at(0));
    // Kept: a twin that differs, a node the tree lacks, a node with children of its own, an id
    // whose first tree node differs.
    const struct {
        qsizetype index;
        QString id;
        QString content;
        qsizetype children;
    } kept[] = {{2, u"p2"_s, u"Isi lama"_s, 0},
                {3, u"lepas"_s, u"x"_s, 0},
                {4, u"induk"_s, u"y"_s, 1},
                {5, u"dua"_s, u"kedua"_s, 0}};
    for (const auto& k : kept) {
        QVERIFY2(!flat.readsTree(k.index), qPrintable(k.id));
        QCOMPARE(flat.at(k.index).id, k.id);
        QCOMPARE(flat.at(k.index).content.toString(), k.content);
        QCOMPARE(flat.at(k.index).children.size(), k.children);
        QCOMPARE(flat.node(k.index).children.size(), k.children);
    }
    QCOMPARE(law.nodesTree.at(0).children.at(1).content.toString(), u"Isi baru"_s);
    // Iteration reads the same nodes in order.
    QStringList ids;
    for (const LawNode& n : flat)
        ids.append(n.id);
    QCOMPARE(ids, (QStringList{u"bab"_s, u"p1"_s, u"p2"_s, u"lepas"_s, u"induk"_s, u"dua"_s}));
}

void TestFlatNodeList::listReadsAsTheNodesReceived() {
    // Written out, each node is the one received, children as the flat list had them; read back,
    // the same list again.
    const Law law = Law::fromJson(regulation());
    QStringList received;
    for (const json::value& v : regulation().at("nodes_flat").as_array())
        received.append(QString::fromStdString(json::serialize(v)));
    const QStringList out = written(law);
    QCOMPARE(out.size(), received.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        const json::value a = json::parse(out[i].toStdString());
        const json::value b = json::parse(received[i].toStdString());
        QVERIFY2(a == b, qPrintable(out[i] + u" / "_s + received[i]));
    }
    const Law again = Law::fromJson(*law.toJson());
    QVERIFY(again.nodesFlat == law.nodesFlat);
    QCOMPARE(written(again), out);
    // A flat list alone builds the tree from its nodes and reads every node from it.
    const Law alone = Law::fromJson(json::object{{"nodes_flat", regulation().at("nodes_flat")}});
    QCOMPARE(alone.nodesFlat.size(), 6);
    QVERIFY(alone.nodesFlat.readsTree(1));
    QVERIFY(!alone.nodesFlat.readsTree(4)); // its own children are not the tree's
    QCOMPARE(alone.nodesFlat.toList().size(), 6);
}

void TestFlatNodeList::changingACopyLeavesTheOthers() {
    const Law law = Law::fromJson(regulation());
    FlatNodeList copy = law.nodesFlat;
    copy[1].content = u"diubah"_s;
    copy[3].content = u"juga"_s;
    QCOMPARE(copy.at(1).content.toString(), u"diubah"_s);
    QCOMPARE(copy.at(3).content.toString(), u"juga"_s);
    QVERIFY(copy.at(0).children.isEmpty()); // a list of its own holds the nodes as listed
    QCOMPARE(law.nodesFlat.at(1).content.toString(), u"Isi"_s);
    QCOMPARE(law.nodesFlat.at(3).content.toString(), u"x"_s);
    QCOMPARE(law.nodesTree.at(0).children.at(0).content.toString(), u"Isi"_s);
    QVERIFY(!(copy == law.nodesFlat));

    // A list made from nodes does not change them either.
    QList<LawNode> nodes = law.nodesFlat.toList();
    FlatNodeList own = nodes;
    FlatNodeList second = own;
    own[0].id = u"lain"_s;
    QCOMPARE(nodes.at(0).id, u"bab"_s);
    QCOMPARE(second.at(0).id, u"bab"_s);
    QCOMPARE(own.at(0).id, u"lain"_s);
    own.clear();
    QVERIFY(own.isEmpty());
    QVERIFY(own.begin() == own.end());
}

void TestFlatNodeList::listsCompareByTheirOwnNodes() {
    const Law law = Law::fromJson(regulation());
    const FlatNodeList own = law.nodesFlat.toList();
    QVERIFY(own == law.nodesFlat);
    QVERIFY(law.nodesFlat == own);
    // A node with the tree's children is not one read from the tree.
    QList<LawNode> withChildren = law.nodesFlat.toList();
    withChildren[0].children = law.nodesTree.at(0).children;
    QVERIFY(!(FlatNodeList(withChildren) == law.nodesFlat));
    QVERIFY(!(law.nodesFlat == FlatNodeList(withChildren)));
    QList<LawNode> shorter = law.nodesFlat.toList();
    shorter.removeLast();
    QVERIFY(!(FlatNodeList(shorter) == law.nodesFlat));
    QVERIFY(FlatNodeList() == FlatNodeList(QList<LawNode>()));
}

QTEST_GUILESS_MAIN(TestFlatNodeList)
#include "tst_flat_node_list.moc"
