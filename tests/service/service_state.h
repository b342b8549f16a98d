#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <boost/json.hpp>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace fake_service {

// One request as the service received it.
struct Request {
    QByteArray method; // "GET", "POST", ...
    QByteArray path;   // the whole path as sent, percent-encoding kept: "/api/regulations/a%2Fb"
    QByteArray query;  // the query as sent, without "?"; empty when none
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;                              // as received
    quint16 peerPort = 0; // the client's end of the connection the request came on

    // The value of a header (names compare without case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The body parsed as JSON; null when it is empty or not JSON.
    boost::json::value json() const;
    // A query parameter, percent-decoded; nullopt when absent.
    std::optional<QString> queryValue(const QString& key) const;
    // The query's keys in the order sent.
    QStringList queryKeys() const;
};

// An answer of the in-memory service.
struct Answer {
    int status = 200;
    boost::json::value body;
};

// The service's state in memory and its operations. Not thread-safe: FakeService holds its lock
// around every use.
class ServiceState {
public:
    struct Account {
        QString id;
        QString username;
        QString email;
        QString password;
        QString fullname;
        QString company;
        QString phone;
        QString profilePhoto;
        QString createdAt;
        QString activeToken;         // the one active session; empty when none
        boost::json::array activity; // newest first
        boost::json::array logins;   // newest first
        boost::json::array folders;
        boost::json::array annotations;
        boost::json::array bookmarks;
    };

    enum class SessionState { active, terminated, loggedOut };
    struct Session {
        QString accountId;
        SessionState state = SessionState::active;
    };

    ServiceState();

    // Loads every *.json regulation in the folders (a regulation object, or a service answer with
    // one under "data"). A regulation without a text "id" is given one from its file name: the
    // name without ".json", "_" turned to "-". Files that are not regulations are reported in
    // problems and skipped.
    void loadFixtures(const QStringList& folders, QStringList* problems = nullptr);
    // Adds or replaces a regulation (by its "id").
    void addRegulation(boost::json::object regulation);

    // Serves one request whose path is under the service root ("/api").
    Answer handle(const Request& request);

    // ---- for tests and local runs ----
    Account& createAccount(const QString& username, const QString& email, const QString& password,
                           const QString& fullname = QString());
    Account* findAccount(const QString& identifier); // username or e-mail
    // Signs in as another device would (taking over the session); returns the new token, or an
    // empty text when the identifier or password is wrong.
    QString signIn(const QString& identifier, const QString& password,
                   const QString& deviceInfo = QStringLiteral("another device"));
    // Adds a regulation request of the account; returns its id.
    QString addRequest(const QString& username, const QString& title,
                       const QString& status = QStringLiteral("pending"),
                       const QString& notifiedStatus = QStringLiteral("pending"));
    bool setRequestStatus(const QString& requestId, const QString& status);

    std::deque<Account>& accounts() { return accounts_; }
    std::map<QString, Session>& sessions() { return sessions_; }
    boost::json::array& requests() { return requests_; }
    boost::json::array& reports() { return reports_; }
    boost::json::array& legalArticles() { return legalArticles_; }
    // Every upload of "/logs/sync" as received ("logs" of each), oldest first, with the account
    // id (empty for uploads without a token).
    QList<QPair<QString, boost::json::array>>& logUploads() { return logUploads_; }
    const std::vector<boost::json::object>& regulations() const { return regulations_; }

    static QString nowText();

private:
    struct Auth {
        Account* account = nullptr;
        std::optional<Answer> refusal;
    };
    // required: a missing token is refused; otherwise it makes an anonymous request. A token
    // that is present must be valid either way.
    Auth authenticate(const Request& request, bool required);
    QString newToken(Account& account);
    QString newId(const char* prefix);

    Answer login(const boost::json::object& body);
    Answer registerAccount(const boost::json::object& body);
    Answer logout(const Request& request);
    Answer profile(const Request& request);
    Answer updateProfile(const Request& request, const boost::json::object& body);
    Answer changePassword(const Request& request, const boost::json::object& body);
    Answer forgotPassword(const boost::json::object& body);
    Answer syncLogs(const Request& request, const boost::json::object& body);
    Answer myLogs(const Request& request, bool logins);
    Answer requestRegulation(const Request& request, const boost::json::object& body);
    Answer myRequests(const Request& request);
    Answer markNotified(const Request& request, const boost::json::object& body);
    Answer getList(const Request& request, const QString& kind);
    Answer syncList(const Request& request, const QString& kind, const boost::json::object& body);
    Answer catalogue(const Request& request);
    Answer categories();
    Answer regulation(const Request& request, const QString& id);
    Answer summary(const QString& id);
    Answer legal();
    Answer sendReport(const Request& request, const boost::json::object& body);
    Answer myReports(const Request& request);

    boost::json::object userJson(const Account& account) const;
    void addActivity(Account& account, const QString& action, const QString& deviceInfo);
    boost::json::object* findRegulation(const QString& id);

    std::deque<Account> accounts_;
    std::map<QString, Session> sessions_; // by token
    boost::json::array requests_;
    boost::json::array reports_;
    boost::json::array legalArticles_;
    QList<QPair<QString, boost::json::array>> logUploads_;
    std::vector<boost::json::object> regulations_;
    QHash<QString, qint64> downloadCounts_;
    quint64 nextId_ = 1;
};

} // namespace fake_service
