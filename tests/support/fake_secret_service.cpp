// A Secret Service that keeps nothing, for the secure store's tests of a key service that is
// there but will not keep a key: on the session bus as org.freedesktop.secrets, it answers as a
// keyring daemon with no keyring yet does, up to the point where that one would show its prompt
// ("Choose password for new keyring"). Then, by the mode it was started with:
//   cancel   the prompt is dismissed (the user pressed Cancel)
//   hang     the prompt never completes (nobody answers it)
//   refuse   no prompt: creating the keyring is refused (access denied)
//   broken   every search fails (a daemon in trouble)
//   mute     nothing is ever answered (a daemon that hangs)
// It writes "ready" once it owns the name, and "prompt" each time a prompt is shown, on standard
// output.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/secrets");
const QString kService = QStringLiteral("org.freedesktop.Secret.Service");
const QString kPrompt = QStringLiteral("org.freedesktop.Secret.Prompt");

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class FakeSecrets : public QDBusVirtualObject {
public:
    explicit FakeSecrets(QString mode)
        : mode_(std::move(mode)) {}

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QString path = message.path();
        const auto reply = [&](const QVariantList& arguments) {
            connection.send(message.createReply(arguments));
        };
        const auto error = [&](const char* name, const QString& text) {
            connection.send(message.createErrorReply(QString::fromLatin1(name), text));
        };
        const QVariant noObjects = QVariant::fromValue(QList<QDBusObjectPath>());
        const QVariant none = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));

        if (mode_ == u"mute" && member != u"GetAll" && member != u"Get")
            return true;
        if (member == u"GetAll" || member == u"Get") {
            QVariantMap properties{{QStringLiteral("Collections"), noObjects}};
            if (member == u"Get")
                reply({QVariant::fromValue(QDBusVariant(noObjects))});
            else
                reply({properties});
        } else if (member == u"OpenSession") {
            if (message.arguments().value(0).toString() != u"plain")
                error("org.freedesktop.DBus.Error.NotSupported", QStringLiteral("only plain"));
            else
                reply(
                    {QVariant::fromValue(QDBusVariant(QString())),
                     QVariant::fromValue(QDBusObjectPath(kRoot + QStringLiteral("/session/s1")))});
        } else if (member == u"SearchItems") {
            if (mode_ == u"broken")
                error("org.freedesktop.DBus.Error.Failed",
                      QStringLiteral("the keyring daemon cannot read its keyrings"));
            else
                reply({noObjects, noObjects});
        } else if (member == u"ReadAlias") {
            reply({none});
        } else if (member == u"Unlock") {
            reply({noObjects, none});
        } else if (member == u"CreateItem") {
            error("org.freedesktop.DBus.Error.UnknownMethod",
                  QStringLiteral("Object does not exist at path \u201c%1/collection/login\u201d")
                      .arg(kRoot));
        } else if (member == u"CreateCollection") {
            if (mode_ == u"refuse") {
                error("org.freedesktop.DBus.Error.AccessDenied",
                      QStringLiteral("creating a keyring is not allowed"));
            } else {
                const QString prompt = kRoot + QStringLiteral("/prompt/p%1").arg(++prompts_);
                reply({none, QVariant::fromValue(QDBusObjectPath(prompt))});
            }
        } else if (member == u"Prompt" && message.interface() == kPrompt) {
            reply({});
            say("prompt");
            if (mode_ == u"cancel")
                dismiss(path, connection);
        } else if (member == u"Dismiss" && message.interface() == kPrompt) {
            reply({});
            dismiss(path, connection);
        } else {
            error("org.freedesktop.DBus.Error.UnknownMethod",
                  QStringLiteral("%1 is not known here").arg(member));
        }
        return true;
    }

private:
    static void dismiss(const QString& path, const QDBusConnection& connection) {
        QDBusMessage completed =
            QDBusMessage::createSignal(path, kPrompt, QStringLiteral("Completed"));
        completed << true
                  << QVariant::fromValue(
                         QDBusVariant(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))));
        connection.send(completed);
    }

    QString mode_;
    int prompts_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    if (!QStringList{"cancel", "hang", "refuse", "broken", "mute"}.contains(mode)) {
        std::fprintf(stderr, "usage: fake_secret_service cancel|hang|refuse|broken|mute\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeSecrets secrets(mode);
    if (!bus.registerVirtualObject(kRoot, &secrets, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "fake_secret_service: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    say("ready");
    return app.exec();
}
