#include "platform/url_scheme_registration.h"

#include "platform/folder_making.h"
#include "platform/mime_apps_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "platform/win32/url_scheme_registry.h"
#endif

namespace url_scheme_registration {

namespace {

// One argument of a desktop entry's Exec key: in double quotes, with the four characters that
// keep a meaning inside them escaped, and "%" doubled (field codes). The entry's own string
// escaping then doubles every backslash.
QString quotedExecArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    out += u'"';
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

// Replaces the file at path with bytes, never half-written. Only the user may write the new
// file, whatever the umask: another user who could would choose what the desktop starts for a
// link.
void writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw RegistrationError(file.errorString().toStdString());
    const QFileDevice::Permissions others = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if ((file.permissions() & others) && !file.setPermissions(file.permissions() & ~others)) {
        file.cancelWriting();
        throw RegistrationError("its permissions cannot be set");
    }
    if (file.write(bytes) != bytes.size()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw RegistrationError(why);
    }
    if (!file.commit())
        throw RegistrationError(file.errorString().toStdString());
}

void checkProgramPath(const QString& exe) {
    if (exe.isEmpty() || QDir::isRelativePath(exe))
        throw RegistrationError("the program path is not absolute");
    for (const QChar c : exe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw RegistrationError("the program path holds a control character");
}

#ifdef Q_OS_WIN
void writeRegistry(const QString& exe) {
    const std::string why =
        url_scheme_registry::write(QDir::toNativeSeparators(exe).toStdWString());
    if (!why.empty())
        throw RegistrationError(why);
}
#endif

} // namespace

QString desktopEntryFileName() {
    return QStringLiteral("kavorind-url-handler.desktop");
}

QString desktopEntryText(const QString& exe) {
    checkProgramPath(exe);
    // A launcher may look for the program by the Exec line's first word before it turns "%%"
    // into "%" (GLib does, and then refuses the entry): a program whose path holds "%" is
    // started through env, whose name holds none.
    QString command = quotedExecArgument(exe);
    if (exe.contains(u'%'))
        command.prepend(QStringLiteral("env "));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KAVOrind\n"
                          "Comment=URL:KAVOrind Protocol\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/kavorind;\n")
        .arg(command);
}

QString desktopEntryFolder() {
    const QString data = qEnvironmentVariable("KAVORIND_DATA_DIR");
    if (!data.isEmpty())
        return QDir(data).filePath(QStringLiteral("applications"));
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

void writeDesktopEntry(const QString& folder, const QString& exe) {
    const QByteArray text = desktopEntryText(exe).toUtf8();
    if (folder.isEmpty() ||
        folder_making::make(folder, folder_making::Access::shared, true) != std::error_code())
        throw RegistrationError("the applications folder could not be created");
    writeWhole(QDir(folder).filePath(desktopEntryFileName()), text);
}

QString mimeAppsListPath() {
    const QString data = qEnvironmentVariable("KAVORIND_DATA_DIR");
    const QString folder =
        !data.isEmpty() ? data
                        : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("mimeapps.list"));
}

void writeDefaultHandler(const QString& path) {
    QByteArray before;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw RegistrationError(file.errorString().toStdString());
        before = file.readAll();
        file.close();
    }
    const QByteArray after =
        mime_apps_list::withDefault(QString::fromUtf8(before),
                                    QStringLiteral("x-scheme-handler/") + QLatin1String(kScheme),
                                    desktopEntryFileName())
            .toUtf8();
    if (after == before)
        return;
    if (folder_making::make(QFileInfo(path).absolutePath(), folder_making::Access::shared, true))
        throw RegistrationError("the folder of the default applications could not be created");
    writeWhole(path, after);
}

void registerScheme(const QString& exe) {
#ifdef Q_OS_WIN
    checkProgramPath(exe);
    writeRegistry(exe);
#else
    writeDesktopEntry(desktopEntryFolder(), exe);
    writeDefaultHandler(mimeAppsListPath());
#endif
}

} // namespace url_scheme_registration
