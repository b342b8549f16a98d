#pragma once

#include "models/law.h"
#include "screens/viewer_screen/outline/outline_list_model.h"
#include "screens/viewer_screen/outline/outline_tree.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <boost/json/object.hpp>

#include <functional>

class AuthProvider;

// The state of the viewer's outline drawer for one regulation: the outline tree with its filter
// text and expansion, the rows the drawer shows, and the conditions of the fixed entries. The
// viewer's state owns it for the life of the screen, so the filter and the expansion survive
// closing the drawer, mode switches and rebuilds of the row list. The tree is built on the
// worker pool from the moment the state is made (a long regulation takes tens of milliseconds,
// which the viewer's first frame does not wait for); the rows come when it is done, or when it is
// first needed: every call below that reads the tree waits for it. Everything else runs on the
// UI thread.
class OutlineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The viewer creates the outline of its regulation.")
    // The drawer's rows; empty until the tree is built (the drawer calls prepare() on opening).
    Q_PROPERTY(OutlineListModel* model READ viewModel CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // The node drawn as focused (the viewer's focusNodeId; "" for none).
    Q_PROPERTY(QString focusNodeId READ focusNodeId WRITE setFocusNodeId NOTIFY focusNodeIdChanged)
    // The theme the colours follow; the drawer binds them to AppTheme.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY themeChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY themeChanged)
    Q_PROPERTY(QColor arrowColor READ arrowColor NOTIFY themeChanged)
    // "PENUTUP" is listed: the regulation has a closing section and it matches the filter.
    Q_PROPERTY(bool closingVisible READ closingVisible NOTIFY closingVisibleChanged)
    // "PENJELASAN" is listed: the regulation has an explanation part (whatever the filter).
    Q_PROPERTY(bool explanationVisible READ explanationVisible CONSTANT)
public:
    // Starts writing one activity entry; the task is not awaited. An exception thrown by the call
    // itself is an immediate failure.
    using ActivityLogger =
        std::function<QCoro::Task<void>(QString action, boost::json::object details)>;

    // Builds the outline of law. Section views are logged through auth (none without it).
    OutlineState(Law law, AuthProvider* auth, QObject* parent = nullptr);
    OutlineState(Law law, ActivityLogger logger, QObject* parent = nullptr);

    const Law& law() const { return law_; }
    // The tree and its rows, built (waits for the worker when it is not done yet).
    const OutlineTree& tree();
    OutlineListModel* model();
    const OutlineListModel& rows() { return *model(); }
    // The rows as they are now, without waiting: empty while the tree is being built.
    OutlineListModel* viewModel() { return &model_; }
    // The tree is built and its rows are in the model.
    bool isTreeReady() const { return treeReady_; }
    // The drawer opens: the rows are made now if the worker has not finished.
    Q_INVOKABLE void prepare();

    QString query() const { return query_; }
    QString focusNodeId() const { return model_.focusNodeId(); }
    void setFocusNodeId(const QString& nodeId);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor arrowColor() const { return outline_colors::arrow(dark_); }
    bool closingVisible() const { return closingVisible_; }
    bool explanationVisible() const { return explanationVisible_; }

    // Typing in the filter field: the query becomes text and the outline is filtered by it.
    Q_INVOKABLE void setQuery(const QString& text);
    // The clear button: the query becomes empty and every entry visible; the expansion stays.
    Q_INVOKABLE void clearQuery();
    // "Buka Semua" and "Tutup Semua".
    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    // The arrow of the entry in row: its expansion flips.
    Q_INVOKABLE void toggle(int row);
    // A tap on the text of the entry in row: logs VIEW_SECTION and returns the entry's node id,
    // which the viewer focuses; "" for a row that does not exist. Filter and expansion stay.
    Q_INVOKABLE QString activate(int row);

    // The details of the VIEW_SECTION entry of an outline entry, in this order: "regulationId",
    // "regulationTitle", "nodeId", "nodeType", "nodeTitle" (the label).
    static boost::json::object sectionLogDetails(const Law& law, const OutlineTreeNode& entry);

signals:
    void queryChanged();
    void focusNodeIdChanged();
    void themeChanged();
    void closingVisibleChanged();

private:
    void updateClosingVisible();
    // Takes the built tree (waiting for it when needed) and puts its rows in the model; once.
    void adoptTree();

    Law law_;
    ActivityLogger logger_;
    OutlineTree tree_;
    OutlineListModel model_;
    QFuture<OutlineTree> building_;
    bool treeReady_ = false;
    OutlineClosingTexts closingTexts_;
    QString query_;
    bool hasClosing_ = false;
    bool closingVisible_ = false;
    bool explanationVisible_ = false;
    bool dark_ = false;
    QColor textColor_ = QColor(Qt::black);
};
