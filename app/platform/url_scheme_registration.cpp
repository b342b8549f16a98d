#include "platform/url_scheme_registration.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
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

void checkProgramPath(const QString& exe) {
    if (exe.isEmpty() || QDir::isRelativePath(exe))
        throw RegistrationError("the program path is not absolute");
    for (const QChar c : exe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw RegistrationError("the program path holds a control character");
}

#ifdef Q_OS_WIN
void writeRegistry(const QString& exe) {
    const QString nativeExe = QDir::toNativeSeparators(exe);
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\kavorind"),
                      QSettings::NativeFormat);
    // "Default" is the key's unnamed (default) value.
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:KAVOrind Protocol"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    classes.setValue(QStringLiteral("DefaultIcon/Default"), nativeExe + QStringLiteral(",0"));
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QStringLiteral("\"") + nativeExe + QStringLiteral("\" \"%1\""));
    classes.sync();
    if (classes.status() != QSettings::NoError)
        throw RegistrationError("the registry entries could not be written");
}
#endif

} // namespace

QString desktopEntryFileName() {
    return QStringLiteral("kavorind-url-handler.desktop");
}

QString desktopEntryText(const QString& exe) {
    checkProgramPath(exe);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KAVOrind\n"
                          "Comment=URL:KAVOrind Protocol\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/kavorind;\n")
        .arg(quotedExecArgument(exe));
}

QString desktopEntryFolder() {
    const QString data = qEnvironmentVariable("KAVORIND_DATA_DIR");
    if (!data.isEmpty())
        return QDir(data).filePath(QStringLiteral("applications"));
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

void writeDesktopEntry(const QString& folder, const QString& exe) {
    const QByteArray text = desktopEntryText(exe).toUtf8();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw RegistrationError("the applications folder could not be created");
    QSaveFile file(QDir(folder).filePath(desktopEntryFileName()));
    if (!file.open(QIODevice::WriteOnly))
        throw RegistrationError(file.errorString().toStdString());
    if (file.write(text) != text.size()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw RegistrationError(why);
    }
    if (!file.commit())
        throw RegistrationError(file.errorString().toStdString());
}

void registerScheme(const QString& exe) {
#ifdef Q_OS_WIN
    checkProgramPath(exe);
    writeRegistry(exe);
#else
    writeDesktopEntry(desktopEntryFolder(), exe);
#endif
}

} // namespace url_scheme_registration
