#pragma once

#include "providers/request_notice_dialogs.h"
#include "screens/home_screen/home_empty_state.h"
#include "screens/home_screen/home_law_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>

class AuthProvider;
class DatabaseProvider;
class Messenger;
class PageNavigation;
class QQuickWindow;
namespace service {
class ServiceClient;
}

// The intervals of the home screen, which tests shorten.
struct HomeTiming {
    // The request-notice check while signed in.
    std::chrono::milliseconds noticeInterval{15000};
};

// The state of the home screen ("/"), the offline library: the stored regulations
// (DatabaseProvider.laws) narrowed by a free-text search and a category chip, as a list or a grid;
// the empty states; the portal link; and the request-notice check for the whole application, once
// after the first frame and then every 15 seconds while signed in.
//
// Every notification of the store refilters the list; a new library (a finished load) prepares
// the regulations' search texts once, so a keystroke only searches.
class HomeScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(bool isGridView READ isGridView WRITE setGridView NOTIFY viewModeChanged)
    // The chips follow the service's categories and the types of the stored regulations.
    Q_PROPERTY(QStringList cmsCategories READ cmsCategories NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList chipLabels READ chipLabels NOTIFY categoriesChanged)
    Q_PROPERTY(HomeLawListModel* filteredLaws READ filteredLaws CONSTANT)
    Q_PROPERTY(bool hasLaws READ hasLaws NOTIFY hasLawsChanged)
    Q_PROPERTY(QVariantMap emptyState READ emptyStateForQml NOTIFY emptyStateChanged)
    Q_PROPERTY(QString portalUrl READ portalUrl CONSTANT)
    Q_PROPERTY(RequestNoticeDialogs* noticeDialogs READ noticeDialogs WRITE setNoticeDialogs NOTIFY
                   noticeDialogsChanged)
    Q_PROPERTY(bool notificationTimerActive READ notificationTimerActive NOTIFY
                   notificationTimerActiveChanged)
public:
    // The catalogue's screen needs the same four for its own reasons; each list follows its screen.
    struct Dependencies {
        DatabaseProvider* store = nullptr;
        AuthProvider* auth = nullptr;
        service::ServiceClient* client = nullptr;
        Messenger* messenger = nullptr;
        PageNavigation* navigation = nullptr;
    };

    // The screen's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit HomeScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    HomeScreenState(Dependencies dependencies, HomeTiming timing, QObject* parent = nullptr);
    ~HomeScreenState() override;

    // The start of the screen: the category fetch, not awaited. Runs once (QML starts it when the
    // screen's component is complete).
    void start();
    // Waits for the first frame of the window, then calls firstFrameEnded().
    Q_INVOKABLE void watchFirstFrame(QQuickWindow* window);
    // After the first frame: the first request-notice check and the 15-second timer.
    Q_INVOKABLE void firstFrameEnded();

    bool isSearching() const { return isSearching_; }
    QString searchQuery() const { return searchQuery_; }
    QString selectedCategory() const { return selectedCategory_; }
    bool isGridView() const { return isGridView_; }
    QStringList cmsCategories() const { return cmsCategories_; }
    QStringList chipLabels() const;
    HomeLawListModel* filteredLaws() const { return filtered_; }
    bool hasLaws() const;
    HomeEmptyState emptyState() const;
    QString portalUrl() const;
    RequestNoticeDialogs* noticeDialogs() const { return noticeDialogs_; }
    // Where the request-notice dialogs open (the screen's dialog host).
    void setNoticeDialogs(RequestNoticeDialogs* dialogs);
    bool notificationTimerActive() const { return notificationTimer_ != nullptr; }
    const HomeTiming& timing() const { return timing_; }

    // A change of the search field: the text as typed.
    void setSearchQuery(const QString& text);
    // The search toggle: closing first clears the text; then the field shows or hides.
    Q_INVOKABLE void toggleSearch();
    // A category chip (also the selected one).
    Q_INVOKABLE void selectCategory(const QString& label);
    void setGridView(bool grid);
    // Opens the regulation of a row of filteredLaws in the viewer.
    Q_INVOKABLE void openLaw(int row);
    // The disclaimer's portal link.
    Q_INVOKABLE void openPortal();
    // "Gunakan Penyimpanan Default".
    Q_INVOKABLE void useDefaultStorage();

    QCoro::Task<void> fetchCmsCategories();
    QCoro::Task<void> restoreDefaultStorage();

    // Whether a regulation passes the current search and category.
    bool lawMatchesFilter(const Law& law) const;

    static QString defaultStorageRestoredText() {
        return QStringLiteral("Penyimpanan diatur kembali ke default.");
    }
    // "Gunakan Penyimpanan Default" when no folder had been chosen.
    static QString defaultStorageAlreadyUsedText() {
        return QStringLiteral("Penyimpanan default sudah digunakan.");
    }
    // ... when the regulations still cannot be loaded; restored: a chosen folder was dropped.
    static QString defaultStorageStillFailingText(bool restored, const QString& cause);

signals:
    void searchingChanged();
    void searchQueryChanged();
    void selectedCategoryChanged();
    void viewModeChanged();
    void categoriesChanged();
    void hasLawsChanged();
    void emptyStateChanged();
    void noticeDialogsChanged();
    void notificationTimerActiveChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    void attach(Dependencies dependencies);
    void storeChanged();
    void noticeTick();
    QVariantMap emptyStateForQml() const { return emptyState().toVariantMap(); }

    Dependencies deps_;
    HomeTiming timing_;
    HomeLawListModel* filtered_;
    bool started_ = false;
    bool firstFrameSeen_ = false;

    bool isSearching_ = false;
    QString searchQuery_;
    QString selectedCategory_ = home_filter::kAllCategory;
    bool isGridView_ = false;
    std::unique_ptr<QTimer> notificationTimer_;
    QStringList cmsCategories_;
    QPointer<RequestNoticeDialogs> noticeDialogs_;
    // The library the list was last filled from (shares the store's list until a load replaces
    // it).
    QList<Law> shownLaws_;
    // The empty state as last announced, so a store notification that leaves it as it was wakes
    // nothing.
    QVariantMap shownEmptyState_;
};
