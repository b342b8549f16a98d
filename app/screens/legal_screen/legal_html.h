#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The legal texts' own small HTML renderer: a block scanner (headings, paragraphs, lists and list
// items, loose text) over inline runs (bold, italic, underline, code, links). It knows only this
// subset; anything else is shown as text or dropped, never interpreted. Pure functions, no state.
namespace legal_html {

// One styled piece of text. A run under a link is underlined and drawn in the link colour.
struct InlineRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool code = false;
    QString link; // empty: no link
    bool operator==(const InlineRun&) const = default;
};

enum class BlockKind {
    Notice,    // "Tidak ada konten." in grey (the content was empty)
    Heading,   // plain heading text, bold, sized by level
    ListItem,  // a marker column, then inline runs
    Paragraph, // inline runs
    PlainText, // the whole content as one plain text (nothing else could be shown)
};

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    QString text;          // Notice, Heading and PlainText
    int level = 0;         // Heading: 1 to 6
    qreal fontSize = 13;   // Notice, Heading and PlainText
    QString marker;        // ListItem: "•" or "1."
    int markerWidth = 0;   // ListItem: 16 for "•", 22 for numbers
    QList<InlineRun> runs; // ListItem and Paragraph
};

// The blocks of one article's content, top to bottom.
QList<Block> buildHtmlContent(const QString& html);

// The inline runs of a block's body.
QList<InlineRun> parseInlineSpans(const QString& text);

struct Colours {
    QColor text;
    QColor link;
    QColor codeBackground;
};

// The colours of the current theme's brightness.
struct Palette {
    QColor body;
    QColor heading;
    QColor link;
    QColor codeBackground;
    QColor notice;
};
Palette paletteFor(bool dark);

// The runs as rich text for a read-only text item: every text and link escaped, line breaks
// kept, each run in its own style. Nothing of the source markup passes through.
QString richText(const QList<InlineRun>& runs, const Colours& colours);

} // namespace legal_html
