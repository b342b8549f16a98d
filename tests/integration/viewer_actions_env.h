#pragma once

// A per-test world for the viewer's provision actions and cross-references: the library world
// (local service, signed-in user, regulation store) with the bookmark, folder and note stores on
// it, and one viewer's actions and cross-references whose clipboard, share and navigation are
// recorded and whose messages show in a messenger of their own.
#include "library_test_env.h"
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "screens/viewer_screen/actions/cross_reference.h"
#include "screens/viewer_screen/actions/provision_actions.h"
#include "utils/async.h"

#include <QPair>

namespace viewer_actions_test {

using namespace library_test;

struct WorldOptions {
    bool signedIn = true;
    std::chrono::milliseconds onlineCheckTimeout = std::chrono::milliseconds(15000);
};

struct World {
    Env env;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<FoldersProvider> folders;
    std::unique_ptr<AnnotationsProvider> annotations;
    // The transient messages of the actions and the cross-references.
    Messenger messenger{nullptr};
    Law law;
    ViewerActionsDependencies deps;
    QStringList copied;
    QList<QPair<QString, QString>> shared;                // text, subject
    QList<QPair<QString, std::optional<QString>>> opened; // regulation id, focus node
    std::unique_ptr<ProvisionActions> actions;
    std::unique_ptr<CrossReferences> references;

    explicit World(WorldOptions options = WorldOptions()) {
        if (options.signedIn)
            env.signIn();
        settings = std::make_unique<SettingsProvider>(&env.store, &env.client);
        folders = std::make_unique<FoldersProvider>(&env.store, &env.client);
        annotations = std::make_unique<AnnotationsProvider>(&env.store, &env.client);
        QCoro::waitFor(settings->waitUntilLoaded());
        QCoro::waitFor(folders->waitUntilLoaded());
        QCoro::waitFor(annotations->waitUntilLoaded());
        idle();
        law = Law::fromJson(regulation(QStringLiteral("uu-5-2024"),
                                       QStringLiteral("Undang-Undang Nomor 5 Tahun 2024")));

        deps.annotations = annotations.get();
        deps.folders = folders.get();
        deps.database = env.db.get();
        deps.auth = env.auth.get();
        deps.client = &env.client;
        deps.messenger = &messenger;
        deps.copyText = [this](QString text) {
            copied << text;
        };
        deps.share = [this](QString text, QString subject) {
            shared.append({text, subject});
        };
        deps.openViewer = [this](Law target, std::optional<QString> node) {
            opened.append({target.id, node});
        };
        deps.storePageUrl = QStringLiteral("https://store.example/kavorind");
        deps.onlineCheckTimeout = options.onlineCheckTimeout;

        auto context = std::make_shared<ViewerActionContext>();
        context->law = law;
        context->settings = settings.get();
        context->annotations = annotations.get();
        context->folders = folders.get();
        context->messenger = &messenger;
        AuthProvider* auth = env.auth.get();
        context->logActivity = [auth](QString action, boost::json::object details) {
            async::startDetached(auth->logActivity(std::move(action), std::move(details)));
        };
        actions = std::make_unique<ProvisionActions>(context, deps);
        references = std::make_unique<CrossReferences>(deps);
    }

    ~World() {
        references.reset();
        actions.reset();
        idle();
    }

    // No store work of the lists runs.
    void idle() {
        QCoro::waitFor(settings->waitUntilIdle());
        QCoro::waitFor(folders->waitUntilIdle());
        QCoro::waitFor(annotations->waitUntilIdle());
    }

    // The activity entries the service received once every entry logged so far is uploaded.
    QStringList uploadedActions() {
        for (int i = 0; i < 50; ++i) {
            spin(20);
            QCoro::waitFor(env.auth->syncPendingLogs());
            if (!QCoro::waitFor(env.logsPending()))
                break;
        }
        return env.loggedActions();
    }

    QString nodeId() const { return law.id + QStringLiteral("-p1"); }
};

} // namespace viewer_actions_test
