/*
 * Runs the data folder's local socket on a thread of its own and carries each request it takes
 * over to the owner's thread. listen() makes the thread and the Server once, then blocks until the
 * Server has tried to open the socket there. The Server checks each connection's user, reads one
 * line within the request timeout, answers, and queues take() on the owner. take() keeps requests
 * in waiting_ until passRequestsOn(); after that each one is emitted at once.
 */
#include "links/instance_owner.h"

#include "platform/local_peer.h"
#include "platform/process_lock.h"
#include "utils/debug_log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>

// The socket and its connections, on the owner's listening thread. What it takes on goes to the
// owner through the owner's event loop (dropped once the owner is gone).
class InstanceOwner::Server : public QObject {
public:
    Server(InstanceOwner* owner, std::chrono::milliseconds requestTimeout)
        : owner_(owner)
        , requestTimeout_(requestTimeout) {}

    // On the listening thread.
    bool listen(const QString& name) {
        server_ = new QLocalServer(this);
        // UserAccessOption limits connections to the current user at the socket level; serve()
        // still checks each peer's user.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // Whatever is left under the name belongs to an owner that is gone: this one holds the
        // lock.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            debug_log::failure(lcLinks(),
                               QStringLiteral("Later starts cannot reach this program (%1): %2")
                                   .arg(name, server_->errorString()));
            return false;
        }
        // One newConnection signal may stand for several pending connections, so the loop takes
        // them all.
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* connection = server_->nextPendingConnection())
                serve(connection);
        });
        debug_log::line(lcLinks(),
                        QStringLiteral("Listening for later starts of this data folder on ") +
                            server_->fullServerName());
        return true;
    }

private:
    void serve(QLocalSocket* connection) {
        // The server owns the connection until it is closed.
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!local_peer::isSameUser(connection->socketDescriptor())) {
            debug_log::failure(lcLinks(), QStringLiteral("A start of another user reached this "
                                                         "program; it was closed without an "
                                                         "answer"));
            connection->abort();
            return;
        }
        // The timer is bound to the connection, so it cannot fire on a deleted socket; a peer that
        // sends no whole line within requestTimeout_ is cut off.
        QTimer::singleShot(requestTimeout_, connection, [connection] { connection->abort(); });
        connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
            // Bytes stay buffered until a line break arrives; more than kMaxLine bytes without one
            // can never decode, so the connection ends at once.
            if (!connection->canReadLine()) {
                if (connection->bytesAvailable() > InstanceRequest::kMaxLine)
                    connection->abort();
                return;
            }
            const std::optional<InstanceRequest> request =
                InstanceRequest::decode(connection->readLine(InstanceRequest::kMaxLine + 2));
            if (!request) {
                debug_log::failure(lcLinks(),
                                   QStringLiteral("A later start sent a request this program does "
                                                  "not know; it was closed without an answer"));
                connection->abort();
                return;
            }
            // The answer only says the request was taken on; the owner acts on it later, through
            // its own event loop.
            connection->write(InstanceRequest::acceptedAnswer());
            connection->disconnectFromServer();
            InstanceOwner* owner = owner_;
            QMetaObject::invokeMethod(
                owner, [owner, taken = *request] { owner->take(taken); }, Qt::QueuedConnection);
        });
    }

    InstanceOwner* owner_;
    std::chrono::milliseconds requestTimeout_;
    QLocalServer* server_ = nullptr;
};

InstanceOwner::InstanceOwner(std::unique_ptr<ProcessLock> lock, QString socketName,
                             std::chrono::milliseconds requestTimeout, QObject* parent)
    : QObject(parent)
    , lock_(std::move(lock))
    , socketName_(std::move(socketName))
    , requestTimeout_(requestTimeout) {}

InstanceOwner::~InstanceOwner() {
    if (!thread_)
        return;
    // The socket closes on its own thread, before the thread ends.
    Server* server = std::exchange(server_, nullptr);
    // Blocks until the Server and what it owns are deleted on the listening thread; only then is
    // the thread stopped and joined.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

bool InstanceOwner::listen() {
    // Once: a socket that cannot be opened is not tried again (its reason is in the log).
    if (std::exchange(attempted_, true))
        return listening_;
    if (socketName_.isEmpty()) {
        debug_log::failure(lcLinks(), QStringLiteral("Later starts cannot reach this program: "
                                                     "there is no socket for them"));
        return false;
    }
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("later starts"));
        server_ = new Server(this, requestTimeout_);
        server_->moveToThread(thread_.get());
        thread_->start();
    }
    bool listening = false;
    Server* server = server_;
    const QString name = socketName_;
    // Blocks this thread until Server::listen has run on the listening thread and its result is
    // stored in listening.
    QMetaObject::invokeMethod(
        server, [server, name] { return server->listen(name); }, Qt::BlockingQueuedConnection,
        &listening);
    listening_ = listening;
    return listening_;
}

// Runs on the owner's thread. Before passRequestsOn() the requests are kept in the order they
// arrived.
void InstanceOwner::take(const InstanceRequest& request) {
    if (passing_)
        passOn(request);
    else
        waiting_.append(request);
}

void InstanceOwner::passRequestsOn() {
    if (passing_)
        return;
    passing_ = true;
    // The list is taken out before emitting, so a request that arrives while a slot runs goes
    // through take() and, with passing_ set, is emitted directly.
    const QList<InstanceRequest> waiting = std::exchange(waiting_, {});
    // A connected slot may delete this owner; the QPointer then stops the loop before it emits
    // from a destroyed object.
    const QPointer<InstanceOwner> self(this);
    for (const InstanceRequest& request : waiting) {
        if (!self)
            return;
        passOn(request);
    }
}

void InstanceOwner::passOn(const InstanceRequest& request) {
    if (request.link)
        emit linkReceived(*request.link);
    else
        emit activationRequested();
}
