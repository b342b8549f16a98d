/*
 * Checks who owns the peer of a local socket: on Linux it compares the kernel's peer credentials
 * with this process's user, elsewhere it always answers true.
 */
#include "platform/local_peer.h"

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace local_peer {

bool isSameUser(qintptr socketDescriptor) {
#ifdef Q_OS_LINUX
    if (socketDescriptor < 0)
        return false;
    ucred peer{};
    socklen_t size = sizeof(peer);
    // A failed or short credentials read counts as another user.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer))
        return false;
    return peer.uid == ::getuid();
#else
    Q_UNUSED(socketDescriptor);
    return true;
#endif
}

} // namespace local_peer
