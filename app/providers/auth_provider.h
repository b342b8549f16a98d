#pragma once

#include "providers/account_result.h"
#include "providers/request_notice.h"
#include "service/service_client.h"
#include "utils/async_notifier.h"
#include "utils/qml_instances.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <boost/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SecureStore;
class RequestNoticeDialogs;

// The session's intervals, which tests shorten; the defaults are the application's.
struct AuthTiming {
    // The session heartbeat's period.
    std::chrono::milliseconds heartbeatInterval{8000};
    // The deadline of each session check (shorter than the period).
    std::chrono::milliseconds sessionCheckTimeout = service::kSessionCheckTimeout;
};

// The change-notifying holder of the account session: the bearer token, the signed-in user's
// record, the start-up restore from the stored token, the session heartbeat, sign-in,
// registration, sign-out and the profile operations; and the activity-log queue, the log reads
// and the regulation requests with their notices.
//
// The service allows one active device per account. When an answer says that this device's
// session was taken over (checkResponse), the holder signs out locally and calls
// onSessionTerminated, which the application root installs to show its dialog.
//
// Account operations never throw; they return an AccountResult. Everything runs on the UI thread.
// QML reaches the application's instance as the singleton "AuthProvider".
class AuthProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(AuthProvider)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(QVariantMap user READ userForQml NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList requestNotifications READ requestNotificationsForQml NOTIFY
                   requestNotificationsChanged)
public:
    using Timing = AuthTiming;

    // The named arguments of updateProfile: nullopt leaves a field unchanged.
    struct ProfileUpdate {
        std::optional<QString> email;
        std::optional<QString> fullname;
        std::optional<QString> profilePhoto;
        std::optional<QString> username;
    };

    // Starts the restore and then the log upload, not awaited.
    AuthProvider(SecureStore* store, AuthTiming timing, service::ServiceClient* client,
                 QObject* parent = nullptr);
    ~AuthProvider() override;

    SecureStore* storage() const { return storage_; }
    // The bearer token of the signed-in session; nullopt when signed out.
    const std::optional<QString>& token() const { return token_; }
    bool isSignedIn() const { return token_.has_value(); }
    // The signed-in user's record as the service sent it (nullopt when signed out or when the
    // answer had no user).
    const std::optional<boost::json::object>& user() const { return user_; }
    const QList<RequestNotice>& requestNotifications() const { return requestNotifications_; }
    bool heartbeatRunning() const { return heartbeatTimer_ != nullptr; }
    const Timing& timing() const { return timing_; }

    // Installed by the application root after its first frame; called with the message when the
    // service ended this device's session.
    void setOnSessionTerminated(std::function<void(const QString&)> callback);
    bool hasOnSessionTerminated() const { return bool(onSessionTerminated_); }

    // Completes once the start-up restore and the first log upload have ended.
    QCoro::Task<void> waitUntilInitialised();
    bool isInitialised() const { return initialised_; }

    // ---- the session ----

    // The session rule, applied to an answer: true when it ended the session (a 401 whose JSON
    // object has "code" "SESSION_TERMINATED" or a message with "perangkat lain" or "device lain",
    // answering a request sent with the current token). It then has signed out locally and called
    // onSessionTerminated.
    bool checkResponse(const service::Response& response);

    // The start-up restore from the stored "auth_token" (run by the constructor).
    QCoro::Task<void> checkAuthStatus();
    // The session check of the heartbeat and of the return to the foreground. True while the
    // session is alive (also when no answer came).
    QCoro::Task<bool> checkSession();
    // Reads the profile again; true when the user record was replaced.
    QCoro::Task<bool> refreshUser();

    QCoro::Task<AccountResult> login(QString identifier, QString password, bool force = false);
    // Registration ("register" is a keyword of C++).
    QCoro::Task<AccountResult> registerAccount(QString username, QString email, QString password,
                                               QString fullname, QString company, QString phone);
    QCoro::Task<void> logout();
    QCoro::Task<void> logoutLocally();
    QCoro::Task<AccountResult> updateProfile(ProfileUpdate changes);
    QCoro::Task<AccountResult> changePassword(QString currentPassword, QString newPassword);
    // The answer carries "tempPassword", which only the sign-in screen's dialog shows.
    QCoro::Task<AccountResult> forgotPassword(QString email);

    // ---- the activity log and the regulation requests ----

    // Queues one entry under "pending_logs", then uploads the queue. Never fails; callers start it
    // without awaiting it (async::startDetached).
    QCoro::Task<void> logActivity(QString action, boost::json::object details);
    // Uploads the queue. One upload runs at a time; a call made meanwhile is served by one upload
    // that starts after it. Entries leave the queue only after the service accepted them.
    QCoro::Task<void> syncPendingLogs();
    // The account's activity log (GET "/logs/my-logs"); empty without a token and on any failure.
    QCoro::Task<QList<boost::json::object>> fetchActivityLogs();
    // The account's login history (GET "/logs/my-logins"); empty without a token and on any
    // failure.
    QCoro::Task<QList<LoginLogEntry>> getMyLoginLogs();
    // Asks the service for a regulation that the catalogue lacks.
    QCoro::Task<AccountResult> requestRegulation(QString title, QString details);
    // Rebuilds requestNotifications from the user's requests and opens a dialog in context (while
    // it lives) for each request whose new status the user has not seen.
    QCoro::Task<void> checkRequestNotifications(RequestNoticeDialogs* context);
    // The "Bagus" button of a notice dialog: tells the service the user has seen markValue.
    // Sends nothing when no one is signed in.
    QCoro::Task<void> markRequestNotified(QString requestId, QString markValue);

    // "windows", a blank and the operating system's version text.
    static QString deviceInfo();

    // The built-in sentence of an ended session.
    static QString sessionEndedMessage();

signals:
    // The session: its token, the signed-in user's record, and the start and end of the
    // operations that change them (sign-in, registration, restore, profile update).
    void sessionChanged();
    void requestNotificationsChanged();
    void initialised();
    void logUploadFinished();

private:
    QCoro::Task<void> init();
    bool applySessionRule(const service::Response& response, bool requestIsCurrent);
    QCoro::Task<AccountResult> signIn(QString path, boost::json::object body, int successStatus,
                                      QString refusedFallback, bool withAlreadyLoggedIn);
    void signOutInMemory();
    // Deletes "auth_token" while it still holds token (another session's token stays); without a
    // token, whatever it holds. A failure goes to the debug log.
    QCoro::Task<void> deleteStoredToken(std::optional<QString> token);
    void startSessionHeartbeat();
    void stopSessionHeartbeat();
    void heartbeatTick();
    void callSubscriptionHook();

    QCoro::Task<void> runLogUploads();
    QCoro::Task<void> uploadPendingLogsOnce();

    service::ServiceClient& client() const { return *client_; }
    service::CallOptions bearerOptions() const;

    QVariantMap userForQml() const;
    QVariantList requestNotificationsForQml() const;

    SecureStore* storage_;
    std::optional<QString> token_;
    std::optional<boost::json::object> user_;
    QList<RequestNotice> requestNotifications_;
    std::unique_ptr<QTimer> heartbeatTimer_;
    std::function<void(const QString&)> onSessionTerminated_;

    service::ServiceClient* client_;
    Timing timing_;
    // Changes whenever a session begins or ends, so that a late answer can tell whether it still
    // belongs to the session it was asked for.
    quint64 sessionSerial_ = 0;
    bool initialised_ = false;

    // Whether the holder still exists. Its coroutines keep a copy and look at it after every
    // wait: a holder destroyed meanwhile (a holder of a test, or at quit) is never touched again.
    using Lifetime = std::shared_ptr<const bool>;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Log uploads: rounds started and finished, whether one runs, and whether a call came in
    // while it ran (served by one more round).
    quint64 logRoundsStarted_ = 0;
    quint64 logRoundsFinished_ = 0;
    bool logUploadRunning_ = false;
    bool logFollowUpWanted_ = false;
    // Coroutines waiting for the end of a log round. (Awaiting the signal logUploadFinished
    // itself is not safe: QCoro 0.8 delivers a signal emitted twice in a row to a waiter that is
    // gone.)
    AsyncNotifier logRoundFinished_;
};
