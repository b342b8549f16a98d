/*
 * Holds the support reports screen's state. A SignedInWatch on the account holder republishes
 * sign-in changes and loads the history once the screen has started and a user is signed in.
 * submitReport() checks the form, posts it and, on a 201 success, clears the fields, switches to
 * the history tab and reloads the history. loadHistory() wraps its request in the history-loading
 * flag, and readHistory() turns the answer into report objects or an error text. Every coroutine
 * returns right after its wait if the screen is gone.
 */
#include "screens/reports_screen/reports_screen.h"

#include "providers/auth_provider.h"
#include "screens/reports_screen/support_report.h"
#include "screens/screen_services.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "utils/analytics_helper.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

namespace {

// The history of an answer to GET "/reports/my-reports", or why it cannot be used.
struct HistoryRead {
    // Set only for a usable answer; an empty list is usable. Otherwise error says why.
    std::optional<QList<boost::json::object>> reports;
    QString error;
};

// Checks run in order: no answer, non-object body, status, success, a missing "reports", a
// non-list. The first failing check gives the error.
HistoryRead readHistory(const service::Response& r) {
    if (!r.answered())
        return {std::nullopt, r.error};
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isObject())
        return {std::nullopt, answer.error()};
    if (r.status != 200)
        return {std::nullopt, QStringLiteral("status %1").arg(r.status)};
    if (!answer.succeeded())
        return {std::nullopt, QStringLiteral("the answer has no \"success\" true")};
    const boost::json::value* list = answer.findPresent("reports");
    if (!list)
        return {std::nullopt, QStringLiteral("the answer has no \"reports\"")};
    if (!list->is_array())
        return {std::nullopt, QStringLiteral("\"reports\" is not a list")};
    QList<boost::json::object> reports;
    // Non-object items are skipped without error. Example: [{…}, 3, {…}] gives two reports.
    for (const boost::json::value& v : list->get_array())
        if (v.is_object())
            reports.append(v.get_object());
    return {std::move(reports), QString()};
}

} // namespace

// Connected in the constructor, so sign-in changes before start() are still announced, but loading
// waits for started_.
ReportsScreenState::ReportsScreenState(QObject* parent)
    : QObject(parent)
    , category_(support_report::defaultCategory()) {
    connect(&signedInWatch_, &SignedInWatch::signedInChanged, this, [this] {
        // Signing out only emits the signal; the shown history stays.
        emit signedInChanged();
        // A user who signs in from the prompt sees the history without having to refresh it.
        if (started_ && signedIn())
            async::startDetached(loadHistory(), QStringLiteral("Error loading reports history: "));
    });
}

ReportsScreenState::ReportsScreenState(Dependencies dependencies, QObject* parent)
    : ReportsScreenState(parent) {
    attach(dependencies);
}

// The braces follow the field order of Dependencies: auth, client, messenger.
void ReportsScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->auth, s->client, s->messenger});
}

void ReportsScreenState::attach(Dependencies dependencies) {
    deps_ = dependencies;
    // A QPointer, so auth_ becomes null if the account holder is destroyed.
    auth_ = dependencies.auth;
    signedInWatch_.watch(dependencies.auth);
}

// Runs once. Signed out, nothing loads until the watch reports a sign-in.
void ReportsScreenState::start() {
    if (started_)
        return;
    started_ = true;
    if (signedIn())
        async::startDetached(loadHistory(), QStringLiteral("Error loading reports history: "));
}

bool ReportsScreenState::signedIn() const {
    return signedInWatch_.signedIn();
}

// Values other than the two tabs are ignored, and the same tab emits nothing.
void ReportsScreenState::setCurrentTab(int tab) {
    if (tab != FormTab && tab != HistoryTab)
        return;
    if (tab == currentTab_)
        return;
    currentTab_ = tab;
    emit currentTabChanged();
}

QVariantList ReportsScreenState::categoryChoices() const {
    return support_report::categoryChoices();
}

// Unknown values are dropped silently, so category_ always holds a valid category.
void ReportsScreenState::setCategory(const QString& value) {
    if (!support_report::isCategory(value) || value == category_)
        return;
    category_ = value;
    emit categoryChanged();
}

void ReportsScreenState::setTitle(const QString& text) {
    if (text == title_)
        return;
    title_ = text;
    emit titleChanged();
}

void ReportsScreenState::setDescription(const QString& text) {
    if (text == description_)
        return;
    description_ = text;
    emit descriptionChanged();
}

// Skips only while a send runs; submitReport() checks the form and the account itself.
void ReportsScreenState::submit() {
    if (isSubmitting_)
        return;
    async::startDetached(submitReport(), QStringLiteral("Failed to send report: "));
}

void ReportsScreenState::refreshHistory() {
    async::startDetached(loadHistory(), QStringLiteral("Error loading reports history: "));
}

void ReportsScreenState::showFailure(const QString& text) {
    if (deps_.messenger)
        deps_.messenger->showFailure(text);
}

QCoro::Task<void> ReportsScreenState::submitReport() {
    const QPointer<ReportsScreenState> self(this);
    const QString titleError = support_report::titleError(title_);
    const QString descriptionError = support_report::descriptionError(description_);
    // Both messages are published in one signal, and only when either changed. They show even when
    // the send cannot go out.
    if (titleError != titleError_ || descriptionError != descriptionError_) {
        titleError_ = titleError;
        descriptionError_ = descriptionError;
        emit fieldErrorsChanged();
    }
    if (!titleError_.isEmpty() || !descriptionError_.isEmpty())
        co_return;
    // After a passing check, a missing token, client or running send returns without a message.
    if (isSubmitting_ || !auth_ || !auth_->token() || !deps_.client)
        co_return;

    // Set before the post, so a second submit() during the wait does nothing.
    isSubmitting_ = true;
    emit submittingChanged();

    boost::json::object body;
    body["category"] = json_text::toJson(category_);
    body["title"] = json_text::toJson(ecmaTrim(title_));
    body["description"] = json_text::toJson(ecmaTrim(description_));
    service::CallOptions options;
    options.bearer = *auth_->token();
    service::ServiceClient* client = deps_.client;
    auto sending = client->post(QStringLiteral("/reports"), std::move(body), options);
    const service::Response r = co_await std::move(sending);
    // A closed screen returns at once; its flag is not reset.
    if (!self)
        co_return;

    const QString unreachable = QStringLiteral("Gagal terhubung ke server: ");
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!r.answered()) {
        showFailure(unreachable + r.userError);
    } else if (!answer.isReadable()) {
        showFailure(unreachable + answer.userError());
    } else if (r.status == 201 && answer.succeeded()) {
        if (deps_.messenger)
            deps_.messenger->showSuccess(sentText());
        async::startDetached(AnalyticsHelper::logEvent());
        // The field setters emit their own signals. The error messages are already empty, since
        // the check passed.
        setTitle(QString());
        setDescription(QString());
        setCurrentTab(HistoryTab);
        async::startDetached(loadHistory(), QStringLiteral("Error loading reports history: "));
    } else {
        showFailure(QStringLiteral("Gagal mengirim laporan: ") +
                    answer.messageOr(QStringLiteral("Terjadi kesalahan pada server")));
    }
    // Reached on every path of a send whose screen is still open.
    isSubmitting_ = false;
    emit submittingChanged();
}

QCoro::Task<void> ReportsScreenState::loadHistory() {
    const QPointer<ReportsScreenState> self(this);
    // isHistoryLoading_ starts true, so the first load emits nothing here. Without a token or
    // client the flag goes back to false at once.
    setHistoryLoading(true);
    if (!auth_ || !auth_->token() || !deps_.client) {
        setHistoryLoading(false);
        co_return;
    }
    service::CallOptions options;
    options.bearer = *auth_->token();
    service::ServiceClient* client = deps_.client;
    auto fetching = client->get(QStringLiteral("/reports/my-reports"), options);
    const service::Response r = co_await std::move(fetching);
    if (!self)
        co_return;
    HistoryRead read = readHistory(r);
    // A failed read keeps the previous history and is only logged.
    if (read.reports)
        setReports(std::move(*read.reports));
    else
        debug_log::failure(lcScreens(),
                           QStringLiteral("Error loading reports history: ") + read.error);
    setHistoryLoading(false);
}

// The cards are rebuilt in the reports' order and announced by one historyChanged.
void ReportsScreenState::setReports(QList<boost::json::object> reports) {
    reports_ = std::move(reports);
    reportCards_.clear();
    for (const boost::json::object& report : reports_)
        reportCards_.append(support_report::cardOf(report));
    emit historyChanged();
}

void ReportsScreenState::setHistoryLoading(bool loading) {
    if (isHistoryLoading_ == loading)
        return;
    isHistoryLoading_ = loading;
    emit historyLoadingChanged();
}
