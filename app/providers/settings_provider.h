#pragma once

#include "models/bookmark_item.h"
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
#include <QSet>
#include <QString>
#include <QVariantList>

#include <boost/json.hpp>

#include <optional>

class SecureStore;

// The theme choice.
enum class ThemePreference { system, light, dark };

// The change-notifying holder of the reader settings (theme, font family, font size, push flag),
// kept in the secure store, and of the user's bookmarks, kept in the secure store under
// "bookmarks" and in step with the service ("bookmarks") as SyncedListBase describes. Every
// bookmark change alters the list and notifies before its first wait, then completes after the
// save and the upload.
class SettingsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(SettingsProvider)
    Q_PROPERTY(QString themeModeName READ themeModeName NOTIFY themeModeChanged)
    Q_PROPERTY(QString fontName READ fontName NOTIFY fontNameChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool pushNotifications READ pushNotifications NOTIFY pushNotificationsChanged)
    // Each bookmark as a map of its JSON form, in list order.
    Q_PROPERTY(QVariantList bookmarks READ bookmarksForQml NOTIFY bookmarksChanged)
public:
    // Starts the load.
    SettingsProvider(SecureStore* store, service::ServiceClient* client, QObject* parent = nullptr);
    ~SettingsProvider() override;

    SecureStore* storage() const { return storage_; }
    ThemePreference themeMode() const { return themeMode_; }
    QString themeModeName() const; // "system", "light", "dark"
    QString fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    bool pushNotifications() const { return pushNotifications_; }
    const QList<BookmarkItem>& bookmarks() const { return bookmarks_.items(); }

    // Each sets its field, notifies, then completes when the value is written. A store failure
    // reaches the caller; the in-memory value stays.
    QCoro::Task<void> setThemeMode(ThemePreference mode);
    QCoro::Task<void> setFontName(QString name);
    QCoro::Task<void> setFontSize(double size);
    QCoro::Task<void> setPushNotifications(bool enabled);

    // For QML: start the setter without waiting; a failure goes to the debug log.
    Q_INVOKABLE void changeThemeMode(const QString& name);
    Q_INVOKABLE void changeFontName(const QString& name);
    Q_INVOKABLE void changeFontSize(double size);
    Q_INVOKABLE void changePushNotifications(bool enabled);

    // ---- bookmarks ----

    // A new bookmark of the node in that folder (null: the root), timestamped now, with an id by
    // ItemIdScheme, appended (without looking for an existing one).
    QCoro::Task<void> addBookmark(QString lawId, QString lawTitle, NodeFields node,
                                  std::optional<QString> folderId);
    // Removes the first bookmark of the node (in any folder), or adds one at the root when there
    // is none.
    QCoro::Task<void> toggleBookmark(QString lawId, QString lawTitle, NodeFields node);
    // Removes every bookmark with that id (saved and uploaded also when none matched).
    QCoro::Task<void> removeBookmarkById(QString id);
    QCoro::Task<void> clearAllBookmarks();
    // Files the bookmark with that id in another folder (null: the root); id and timestamp stay.
    // An unknown id changes nothing and notifies nothing.
    QCoro::Task<void> moveToFolderById(QString id, std::optional<QString> folderId);
    // The bookmark list's undo: puts a removed bookmark back at its old index (clamped to the
    // list), notifies, saves and uploads.
    QCoro::Task<void> restoreBookmark(qsizetype index, BookmarkItem bookmark);

    // Node ids repeat between regulations: a node is named by its regulation too.
    Q_INVOKABLE bool isBookmarked(const QString& lawId, const QString& nodeId) const;
    QList<BookmarkItem> getBookmarksForNode(const QString& lawId, const QString& nodeId) const;
    // A bookmark of the node in exactly that folder (null matches only null, "" only "").
    bool isNodeBookmarkedInFolder(const QString& lawId, const QString& nodeId,
                                  const std::optional<QString>& folderId) const;

    QCoro::Task<void> fetchAndMergeBookmarks();
    QCoro::Task<void> syncBookmarksToServer();
    // No load, save, upload or fetch of the bookmarks is running (tests wait for it).
    QCoro::Task<void> waitUntilIdle();

    // Completes once the initial load has ended (loaded, or stopped by a store failure).
    QCoro::Task<void> waitUntilLoaded();
    bool isLoaded() const { return loaded_; }
    // The stored bookmarks could not be read (see SyncedListBase): changes are kept, not saved.
    bool bookmarksLoadFailed() const { return bookmarks_.storedListUnread(); }

    // The stored texts.
    static QString themePreferenceText(ThemePreference mode); // "ThemeMode.system"
    static ThemePreference themePreferenceFromText(const QString& text);
    static QString fontSizeText(double size);            // 14 -> "14.0"
    static double fontSizeFromText(const QString& text); // not a finite number -> 14.0

signals:
    void themeModeChanged();
    void fontNameChanged();
    void fontSizeChanged();
    void pushNotificationsChanged();
    // The bookmark list changed (also its order, a record's folder).
    void bookmarksChanged();
    void bookmarksLoadFailedChanged();
    void loadFinished();

private:
    static SyncedList<BookmarkItem>::LoadPolicy bookmarksLoadPolicy();
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> saveBookmarks();
    // A bookmark timestamped now, later than every one made before, with an id (ItemIdScheme)
    // that no bookmark of the list has.
    BookmarkItem newBookmark(const QString& lawId, const QString& lawTitle, const NodeFields& node,
                             const std::optional<QString>& folderId);
    QVariantList bookmarksForQml() const;

    SecureStore* storage_;
    ThemePreference themeMode_ = ThemePreference::system;
    QString fontName_ = QStringLiteral("Times New Roman");
    double fontSize_ = 14.0;
    bool pushNotifications_ = false;
    bool loaded_ = false;
    SyncedList<BookmarkItem> bookmarks_;
    CreationClock creationClock_{1000}; // whole milliseconds, as the ids have
    // The regulation and node ids of the bookmarks, made when first asked after a change.
    MarkedNodes<BookmarkItem> bookmarkedNodes_;
};
