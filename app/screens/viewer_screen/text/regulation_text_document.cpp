/*
 * Keeps a QML TextEdit's document in step with a set of inputs. Each setter stores its value and
 * emits its notify signal, and once QML has finished creating the object it also rebuilds. A
 * rebuild takes the parsed pieces from the piece cache, or parses them directly, and parses again
 * only after the HTML, the explanation flag or the cache has changed. It then lets the document
 * build fill the document and sets the text width. After every build, and after any later relayout
 * of the document, the inline boxes are read back into a list of maps together with the first
 * baseline, and overlaysChanged fires only when either of them differs.
 */
#include "screens/viewer_screen/text/regulation_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QVariantMap>

namespace {

// Box, and any kind not listed, falls through to "box".
QString kindName(rich_text::Overlay::Kind kind) {
    switch (kind) {
    case rich_text::Overlay::Kind::Formula:
        return QStringLiteral("formula");
    case rich_text::Overlay::Kind::Superscript:
        return QStringLiteral("superscript");
    case rich_text::Overlay::Kind::Subscript:
        return QStringLiteral("subscript");
    case rich_text::Overlay::Kind::Box:
        break;
    }
    return QStringLiteral("box");
}

} // namespace

RegulationTextDocument::RegulationTextDocument(QObject* parent)
    : QObject(parent) {}

RegulationTextDocument::~RegulationTextDocument() = default;

// QML assigns the properties before this call, so the object is built once here instead of once
// for each property set while it is being created.
void RegulationTextDocument::componentComplete() {
    complete_ = true;
    rebuild();
}

void RegulationTextDocument::rebuildWhenComplete() {
    if (complete_)
        rebuild();
}

// This is the shared body of the plain setters. An equal value returns early, with no signal and
// no rebuild. These setters leave the parsed pieces as they are, so a change of style or geometry
// lays the text out again without parsing it.
#define KAVORIND_SETTER(member, value, signal)                                                     \
    if (member == value)                                                                           \
        return;                                                                                    \
    member = value;                                                                                \
    emit signal();                                                                                 \
    rebuildWhenComplete();

void RegulationTextDocument::setTextDocument(QQuickTextDocument* document) {
    if (textDocument_ == document)
        return;
    if (layoutConnection_)
        disconnect(layoutConnection_);
    textDocument_ = document;
    emit textDocumentChanged();
    rebuildWhenComplete();
}

// The next rebuild takes the pieces again, from the new cache or, when the cache is null, by
// parsing them directly.
void RegulationTextDocument::setPieceCache(PieceCache* cache) {
    if (pieceCache_ == cache)
        return;
    pieceCache_ = cache;
    piecesStale_ = true;
    emit pieceCacheChanged();
    rebuildWhenComplete();
}

void RegulationTextDocument::setHtml(const QString& html) {
    if (html_ == html)
        return;
    html_ = html;
    piecesStale_ = true;
    emit markupChanged();
    rebuildWhenComplete();
}

void RegulationTextDocument::setPasalExplanation(bool on) {
    if (pasal_ == on)
        return;
    pasal_ = on;
    piecesStale_ = true;
    emit markupChanged();
    rebuildWhenComplete();
}

void RegulationTextDocument::setFontFamily(const QString& family) {
    KAVORIND_SETTER(options_.style.family, family, styleChanged)
}
void RegulationTextDocument::setFontSize(qreal size) {
    KAVORIND_SETTER(options_.style.pixelSize, size, styleChanged)
}
void RegulationTextDocument::setBold(bool on) {
    KAVORIND_SETTER(options_.style.bold, on, styleChanged)
}
void RegulationTextDocument::setItalic(bool on) {
    KAVORIND_SETTER(options_.style.italic, on, styleChanged)
}
void RegulationTextDocument::setAlignment(int alignment) {
    KAVORIND_SETTER(options_.alignment, Qt::Alignment(alignment), styleChanged)
}
void RegulationTextDocument::setWindowWidth(qreal width) {
    KAVORIND_SETTER(options_.windowWidth, width, geometryChanged)
}
void RegulationTextDocument::setParentLeftPadding(qreal padding) {
    KAVORIND_SETTER(options_.parentLeftPadding, padding, geometryChanged)
}
void RegulationTextDocument::setParentRightPadding(qreal padding) {
    KAVORIND_SETTER(options_.parentRightPadding, padding, geometryChanged)
}
void RegulationTextDocument::setWidth(qreal width) {
    KAVORIND_SETTER(options_.width, width, geometryChanged)
}
void RegulationTextDocument::setLinkColor(const QColor& color) {
    KAVORIND_SETTER(options_.linkColor, color, colorsChanged)
}
void RegulationTextDocument::setErrorColor(const QColor& color) {
    KAVORIND_SETTER(options_.errorColor, color, colorsChanged)
}

// Each map becomes one trailing box, and a missing key reads as 0. The old boxes are cleared
// first, so the boxes from earlier assignments never pile up.
void RegulationTextDocument::setTrailing(const QVariantList& trailing) {
    if (trailing_ == trailing)
        return;
    trailing_ = trailing;
    options_.trailing.clear();
    for (const QVariant& entry : trailing) {
        const QVariantMap box = entry.toMap();
        options_.trailing.push_back({box.value(QStringLiteral("id")).toInt(),
                                     box.value(QStringLiteral("width")).toDouble(),
                                     box.value(QStringLiteral("height")).toDouble(),
                                     box.value(QStringLiteral("gap")).toDouble()});
    }
    emit trailingChanged();
    rebuildWhenComplete();
}

#undef KAVORIND_SETTER

void RegulationTextDocument::rebuild() {
    QTextDocument* doc = textDocument_ ? textDocument_->textDocument() : nullptr;
    // Without a document, or with a width of zero or less, nothing is built. A later setWidth or
    // setTextDocument call then starts the build.
    if (!doc || options_.width <= 0)
        return;
    if (piecesStale_ || !pieces_) {
        pieces_ = pieceCache_ ? pieceCache_->pieces(html_, pasal_)
                              : std::make_shared<const rich_text::Pieces>(
                                    rich_text::parseHtmlToTextSpans(html_, {pasal_}));
        piecesStale_ = false;
    }
    // setTextWidth lays the document out again and can emit documentSizeChanged. building_ stops
    // the handler below from reading overlays in the middle of a build, and the single
    // updateOverlays call after the build covers that change.
    building_ = true;
    build_.build(*doc, *pieces_, options_);
    doc->setTextWidth(options_.width);
    building_ = false;
    ++builds_;
    // The handler is connected once. It then refreshes the overlays whenever the document is laid
    // out again outside a build.
    if (!layoutConnection_) {
        // A new layout of the document (another text width) moves the inline boxes.
        layoutConnection_ = connect(
            doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
                if (!building_)
                    updateOverlays();
            });
    }
    updateOverlays();
}

void RegulationTextDocument::updateOverlays() {
    QTextDocument* doc = textDocument_ ? textDocument_->textDocument() : nullptr;
    if (!doc)
        return;
    QVariantList list;
    const std::vector<rich_text::Overlay> overlays = build_.overlays(*doc);
    list.reserve(qsizetype(overlays.size()));
    for (const rich_text::Overlay& o : overlays) {
        QVariantMap map;
        map.insert(QStringLiteral("kind"), kindName(o.kind));
        map.insert(QStringLiteral("x"), o.rect.x());
        map.insert(QStringLiteral("y"), o.rect.y());
        map.insert(QStringLiteral("width"), o.rect.width());
        map.insert(QStringLiteral("height"), o.rect.height());
        map.insert(QStringLiteral("text"), o.text);
        map.insert(QStringLiteral("tex"), o.tex);
        map.insert(QStringLiteral("bold"), o.style.bold);
        map.insert(QStringLiteral("italic"), o.style.italic);
        map.insert(QStringLiteral("underline"), o.style.underline);
        map.insert(QStringLiteral("pixelSize"), o.pixelSize);
        map.insert(QStringLiteral("contentWidth"), o.contentWidth);
        map.insert(QStringLiteral("boxId"), o.boxId);
        list.append(map);
    }
    const qreal baseline = rich_text::firstBaseline(*doc);
    // Comparing against the last list stops QML bindings from being evaluated again when a
    // relayout left both the boxes and the baseline unchanged.
    if (list == overlays_ && baseline == firstBaseline_)
        return;
    overlays_ = list;
    firstBaseline_ = baseline;
    emit overlaysChanged();
}
