/*
 * Builds and drives the reading screen of one regulation. ViewerScreen holds the regulation and
 * where it opens; open() makes a ViewerScreenState and pushes the QML page, and the page later
 * adopts the state, which then attaches the application's services once. The state rebuilds its
 * row model on every mode switch or change of reading style, and answers the rows' questions about
 * bookmarks, notes and explanation HTML. Scrolling goes through the RowListBridge: a built row is
 * reached by an eased animation that follows and then holds it, and an unbuilt one by a chain of
 * timed jumps that a generation counter can cancel. The opening activity entry and the initial
 * scroll wait for the first frame after the page is shown.
 */
#include "screens/viewer_screen/viewer_screen.h"

#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "regulation_text/rich_text_renderer.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "screens/viewer_screen/actions/viewer_marks.h"
#include "screens/viewer_screen/text/viewer_text_style.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/html_helper.h"
#include "utils/json_text.h"

#include <QEasingCurve>
#include <QFont>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Guessed height of each row, used to jump near a row that is not built yet; for example index 20
// gives 2900 before clamping.
constexpr double kEstimatedRowHeight = 145.0;
// The most jumpStep calls one scroll may make, counting the first, estimated jump.
constexpr int kJumpTries = 50;
constexpr int kJumpPauseMs = 30;
constexpr int kScrollAnimationMs = 500;

// An empty text becomes none, so an empty target opens the whole document; none stays none.
std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Stands in for the section-view log when none is attached, so the outline always gets a task it
// can await.
QCoro::Task<void> logNothing(QString, boost::json::object) {
    co_return;
}

// The animation of a scroll: its values go to the list through the row list's bridge, and only
// while it runs (as a property animation writes its property).
class ListOffsetAnimation : public QVariantAnimation {
public:
    // apply receives each animated value and is kept for the animation's life.
    ListOffsetAnimation(std::function<void(double)> apply, QObject* parent)
        : QVariantAnimation(parent)
        , apply_(std::move(apply)) {}

protected:
    // A value produced while the animation is stopped is dropped, so setting it up never moves the
    // list; only a running animation does.
    void updateCurrentValue(const QVariant& value) override {
        if (state() != QAbstractAnimation::Stopped)
            apply_(value.toDouble());
    }

private:
    std::function<void(double)> apply_;
};

} // namespace

// ---- ViewerScreen ----

ViewerScreen::ViewerScreen(Law law, std::optional<QString> focusedNodeId,
                           std::optional<QString> source)
    : law_(std::move(law))
    , focusedNodeId_(nonEmpty(std::move(focusedNodeId)))
    , source_(std::move(source)) {}

QUrl ViewerScreen::pageUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/screens/viewer_screen/ViewerScreen.qml"));
}

std::unique_ptr<QQmlComponent> ViewerScreen::warm(QQmlEngine* engine, const QString& fontName,
                                                  double fontSize) {
    // The reading font's engines and their shaping, at the size the rows draw.
    QFont font(viewer_style::readingFamily(fontName));
    // The pixel size is rounded and kept at least 1: 14.4 gives 14, and 0.3 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    // Laying out a sample line in regular and then bold makes Qt load and shape both faces now;
    // the layouts are thrown away.
    for (bool bold : {false, true}) {
        font.setBold(bold);
        QTextLayout layout(QStringLiteral("Pasal 1 (1) Undang-Undang"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
    // The font warm-up above runs even without an engine; only the page load needs one.
    if (!engine)
        return nullptr;
    auto page = std::make_unique<QQmlComponent>(engine);
    // The page compiles asynchronously; the caller keeps the returned component so its types stay
    // loaded.
    page->loadUrl(pageUrl(), QQmlComponent::Asynchronous);
    return page;
}

ViewerScreenState* ViewerScreen::open(PageNavigation& navigation, Law law,
                                      std::optional<QString> focusedNodeId,
                                      std::optional<QString> source) {
    // Without a context there is no page stack to push onto, so nothing is made.
    if (!navigation.hasContext())
        return nullptr;
    // Until the page adopts it, the state belongs to the navigator.
    auto* state = new ViewerScreenState(
        ViewerScreen(std::move(law), std::move(focusedNodeId), std::move(source)),
        navigation.pageOwner());
    // C++ ownership keeps the QML engine from deleting the state it receives as a property; the
    // state's QObject parent decides its end.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("screenState"), QVariant::fromValue(state));
    // A failed push leaves the state on no page, so it is deleted here and nullptr is returned.
    if (!navigation.pushPage(ViewerScreen::pageUrl(), properties)) {
        delete state;
        return nullptr;
    }
    return state;
}

ViewerScreenDependencies ViewerScreenDependencies::of(const ScreenServices& services) {
    ViewerScreenDependencies deps;
    deps.settings = services.settings;
    deps.marks = services.marks;
    deps.actions = ViewerActionsDependencies::of(services);
    // With navigation, cross-reference openings become new viewers pushed on the same stack,
    // replacing what the actions' services set.
    if (PageNavigation* navigation = services.navigation)
        deps.actions.openViewer = [navigation](Law law, std::optional<QString> focusedNodeId) {
            ViewerScreen::open(*navigation, std::move(law), std::move(focusedNodeId));
        };
    if (AuthProvider* auth = services.auth) {
        // The log call runs detached and is not awaited; a failure is reported with this prefix.
        deps.logActivity = [auth](QString action, boost::json::object details) {
            async::startDetached(auth->logActivity(std::move(action), std::move(details)),
                                 QStringLiteral("Failed to log activity: "));
        };
        // The outline gets the task itself, so it can await the log.
        deps.logSectionView = [auth](QString action, boost::json::object details) {
            return auth->logActivity(std::move(action), std::move(details));
        };
    }
    return deps;
}

// ---- ViewerScreenState ----

ViewerScreenState::ViewerScreenState(ViewerScreen screen, QObject* parent)
    : QObject(parent)
    , screen_(std::move(screen)) {
    // The parts come first, because rebuildRows fills the model they create.
    makeParts();
    rebuildRows();
}

ViewerScreenState::ViewerScreenState(ViewerScreen screen, ViewerScreenDependencies dependencies,
                                     QObject* parent)
    : QObject(parent)
    , screen_(std::move(screen)) {
    makeParts();
    // Attaching before the first build makes the first rows use the given settings' style.
    attach(std::move(dependencies));
    rebuildRows();
}

ViewerScreenState::~ViewerScreenState() = default;

void ViewerScreenState::makeParts() {
    // Until attach supplies real marks, these owned empty marks answer, so marks_ always points at
    // a live object.
    ownMarks_ = std::make_unique<NoViewerMarks>();
    marks_ = ownMarks_.get();
    // The state is both the model's row context and its parent.
    model_ = new ViewerRowModel(this, this);
    pieceCache_ = new PieceCache(this);
    // The outline is built once, before the first frame; its section views go to the log the
    // state is given.
    outline_ = new OutlineState(
        law(),
        [this](QString action, boost::json::object details) {
            // deps_ is read when a section is viewed, not now, so a logger attached later still
            // reaches this outline.
            return deps_.logSectionView
                       ? deps_.logSectionView(std::move(action), std::move(details))
                       : logNothing(std::move(action), std::move(details));
        },
        this);
    // Shared, so the actions and their dialogs see what attach fills in later.
    actionContext_ = std::make_shared<ViewerActionContext>();
    actionContext_->law = law();
    // deps_.actions is still empty here; attach hands the real services over through
    // setDependencies.
    actions_ = new ProvisionActions(actionContext_, deps_.actions, this);
    references_ = new CrossReferences(deps_.actions, this);
    // The mode the screen was opened in.
    if (const auto& focus = screen_.focusedNodeId(); focus && *focus != kClosingSectionId)
        focusNodeId_ = focus;
}

void ViewerScreenState::attach(ViewerScreenDependencies dependencies) {
    // Marks the state as attached, so adoptBy leaves a state made with dependencies as it is.
    attached_ = true;
    deps_ = std::move(dependencies);
    // With no marks given, the owned empty marks stay in use.
    if (deps_.marks)
        marks_ = deps_.marks;
    actionContext_->settings = deps_.settings;
    actionContext_->annotations = deps_.actions.annotations;
    actionContext_->folders = deps_.actions.folders;
    actionContext_->messenger = deps_.actions.messenger;
    actionContext_->logActivity = deps_.logActivity;
    actions_->setDependencies(deps_.actions);
    references_->setDependencies(deps_.actions);
    // Tap handlers left empty fall back to CrossReferences; given ones are kept.
    if (!deps_.navigateToTargetRegulation)
        deps_.navigateToTargetRegulation = [this](QString id, std::optional<QString> nodeId) {
            references_->navigateToTargetRegulation(id, std::move(nodeId));
        };
    if (!deps_.showAmendmentDialog)
        deps_.showAmendmentDialog = [this](LinkedAmendment amendment) {
            references_->showAmendmentDialog(amendment);
        };

    // Both setting signals go to one handler, which rebuilds only if the resulting style differs.
    if (deps_.settings)
        for (auto style : {&SettingsProvider::fontNameChanged, &SettingsProvider::fontSizeChanged})
            connect(deps_.settings, style, this, &ViewerScreenState::onSettingsChanged);
    // Connected to whichever marks are in use, so a change refreshes the rows' mark roles.
    connect(marks_, &ViewerMarks::changed, this, [this] { model_->refreshMarks(); });
}

QString ViewerScreenState::mode() const {
    if (!focusNodeId_)
        return QStringLiteral("document");
    if (*focusNodeId_ == kExplanationFocusId)
        return QStringLiteral("explanation");
    return QStringLiteral("node");
}

// With no settings, "Times New Roman" gives the serif family and the size is 14.
QString ViewerScreenState::fontFamily() const {
    return viewer_style::readingFamily(deps_.settings ? deps_.settings->fontName()
                                                      : QStringLiteral("Times New Roman"));
}

double ViewerScreenState::fontSize() const {
    return deps_.settings ? deps_.settings->fontSize() : 14.0;
}

QList<ViewerRowItem> ViewerScreenState::buildFlatItems() const {
    return ::buildFlatItems(law(), focusNodeId_, fontSize());
}

void ViewerScreenState::rebuildRows() {
    // Remembered so that onSettingsChanged can tell a real style change from a repeated
    // notification.
    builtStyle_ = {fontFamily(), fontSize()};
    model_->setRows(buildFlatItems());
}

void ViewerScreenState::onSettingsChanged() {
    // A notification that leaves the reading style as it is (the settings' load) changes nothing.
    if (builtStyle_ == std::pair(fontFamily(), fontSize()))
        return;
    // Label widths follow the font size; the rows and the list position stay.
    rebuildRows();
    // Every row's label width and trailing roles are reported as changed, since those sizes depend
    // on the font.
    model_->refreshAll({ViewerRowModel::LabelWidthRole, ViewerRowModel::BodyTrailingRole,
                        ViewerRowModel::ContainerTrailingRole,
                        ViewerRowModel::ContinuationTrailingRole});
    emit styleChanged();
}

// ---- mode switches ----

void ViewerScreenState::switchMode(std::optional<QString> focusNodeId) {
    // Set before the rebuild because buildFlatItems reads it; modeChanged follows once the rows
    // are in place.
    focusNodeId_ = std::move(focusNodeId);
    rebuildRows();
    emit modeChanged();
}

void ViewerScreenState::showWholeDocument() {
    // No scroll: the list keeps its offset over the new rows.
    switchMode(std::nullopt);
}

void ViewerScreenState::goToDocumentStart() {
    switchMode(std::nullopt);
    // The rows are rebuilt before the scroll, so index 0 is the new first row.
    scrollToIndex(0);
}

void ViewerScreenState::goToClosingSection() {
    switchMode(std::nullopt);
    // Waits a frame so the rebuilt rows are in the view; without a window, afterNextFrame runs the
    // scroll at once.
    afterNextFrame([this] { scrollToKey(kClosingSectionId.toString()); });
}

void ViewerScreenState::focusNode(const QString& nodeId) {
    switchMode(nodeId);
    jumpToTop();
}

void ViewerScreenState::showExplanation() {
    switchMode(kExplanationFocusId.toString());
    jumpToTop();
}

// ---- scrolling ----

QQuickItem* ViewerScreenState::builtRow(int index) const {
    // nullptr without a bridge; otherwise whatever the bridge reports for that index.
    return rowListBridge_ ? rowListBridge_->builtRow(index) : nullptr;
}

double ViewerScreenState::topOffsetOf(QQuickItem* row) const {
    const RowListBridge::Measure list = rowListBridge_->measure();
    const double top = list.top();
    // Keeps the offset in range: with top 0 and bottom 800, a row at y 1200 gives 800; if bottom
    // is below top, top wins.
    return std::clamp(row->y(), top, std::max(top, list.bottom()));
}

void ViewerScreenState::followScrollTarget() {
    if (!animatedRow_ || !rowListBridge_)
        return;
    // While running, the end follows the row as heights above it settle; after landing, the row is
    // held instead.
    if (animation_->state() == QAbstractAnimation::Running)
        animation_->setEndValue(topOffsetOf(animatedRow_));
    else
        holdLandedRow();
}

void ViewerScreenState::holdLandedRow() {
    if (!animatedRow_ || !rowListBridge_ || animation_->state() == QAbstractAnimation::Running)
        return;
    // The list rounds its offset to a whole pixel whenever it lays its rows out again, which
    // would leave the row a part of a pixel off the top (its text then drawn a pixel off), and
    // rows above may still settle their heights; a move of a pixel or more from where the row
    // was held is the reader's, and lets the row go.
    const double offset = rowListBridge_->contentY();
    // For example, held at 400: an offset of 400.4 is rounding and the row is put back, but 402
    // counts as the reader's move and releases it.
    if (std::abs(offset - heldOffset_) >= 1.0) {
        releaseScrollTarget();
        return;
    }
    const double target = topOffsetOf(animatedRow_);
    // Moves only on a real difference, then records the new hold point.
    if (offset != target)
        rowListBridge_->moveTo(target);
    heldOffset_ = target;
}

void ViewerScreenState::releaseScrollTarget() {
    // Disconnecting a connection that was never made simply returns false, so this is fine before
    // any scroll.
    if (animation_)
        animation_->stop();
    disconnect(rowMoved_);
    disconnect(extentChanged_);
    disconnect(offsetMoved_);
    animatedRow_.clear();
}

void ViewerScreenState::animateTo(QQuickItem* row) {
    // The animation is made on the first scroll and reused; its finished handler is connected only
    // here, once.
    if (!animation_) {
        animation_ = new ListOffsetAnimation(
            [this](double contentY) {
                if (rowListBridge_)
                    rowListBridge_->moveTo(contentY);
            },
            this);
        animation_->setDuration(kScrollAnimationMs);
        // The standard ease-in-out curve: cubic (0.42, 0) (0.58, 1).
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // Curve ends at (1, 1) from the implicit start (0, 0).
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        animation_->setEasingCurve(curve);
        connect(animation_, &QAbstractAnimation::finished, this, [this] {
            // The row ends exactly at the top, a row above that settled in the last frame
            // included, and stays there while rows above settle later, until the reader moves
            // the list or another scroll begins.
            if (!animatedRow_ || !rowListBridge_)
                return;
            // Starting the hold from the current offset makes the first check pass (a difference
            // of 0) and snaps the row exactly to the top.
            heldOffset_ = rowListBridge_->contentY();
            holdLandedRow();
            // Queued: the list is still making the move (its offset is bound to the bridge).
            offsetMoved_ = connect(rowListBridge_, &RowListBridge::contentYChanged, this,
                                   &ViewerScreenState::holdLandedRow, Qt::QueuedConnection);
        });
    }
    // Clears the previous target, its connections and any running animation before taking the new
    // row.
    releaseScrollTarget();
    animatedRow_ = row;
    // A row move or a change in content height re-aims the end or re-holds the row.
    rowMoved_ = connect(row, &QQuickItem::yChanged, this, &ViewerScreenState::followScrollTarget);
    extentChanged_ = connect(rowListBridge_, &RowListBridge::contentHeightChanged, this,
                             &ViewerScreenState::followScrollTarget);
    animation_->setStartValue(rowListBridge_->measure().contentY);
    animation_->setEndValue(topOffsetOf(row));
    animation_->start();
}

void ViewerScreenState::scrollToIndex(int index) {
    // A new generation cancels any pending jump chain and jumpToTop follow-up.
    const int generation = ++scrollGeneration_;
    releaseScrollTarget();
    // An index out of range or a missing bridge scrolls nowhere, but still cancels the earlier
    // scroll.
    if (index < 0 || index >= model_->count() || !rowListBridge_)
        return;
    if (QQuickItem* row = builtRow(index)) {
        animateTo(row);
        return;
    }
    // The first jump uses the estimate; later ones position exactly.
    jumpStep(generation, index, kJumpTries, true);
}

bool ViewerScreenState::scrollToKey(const QString& key) {
    const int index = model_->indexOfKey(key);
    if (index < 0)
        return false;
    scrollToIndex(index);
    return true;
}

void ViewerScreenState::jumpStep(int generation, int index, int triesLeft, bool estimated) {
    // A newer scroll, a closed screen or a list without the row ends the chain.
    if (triesLeft <= 0 || generation != scrollGeneration_ || !rowListBridge_ ||
        index >= model_->count())
        return;
    // Once the row exists, the chain hands over to the animation.
    if (QQuickItem* row = builtRow(index)) {
        animateTo(row);
        return;
    }
    if (estimated) {
        // The estimate makes the list build the rows around the place, without laying out the
        // rows before it.
        const RowListBridge::Measure list = rowListBridge_->measure();
        const double extent =
            std::max(0.0, list.contentHeight + list.topMargin + list.bottomMargin - list.height);
        const double offset = std::clamp(index * kEstimatedRowHeight, 0.0, extent);
        rowListBridge_->moveTo(list.top() + offset);
    } else {
        // The estimate missed (rows are not about 145 tall): put the list exactly on the row.
        rowListBridge_->positionAtIndex(index);
    }
    // The timer is tied to this object, so it does nothing after the state ends; each step uses
    // one try, ending after 50.
    QTimer::singleShot(kJumpPauseMs, this, [this, generation, index, triesLeft] {
        jumpStep(generation, index, triesLeft - 1, false);
    });
}

void ViewerScreenState::jumpToTop() {
    const int generation = ++scrollGeneration_;
    releaseScrollTarget();
    if (!rowListBridge_)
        return;
    // Offset 0: the first row below the list's top padding. Rows put in by a mode switch settle
    // their heights in the next frame, which moves the list's origin: go there once more then,
    // unless another scroll came first.
    auto toTop = [this] {
        // Positions at the beginning, then sets the offset to the list's top so its padding stays
        // visible.
        rowListBridge_->positionAtBeginning();
        rowListBridge_->moveTo(rowListBridge_->measure().top());
    };
    toTop();
    // The generation captured here skips the second move if another scroll began in the meantime.
    afterNextFrame([this, generation, toTop] {
        if (generation == scrollGeneration_ && rowListBridge_)
            toTop();
    });
}

// ---- row actions ----

void ViewerScreenState::toggleExplanation(const QString& nodeId) {
    // remove returns false when the id was absent, which makes this a toggle; only that node's
    // expanded role is refreshed.
    if (!expandedExplanations_.remove(nodeId))
        expandedExplanations_.insert(nodeId);
    model_->refreshNode(nodeId, {ViewerRowModel::ExplanationExpandedRole});
}

bool ViewerScreenState::isExplanationExpanded(const QString& nodeId) const {
    return expandedExplanations_.contains(nodeId);
}

void ViewerScreenState::handleLinkTap(const QString& url) {
    const std::optional<QString> id = rich_text::linkTargetRegulationId(url);
    // Only the link's id parameter is used; without an id or a handler the tap does nothing.
    if (!id || !deps_.navigateToTargetRegulation)
        return;
    deps_.navigateToTargetRegulation(*id, std::nullopt);
}

void ViewerScreenState::amendmentTapped(const QString& nodeId, const QString& list, int index) {
    if (!deps_.showAmendmentDialog)
        return;
    // Uses the first row whose node has the id, scanning the rows in order.
    for (const ViewerRowItem& row : model_->rows()) {
        const LawNode* node = row.node();
        if (!node || node->id != nodeId)
            continue;
        const QList<LinkedAmendment>* amendments =
            list == u"continuation"
                ? (node->continuationAmendments ? &*node->continuationAmendments : nullptr)
                : &node->linkedAmendments.list();
        // An index outside the list is ignored.
        if (amendments && index >= 0 && index < amendments->size())
            deps_.showAmendmentDialog(amendments->at(index));
        return;
    }
}

// ---- the view ----

void ViewerScreenState::adoptBy(QObject* page) {
    if (!page)
        return;
    // The page becomes the parent even when the state is already attached.
    setParent(page);
    if (attached_)
        return;
    // The services handed to the page's engine; without them the state stays inert.
    const ScreenServices* services = ScreenServices::of(page);
    if (!services)
        return;
    // The style before attaching, to see whether the real settings change it.
    const QString family = fontFamily();
    const double size = fontSize();
    attach(ViewerScreenDependencies::of(*services));
    // The rows were built in the default style, with nothing bookmarked or noted.
    if (fontFamily() != family || fontSize() != size)
        onSettingsChanged();
    // Rows were built against the empty marks, so their bookmark and note roles are reloaded.
    if (deps_.marks)
        model_->refreshAll({ViewerRowModel::BookmarkedRole, ViewerRowModel::HasNoteRole});
}

void ViewerScreenState::pageRemoved() {
    // The page owns the state: both end once the stack has let the page go.
    if (madeAhead_ && parent())
        parent()->deleteLater();
}

void ViewerScreenState::afterNextFrame(std::function<void()> action) {
    QQuickWindow* window = rowList_ ? rowList_->window() : nullptr;
    // Without a window there will be no frame, so the action runs at once.
    if (!window) {
        action();
        return;
    }
    // Runs once on the next swapped frame; update() makes sure a frame is drawn.
    connect(window, &QQuickWindow::frameSwapped, this, std::move(action), Qt::SingleShotConnection);
    window->update();
}

void ViewerScreenState::attachView(QQuickItem* rowList, RowListBridge* bridge) {
    rowList_ = rowList;
    rowListBridge_ = bridge;
    // The bridge is kept even without a row list; after the first frame nothing more is awaited.
    if (!rowList || firstFrameSeen_)
        return;
    awaitFirstFrame();
    // The list may get its window later, so the wait is tried again when the window changes.
    connect(rowList, &QQuickItem::windowChanged, this, &ViewerScreenState::awaitFirstFrame);
}

void ViewerScreenState::awaitFirstFrame() {
    // Waits only once, for a shown page whose list already has a window.
    if (!rowList_ || !shown_ || firstFrameAwaited_ || firstFrameSeen_ || !rowList_->window())
        return;
    firstFrameAwaited_ = true;
    afterNextFrame([this] { firstFrameDrawn(); });
}

void ViewerScreenState::madeAhead() {
    // Hidden until pushed(), which starts the first-frame wait.
    madeAhead_ = true;
    shown_ = false;
}

void ViewerScreenState::pushed() {
    if (shown_)
        return;
    shown_ = true;
    emit shownChanged();
    awaitFirstFrame();
}

void ViewerScreenState::firstFrameDrawn() {
    if (firstFrameSeen_)
        return;
    firstFrameSeen_ = true;

    // Opening entry: role, regulation id and title, plus source and focus when given.
    if (deps_.logActivity) {
        boost::json::object details;
        details["role"] = "viewer";
        details["regulationId"] = json_text::toJson(law().id);
        details["title"] = json_text::toJson(law().title);
        if (screen_.source())
            details["source"] = json_text::toJson(*screen_.source());
        if (screen_.focusedNodeId())
            details["focusedNodeId"] = json_text::toJson(*screen_.focusedNodeId());
        deps_.logActivity(QStringLiteral("VIEW_REGULATION"), std::move(details));
    }

    // Scrolls to the row keyed by the opening target; a key no row has scrolls nowhere.
    if (const auto& focus = screen_.focusedNodeId())
        scrollToKey(*focus);
}

bool ViewerScreenState::isBookmarked(const QString& nodeId) const {
    // Asks the marks in use, for this regulation and node.
    return marks_->isBookmarked(law().id, nodeId);
}

bool ViewerScreenState::hasNote(const QString& nodeId) const {
    return marks_->hasNote(law().id, nodeId);
}

QString ViewerScreenState::explanationHtml(const ViewerRowItem& row) const {
    // Only the general and per-article explanation rows have HTML; others get an empty text.
    if (row.type != ViewerRowType::explanationUmum &&
        row.type != ViewerRowType::explanationPasalItem)
        return QString();
    // The key is the row type's number, a colon and the row key, so rows of different types never
    // share an entry.
    const QString cacheKey = QString::number(int(row.type)) + u':' + row.key();
    auto it = explanationHtml_.constFind(cacheKey);
    if (it != explanationHtml_.constEnd())
        return *it;
    QString html;
    if (row.type == ViewerRowType::explanationUmum) {
        html = HtmlHelper::formatExplanationHtml(law().penjelasanUmum);
    } else if (const ExplanationEntry* entry = row.explanationEntry()) {
        // Text that already holds division markup is used as it is.
        html = entry->html().toString();
        // Text without a div is formatted as raw article explanation.
        if (!html.contains(u"<div"))
            html = HtmlHelper::formatRawExplanationPasal(html);
    }
    // Every result is cached, empty ones too, and reused for the rest of the state's life.
    explanationHtml_.insert(cacheKey, html);
    return html;
}
