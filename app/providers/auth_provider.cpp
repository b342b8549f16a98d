// The account session: the session rule, the start-up restore, the heartbeat, sign-in,
// registration, sign-out and the profile operations.
#include "providers/auth_provider.h"

#include "platform/secure_store.h"
#include "service/api_envelope.h"
#include "utils/analytics_helper.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "utils/json_variant.h"
#include "utils/notification_helper.h"

#include <QCoro/QCoroSignal>
#include <QSysInfo>

namespace {

// The secure-store key of the bearer token: read at start-up, written at sign-in, removed at
// sign-out.
const QString kAuthToken = QStringLiteral("auth_token");

// The result text of a sign-in, registration or profile update that got no usable answer; error
// is the failure's text for the user.
QString networkFailure(const QString& error) {
    // For example, networkFailure("timeout") gives "Koneksi jaringan gagal: timeout".
    return QStringLiteral("Koneksi jaringan gagal: ") + error;
}

// The user's id ("id", else "_id") as text, for the push-subscription hook.
std::optional<QString> userId(const std::optional<boost::json::object>& user) {
    if (!user)
        return std::nullopt;
    // "id" wins over "_id". A null "id" falls through to "_id", so {"id": null, "_id": 42} gives
    // the text form of 42.
    for (std::string_view key : {std::string_view("id"), std::string_view("_id")}) {
        const boost::json::value* v = user->if_contains(key);
        if (v && !v->is_null())
            return ApiEnvelope::textForm(*v);
    }
    return std::nullopt;
}

QCoro::Task<void> runSessionCheck(AuthProvider* provider) {
    // Adapts checkSession to a void task for the detached start in heartbeatTick; the bool result
    // is dropped.
    co_await provider->checkSession();
}

// Deletes the stored token when it is still token: a later session's token (signed in since, here
// or in another program of the same data folder) is left alone. Throws SecureStoreError.
QCoro::Task<void> removeStoredToken(SecureStore* store, QString token) {
    // (Named: g++ 12 destroys a lambda that is a temporary of a co_await expression twice.)
    const SecureStore::Change removeIfOurs = [token](const std::optional<QString>& stored) {
        // Compares against whatever the store holds when update runs. An equal token becomes
        // nothing, which deletes it; any other value, or none, is written back as it was.
        return stored == token ? std::nullopt : stored;
    };
    co_await store->update(kAuthToken, removeIfOurs);
}

} // namespace

AuthProvider::AuthProvider(SecureStore* store, Timing timing, service::ServiceClient* client,
                           QObject* parent)
    : QObject(parent)
    , storage_(store)
    , client_(client)
    , timing_(timing) {
    // Restore and pending-log sync run detached; a failure is only logged with this prefix.
    async::startDetached(init(), QStringLiteral("Auth status check failed: "));
}

AuthProvider::~AuthProvider() {
    // Every waiter sees that the holder is gone and ends without touching it.
    *alive_ = false;
    // Runs after alive_ is cleared, so each waiter it resumes reads false.
    logRoundFinished_.resumeAllNow();
}

QString AuthProvider::deviceInfo() {
    return QStringLiteral("windows ") + QSysInfo::prettyProductName();
}

QString AuthProvider::sessionEndedMessage() {
    return QStringLiteral(
        "Akun Anda telah login di perangkat lain. Sesi pada perangkat ini telah berakhir.");
}

void AuthProvider::setOnSessionTerminated(std::function<void(const QString&)> callback) {
    // Only one callback is held; a later call replaces the earlier one.
    onSessionTerminated_ = std::move(callback);
}

// The order matters: the session is restored before pending logs are synced. The Lifetime check
// after each wait lets the task end quietly when the provider was destroyed meanwhile.
QCoro::Task<void> AuthProvider::init() {
    const Lifetime life = alive_;
    co_await checkAuthStatus();
    if (!*life)
        co_return;
    co_await syncPendingLogs();
    if (!*life)
        co_return;
    initialised_ = true;
    emit initialised();
}

QCoro::Task<void> AuthProvider::waitUntilInitialised() {
    // init sets initialised_ before it emits, so a caller arriving after that returns at once and
    // never waits for a signal that already fired.
    if (!initialised_)
        co_await qCoro(this, &AuthProvider::initialised);
}

service::CallOptions AuthProvider::bearerOptions() const {
    service::CallOptions options;
    // Without a session the bearer is the empty text.
    options.bearer = token_.value_or(QString());
    return options;
}

// ---- the session rule ----

bool AuthProvider::checkResponse(const service::Response& response) {
    // Counts as current only when the request carried exactly the token held now; a signed-out
    // state or an empty bearer never does.
    const bool current =
        token_.has_value() && !response.bearer.isEmpty() && response.bearer == *token_;
    return applySessionRule(response, current);
}

bool AuthProvider::applySessionRule(const service::Response& response, bool requestIsCurrent) {
    // Only a 401 whose body is a JSON object can end the session.
    if (response.status != 401)
        return false;
    const ApiEnvelope answer = ApiEnvelope::read(response.body);
    if (!answer.isObject())
        return false;
    const boost::json::value* code = answer.find("code");
    const bool codeSaysTerminated =
        code && code->is_string() && code->get_string() == "SESSION_TERMINATED";
    const QString message = answer.message().value_or(QString());
    // The session counts as ended by the code "SESSION_TERMINATED", or by a message naming another
    // device. For example, a 401 with {"message": "... perangkat lain ..."} on the current token
    // signs out locally, calls the callback with that message and returns true.
    const bool terminated = codeSaysTerminated ||
                            message.contains(QLatin1String("perangkat lain")) ||
                            message.contains(QLatin1String("device lain"));
    // An answer to a request of an earlier session (signed out, or signed in anew since) ends
    // nothing: the session it names is already gone.
    if (!terminated || !requestIsCurrent)
        return false;
    // Started detached so the caller gets true at once and can stop its own handling.
    async::startDetached(logoutLocally(), QStringLiteral("Failed to sign out locally: "));
    if (onSessionTerminated_)
        onSessionTerminated_(answer.message().value_or(sessionEndedMessage()));
    return true;
}

// ---- start-up restore, session check, profile re-read ----

QCoro::Task<void> AuthProvider::checkAuthStatus() {
    const Lifetime life = alive_;
    emit sessionChanged();
    // Captured before any wait: a sign-in or sign-out bumps sessionSerial_, and this restore then
    // leaves the session alone.
    const quint64 serial = sessionSerial_;
    try {
        std::optional<QString> stored = co_await storage_->read(kAuthToken);
        if (!*life)
            co_return;
        // A stored token that cannot go into a header counts as none.
        if (stored && !service::isUsableToken(*stored))
            stored.reset();
        // Checked again before the network call, so a sign-in during the store read is not
        // overridden.
        if (stored && serial == sessionSerial_) {
            service::CallOptions options;
            options.bearer = *stored;
            const service::Response r =
                co_await client().get(QStringLiteral("/auth/profile"), options);
            if (!*life)
                co_return;
            const ApiEnvelope answer = ApiEnvelope::read(r.body);
            if (serial != sessionSerial_) {
                // A sign-in (or sign-out) happened while this waited: its token is not touched.
            } else if (!r.answered()) {
                // With no answer (for example offline), the stored token stays for the next start,
                // but the program stays signed out for now.
                debug_log::failure(lcSession(),
                                   QStringLiteral("Auth status check failed: ") + r.error);
            } else if (applySessionRule(r, true)) {
                // Signed out locally by the rule.
            } else if (r.status != 200) {
                // A non-2xx status that does not end the session drops the token, but only if the
                // store still holds this same one.
                co_await removeStoredToken(storage_, *stored);
            } else if (!answer.isReadable()) {
                debug_log::failure(lcSession(),
                                   QStringLiteral("Auth status check failed: ") + answer.error());
            } else if (!answer.succeeded()) {
                co_await removeStoredToken(storage_, *stored);
            } else {
                const boost::json::value* u = answer.findPresent("user");
                // The bump makes any task still waiting on an older serial give up.
                ++sessionSerial_;
                token_ = *stored;
                // A "user" that is not an object leaves no profile while the session is still
                // adopted.
                user_ = u && u->is_object() ? std::optional(u->get_object()) : std::nullopt;
                startSessionHeartbeat();
                callSubscriptionHook();
            }
        }
    } catch (const SecureStoreError& e) {
        // A store failure is only logged; the program stays signed out.
        debug_log::failure(lcSession(), QStringLiteral("Auth status check failed: ") + e.message());
    }
    if (!*life)
        co_return;
    emit sessionChanged();
}

QCoro::Task<bool> AuthProvider::checkSession() {
    const Lifetime life = alive_;
    if (!token_)
        co_return false;
    service::CallOptions options = bearerOptions();
    options.timeout = timing_.sessionCheckTimeout;
    const service::Response r =
        co_await client().get(QStringLiteral("/auth/session-check"), options);
    // A missing answer, or a provider destroyed meanwhile, counts as still valid, so a network
    // failure never ends the session.
    if (!*life || !r.answered())
        co_return true;
    if (checkResponse(r))
        co_return false;
    // Any other status, such as 500, returns false without signing out.
    co_return r.status == 200;
}

QCoro::Task<bool> AuthProvider::refreshUser() {
    const Lifetime life = alive_;
    if (!token_)
        co_return false;
    // A profile read for a session that has since ended is discarded further down.
    const quint64 serial = sessionSerial_;
    const service::Response r =
        co_await client().get(QStringLiteral("/auth/profile"), bearerOptions());
    if (!*life)
        co_return false;
    if (!r.answered()) {
        debug_log::failure(lcSession(),
                           QStringLiteral("Failed to refresh user profile: ") + r.error);
        co_return false;
    }
    if (checkResponse(r))
        co_return false;
    if (r.status != 200)
        co_return false;
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable()) {
        debug_log::failure(lcSession(),
                           QStringLiteral("Failed to refresh user profile: ") + answer.error());
        co_return false;
    }
    const boost::json::value* u = answer.findPresent("user");
    // A failed envelope, or one without a non-null "user", changes nothing.
    if (!answer.succeeded() || !u)
        co_return false;
    if (!u->is_object()) {
        debug_log::failure(
            lcSession(),
            QStringLiteral("Failed to refresh user profile: the user record is not a JSON object"));
        co_return false;
    }
    if (serial != sessionSerial_) // the session it was read for has ended
        co_return false;
    user_ = u->get_object();
    emit sessionChanged();
    co_return true;
}

// ---- heartbeat ----

void AuthProvider::startSessionHeartbeat() {
    // Stopping first keeps a single timer; resetting the unique_ptr deletes the old timer along
    // with its connection.
    stopSessionHeartbeat();
    heartbeatTimer_ = std::make_unique<QTimer>();
    heartbeatTimer_->setInterval(timing_.heartbeatInterval);
    connect(heartbeatTimer_.get(), &QTimer::timeout, this, &AuthProvider::heartbeatTick);
    heartbeatTimer_->start();
}

void AuthProvider::stopSessionHeartbeat() {
    heartbeatTimer_.reset();
}

void AuthProvider::heartbeatTick() {
    // Each tick runs its own check; the rhythm does not wait for an earlier one.
    if (token_)
        async::startDetached(runSessionCheck(this), QStringLiteral("Session check failed: "));
}

void AuthProvider::callSubscriptionHook() {
    // No hook call when the user record has neither id.
    if (const auto id = userId(user_))
        async::startDetached(NotificationHelper::setSubscription(*id));
}

// ---- sign-in and registration ----

QCoro::Task<AccountResult> AuthProvider::login(QString identifier, QString password, bool force) {
    boost::json::object body;
    body["identifier"] = json_text::toJson(identifier);
    body["password"] = json_text::toJson(password);
    body["deviceInfo"] = json_text::toJson(deviceInfo());
    body["force"] = force;
    // Sign-in expects 200 and reports isAlreadyLoggedIn. Registration (below) expects 201 and does
    // not report it.
    co_return co_await signIn(QStringLiteral("/auth/login"), std::move(body), 200,
                              QStringLiteral("Login gagal"), true);
}

QCoro::Task<AccountResult> AuthProvider::registerAccount(QString username, QString email,
                                                         QString password, QString fullname,
                                                         QString company, QString phone) {
    boost::json::object body;
    body["username"] = json_text::toJson(username);
    body["email"] = json_text::toJson(email);
    body["password"] = json_text::toJson(password);
    body["fullname"] = json_text::toJson(fullname);
    body["company"] = json_text::toJson(company);
    body["phone"] = json_text::toJson(phone);
    body["deviceInfo"] = json_text::toJson(deviceInfo());
    co_return co_await signIn(QStringLiteral("/auth/register"), std::move(body), 201,
                              QStringLiteral("Registrasi gagal"), false);
}

QCoro::Task<AccountResult> AuthProvider::signIn(QString path, boost::json::object body,
                                                int successStatus, QString refusedFallback,
                                                bool withAlreadyLoggedIn) {
    const Lifetime life = alive_;
    emit sessionChanged();
    AccountResult result;
    // Sent without a bearer, since no session exists yet for this request.
    const service::Response r = co_await client().post(path, std::move(body));
    if (!*life)
        co_return AccountResult::failed(networkFailure(QStringLiteral("the program is closing")));
    // Read before the branches; an unanswered request leaves it unused.
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!r.answered()) {
        result = AccountResult::failed(networkFailure(r.userError));
    } else if (!answer.isReadable()) {
        result = AccountResult::failed(networkFailure(answer.userError()));
    } else if (r.status == successStatus && answer.succeeded()) {
        const boost::json::value* token = answer.find("token");
        const boost::json::value* user = answer.findPresent("user");
        // A token that could not go into a header (control characters, CR and LF among them)
        // counts as none.
        if (!token || !token->is_string() ||
            !service::isUsableToken(json_text::toQString(token->get_string()))) {
            result = AccountResult::failed(networkFailure(failure_text::noToken()));
        } else if (user && !user->is_object()) {
            result = AccountResult::failed(networkFailure(failure_text::notJson()));
        } else {
            const QString newToken = json_text::toQString(token->get_string());
            // A session begins: a restore still waiting for its answer leaves this one alone.
            const quint64 serial = ++sessionSerial_;
            bool stored = false;
            try {
                co_await storage_->write(kAuthToken, newToken);
                stored = true;
            } catch (const SecureStoreError& e) {
                debug_log::failure(lcSession(),
                                   QStringLiteral("Failed to store the token: ") + e.message());
                // The token is not adopted; result stays this failure, because the branches below
                // need stored to be true.
                result = AccountResult::failed(networkFailure(failure_text::secureStore()));
            }
            if (!*life)
                co_return AccountResult::failed(
                    networkFailure(QStringLiteral("the program is closing")));
            // An unchanged serial means no sign-in or sign-out happened during the store write.
            if (stored && serial == sessionSerial_) {
                token_ = newToken;
                user_ = user ? std::optional(user->get_object()) : std::nullopt;
                startSessionHeartbeat();
                callSubscriptionHook();
                async::startDetached(AnalyticsHelper::logEvent());
                result = AccountResult::succeeded();
            } else if (stored) {
                // Signed out while the token was being stored: that sign-out wins.
                result = AccountResult::failed(
                    networkFailure(QStringLiteral("sesi diakhiri sebelum proses masuk selesai")));
            }
        }
    } else {
        // Covers any status other than the expected one and any envelope whose success is false.
        // For example, 409 with {"isAlreadyLoggedIn": true, "message": "..."} gives success false,
        // isAlreadyLoggedIn true and that message.
        boost::json::object refused;
        refused["success"] = false;
        if (withAlreadyLoggedIn) {
            // Only the JSON true says so; the text "true" or a 1 does not.
            const boost::json::value* already = answer.find("isAlreadyLoggedIn");
            refused["isAlreadyLoggedIn"] = already && already->is_bool() && already->get_bool();
        }
        // The service's message, else "Login gagal" or "Registrasi gagal".
        refused["message"] = json_text::toJson(answer.messageOr(refusedFallback));
        result = AccountResult(std::move(refused));
    }
    emit sessionChanged();
    co_return result;
}

// ---- sign-out ----

void AuthProvider::signOutInMemory() {
    stopSessionHeartbeat();
    // Invalidates every pending restore, profile read and sign-in begun under the old session.
    ++sessionSerial_;
    token_.reset();
    user_.reset();
    // The signal is emitted only when there were notices to clear.
    if (!requestNotifications_.isEmpty()) {
        requestNotifications_.clear();
        emit requestNotificationsChanged();
    }
}

QCoro::Task<void> AuthProvider::deleteStoredToken(std::optional<QString> token) {
    try {
        // With a remembered token, only that token is removed. Without one, the key is removed
        // whatever it holds.
        if (token)
            co_await removeStoredToken(storage_, *token);
        else
            co_await storage_->remove(kAuthToken);
    } catch (const SecureStoreError& e) {
        debug_log::failure(lcSession(),
                           QStringLiteral("Failed to delete stored token: ") + e.message());
    }
}

QCoro::Task<void> AuthProvider::logout() {
    const Lifetime life = alive_;
    stopSessionHeartbeat();
    const std::optional<QString> remembered = token_;
    // Called while user_ still holds the record, so the hook gets the id of the user who is
    // leaving.
    callSubscriptionHook();
    async::startDetached(AnalyticsHelper::logEvent());
    // Memory is cleared before the store wait, so the program is signed out at once even if the
    // store is slow.
    signOutInMemory();
    co_await deleteStoredToken(remembered);
    if (!*life)
        co_return;
    emit sessionChanged();
    // The service is told with the remembered token after local state is gone; a failure there is
    // only logged.
    if (remembered) {
        service::CallOptions options;
        options.bearer = *remembered;
        const service::Response r =
            co_await client().postEmpty(QStringLiteral("/auth/logout"), options);
        if (!r.answered())
            debug_log::failure(lcSession(),
                               QStringLiteral("Failed to call logout API: ") + r.error);
    }
}

// The same as logout, but without the analytics event or the call to the service, since the
// service has already ended the session.
QCoro::Task<void> AuthProvider::logoutLocally() {
    const Lifetime life = alive_;
    stopSessionHeartbeat();
    const std::optional<QString> ended = token_;
    callSubscriptionHook();
    signOutInMemory();
    co_await deleteStoredToken(ended);
    if (!*life)
        co_return;
    emit sessionChanged();
}

// ---- profile ----

QCoro::Task<AccountResult> AuthProvider::updateProfile(ProfileUpdate changes) {
    // Fails at once without a request or a sessionChanged signal.
    if (!token_)
        co_return AccountResult::failed(QStringLiteral("Belum login"));
    emit sessionChanged();
    boost::json::object body;
    // Only the fields that were given go into the body; fields left out are not sent.
    if (changes.username)
        body["username"] = json_text::toJson(*changes.username);
    if (changes.email)
        body["email"] = json_text::toJson(*changes.email);
    if (changes.profilePhoto)
        body["profilePhoto"] = json_text::toJson(*changes.profilePhoto);
    if (changes.fullname)
        body["fullname"] = json_text::toJson(*changes.fullname);
    const Lifetime life = alive_;
    // Captured so an answer that arrives after a sign-out or a new sign-in does not overwrite that
    // session's profile.
    const quint64 serial = sessionSerial_;
    const service::Response r =
        co_await client().put(QStringLiteral("/auth/profile"), std::move(body), bearerOptions());
    if (!*life)
        co_return AccountResult::failed(networkFailure(QStringLiteral("the program is closing")));
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    AccountResult result;
    if (!r.answered()) {
        result = AccountResult::failed(networkFailure(r.userError));
    } else if (checkResponse(r)) {
        result = AccountResult::failed(QStringLiteral("Sesi Anda telah berakhir."));
    } else if (!answer.isReadable()) {
        result = AccountResult::failed(networkFailure(answer.userError()));
    } else if (r.status == 200 && answer.succeeded()) {
        // The record belongs to the session it was sent for; a later one keeps its own. An
        // answer without a readable record keeps the one held.
        const boost::json::value* u = answer.findPresent("user");
        if (u && u->is_object() && serial == sessionSerial_) {
            user_ = u->get_object();
            emit sessionChanged();
        } else if (u && !u->is_object()) {
            debug_log::failure(lcSession(),
                               QStringLiteral("The profile update's user record is not a JSON "
                                              "object; the one held stays"));
        }
        // The service's message, else "Profil diperbarui". The result succeeds even when the held
        // record was kept.
        result = AccountResult::succeeded(answer.messageOr(QStringLiteral("Profil diperbarui")));
    } else {
        // Covers a non-200 status or a readable envelope whose success is false.
        result =
            AccountResult::failed(answer.messageOr(QStringLiteral("Gagal memperbarui profil")));
    }
    emit sessionChanged();
    co_return result;
}

QCoro::Task<AccountResult> AuthProvider::changePassword(QString currentPassword,
                                                        QString newPassword) {
    if (!token_)
        co_return AccountResult::failed(QStringLiteral("Belum terautentikasi"));
    boost::json::object body;
    body["currentPassword"] = json_text::toJson(currentPassword);
    body["newPassword"] = json_text::toJson(newPassword);
    const Lifetime life = alive_;
    const service::Response r = co_await client().post(QStringLiteral("/auth/change-password"),
                                                       std::move(body), bearerOptions());
    if (!*life)
        co_return AccountResult::failed(QStringLiteral("Gagal menghubungi server"));
    if (!r.answered()) {
        debug_log::failure(lcSession(), QStringLiteral("Failed change-password: ") + r.error);
        co_return AccountResult::failed(QStringLiteral("Gagal menghubungi server"));
    }
    // A terminating 401 signs out locally and reports the ended session.
    if (checkResponse(r))
        co_return AccountResult::failed(QStringLiteral("Sesi Anda telah berakhir."));
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isObject()) {
        debug_log::failure(lcSession(),
                           QStringLiteral("Failed change-password: ") + answer.error());
        co_return AccountResult::failed(QStringLiteral("Gagal menghubungi server"));
    }
    // Any other answer object is returned as received, whatever its status; its "success" key
    // decides what success() reports.
    co_return AccountResult(answer.object());
}

QCoro::Task<AccountResult> AuthProvider::forgotPassword(QString email) {
    boost::json::object body;
    body["email"] = json_text::toJson(email);
    // Sent without a bearer, so the session rule is never applied to this answer.
    const service::Response r =
        co_await client().post(QStringLiteral("/auth/forgot-password"), std::move(body));
    if (!r.answered()) {
        debug_log::failure(lcSession(), QStringLiteral("Failed forgot-password: ") + r.error);
        co_return AccountResult::failed(QStringLiteral("Gagal menghubungi server"));
    }
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isObject()) {
        debug_log::failure(lcSession(),
                           QStringLiteral("Failed forgot-password: ") + answer.error());
        co_return AccountResult::failed(QStringLiteral("Gagal menghubungi server"));
    }
    co_return AccountResult(answer.object());
}

// ---- QML ----

QVariantMap AuthProvider::userForQml() const {
    // An empty map when signed out or when the profile was not an object.
    return user_ ? json_variant::toVariantMap(*user_) : QVariantMap();
}

QVariantList AuthProvider::requestNotificationsForQml() const {
    QVariantList list;
    // In the order the notices are held.
    for (const RequestNotice& n : requestNotifications_)
        list.append(n.toVariantMap());
    return list;
}
