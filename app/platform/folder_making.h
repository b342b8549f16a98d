#pragma once

#include <QString>

#include <system_error>

// Making folders with the permissions they need, whatever the process's umask: the umask only
// narrows what is asked here, never widens it (under umask 000 a folder made with QDir::mkpath
// would let every user of the computer add, replace or remove its files).
namespace folder_making {

enum class Access {
    ownerOnly, // 0700: only the user enters it (the secure store and its key)
    shared,    // 0755: only the user writes in it, everyone may read it (regulations)
};

// Creates folder when missing, with access; with withParents also its missing parents, each made
// with `shared` access. A folder that already exists keeps its permissions. Fails when a part of
// the path exists as something other than a folder. Blocking; safe on any thread. Returns the
// failure (empty on success).
std::error_code make(const QString& folder, Access access, bool withParents);

} // namespace folder_making
