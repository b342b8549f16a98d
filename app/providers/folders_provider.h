#pragma once

#include "models/user_folder.h"
#include "providers/synced_list.h"
#include "utils/creation_clock.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class SecureStore;

// The change-notifying holder of the user's folders: one flat list of UserFolder records, in
// creation and merge order, that form a tree through their parent ids. Bookmarks and notes refer
// to a folder by its id. The list lives in the secure store under "user_folders" and is kept in
// step with the service ("folders") as SyncedListBase describes.
//
// Every change alters the list and notifies before its first wait, then completes after the save
// and the upload, so a caller that does not wait sees the change at once. Queries are safe on
// any parent ids, cycles included. QML reaches the application's instance as the singleton
// "FoldersProvider".
class FoldersProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(FoldersProvider)
    // Each folder as a map of its JSON form ("id", "name", "parentId", ...), in list order.
    Q_PROPERTY(QVariantList folders READ foldersForQml NOTIFY foldersChanged)
    // The stored folders could not be read (see SyncedListBase): changes are kept, not saved.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
public:
    // Starts the load.
    FoldersProvider(SecureStore* store, service::ServiceClient* client, QObject* parent = nullptr);
    ~FoldersProvider() override;

    SecureStore* storage() const { return list_.storage(); }
    const QList<UserFolder>& folders() const { return list_.items(); }

    // ---- changes ----

    // A new folder (id "folder_<ms>_<µs>" of the creation time, the name without surrounding
    // white space, the given parent, type "all"), appended; returns it after the save and upload.
    QCoro::Task<UserFolder> createFolder(QString name, std::optional<QString> parentId);
    // Renames and moves the folder with that id; a null parentId keeps its parent, an empty one
    // makes it a root folder. An unknown id changes nothing and notifies nothing.
    QCoro::Task<void> updateFolder(QString id, QString name, std::optional<QString> parentId);
    // Removes the folder and all its descendants (saved and uploaded also when none was found).
    // Bookmarks and notes keep their folder ids.
    QCoro::Task<void> deleteFolder(QString id);

    // ---- queries ----

    // The id, then breadth first every folder below it, each id once.
    Q_INVOKABLE QStringList getDescendantFolderIds(const QString& id) const;
    // The folders whose parent id equals id exactly (null matches only null), in list order.
    QList<UserFolder> getSubfolders(const std::optional<QString>& id) const;
    // The folders whose parent id is null or empty, in list order.
    QList<UserFolder> getRootFolders() const;
    // The first folder with that id; nullopt for a null or empty id or an unknown one.
    std::optional<UserFolder> getFolderById(const std::optional<QString>& id) const;
    std::optional<QString> getFolderName(const std::optional<QString>& id) const;
    // The path from a root folder down to the folder (empty when it does not exist); each folder
    // of a cycle of parent ids once.
    QList<UserFolder> getBreadcrumbs(const std::optional<QString>& id) const;

    // ---- synchronisation ----

    QCoro::Task<void> fetchAndMergeFolders();
    QCoro::Task<void> syncFoldersToServer();

    // The initial load has ended (the list read, or left empty after a failure).
    bool isLoaded() const { return list_.isLoaded(); }
    bool loadFailed() const { return list_.storedListUnread(); }
    QCoro::Task<void> waitUntilLoaded();
    // No load, save, upload or fetch of the list is running (tests wait for it).
    QCoro::Task<void> waitUntilIdle();

signals:
    void foldersChanged();
    void loadFailedChanged();

private:
    QCoro::Task<void> loadFolders();
    QCoro::Task<void> saveFolders();
    // The current time, later than every creation time this holder has used and giving an id
    // that no folder of the list has.
    IsoDateTime newCreationTime();
    QVariantList foldersForQml() const;

    SyncedList<UserFolder> list_;
    CreationClock creationClock_{1};
};
