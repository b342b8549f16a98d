#pragma once

#include <QtGlobal>

// Who is at the other end of a connected local socket.
namespace local_peer {

// True when the process at the other end of the connected local socket descriptor runs as the
// same user as this one. Where the system cannot say (Windows: the pipe's access list already
// admits the user alone), true.
bool isSameUser(qintptr socketDescriptor);

} // namespace local_peer
