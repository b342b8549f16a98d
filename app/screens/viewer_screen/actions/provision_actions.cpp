/*
 * Turns a provision's action icons into work on one regulation. Each handler first looks the node
 * up by id, and a missing node is logged and the tap ignored. It then writes the node's activity
 * entry and hands on to the bookmark store, to the clipboard or share function from the
 * dependencies, or to a new dialog state. Copy and share pass on the same plain text, built with
 * the store page link from the dependencies. Dialog states are parented to this object and kept
 * from QML's garbage collection.
 */
#include "screens/viewer_screen/actions/provision_actions.h"

#include "models/node_plain_text.h"
#include "providers/settings_provider.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "widgets/messenger.h"

#include <QPointer>

namespace {

// How long the "added" message stays, in milliseconds; the copied message below is shorter.
constexpr int kBookmarkMessageMs = 3000;
constexpr int kCopiedMessageMs = 1000;
// The amber accent of the "Atur Folder" action.
const QColor kAmberAccent(0xFFFFD740);

} // namespace

ProvisionActions::ProvisionActions(std::shared_ptr<const ViewerActionContext> context,
                                   ViewerActionsDependencies dependencies, QObject* parent)
    : QObject(parent)
    , context_(std::move(context))
    , deps_(std::move(dependencies)) {}

void ProvisionActions::setDependencies(ViewerActionsDependencies dependencies) {
    deps_ = std::move(dependencies);
}

const LawNode* ProvisionActions::nodeById(const QString& nodeId) const {
    const LawNode* node = node_text::findNode(context_->law.nodesTree, nodeId);
    if (!node)
        debug_log::failure(lcViewer(), QStringLiteral("No node ") + nodeId +
                                           QStringLiteral(" in the regulation"));
    return node;
}

QString ProvisionActions::nodeTextRepresentation(const LawNode& node) const {
    return node_text::nodeTextRepresentation(context_->law, node, deps_.storePageUrl);
}

void ProvisionActions::bookmarkTapped(const QString& nodeId) {
    const LawNode* node = nodeById(nodeId);
    // Without a settings store there is nothing to bookmark into, so the tap does nothing.
    if (!node || !context_->settings)
        return;
    // A node that is already bookmarked is not toggled off here; the tap opens the folder dialog
    // instead.
    if (context_->settings->isBookmarked(context_->law.id, node->id)) {
        showBookmarkFolderDialog(nodeId);
        return;
    }
    context_->logNodeActivity(QStringLiteral("ADD_BOOKMARK"), *node);
    // The toggle runs without waiting, so the message below shows before the store has written; a
    // failure is reported with this prefix.
    async::startDetached(context_->settings->toggleBookmark(context_->law.id, context_->law.title,
                                                            NodeFields(*node)),
                         QStringLiteral("Failed to bookmark: "));

    Messenger* messenger = context_->messenger;
    if (!messenger)
        return;
    // Clears any earlier message so this one shows at once.
    messenger->clear();
    Messenger::Message message;
    message.text = bookmarkAddedText();
    message.durationMs = kBookmarkMessageMs;
    message.actionLabel = QStringLiteral("Atur Folder");
    message.actionColor = kAmberAccent;
    // The message can outlive this object, so the action holds a guarded pointer and opens the
    // dialog only while this object still exists.
    const QPointer<ProvisionActions> self(this);
    // The message's action runs in the messenger that shows it.
    message.action = [self, messenger, nodeId] {
        messenger->clear();
        if (self)
            self->showBookmarkFolderDialog(nodeId);
    };
    messenger->show(std::move(message));
}

void ProvisionActions::copyTapped(const QString& nodeId) {
    const LawNode* node = nodeById(nodeId);
    if (!node)
        return;
    const QString text = nodeTextRepresentation(*node);
    context_->logNodeActivity(QStringLiteral("COPY_NODE_CONTENT"), *node, text);
    // An empty copy function does nothing, but the copied message below still shows when there is
    // a messenger.
    if (deps_.copyText)
        deps_.copyText(text);
    if (Messenger* messenger = context_->messenger) {
        messenger->clear();
        messenger->showText(copiedText(), QColor(), kCopiedMessageMs);
    }
}

void ProvisionActions::shareTapped(const QString& nodeId) {
    const LawNode* node = nodeById(nodeId);
    if (!node)
        return;
    const QString text = nodeTextRepresentation(*node);
    context_->logNodeActivity(QStringLiteral("SHARE_NODE_CONTENT"), *node, text);
    // The regulation's short title is passed as the share's subject.
    if (deps_.share)
        deps_.share(text, context_->law.shortTitle);
}

void ProvisionActions::showBookmarkFolderDialog(const QString& nodeId) {
    const LawNode* node = nodeById(nodeId);
    if (!node)
        return;
    // Each call makes a new state; parenting it here ends it with this object if the page never
    // disposes of it.
    auto* dialog = new BookmarkFolderDialogState(context_, *node, this);
    // CppOwnership stops the QML engine from deleting the state it receives through the signal.
    QJSEngine::setObjectOwnership(dialog, QJSEngine::CppOwnership);
    emit bookmarkFolderDialogOpened(dialog);
}

void ProvisionActions::showAnnotationDialog(const QString& nodeId) {
    const LawNode* node = nodeById(nodeId);
    if (!node)
        return;
    auto* dialog = new NoteDialogState(context_, *node, this);
    QJSEngine::setObjectOwnership(dialog, QJSEngine::CppOwnership);
    emit annotationDialogOpened(dialog);
}
