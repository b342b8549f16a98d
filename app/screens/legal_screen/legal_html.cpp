/*
 * Turns an article's HTML into display blocks. buildHtmlContent splits the text into headings,
 * paragraphs and list rows with a regex scan. parseInlineSpans splits each body into runs carrying
 * bold, italic, underline, code and link flags. richText renders runs back as styled spans for a
 * rich-text view, and paletteFor gives the colours for light or dark. Within runs, tags that are
 * not understood are dropped and their text is kept.
 */
#include "screens/legal_screen/legal_html.h"

#include "utils/ecma_regex.h"
#include "utils/html_helper.h"

namespace legal_html {

namespace {

// A null text marks a group that took no part in the match, unlike a group that matched empty.
// buildHtmlContent relies on this to fall back from a tag body to loose text.
QString capturedOrNull(const QRegularExpressionMatch& m, int group) {
    return m.capturedStart(group) < 0 ? QString() : m.captured(group);
}

QList<InlineRun> runsOf(const QString& body) {
    return parseInlineSpans(body);
}

// Marker and width travel with the row; the callers use 22 for numbered markers and 16 for
// bullets.
Block listRow(const QString& item, const QString& marker, int markerWidth) {
    Block b;
    b.kind = BlockKind::ListItem;
    b.marker = marker;
    b.markerWidth = markerWidth;
    b.runs = runsOf(item);
    return b;
}

// Items whose trimmed text is empty are skipped without taking a number. An ordered list of a,
// blank and b gives "1." a and "2." b.
void appendList(QList<Block>& out, const QString& body, bool ordered) {
    static const EcmaRegex item(u"<li[^>]*>(.*?)</li>", EcmaRegex::IgnoreCase | EcmaRegex::DotAll);
    int number = 0;
    for (const QRegularExpressionMatch& m : item.matchAll(body)) {
        const QString text = ecmaTrim(m.captured(1));
        if (text.isEmpty())
            continue;
        ++number;
        if (ordered)
            out << listRow(text, QString::number(number) + QLatin1Char('.'), 22);
        else
            out << listRow(text, QStringLiteral("•"), 16);
    }
}

// h1 gives 17, h2 gives 15.5, and h3 to h6 give 14.
qreal headingSize(int level) {
    if (level == 1)
        return 17;
    if (level == 2)
        return 15.5;
    return 14;
}

} // namespace

// Empty input yields a single notice block; any other input goes through the steps below in order.
QList<Block> buildHtmlContent(const QString& html) {
    if (html.isEmpty()) {
        Block notice;
        notice.kind = BlockKind::Notice;
        notice.text = QStringLiteral("Tidak ada konten.");
        return {notice};
    }

    // Line breaks become newlines before the block scan, so they survive as run text, and richText
    // turns them back into <br/>.
    static const EcmaRegex lineBreak(u"<br\\s*/?>", EcmaRegex::IgnoreCase);
    QString prepared = lineBreak.replace(html, u"\n");
    // These three entities are replaced before scanning; every other entity is left for
    // HtmlHelper::decode in headings and runs.
    prepared.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    prepared.replace(QLatin1String("&quot;"), QLatin1String("\""));
    prepared.replace(QLatin1String("&apos;"), QLatin1String("'"));

    // A "<" where no alternative matches is skipped by the scan, so the rest of that tag is read
    // again as loose text.
    static const EcmaRegex blocks(
        u"<(h[1-6]|p|ul|ol|li|div|blockquote)[^>]*>(.*?)</\\1>|<hr\\s*/?>|([^<]+)",
        EcmaRegex::IgnoreCase | EcmaRegex::DotAll);
    // Strips every tag from a heading body, so a heading keeps only its text.
    static const EcmaRegex anyTag(u"<[^>]+>");

    QList<Block> out;
    for (const QRegularExpressionMatch& m : blocks.matchAll(prepared)) {
        // Group 1 is the tag name and group 2 its body; group 3, loose text, is used only when
        // there is no tag body. An <hr> has neither, so it trims to nothing and is skipped.
        const QString tag = capturedOrNull(m, 1).toLower();
        QString body = capturedOrNull(m, 2);
        if (body.isNull())
            body = capturedOrNull(m, 3);
        body = ecmaTrim(body);
        if (body.isEmpty())
            continue;
        // The pattern admits no other two-letter h tag here than h1 to h6, and the digit gives the
        // level.
        if (tag.size() == 2 && tag[0] == QLatin1Char('h')) {
            Block b;
            b.kind = BlockKind::Heading;
            b.level = tag[1].digitValue();
            b.fontSize = headingSize(b.level);
            b.text = HtmlHelper::decode(anyTag.replace(body, u""));
            out << b;
        } else if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
            appendList(out, body, tag == QLatin1String("ol"));
        } else if (tag == QLatin1String("li")) {
            // An item outside any list is shown as a bullet row.
            out << listRow(body, QStringLiteral("•"), 16);
        } else {
            // p, div, blockquote and loose text all become paragraphs of runs.
            Block b;
            b.kind = BlockKind::Paragraph;
            b.runs = runsOf(body);
            out << b;
        }
    }
    // When every match trimmed to nothing, the whole input is decoded into one plain-text block,
    // so non-empty input never yields an empty list.
    if (out.isEmpty()) {
        Block plain;
        plain.kind = BlockKind::PlainText;
        plain.text = HtmlHelper::decode(html);
        out << plain;
    }
    return out;
}

// Formatting is a set of flags, not a stack: a closing tag clears its flag even after repeated
// openings. Tags are compared lowercased and must match exactly, so any opening tag with
// attributes other than one starting with <a changes nothing.
QList<InlineRun> parseInlineSpans(const QString& text) {
    static const EcmaRegex tokens(u"(<[^>]+>|[^<]+)");
    static const EcmaRegex href(u"href=[\"']([^\"']*)[\"']");

    QList<InlineRun> out;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool code = false;
    QString link;
    for (const QRegularExpressionMatch& m : tokens.matchAll(text)) {
        const QString token = m.captured(1);
        if (token.startsWith(QLatin1Char('<'))) {
            const QString tag = token.toLower();
            if (tag == QLatin1String("<b>") || tag == QLatin1String("<strong>"))
                bold = true;
            else if (tag == QLatin1String("</b>") || tag == QLatin1String("</strong>"))
                bold = false;
            else if (tag == QLatin1String("<i>") || tag == QLatin1String("<em>"))
                italic = true;
            else if (tag == QLatin1String("</i>") || tag == QLatin1String("</em>"))
                italic = false;
            else if (tag == QLatin1String("<u>"))
                underline = true;
            else if (tag == QLatin1String("</u>"))
                underline = false;
            else if (tag == QLatin1String("<code>"))
                code = true;
            else if (tag == QLatin1String("</code>"))
                code = false;
            else if (tag == QLatin1String("</a>"))
                link.clear();
            else if (tag.startsWith(QLatin1String("<a"))) {
                // The value as written in the tag (addresses are case-sensitive).
                const QRegularExpressionMatch h = href.match(token);
                // An <a> without an href keeps whatever link was already open.
                if (h.hasMatch())
                    link = h.captured(1);
            }
            continue;
        }
        // Each text token becomes one run carrying the flags in force at that point.
        InlineRun run;
        run.text = HtmlHelper::decode(token);
        run.bold = bold;
        run.italic = italic;
        run.code = code;
        run.link = link;
        // A linked run is always underlined.
        run.underline = underline || !link.isEmpty();
        out << run;
    }
    return out;
}

// Five colours in the order of Palette's fields, one set for dark and one for light.
Palette paletteFor(bool dark) {
    if (dark)
        return {QColor(0xFFE0E0E0), QColor(0xFFB39DDB), QColor(0xFF90CAF9), QColor(0xFF424242),
                QColor(0xFF9E9E9E)};
    return {QColor(0xFF212121), QColor(0xFF512DA8), QColor(0xFF1565C0), QColor(0xFFEEEEEE),
            QColor(0xFF757575)};
}

// Each run becomes its own span with a full inline style. The text is escaped before newlines turn
// into <br/>, so those breaks are the only markup that comes from the text.
QString richText(const QList<InlineRun>& runs, const Colours& colours) {
    QString out;
    for (const InlineRun& run : runs) {
        const bool linked = !run.link.isEmpty();
        QString style = QStringLiteral("color:%1;")
                            .arg((linked ? colours.link : colours.text).name(QColor::HexRgb));
        if (run.bold)
            style += QLatin1String("font-weight:bold;");
        if (run.italic)
            style += QLatin1String("font-style:italic;");
        // Decoration is written for every run, with none written explicitly.
        style += run.underline ? QLatin1String("text-decoration:underline;")
                               : QLatin1String("text-decoration:none;");
        if (run.code)
            style += QStringLiteral("font-family:monospace;background-color:%1;")
                         .arg(colours.codeBackground.name(QColor::HexRgb));
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        const QString span = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
        // A linked run wraps its span in an anchor carrying the escaped address and the same
        // style.
        if (linked)
            out += QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>")
                       .arg(run.link.toHtmlEscaped(), style, span);
        else
            out += span;
    }
    return out;
}

} // namespace legal_html
