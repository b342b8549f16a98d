#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// The row list as C++ sees it: the page declares one beside its ListView and hands it to the
// screen's state. What the state asks of the list goes out as signals that the page handles with
// the ListView's own calls; what it needs to know of the list the page answers at once, with the
// list's values as arguments:
//
//     RowListBridge {
//         contentHeight: rowList.contentHeight
//         contentY: rowList.contentY
//         onRowAsked: (index) => answerRow(rowList.itemAtIndex(index))
//         onMeasureAsked: answerMeasure(rowList.contentY, rowList.originY, ...)
//         onContentYRequested: (contentY) => rowList.contentY = contentY
//         ...
//     }
class RowListBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The list's content height (bound by the page): its changes move the end of a running
    // scroll.
    Q_PROPERTY(
        qreal contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    // The list's offset (bound by the page): a scroll that has landed keeps its row at the top
    // while the list only rounds it.
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
public:
    // The list's offsets and extents, as the list reports them.
    struct Measure {
        double contentY = 0;
        double originY = 0;
        double topMargin = 0;
        double bottomMargin = 0;
        double contentHeight = 0;
        double height = 0;

        // The least and the greatest offset the list can scroll to.
        double top() const { return originY - topMargin; }
        double bottom() const { return originY + contentHeight + bottomMargin - height; }
    };

    using QObject::QObject;

    qreal contentHeight() const { return contentHeight_; }
    void setContentHeight(qreal height);
    qreal contentY() const { return contentY_; }
    void setContentY(qreal contentY);

    // The item of the row at index while the list has it built, else nullptr.
    QQuickItem* builtRow(int index);
    // The list's measure now.
    Measure measure();
    // Puts the list at the offset.
    void moveTo(double contentY) { emit contentYRequested(contentY); }
    // The list's own placing of a row at its top (ListView.Beginning), and of its first row.
    void positionAtIndex(int index) { emit positionAtIndexRequested(index); }
    void positionAtBeginning() { emit positionAtBeginningRequested(); }

    // The page's answers, given while it handles rowAsked and measureAsked.
    Q_INVOKABLE void answerRow(QQuickItem* row);
    Q_INVOKABLE void answerMeasure(qreal contentY, qreal originY, qreal topMargin,
                                   qreal bottomMargin, qreal contentHeight, qreal height);

signals:
    void contentHeightChanged();
    void contentYChanged();
    // Questions, answered at once.
    void rowAsked(int index);
    void measureAsked();
    // Moves.
    void contentYRequested(qreal contentY);
    void positionAtIndexRequested(int index);
    void positionAtBeginningRequested();

private:
    qreal contentHeight_ = 0;
    qreal contentY_ = 0;
    QPointer<QQuickItem> answeredRow_;
    Measure answeredMeasure_;
};
