/*
 * Drives the account screen: the setters keep the form's texts and notify QML only on change,
 * validate() fills the field messages through auth_form, and submit() carries the request. A
 * submit copies the dependencies, raises isLoading and awaits the provider. When the session is
 * held elsewhere, the submit suspends on an AnswerAwaiter until answerForcedLogin() or the
 * destructor delivers an answer through the event loop. The PendingAnswer is shared by the screen,
 * the awaiter and the scheduled resume, so it lives as long as any of them. After success the
 * folder, bookmark and note merges start detached and the screen pops itself.
 */
#include "screens/auth_screen/auth_screen.h"

#include "platform/secure_store.h"
#include "providers/annotations_provider.h"
#include "providers/auth_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "screens/auth_screen/auth_form_checks.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/ecma_regex.h"
#include "utils/failure_text.h"
#include "widgets/messenger.h"

#include <QTimer>

#include <exception>

// Awaits the answer of one question; ready at once when it was answered while being asked.
class AuthScreenState::AnswerAwaiter {
public:
    // Shares the question with the screen and with deliver's scheduled resume, so the answer
    // outlives the screen.
    explicit AnswerAwaiter(std::shared_ptr<PendingAnswer> pending)
        : pending_(std::move(pending)) {}
    bool await_ready() const noexcept { return pending_->answer.has_value(); }
    // Stores the handle for deliver; when the answer came while the question was being emitted,
    // await_ready already returned true and this is not reached.
    void await_suspend(std::coroutine_handle<> waiter) { pending_->waiter = waiter; }
    // An unset answer reads as no.
    bool await_resume() const noexcept { return pending_->answer.value_or(false); }

private:
    std::shared_ptr<PendingAnswer> pending_;
};

AuthScreenState::AuthScreenState(QObject* parent)
    : QObject(parent) {}

AuthScreenState::AuthScreenState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies)) {}

namespace {

// The merges of a sign-in: the folders first, then the bookmarks and the notes (not awaited).
QCoro::Task<void> mergeAfterSignIn(QPointer<FoldersProvider> folders,
                                   QPointer<SettingsProvider> settings,
                                   QPointer<AnnotationsProvider> annotations) {
    // Awaited so that the folders exist before the bookmark and note merges start; a failure here
    // ends the task before those two start.
    if (folders)
        co_await folders->fetchAndMergeFolders();
    if (settings)
        async::startDetached(settings->fetchAndMergeBookmarks(),
                             QStringLiteral("Failed to merge bookmarks: "));
    if (annotations)
        async::startDetached(annotations->fetchAndMergeAnnotations(),
                             QStringLiteral("Failed to merge annotations: "));
}

} // namespace

void AuthScreenState::classBegin() {
    // Without services from the engine the dependencies stay as constructed; the braces follow the
    // order of Dependencies' fields.
    if (const ScreenServices* s = ScreenServices::of(this))
        deps_ = {s->auth,  s->settings,  s->annotations, s->folders,
                 s->store, s->messenger, s->navigation,  build_config::disposableEmailDomains()};
}

AuthScreenState::~AuthScreenState() {
    // A submit waiting for the confirmation goes on as if the user said no; it sees that the
    // screen is gone and ends without a message.
    if (pendingAnswer_)
        deliver(std::move(pendingAnswer_), false);
}

void AuthScreenState::start() {
    // componentComplete calls start and a test may call it too; the flag keeps the load to one.
    if (started_)
        return;
    started_ = true;
    async::startDetached(loadRememberedIdentifier(),
                         QStringLiteral("Failed to load the remembered identifier: "));
}

void AuthScreenState::setRememberMe(bool remember) {
    // Like the setters below, an unchanged value emits nothing, so a binding that writes back the
    // same text stops here.
    if (rememberMe_ == remember)
        return;
    rememberMe_ = remember;
    emit rememberMeChanged();
}

void AuthScreenState::setFullName(const QString& text) {
    if (fullName_ == text)
        return;
    fullName_ = text;
    emit fullNameChanged();
}

void AuthScreenState::setUsername(const QString& text) {
    if (username_ == text)
        return;
    username_ = text;
    emit usernameChanged();
}

void AuthScreenState::setCompany(const QString& text) {
    if (company_ == text)
        return;
    company_ = text;
    emit companyChanged();
}

void AuthScreenState::setPhone(const QString& text) {
    if (phone_ == text)
        return;
    phone_ = text;
    emit phoneChanged();
}

void AuthScreenState::setIdentifier(const QString& text) {
    if (identifier_ == text)
        return;
    identifier_ = text;
    emit identifierChanged();
}

void AuthScreenState::setPassword(const QString& text) {
    if (password_ == text)
        return;
    password_ = text;
    emit passwordChanged();
}

void AuthScreenState::togglePasswordVisibility() {
    // Flips without a check, so every tap notifies.
    obscurePassword_ = !obscurePassword_;
    emit obscurePasswordChanged();
}

void AuthScreenState::toggleRememberMe() {
    setRememberMe(!rememberMe_);
}

void AuthScreenState::toggleMode() {
    if (isLoading_)
        return;
    isRegisterMode_ = !isRegisterMode_;
    // Emits fieldErrorsChanged only if some message was shown.
    setErrors(FieldErrors());
    emit modeChanged();
}

void AuthScreenState::setErrors(FieldErrors errors) {
    if (errors_ == errors)
        return;
    errors_ = std::move(errors);
    emit fieldErrorsChanged();
}

bool AuthScreenState::validate() {
    FieldErrors e;
    // In sign-in mode the four registration messages stay empty, so the result rests on identifier
    // and password alone: identifier "ab" with password "12345" gives only "Password minimal 6
    // karakter" and false.
    if (isRegisterMode_) {
        e.fullName = auth_form::checkFullName(fullName_);
        e.username = auth_form::checkUsername(username_);
        e.company = auth_form::checkCompany(company_);
        e.phone = auth_form::checkPhone(phone_);
    }
    e.identifier =
        auth_form::checkIdentifier(identifier_, isRegisterMode_, deps_.disposableEmailDomains);
    e.password = auth_form::checkPassword(password_);
    setErrors(e);
    return e.fullName.isEmpty() && e.username.isEmpty() && e.company.isEmpty() &&
           e.phone.isEmpty() && e.identifier.isEmpty() && e.password.isEmpty();
}

void AuthScreenState::resetForm() {
    setErrors(FieldErrors());
}

void AuthScreenState::startSubmit() {
    if (isLoading_)
        return;
    async::startDetached(submit(), QStringLiteral("Failed to submit the account form: "));
}

QCoro::Task<void> AuthScreenState::loadRememberedIdentifier() {
    // The store pointer is read before the wait and self is checked after it, since the screen may
    // close while the store reads.
    const QPointer<AuthScreenState> self(this);
    SecureStore* store = deps_.store;
    if (!store)
        co_return;
    try {
        auto reading = store->read(rememberKey());
        const std::optional<QString> stored = co_await std::move(reading);
        // An empty stored text counts as nothing remembered; the box is ticked only together with
        // a restored identifier.
        if (self && stored && !stored->isEmpty()) {
            self->setIdentifier(*stored);
            self->setRememberMe(true);
        }
    } catch (const std::exception&) {
        // An unreadable store leaves the field empty and the box unticked.
    }
}

QCoro::Task<void> AuthScreenState::submit() {
    // validate() runs only when no submit is loading, and before the dependency checks, so the
    // messages appear even when auth or the store is absent.
    if (isLoading_ || !validate() || !deps_.auth || !deps_.store)
        co_return;
    // Everything awaited belongs to the application (or the test); after each wait the screen
    // acts only while it is still open.
    const QPointer<AuthScreenState> self(this);
    // A copy, so the providers stay reachable across the waits without reading the screen's
    // members once the screen may be gone.
    const Dependencies deps = deps_;
    // The mode at the start decides both the request and the success message.
    const bool registering = isRegisterMode_;
    // Only one submit runs at a time, so the flag flips here and back at the end.
    isLoading_ = true;
    emit loadingChanged();

    try {
        AccountResult result;
        if (registering) {
            // The texts are trimmed as the checks measured them.
            auto registration = deps.auth->registerAccount(
                ecmaTrim(username_), ecmaTrim(identifier_), ecmaTrim(password_),
                ecmaTrim(fullName_), ecmaTrim(company_), ecmaTrim(phone_));
            result = co_await std::move(registration);
        } else {
            const QString identifier = ecmaTrim(identifier_);
            const QString password = ecmaTrim(password_);
            // Remembered (or forgotten) before the request, whatever its outcome.
            if (rememberMe_) {
                auto writing = deps.store->write(rememberKey(), identifier);
                co_await std::move(writing);
            } else {
                auto removing = deps.store->remove(rememberKey());
                co_await std::move(removing);
            }
            auto signingIn = deps.auth->login(identifier, password, false);
            result = co_await std::move(signingIn);
            // Only a failure the result marks as a session held elsewhere leads to the question;
            // any other failure falls through to the message below.
            if (!result.success() && result.isAlreadyLoggedIn() && self) {
                auto question = self->askForcedLogin(result.message());
                // Suspends until answerForcedLogin or the destructor delivers; the destructor
                // delivers no, and self is checked again after the wait.
                const bool yes = co_await question;
                if (yes && self) {
                    // The fields are read anew through self when the answer comes, not taken from
                    // the trimmed copies used for the first attempt.
                    auto forcing = deps.auth->login(ecmaTrim(self->identifier_),
                                                    ecmaTrim(self->password_), true);
                    result = co_await std::move(forcing);
                }
            }
        }

        if (self) {
            if (result.success()) {
                if (deps.messenger)
                    deps.messenger->showSuccess(registering ? QStringLiteral("Registrasi Berhasil!")
                                                            : QStringLiteral("Login Berhasil!"));
                // The merges run on after the screen has closed.
                async::startDetached(
                    mergeAfterSignIn(deps.folders, deps.settings, deps.annotations),
                    QStringLiteral("Failed to merge folders: "));
                // The pop comes after the merges have started, so closing the screen does not stop
                // them.
                if (deps.navigation)
                    deps.navigation->pop();
            } else if (deps.messenger) {
                const QString message = result.message();
                // An empty message from the service falls back to a generic one.
                deps.messenger->showFailure(message.isEmpty() ? QStringLiteral("Proses gagal")
                                                              : message);
            }
        }
    } catch (const std::exception& e) {
        // Any exception from the awaited calls, the store write included, ends here with its text;
        // isLoading is still cleared below.
        if (self && deps.messenger)
            deps.messenger->showFailure(QStringLiteral("Terjadi kesalahan: ") +
                                        failure_text::of(e));
    }

    if (self) {
        self->isLoading_ = false;
        emit self->loadingChanged();
    }
}

QString AuthScreenState::confirmationText(const QString& message) {
    return message +
           QStringLiteral("\n\nApakah Anda ingin keluar dari perangkat tersebut dan masuk di "
                          "perangkat ini?");
}

AuthScreenState::AnswerAwaiter AuthScreenState::askForcedLogin(const QString& message) {
    // A question still open (it cannot be, while isLoading holds off a second submit) counts as
    // no.
    if (pendingAnswer_)
        deliver(std::move(pendingAnswer_), false);
    auto pending = std::make_shared<PendingAnswer>();
    // Stored before the signal, so a view that answers during the emit finds the question; deliver
    // then only records the answer and the awaiter does not suspend.
    pendingAnswer_ = pending;
    emit forcedLoginConfirmationRequested(confirmationText(message));
    return AnswerAwaiter(std::move(pending));
}

void AuthScreenState::answerForcedLogin(bool yes) {
    // Moving the pointer out clears the question, so a second answer finds nothing and returns.
    if (!pendingAnswer_)
        return;
    deliver(std::move(pendingAnswer_), yes);
}

void AuthScreenState::deliver(std::shared_ptr<PendingAnswer> pending, bool yes) {
    pending->answer = yes;
    // No waiter yet means the question is still being asked; the answer is only recorded, for
    // await_ready.
    if (!pending->waiter)
        return;
    // Resumed from the event loop, never from inside the dialog's click handler or a destructor
    // (the screen may be gone by then: the call belongs to no object of it).
    QTimer::singleShot(0, [pending] {
        const std::coroutine_handle<> waiter = pending->waiter;
        // Cleared before resuming, so this handle is resumed once.
        pending->waiter = {};
        if (waiter)
            waiter.resume();
    });
}

void AuthScreenState::showForgotPasswordDialog() {
    emit forgotPasswordRequested();
}

void AuthScreenState::showTempPasswordDialog(const QString& tempPassword) {
    emit tempPasswordRequested(tempPassword);
}
