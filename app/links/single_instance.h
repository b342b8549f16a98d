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
// The owner is found through a local socket whose name comes from the data folder and the user;
// it is reachable by the same user only (a named pipe on Windows). A lock or socket left by an
// owner that crashed stands in nobody's way: the system drops the lock with its process, and the
// next owner takes the socket name over.
namespace single_instance {

struct Names {
    QString socket;   // the owner's local socket (a name, or the full path of a Unix socket)
    QString lockFile; // the instance lock, "instance.lock" in the data folder
};

// The names for a data folder (the same for every spelling of the folder's path).
Names namesFor(const QString& dataDir);

struct Timing {
    // How long a start waits for the owner to take its request on.
    std::chrono::milliseconds answerTimeout{std::chrono::seconds(10)};
    // How long a start keeps looking for an owner that holds the lock but does not answer.
    std::chrono::milliseconds giveUpAfter{std::chrono::seconds(30)};
    // The pause between two looks.
    std::chrono::milliseconds retry{50};
};

struct Claim {
    enum class Outcome {
        Owner,      // this start owns the folder (owner holds the lock; it listens once asked)
        HandedOver, // the running owner took the request on: this start ends
        Failed,     // neither: failure says why, for the user
    };
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<InstanceOwner> owner;
    QString failure;
};

// Hands request to the owner listening on socket, or makes this start the owner of dataDir.
QCoro::Task<Claim> claim(QString dataDir, InstanceRequest request, Timing timing = {});

// Sends request to the owner listening on socket; true once the owner has taken it on (false:
// no owner listens, or it did not answer within timeout).
QCoro::Task<bool> handOver(QString socket, InstanceRequest request,
                           std::chrono::milliseconds timeout);

} // namespace single_instance
