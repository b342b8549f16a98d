#pragma once

#include <QString>

// The user's choice of applications by media type: the text of a "mimeapps.list" file (groups
// such as "[Default Applications]" of "type=desktop-id;..." lines, as the freedesktop.org
// association scheme has it).
namespace mime_apps_list {

// The group of the default applications.
inline constexpr const char* kDefaultGroup = "[Default Applications]";

// text with desktopId as the default application of mimeType: the line of mimeType in the
// default group is replaced (later lines of it there are removed), or one is added after the
// group's last entry; without the group, the group and the line are added at the end. Every other
// line stays as it was. The result ends with a line break.
QString withDefault(const QString& text, const QString& mimeType, const QString& desktopId);

} // namespace mime_apps_list
