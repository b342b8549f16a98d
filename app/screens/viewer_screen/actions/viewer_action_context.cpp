#include "screens/viewer_screen/actions/viewer_action_context.h"

#include "app_state.h"
#include "models/node_plain_text.h"
#include "platform/share_sheet.h"
#include "providers/annotations_provider.h"
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "providers/folders_provider.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"

#include <QClipboard>
#include <QGuiApplication>

#include <exception>

ViewerActionsDependencies ViewerActionsDependencies::application() {
    ViewerActionsDependencies deps;
    deps.annotations = AppState::get<AnnotationsProvider>();
    deps.folders = AppState::get<FoldersProvider>();
    deps.database = AppState::get<DatabaseProvider>();
    deps.auth = AppState::get<AuthProvider>();
    deps.client = &service::ServiceClient::instance();
    deps.copyText = [](QString text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    deps.share = [](QString text, QString subject) {
        share_sheet::share(text, subject);
    };
    deps.storePageUrl = build_config::storePageUrl();
    return deps;
}

void ViewerActionContext::logNodeActivity(const QString& action, const LawNode& node,
                                          const std::optional<QString>& extraText) const {
    try {
        boost::json::object details = node_text::nodeActivityDetails(law, node, extraText);
        if (logActivity)
            logActivity(action, std::move(details));
    } catch (const std::exception& e) {
        debug_log::failure(lcViewer(), QStringLiteral("Failed to log node activity: ") +
                                           QString::fromUtf8(e.what()));
    } catch (...) {
        debug_log::failure(lcViewer(),
                           QStringLiteral("Failed to log node activity: unknown error"));
    }
}
