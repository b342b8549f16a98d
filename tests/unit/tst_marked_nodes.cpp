// The marked-node sets of a saved-item list answer as a scan of the list does, after every kind
// of change: the holder's reported edits (followed in place) and any other (made again).
#include "providers/marked_nodes.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString lawId;
    QString nodeId;
    QString note;
};

bool scanned(const QList<Item>& list, const QString& lawId, const QString& nodeId) {
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const Item& i) { return i.lawId == lawId && i.nodeId == nodeId; });
}

bool scannedNode(const QList<Item>& list, const QString& nodeId) {
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const Item& i) { return i.nodeId == nodeId; });
}

} // namespace

class TestMarkedNodes : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void randomChanges();
};

void TestMarkedNodes::steps_data() {
    // Steps: "+law/node" reported add, "-index" reported removal, "k" reported change that keeps
    // the nodes, "=index law/node" a change of a record's node that is not reported, "c" clearing
    // (not reported). The sets are asked after every step.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("add, then remove")
        << QStringList{u"+uu-1/pasal-1"_s, u"+uu-1/pasal-2"_s, u"-0"_s, u"-0"_s};
    QTest::newRow("two items on one node: one removed, the node stays marked")
        << QStringList{u"+uu-1/pasal-1"_s, u"+uu-1/pasal-1"_s, u"-1"_s, u"-0"_s};
    QTest::newRow("the same node id in another regulation")
        << QStringList{u"+uu-1/pasal-1"_s, u"+uu-2/pasal-1"_s, u"-0"_s};
    QTest::newRow("a kept change, then an unreported one")
        << QStringList{u"+uu-1/pasal-1"_s, u"k"_s, u"=0 uu-1/pasal-9"_s, u"+uu-1/pasal-2"_s};
    QTest::newRow("cleared, then added again")
        << QStringList{u"+uu-1/pasal-1"_s, u"c"_s, u"+uu-1/pasal-1"_s};
}

void TestMarkedNodes::steps() {
    QFETCH(QStringList, steps);
    QList<Item> list;
    MarkedNodes<Item> marks;
    const QStringList laws{u"uu-1"_s, u"uu-2"_s};
    const QStringList nodes{u"pasal-1"_s, u"pasal-2"_s, u"pasal-9"_s};
    const auto parse = [](QStringView text) {
        const auto parts = text.split(u'/');
        return Item{parts.at(0).toString(), parts.at(1).toString(), QString()};
    };
    for (const QString& step : std::as_const(steps)) {
        if (step.startsWith(u'+')) {
            const Item item = parse(QStringView(step).mid(1));
            marks.added(item);
            list.append(item);
        } else if (step.startsWith(u'-')) {
            const int at = step.mid(1).toInt();
            marks.removed(list.at(at));
            list.removeAt(at);
        } else if (step == u"k") {
            list.first().note += u"!"_s;
            marks.nodesKept();
        } else if (step.startsWith(u'=')) {
            const int at = step.mid(1, step.indexOf(u' ') - 1).toInt();
            list[at] = parse(QStringView(step).mid(step.indexOf(u' ') + 1));
        } else if (step == u"c") {
            list.clear();
        }
        marks.notified(list);
        for (const QString& law : laws)
            for (const QString& node : nodes)
                QCOMPARE(marks.contains(list, law, node), scanned(list, law, node));
        for (const QString& node : nodes)
            QCOMPARE(marks.containsNode(list, node), scannedNode(list, node));
    }
}

void TestMarkedNodes::randomChanges() {
    // A fixed pseudo-random run of reported and unreported changes on a list of a few hundred
    // items over a small set of nodes (many repeats); the sets are asked now and then, so some
    // changes find them made and some do not.
    quint32 seed = 11;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const auto randomItem = [&] {
        return Item{u"uu-"_s + QString::number(next(3)), u"pasal-"_s + QString::number(next(40)),
                    QString()};
    };
    QList<Item> list;
    MarkedNodes<Item> marks;
    for (int step = 0; step < 3000; ++step) {
        const quint32 pick = next(20);
        if (pick < 9 || list.isEmpty()) {
            const Item item = randomItem();
            marks.added(item);
            list.insert(qsizetype(next(quint32(list.size() + 1))), item);
        } else if (pick < 16) {
            const auto at = qsizetype(next(quint32(list.size())));
            marks.removed(list.at(at));
            list.removeAt(at);
        } else if (pick < 18) {
            list[qsizetype(next(quint32(list.size())))].note = u"changed"_s;
            marks.nodesKept();
        } else if (pick == 18) {
            // Another list of the same size in place of this one, not reported (a merge).
            QList<Item> other;
            for (qsizetype i = 0; i < list.size(); ++i)
                other.append(randomItem());
            list = other;
        } else {
            list[qsizetype(next(quint32(list.size())))] = randomItem();
        }
        marks.notified(list);
        if (next(3) != 0)
            continue;
        const Item probe = randomItem();
        QCOMPARE(marks.contains(list, probe.lawId, probe.nodeId),
                 scanned(list, probe.lawId, probe.nodeId));
        QCOMPARE(marks.containsNode(list, probe.nodeId), scannedNode(list, probe.nodeId));
    }
}

QTEST_APPLESS_MAIN(TestMarkedNodes)
#include "tst_marked_nodes.moc"
