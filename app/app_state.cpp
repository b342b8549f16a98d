/*
 * Keeps one process-wide pointer to the running application's instance set and builds the
 * instance() accessors on it. Each accessor first asks AppState::get for the installed object of
 * its type. When nothing is installed, it falls back to an object of its own, made on first need.
 */
#include "app_state.h"

#include "links/deep_link_helper.h"
#include "navigator.h"
#include "platform/directories.h"
#include "platform/secure_store.h"
#include "service/service_client.h"
#include "utils/notification_helper.h"
#include "widgets/messenger.h"

#include <QCoreApplication>

namespace {

const QmlInstances* g_instances = nullptr;

} // namespace

void AppState::install(const QmlInstances* instances) {
    g_instances = instances;
}

void AppState::uninstall(const QmlInstances* instances) {
    // Clears only when the same set is passed, so an older set's uninstall cannot remove a newer
    // one.
    if (g_instances == instances)
        g_instances = nullptr;
}

const QmlInstances* AppState::instances() {
    return g_instances;
}

namespace {

// Without an application object (tests of single screens), the objects the accessors lent before
// there was one.
template <typename T, typename Make> T* installedOr(Make make) {
    if (T* installed = AppState::get<T>())
        return installed;
    // One fallback per accessor, since each lambda is its own Make type. It is made on the first
    // call that finds nothing installed and returned again on each later such call, while an
    // installed instance still wins whenever there is one.
    static T* fallback = make();
    return fallback;
}

} // namespace

// Transitional accessors of the running application's instances.
SecureStore& SecureStore::instance() {
    return *installedOr<SecureStore>(
        [] { return new SecureStore(SecureStore::Options{directories::appDataDir()}); });
}

service::ServiceClient& service::ServiceClient::instance() {
    return *installedOr<service::ServiceClient>(
        [] { return new service::ServiceClient(QString(), QCoreApplication::instance()); });
}

Messenger* Messenger::instance() {
    return installedOr<Messenger>([] { return new Messenger(QCoreApplication::instance()); });
}

Navigator* NotificationHelper::navigatorKey() {
    return installedOr<Navigator>([] { return new Navigator(QCoreApplication::instance()); });
}

DeepLinkHelper* DeepLinkHelper::instance() {
    // No fallback here: null while no set with a DeepLinkHelper is installed.
    return AppState::get<DeepLinkHelper>();
}
