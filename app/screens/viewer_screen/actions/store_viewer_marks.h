#pragma once

#include "screens/viewer_screen/actions/viewer_marks.h"

#include <QPointer>

class AnnotationsProvider;
class SettingsProvider;

// The marks from the bookmark store (SettingsProvider) and the note store (AnnotationsProvider):
// a node is bookmarked when any bookmark has its id, and carries a note when any note has its id.
// Either store may be missing (nothing then). Changes of either store notify.
class StoreViewerMarks : public ViewerMarks {
    Q_OBJECT
public:
    StoreViewerMarks(SettingsProvider* settings, AnnotationsProvider* annotations,
                     QObject* parent = nullptr);

    bool isBookmarked(const QString& lawId, const QString& nodeId) const override;
    bool hasNote(const QString& lawId, const QString& nodeId) const override;

private:
    QPointer<SettingsProvider> settings_;
    QPointer<AnnotationsProvider> annotations_;
};
