/*
 * Builds the viewer's dependencies from the application's services and writes node activity
 * entries without letting errors reach the caller.
 */
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include "models/node_plain_text.h"
#include "platform/clipboard.h"
#include "platform/share_sheet.h"
#include "screens/screen_services.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"

#include <exception>

ViewerActionsDependencies ViewerActionsDependencies::of(const ScreenServices& services) {
    ViewerActionsDependencies deps;
    deps.annotations = services.annotations;
    deps.folders = services.folders;
    deps.database = services.database;
    deps.auth = services.auth;
    deps.client = services.client;
    deps.messenger = services.messenger;
    // The clipboard and share sheet functions are bound directly; openViewer stays empty here.
    deps.copyText = clipboard::setText;
    deps.share = share_sheet::share;
    deps.storePageUrl = build_config::storePageUrl();
    return deps;
}

void ViewerActionContext::logNodeActivity(const QString& action, const LawNode& node,
                                          const std::optional<QString>& extraText) const {
    try {
        // Building the details can throw as well as the logger, so both sit inside the try.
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
