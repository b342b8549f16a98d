/*
 * Edits mimeapps.list text line by line: it finds the default group, then replaces or adds the
 * type's entry and drops its duplicates there.
 */
#include "platform/mime_apps_list.h"

#include <QStringList>

namespace mime_apps_list {

namespace {

bool isGroupHeader(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

// The key of a "key=value" line; empty for anything else (comments, blank lines).
QString keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u'#'))
        return QString();
    const qsizetype eq = t.indexOf(u'=');
    return eq < 0 ? QString() : t.left(eq).trimmed();
}

} // namespace

QString withDefault(const QString& text, const QString& mimeType, const QString& desktopId) {
    const QString entry = mimeType + u'=' + desktopId;
    QStringList lines = text.split(u'\n');
    // split leaves an empty last element after a trailing break, and for empty text; dropping it
    // keeps the final join from doubling the break, e.g. "a\n" gives ["a",""], then ["a"].
    if (text.endsWith(u'\n') || text.isEmpty())
        lines.removeLast();

    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size() && group < 0; ++i)
        if (lines[i].trimmed() == QLatin1String(kDefaultGroup))
            group = i;

    if (group < 0) {
        // Adds a blank line before the new group unless the text already ends with one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1String(kDefaultGroup));
        lines.append(entry);
    } else {
        bool replaced = false;
        qsizetype lastEntry = group;
        qsizetype i = group + 1;
        while (i < lines.size() && !isGroupHeader(lines[i])) {
            if (keyOf(lines[i]) == mimeType) {
                if (replaced) {
                    // removeAt moves the following line to i, so the loop continues without
                    // advancing.
                    lines.removeAt(i);
                    continue;
                }
                lines[i] = entry;
                replaced = true;
            }
            // Blank lines never become lastEntry, so a new entry goes before the group's trailing
            // blank lines.
            if (!lines[i].trimmed().isEmpty())
                lastEntry = i;
            ++i;
        }
        if (!replaced)
            lines.insert(lastEntry + 1, entry);
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace mime_apps_list
