#pragma once

#include <QObject>
#include <QString>

// What the viewer's rows ask about each node besides the regulation itself: whether the reader
// bookmarked it and whether it carries a note. The bookmark and note stores answer through this
// interface; `changed` makes the screen redraw its rows (without rebuilding the list).
class ViewerMarks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ViewerMarks() override;

    // A bookmark of the node of the regulation in any folder.
    virtual bool isBookmarked(const QString& lawId, const QString& nodeId) const = 0;
    // A note on the node.
    virtual bool hasNote(const QString& lawId, const QString& nodeId) const = 0;

signals:
    void changed();
};

// No store yet: no node is bookmarked and none has a note.
class NoViewerMarks : public ViewerMarks {
    Q_OBJECT
public:
    using ViewerMarks::ViewerMarks;
    bool isBookmarked(const QString&, const QString&) const override { return false; }
    bool hasNote(const QString&, const QString&) const override { return false; }
};
