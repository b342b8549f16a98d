#pragma once

#include "links/instance_request.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class InstanceOwner;

// One running program per data folder. Before anything of the application is built, a start
// looks for the program that owns its data folder: found, it hands over its start-up link (or,
// without one, asks for the window) and ends; otherwise it becomes the owner itself, by taking
// the folder's instance lock, which it then holds for as long as it runs. So two programs never
// work on one folder's stores at once, also when they start at the same moment (the one that
// gets the lock owns the folder; the other keeps looking for it until it listens).
//
// The owner is found through a local socket whose name comes from the data folder and the user,
// in a folder where only the user can make one (a named pipe on Windows); it is reachable by the
// same user only. A lock or socket left by an owner that crashed stands in nobody's way: the
// system drops the lock with its process, and the next owner takes the socket name over. A start
// that cannot reach the owner that holds the lock says why within seconds.
namespace single_instance {

struct Names {
    // The owner's local socket: the full path of a Unix socket (a pipe name on Windows); empty
    // when no folder of the user's own can hold it, and then problem says why (for the user).
    QString socket;
    QString lockFile; // the instance lock, "instance.lock" in the data folder
    QString problem;
};

// The names for a data folder (the same for every spelling of the folder's path). On Unix the
// socket lies in the user's runtime folder "/run/user/<uid>" where the system has one; else in
// "<temporary folder>/kavorind-<uid>", which is made owner-only when missing and used only while
// it is the user's own, not a link, and no one else may enter it; else in the data folder itself
// (when it is the user's, no one else may write in it, and the path is short enough for a
// socket). May make that folder.
Names namesFor(const QString& dataDir);

struct Timing {
    // How long a start waits for the owner to take its request on.
    std::chrono::milliseconds answerTimeout{std::chrono::seconds(5)};
    // How long a start keeps looking for an owner that holds the lock but does not listen (one
    // that is starting listens right after it takes the lock).
    std::chrono::milliseconds giveUpAfter{std::chrono::seconds(5)};
    // The pause between two looks.
    std::chrono::milliseconds retry{50};
};

struct Claim {
    enum class Outcome {
        Owner,      // this start owns the folder (owner holds the lock and listens)
        HandedOver, // the running owner took the request on: this start ends
        Failed,     // neither: failure says why, for the user
    };
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<InstanceOwner> owner;
    QString failure;
};

// Hands request to the owner listening on socket, or makes this start the owner of dataDir (it
// listens at once, and passes the requests of later starts on once asked to). Fails, with a text
// for the user, when an owner holds the lock but cannot be reached, does not answer in time or
// refuses the request (a link longer than a request can hold).
QCoro::Task<Claim> claim(QString dataDir, InstanceRequest request, Timing timing = {});

// What came of sending a request to the socket.
enum class HandOver {
    Accepted,  // the owner took it on
    NoOwner,   // nothing listens there
    OtherUser, // what listens there runs as another user: nothing was sent
    TooLong,   // the request is longer than an owner reads: nothing was sent
    Refused,   // the owner closed the connection without taking it on
    NoAnswer,  // the owner did not answer within the timeout
};

// Sends request to the owner listening on socket.
QCoro::Task<HandOver> handOver(QString socket, InstanceRequest request,
                               std::chrono::milliseconds timeout);

} // namespace single_instance
