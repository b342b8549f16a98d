#include "screens/home_screen/account_dialog_state.h"

#include "app_state.h"
#include "navigator.h"
#include "providers/auth_provider.h"
#include "service/api_envelope.h"
#include "utils/async.h"
#include "utils/notification_helper.h"

namespace {

// The user's value under key as a text: the empty text when absent or null.
QString userText(const AuthProvider* auth, std::string_view key) {
    if (!auth || !auth->user())
        return QString();
    const boost::json::value* v = auth->user()->if_contains(key);
    if (!v || v->is_null())
        return QString();
    return ApiEnvelope::textForm(*v);
}

} // namespace

AccountDialogState::AccountDialogState(QObject* parent)
    : AccountDialogState(
          Dependencies{AppState::get<AuthProvider>(), NotificationHelper::navigatorKey()}, parent) {
}

AccountDialogState::AccountDialogState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies)
    , username_(userText(deps_.auth, "username"))
    , email_(userText(deps_.auth, "email")) {
    const QString photo = userText(deps_.auth, "profilePhoto");
    profilePhoto_ = photo.isNull() ? QVariant::fromValue(nullptr) : QVariant(photo);
}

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
