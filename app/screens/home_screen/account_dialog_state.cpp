/*
 * Backs the account dialog and the notice list. Each state takes its services either through the
 * test constructor or from ScreenServices when QML begins building it. It then copies what it
 * shows at that moment. The dialog's actions go to navigation or the account holder, and do
 * nothing when that service is absent.
 */
#include "screens/home_screen/account_dialog_state.h"

#include "providers/auth_provider.h"
#include "screens/home_screen/user_values.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "utils/async.h"

using user_values::userText;

AccountDialogState::AccountDialogState(QObject* parent)
    : QObject(parent)
    , profilePhoto_(user_values::userPhoto(nullptr)) {}

AccountDialogState::AccountDialogState(Dependencies dependencies, QObject* parent)
    : AccountDialogState(parent) {
    attach(dependencies);
}

void AccountDialogState::classBegin() {
    // Without ScreenServices for this object, the state stays unattached: the values keep their
    // defaults and both actions do nothing.
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->auth, s->navigation});
}

void AccountDialogState::attach(Dependencies dependencies) {
    // Values are read only here, so later changes to the user record never reach the dialog.
    deps_ = dependencies;
    username_ = userText(deps_.auth, "username");
    email_ = userText(deps_.auth, "email");
    profilePhoto_ = user_values::userPhoto(deps_.auth);
}

void AccountDialogState::editProfile() {
    if (deps_.navigation)
        deps_.navigation->pushNamed(QStringLiteral("/edit-profile"));
}

void AccountDialogState::logout() {
    if (deps_.auth)
        async::startDetached(deps_.auth->logout(), QStringLiteral("Failed to sign out: "));
}

NoticeListState::NoticeListState(QObject* parent)
    : QObject(parent) {}

NoticeListState::NoticeListState(AuthProvider* auth, QObject* parent)
    : NoticeListState(parent) {
    attach(auth);
}

void NoticeListState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach(s->auth);
}

void NoticeListState::attach(AuthProvider* auth) {
    // A null holder leaves the list empty.
    if (!auth)
        return;
    for (const RequestNotice& n : auth->requestNotifications())
        notices_.append(n.toVariantMap());
}
