#pragma once

#include "models/law.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DatabaseProvider;
class LinkSource;
class Messenger;
class PageNavigation;
namespace service {
class ServiceClient;
}

// What one link asks for.
struct DeepLinkAction {
    enum class Kind {
        None,    // the link names nothing this program opens
        Summary, // the summary screen of the regulation `target`
        Viewer,  // the viewer on the regulation `target`, focused on `focus` when given
        Route,   // the named route `target` ("/pustaka", "/settings", "/bookmarks", "/annotations")
    };
    Kind kind = Kind::None;
    QString target;
    std::optional<QString> focus;

    bool operator==(const DeepLinkAction&) const = default;
};

// A screen made ahead of its opening (the viewer of a link at start, made during the routing
// delay). Dropped unopened, it ends with what it made.
class PreparedPage {
public:
    virtual ~PreparedPage() = default;
    // Pushes the screen; false when it cannot (the caller then opens the screen the usual way).
    virtual bool push() = 0;
};

// Links of the "kavorind" scheme, and web links passed at start, open a regulation in the viewer,
// a regulation's summary or one of four screens:
//
//     kavorind://viewer/<id>?focus=<node>     kavorind:///viewer/<id>    https://host/viewer/<id>
//     kavorind://preview/<id>                 kavorind://pustaka         https://host/settings
//
// Links are outside input: an id is only compared with stored regulations, put into a request
// as one percent-encoded path segment, and read as the stored file "<id>.json" only once the
// regulation store has taken it as a file name; an id made only of dots is refused; nothing from
// a link names a command. Every link is routed 300 ms after it arrives, and only once the
// navigator has a context (a link before that is dropped); a link among the start-up arguments
// arrived with the process, its 300 ms count from the process's start, and it waits for the
// navigator when the root is not made by then. A viewer link that comes while the store is
// loading (at start) has its regulation read from its own file during the wait, and its viewer
// made, so the viewer opens without waiting for the whole folder scan. QML reaches the helper as
// the singleton "DeepLinkHelper" (the root shows the waiting indicator while `waiting`).
class DeepLinkHelper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(DeepLinkHelper)
    // A regulation of a viewer link is being fetched from the service.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    // What the helper reaches outside itself. Empty functions do nothing.
    struct Dependencies {
        // The platform's source of opened links.
        LinkSource* linkSource = nullptr;
        // Writes the URL-scheme registration; throws std::exception on failure.
        std::function<void()> registerScheme;
        PageNavigation* navigator = nullptr;
        service::ServiceClient* client = nullptr;
        DatabaseProvider* database = nullptr;
        Messenger* messenger = nullptr;
        // Pushes the summary screen of a regulation id.
        std::function<void(QString regulationId)> openSummary;
        // Pushes the viewer on a regulation, focused on a node when given, without a source.
        std::function<void(Law law, std::optional<QString> focus)> openViewer;
        // Makes the viewer that openViewer would push, ahead of its opening; empty, or nullptr
        // returned: the viewer is made when it opens.
        std::function<std::unique_ptr<PreparedPage>(const Law& law, std::optional<QString> focus)>
            prepareViewer;
        // When the process started (the arrival of a link among the start-up arguments); empty:
        // when that link is handed on.
        std::function<std::optional<std::chrono::steady_clock::time_point>()> processStart;
        std::chrono::milliseconds routeDelay{300};
        std::chrono::milliseconds fetchTimeout{15000};
    };

    explicit DeepLinkHelper(Dependencies dependencies, QObject* parent = nullptr);

    // Once per process: rewrites the URL-scheme registration, routes the first link among args,
    // the link source's initial link and, for the rest of the run, every later link of the
    // source. A second call does nothing. Completes once the initial link has been asked for.
    QCoro::Task<void> initialize(QStringList args);
    bool isInitialized() const { return initialized_; }

    // Writes the URL-scheme registration (the registry on Windows, the desktop entry on the Linux
    // desktop); a failure is written to the log and otherwise ignored.
    void registerUrlScheme();

    // Routes one link after the delay (without waiting): counted from arrival, else from now.
    void handleUri(QUrl uri);
    void handleUri(QUrl uri, std::chrono::steady_clock::time_point arrival);

    // Opens the viewer on a regulation id: the stored regulation, else the one the service has
    // (fetched behind the waiting indicator). Completes when the viewer is pushed or the attempt
    // failed (with a message; an answer whose "success" is false is a failure too, shown with its
    // "message" when it has one).
    QCoro::Task<void> openViewer(QString id, std::optional<QString> focus);

    bool waiting() const { return waitingCount_ > 0; }

    // A link among the start-up arguments is still to be routed: the window can wait for the
    // screen it opens, so that its first frame shows that screen instead of the home screen.
    bool startLinkPending() const { return startLinkPending_; }

    // ---- the link rules ----
    // The first argument that starts with "kavorind://", "https://" or "http://" and parses as a
    // URL, read as tolerantly as the links of the link source (a blank or "|" in the path, letters
    // outside ASCII); nullopt when there is none.
    static std::optional<QUrl> linkArgument(const QStringList& args);
    // The route path: the path, or for a "kavorind" link whose host is not empty and holds no
    // ".", "/" + host + path.
    static QString routePath(const QUrl& uri);
    // What the link asks for.
    static DeepLinkAction actionFor(const QUrl& uri);

signals:
    void waitingChanged();
    // The link among the start-up arguments has been routed: its screen is pushed, its
    // regulation is being looked for in the whole folder or fetched, or the link was dropped.
    void startLinkRouted();

private:
    // A stored regulation read from its own file, and its viewer made, during the routing delay.
    struct ReadAhead {
        std::optional<Law> law;
        std::unique_ptr<PreparedPage> viewer;
    };
    using OwnFileRead = std::optional<QCoro::Task<ReadAhead>>;
    QCoro::Task<ReadAhead> readAhead(DeepLinkAction action);
    // Routes one link after the delay, without waiting; atStart: the link among the start-up
    // arguments.
    void startRouting(QUrl uri, std::chrono::steady_clock::time_point arrival, bool atStart);
    QCoro::Task<void> route(QUrl uri, std::chrono::steady_clock::time_point arrival, bool atStart);
    // Ends startLinkPending() (once; nothing when no start link is pending).
    void startLinkSettled();
    QCoro::Task<void> openViewer(QString id, std::optional<QString> focus, OwnFileRead ownFile);
    // Opens (true) or closes (false) one waiting indicator.
    void setWaiting(bool waiting);
    bool hasContext() const;

    Dependencies deps_;
    bool initialized_ = false;
    int waitingCount_ = 0;
    bool startLinkPending_ = false;
    LinkSource* source_ = nullptr;
};
