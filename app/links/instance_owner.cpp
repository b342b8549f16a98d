#include "links/instance_owner.h"

#include "links/instance_request.h"
#include "platform/local_peer.h"
#include "platform/process_lock.h"
#include "utils/debug_log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

InstanceOwner::InstanceOwner(std::unique_ptr<ProcessLock> lock, QString socketName,
                             std::chrono::milliseconds requestTimeout, QObject* parent)
    : QObject(parent)
    , lock_(std::move(lock))
    , socketName_(std::move(socketName))
    , requestTimeout_(requestTimeout) {}

InstanceOwner::~InstanceOwner() = default;

bool InstanceOwner::isListening() const {
    return server_ && server_->isListening();
}

bool InstanceOwner::listen() {
    if (isListening())
        return true;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever is left under the name belongs to an owner that is gone: this one holds the lock.
    QLocalServer::removeServer(socketName_);
    if (!server_->listen(socketName_)) {
        debug_log::failure(lcLinks(),
                           QStringLiteral("Later starts cannot reach this program (%1): %2")
                               .arg(socketName_, server_->errorString()));
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = server_->nextPendingConnection())
            serve(connection);
    });
    debug_log::line(lcLinks(),
                    QStringLiteral("Listening for later starts of this data folder on ") +
                        server_->fullServerName());
    return true;
}

void InstanceOwner::serve(QLocalSocket* connection) {
    // The server owns the connection until it is closed.
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!local_peer::isSameUser(connection->socketDescriptor())) {
        debug_log::failure(lcLinks(), QStringLiteral("A start of another user reached this "
                                                     "program; it was closed without an answer"));
        connection->abort();
        return;
    }
    QTimer::singleShot(requestTimeout_, connection, [connection] { connection->abort(); });
    const QPointer<InstanceOwner> self(this);
    connect(connection, &QLocalSocket::readyRead, connection, [self, connection] {
        if (!self)
            return;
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
        if (request->link)
            emit self->linkReceived(*request->link);
        else
            emit self->activationRequested();
        connection->write(InstanceRequest::acceptedAnswer());
        connection->disconnectFromServer();
    });
}
