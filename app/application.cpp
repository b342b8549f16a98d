#include "application.h"

#include "first_frame_reveal.h"
#include "incubated_root.h"
#include "links/deep_link_helper.h"
#include "links/instance_owner.h"
#include "navigator.h"
#include "platform/directories.h"
#include "platform/link_source.h"
#include "platform/process_start.h"
#include "platform/secure_store.h"
#include "platform/system_theme.h"
#include "platform/url_scheme_registration.h"
#include "providers/annotations_provider.h"
#include "providers/database_provider.h"
#include "providers/folders_provider.h"
#include "providers/push_message_handler.h"
#include "providers/settings_provider.h"
#include "screens/screen_services.h"
#include "screens/summary_screen/summary_screen.h"
#include "screens/viewer_screen/actions/store_viewer_marks.h"
#include "screens/viewer_screen/prepared_viewer_page.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "service/service_client.h"
#include "sliced_incubation.h"
#include "startup_timing.h"
#include "theme_state.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "widgets/messenger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Short enough that a frame, an input event or a timer waits no longer than this for the root
// being made.
constexpr std::chrono::milliseconds kIncubationSlice{5};
// The root is finished at once this long before the routing of a link at start.
constexpr std::chrono::milliseconds kRootDeadlineMargin{50};
// The window of a start with a link shows once the link has been routed, so that its first frame
// holds the link's screen, not the home screen for a moment before it; at the latest this long
// after the link's routing moment (or after the root, when that comes later).
constexpr std::chrono::milliseconds kStartLinkShowWait{50};

// A viewer made during the routing of a link at start, pushed by the link.
class PreparedViewer : public PreparedPage {
public:
    PreparedViewer(PreparedViewerPage* page, StartupTiming* timing)
        : page_(page)
        , timing_(timing) {}
    ~PreparedViewer() override { delete page_.data(); }
    bool push() override {
        if (!page_ || !page_->push())
            return false;
        if (timing_)
            timing_->viewerPushed();
        return true;
    }

private:
    // Ends with the engine when that goes first.
    QPointer<PreparedViewerPage> page_;
    QPointer<StartupTiming> timing_;
};

} // namespace

Application::Options Application::Options::fromEnvironment() {
    Options o;
    o.processStart = [] {
        return process_start::time();
    };
    o.dataDir = directories::appDataDir();
    o.documentsDir = directories::documentsDir();
    return o;
}

Application::Application(Options options, QObject* parent)
    : Application(std::move(options), nullptr, parent) {}

Application::Application(Options options, std::unique_ptr<InstanceOwner> instance, QObject* parent)
    : QObject(parent)
    , instance_(std::move(instance))
    , options_(std::move(options))
    , timing_(StartupTiming::ifEnabled()) {
    store_ = std::make_unique<SecureStore>(SecureStore::Options{options_.dataDir});
    client_ = std::make_unique<service::ServiceClient>(options_.apiBaseUrl);
    messenger_ = std::make_unique<Messenger>(nullptr);
    settings_ = std::make_unique<SettingsProvider>(store_.get(), client_.get());
    auth_ = std::make_unique<AuthProvider>(store_.get(), options_.authTiming, client_.get());
    database_ = std::make_unique<DatabaseProvider>(store_.get(), options_.documentsDir);
    if (timing_)
        timing_->watchFirstLoad(database_.get());
    annotations_ = std::make_unique<AnnotationsProvider>(store_.get(), client_.get());
    folders_ = std::make_unique<FoldersProvider>(store_.get(), client_.get());
    systemTheme_ = std::make_unique<SystemTheme>();
    theme_ = std::make_unique<ThemeState>(settings_.get(), systemTheme_.get());
    marks_ = std::make_unique<StoreViewerMarks>(settings_.get(), annotations_.get());
    navigator_ = std::make_unique<Navigator>(nullptr);
    linkSource_ = std::make_unique<LinkSource>();

    DeepLinkHelper::Dependencies links;
    links.linkSource = linkSource_.get();
    links.registerScheme = options_.registerScheme;
    if (!links.registerScheme)
        links.registerScheme = [] {
            url_scheme_registration::registerScheme(QCoreApplication::applicationFilePath());
        };
    links.navigator = navigator_.get();
    links.client = client_.get();
    links.database = database_.get();
    links.messenger = messenger_.get();
    links.openSummary = [this](QString regulationId) {
        SummaryScreen::open(*navigator_, std::move(regulationId),
                            SummaryScreenState::Dependencies::of(*services_));
    };
    links.openViewer = [this](Law law, std::optional<QString> focus) {
        ViewerScreen::open(*navigator_, std::move(law), std::move(focus), std::nullopt);
        if (timing_)
            timing_->viewerPushed();
    };
    links.prepareViewer = [this](const Law& law,
                                 std::optional<QString> focus) -> std::unique_ptr<PreparedPage> {
        if (!engine_ || !viewerPage_)
            return nullptr;
        auto* page = new PreparedViewerPage(*navigator_, viewerPage_.get(),
                                            ViewerScreen(law, std::move(focus), std::nullopt),
                                            engine_.get());
        if (navigator_->hasContext())
            page->start();
        else
            connect(navigator_.get(), &Navigator::contextChanged, page, &PreparedViewerPage::start,
                    Qt::SingleShotConnection);
        return std::make_unique<PreparedViewer>(page, timing_.get());
    };
    // Read once: the link among the arguments and the root's deadline count from the same start.
    const std::optional<std::chrono::steady_clock::time_point> started =
        options_.processStart ? options_.processStart() : std::nullopt;
    links.processStart = [started] {
        return started;
    };
    // A link is routed only once the root runs, and a link at start is not to be dropped.
    rootDeadline_ =
        started.value_or(std::chrono::steady_clock::now()) + links.routeDelay - kRootDeadlineMargin;
    links_ = std::make_unique<DeepLinkHelper>(std::move(links));
    if (instance_) {
        // A link that a later start hands over is routed like any later link, in this window.
        connect(instance_.get(), &InstanceOwner::linkReceived, linkSource_.get(),
                &LinkSource::linkReceived);
        connect(instance_.get(), &InstanceOwner::linkReceived, this, &Application::bringToFront);
        connect(instance_.get(), &InstanceOwner::activationRequested, this, [this] {
            debug_log::line(lcLinks(), QStringLiteral("Another start asked for the window"));
            bringToFront();
        });
    }

    services_ = std::make_unique<ScreenServices>();
    services_->store = store_.get();
    services_->client = client_.get();
    services_->messenger = messenger_.get();
    services_->navigation = navigator_.get();
    services_->settings = settings_.get();
    services_->auth = auth_.get();
    services_->database = database_.get();
    services_->annotations = annotations_.get();
    services_->folders = folders_.get();
    services_->marks = marks_.get();

    instances_.give(store_.get());
    instances_.give(client_.get());
    instances_.give(messenger_.get());
    instances_.give(settings_.get());
    instances_.give(auth_.get());
    instances_.give(database_.get());
    instances_.give(annotations_.get());
    instances_.give(folders_.get());
    instances_.give(theme_.get());
    instances_.give(marks_.get());
    instances_.give(navigator_.get());
    instances_.give(links_.get());
    instances_.give(services_.get());
}

Application::~Application() {
    endEngine();
    // The rest goes in the reverse order of its making (the members' order).
}

void Application::provideTo(QQmlEngine* engine) const {
    instances_.provideTo(engine);
}

QCoro::Task<void> Application::start(QStringList args, RootCallbacks callbacks) {
    // The root's making starts first: its deadline comes before the routing of a link at start.
    runRoot(std::move(callbacks));
    co_await links_->initialize(std::move(args));
}

void Application::rootSettled() {
    // The requests of later starts are passed on once there is a root to route their links in.
    if (instance_) {
        instance_->listen();
        instance_->passRequestsOn();
    }
}

void Application::bringToFront() {
    QWindow* window = rootWindow_.data();
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->showNormal();
    window->raise();
    window->requestActivate();
}

void Application::runRoot(RootCallbacks callbacks) {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    provideTo(engine_.get());
    // The root is made in slices, so the UI thread turns while it is made (before the window
    // shows, the routing of a link waits on a timer of its own).
    incubation_ = std::make_unique<SlicedIncubationController>(kIncubationSlice);
    engine_->setIncubationController(incubation_.get());
    root_ = std::make_unique<IncubatedRoot>(engine_.get(),
                                            QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/MyApp.qml")));
    const auto untilDeadline = std::chrono::ceil<std::chrono::milliseconds>(
        rootDeadline_ - std::chrono::steady_clock::now());
    QTimer::singleShot(std::max(untilDeadline, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                       root_.get(), &IncubatedRoot::finishNow);
    connect(root_.get(), &IncubatedRoot::created, this, [this, callbacks](QObject* object) {
        auto* window = qobject_cast<QWindow*>(object);
        rootWindow_ = window;
        if (timing_)
            timing_->watch(qobject_cast<QQuickWindow*>(object));
        rootSettled();
        if (!window) {
            if (callbacks.failed)
                callbacks.failed(
                    QStringLiteral("the root of the user interface could not be created"));
            return;
        }
        // Owned by the window.
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            new FirstFrameReveal(quick);
        if (callbacks.ready)
            readyAfterStartLink(window, callbacks.ready);
    });
    connect(root_.get(), &IncubatedRoot::failed, this, [this, callbacks](const QString& errors) {
        // As the engine's own loading wrote them.
        qWarning().noquote() << errors;
        rootSettled();
        if (callbacks.failed)
            callbacks.failed(QStringLiteral("the root of the user interface could not be created"));
    });
    // The viewer's page loads on the engine's loader thread while the first screen shows; a
    // viewer opened later (a link at start, a tap) is then made without loading it.
    viewerPage_ = ViewerScreen::warm(engine_.get(), settings_->fontName(), settings_->fontSize());
}

void Application::readyAfterStartLink(QWindow* window, const std::function<void(QWindow*)>& ready) {
    if (!links_->startLinkPending()) {
        ready(window);
        return;
    }
    auto done = std::make_shared<bool>(false);
    const auto once = [done, ready, window = QPointer<QWindow>(window)] {
        if (*done || !window)
            return;
        *done = true;
        ready(window);
    };
    connect(links_.get(), &DeepLinkHelper::startLinkRouted, window, once, Qt::SingleShotConnection);
    // A root made after the link's routing moment has the link routed as soon as it is there.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        rootDeadline_ + kRootDeadlineMargin - std::chrono::steady_clock::now());
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)) + kStartLinkShowWait,
                       Qt::PreciseTimer, window, once);
}

void Application::endEngine() {
    viewerPage_.reset();
    root_.reset();
    engine_.reset();
    incubation_.reset();
}

void Application::finishBackgroundWork(std::chrono::milliseconds limit) {
    async::finishDetached(limit, [this] { client_->abortAll(); });
}

void Application::quit() {
    finishBackgroundWork(std::chrono::seconds(3));
    endEngine();
}

QCoro::Task<void> Application::handlePushMessage(QVariantMap data) {
    co_await pushMessageBackgroundHandler(std::move(data), store_.get(), options_.documentsDir);
}
