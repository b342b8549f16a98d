/*
 * Holds the change-password dialog's two fields and their messages and runs its save. startSave
 * launches the save coroutine detached. The coroutine validates, raises isChangingPassword, awaits
 * the account holder, then clears the flag and reports the result through closeRequested and the
 * messenger. The running flag blocks a second start. The guarded self pointer and dismissed_ stop
 * a late result from touching a destroyed or closed dialog.
 */
#include "screens/home_screen/change_password_state.h"

#include "providers/auth_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

ChangePasswordState::ChangePasswordState(QObject* parent)
    : QObject(parent) {}

ChangePasswordState::ChangePasswordState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies) {}

void ChangePasswordState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        deps_ = {s->auth, s->messenger};
}

void ChangePasswordState::setCurrentPassword(const QString& text) {
    // Setting the same text emits nothing, so a QML binding writing back an unchanged value causes
    // no loop.
    if (currentPassword_ == text)
        return;
    currentPassword_ = text;
    emit currentPasswordChanged();
}

void ChangePasswordState::setNewPassword(const QString& text) {
    if (newPassword_ == text)
        return;
    newPassword_ = text;
    emit newPasswordChanged();
}

QString ChangePasswordState::currentPasswordCheck(const QString& text) {
    // Blank counts as empty: "   " fails. The raw text is checked, not a trimmed copy.
    if (isEcmaBlank(text))
        return QStringLiteral("Password saat ini tidak boleh kosong");
    return {};
}

QString ChangePasswordState::newPasswordCheck(const QString& text) {
    // Counts UTF-16 units after trimming: " abc12 " trims to 5 and fails, "abcdef" passes.
    if (ecmaTrimmed(text).size() < 6)
        return QStringLiteral("Password baru minimal 6 karakter");
    return {};
}

bool ChangePasswordState::validate() {
    QString currentError = currentPasswordCheck(currentPassword_);
    QString newError = newPasswordCheck(newPassword_);
    // Both messages are replaced together, and errorsChanged fires only when one of them differs,
    // so pressing "Simpan" again with the same faults emits nothing.
    if (currentError != currentPasswordError_ || newError != newPasswordError_) {
        currentPasswordError_ = std::move(currentError);
        newPasswordError_ = std::move(newError);
        emit errorsChanged();
    }
    return currentPasswordError_.isEmpty() && newPasswordError_.isEmpty();
}

void ChangePasswordState::startSave() {
    // Checked here so no detached task is started at all while a request runs; save() checks again
    // because it can be awaited directly.
    if (isChangingPassword_)
        return;
    async::startDetached(save(), QStringLiteral("Failed to change the password: "));
}

QCoro::Task<void> ChangePasswordState::save() {
    // Validation runs before the account-holder check, so the messages show even without an
    // account holder; a missing holder then ends the save silently.
    if (isChangingPassword_ || !validate() || !deps_.auth)
        co_return;
    // Guarded pointers detect whether this state or the messenger was destroyed during the await.
    const QPointer<ChangePasswordState> self(this);
    const QPointer<Messenger> messenger(deps_.messenger);
    isChangingPassword_ = true;
    emit changingPasswordChanged();
    AuthProvider* auth = deps_.auth;
    const AccountResult result =
        co_await auth->changePassword(ecmaTrim(currentPassword_), ecmaTrim(newPassword_));
    // Once the object is gone or the dialog dismissed, nothing below runs: no member is touched
    // and no message is shown.
    if (!self || dismissed_)
        co_return;
    isChangingPassword_ = false;
    emit changingPasswordChanged();
    if (result.success()) {
        // dismissed_ is set before closeRequested, so the closing dialog's own dismiss() and any
        // later result change nothing.
        dismissed_ = true;
        emit closeRequested();
        if (messenger)
            messenger->showSuccess(QStringLiteral("Password berhasil diubah."));
    } else if (messenger) {
        const QString message = result.message();
        // A failure without a message gets the generic text.
        messenger->showFailure(message.isEmpty() ? QStringLiteral("Gagal mengubah password")
                                                 : message);
    }
}
