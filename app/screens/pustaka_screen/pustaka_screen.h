#pragma once

#include "screens/pustaka_screen/catalogue_entry.h"
#include "screens/pustaka_screen/catalogue_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>

class AuthProvider;
class DatabaseProvider;
class Messenger;
namespace service {
class ServiceClient;
}

// The state of the online catalogue ("/pustaka"): the paged list of the service's regulations,
// 20 at a time, narrowed by a search text and a type chip (both sent to the service), the marks of
// entries stored on this machine, and the download of an entry into the local store with its
// activity entries and messages.
//
// Overlapping catalogue requests (a keystroke per request) are reconciled by age: only the answer
// of the request started last is applied, so a slow answer to an older search, chip or page never
// replaces or extends the list of a newer one. A next page that fails is asked for again at the
// next scroll to the end (the page counter goes back).
//
// Downloads run on after the screen is closed (the store and the activity log are the
// application's); only their messages are skipped then.
class PustakaScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(CatalogueListModel* catalogueEntries READ catalogueEntries CONSTANT)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedJenis READ selectedJenis NOTIFY selectedJenisChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchingChanged)
    // The paging: the page asked for last and whether the service may hold more.
    Q_PROPERTY(int currentPage READ currentPage NOTIFY pagingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    // The first page got no answer (no connection, time-out): the screen says the service cannot
    // be reached and offers retry().
    Q_PROPERTY(bool isUnreachable READ isUnreachable NOTIFY reachabilityChanged)
public:
    // The home screen needs the same four for its own reasons; each list follows its screen.
    struct Dependencies {
        DatabaseProvider* store = nullptr;
        AuthProvider* auth = nullptr;
        service::ServiceClient* client = nullptr;
        Messenger* messenger = nullptr;
    };

    // The screen's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit PustakaScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    explicit PustakaScreenState(Dependencies dependencies, QObject* parent = nullptr);
    ~PustakaScreenState() override;

    // The start of the screen: the category list and the first page, neither awaited. Runs once
    // (QML starts it when the screen's component is complete).
    void start();

    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    CatalogueListModel* catalogueEntries() const { return entries_; }
    QString searchQuery() const { return searchQuery_; }
    QString selectedJenis() const { return selectedJenis_; }
    bool isSearching() const { return isSearching_; }
    int currentPage() const { return currentPage_; }
    bool hasMore() const { return hasMore_; }
    QStringList categories() const { return categories_; }
    bool isUnreachable() const { return isUnreachable_; }

    // A change of the search field: the text as typed, and a first page at once.
    void setSearchQuery(const QString& text);
    // The app bar's search toggle: opening only shows the field; closing clears the text, asks
    // for a first page and hides the field.
    Q_INVOKABLE void toggleSearch();
    // A type chip: selects its label (also the selected one) and asks for a first page.
    Q_INVOKABLE void selectJenis(const QString& label);

    // Requests the page currentPage; replaces the entries (isLoadMore false, which also resets
    // the page to 1) or extends them.
    QCoro::Task<void> fetchRegulations(bool isLoadMore = false);
    QCoro::Task<void> fetchCategories();
    // The list's scroll listener: near the end (200 pixels) the next page is asked for, unless a
    // request runs or the list has ended.
    Q_INVOKABLE void onScroll(qreal offset, qreal maxScrollExtent);
    QCoro::Task<void> loadNextPage();
    // "Coba Lagi": asks for the first page again.
    Q_INVOKABLE void retry();

    // The download and update buttons of an entry (by row of catalogueEntries): starts the
    // download without waiting for it.
    Q_INVOKABLE void downloadRegulation(int row);
    void downloadRegulation(const CatalogueEntry& entry);
    // The download of one entry into the local store.
    QCoro::Task<void> startDownloadProcess(CatalogueEntry entry);

    // The texts of the screen.
    static QString downloadingText() { return QStringLiteral("Mengunduh regulasi..."); }
    static QString downloadedText() {
        return QStringLiteral("Berhasil diunduh untuk dibaca offline!");
    }
    static QString sessionEndedText() {
        return QStringLiteral("Sesi Anda telah berakhir karena login di perangkat lain.");
    }
    static QString downloadFailedText() { return QStringLiteral("Gagal mengunduh"); }
    static QString unreachableText() {
        return QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet Anda.");
    }

signals:
    void loadingChanged();
    void loadingMoreChanged();
    void searchQueryChanged();
    void selectedJenisChanged();
    void searchingChanged();
    void pagingChanged();
    void categoriesChanged();
    void reachabilityChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    void attach(Dependencies dependencies);
    // The request flags, to announce only those that a step changed.
    struct Flags {
        bool loading;
        bool loadingMore;
        int page;
        bool hasMore;
        bool unreachable;
    };
    Flags flags() const {
        return {isLoading_, isLoadingMore_, currentPage_, hasMore_, isUnreachable_};
    }
    void announce(const Flags& before);

    Dependencies deps_;
    CatalogueListModel* entries_;
    bool started_ = false;

    bool isLoading_ = false;
    bool isLoadingMore_ = false;
    QString searchQuery_;
    QString selectedJenis_ = QStringLiteral("All");
    bool isSearching_ = false;
    int currentPage_ = 1;
    bool hasMore_ = true;
    bool isUnreachable_ = false;
    QStringList categories_ = catalogue::defaultCategories();

    // The number of the catalogue request started last; only its answer is applied.
    quint64 latestPageRequest_ = 0;
};
