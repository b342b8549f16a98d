/*
 * Runs the forgotten-password dialog: setEmail keeps the text, validate() shows the message of
 * auth_form::checkResetEmail, and reset() sends the trimmed address to the provider's
 * forgotPassword. startReset starts reset detached unless one is already loading. While the dialog
 * is open, a successful answer ends in succeeded() with the temporary password read from the
 * answer's map, and a failed one in a failure message.
 */
#include "screens/auth_screen/forgot_password_state.h"

#include "providers/auth_provider.h"
#include "screens/auth_screen/auth_form_checks.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QPointer>

ForgotPasswordState::ForgotPasswordState(QObject* parent)
    : QObject(parent) {}

ForgotPasswordState::ForgotPasswordState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies) {}

ForgotPasswordState::~ForgotPasswordState() = default;

void ForgotPasswordState::classBegin() {
    // Without services from the engine the dependencies stay as constructed.
    if (const ScreenServices* s = ScreenServices::of(this))
        deps_ = {s->auth, s->messenger};
}

void ForgotPasswordState::setEmail(const QString& text) {
    if (email_ == text)
        return;
    email_ = text;
    emit emailChanged();
}

bool ForgotPasswordState::validate() {
    const QString error = auth_form::checkResetEmail(email_);
    // Notifies only when the message changes, so checking the same text again stays quiet.
    if (error != emailError_) {
        emailError_ = error;
        emit emailErrorChanged();
    }
    return emailError_.isEmpty();
}

void ForgotPasswordState::startReset() {
    if (isLoading_)
        return;
    async::startDetached(reset(), QStringLiteral("Failed to reset the password: "));
}

QCoro::Task<void> ForgotPasswordState::reset() {
    if (isLoading_ || !validate() || !deps_.auth)
        co_return;
    const QPointer<ForgotPasswordState> self(this);
    AuthProvider* auth = deps_.auth;
    // The messenger is watched through QPointer because it is used after the wait, when it may be
    // gone; the provider pointer is kept as is.
    const QPointer<Messenger> messenger(deps_.messenger);
    isLoading_ = true;
    emit loadingChanged();

    auto asking = auth->forgotPassword(ecmaTrim(email_));
    const AccountResult answer = co_await std::move(asking);
    if (!self)
        co_return;
    // Loading ends before the open_ check, so a dialog that has closed still gets its button back.
    self->isLoading_ = false;
    emit self->loadingChanged();
    if (!self->open_)
        co_return;

    if (answer.success()) {
        QString tempPassword;
        // Only a string "tempPassword" is taken; a missing or non-string value leaves the text
        // empty.
        if (const boost::json::value* v = answer.map().if_contains("tempPassword");
            v && v->is_string())
            tempPassword = json_text::toQString(v->get_string());
        // The service always sends one; without it the user is at least told that the reset
        // went through.
        if (tempPassword.isEmpty() && messenger) {
            const QString message = answer.message();
            messenger->showSuccess(message.isEmpty() ? QStringLiteral("Password berhasil direset")
                                                     : message);
        }
        // Emitted even when the password is empty, after the success message above.
        emit self->succeeded(tempPassword);
        co_return;
    }
    if (messenger) {
        const QString message = answer.message();
        // An empty message from the service falls back to a generic one.
        messenger->showFailure(message.isEmpty() ? QStringLiteral("Gagal mereset password")
                                                 : message);
    }
}
