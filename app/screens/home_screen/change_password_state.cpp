#include "screens/home_screen/change_password_state.h"

#include "app_state.h"
#include "providers/auth_provider.h"
#include "utils/async.h"
#include "widgets/messenger.h"

ChangePasswordState::ChangePasswordState(QObject* parent)
    : ChangePasswordState(Dependencies{AppState::get<AuthProvider>(), Messenger::instance()},
                          parent) {}

ChangePasswordState::ChangePasswordState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies) {}

void ChangePasswordState::setCurrentPassword(const QString& text) {
    if (currentPassword_ == text)
        return;
    currentPassword_ = text;
    emit changed();
}

void ChangePasswordState::setNewPassword(const QString& text) {
    if (newPassword_ == text)
        return;
    newPassword_ = text;
    emit changed();
}

QString ChangePasswordState::currentPasswordCheck(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("Password saat ini tidak boleh kosong");
    return {};
}

QString ChangePasswordState::newPasswordCheck(const QString& text) {
    if (text.size() < 6)
        return QStringLiteral("Password baru minimal 6 karakter");
    return {};
}

bool ChangePasswordState::validate() {
    currentPasswordError_ = currentPasswordCheck(currentPassword_);
    newPasswordError_ = newPasswordCheck(newPassword_);
    emit changed();
    return currentPasswordError_.isEmpty() && newPasswordError_.isEmpty();
}

void ChangePasswordState::startSave() {
    if (isChangingPassword_)
        return;
    async::startDetached(save(), QStringLiteral("Failed to change the password: "));
}

QCoro::Task<void> ChangePasswordState::save() {
    if (isChangingPassword_ || !validate() || !deps_.auth)
        co_return;
    const QPointer<ChangePasswordState> self(this);
    const QPointer<Messenger> messenger(deps_.messenger);
    isChangingPassword_ = true;
    emit changed();
    AuthProvider* auth = deps_.auth;
    const AccountResult result = co_await auth->changePassword(currentPassword_, newPassword_);
    if (!self || dismissed_)
        co_return;
    isChangingPassword_ = false;
    emit changed();
    if (result.success()) {
        dismissed_ = true;
        emit closeRequested();
        if (messenger)
            messenger->showSuccess(QStringLiteral("Password berhasil diubah."));
    } else if (messenger) {
        const QString message = result.message();
        messenger->showFailure(message.isEmpty() ? QStringLiteral("Gagal mengubah password")
                                                 : message);
    }
}
