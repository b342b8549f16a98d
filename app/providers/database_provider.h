#pragma once

#include "models/law.h"
#include "utils/failure_text.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QThreadPool>

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <vector>

class SecureStore;

// A regulation id that cannot name a stored file, refused before any file is touched.
class RegulationIdError : public UserFailure {
public:
    explicit RegulationIdError(const QString& what)
        : UserFailure(what, failure_text::invalidRegulationId()) {}
};

// The change-notifying holder of the downloaded regulations. Each regulation is one encrypted
// file "<id>.json" in the storage folder (the folder the user chose, else "<documents>/
// regulations"); laws() is every regulation that can be read back from the scanned folders,
// sorted by title. Everything runs on the UI thread; the files of a scan are decrypted and parsed
// on the worker pool. A store is destroyed only once it is idle (waitUntilIdle): the application's
// store lives for the whole run.
class DatabaseProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(DatabaseProvider)
    // The number of regulations in laws().
    Q_PROPERTY(int lawCount READ lawCount NOTIFY libraryChanged)
    // The error of the last load when it failed as a whole; empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY libraryChanged)
    // The folder the user chose, as entered; empty for the default folder.
    Q_PROPERTY(QString customStoragePath READ customStoragePathText NOTIFY customStoragePathChanged)
public:
    // A store on the given secure store whose default folder is "<documentsDir>/regulations".
    // Starts its initialisation (the folder setting, then the first load) without waiting.
    DatabaseProvider(SecureStore* store, QString documentsDir, QObject* parent = nullptr);
    ~DatabaseProvider() override;

    SecureStore* storage() const { return storage_; }
    // The stored regulations, sorted by title (UTF-16 code units; equal titles in scan order).
    // Empty until the first load ends; replaced as a whole by each successful load.
    const QList<Law>& laws() const { return laws_; }
    int lawCount() const { return int(laws_.size()); }
    // What made the last load fail as a whole, for the user ("penyimpanan aman tidak dapat
    // dibaca atau ditulis"; the debug log has the failure's own text); null from the start of
    // every load.
    std::optional<QString> errorMessage() const { return errorMessage_; }
    // The chosen folder as entered (not trimmed); null means the default folder.
    std::optional<QString> customStoragePath() const { return customStoragePath_; }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    QString customStoragePathText() const { return customStoragePath_.value_or(QString()); }

    // Rescans the folders and replaces laws() with what they hold. Never fails: a failure of the
    // whole load keeps the previous list and sets errorMessage(). When loads overlap, only the
    // one that started last replaces the list.
    QCoro::Task<void> loadDownloadedLaws();
    // Stores jsonText (the service's regulation object as JSON text) as "<regulationId>.json" in
    // the storage folder, encrypted, then reloads. Refuses an id that cannot be a file name and
    // a text that is not a regulation. Throws a UserFailure (failure_text::of gives its cause for
    // the user); the previous file stays whole on any failure.
    QCoro::Task<void> saveRegulation(QString jsonText, QString regulationId);
    // Removes "<regulationId>.json" from the storage folder (nothing when it is not there), then
    // reloads. Throws.
    QCoro::Task<void> deleteRegulation(QString regulationId);
    // Chooses the storage folder (null or blank: the default folder). A folder that cannot be
    // created or written gives false and changes nothing; otherwise the setting is kept, the
    // store reloads, and the result is true. Never fails.
    QCoro::Task<bool> setCustomStoragePath(std::optional<QString> path);

    // The regulation with that id read from its own file "<id>.json" in the scanned folders, on
    // a thread of its own, without waiting for a running scan (links at start). nullopt when the
    // id is not a valid file name, no such file holds it, or the pass phrase cannot be read:
    // then only laws() after the scan can tell. Never fails.
    QCoro::Task<std::optional<Law>> readStoredRegulation(QString regulationId);
    // Whether no initialisation, load, save, delete or folder change is running (see
    // waitUntilIdle).
    bool isIdle() const { return activities_ == 0; }

    // updatedAt of the first listed regulation with that id; null when there is none.
    std::optional<QString> getLocalUpdatedAt(const QString& regulationId) const;
    // Whether a regulation with that id is listed.
    Q_INVOKABLE bool isDownloaded(const QString& regulationId) const;
    // The path of the default storage folder (the shared external storage's "regulations" where
    // the platform has one, else "<documents>/regulations"), without creating it.
    QString defaultStorageFolder() const;

    // Completes once no initialisation, load, save, delete or folder change of this store is
    // running.
    QCoro::Task<void> waitUntilIdle();

    // Whether id can be one file-name component on every platform the files may be copied to:
    // not empty, not only dots, no "/" or "\", none of the characters Windows forbids
    // (< > : " | ? * and control characters) and not a reserved device name ("CON", "NUL",
    // "COM1", ..., also with an extension).
    static bool isValidRegulationId(const QString& id);

signals:
    // A load began or ended: laws() and errorMessage() as they are now.
    void libraryChanged();
    void customStoragePathChanged();

private:
    // Coroutines waiting for a condition of this store; resumed from the event loop.
    struct Waiters {
        std::vector<std::coroutine_handle<>> handles;
        void resumeAll(QObject* context);
    };
    struct WaitAwaiter;
    class Activity;

    QCoro::Task<void> initStorage();
    QCoro::Task<QString> getStorageDir();
    QString getDefaultStorageDir();
    QCoro::Task<QString> getEncryptionKey();
    // Completes once the stored folder setting has been read by the initialisation.
    QCoro::Task<void> storagePathRead();
    static void refuseInvalidId(const QString& id);

    SecureStore* storage_;
    QList<Law> laws_;
    std::optional<QString> customStoragePath_;
    std::optional<QString> errorMessage_;
    QString documentsDir_;

    quint64 latestLoad_ = 0;
    bool storagePathRead_ = false;
    Waiters storagePathWaiters_;
    int activities_ = 0;
    Waiters idleWaiters_;
    // readStoredRegulation's work: its thread, apart from the scan's pool, and the scans that
    // wait for it.
    class OwnFileRead;
    struct {
        QThreadPool pool;
        int running = 0;
        Waiters waiters;
    } ownFileReads_;
};
