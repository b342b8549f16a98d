#pragma once

#include "app_state.h"
#include "models/node_fields.h"
#include "providers/synced_list.h"
#include "utils/iso_date_time.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <boost/json.hpp>

#include <optional>

class SecureStore;

// A personal note on one article-tree node of one regulation, with an optional web link, filed
// in a folder or at the root. Immutable: a change makes a new record with the same id.
struct AnnotationItem {
    QString id;                      // "id"
    QString lawId;                   // "lawId"
    QString lawTitle;                // "lawTitle"
    QString nodeId;                  // "nodeId"
    QString nodeType;                // "nodeType"
    QString nodeNumber;              // "nodeNumber"
    QString nodeTitle;               // "nodeTitle"
    QString nodeContent;             // "nodeContent" (HTML)
    QString note;                    // "note"
    std::optional<QString> link;     // "link"
    std::optional<QString> folderId; // "folderId": null for the root
    // "timestamp": the last addition or note edit (a move keeps it); the merge time and the list
    // screens' sort key.
    IsoDateTime timestamp;
    // Read from JSON without "timestamp" (it then holds the time of reading): such a copy from
    // the service never replaces a local note at a merge.
    bool timestampWasAbsent = false;

    // The constructor's named arguments (an empty or absent id is made by ItemIdScheme). Name
    // the value before a co_await that uses it (a braced temporary there is destroyed twice).
    struct Fields {
        std::optional<QString> folderId{};
        QString lawId{};
        QString lawTitle{};
        std::optional<QString> link{};
        QString nodeContent{};
        QString nodeId{};
        QString nodeNumber{};
        QString nodeTitle{};
        QString nodeType{};
        QString note{};
        IsoDateTime timestamp{};
        std::optional<QString> id{};
    };

    AnnotationItem() = default;
    explicit AnnotationItem(Fields fields);

    // Reads a JSON object: absent (or null) fields take their defaults ("" texts, null link and
    // folder, the time of reading, an id by ItemIdScheme); "id" of another kind is taken in its
    // text form; any other field of the wrong kind, or a timestamp that is not an ISO-8601 text,
    // throws RecordFormatError.
    static AnnotationItem fromJson(const boost::json::value& json);
    // All twelve keys, in the order of the fields above.
    boost::json::object toJson() const;

    const IsoDateTime& mergeTime() const { return timestamp; }
    bool mergeTimeWasAbsent() const { return timestampWasAbsent; }

    bool operator==(const AnnotationItem&) const = default;
};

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
    KAVORIND_QML_HOLDER(AnnotationsProvider)
    // Each note as a map of its JSON form, in list order.
    Q_PROPERTY(QVariantList annotations READ annotationsForQml NOTIFY changed)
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

    // The store and the client are the application's unless given (tests). Starts the load.
    explicit AnnotationsProvider(SecureStore* store, service::ServiceClient* client = nullptr,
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
    Q_INVOKABLE bool hasAnnotation(const QString& nodeId) const;

    // ---- synchronisation ----

    QCoro::Task<void> fetchAndMergeAnnotations();
    QCoro::Task<void> syncAnnotationsToServer();

    // The initial load has ended (the list read, or left empty after a failure).
    bool isLoaded() const { return list_.isLoaded(); }
    QCoro::Task<void> waitUntilLoaded();
    // No load, save, upload or fetch of the list is running (tests wait for it).
    QCoro::Task<void> waitUntilIdle();

signals:
    void changed();

private:
    // The holder of the running application: its secure store and service client.
    AnnotationsProvider();

    QCoro::Task<void> loadAnnotations();
    QCoro::Task<void> saveAnnotations();
    QVariantList annotationsForQml() const;

    SyncedList<AnnotationItem> list_;
};
