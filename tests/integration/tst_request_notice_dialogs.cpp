// The request-notice dialogs as QML shows them: one modal dialog per notice, texts of the service
// as plain text, "Bagus" closing its own dialog.
#include "providers/request_notice_dialogs.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

class TestRequestNoticeDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogsOpenStackedAndModal();
    void bagusClosesItsOwnDialog();
    void textsArePlain();

private:
    QList<QObject*> openDialogs() const;
    QObject* root_ = nullptr;
    RequestNoticeDialogs* dialogs_ = nullptr;
    QQmlApplicationEngine engine_;
};

void TestRequestNoticeDialogs::initTestCase() {
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Kavorind
        ApplicationWindow {
            width: 800; height: 600; visible: true
            property alias host: host
            RequestNoticeDialogHost { id: host; anchors.fill: parent }
        })");
    QCOMPARE(engine_.rootObjects().size(), 1);
    root_ = engine_.rootObjects().first();
    QObject* host = root_->property("host").value<QObject*>();
    QVERIFY(host);
    dialogs_ = host->property("dialogs").value<RequestNoticeDialogs*>();
    QVERIFY(dialogs_);
}

// Collects only visible dialogs, searching each child item of the host recursively by object name,
// so a dialog still present in a delegate but hidden is not counted; results follow the order of
// the host's child items.
QList<QObject*> TestRequestNoticeDialogs::openDialogs() const {
    // The dialogs live in the host's delegates (the items the host's repeater made).
    QList<QObject*> open;
    auto* host = qobject_cast<QQuickItem*>(root_->property("host").value<QObject*>());
    for (QQuickItem* entry : host->childItems())
        for (QObject* o : entry->findChildren<QObject*>(QStringLiteral("requestNoticeDialog")))
            if (o->property("visible").toBool())
                open << o;
    return open;
}

// Opens two notices with different kinds and ids and leaves both open; bagusClosesItsOwnDialog,
// which runs next, depends on them still being there.
void TestRequestNoticeDialogs::dialogsOpenStackedAndModal() {
    dialogs_->open(RequestNoticeDialogs::Kind::fulfilled, QStringLiteral("r1"),
                   QStringLiteral("UU 1"), nullptr);
    dialogs_->open(RequestNoticeDialogs::Kind::processing, QStringLiteral("r2"),
                   QStringLiteral("PP 9"), nullptr);
    // QTRY waits because the host builds its delegates after the model changes, not within the
    // open call.
    QTRY_COMPARE(openDialogs().size(), 2);
    for (QObject* d : openDialogs()) {
        QVERIFY(d->property("modal").toBool());
        QCOMPARE(d->property("closePolicy").toInt(), 0); // Popup.NoAutoClose
    }
    // A tap outside closes nothing.
    auto* window = qobject_cast<QQuickWindow*>(root_);
    QVERIFY(window);
    // Clicks near the window's top-left corner, in window coordinates; the short wait gives the
    // event loop time to deliver any close, which QTRY could not detect since the expected count
    // does not change.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(50);
    QCOMPARE(openDialogs().size(), 2);
}

// Starts from the two dialogs left by the previous case, so this case fails if run on its own.
void TestRequestNoticeDialogs::bagusClosesItsOwnDialog() {
    QTRY_COMPARE(openDialogs().size(), 2);
    QObject* top = nullptr;
    // Finds the dialog by its title text rather than by position; if several match, the last one
    // is kept.
    for (QObject* d : openDialogs())
        if (d->property("titleText").toString() == QLatin1String("Sedang Diproses"))
            top = d;
    QVERIFY(top);
    QObject* button = top->findChild<QObject*>(QStringLiteral("requestNoticeOkButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Bagus"));
    // Emits the button's clicked signal directly, so whichever dialog lies on top does not
    // intercept a real mouse press.
    QMetaObject::invokeMethod(button, "clicked");
    // The model count drops first, and only then does the visible list shrink, leaving only the
    // other notice.
    QTRY_COMPARE(dialogs_->count(), 1);
    QTRY_COMPARE(openDialogs().size(), 1);
    QCOMPARE(openDialogs().first()->property("titleText").toString(),
             QStringLiteral("Request Terpenuhi"));
    // Acknowledging through the model by dialogId closes the last dialog without any UI
    // interaction, leaving no dialog open for the next case.
    dialogs_->acknowledge(dialogs_->dialogs().first().dialogId);
    QTRY_COMPARE(openDialogs().size(), 0);
}

void TestRequestNoticeDialogs::textsArePlain() {
    // Holds tags, an entity and a link, which would be reformatted or turned into a link if the
    // dialog rendered rich text.
    const QString title = QStringLiteral("<b>UU</b> &amp; <a href=\"x\">tautan</a>");
    dialogs_->open(RequestNoticeDialogs::Kind::fulfilled, QStringLiteral("r3"), title, nullptr);
    QTRY_COMPARE(openDialogs().size(), 1);
    QObject* text = openDialogs().first()->findChild<QObject*>(QStringLiteral("requestNoticeText"));
    QVERIFY(text);
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    // Uses contains rather than equality because the body text may place the title among other
    // words; an unchanged markup string shows it was not interpreted.
    QVERIFY(text->property("text").toString().contains(title));
    QObject* heading =
        openDialogs().first()->findChild<QObject*>(QStringLiteral("requestNoticeTitle"));
    QVERIFY(heading);
    QCOMPARE(heading->property("textFormat").toInt(), int(Qt::PlainText));
    // Acknowledges the notice so nothing stays open after the last case.
    dialogs_->acknowledge(dialogs_->dialogs().first().dialogId);
}

QTEST_MAIN(TestRequestNoticeDialogs)
#include "tst_request_notice_dialogs.moc"
