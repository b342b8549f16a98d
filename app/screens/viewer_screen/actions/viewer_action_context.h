#pragma once

#include "models/law.h"
#include "service/service_client.h"

#include <QString>

#include <boost/json/object.hpp>

#include <chrono>
#include <functional>
#include <optional>

class AnnotationsProvider;
class AuthProvider;
class DatabaseProvider;
class FoldersProvider;
class Messenger;
class ScreenServices;
class SettingsProvider;

// The activity log (AuthProvider::logActivity, started without waiting).
using ActivityLogger = std::function<void(QString action, boost::json::object details)>;

// What the provision actions, their dialogs and the cross-references reach outside the viewer,
// besides the settings and the activity log that the viewer itself has. Every member may be left
// empty: a missing store makes its actions do nothing, an empty function does nothing.
struct ViewerActionsDependencies {
    AnnotationsProvider* annotations = nullptr;
    FoldersProvider* folders = nullptr;
    DatabaseProvider* database = nullptr;
    AuthProvider* auth = nullptr;
    service::ServiceClient* client = nullptr;
    // The transient messages (none shown without it).
    Messenger* messenger = nullptr;
    // Plain text onto the system clipboard.
    std::function<void(QString text)> copyText;
    // The system's share facility.
    std::function<void(QString text, QString subject)> share;
    // A new viewer page above the current one.
    std::function<void(Law law, std::optional<QString> focusedNodeId)> openViewer;
    QString storePageUrl;
    // The deadline of the online look-up of a referenced regulation.
    std::chrono::milliseconds onlineCheckTimeout = service::kLinkTimeout;

    // The application's services, the clipboard, the share layer and the build settings;
    // openViewer is left to the viewer (ViewerScreenDependencies::of).
    static ViewerActionsDependencies of(const ScreenServices& services);
};

// What one viewer's actions share: the regulation on screen and the stores.
struct ViewerActionContext {
    Law law;
    SettingsProvider* settings = nullptr;
    AnnotationsProvider* annotations = nullptr;
    FoldersProvider* folders = nullptr;
    Messenger* messenger = nullptr;
    ActivityLogger logActivity;

    // The activity entry of an action on the node, with its node details (and "contentSample"
    // from the extra text), handed to the log without waiting. Never fails its caller: an error
    // goes to the debug log as "Failed to log node activity: <error>".
    void logNodeActivity(const QString& action, const LawNode& node,
                         const std::optional<QString>& extraText = std::nullopt) const;
};
