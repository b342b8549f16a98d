#include "screens/home_screen/account_dialog_state.h"

#include "app_state.h"
#include "navigator.h"
#include "providers/auth_provider.h"
#include "screens/home_screen/user_values.h"
#include "utils/async.h"
#include "utils/notification_helper.h"

using user_values::userText;

AccountDialogState::AccountDialogState(QObject* parent)
    : AccountDialogState(
          Dependencies{AppState::get<AuthProvider>(), NotificationHelper::navigatorKey()}, parent) {
}

AccountDialogState::AccountDialogState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies)
    , username_(userText(deps_.auth, "username"))
    , email_(userText(deps_.auth, "email"))
    , profilePhoto_(user_values::userPhoto(deps_.auth)) {}

void AccountDialogState::editProfile() {
    if (deps_.navigator)
        deps_.navigator->pushNamed(QStringLiteral("/edit-profile"));
}

void AccountDialogState::logout() {
    if (deps_.auth)
        async::startDetached(deps_.auth->logout(), QStringLiteral("Failed to sign out: "));
}

NoticeListState::NoticeListState(QObject* parent)
    : NoticeListState(AppState::get<AuthProvider>(), parent) {}

NoticeListState::NoticeListState(AuthProvider* auth, QObject* parent)
    : QObject(parent) {
    if (!auth)
        return;
    for (const RequestNotice& n : auth->requestNotifications())
        notices_.append(n.toVariantMap());
}
