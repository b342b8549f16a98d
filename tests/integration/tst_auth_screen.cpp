// The sign-in and registration state against the local service over HTTP: the field checks, the
// remembered identifier, sign-in (refused, taken over from another device with and without
// force), registration, the merge of bookmarks and notes after a success, and the forgotten
// password.
#include "auth_test_env.h"

#include "navigator.h"
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "screens/auth_screen/auth_form_checks.h"
#include "screens/auth_screen/auth_screen.h"
#include "screens/auth_screen/forgot_password_state.h"
#include "screens/home_screen/change_password_state.h"
#include "utils/async.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace auth_test;

namespace {

// Passed both to the field checks and to the screen. The rows below show that matching ignores
// case and takes the whole domain: a sub-domain of a listed one passes.
const QStringList kDisposable = {QStringLiteral("mailinator.com"), QStringLiteral("yopmail.com")};

// The holders, messages and navigation a screen uses, on one test world.
struct Screen {
    // Held by reference, so the Env must outlive the Screen; the destructor still uses it to
    // settle the auth holder.
    Env& env;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<AnnotationsProvider> annotations;
    std::unique_ptr<FoldersProvider> folders;
    // Messenger and Navigator have no parent and are owned by the Screen; they are declared before
    // the state, which points at them through its dependencies.
    Messenger messenger{nullptr};
    Navigator navigator{nullptr};
    // The screen closes itself with a pop.
    test_support::PageRecord pages{&navigator};
    std::unique_ptr<AuthScreenState> state;

    // Members are initialised in declaration order, so the auth holder and the three data holders
    // exist before open() builds the state on them.
    explicit Screen(Env& e)
        : env(e)
        , auth(e.provider())
        , settings(std::make_unique<SettingsProvider>(&e.store, &e.client))
        , annotations(std::make_unique<AnnotationsProvider>(&e.store, &e.client))
        , folders(std::make_unique<FoldersProvider>(&e.store, &e.client)) {
        // Waits for the holders' first loads, so the screen starts on loaded settings, notes and
        // folders and their startup requests are done.
        QCoro::waitFor(settings->waitUntilLoaded());
        QCoro::waitFor(annotations->waitUntilLoaded());
        QCoro::waitFor(folders->waitUntilIdle());
        open();
    }
    // Destroys the screen state before draining the holders it points to, then lets the Env finish
    // with the auth holder.
    ~Screen() {
        state.reset();
        QCoro::waitFor(settings->waitUntilIdle());
        QCoro::waitFor(annotations->waitUntilIdle());
        QCoro::waitFor(folders->waitUntilIdle());
        env.settle(*auth);
    }

    // A fresh screen on the same holders.
    void open() {
        // Every dependency comes from this Screen, with the same disposable-domain list the field
        // checks use.
        AuthScreenState::Dependencies d;
        d.auth = auth.get();
        d.settings = settings.get();
        d.annotations = annotations.get();
        d.folders = folders.get();
        d.store = &env.store;
        d.messenger = &messenger;
        d.navigation = &navigator;
        d.disposableEmailDomains = kDisposable;
        // Replacing the pointer destroys any earlier state first.
        state = std::make_unique<AuthScreenState>(d);
    }

    // Blocks until the whole submit coroutine ends, including any forced sign-in question and its
    // answer.
    void submit() { QCoro::waitFor(state->submit()); }
};

// The texts of the messages a messenger showed since the spy began (it shows one at a time).
struct Messages {
    // Clears the messenger first, so only messages shown after the spy starts are recorded, each
    // as "text|color name".
    explicit Messages(Messenger* messenger)
        : messenger(messenger) {
        messenger->clear();
        // The connection is tied to the context object, so it ends when the Messages object is
        // destroyed and the lambda never runs on a dead this.
        QObject::connect(messenger, &Messenger::currentChanged, &context, [this] {
            if (this->messenger->visible())
                shown << this->messenger->text() + QLatin1Char('|') +
                             this->messenger->color().name();
        });
    }
    ~Messages() { messenger->clear(); }
    Messenger* messenger;
    QObject context;
    QStringList shown;
};

// Builds the same "text|color name" form that Messages records, so a test can compare whole lists
// of shown messages.
QString red(const QString& text) {
    return text + QLatin1Char('|') + Messenger::failureColor().name();
}
QString green(const QString& text) {
    return text + QLatin1Char('|') + Messenger::successColor().name();
}

// The parse error is not checked; as_object throws if the body isn't a JSON object, which fails
// the test.
boost::json::object bodyOf(const fake_service::Request& r) {
    json_text::ParseError ec;
    return json_text::parse(std::string_view(r.body.constData(), size_t(r.body.size())), ec)
        .as_object();
}

// at throws when the key is missing and as_string throws when the value isn't a string, so a wrong
// request shape fails the test.
QString textAt(const boost::json::object& o, const char* key) {
    return json_text::toQString(o.at(key).as_string());
}

// One bookmark in the service's list form, in the root folder (null folderId), used to check that
// bookmarks are fetched after sign-in.
boost::json::array oneBookmark() {
    boost::json::object b;
    b["id"] = "n1_root_1";
    b["lawId"] = "uu-1-2024";
    b["lawTitle"] = "Undang-Undang Nomor 1 Tahun 2024";
    b["nodeId"] = "n1";
    b["nodeType"] = "PASAL";
    b["nodeNumber"] = "1";
    b["nodeTitle"] = "";
    b["nodeContent"] = "<p>isi</p>";
    b["folderId"] = nullptr;
    b["timestamp"] = "2024-01-01T10:00:00.000Z";
    return boost::json::array{b};
}

// A change the user makes on the form.
using FormChange = std::function<void(AuthScreenState&)>;

} // namespace

// Registers the lambda type so it can be used as a data column in a data-driven test.
Q_DECLARE_METATYPE(FormChange)

class TestAuthScreen : public QObject {
    Q_OBJECT
private slots:
    void fieldChecks_data();
    void fieldChecks();
    void validationShowsEveryFailingFieldAndSendsNothing();
    void modeSwitchRemovesTheMessagesOnly();
    void eachChangeNotifiesOnlyWhatItChanges_data();
    void eachChangeNotifiesOnlyWhatItChanges();
    void rememberedIdentifier_data();
    void rememberedIdentifier();
    void unreadableStoreAtStart();
    void signInRemembersOrForgetsBeforeTheRequest_data();
    void signInRemembersOrForgetsBeforeTheRequest();
    void signInSucceedsMergesAndCloses();
    void refusedSignIn_data();
    void refusedSignIn();
    void sessionOnAnotherDevice_data();
    void sessionOnAnotherDevice();
    void screenClosedWhileAsking();
    void storeFailureDuringSubmit();
    void registration_data();
    void registration();
    void registrationCountsWhatItSends();
    void aChangedPasswordSignsIn();
    void forgottenPassword_data();
    void forgottenPassword();
    void resetAnswerAfterTheDialogClosed();
};

// An empty message means the text passes the check.
void TestAuthScreen::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString badPhone = QStringLiteral("Nomor HP tidak valid (contoh: 081234567890)");
    // Built with the form's own example address, so the row follows that helper's text.
    const QString badEmail = QStringLiteral("Format email tidak valid (contoh: ") +
                             auth_form::exampleEmail() + QLatin1Char(')');
    const QString temporary =
        QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)");

    // A non-breaking space and a tab count as blanks, so this full name is empty after trimming.
    QTest::newRow("full name blank") << "fullName"
                                     << " \u00a0\t"
                                     << "Nama lengkap wajib diisi";
    QTest::newRow("full name") << "fullName"
                               << " Budi "
                               << "";
    QTest::newRow("user name short") << "username"
                                     << "ab"
                                     << "Username minimal 3 karakter";
    // Lengths count what is sent: the trimmed text.
    QTest::newRow("user name blanks do not count") << "username"
                                                   << " ab "
                                                   << "Username minimal 3 karakter";
    QTest::newRow("user name of three inside blanks") << "username"
                                                      << "  abc "
                                                      << "";
    // "  A  " trims to one character and fails, while "PT" with two characters passes.
    QTest::newRow("company short after trim") << "company"
                                              << "  A  "
                                              << "Nama perusahaan/institusi wajib diisi";
    QTest::newRow("company") << "company"
                             << "PT"
                             << "";
    // Accepted phone forms: a leading 0 or 62 or +62, with blanks and hyphens allowed inside. Too
    // few or too many digits, "080", letters and dots are refused.
    QTest::newRow("phone blank") << "phone"
                                 << "   "
                                 << "Nomor HP wajib diisi";
    QTest::newRow("phone 0") << "phone"
                             << "081234567890"
                             << "";
    QTest::newRow("phone +62 grouped") << "phone"
                                       << " +62 812-3456-7890 "
                                       << "";
    QTest::newRow("phone 62 shortest") << "phone"
                                       << "628123456789"
                                       << "";
    QTest::newRow("phone too short") << "phone"
                                     << "08123456" << badPhone;
    QTest::newRow("phone too long") << "phone"
                                    << "0812345678901234" << badPhone;
    QTest::newRow("phone 80") << "phone"
                              << "080234567890" << badPhone;
    QTest::newRow("phone letters") << "phone"
                                   << "0812abc67890" << badPhone;
    QTest::newRow("phone dots") << "phone"
                                << "0812.3456.7890" << badPhone;
    // When not checking an e-mail, the identifier is only required to be non-empty; "not an@email"
    // passes.
    QTest::newRow("sign-in identifier empty") << "signInIdentifier"
                                              << ""
                                              << "Username/Email tidak boleh kosong";
    QTest::newRow("sign-in user name") << "signInIdentifier"
                                       << "budi"
                                       << "";
    QTest::newRow("sign-in anything") << "signInIdentifier"
                                      << "not an@email"
                                      << "";
    QTest::newRow("e-mail empty") << "email"
                                  << ""
                                  << "Email tidak boleh kosong";
    QTest::newRow("e-mail") << "email"
                            << "budi.s-1@mail.example.co"
                            << "";
    // The e-mail check doesn't trim: a leading blank makes the address invalid.
    QTest::newRow("e-mail untrimmed") << "email"
                                      << " budi@example.com" << badEmail;
    QTest::newRow("e-mail two @") << "email"
                                  << "a@b@example.com" << badEmail;
    // Any last label of letters is accepted, such as .local, .online and .museum, but a one-letter
    // label, a 64-letter label and no dot are refused.
    QTest::newRow("e-mail .local") << "email"
                                   << "demo@kavorind.local"
                                   << "";
    QTest::newRow("e-mail .online") << "email"
                                    << "budi@toko.online"
                                    << "";
    QTest::newRow("e-mail .museum") << "email"
                                    << "kurator@sejarah.museum"
                                    << "";
    QTest::newRow("e-mail last label of one letter") << "email"
                                                     << "budi@example.c" << badEmail;
    QTest::newRow("e-mail last label over 63") << "email"
                                               << "budi@example." + QString(64, u'a') << badEmail;
    QTest::newRow("e-mail no dot") << "email"
                                   << "budi@localhost" << badEmail;
    QTest::newRow("disposable") << "email"
                                << "x@mailinator.com" << temporary;
    QTest::newRow("disposable in capitals") << "email"
                                            << "x@YopMail.COM" << temporary;
    QTest::newRow("sub-domain of a disposable one") << "email"
                                                    << "x@a.mailinator.com"
                                                    << "";
    // Passwords are measured after trimming: "      a" trims to "a". " 12 456 " keeps its inner
    // blank and counts as six.
    QTest::newRow("password short") << "password"
                                    << "12345"
                                    << "Password minimal 6 karakter";
    QTest::newRow("password blanks do not count") << "password"
                                                  << "  12345  "
                                                  << "Password minimal 6 karakter";
    QTest::newRow("password of blanks and one letter") << "password"
                                                       << "      a"
                                                       << "Password minimal 6 karakter";
    QTest::newRow("password of six inside blanks") << "password"
                                                   << " 12 456 "
                                                   << "";
    // The reset check has its own message without the example address, and it doesn't refuse
    // disposable domains.
    QTest::newRow("reset e-mail empty") << "resetEmail"
                                        << ""
                                        << "Email tidak boleh kosong";
    QTest::newRow("reset e-mail bad") << "resetEmail"
                                      << "budi@"
                                      << "Format email tidak valid";
    QTest::newRow("reset e-mail disposable is fine") << "resetEmail"
                                                     << "x@mailinator.com"
                                                     << "";
}

// Routes each row to its check. The middle argument of checkIdentifier selects the e-mail rules:
// false for the sign-in identifier, true for the e-mail field.
void TestAuthScreen::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString got;
    if (field == "fullName")
        got = auth_form::checkFullName(text);
    else if (field == "username")
        got = auth_form::checkUsername(text);
    else if (field == "company")
        got = auth_form::checkCompany(text);
    else if (field == "phone")
        got = auth_form::checkPhone(text);
    else if (field == "signInIdentifier")
        got = auth_form::checkIdentifier(text, false, kDisposable);
    else if (field == "email")
        got = auth_form::checkIdentifier(text, true, kDisposable);
    else if (field == "password")
        got = auth_form::checkPassword(text);
    else
        got = auth_form::checkResetEmail(text);
    QCOMPARE(got, message);
}

void TestAuthScreen::validationShowsEveryFailingFieldAndSendsNothing() {
    Env env;
    Screen s(env);
    Messages messages(&s.messenger);
    AuthScreenState& st = *s.state;
    // Sign-in mode checks only its two fields.
    st.setUsername(QStringLiteral("x"));
    s.submit();
    QCOMPARE(st.identifierError(), QStringLiteral("Username/Email tidak boleh kosong"));
    QCOMPARE(st.passwordError(), QStringLiteral("Password minimal 6 karakter"));
    QVERIFY(st.usernameError().isEmpty());
    // A failed check never starts loading.
    QVERIFY(!st.isLoading());

    st.toggleMode();
    // In registration mode the identifier is an e-mail, so the disposable domain is refused. The
    // seven-character password passes.
    st.setIdentifier(QStringLiteral("budi@mailinator.com"));
    st.setPassword(QStringLiteral("rahasia"));
    s.submit();
    QCOMPARE(st.fullNameError(), QStringLiteral("Nama lengkap wajib diisi"));
    QCOMPARE(st.usernameError(), QStringLiteral("Username minimal 3 karakter"));
    QCOMPARE(st.companyError(), QStringLiteral("Nama perusahaan/institusi wajib diisi"));
    QCOMPARE(st.phoneError(), QStringLiteral("Nomor HP wajib diisi"));
    QCOMPARE(st.identifierError(),
             QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)"));
    QVERIFY(st.passwordError().isEmpty());

    // A form that fails validation sends neither request.
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/login")).size(), 0);
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/register")).size(), 0);
    // Validation runs before the identifier is remembered, so nothing is stored.
    QVERIFY(!env.stored(AuthScreenState::rememberKey()));
    // Field errors stay on the fields; the messenger shows nothing.
    QVERIFY(messages.shown.isEmpty());
}

void TestAuthScreen::modeSwitchRemovesTheMessagesOnly() {
    Env env;
    Screen s(env);
    AuthScreenState& st = *s.state;
    QVERIFY(!st.isRegisterMode());
    QVERIFY(st.obscurePassword());
    st.setIdentifier(QStringLiteral("budi"));
    // validate returns false and fills the field errors, so the mode switch has errors to remove.
    QVERIFY(!st.validate());
    QVERIFY(!st.passwordError().isEmpty());
    test_support::Notifications notifications(&st);
    st.toggleMode();
    QVERIFY(st.isRegisterMode());
    QVERIFY(st.passwordError().isEmpty());
    // The switch emits fieldErrorsChanged before modeChanged. Without errors, as in the "mode
    // without messages" row, only modeChanged fires.
    QCOMPARE(notifications.fired(), (QStringList{"fieldErrorsChanged", "modeChanged"}));
    // Field texts survive a mode switch.
    QCOMPARE(st.identifier(), QStringLiteral("budi"));
    st.toggleMode();
    QVERIFY(!st.isRegisterMode());
    st.togglePasswordVisibility();
    QVERIFY(!st.obscurePassword());
}

void TestAuthScreen::eachChangeNotifiesOnlyWhatItChanges_data() {
    QTest::addColumn<FormChange>("change");
    QTest::addColumn<QStringList>("notified");
    const QString text = QStringLiteral("budi");
    QTest::newRow("full name") << FormChange([text](AuthScreenState& s) { s.setFullName(text); })
                               << QStringList{"fullNameChanged"};
    QTest::newRow("user name") << FormChange([text](AuthScreenState& s) { s.setUsername(text); })
                               << QStringList{"usernameChanged"};
    QTest::newRow("company") << FormChange([text](AuthScreenState& s) { s.setCompany(text); })
                             << QStringList{"companyChanged"};
    QTest::newRow("phone") << FormChange([text](AuthScreenState& s) { s.setPhone(text); })
                           << QStringList{"phoneChanged"};
    QTest::newRow("identifier") << FormChange([text](AuthScreenState& s) { s.setIdentifier(text); })
                                << QStringList{"identifierChanged"};
    QTest::newRow("password") << FormChange([text](AuthScreenState& s) { s.setPassword(text); })
                              << QStringList{"passwordChanged"};
    // The password starts empty, so setting an empty one is no change and emits nothing.
    QTest::newRow("same text") << FormChange([](AuthScreenState& s) { s.setPassword(QString()); })
                               << QStringList{};
    QTest::newRow("remember me") << FormChange([](AuthScreenState& s) { s.toggleRememberMe(); })
                                 << QStringList{"rememberMeChanged"};
    QTest::newRow("eye button") << FormChange([](AuthScreenState& s) {
        s.togglePasswordVisibility();
    }) << QStringList{"obscurePasswordChanged"};
    // validate emits fieldErrorsChanged even on an untouched form, while resetForm on an untouched
    // form emits nothing.
    QTest::newRow("check") << FormChange([](AuthScreenState& s) { s.validate(); })
                           << QStringList{"fieldErrorsChanged"};
    QTest::newRow("mode without messages")
        << FormChange([](AuthScreenState& s) { s.toggleMode(); }) << QStringList{"modeChanged"};
    QTest::newRow("reset without messages")
        << FormChange([](AuthScreenState& s) { s.resetForm(); }) << QStringList{};
}

void TestAuthScreen::eachChangeNotifiesOnlyWhatItChanges() {
    QFETCH(FormChange, change);
    QFETCH(QStringList, notified);
    // Built with default dependencies: none of these form changes needs a holder, store or
    // messenger.
    AuthScreenState state{AuthScreenState::Dependencies()};
    test_support::Notifications notifications(&state);
    change(state);
    QCOMPARE(notifications.fired(), notified);
}

// A stored non-empty identifier fills the field and ticks remember-me; an empty stored string is
// treated like an absent key.
void TestAuthScreen::rememberedIdentifier_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("stored") << QVariant(QStringLiteral("budi@example.com")) << "budi@example.com"
                            << true;
    QTest::newRow("empty") << QVariant(QString()) << "" << false;
    QTest::newRow("absent") << QVariant() << "" << false;
}

void TestAuthScreen::rememberedIdentifier() {
    QFETCH(QVariant, stored);
    QFETCH(QString, identifier);
    QFETCH(bool, ticked);
    Env env;
    // An invalid variant stands for an absent key, so nothing is put into the store.
    if (stored.isValid())
        env.put(AuthScreenState::rememberKey(), stored.toString());
    Screen s(env);
    // Waits for the asynchronous load before reading the field and the tick.
    QCoro::waitFor(s.state->loadRememberedIdentifier());
    QCOMPARE(s.state->identifier(), identifier);
    QCOMPARE(s.state->rememberMe(), ticked);
}

void TestAuthScreen::unreadableStoreAtStart() {
    Env env;
    env.put(AuthScreenState::rememberKey(), QStringLiteral("budi"));
    Screen s(env);
    // A damaged store file makes every operation fail.
    QFile file(SecureStore::storeFilePath(env.home.dataDir()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("damaged");
    file.close();
    SecureStore damaged(SecureStore::Options{env.home.dataDir(), QStringLiteral("KAVOrind-test"),
                                             SecureStore::KeyService::KeyFileOnly});
    AuthScreenState::Dependencies d;
    d.auth = s.auth.get();
    // Only auth and store are set; loading the remembered identifier needs nothing else.
    d.store = &damaged;
    AuthScreenState st(d);
    QCoro::waitFor(st.loadRememberedIdentifier());
    // A failed read leaves the field empty and unticked, and the load still completes.
    QVERIFY(st.identifier().isEmpty());
    QVERIFY(!st.rememberMe());
}

void TestAuthScreen::signInRemembersOrForgetsBeforeTheRequest_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QVariant>("stored");
    // With remember-me ticked the trimmed identifier is stored whether the sign-in is refused or
    // succeeds. Unticked, the earlier value "lama" is deleted.
    QTest::newRow("ticked, refused") << true << "salah-sekali" << QVariant(QStringLiteral("budi"));
    QTest::newRow("ticked, signed in") << true << kPassword << QVariant(QStringLiteral("budi"));
    QTest::newRow("unticked deletes") << false << "salah-sekali" << QVariant();
}

void TestAuthScreen::signInRemembersOrForgetsBeforeTheRequest() {
    QFETCH(bool, remember);
    QFETCH(QString, password);
    QFETCH(QVariant, stored);
    Env env;
    env.put(AuthScreenState::rememberKey(), QStringLiteral("lama"));
    Screen s(env);
    // The blanks and the tab are trimmed before the identifier is stored.
    s.state->setIdentifier(QStringLiteral("  budi\t"));
    s.state->setPassword(password);
    s.state->setRememberMe(remember);
    s.submit();
    // An absent key reads as nullopt, which is compared against an invalid variant.
    const std::optional<QString> now = env.stored(AuthScreenState::rememberKey());
    QCOMPARE(now.has_value(), stored.isValid());
    if (now)
        QCOMPARE(*now, stored.toString());
}

void TestAuthScreen::signInSucceedsMergesAndCloses() {
    Env env;
    // Puts one bookmark on the service for the user, to be fetched after sign-in.
    env.service.setList(kUser, QStringLiteral("bookmarks"), oneBookmark());
    Screen s(env);
    // A folder made while signed out.
    QCoro::waitFor(s.folders->createFolder(QStringLiteral("Luring"), std::nullopt));
    Messages messages(&s.messenger);
    // The password is sent trimmed; the length check counted it as typed.
    s.state->setIdentifier(QStringLiteral(" budi "));
    // Blanks around the password are removed before sending, but the length check counted the
    // typed text.
    s.state->setPassword(QStringLiteral(" ") + kPassword + QStringLiteral(" "));
    QSignalSpy asked(s.state.get(), &AuthScreenState::forcedLoginConfirmationRequested);
    s.submit();

    QVERIFY(s.auth->isSignedIn());
    // The screen closes itself with exactly one pop.
    QCOMPARE(s.pages.pops, 1);
    QVERIFY(!s.state->isLoading());
    QCOMPARE(messages.shown, QStringList{green(QStringLiteral("Login Berhasil!"))});
    QCOMPARE(asked.size(), 0);
    const auto logins = env.service.requests("POST", QStringLiteral("/auth/login"));
    QCOMPARE(logins.size(), 1);
    const boost::json::object body = bodyOf(logins[0]);
    // The identifier " budi " is sent trimmed, and that trimmed text must equal kUser.
    QCOMPARE(textAt(body, "identifier"), kUser);
    QCOMPARE(textAt(body, "password"), kPassword);
    // The first attempt never forces; force is only sent after the user agrees.
    QCOMPARE(body.at("force").as_bool(), false);

    // The folders are merged first with the new token (the one made signed out goes up), then
    // the bookmarks and the notes are fetched.
    QTRY_COMPARE(s.settings->bookmarks().size(), 1);
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/annotations"), 1));
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/bookmarks"), 1));
    // Every sync fetch carries the token the sign-in returned.
    for (const auto& r : env.service.requests("GET", QStringLiteral("/bookmarks")) +
                             env.service.requests("GET", QStringLiteral("/annotations")) +
                             env.service.requests("GET", QStringLiteral("/folders")))
        QCOMPARE(r.header("Authorization"), "Bearer " + s.auth->token()->toUtf8());
    QStringList order;
    // "*" lists every GET in arrival order. Only the last path segment of the three sync paths is
    // kept, to check which one came first.
    for (const auto& r : env.service.requests("GET", QStringLiteral("*")))
        if (r.path.endsWith("/folders") || r.path.endsWith("/bookmarks") ||
            r.path.endsWith("/annotations"))
            order << QString::fromUtf8(r.path.mid(r.path.lastIndexOf('/') + 1));
    QCOMPARE(order.first(), QStringLiteral("folders"));
    // The merge uploads the folder made while signed out, and it becomes the only folder on the
    // service.
    QTRY_COMPARE(env.service.list(kUser, QStringLiteral("folders")).size(), std::size_t(1));
    QCOMPARE(json_text::toQString(
                 env.service.list(kUser, QStringLiteral("folders"))[0].at("name").as_string()),
             QStringLiteral("Luring"));
}

void TestAuthScreen::refusedSignIn_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("message");
    // No script here: the service refuses the wrong password itself.
    QTest::newRow("wrong password") << QVariant() << "Username/email atau password salah";
    // The red message is the text that the account holder put into the result.
    QTest::newRow("refusal without a message")
        << QVariant(QByteArray(R"({"success":false})")) << "Login gagal";
    // A "success" value that is a string, not a boolean, is treated as an unreadable reply, not as
    // a success.
    QTest::newRow("success that is not a boolean")
        << QVariant(QByteArray(R"({"success":"true","token":"t","message":""})"))
        << "Koneksi jaringan gagal: jawaban server tidak dapat dibaca";
}

void TestAuthScreen::refusedSignIn() {
    QFETCH(QVariant, reply);
    QFETCH(QString, message);
    Env env;
    // The scripted answer replaces the service's own reply to the sign-in with status 400 and the
    // given body.
    if (reply.isValid())
        env.service.script("POST", QStringLiteral("/auth/login"),
                           fake_service::Reply::answer(400, reply.toByteArray()));
    Screen s(env);
    Messages messages(&s.messenger);
    s.state->setIdentifier(kUser);
    s.state->setPassword(QStringLiteral("salah-sekali"));
    s.submit();
    QVERIFY(!s.auth->isSignedIn());
    QCOMPARE(s.pages.pops, 0);
    QCOMPARE(messages.shown, QStringList{red(message)});
    // A refusal keeps the typed identifier and ends loading.
    QCOMPARE(s.state->identifier(), kUser);
    QVERIFY(!s.state->isLoading());
}

void TestAuthScreen::sessionOnAnotherDevice_data() {
    QTest::addColumn<int>("answer"); // 1 yes, 0 no, -1 the screen closes the question
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("Ya, Masuk") << 1 << true;
    QTest::newRow("Batal") << 0 << false;
}

void TestAuthScreen::sessionOnAnotherDevice() {
    QFETCH(int, answer);
    QFETCH(bool, signedIn);
    Env env;
    // Opens a session for the user elsewhere and returns its token, so the first sign-in is
    // answered with the other-device notice.
    const QString elsewhere = env.service.signInElsewhere(kUser, kPassword);
    Screen s(env);
    Messages messages(&s.messenger);
    s.state->setIdentifier(kUser);
    s.state->setPassword(kPassword);
    QStringList asked;
    // The user answers once the dialog is up (after the submit has started waiting).
    connect(s.state.get(), &AuthScreenState::forcedLoginConfirmationRequested, this,
            [&](const QString& text) {
                asked << text;
                // The answer comes after a short delay, with the state as timer context, so it
                // arrives while submit is waiting on the question.
                QTimer::singleShot(20, s.state.get(), [&] {
                    // The fields' current texts go into the forced sign-in.
                    s.state->setIdentifier(kEmail);
                    s.state->answerForcedLogin(answer == 1);
                    // A second, opposite answer must have no effect, since only the first one
                    // counts.
                    s.state->answerForcedLogin(!(answer == 1)); // only the first answer counts
                });
            });
    s.submit();

    const QString serviceText =
        QStringLiteral("Akun ini sedang aktif di perangkat lain. Lanjutkan login untuk "
                       "mengakhiri sesi di perangkat tersebut.");
    // The question is the service's text followed by a blank line and a fixed question.
    QCOMPARE(asked,
             QStringList{serviceText + QStringLiteral("\n\nApakah Anda ingin keluar dari perangkat "
                                                      "tersebut dan masuk di perangkat ini?")});
    const auto logins = env.service.requests("POST", QStringLiteral("/auth/login"));
    QCOMPARE(s.auth->isSignedIn(), signedIn);
    QVERIFY(!s.state->isLoading());
    if (signedIn) {
        QCOMPARE(logins.size(), 2);
        const boost::json::object forced = bodyOf(logins[1]);
        QCOMPARE(forced.at("force").as_bool(), true);
        QCOMPARE(textAt(forced, "identifier"), kEmail);
        QCOMPARE(s.pages.pops, 1);
        QCOMPARE(messages.shown, QStringList{green(QStringLiteral("Login Berhasil!"))});
        // The forced sign-in replaces the other device's session token.
        QVERIFY(env.service.activeToken(kUser) != elsewhere);
    } else {
        QCOMPARE(logins.size(), 1);
        QCOMPARE(s.pages.pops, 0);
        // Declining shows the service's text in red, sends no second request and leaves the other
        // session active.
        QCOMPARE(messages.shown, QStringList{red(serviceText)});
        QCOMPARE(env.service.activeToken(kUser), elsewhere);
    }
}

void TestAuthScreen::screenClosedWhileAsking() {
    Env env;
    env.service.signInElsewhere(kUser, kPassword);
    Screen s(env);
    Messages messages(&s.messenger);
    s.state->setIdentifier(kUser);
    s.state->setPassword(kPassword);
    QSignalSpy asked(s.state.get(), &AuthScreenState::forcedLoginConfirmationRequested);
    // Started detached so the test can act while submit waits for the answer.
    async::startDetached(s.state->submit());
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(s.state->isAskingForcedLogin());
    // Destroying the state while the question is pending must end the sign-in: no forced request,
    // no pop and no message.
    s.state.reset();
    // Runs the event loop for a while, so any late reaction would have time to show up.
    spin(100);
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/login")).size(), 1);
    QVERIFY(!s.auth->isSignedIn());
    QCOMPARE(s.pages.pops, 0);
    QVERIFY(messages.shown.isEmpty());
}

void TestAuthScreen::storeFailureDuringSubmit() {
    Env env;
    Screen s(env);
    // Passed the extra flag. With remember-me ticked, submit writes to this store before any
    // request is sent.
    SecureStore failing(SecureStore::Options{env.home.dataDir(), QStringLiteral("KAVOrind-test"),
                                             SecureStore::KeyService::KeyFileOnly, true});
    AuthScreenState::Dependencies d;
    d.auth = s.auth.get();
    d.store = &failing;
    d.messenger = &s.messenger;
    AuthScreenState st(d);
    Messages messages(&s.messenger);
    st.setIdentifier(kUser);
    st.setPassword(kPassword);
    st.setRememberMe(true);
    QCoro::waitFor(st.submit());
    // The store failure ends the submit with exactly one red message beginning with the generic
    // error prefix.
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].startsWith(QStringLiteral("Terjadi kesalahan: ")),
             qPrintable(messages.shown[0]));
    QVERIFY(messages.shown[0].endsWith(Messenger::failureColor().name()));
    QVERIFY(!st.isLoading());
    // No sign-in request follows the failed write.
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/login")).size(), 0);
}

void TestAuthScreen::registration_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    // " sari " is sent trimmed. "budi" is already taken on the service, so that row is refused.
    QTest::newRow("new account") << " sari "
                                 << "sari@example.com"
                                 << "Registrasi Berhasil!";
    QTest::newRow("taken user name") << "budi"
                                     << "lain@example.com"
                                     << "Username atau email sudah terdaftar";
}

void TestAuthScreen::registration() {
    QFETCH(QString, username);
    QFETCH(QString, email);
    QFETCH(QString, message);
    // The expected result follows from the expected message.
    const bool succeeds = message == QLatin1String("Registrasi Berhasil!");
    Env env;
    env.put(AuthScreenState::rememberKey(), QStringLiteral("lama"));
    Screen s(env);
    Messages messages(&s.messenger);
    AuthScreenState& st = *s.state;
    st.toggleMode();
    st.setFullName(QStringLiteral(" Sari Dewi "));
    st.setUsername(username);
    st.setCompany(QStringLiteral(" PT Maju "));
    // The phone number is trimmed, but the blanks and hyphens inside it are kept.
    st.setPhone(QStringLiteral(" 0812-3456 7890 "));
    st.setIdentifier(email);
    st.setPassword(QStringLiteral("rahasia1"));
    // Remember-me is unticked, yet the earlier stored identifier survives, because registration
    // doesn't touch it.
    st.setRememberMe(false);
    QSignalSpy asked(&st, &AuthScreenState::forcedLoginConfirmationRequested);
    s.submit();

    const auto sent = env.service.requests("POST", QStringLiteral("/auth/register"));
    QCOMPARE(sent.size(), 1);
    const boost::json::object body = bodyOf(sent[0]);
    // The user name is sent trimmed, while the e-mail is sent exactly as typed.
    QCOMPARE(textAt(body, "username"), username.trimmed());
    QCOMPARE(textAt(body, "email"), email);
    QCOMPARE(textAt(body, "fullname"), QStringLiteral("Sari Dewi"));
    QCOMPARE(textAt(body, "company"), QStringLiteral("PT Maju"));
    // Blanks and hyphens inside the number are sent as typed.
    QCOMPARE(textAt(body, "phone"), QStringLiteral("0812-3456 7890"));
    QCOMPARE(s.auth->isSignedIn(), succeeds);
    QCOMPARE(s.pages.pops, succeeds ? 1 : 0);
    QCOMPARE(messages.shown, QStringList{succeeds ? green(message) : red(message)});
    QCOMPARE(asked.size(), 0);
    // A successful registration signs in without a separate sign-in request.
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/login")).size(), 0);
    // A registration neither stores nor deletes the remembered identifier.
    QCOMPARE(env.stored(AuthScreenState::rememberKey()), std::optional<QString>(u"lama"_qs));
    // After a successful registration the notes are fetched, as after a sign-in.
    if (succeeds)
        QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/annotations"), 1));
}

// The user name " ab" and a password of blanks and one letter would create the account "ab"
// with the password "a": the form refuses them.
void TestAuthScreen::registrationCountsWhatItSends() {
    Env env;
    Screen s(env);
    AuthScreenState& st = *s.state;
    st.toggleMode();
    st.setFullName(QStringLiteral("Sari Dewi"));
    st.setUsername(QStringLiteral(" ab"));
    st.setCompany(QStringLiteral("PT Maju"));
    st.setPhone(QStringLiteral("081234567890"));
    st.setIdentifier(QStringLiteral("sari@example.com"));
    st.setPassword(QStringLiteral("      a"));
    // Trimmed, " ab" is two characters and "      a" is one, so both checks fail and nothing is
    // sent.
    s.submit();
    QCOMPARE(st.usernameError(), QStringLiteral("Username minimal 3 karakter"));
    QCOMPARE(st.passwordError(), QStringLiteral("Password minimal 6 karakter"));
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/register")).size(), 0);

    // Trimmed, these are "abc" and "rahasia", which pass and are exactly what gets sent.
    st.setUsername(QStringLiteral(" abc "));
    st.setPassword(QStringLiteral(" rahasia "));
    s.submit();
    QVERIFY(st.usernameError().isEmpty() && st.passwordError().isEmpty());
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/register"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(textAt(bodyOf(sent[0]), "username"), QStringLiteral("abc"));
    QCOMPARE(textAt(bodyOf(sent[0]), "password"), QStringLiteral("rahasia"));
    QVERIFY(s.auth->isSignedIn());
}

// A new password typed with blanks around it in the home screen's dialog, then typed the same
// way at sign-in, signs in.
void TestAuthScreen::aChangedPasswordSignsIn() {
    Env env;
    Screen s(env);
    // Signs in directly through the auth holder, not through the screen, before the dialog is
    // opened.
    QVERIFY(QCoro::waitFor(s.auth->login(kUser, kPassword)).success());
    ChangePasswordState dialog(ChangePasswordState::Dependencies{s.auth.get(), &s.messenger});
    dialog.setCurrentPassword(kPassword);
    dialog.setNewPassword(QStringLiteral("  baru123  "));
    QSignalSpy closes(&dialog, &ChangePasswordState::closeRequested);
    QCoro::waitFor(dialog.save());
    // A successful save asks the dialog to close exactly once.
    QCOMPARE(closes.size(), 1);
    const auto changed = env.service.requests("POST", QStringLiteral("/auth/change-password"));
    QCOMPARE(changed.size(), 1);
    // The new password is sent trimmed.
    QCOMPARE(textAt(bodyOf(changed[0]), "newPassword"), QStringLiteral("baru123"));

    QCoro::waitFor(s.auth->logout());
    AuthScreenState& st = *s.state;
    st.setIdentifier(kUser);
    // Typed with the same blanks; the sign-in trims them too, so the sent password matches the one
    // stored by the change.
    st.setPassword(QStringLiteral("  baru123  "));
    s.submit();
    const auto signIns = env.service.requests("POST", QStringLiteral("/auth/login"));
    QCOMPARE(textAt(bodyOf(signIns.last()), "password"), QStringLiteral("baru123"));
    QVERIFY(s.auth->isSignedIn());
}

void TestAuthScreen::forgottenPassword_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("message"); // empty: the temporary password is handed over
    QTest::newRow("known e-mail") << " BUDI@example.com " << QVariant() << "";
    QTest::newRow("unknown e-mail") << "siapa@example.com" << QVariant() << "Email tidak terdaftar";
    QTest::newRow("refusal without a message")
        << "budi@example.com" << QVariant(QByteArray(R"({"success":false})"))
        << "Gagal mereset password";
    // An empty body stands for a closed connection, not for an empty reply.
    QTest::newRow("no connection")
        << "budi@example.com" << QVariant(QByteArray()) << "Gagal menghubungi server";
}

void TestAuthScreen::forgottenPassword() {
    QFETCH(QString, email);
    QFETCH(QVariant, reply);
    QFETCH(QString, message);
    Env env;
    if (reply.isValid()) {
        const QByteArray body = reply.toByteArray();
        // Empty bodies close the connection; any other body is answered with status 400.
        env.service.script("POST", QStringLiteral("/auth/forgot-password"),
                           body.isEmpty() ? fake_service::Reply::closeConnection()
                                          : fake_service::Reply::answer(400, body));
    }
    // No screen here: the dialog needs only the auth holder and a messenger.
    auto auth = env.provider();
    Messenger messenger(nullptr);
    Messages messages(&messenger);
    ForgotPasswordState dialog(ForgotPasswordState::Dependencies{auth.get(), &messenger});
    QSignalSpy succeeded(&dialog, &ForgotPasswordState::succeeded);
    dialog.setEmail(email);
    // The untrimmed text fails the check; what is sent is trimmed.
    if (email != email.trimmed()) {
        QCoro::waitFor(dialog.reset());
        QCOMPARE(dialog.emailError(), QStringLiteral("Format email tidak valid"));
        QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/forgot-password")).size(), 0);
        email = email.trimmed();
        dialog.setEmail(email);
    }
    QCoro::waitFor(dialog.reset());
    QVERIFY(!dialog.isLoading());
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/forgot-password"));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(textAt(bodyOf(sent.last()), "email"), email);
    if (message.isEmpty()) {
        QCOMPARE(succeeded.size(), 1);
        // On success the temporary password arrives only as the signal's first argument, and no
        // message is shown.
        const QString temp = succeeded[0][0].toString();
        QVERIFY(!temp.isEmpty());
        // The service's password for the user now equals the one handed over.
        QCOMPARE(env.service.password(kUser), temp);
        QVERIFY(messages.shown.isEmpty());
        // The temporary password signs in.
        QVERIFY(QCoro::waitFor(auth->login(kUser, temp)).success());
    } else {
        QCOMPARE(succeeded.size(), 0);
        QCOMPARE(messages.shown, QStringList{red(message)});
        // A failed reset leaves the user's password unchanged.
        QCOMPARE(env.service.password(kUser), kPassword);
    }
    // Lets the Env finish with the auth holder created for this test.
    env.settle(*auth);
}

void TestAuthScreen::resetAnswerAfterTheDialogClosed() {
    Env env;
    // The service answers the reset only after 150 ms, so the dialog closes while the request is
    // still running.
    env.service.script("POST", QStringLiteral("/auth/forgot-password"),
                       fake_service::Reply::delayed(std::chrono::milliseconds(150)));
    auto auth = env.provider();
    Messenger messenger(nullptr);
    Messages messages(&messenger);
    ForgotPasswordState dialog(ForgotPasswordState::Dependencies{auth.get(), &messenger});
    QSignalSpy succeeded(&dialog, &ForgotPasswordState::succeeded);
    dialog.setEmail(kEmail);
    // Started without waiting, so loading is on while the request runs.
    dialog.startReset();
    QVERIFY(dialog.isLoading());
    dialog.dialogClosed();
    // Loading still ends when the late answer arrives after the dialog closed.
    QTRY_VERIFY(!dialog.isLoading());
    // A late answer neither emits success nor shows a message.
    QCOMPARE(succeeded.size(), 0);
    QVERIFY(messages.shown.isEmpty());
    // The reset itself went through on the service.
    QVERIFY(env.service.password(kUser) != kPassword);
}

// Uses the full application main, unlike the GUI-less main in the annotations test.
QTEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"
