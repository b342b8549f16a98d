#pragma once

#include "models/law.h"
#include "screens/saved_items/saved_entry.h"
#include "screens/saved_items/saved_item_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class DatabaseProvider;
class FoldersProvider;
class Messenger;
class ScreenServices;

// The pauses of a saved-item list, which tests shorten.
struct SavedListTiming {
    std::chrono::milliseconds startDelay{600};  // placeholders before the first load
    std::chrono::milliseconds typingPause{300}; // the search's typing pause
    std::chrono::milliseconds searchPause{300}; // the note list's placeholders after a search
    std::chrono::milliseconds pagePause{400};   // before a next page is appended
};

// The texts and looks in which the bookmark list and the note list differ.
struct SavedListTexts {
    QString title;
    QString searchHint;
    QString moveTitle;
    QString emptyIcon;        // with an empty query
    QString emptySearchTitle; // a query that found nothing
    QString emptySearchLine;  // its second line (may be empty)
    QString emptyAllTitle;    // nothing stored, filter "ALL"
    QString emptyFolderTitle; // nothing under another filter
    QStringList emptyLines;   // the second line with an empty query, as two lines
};

// The state shared by the bookmark list and the note list: the items of one store narrowed by a
// folder filter ("ALL", "UNORGANIZED" or a folder with its descendants) and a search text, newest
// first, shown 8 at a time; the folder bar (chips, breadcrumb, subfolders), creating folders,
// moving an item to a folder and the pull-to-refresh. The list is a snapshot of the store made by
// loadInitialData(); the folder bar follows the stores at once.
//
// Every step after a pause or an awaited store operation runs only while the state still exists
// (the state belongs to its page and ends with it).
class SavedListState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the state of the bookmark or the note list")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The filter: the search text and the folder chosen, and the empty state they select.
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY filterChanged)
    Q_PROPERTY(QString folderFilter READ folderFilter NOTIFY filterChanged)
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY filterChanged)
    // The items the filter passes and the pages of them shown.
    Q_PROPERTY(int currentPage READ currentPage NOTIFY itemsChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY itemsChanged)
    Q_PROPERTY(SavedItemListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ textsForQml CONSTANT)
    Q_PROPERTY(QVariantMap folderBar READ folderBar NOTIFY storesChanged)
    Q_PROPERTY(QVariantList folderChoices READ folderChoices NOTIFY storesChanged)
    // Empty, or the message that the stored folders or items could not be read.
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
    // A folder of the create-folder dialog is being saved ("Simpan" is disabled meanwhile).
    Q_PROPERTY(bool savingFolder READ savingFolder NOTIFY savingFolderChanged)
public:
    struct Dependencies {
        FoldersProvider* folders = nullptr;
        DatabaseProvider* database = nullptr;
        Messenger* messenger = nullptr;
        // Opens a regulation in the viewer focused on a node, with the opening's source.
        std::function<void(Law law, QString nodeId, QString source)> openViewer;

        // The application's stores and messages handed to a screen's engine, and the viewer.
        static Dependencies of(const ScreenServices& services);
    };

    ~SavedListState() override;

    static constexpr int kPageSize = 8;
    // How close to the end of the list a scroll asks for the next page.
    static constexpr double kLoadMoreDistance = 150.0;

    // The start: the placeholders, then the first load after the start delay. Runs once (QML
    // starts it when the screen's component is complete).
    void start();

    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool refreshing() const { return refreshing_; }
    QString searchQuery() const { return searchQuery_; }
    QString folderFilter() const { return folderFilter_; }
    int currentPage() const { return currentPage_; }
    int filteredCount() const { return int(filteredItems_.size()); }
    const QList<SavedEntry>& filteredItems() const { return filteredItems_; }
    const QList<SavedEntry>& displayedItems() const { return displayedItems_; }
    SavedItemListModel* rows() const { return rows_; }
    const SavedListTexts& texts() const { return texts_; }
    const SavedListTiming& timing() const { return timing_; }

    // Recomputes the filtered list from the store, back to the first page.
    Q_INVOKABLE void loadInitialData();
    // A change of the list's scroll position: near the end, the next page follows.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    // Appends the next page after the page pause.
    QCoro::Task<void> loadMoreData();
    // Every edit of the search field (restarts the typing pause).
    Q_INVOKABLE void onSearchChanged(const QString& text);
    // A chip, breadcrumb entry or subfolder chip: "ALL", "UNORGANIZED" or a folder id.
    Q_INVOKABLE void selectFolderFilter(const QString& value);
    // The pull-to-refresh: folders, then the items, then a load. Ends in refreshFinished().
    Q_INVOKABLE void refresh();
    QCoro::Task<void> refreshItems();

    // The folder bar: "buttonLabel", "selectedId" (empty when no folder is selected),
    // "selectedName", "chips" ({label, value, selected, isFolder}), "breadcrumbs" ({id, name,
    // selected}) and "subfolders" ({id, label}).
    QVariantMap folderBar() const;
    // Every folder, all levels in store order: {id, name, label ("<name> (Subfolder)" below the
    // root), isSubfolder}.
    QVariantList folderChoices() const;

    // The create-folder dialog's title for its argument (a folder id, or none).
    Q_INVOKABLE static QString createFolderTitle(const QVariant& parentId);
    // "Simpan" of the create-folder dialog: false for a blank name (the dialog stays) and while an
    // earlier save runs (nothing is made). Otherwise creates the folder and then, while the
    // screen exists, emits folderCreated() and reloads.
    bool savingFolder() const { return savingFolder_; }
    Q_INVOKABLE bool saveNewFolder(const QString& name, const QVariant& parentId);
    QCoro::Task<void> createFolder(QString name, std::optional<QString> parentId);

    // The move sheet's rows for an item: the root row, then every folder ({id (null for the
    // root), name, icon (the crossed-out folder for the root), isSubfolder, checked}).
    Q_INVOKABLE QVariantList moveRows(const QString& itemId) const;
    // A row of the move sheet: moves the item and then, while the screen exists, emits
    // itemMoved() and reloads.
    Q_INVOKABLE void moveItem(const QString& itemId, const QVariant& folderId);
    QCoro::Task<void> moveItemTo(QString itemId, std::optional<QString> folderId);

    // The card of a displayed item; "Buka Peraturan": the viewer at the item's node, or the
    // message that the regulation is not on this device.
    Q_INVOKABLE void openItem(const QString& itemId);

    // The displayed or filtered entry with that id.
    std::optional<SavedEntry> entryById(const QString& itemId) const;

    QString storeProblem() const;
    static QString unreadStoreText() {
        return QStringLiteral("Data tersimpan belum dapat dibaca. Perubahan baru disimpan setelah "
                              "data terbaca.");
    }

    static QString notDownloadedText() {
        return QStringLiteral("Peraturan belum diunduh ke perangkat ini");
    }
    // A QML value as a folder id: null, undefined and "" mean none.
    static std::optional<QString> folderIdOf(const QVariant& value);

signals:
    void loadingChanged();
    void loadingMoreChanged();
    void refreshingChanged();
    void filterChanged();
    void itemsChanged();
    // The folder or item store notified: the folder bar's counts and chips.
    void storesChanged();
    void folderCreated();
    void itemMoved();
    void refreshFinished();
    void storeProblemChanged();
    void savingFolderChanged();

protected:
    // Without stores: a subclass attaches them (attachList) before the start.
    SavedListState(SavedListTexts texts, SavedListTiming timing, QObject* parent);

    // The list's stores, messages and viewer; once, before the start.
    void attachList(Dependencies dependencies);

    // The store's items at this moment.
    virtual QList<SavedEntry> storeEntries() const { return {}; }
    // The same for a load (a subclass may keep the records the entries point into).
    virtual QList<SavedEntry> loadEntries() { return storeEntries(); }
    virtual QCoro::Task<void> fetchAndMergeItems();
    virtual QCoro::Task<void> moveInStore(QString itemId, std::optional<QString> folderId);
    // The display values of one card. Here those that every card shows: "id", "badge" (the
    // node's type and number in capitals) and "folderName" (empty at the root); a subclass adds
    // its own.
    virtual QVariantMap cardOf(const SavedEntry& entry) const;
    // The source of the viewer opening ("bookmarks", "annotations").
    virtual QString openSource() const { return {}; }
    // The typing pause ended with that text: by default the query applies and the list reloads.
    virtual void typingPauseEnded(const QString& text);

    // Subclasses call this with their item store's change signal and the signal of its stored
    // list becoming unread or read again.
    void watchItemStore(QObject* store, const char* changedSignal, const char* unreadSignal);
    // The item store's stored list could not be read.
    virtual bool itemStoreUnread() const { return false; }
    void setSearchQuery(const QString& text);
    void setLoading(bool loading);
    // Runs fn after the pause while the state exists.
    void after(std::chrono::milliseconds pause, std::function<void()> fn);
    // Replaces the messages on screen with a plain one for durationMs.
    void showBriefly(const QString& text, int durationMs) const;

    const Dependencies& deps() const { return deps_; }
    void classBegin() override {}
    void componentComplete() override { start(); }

private:
    QVariantMap textsForQml() const;
    QVariantMap emptyState() const;
    QVariantList folderChips() const;
    int countInFolder(const QList<SavedEntry>& entries, const QString& folderId) const;
    QList<QVariantMap> cardsOf(const QList<SavedEntry>& entries) const;

    Dependencies deps_;
    SavedListTexts texts_;
    SavedListTiming timing_;
    SavedItemListModel* rows_;
    QTimer debounceTimer_;
    QString pendingSearch_;
    bool started_ = false;

    QString searchQuery_;
    QString folderFilter_ = saved_items::kAllFilter;
    QList<SavedEntry> filteredItems_;
    QList<SavedEntry> displayedItems_;
    bool isLoading_ = true;
    bool isLoadingMore_ = false;
    bool refreshing_ = false;
    bool savingFolder_ = false;
    int currentPage_ = 1;
};
