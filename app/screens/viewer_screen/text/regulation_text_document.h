#pragma once

#include "regulation_text/rich_text_document.h"
#include "screens/viewer_screen/text/piece_cache.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QVariantList>

#include <memory>

// Fills a read-only TextEdit with one paragraph of regulation text: the HTML is parsed by the
// viewer's renderer (through the screen's piece cache when one is given), drawn into the
// TextEdit's document, and the inline boxes are reported in `overlays` for the caller to lay its
// items over:
//
//     TextEdit { id: edit; readOnly: true; wrapMode: TextEdit.Wrap; width: ... }
//     RegulationTextDocument {
//         textDocument: edit.textDocument; width: edit.width; html: model.nodeContent
//         pieceCache: page.screenState.pieceCache; fontFamily: ...; fontSize: ...; windowWidth: ...
//     }
//
// Each overlay is a map: kind ("formula", "superscript", "subscript", "box"), x, y, width,
// height, text, tex, bold, italic, underline, pixelSize, boxId.
class RegulationTextDocument : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY
                   textDocumentChanged)
    Q_PROPERTY(PieceCache* pieceCache READ pieceCache WRITE setPieceCache NOTIFY pieceCacheChanged)
    // The markup and how it is read.
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY markupChanged)
    Q_PROPERTY(
        bool pasalExplanation READ pasalExplanation WRITE setPasalExplanation NOTIFY markupChanged)
    // The text style.
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY styleChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY styleChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY styleChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY styleChanged)
    // Qt.AlignJustify (default), Qt.AlignHCenter or Qt.AlignLeft.
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY styleChanged)
    // The widths the layout depends on.
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal parentLeftPadding READ parentLeftPadding WRITE setParentLeftPadding NOTIFY
                   geometryChanged)
    Q_PROPERTY(qreal parentRightPadding READ parentRightPadding WRITE setParentRightPadding NOTIFY
                   geometryChanged)
    // The paragraph's width (the TextEdit's width).
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor NOTIFY colorsChanged)
    // Inline boxes after the text: maps with id, width, height and gap (as the row model's
    // trailing lists give them).
    Q_PROPERTY(QVariantList trailing READ trailing WRITE setTrailing NOTIFY trailingChanged)
    Q_PROPERTY(QVariantList overlays READ overlays NOTIFY overlaysChanged)
    // The baseline of the first line of text, from the document's top (0 without text), so that a
    // label beside the paragraph can stand on the same line.
    Q_PROPERTY(qreal firstBaseline READ firstBaseline NOTIFY overlaysChanged)
public:
    explicit RegulationTextDocument(QObject* parent = nullptr);
    ~RegulationTextDocument() override;

    QQuickTextDocument* textDocument() const { return textDocument_; }
    void setTextDocument(QQuickTextDocument* document);
    PieceCache* pieceCache() const { return pieceCache_; }
    void setPieceCache(PieceCache* cache);
    QString html() const { return html_; }
    void setHtml(const QString& html);
    bool pasalExplanation() const { return pasal_; }
    void setPasalExplanation(bool on);
    QString fontFamily() const { return options_.style.family; }
    void setFontFamily(const QString& family);
    qreal fontSize() const { return options_.style.pixelSize; }
    void setFontSize(qreal size);
    bool bold() const { return options_.style.bold; }
    void setBold(bool on);
    bool italic() const { return options_.style.italic; }
    void setItalic(bool on);
    int alignment() const { return int(options_.alignment); }
    void setAlignment(int alignment);
    qreal windowWidth() const { return options_.windowWidth; }
    void setWindowWidth(qreal width);
    qreal parentLeftPadding() const { return options_.parentLeftPadding; }
    void setParentLeftPadding(qreal padding);
    qreal parentRightPadding() const { return options_.parentRightPadding; }
    void setParentRightPadding(qreal padding);
    qreal width() const { return options_.width; }
    void setWidth(qreal width);
    QColor linkColor() const { return options_.linkColor; }
    void setLinkColor(const QColor& color);
    QColor errorColor() const { return options_.errorColor; }
    void setErrorColor(const QColor& color);
    QVariantList trailing() const { return trailing_; }
    void setTrailing(const QVariantList& trailing);
    QVariantList overlays() const { return overlays_; }
    qreal firstBaseline() const { return firstBaseline_; }

    void classBegin() override {}
    void componentComplete() override;

    // How many times the document was built (for tests).
    int buildCount() const { return builds_; }

signals:
    void textDocumentChanged();
    void pieceCacheChanged();
    void markupChanged();
    void styleChanged();
    void geometryChanged();
    void colorsChanged();
    void trailingChanged();
    void overlaysChanged();

private:
    // After a change of an input: rebuilds, once the component is complete.
    void rebuildWhenComplete();
    void rebuild();
    void updateOverlays();

    QPointer<QQuickTextDocument> textDocument_;
    QPointer<PieceCache> pieceCache_;
    QString html_;
    bool pasal_ = false;
    rich_text::LayoutOptions options_;
    QVariantList trailing_;
    QVariantList overlays_;
    qreal firstBaseline_ = 0;
    rich_text::DocumentBuild build_;
    std::shared_ptr<const rich_text::Pieces> pieces_;
    QMetaObject::Connection layoutConnection_;
    bool complete_ = false;
    bool building_ = false;
    bool piecesStale_ = true;
    int builds_ = 0;
};
