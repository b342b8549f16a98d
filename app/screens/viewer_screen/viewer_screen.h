#pragma once

#include "models/law.h"
#include "screens/viewer_screen/actions/cross_reference.h"
#include "screens/viewer_screen/actions/provision_actions.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"
#include "screens/viewer_screen/outline/outline_state.h"
#include "screens/viewer_screen/rows/row_list_bridge.h"
#include "screens/viewer_screen/rows/viewer_row_model.h"
#include "screens/viewer_screen/rows/viewer_rows.h"
#include "screens/viewer_screen/text/piece_cache.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QUrl>

#include <boost/json/object.hpp>

#include <functional>
#include <memory>
#include <optional>

class PageNavigation;
class QVariantAnimation;
class QQuickItem;
class ScreenServices;
class SettingsProvider;
class ViewerMarks;
class ViewerScreenState;

// The reading screen of one regulation that the caller has already loaded. Immutable once made.
class ViewerScreen {
public:
    // focusedNodeId: none = the whole document at the top; "closing_section" = the whole
    // document scrolled to the closing section; "explanation_header" = the explanation part;
    // any other text = node focus on that node. An empty text counts as none (a badge or link
    // with an empty target node opens the whole document). source ("bookmarks",
    // "annotations") only goes into the opening activity entry.
    explicit ViewerScreen(Law law, std::optional<QString> focusedNodeId = std::nullopt,
                          std::optional<QString> source = std::nullopt);

    const Law& law() const { return law_; }
    const std::optional<QString>& focusedNodeId() const { return focusedNodeId_; }
    const std::optional<QString>& source() const { return source_; }

    // Opens the viewer above the current screen through navigation: makes its state and pushes
    // the page, which gives the state the application's services of its engine. The state
    // belongs to the page and ends with it. nullptr when there is no page stack yet.
    static ViewerScreenState* open(PageNavigation& navigation, Law law,
                                   std::optional<QString> focusedNodeId = std::nullopt,
                                   std::optional<QString> source = std::nullopt);
    // The page, "screens/viewer_screen/ViewerScreen.qml" of the module; its one property is
    // "screenState".
    static QUrl pageUrl();
    // Loads what the first viewer of a run is slow to load: the reading font of the font setting
    // (fontName as SettingsProvider::fontName) at fontSize, in regular and bold, at once, and the
    // page with the types of its rows on the engine's loader thread. The engine keeps those types
    // while the returned component lives (keep it as long as a viewer may open). Shows nothing
    // and changes no state.
    static std::unique_ptr<QQmlComponent> warm(QQmlEngine* engine, const QString& fontName,
                                               double fontSize);

private:
    Law law_;
    std::optional<QString> focusedNodeId_;
    std::optional<QString> source_;
};

// What the state reaches outside the screen. Every member may be left empty: no settings means
// the default reader settings, no marks means nothing is bookmarked or noted, an empty function
// does nothing.
struct ViewerScreenDependencies {
    SettingsProvider* settings = nullptr;
    ViewerMarks* marks = nullptr;
    // The activity log (AuthProvider::logActivity, started without waiting).
    std::function<void(QString action, boost::json::object details)> logActivity;
    // Opens another regulation (cross-references): the id that a rendered link names.
    std::function<void(QString regulationId, std::optional<QString> nodeId)>
        navigateToTargetRegulation;
    // The dialog of an amendment badge.
    std::function<void(LinkedAmendment amendment)> showAmendmentDialog;
    // The outline's section views (VIEW_SECTION); empty logs nothing.
    OutlineState::ActivityLogger logSectionView;
    // The provision actions and the cross-references (used for the two functions above when
    // they are left empty).
    ViewerActionsDependencies actions;

    // The application's services: the settings, the marks, the activity log of AuthProvider,
    // the actions' services, and new viewers through the navigation.
    static ViewerScreenDependencies of(const ScreenServices& services);
};

// The screen's state, the object ViewerScreen.qml is a view of: the mode, the rows of the mode
// (as a list model), the open explanation boxes, scrolling to a row, and the parsed text of the
// rows (its piece cache).
class ViewerScreenState : public QObject, public ViewerRowContext {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ViewerScreen::open")
    Q_PROPERTY(ViewerRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString lawId READ lawId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString shortTitle READ shortTitle CONSTANT)
    // "" in the whole document, "explanation_header" in the explanation focus, else the id of
    // the focused node.
    Q_PROPERTY(QString focusNodeId READ focusNodeIdText NOTIFY modeChanged)
    // "document", "node" or "explanation".
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY styleChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY styleChanged)
    // The outline drawer's tree, filter and expansion, kept for the life of the screen.
    Q_PROPERTY(OutlineState* outline READ outline CONSTANT)
    // The action icons of the provisions and the cross-references.
    Q_PROPERTY(ProvisionActions* actions READ actions CONSTANT)
    Q_PROPERTY(CrossReferences* references READ references CONSTANT)
    // The parsed pieces of the rows' texts, kept for the life of the screen.
    Q_PROPERTY(PieceCache* pieceCache READ pieceCache CONSTANT)
    // The page is on the stack (false while a page made ahead waits hidden).
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // The state of a page (ViewerScreen::open): inert until the page adopts it, which gives it
    // the application's services handed to the page's engine.
    explicit ViewerScreenState(ViewerScreen screen, QObject* parent = nullptr);
    // On the given dependencies (tests); a page that adopts it changes none of them.
    ViewerScreenState(ViewerScreen screen, ViewerScreenDependencies dependencies,
                      QObject* parent = nullptr);
    ~ViewerScreenState() override;

    const ViewerScreen& screen() const { return screen_; }
    const Law& law() const override { return screen_.law(); }
    QString lawId() const { return law().id; }
    QString title() const { return law().title; }
    QString shortTitle() const { return law().shortTitle; }
    const std::optional<QString>& focusNodeId() const { return focusNodeId_; }
    QString focusNodeIdText() const { return focusNodeId_.value_or(QString()); }
    QString mode() const;
    ViewerRowModel* rows() const { return model_; }
    OutlineState* outline() const { return outline_; }
    ProvisionActions* actions() const { return actions_; }
    CrossReferences* references() const { return references_; }
    PieceCache* pieceCache() const { return pieceCache_; }

    // The reading style: the family for the font setting and its size.
    QString fontFamily() const;
    double fontSize() const override;

    // The rows of the current mode, from the regulation and the font size.
    QList<ViewerRowItem> buildFlatItems() const;

    // ---- mode switches (each rebuilds the rows of the new mode in one step) ----
    // Sets the mode and rebuilds the rows; nothing else.
    void switchMode(std::optional<QString> focusNodeId);
    // The banner's "Tampilkan Semua": the whole document, the list keeps its offset.
    Q_INVOKABLE void showWholeDocument();
    // "Awal Dokumen (Tampilkan Semua)": the whole document, scrolled to its first row.
    Q_INVOKABLE void goToDocumentStart();
    // "PENUTUP": the whole document, scrolled to the closing section after the next frame.
    Q_INVOKABLE void goToClosingSection();
    // An outline entry: node focus on the node, the list at its top.
    Q_INVOKABLE void focusNode(const QString& nodeId);
    // "PENJELASAN": the explanation focus, the list at its top.
    Q_INVOKABLE void showExplanation();

    // ---- scrolling ----
    // Brings the row at index to the top of the list: at once with a 500 ms ease-in-out
    // animation when the row is built, else by jumps to the estimated offset (145 per row)
    // every 30 ms until it is built, then exactly onto it; at most 50 steps. Returns at once.
    Q_INVOKABLE void scrollToIndex(int index);
    // The same for the first row with the key; false when no row has it.
    Q_INVOKABLE bool scrollToKey(const QString& key);
    // Jumps to the top of the list without animation.
    Q_INVOKABLE void jumpToTop();

    // ---- row actions ----
    // Opens or closes the node's "Penjelasan" box; kept across mode switches.
    Q_INVOKABLE void toggleExplanation(const QString& nodeId);
    Q_INVOKABLE bool isExplanationExpanded(const QString& nodeId) const override;
    const QSet<QString>& expandedExplanations() const { return expandedExplanations_; }
    // A tap on a link of rendered text: opens the regulation that the link's "id" parameter
    // names (nothing else), without waiting.
    Q_INVOKABLE void handleLinkTap(const QString& url);
    // A tap on an amendment badge: list "linked" (LawNode::linkedAmendments) or "continuation".
    Q_INVOKABLE void amendmentTapped(const QString& nodeId, const QString& list, int index);

    // ---- the view ----
    // Called by the page with its row list (a ListView over rows()) and the bridge through which
    // the scrolling measures and moves it; the opening activity entry and the initial scroll
    // follow the first frame of its window.
    Q_INVOKABLE void attachView(QQuickItem* rowList, RowListBridge* bridge);
    // Makes the page the state's owner: the state ends with the page. A state made without
    // dependencies takes the application's services handed to the page's engine.
    Q_INVOKABLE void adoptBy(QObject* page);
    // The page is made ahead and waits hidden (PreparedViewerPage): its opening (the activity
    // entry, the scroll to the row it opens at) waits for pushed(), and its removal from the
    // stack ends it (the stack ends only the pages it made itself).
    void madeAhead();
    void pushed();
    bool shown() const { return shown_; }
    // The page left the stack.
    Q_INVOKABLE void pageRemoved();
    // The first frame is on screen: writes "VIEW_REGULATION" and scrolls to the row the screen
    // was opened at. Runs once.
    void firstFrameDrawn();

    // ViewerRowContext
    bool isBookmarked(const QString& nodeId) const override;
    bool hasNote(const QString& nodeId) const override;
    QString explanationHtml(const ViewerRowItem& row) const override;

signals:
    void modeChanged();
    void styleChanged();
    void shownChanged();

private:
    // The parts that QML reads (rows, outline, actions, cross-references, piece cache) and the
    // mode the screen opens in.
    void makeParts();
    // Takes the dependencies and gives the parts theirs (once).
    void attach(ViewerScreenDependencies dependencies);
    void rebuildRows();
    void onSettingsChanged();
    // The reading family and size the rows were last built in.
    std::pair<QString, double> builtStyle_;
    void afterNextFrame(std::function<void()> action);
    // Scrolling.
    QQuickItem* builtRow(int index) const;
    void animateTo(QQuickItem* row);
    // The offset that puts the row at the top, within what the list can scroll to.
    double topOffsetOf(QQuickItem* row) const;
    void followScrollTarget();
    // The list's offset moved while a landed row is held.
    void holdLandedRow();
    // Ends the animation and lets its row go.
    void releaseScrollTarget();
    void jumpStep(int generation, int index, int triesLeft, bool estimated);

    ViewerScreen screen_;
    ViewerScreenDependencies deps_;
    bool attached_ = false;
    ViewerMarks* marks_ = nullptr;
    std::unique_ptr<ViewerMarks> ownMarks_;
    // What the provision actions and their dialogs share; filled in by attach.
    std::shared_ptr<ViewerActionContext> actionContext_;
    ViewerRowModel* model_ = nullptr;
    OutlineState* outline_ = nullptr;
    ProvisionActions* actions_ = nullptr;
    CrossReferences* references_ = nullptr;
    PieceCache* pieceCache_ = nullptr;
    std::optional<QString> focusNodeId_;
    QSet<QString> expandedExplanations_;
    bool firstFrameSeen_ = false;
    bool madeAhead_ = false;
    bool shown_ = true;
    bool firstFrameAwaited_ = false;
    // Waits for the first frame that shows the list (once).
    void awaitFirstFrame();
    QPointer<QQuickItem> rowList_;
    QPointer<RowListBridge> rowListBridge_;
    QVariantAnimation* animation_ = nullptr;
    // The row the animation heads for: rows above it may still settle their heights while it
    // runs, so the end follows the row; once it has landed it is held at the top until the
    // reader moves the list or another scroll begins.
    QPointer<QQuickItem> animatedRow_;
    QMetaObject::Connection rowMoved_;
    QMetaObject::Connection extentChanged_;
    QMetaObject::Connection offsetMoved_;
    // Where the landed row was last held.
    double heldOffset_ = 0;
    int scrollGeneration_ = 0;
    mutable QHash<QString, QString> explanationHtml_;
};
