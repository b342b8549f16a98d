/*
 * Holds the outline drawer's state. The constructor builds the outline tree on the worker pool
 * from a copy of the regulation's nodes, and a watcher calls adoptTree when that build finishes.
 * Every method that reads or changes the tree first calls adoptTree, which waits for the future if
 * needed, moves the result into tree_ once and syncs the model. Filter, expansion and toggle calls
 * change tree_ and then re-sync the model; activate also starts a detached log entry.
 */
#include "screens/viewer_screen/outline/outline_state.h"

#include "providers/auth_provider.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/json_text.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

const QString kLogFailure = QStringLiteral("Failed to log section view: ");

// Lets a state without auth call logger_ unconditionally.
QCoro::Task<void> logNothing(QString, boost::json::object) {
    co_return;
}

OutlineState::ActivityLogger loggerOf(AuthProvider* auth) {
    if (!auth)
        return logNothing;
    return [auth](QString action, boost::json::object details) {
        return auth->logActivity(std::move(action), std::move(details));
    };
}

} // namespace

OutlineState::OutlineState(Law law, AuthProvider* auth, QObject* parent)
    : OutlineState(std::move(law), loggerOf(auth), parent) {}

// The initialiser order relies on the declaration order: law_ is filled before closingTexts_ reads
// it, tree_ exists before model_ takes its address, and hasClosing_ is set before closingVisible_
// copies it.
OutlineState::OutlineState(Law law, ActivityLogger logger, QObject* parent)
    : QObject(parent)
    , law_(std::move(law))
    , logger_(std::move(logger))
    , model_(&tree_, this)
    , closingTexts_(law_)
    , hasClosing_(hasClosingSection(law_))
    , closingVisible_(hasClosing_)
    , explanationVisible_(hasExplanation(law_)) {
    // The worker reads a shared copy of the nodes, which nothing changes.
    building_ = QtConcurrent::run([nodes = law_.nodesTree] { return OutlineTree(nodes); });
    // Parented to this, the watcher goes with the state; if an earlier call already adopted the
    // tree, its finished signal reaches the guard in adoptTree and does nothing.
    auto* watcher = new QFutureWatcher<OutlineTree>(this);
    connect(watcher, &QFutureWatcher<OutlineTree>::finished, this, &OutlineState::adoptTree);
    watcher->setFuture(building_);
}

void OutlineState::adoptTree() {
    if (treeReady_)
        return;
    // Blocks the UI thread only when the tree is needed before the worker is done.
    building_.waitForFinished();
    tree_ = building_.takeResult();
    // The result is taken, so the future is dropped.
    building_ = {};
    treeReady_ = true;
    model_.sync();
}

const OutlineTree& OutlineState::tree() {
    adoptTree();
    return tree_;
}

OutlineListModel* OutlineState::model() {
    adoptTree();
    return &model_;
}

void OutlineState::prepare() {
    adoptTree();
}

void OutlineState::setFocusNodeId(const QString& nodeId) {
    if (nodeId == model_.focusNodeId())
        return;
    model_.setFocusNodeId(nodeId);
    emit focusNodeIdChanged();
}

void OutlineState::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    model_.setTheme(dark_, textColor_);
    emit themeChanged();
}

void OutlineState::setTextColor(const QColor& color) {
    if (color == textColor_)
        return;
    textColor_ = color;
    model_.setTheme(dark_, textColor_);
    emit themeChanged();
}

void OutlineState::setQuery(const QString& text) {
    adoptTree();
    // Computed before the assignment; the filter is re-applied even for an unchanged text, but
    // queryChanged fires only on a change.
    const bool changed = text != query_;
    query_ = text;
    tree_.filter(query_);
    model_.sync();
    updateClosingVisible();
    if (changed)
        emit queryChanged();
}

void OutlineState::clearQuery() {
    setQuery(QString());
}

void OutlineState::expandAll() {
    adoptTree();
    tree_.expandAll(true);
    model_.sync();
}

void OutlineState::collapseAll() {
    adoptTree();
    tree_.expandAll(false);
    model_.sync();
}

void OutlineState::toggle(int row) {
    adoptTree();
    // Maps a displayed row to a tree index; negative when the row does not exist.
    const int entry = model_.entryAt(row);
    if (entry < 0)
        return;
    tree_.setExpanded(entry, !tree_.entry(entry).expanded);
    model_.sync();
}

QString OutlineState::activate(int row) {
    adoptTree();
    const int index = model_.entryAt(row);
    if (index < 0)
        return QString();
    const OutlineTreeNode& entry = tree_.entry(index);
    // Not awaited: the focus switch does not wait for the log entry.
    try {
        // The logger call itself may throw synchronously, so it is caught here rather than through
        // the detached task.
        async::startDetached(
            logger_(QStringLiteral("VIEW_SECTION"), sectionLogDetails(law_, entry)), kLogFailure);
    } catch (const std::exception& e) {
        debug_log::failure(lcViewer(), kLogFailure + QString::fromUtf8(e.what()));
    }
    return entry.nodeId;
}

boost::json::object OutlineState::sectionLogDetails(const Law& law, const OutlineTreeNode& entry) {
    boost::json::object details;
    details["regulationId"] = json_text::toJson(law.id);
    details["regulationTitle"] = json_text::toJson(law.title);
    details["nodeId"] = json_text::toJson(entry.nodeId);
    details["nodeType"] = json_text::toJson(entry.nodeType);
    details["nodeTitle"] = json_text::toJson(entry.label);
    return details;
}

void OutlineState::updateClosingVisible() {
    // With no closing section this stays false for any query; with one, an empty query makes it
    // true.
    const bool visible = hasClosing_ && closingTexts_.matches(query_);
    if (visible == closingVisible_)
        return;
    closingVisible_ = visible;
    emit closingVisibleChanged();
}
