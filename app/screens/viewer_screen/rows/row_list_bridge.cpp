/*
 * Keeps the page-bound list values and turns the state's questions into signals answered during
 * the emit: builtRow and measure reset the answer slot, emit, then return what answerRow or
 * answerMeasure stored meanwhile. With no handler, builtRow gives nullptr and measure an all-zero
 * Measure.
 */
#include "screens/viewer_screen/rows/row_list_bridge.h"

#include <utility>

void RowListBridge::setContentHeight(qreal height) {
    if (contentHeight_ == height)
        return;
    contentHeight_ = height;
    emit contentHeightChanged();
}

void RowListBridge::setContentY(qreal contentY) {
    if (contentY_ == contentY)
        return;
    contentY_ = contentY;
    emit contentYChanged();
}

QQuickItem* RowListBridge::builtRow(int index) {
    answeredRow_.clear();
    emit rowAsked(index);
    // std::exchange empties the slot so the next question cannot see this answer, and the QPointer
    // yields nullptr if the item was destroyed before being returned.
    return std::exchange(answeredRow_, nullptr).data();
}

RowListBridge::Measure RowListBridge::measure() {
    answeredMeasure_ = Measure{};
    emit measureAsked();
    return answeredMeasure_;
}

void RowListBridge::answerRow(QQuickItem* row) {
    answeredRow_ = row;
}

void RowListBridge::answerMeasure(qreal contentY, qreal originY, qreal topMargin,
                                  qreal bottomMargin, qreal contentHeight, qreal height) {
    answeredMeasure_ = {contentY, originY, topMargin, bottomMargin, contentHeight, height};
}
