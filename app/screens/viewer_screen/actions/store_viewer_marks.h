#pragma once

#include "screens/viewer_screen/actions/viewer_marks.h"

#include <QPointer>

class AnnotationsProvider;
class SettingsProvider;

// The marks from the bookmark store (SettingsProvider) and the note store (AnnotationsProvider):
// a node is bookmarked when a bookmark names its regulation and its id, and carries a note when a
// note does (generated regulations share node ids such as "pasal-1").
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
