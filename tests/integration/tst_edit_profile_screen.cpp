// The profile editing screen's state against the local service: the fields filled from the
// record, what a save sends, the photo pick and removal, and what the user sees after a save.
#include "library_test_env.h"
#include "screens/edit_profile_screen/edit_profile_screen.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace library_test;
using fake_service::Reply;

namespace {

// Builds the screen state on the environment's auth provider and the given messenger. The third
// dependency lists one domain; checksStopTheSave shows that an address at that domain is refused
// when the form is saved.
std::unique_ptr<EditProfileScreenState> screenOn(Env& env, Messenger* messenger) {
    return std::make_unique<EditProfileScreenState>(EditProfileScreenState::Dependencies{
        env.auth.get(), messenger, {QStringLiteral("mailinator.com")}});
}

// A small file with the bytes of a PNG signature.
QString writePicture(Env& env, const QByteArray& bytes) {
    // The path is the same on every call, so a second call in the same Env overwrites the earlier
    // picture.
    const QString path = env.home.path() + QStringLiteral("/foto.png");
    QFile f(path);
    // A failed open or a short write aborts the whole run with qFatal, so no test ever goes on to
    // read a partial file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the picture");
    return path;
}

QByteArray lastProfileBody(Env& env) {
    // Only the most recent PUT to the profile counts, because a test may save more than once.
    const auto sent = env.service.requests("PUT", QStringLiteral("/auth/profile"));
    // Returning "(none)" rather than an empty body makes a comparison fail visibly when no PUT was
    // sent at all. It also keeps that case apart from a save that really sent "{}".
    return sent.isEmpty() ? QByteArray("(none)") : sent.last().body;
}

} // namespace

// Each slot builds its own Env and screen, so the only state the slots share is the messenger_
// member.
class TestEditProfileScreen : public QObject {
    Q_OBJECT
private slots:
    void fillsFromTheRecord();
    void withoutAUserName();
    void sendsOnlyWhatChanged_data();
    void sendsOnlyWhatChanged();
    void checksStopTheSave();
    void successClosesTheScreen();
    void failureKeepsTheForm_data();
    void failureKeepsTheForm();
    void aPickThatFailsKeepsThePhoto();
    void answerAfterTheScreenClosedIsDropped();

private:
    // The messages of the screen under test.
    Messenger messenger_{nullptr};
};

// Signs in with the default record and checks that each field of the form is filled from it. The
// avatar name falls back to the user name when the record has one.
void TestEditProfileScreen::fillsFromTheRecord() {
    Env env;
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    QCOMPARE(screen->fullname(), QStringLiteral("Budi Santoso"));
    QCOMPARE(screen->username(), kUser);
    QCOMPARE(screen->email(), kEmail);
    QCOMPARE(screen->avatarName(), kUser);
    // The service's record holds an empty photo.
    QCOMPARE(screen->profilePhoto(), std::optional<QString>(""));
    // An empty photo string still counts as no photo, even though profilePhoto() holds a value
    // rather than nullopt.
    QVERIFY(!screen->hasPhoto());
    QVERIFY(!screen->photoRemoved() && !screen->isSaving());
}

// The scripted login answer has no username or fullname and a null email, but it does carry a
// photo URL.
void TestEditProfileScreen::withoutAUserName() {
    Env env;
    env.service.script(
        "POST", QStringLiteral("/auth/login"),
        Reply::answer(200, R"({"success":true,"token":"t-1","user":{"id":"u1","email":null,)"
                           R"("profilePhoto":"https://img.example/p.jpg"}})"));
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    QCOMPARE(screen->username(), QString());
    QCOMPARE(screen->email(), QString());
    // With no user name in the record, the avatar name falls back to the literal "User".
    QCOMPARE(screen->avatarName(), QStringLiteral("User"));
    QCOMPARE(screen->profilePhoto(), std::optional<QString>("https://img.example/p.jpg"));
    // Keys the record lacks are always sent.
    screen->setFullname(QStringLiteral("Budi"));
    screen->setUsername(QStringLiteral("budi"));
    screen->setEmail(QStringLiteral("budi@example.com"));
    const AuthProvider::ProfileUpdate u = screen->changes();
    QCOMPARE(u.fullname, std::optional<QString>("Budi"));
    QCOMPARE(u.username, std::optional<QString>("budi"));
    QCOMPARE(u.email, std::optional<QString>("budi@example.com"));
    // The photo was never touched, so it is left out of the update even though the record holds a
    // URL.
    QCOMPARE(u.profilePhoto, std::nullopt);
}

void TestEditProfileScreen::sendsOnlyWhatChanged_data() {
    QTest::addColumn<QString>("fullname");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("photo"); // "keep", "remove", "pick", "remove+pick"
    QTest::addColumn<QByteArray>("body");
    // These bytes are written by the pick rows. The expected data URI is their base64 behind a
    // JPEG prefix, so the label does not follow the file's real type.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray uri = "data:image/jpeg;base64," + png.toBase64();
    // A save with no changes still sends a PUT whose body is an empty object; otherwise
    // lastProfileBody would give "(none)".
    QTest::newRow("nothing changed") << "Budi Santoso"
                                     << "budi"
                                     << "budi@example.com"
                                     << "keep" << QByteArray("{}");
    // Blanks around a value are trimmed before it is compared with the stored value, so these
    // fields count as unchanged.
    QTest::newRow("blanks around stored values") << "  Budi Santoso "
                                                 << " budi "
                                                 << "budi@example.com"
                                                 << "keep" << QByteArray("{}");
    // The changed name is sent trimmed, and it is the only key in the body.
    QTest::newRow("one field, trimmed") << " Budi S. "
                                        << "budi"
                                        << "budi@example.com"
                                        << "keep" << QByteArray(R"({"fullname":"Budi S."})");
    // The body is compared byte for byte, so the key order matters: username, then email, then
    // fullname.
    QTest::newRow("all three")
        << "Budi"
        << "budi2"
        << "budi2@example.com"
        << "keep"
        << QByteArray(R"({"username":"budi2","email":"budi2@example.com","fullname":"Budi"})");
    // A removed photo is sent as an empty string, not left out.
    QTest::newRow("photo removed") << "Budi Santoso"
                                   << "budi"
                                   << "budi@example.com"
                                   << "remove" << QByteArray(R"({"profilePhoto":""})");
    QTest::newRow("a picked PNG is labelled JPEG")
        << "Budi Santoso"
        << "budi"
        << "budi@example.com"
        << "pick" << QByteArray(R"({"profilePhoto":")" + uri + R"("})");
    // A pick made after a removal clears the removed flag, and the new picture replaces the empty
    // string.
    QTest::newRow("removed, then picked again")
        << "Budi Santoso"
        << "budi"
        << "budi@example.com"
        << "remove+pick" << QByteArray(R"({"profilePhoto":")" + uri + R"("})");
}

void TestEditProfileScreen::sendsOnlyWhatChanged() {
    QFETCH(QString, fullname);
    QFETCH(QString, username);
    QFETCH(QString, email);
    QFETCH(QString, photo);
    QFETCH(QByteArray, body);
    Env env;
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    screen->setFullname(fullname);
    screen->setUsername(username);
    screen->setEmail(email);
    // Matches both "remove" and "remove+pick", so the second of those rows removes the photo
    // before it picks one.
    if (photo.startsWith("remove")) {
        screen->removeImage();
        QCOMPARE(screen->profilePhoto(), std::optional<QString>(""));
        QVERIFY(screen->photoRemoved() && !screen->hasPhoto());
    }
    // Matches both "pick" and "remove+pick"; the picked file carries the same eight bytes that the
    // expected URI encodes.
    if (photo.endsWith("pick")) {
        screen->usePickedFile(
            QUrl::fromLocalFile(writePicture(env, QByteArray("\x89PNG\r\n\x1a\n", 8))));
        QVERIFY(!screen->photoRemoved() && screen->hasPhoto());
    }
    // Waits for the whole save, both the checks and the request, before the recorded body is read.
    QCoro::waitFor(screen->save());
    QCOMPARE(lastProfileBody(env), body);
}

void TestEditProfileScreen::checksStopTheSave() {
    Env env;
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    screen->setFullname(QStringLiteral("  "));
    // Two characters is below the three-character minimum that the message names.
    screen->setUsername(QStringLiteral("bu"));
    screen->setEmail(QStringLiteral("budi@mailinator.com"));
    // Nothing is checked while typing.
    QVERIFY(screen->fullnameError().isEmpty());
    // The checks run only at save. All three fail here, so the errors are set and no request is
    // made.
    QCoro::waitFor(screen->save());
    QCOMPARE(screen->fullnameError(), QStringLiteral("Nama lengkap wajib diisi"));
    QCOMPARE(screen->usernameError(), QStringLiteral("Username minimal 3 karakter"));
    QCOMPARE(screen->emailError(),
             QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)"));
    QVERIFY(!screen->isSaving());
    QVERIFY(env.service.requests("PUT", QStringLiteral("/auth/profile")).isEmpty());
    // Corrected, the messages go at the next save.
    screen->setFullname(QStringLiteral("Budi"));
    screen->setUsername(QStringLiteral("budi"));
    screen->setEmail(QStringLiteral("budi@example.com"));
    // Once the fields are fixed, the save clears every error. The total of one PUT also shows that
    // the failed save sent nothing.
    QCoro::waitFor(screen->save());
    QVERIFY(screen->fullnameError().isEmpty() && screen->usernameError().isEmpty() &&
            screen->emailError().isEmpty());
    QCOMPARE(env.service.requests("PUT", QStringLiteral("/auth/profile")).size(), 1);
}

// Unlike save(), startSave() is not awaited, so the busy flag can be seen while the request is
// still in flight.
void TestEditProfileScreen::successClosesTheScreen() {
    Env env;
    env.signIn();
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    QSignalSpy closes(screen.get(), &EditProfileScreenState::closeRequested);
    screen->setUsername(QStringLiteral("budi_baru"));
    screen->startSave();
    // The busy flag is already set when startSave returns, before the service has answered.
    QVERIFY(screen->isSaving());
    // Spins the event loop until closeRequested has fired once.
    QTRY_COMPARE(closes.size(), 1);
    QVERIFY(!screen->isSaving());
    QCOMPARE(messages.texts(), QStringList{"Profil berhasil diperbarui!"});
    QCOMPARE(messages.shown()[0].color, Messenger::successColor());
    // The holder has the service's record; the avatar follows it.
    QCOMPARE(QString::fromUtf8(env.auth->user()->at("username").as_string().c_str()),
             QStringLiteral("budi_baru"));
    // The avatar name now comes from the record that the service returned.
    QCOMPARE(screen->avatarName(), QStringLiteral("budi_baru"));
}

void TestEditProfileScreen::failureKeepsTheForm_data() {
    // Kind 2 appears in the comment but no row uses it; only kinds 0, 1 and 3 are exercised.
    QTest::addColumn<int>("kind"); // 0: the service, 1: scripted, 2: closed, 3: taken over
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    // The service refuses because the second account made below already holds the user name the
    // form asks for.
    QTest::newRow("user name taken") << 0 << QByteArray() << "Username sudah digunakan";
    QTest::newRow("refusal without a message")
        << 1 << QByteArray(R"({"success":false})") << "Gagal memperbarui profil";
    // Signing in elsewhere ends this session on the service, so the PUT is refused with the
    // session-ended message.
    QTest::newRow("session ended elsewhere") << 3 << QByteArray() << "Sesi Anda telah berakhir.";
}

void TestEditProfileScreen::failureKeepsTheForm() {
    QFETCH(int, kind);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    Env env;
    // This account owns the user name the form then asks for, which makes row 0's refusal happen.
    env.service.createAccount(QStringLiteral("sari"), QStringLiteral("sari@example.com"),
                              QStringLiteral("rahasia123"));
    env.signIn();
    if (kind == 1)
        env.service.script("PUT", QStringLiteral("/auth/profile"), Reply::answer(500, answer));
    if (kind == 3)
        env.service.signInElsewhere(kUser, kPassword);
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    QSignalSpy closes(screen.get(), &EditProfileScreenState::closeRequested);
    screen->setUsername(QStringLiteral("sari"));
    screen->setFullname(QStringLiteral("Budi Baru"));
    // Every row fails, and the typed values are checked afterwards to show that a failure neither
    // closes the screen nor resets the form.
    QCoro::waitFor(screen->save());
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown()[0].color, Messenger::failureColor());
    QVERIFY(closes.isEmpty());
    QVERIFY(!screen->isSaving());
    QCOMPARE(screen->username(), QStringLiteral("sari"));
    QCOMPARE(screen->fullname(), QStringLiteral("Budi Baru"));
}

void TestEditProfileScreen::aPickThatFailsKeepsThePhoto() {
    Env env;
    env.signIn();
    test_support::LogCapture log;
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    // Removing first lets the test show that a failed pick leaves the removal state as it was.
    screen->removeImage();
    // The file does not exist, so reading it fails.
    screen->usePickedFile(QUrl::fromLocalFile(env.home.path() + QStringLiteral("/hilang.jpg")));
    QCOMPARE(screen->profilePhoto(), std::optional<QString>(""));
    QVERIFY(screen->photoRemoved());
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(messages.texts()[0],
             QStringLiteral("Gagal memilih gambar: berkas tidak dapat dibaca"));
    QCOMPARE(messages.shown()[0].color, Messenger::failureColor());
    // The debug log has the system's own text.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines()[0].startsWith("Error picking image: "), qPrintable(log.lines()[0]));
    // The log line carries text after the prefix, which is the system's own reason for the
    // failure.
    QVERIFY(log.lines()[0].size() > QStringLiteral("Error picking image: ").size());

    // A picture that is no local file says so.
    messenger_.clear();
    // A non-file URL is refused with its own message before any read is tried.
    screen->usePickedFile(QUrl(QStringLiteral("https://example.com/foto.jpg")));
    QCOMPARE(messages.texts().last(),
             QStringLiteral("Gagal memilih gambar: gambar yang dipilih bukan berkas lokal"));
}

void TestEditProfileScreen::answerAfterTheScreenClosedIsDropped() {
    Env env;
    env.signIn();
    // The 200 ms delay keeps the answer from arriving until after the screen state has been
    // destroyed.
    env.service.script("PUT", QStringLiteral("/auth/profile"), Reply::delayed(200ms));
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    screen->setFullname(QStringLiteral("Budi Baru"));
    screen->startSave();
    // Waits until the service has received the PUT, so the reset below falls in the middle of the
    // call.
    QVERIFY(env.service.waitForRequests("PUT", QStringLiteral("/auth/profile"), 1));
    // Destroys the screen state while its save is still under way.
    screen.reset();
    // Lets the delayed answer arrive and be handled before the assertions run.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    // No message is shown for a screen that no longer exists.
    QVERIFY(messages.texts().isEmpty());
    // The holder still took the new record.
    QCOMPARE(QString::fromUtf8(env.auth->user()->at("fullname").as_string().c_str()),
             QStringLiteral("Budi Baru"));
}

QTEST_MAIN(TestEditProfileScreen)
#include "tst_edit_profile_screen.moc"
