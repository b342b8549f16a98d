#include "screens/viewer_screen/actions/store_viewer_marks.h"

#include "app_state.h"
#include "providers/annotations_provider.h"
#include "providers/settings_provider.h"

#include <QCoreApplication>

StoreViewerMarks::StoreViewerMarks(SettingsProvider* settings, AnnotationsProvider* annotations,
                                   QObject* parent)
    : ViewerMarks(parent)
    , settings_(settings)
    , annotations_(annotations) {
    if (settings)
        connect(settings, &SettingsProvider::changed, this, &ViewerMarks::changed);
    if (annotations)
        connect(annotations, &AnnotationsProvider::changed, this, &ViewerMarks::changed);
}

StoreViewerMarks* StoreViewerMarks::application() {
    static StoreViewerMarks* marks =
        new StoreViewerMarks(AppState::get<SettingsProvider>(),
                             AppState::get<AnnotationsProvider>(), QCoreApplication::instance());
    return marks;
}

bool StoreViewerMarks::isBookmarked(const QString&, const QString& nodeId) const {
    return settings_ && settings_->isBookmarked(nodeId);
}

bool StoreViewerMarks::hasNote(const QString&, const QString& nodeId) const {
    return annotations_ && annotations_->hasAnnotation(nodeId);
}
