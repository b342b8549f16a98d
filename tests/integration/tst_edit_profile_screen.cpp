// The profile editing screen's state against the local service: the fields filled from the
// record, what a save sends, the photo pick and removal, and what the user sees after a save.
#include "library_test_env.h"
#include "screens/edit_profile_screen/edit_profile_screen.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace library_test;
using fake_service::Reply;

namespace {

std::unique_ptr<EditProfileScreenState> screenOn(Env& env, Messenger* messenger) {
    return std::make_unique<EditProfileScreenState>(EditProfileScreenState::Dependencies{
        env.auth.get(), messenger, {QStringLiteral("mailinator.com")}});
}

// A file of the given bytes in the test's home.
QString writeFile(Env& env, const QString& name, const QByteArray& bytes) {
    const QString path = env.home.path() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A picture of the size in the format, its left half red, its right half transparent where the
// format keeps transparency (blue otherwise).
QString writePicture(Env& env, const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? qRgb(255, 0, 0) : qRgba(0, 0, 255, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return writeFile(env, name, bytes);
}

// The picture a data URI of the profile photo holds; null when it is not a JPEG data URI.
QImage jpegOf(const QString& uri) {
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    if (!uri.startsWith(prefix))
        return QImage();
    const QByteArray bytes = QByteArray::fromBase64(uri.mid(prefix.size()).toLatin1());
    if (!bytes.startsWith("\xff\xd8\xff"))
        return QImage();
    return QImage::fromData(bytes, "JPEG");
}

QByteArray lastProfileBody(Env& env) {
    const auto sent = env.service.requests("PUT", QStringLiteral("/auth/profile"));
    return sent.isEmpty() ? QByteArray("(none)") : sent.last().body;
}

} // namespace

class TestEditProfileScreen : public QObject {
    Q_OBJECT
private slots:
    void fillsFromTheRecord();
    void withoutAUserName();
    void sendsOnlyWhatChanged_data();
    void sendsOnlyWhatChanged();
    void checksStopTheSave();
    void onlyChangedFieldsAreChecked_data();
    void onlyChangedFieldsAreChecked();
    void successClosesTheScreen();
    void failureKeepsTheForm_data();
    void failureKeepsTheForm();
    void pickedPictureIsFittedAndSentAsJpeg_data();
    void pickedPictureIsFittedAndSentAsJpeg();
    void aPickThatFailsKeepsThePhoto_data();
    void aPickThatFailsKeepsThePhoto();
    void answerAfterTheScreenClosedIsDropped();

private:
    // The messages of the screen under test.
    Messenger messenger_{nullptr};
};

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
    QVERIFY(!screen->hasPhoto());
    QVERIFY(!screen->photoRemoved() && !screen->isSaving());
}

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
    QCOMPARE(u.profilePhoto, std::nullopt);
}

void TestEditProfileScreen::sendsOnlyWhatChanged_data() {
    QTest::addColumn<QString>("fullname");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("photo"); // "keep", "remove", "pick", "remove+pick"
    // "<picked>" stands for the data URI of the picked picture.
    QTest::addColumn<QByteArray>("body");
    const QByteArray uri = "<picked>";
    QTest::newRow("nothing changed") << "Budi Santoso"
                                     << "budi"
                                     << "budi@example.com"
                                     << "keep" << QByteArray("{}");
    QTest::newRow("blanks around stored values") << "  Budi Santoso "
                                                 << " budi "
                                                 << "budi@example.com"
                                                 << "keep" << QByteArray("{}");
    QTest::newRow("one field, trimmed") << " Budi S. "
                                        << "budi"
                                        << "budi@example.com"
                                        << "keep" << QByteArray(R"({"fullname":"Budi S."})");
    QTest::newRow("all three")
        << "Budi"
        << "budi2"
        << "budi2@example.com"
        << "keep"
        << QByteArray(R"({"username":"budi2","email":"budi2@example.com","fullname":"Budi"})");
    QTest::newRow("photo removed") << "Budi Santoso"
                                   << "budi"
                                   << "budi@example.com"
                                   << "remove" << QByteArray(R"({"profilePhoto":""})");
    QTest::newRow("a picked PNG is labelled JPEG")
        << "Budi Santoso"
        << "budi"
        << "budi@example.com"
        << "pick" << QByteArray(R"({"profilePhoto":")" + uri + R"("})");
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
    if (photo.startsWith("remove")) {
        screen->removeImage();
        QCOMPARE(screen->profilePhoto(), std::optional<QString>(""));
        QVERIFY(screen->photoRemoved() && !screen->hasPhoto());
    }
    if (photo.endsWith("pick")) {
        QCoro::waitFor(screen->pickFile(
            QUrl::fromLocalFile(writePicture(env, QStringLiteral("foto.png"), {40, 30}, "PNG"))));
        QVERIFY(!screen->photoRemoved() && screen->hasPhoto());
        QVERIFY(!jpegOf(*screen->profilePhoto()).isNull());
        body.replace("<picked>", screen->profilePhoto()->toLatin1());
    }
    QCoro::waitFor(screen->save());
    QCOMPARE(lastProfileBody(env), body);
}

void TestEditProfileScreen::checksStopTheSave() {
    Env env;
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    screen->setFullname(QStringLiteral("  "));
    screen->setUsername(QStringLiteral("bu"));
    screen->setEmail(QStringLiteral("budi@mailinator.com"));
    // Nothing is checked while typing.
    QVERIFY(screen->fullnameError().isEmpty());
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
    QCoro::waitFor(screen->save());
    QVERIFY(screen->fullnameError().isEmpty() && screen->usernameError().isEmpty() &&
            screen->emailError().isEmpty());
    QCOMPARE(env.service.requests("PUT", QStringLiteral("/auth/profile")).size(), 1);
}

void TestEditProfileScreen::onlyChangedFieldsAreChecked_data() {
    QTest::addColumn<QString>("username"); // of the account; its e-mail is demo@kavorind.local
    QTest::addColumn<QString>("field");    // the one field changed: "fullname", "username", "email"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // under the changed field; empty: the save is sent
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("the demo account changes its full name")
        << "demo"
        << "fullname"
        << "Akun Demo Baru"
        << "" << QByteArray(R"({"fullname":"Akun Demo Baru"})");
    QTest::newRow("a stored short user name stays acceptable")
        << "ab"
        << "fullname"
        << "Budi"
        << "" << QByteArray(R"({"fullname":"Budi"})");
    QTest::newRow("a changed user name is checked on what is sent")
        << "demo"
        << "username"
        << " ab "
        << "Username minimal 3 karakter" << QByteArray();
    QTest::newRow("a changed e-mail of another long ending")
        << "demo"
        << "email"
        << "demo@kavorind.online"
        << "" << QByteArray(R"({"email":"demo@kavorind.online"})");
    QTest::newRow("a changed e-mail is checked") << "demo"
                                                 << "email"
                                                 << "demo@kavorind"
                                                 << "Format email tidak valid" << QByteArray();
}

void TestEditProfileScreen::onlyChangedFieldsAreChecked() {
    QFETCH(QString, username);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QByteArray, body);
    Env env;
    env.service.createAccount(username, QStringLiteral("demo@kavorind.local"),
                              QStringLiteral("demo1234"), QStringLiteral("Akun Demo"));
    QVERIFY(QCoro::waitFor(env.auth->login(username, QStringLiteral("demo1234"))).success());
    auto screen = screenOn(env, &messenger_);
    QCOMPARE(screen->email(), QStringLiteral("demo@kavorind.local"));
    if (field == u"fullname")
        screen->setFullname(text);
    else if (field == u"username")
        screen->setUsername(text);
    else
        screen->setEmail(text);
    QCoro::waitFor(screen->save());
    const QString shown = field == u"fullname"   ? screen->fullnameError()
                          : field == u"username" ? screen->usernameError()
                                                 : screen->emailError();
    QCOMPARE(shown, error);
    // The unchanged fields show nothing.
    QCOMPARE(screen->fullnameError() + screen->usernameError() + screen->emailError(), error);
    const auto sent = env.service.requests("PUT", QStringLiteral("/auth/profile"));
    QCOMPARE(sent.size(), error.isEmpty() ? 1 : 0);
    if (error.isEmpty())
        QCOMPARE(sent[0].body, body);
}

void TestEditProfileScreen::successClosesTheScreen() {
    Env env;
    env.signIn();
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    QSignalSpy closes(screen.get(), &EditProfileScreenState::closeRequested);
    screen->setUsername(QStringLiteral("budi_baru"));
    screen->startSave();
    QVERIFY(screen->isSaving());
    QTRY_COMPARE(closes.size(), 1);
    QVERIFY(!screen->isSaving());
    QCOMPARE(messages.texts(), QStringList{"Profil berhasil diperbarui!"});
    QCOMPARE(messages.shown()[0].color, Messenger::successColor());
    // The holder has the service's record; the avatar follows it.
    QCOMPARE(QString::fromUtf8(env.auth->user()->at("username").as_string().c_str()),
             QStringLiteral("budi_baru"));
    QCOMPARE(screen->avatarName(), QStringLiteral("budi_baru"));
}

void TestEditProfileScreen::failureKeepsTheForm_data() {
    QTest::addColumn<int>("kind"); // 0: the service, 1: scripted, 2: closed, 3: taken over
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("user name taken") << 0 << QByteArray() << "Username sudah digunakan";
    QTest::newRow("refusal without a message")
        << 1 << QByteArray(R"({"success":false})") << "Gagal memperbarui profil";
    QTest::newRow("session ended elsewhere") << 3 << QByteArray() << "Sesi Anda telah berakhir.";
}

void TestEditProfileScreen::failureKeepsTheForm() {
    QFETCH(int, kind);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    Env env;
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
    QCoro::waitFor(screen->save());
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown()[0].color, Messenger::failureColor());
    QVERIFY(closes.isEmpty());
    QVERIFY(!screen->isSaving());
    QCOMPARE(screen->username(), QStringLiteral("sari"));
    QCOMPARE(screen->fullname(), QStringLiteral("Budi Baru"));
}

void TestEditProfileScreen::pickedPictureIsFittedAndSentAsJpeg_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("sent");
    QTest::addColumn<bool>("transparent"); // the right half: white once laid on white
    QTest::newRow("a large PNG with transparency")
        << "besar.png" << QSize(1600, 1200) << QByteArray("PNG") << QSize(500, 375) << true;
    QTest::newRow("a tall JPEG") << "tinggi.jpg" << QSize(600, 1500) << QByteArray("JPEG")
                                 << QSize(200, 500) << false;
    QTest::newRow("a small BMP is not enlarged")
        << "kecil.bmp" << QSize(120, 80) << QByteArray("BMP") << QSize(120, 80) << false;
    QTest::newRow("a PNG named .jpg")
        << "salah-nama.jpg" << QSize(800, 800) << QByteArray("PNG") << QSize(500, 500) << true;
}

void TestEditProfileScreen::pickedPictureIsFittedAndSentAsJpeg() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QSize, sent);
    QFETCH(bool, transparent);
    Env env;
    env.signIn();
    auto screen = screenOn(env, &messenger_);
    QSignalSpy photo(screen.get(), &EditProfileScreenState::photoChanged);
    // The screen's own way: the chooser's file, worked on without holding the screen.
    // (A small picture may be ready before the call returns: only the outcome is waited for.)
    screen->usePickedFile(QUrl::fromLocalFile(writePicture(env, name, size, format)));
    QTRY_COMPARE(photo.size(), 1);
    QCoro::waitFor(screen->save());
    const auto requests = env.service.requests("PUT", QStringLiteral("/auth/profile"));
    QCOMPARE(requests.size(), 1);
    const QImage picture =
        jpegOf(json_text::toQString(requests[0].json().at("profilePhoto").as_string()));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), sent);
    // Colours as drawn, within what JPEG changes.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
               qAbs(qBlue(a) - qBlue(b)) < 40;
    };
    QVERIFY(near(picture.pixel(sent.width() / 4, sent.height() / 2), qRgb(255, 0, 0)));
    QVERIFY(near(picture.pixel(sent.width() * 3 / 4, sent.height() / 2),
                 transparent ? qRgb(255, 255, 255) : qRgb(0, 0, 255)));
}

void TestEditProfileScreen::aPickThatFailsKeepsThePhoto_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // none: the file does not exist
    QTest::addColumn<QString>("error");
    QTest::newRow("a missing file") << "hilang.jpg" << QByteArray() << "berkas tidak ditemukan";
    QTest::newRow("a text file named .png") << "catatan.png" << QByteArray("Ini bukan gambar.\n")
                                            << "berkas bukan gambar yang dikenali";
    QTest::newRow("a cut PNG") << "terpotong.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << "isi berkas bukan gambar yang utuh";
}

void TestEditProfileScreen::aPickThatFailsKeepsThePhoto() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    Env env;
    env.signIn();
    test_support::LogCapture log;
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    screen->removeImage();
    const QString path =
        bytes.isNull() ? env.home.path() + QLatin1Char('/') + name : writeFile(env, name, bytes);
    QCoro::waitFor(screen->pickFile(QUrl::fromLocalFile(path)));
    QCOMPARE(screen->profilePhoto(), std::optional<QString>(""));
    QVERIFY(screen->photoRemoved());
    QCOMPARE(messages.texts(), QStringList{"Gagal memilih gambar: " + error});
    QCOMPARE(messages.shown()[0].color, Messenger::failureColor());
    QCOMPARE(log.lines(), QStringList{"Error picking image: " + error});
}

void TestEditProfileScreen::answerAfterTheScreenClosedIsDropped() {
    Env env;
    env.signIn();
    env.service.script("PUT", QStringLiteral("/auth/profile"), Reply::delayed(200ms));
    MessageRecord messages(&messenger_);
    auto screen = screenOn(env, &messenger_);
    screen->setFullname(QStringLiteral("Budi Baru"));
    screen->startSave();
    QVERIFY(env.service.waitForRequests("PUT", QStringLiteral("/auth/profile"), 1));
    screen.reset();
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(messages.texts().isEmpty());
    // The holder still took the new record.
    QCOMPARE(QString::fromUtf8(env.auth->user()->at("fullname").as_string().c_str()),
             QStringLiteral("Budi Baru"));
}

QTEST_MAIN(TestEditProfileScreen)
#include "tst_edit_profile_screen.moc"
