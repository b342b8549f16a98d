#pragma once

#include "models/annotation_item.h"
#include "models/node_fields.h"
#include "providers/marked_nodes.h"
#include "providers/synced_list.h"
#include "utils/creation_clock.h"
#include "utils/iso_date_time.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <boost/json.hpp>

#include <optional>

class SecureStore;

// The change-notifying holder of the user's notes (AnnotationItem), in creation and merge
// order. The list lives in the secure store under "annotations" and is kept in step with the
// service ("annotations") as SyncedListBase describes.
//
// Every change alters the list and notifies before its first wait, then completes after the save
// and the upload. QML reaches the application's instance as the singleton "AnnotationsProvider".
class AnnotationsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(AnnotationsProvider)
    // Each note as a map of its JSON form, in list order.
    Q_PROPERTY(QVariantList annotations READ annotationsForQml NOTIFY annotationsChanged)
public:
    // The named arguments of addAnnotation.
    struct NewAnnotation {
        std::optional<QString> folderId{};
        QString lawId{};
        QString lawTitle{};
        std::optional<QString> link{};
        NodeFields node{};
        QString note{};
    };
    // The named arguments of updateAnnotationById.
    struct AnnotationEdit {
        std::optional<QString> folderId{}; // null puts the note at the root
        QString id{};
        std::optional<QString> link{};
        QString note{};
    };

    // Starts the load.
    AnnotationsProvider(SecureStore* store, service::ServiceClient* client,
                        QObject* parent = nullptr);
    ~AnnotationsProvider() override;

    SecureStore* storage() const { return list_.storage(); }
    const QList<AnnotationItem>& annotations() const { return list_.items(); }

    // ---- changes ----

    // A new note on the node, timestamped now, with an id by ItemIdScheme, appended.
    QCoro::Task<void> addAnnotation(NewAnnotation args);
    // Replaces the note with that id by one with the given note, link and folder and the current
    // time (law and node fields kept). An unknown id changes nothing and notifies nothing.
    QCoro::Task<void> updateAnnotationById(AnnotationEdit args);
    // Removes every note with that id (saved and uploaded also when none matched).
    QCoro::Task<void> deleteAnnotationById(QString id);
    // Files the note with that id in another folder (null: the root); its timestamp stays. An
    // unknown id changes nothing.
    QCoro::Task<void> moveToFolderById(QString id, std::optional<QString> folderId);

    // ---- queries ----

    QList<AnnotationItem> getAnnotationsForNode(const QString& nodeId) const;
    // A note on a node with that id (in any regulation) / on the node of that regulation.
    Q_INVOKABLE bool hasAnnotation(const QString& nodeId) const;
    bool hasAnnotation(const QString& lawId, const QString& nodeId) const;

    // ---- synchronisation ----

    QCoro::Task<void> fetchAndMergeAnnotations();
    QCoro::Task<void> syncAnnotationsToServer();

    // The initial load has ended (the list read, or left empty after a failure).
    bool isLoaded() const { return list_.isLoaded(); }
    // The stored notes could not be read (see SyncedListBase): changes are kept, not saved.
    bool loadFailed() const { return list_.storedListUnread(); }
    QCoro::Task<void> waitUntilLoaded();
    // No load, save, upload or fetch of the list is running (tests wait for it).
    QCoro::Task<void> waitUntilIdle();

signals:
    void annotationsChanged();
    void loadFailedChanged();

private:
    // A creation time whose id (ItemIdScheme) no note of the list has, later than every one used.
    IsoDateTime newCreationTime(const QString& nodeId, const std::optional<QString>& folderId);
    QCoro::Task<void> loadAnnotations();
    QCoro::Task<void> saveAnnotations();
    QVariantList annotationsForQml() const;

    SyncedList<AnnotationItem> list_;
    // The nodes the notes are on, made when first asked after a change.
    MarkedNodes<AnnotationItem> notedNodes_;
    // Creation times in whole milliseconds, so that two notes never share an id.
    CreationClock creationClock_{1000};
};
