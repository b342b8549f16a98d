#include "viewer_page_probe.h"

#include "app_window.h"

#include <QQuickItem>
#include <QQuickWindow>

QQuickItem* ViewerPageProbe::rowList() const {
    return test_support::namedItem(window_->contentItem(), QStringLiteral("viewerRowList"));
}

QQuickItem* ViewerPageProbe::builtRow(int index) const {
    QQuickItem* list = rowList();
    QQuickItem* item = nullptr;
    if (list)
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, index));
    return item;
}

double ViewerPageProbe::topOnScreen(QQuickItem* row) const {
    return row->mapToItem(rowList(), QPointF(0, 0)).y();
}

bool ViewerPageProbe::entered() const {
    QQuickItem* list = rowList();
    return list && list->isVisible() && list->height() > 0 &&
           list->mapToItem(window_->contentItem(), QPointF(0, 0)).x() == 0.0;
}

bool ViewerPageProbe::atTop() const {
    QQuickItem* first = builtRow(0);
    return first && qAbs(topOnScreen(first) - rowList()->property("topMargin").toDouble()) < 1.0;
}

bool ViewerPageProbe::rowAtTop(int index) const {
    // The first row too: a scroll to it takes it to the very top, above the list's padding.
    QQuickItem* row = builtRow(index);
    // Exactly at the top: a row a part of a pixel off draws its text a pixel off.
    return row && (qAbs(topOnScreen(row)) < 0.01 || rowList()->property("atYEnd").toBool());
}
