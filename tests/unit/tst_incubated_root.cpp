// The root of the user interface made in slices: its objects are made while the event loop
// turns, a root that must run at once is finished at once, and a root that cannot be made is
// reported with the engine's errors.
#include "incubated_root.h"
#include "sliced_incubation.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Fifty children, each taking 2 ms to complete: 100 ms of completion in all.
const char* const kSlowRoot = R"(import QtQml
QtObject {
    property int completed: 0
    property list<QtObject> children: [
        )";

QString slowRoot() {
    QString text = QString::fromLatin1(kSlowRoot);
    QStringList children;
    for (int i = 0; i < 50; ++i)
        children << QStringLiteral(
            "QtObject { Component.onCompleted: { const t = Date.now(); while (Date.now() - t < 2) "
            "{} } }");
    return text + children.join(QStringLiteral(",\n        ")) +
           QStringLiteral("\n    ]\n    Component.onCompleted: completed = children.length\n}\n");
}

QUrl writeFile(const QTemporaryDir& dir, const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestIncubatedRoot : public QObject {
    Q_OBJECT
private slots:
    void madeWhileTheEventLoopTurns();
    void finishedAtOnceWhenItMustRun();
    void aRootThatCannotBeMadeIsReported();
};

void TestIncubatedRoot::madeWhileTheEventLoopTurns() {
    QTemporaryDir dir;
    const QUrl url = writeFile(dir, QStringLiteral("Root.qml"), slowRoot());
    QQmlEngine engine;
    SlicedIncubationController slices(5ms);
    engine.setIncubationController(&slices);
    int turns = 0;
    QTimer turning;
    turning.setInterval(0);
    connect(&turning, &QTimer::timeout, this, [&turns] { ++turns; });

    QPointer<QObject> made;
    int turnsBeforeMade = -1;
    {
        IncubatedRoot root(&engine, url);
        connect(&root, &IncubatedRoot::created, this, [&](QObject* object) {
            made = object;
            turnsBeforeMade = turns;
        });
        turning.start();
        QTRY_VERIFY(made);
        QCOMPARE(root.object(), made.data());
        QCOMPARE(made->property("completed").toInt(), 50);
        // 100 ms of completion in slices of 5 ms: the loop turned between them.
        QVERIFY2(turnsBeforeMade > 5, qPrintable(QString::number(turnsBeforeMade)));
    }
    // The root goes with its maker.
    QVERIFY(!made);
}

void TestIncubatedRoot::finishedAtOnceWhenItMustRun() {
    QTemporaryDir dir;
    const QUrl url = writeFile(dir, QStringLiteral("Root.qml"), slowRoot());
    // No incubation controller: an asynchronous incubation would never go on by itself.
    QQmlEngine engine;
    IncubatedRoot root(&engine, url);
    QSignalSpy created(&root, &IncubatedRoot::created);
    root.finishNow();
    QTRY_COMPARE(created.size(), 1);
    auto* object = created.first().first().value<QObject*>();
    QVERIFY(object);
    QCOMPARE(object->property("completed").toInt(), 50);
}

void TestIncubatedRoot::aRootThatCannotBeMadeIsReported() {
    QTemporaryDir dir;
    const QUrl url = writeFile(dir, QStringLiteral("Root.qml"),
                               QStringLiteral("import QtQml\nQtObject { notAProperty: 1 }\n"));
    QQmlEngine engine;
    SlicedIncubationController slices(5ms);
    engine.setIncubationController(&slices);
    IncubatedRoot root(&engine, url);
    QSignalSpy failed(&root, &IncubatedRoot::failed);
    QSignalSpy created(&root, &IncubatedRoot::created);
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("notAProperty")),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(created.size(), 0);
    QVERIFY(!root.object());
}

QTEST_GUILESS_MAIN(TestIncubatedRoot)
#include "tst_incubated_root.moc"
