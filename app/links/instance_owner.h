#pragma once

#include "links/instance_request.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class ProcessLock;
class QThread;

// The program that owns a data folder: it holds the folder's instance lock for as long as it
// lives and, once listening, takes the requests of later starts for the same folder over a local
// socket that only the same user can reach (a named pipe on Windows). Each request is one line
// (InstanceRequest); the owner answers once it has taken the request on, and closes the
// connection. A connection that sends no whole request in time, or more than a request can hold,
// is closed without an answer. It listens from the moment it owns the folder, on a thread of its
// own, so that a start is answered at once however busy the user interface is (its own start
// included); the requests taken before the program can act on them are passed on, in order, once
// asked to.
class InstanceOwner : public QObject {
    Q_OBJECT
public:
    // lock: the data folder's instance lock, held from now on. socketName: where later starts
    // look for this program.
    InstanceOwner(std::unique_ptr<ProcessLock> lock, QString socketName,
                  std::chrono::milliseconds requestTimeout = std::chrono::seconds(10),
                  QObject* parent = nullptr);
    ~InstanceOwner() override;

    // Starts taking requests (the first call; later ones say how it went). A socket name left
    // behind by an owner that crashed is taken over (the lock says no other owner lives). False,
    // with the reason in the log, when the socket cannot be opened: the program runs on, and
    // later starts cannot reach it.
    bool listen();
    bool isListening() const { return listening_; }
    const QString& socketName() const { return socketName_; }
    // From now on every request taken is passed on at once (the signals below); those taken
    // before are passed on now.
    void passRequestsOn();

signals:
    // A later start handed over the link it was started with.
    void linkReceived(const QUrl& link);
    // A later start without a link asked for the window.
    void activationRequested();

private:
    class Server;
    // A request the listening thread took on.
    void take(const InstanceRequest& request);
    void passOn(const InstanceRequest& request);

    std::unique_ptr<ProcessLock> lock_;
    QString socketName_;
    std::chrono::milliseconds requestTimeout_;
    std::unique_ptr<QThread> thread_;
    Server* server_ = nullptr; // lives on thread_
    bool attempted_ = false;
    bool listening_ = false;
    bool passing_ = false;
    QList<InstanceRequest> waiting_;
};
