/*
 * Answers the viewer's mark questions from the two stores and forwards each store's change signal
 * as changed(). A store that was never given, or has been deleted since, answers false because its
 * QPointer reads null.
 */
#include "screens/viewer_screen/actions/store_viewer_marks.h"

#include "providers/annotations_provider.h"
#include "providers/settings_provider.h"

StoreViewerMarks::StoreViewerMarks(SettingsProvider* settings, AnnotationsProvider* annotations,
                                   QObject* parent)
    : ViewerMarks(parent)
    , settings_(settings)
    , annotations_(annotations) {
    if (settings)
        connect(settings, &SettingsProvider::bookmarksChanged, this, &ViewerMarks::changed);
    if (annotations)
        connect(annotations, &AnnotationsProvider::annotationsChanged, this, &ViewerMarks::changed);
}

bool StoreViewerMarks::isBookmarked(const QString& lawId, const QString& nodeId) const {
    return settings_ && settings_->isBookmarked(lawId, nodeId);
}

bool StoreViewerMarks::hasNote(const QString& lawId, const QString& nodeId) const {
    return annotations_ && annotations_->hasAnnotation(lawId, nodeId);
}
