#pragma once

// A per-test world for the library screens: the shared service world (service_test_env.h) and
// the account and regulation holders on it; and a record of the transient messages shown.
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "service_test_env.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace library_test {

using namespace std::chrono_literals;

using service_test::kEmail;
using service_test::kPassword;
using service_test::kUser;
using test_support::spin;

// A small regulation in the service's shape: one article whose content holds the given words.
inline boost::json::object regulation(const QString& id, const QString& title,
                                      const QString& jenis = QStringLiteral("Undang-Undang"),
                                      const QString& tahun = QStringLiteral("2020"),
                                      const QString& articleText = QStringLiteral("Isi pasal."),
                                      std::optional<QString> updatedAt = std::nullopt) {
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    o["title"] = json_text::toJson(title);
    o["sub_title"] = json_text::toJson(QStringLiteral("TENTANG ") + title.toUpper());
    o["jenis_peraturan"] = json_text::toJson(jenis);
    o["tahun"] = json_text::toJson(tahun);
    boost::json::array flat;
    flat.push_back(boost::json::object{{"id", json_text::toJson(id + QStringLiteral("-p1"))},
                                       {"type", "PASAL"},
                                       {"number", "Pasal 1"},
                                       {"content", json_text::toJson(articleText)},
                                       {"order", 1}});
    o["nodes_flat"] = std::move(flat);
    if (updatedAt)
        o["updated_at"] = json_text::toJson(*updatedAt);
    return o;
}

// The transient messages in the order they showed, each with its colour and spinner.
struct Shown {
    QString text;
    QColor color;
    bool busy = false;
};

class MessageRecord {
public:
    explicit MessageRecord(Messenger* messenger)
        : messenger_(messenger) {
        messenger_->clear();
        connection_ = QObject::connect(messenger_, &Messenger::currentChanged, [this] {
            if (messenger_->visible())
                shown_.append({messenger_->text(), messenger_->color(), messenger_->busy()});
        });
    }
    ~MessageRecord() {
        QObject::disconnect(connection_);
        messenger_->clear();
    }
    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown_)
            out << s.text;
        return out;
    }

private:
    Messenger* messenger_;
    QList<Shown> shown_;
    QMetaObject::Connection connection_;
};

struct Options {
    // The catalogue: the sample regulations of the service's and the test fixtures.
    bool sampleCatalogue = true;
};

struct Env : service_test::World {
    Messenger messenger{nullptr};
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<DatabaseProvider> db;

    explicit Env(Options options = Options())
        : World(options.sampleCatalogue
                    ? QStringList{QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR),
                                  test_support::fixturePath(QStringLiteral("regulations"))}
                    : QStringList(),
                3000ms) {
        AuthTiming timing;
        timing.heartbeatInterval = 60s; // no heartbeat in a test this short
        auth = std::make_unique<AuthProvider>(&store, timing, &client);
        QCoro::waitFor(auth->waitUntilInitialised());
        db = std::make_unique<DatabaseProvider>(&store, home.documentsDir());
        QCoro::waitFor(db->waitUntilIdle());
    }

    // The holders go only once idle: activity entries logged without waiting (the screens') have
    // reached the service and no log upload or store work runs (in the application they live for
    // the whole run).
    ~Env() {
        service.clearScripts();
        for (int i = 0; i < 50; ++i) {
            spin(20);
            QCoro::waitFor(auth->syncPendingLogs());
            if (!QCoro::waitFor(logsPending()))
                break;
        }
        QCoro::waitFor(db->waitUntilIdle());
        QCoro::waitFor(auth->logoutLocally());
        spin(20);
    }

    // Whether entries wait in the log queue; a store that cannot be read (a test may spoil it)
    // holds none that could be sent.
    QCoro::Task<bool> logsPending() {
        try {
            co_return (co_await store.read(QStringLiteral("pending_logs"))).has_value();
        } catch (const SecureStoreError&) {
            co_return false;
        }
    }

    void signIn() {
        const AccountResult r = QCoro::waitFor(auth->login(kUser, kPassword));
        if (!r.success())
            qFatal("sign-in failed: %s", qPrintable(r.message()));
    }

    // Stores a regulation as a download would.
    void storeRegulation(const boost::json::object& regulation) {
        const QString id = json_text::toQString(regulation.at("id").as_string());
        if (test_support::failureOf(db->saveRegulation(json_text::serialize(regulation), id)))
            qFatal("could not store %s", qPrintable(id));
    }

    // The actions of the activity entries the service received, oldest first.
    QStringList loggedActions() const {
        QStringList out;
        for (const boost::json::array& upload : service.logUploads())
            for (const boost::json::value& e : upload)
                out << json_text::toQString(e.at("action").as_string());
        return out;
    }
    // The details of the entries the service received for one action.
    QList<boost::json::object> loggedDetails(const QString& action) const {
        QList<boost::json::object> out;
        for (const boost::json::array& upload : service.logUploads())
            for (const boost::json::value& e : upload)
                if (json_text::toQString(e.at("action").as_string()) == action)
                    out << e.at("details").as_object();
        return out;
    }
};

} // namespace library_test
