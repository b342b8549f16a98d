#pragma once

#include "providers/auth_provider.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AnnotationsProvider;
class DatabaseProvider;
class DeepLinkHelper;
class FoldersProvider;
class IncubatedRoot;
class InstanceOwner;
class LinkSource;
class Messenger;
class Navigator;
class QQmlApplicationEngine;
class QQmlComponent;
class QQmlEngine;
class ScreenServices;
class SecureStore;
class SettingsProvider;
class SlicedIncubationController;
class StartupTiming;
class StoreViewerMarks;
class SystemTheme;
class ThemeState;
class QWindow;
namespace service {
class ServiceClient;
}

// The one owner of the running application's objects: the secure store, the service client,
// the transient messages, the five holders, the theme, the viewer's provision marks, the
// navigator and the link handling, built in that order (each from what is built before it) and
// torn down in the reverse order; and the engine of the user interface, which goes first. It
// hands its instances to QML engines: QML reaches the same objects as singletons and cannot make
// second ones; the screens' state objects find them through their engine (ScreenServices).
//
// Building an Application starts the holders' loading work (the session restore, the folder
// scan, the settings and the three lists).
//
// The program's application object is given the data folder's instance owner (links/
// single_instance.h), which it keeps for its whole life: once the root runs, links that later
// starts hand over join the link source's stream, and a later start without a link brings the
// window to the front.
class Application : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString dataDir;      // the secure store's folder
        QString documentsDir; // the default regulation folder is "<documentsDir>/regulations"
        QString apiBaseUrl;   // empty: the build setting (KAVORIND_API_BASE_URL overrides it)
        AuthTiming authTiming;
        // Writes the URL-scheme registration; empty: the platform's for the running program.
        std::function<void()> registerScheme;
        // When the process started, which a link among the start-up arguments counts its
        // routing delay from; empty: the moment the link is handed on.
        std::function<std::optional<std::chrono::steady_clock::time_point>()> processStart;

        // The system's record of the process's start (process_start.h), the per-user folders
        // (directories.h; KAVORIND_DATA_DIR and KAVORIND_DOCUMENTS_DIR replace them) and the
        // build's service address.
        static Options fromEnvironment();
    };

    // What the root reports to the host program.
    struct RootCallbacks {
        // The root window exists, hidden, with its first frame's content (with the screen of a
        // link at start, once that link has been routed).
        std::function<void(QWindow* window)> ready;
        // The root could not be created.
        std::function<void(const QString& message)> failed;
    };

    explicit Application(Options options, QObject* parent = nullptr);
    Application(Options options, std::unique_ptr<InstanceOwner> instance,
                QObject* parent = nullptr);
    ~Application() override;

    SecureStore& store() const { return *store_; }
    service::ServiceClient& client() const { return *client_; }
    Messenger& messenger() const { return *messenger_; }
    SettingsProvider& settings() const { return *settings_; }
    AuthProvider& auth() const { return *auth_; }
    DatabaseProvider& database() const { return *database_; }
    AnnotationsProvider& annotations() const { return *annotations_; }
    FoldersProvider& folders() const { return *folders_; }
    ThemeState& theme() const { return *theme_; }
    StoreViewerMarks& marks() const { return *marks_; }
    Navigator& navigator() const { return *navigator_; }
    LinkSource& linkSource() const { return *linkSource_; }
    DeepLinkHelper& links() const { return *links_; }
    const ScreenServices& screenServices() const { return *services_; }
    const Options& options() const { return options_; }

    // Hands the application's instances to engine (for the whole life of the engine, which must
    // end before the application object).
    void provideTo(QQmlEngine* engine) const;

    // The start: the root of the user interface begins to be made in an engine of the
    // application's own, in slices while the event loop turns, and the link handling takes the
    // arguments (it rewrites the URL-scheme registration and routes a link among them); the root
    // is finished at once if it is not made before a link at start is routed. Completes once the
    // link handling has started; the requests of later starts are passed on once the root has
    // been made.
    QCoro::Task<void> start(QStringList args, RootCallbacks callbacks);
    QQmlApplicationEngine* engine() const { return engine_.get(); }

    // Calls still waiting for the service end as failed, and the work started in the background
    // (uploads, store writes, start-up reads) gets up to limit to finish and keep what it must
    // keep, instead of being cut off mid-way.
    void finishBackgroundWork(std::chrono::milliseconds limit);

    // At quit: the background work ends, then the user interface goes, while the toolkit it
    // draws with still stands.
    void quit();

    // A push message's data (the desktop build has no push-message service; nothing calls this).
    QCoro::Task<void> handlePushMessage(QVariantMap data);

private:
    void runRoot(RootCallbacks callbacks);
    // The root has been made or could not be.
    void rootSettled();
    // Hands the root window on with ready: at once, or when there is a link among the start-up
    // arguments, once it has been routed (at the latest a moment after its routing time).
    void readyAfterStartLink(QWindow* window, const std::function<void(QWindow*)>& ready);
    // The user interface goes: the viewer's page, the root, then the engine.
    void endEngine();
    // Shows the root window above the others and gives it the focus.
    void bringToFront();

    // Goes last: the data folder stays locked until everything else has ended.
    std::unique_ptr<InstanceOwner> instance_;
    Options options_;
    // Only while the start's moments are being reported (startup_timing.h).
    std::unique_ptr<StartupTiming> timing_;
    QmlInstances instances_;
    std::unique_ptr<SecureStore> store_;
    std::unique_ptr<service::ServiceClient> client_;
    std::unique_ptr<Messenger> messenger_;
    std::unique_ptr<SettingsProvider> settings_;
    std::unique_ptr<AuthProvider> auth_;
    std::unique_ptr<DatabaseProvider> database_;
    std::unique_ptr<AnnotationsProvider> annotations_;
    std::unique_ptr<FoldersProvider> folders_;
    std::unique_ptr<SystemTheme> systemTheme_;
    std::unique_ptr<ThemeState> theme_;
    std::unique_ptr<StoreViewerMarks> marks_;
    std::unique_ptr<Navigator> navigator_;
    std::unique_ptr<LinkSource> linkSource_;
    std::unique_ptr<DeepLinkHelper> links_;
    std::unique_ptr<ScreenServices> services_;
    std::unique_ptr<SlicedIncubationController> incubation_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    // The root window, made in slices (incubated_root.h); goes before the engine.
    std::unique_ptr<IncubatedRoot> root_;
    // The viewer's page, loaded in the background once the root runs, so that its types are
    // ready when a viewer opens; goes before the engine.
    std::unique_ptr<QQmlComponent> viewerPage_;
    QPointer<QWindow> rootWindow_;
    // The moment the root must run: before the routing of a link among the start-up arguments.
    std::chrono::steady_clock::time_point rootDeadline_;
};
