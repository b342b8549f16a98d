#include "regulation_text/rich_text_renderer.h"

#include "utils/ecma_regex.h"
#include "utils/html_helper.h"
#include "utils/math_converter.h"

#include <QStringView>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace rich_text {

Piece Piece::run(QString text, RunStyle style, QString linkTarget) {
    Piece p;
    p.kind = Kind::Run;
    p.text = std::move(text);
    p.style = style;
    p.linkTarget = std::move(linkTarget);
    return p;
}

Piece Piece::lineBreak() {
    Piece p;
    p.kind = Kind::Run;
    p.text = QStringLiteral("\n");
    p.styled = false;
    return p;
}

namespace {

bool containsAny(const QString& text, std::initializer_list<QStringView> needles) {
    for (QStringView n : needles)
        if (text.contains(n))
            return true;
    return false;
}

// A number as "[\d.]+" captures it, read as a decimal: digits with at most one point and at
// least one digit ("2", "2.0", "1.", ".5"); anything else does not parse.
std::optional<double> parseDecimal(const QString& text) {
    int points = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == u'.')
            ++points;
        else if (c.unicode() >= u'0' && c.unicode() <= u'9')
            ++digits;
        else
            return std::nullopt;
    }
    if (points > 1 || digits == 0)
        return std::nullopt;
    bool ok = false;
    QString normalised = text;
    if (normalised.endsWith(u'.'))
        normalised.chop(1);
    if (normalised.startsWith(u'.'))
        normalised.prepend(u'0');
    const double value = normalised.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const EcmaRegex& marginLeftPattern() {
    static const EcmaRegex re(u"margin-left:\\s*([\\d.]+)(em|px|pt)?", EcmaRegex::IgnoreCase);
    return re;
}

const EcmaRegex& paddingLeftPattern() {
    static const EcmaRegex re(u"padding-left:\\s*([\\d.]+)(em|px|pt)?", EcmaRegex::IgnoreCase);
    return re;
}

// A leading list marker: "(a)", "(12)", "a.", "12.", a bullet or a dash, white space, the rest
// (line breaks included).
const EcmaRegex& leadingMarkerPattern() {
    static const EcmaRegex re(u"^(\\([a-zA-Z0-9]+\\)|[a-zA-Z0-9]+\\.|\u2022|-)\\s+(.*)",
                              EcmaRegex::DotAll);
    return re;
}

const EcmaRegex& hrefPattern() {
    static const EcmaRegex re(u"href=[\"']([^\"']*)");
    return re;
}

// Splits off a leading marker of at most eight characters (trimmed) from the first piece when it
// is a text run: the marker becomes a bold run in that run's style, the run keeps the rest.
Pieces takeLeadingMarker(Pieces& content) {
    if (content.empty() || content.front().kind != Piece::Kind::Run)
        return {};
    Piece& first = content.front();
    const QRegularExpressionMatch m = leadingMarkerPattern().match(first.text);
    if (!m.hasMatch() || ecmaTrim(m.captured(1)).size() > 8)
        return {};
    RunStyle style = first.styled ? first.style : RunStyle{};
    style.bold = true;
    Pieces marker{Piece::run(m.captured(1), style)};
    first.text = m.captured(2);
    return marker;
}

QString listMarker(const QString& kind, int counter) {
    if (kind == u"a" || kind == u"1")
        return HtmlHelper::counterMarker(counter, kind == u"a");
    return QStringLiteral("\u2022");
}

class Parser {
public:
    Parser(const QString& html, const ParseOptions& options)
        : source_(HtmlHelper::decode(html))
        , options_(options) {
        cut();
    }

    Pieces run() { return parseTokens({}, false, false); }

private:
    // Left to right: a tag runs from a "<" that a letter, "/" or "!" follows to the next ">";
    // any other "<" is text ("&lt;= 10%"), and one that opens a tag that never closes is
    // dropped.
    static bool startsTag(QStringView s, qsizetype i) {
        if (i + 1 >= s.size())
            return false;
        const char16_t next = s[i + 1].unicode();
        return (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == u'/' ||
               next == u'!';
    }

    void cut() {
        const QStringView s(source_);
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n) {
            if (s[i] == u'<' && startsTag(s, i)) {
                const qsizetype close = s.indexOf(u'>', i + 1);
                if (close < 0) {
                    ++i;
                    continue;
                }
                chunks_.push_back({s.mid(i, close - i + 1), true});
                i = close + 1;
            } else {
                qsizetype next = s.indexOf(u'<', i + 1);
                while (next >= 0 && !startsTag(s, next))
                    next = s.indexOf(u'<', next + 1);
                if (next < 0)
                    next = n;
                chunks_.push_back({s.mid(i, next - i), false});
                i = next;
            }
        }
    }

    bool atEnd() const { return cursor_ >= qsizetype(chunks_.size()); }

    // What the inline tags of one level (or one item) have switched on so far.
    struct Inline {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool superscript = false;
        bool subscript = false;
        bool inLink = false;
        QString linkTarget;
        bool rowOpen = false;  // a table row has started
        bool cellOpen = false; // a cell of the current row has started

        RunStyle style() const { return {bold || inLink, italic, underline || inLink, inLink}; }
    };

    // Whether the tag (in lower case) opens an element of the name.
    static bool opens(QStringView lower, QStringView name) {
        if (!lower.startsWith(u'<') || !lower.mid(1).startsWith(name))
            return false;
        const QChar next = lower.size() > name.size() + 1 ? lower[name.size() + 1] : QChar();
        return next == u'>' || next == u'/' || next.isSpace();
    }

    // Text at a level or in an item: a link's text, a script, or text with formulas.
    static void appendText(Pieces& out, const QString& text, const Inline& in) {
        const RunStyle style = in.style();
        if (in.inLink && !in.linkTarget.isEmpty()) {
            out.push_back(Piece::run(text, style, in.linkTarget));
        } else if (in.superscript || in.subscript) {
            Piece p;
            p.kind = in.superscript ? Piece::Kind::Superscript : Piece::Kind::Subscript;
            p.text = text;
            p.style = style;
            out.push_back(std::move(p));
        } else {
            appendTextWithFormulas(out, text, style);
        }
    }

    // The tags that shape text within a paragraph: the styles, scripts, links, line breaks and
    // the rows and cells of a table (a row starts a new line, a cell is kept apart from the one
    // before by a blank). Bold and italic closed return to the level's own. False when the tag
    // is none of them.
    static bool inlineTag(const QString& tag, const QString& lower, Inline& in, bool levelBold,
                          bool levelItalic, Pieces& out) {
        if (lower == u"<b>" || lower == u"<strong>") {
            in.bold = true;
        } else if (lower == u"</b>" || lower == u"</strong>") {
            in.bold = levelBold;
        } else if (lower == u"<i>" || lower == u"<em>") {
            in.italic = true;
        } else if (lower == u"</i>" || lower == u"</em>") {
            in.italic = levelItalic;
        } else if (lower == u"<u>") {
            in.underline = true;
        } else if (lower == u"</u>") {
            in.underline = false;
        } else if (lower == u"<sup>") {
            in.superscript = true;
        } else if (lower == u"</sup>") {
            in.superscript = false;
        } else if (lower == u"<sub>") {
            in.subscript = true;
        } else if (lower == u"</sub>") {
            in.subscript = false;
        } else if (lower.startsWith(u"<a")) {
            const QRegularExpressionMatch m = hrefPattern().match(tag);
            if (m.hasMatch()) {
                in.linkTarget = m.captured(1);
                in.inLink = true;
            }
        } else if (lower == u"</a>") {
            in.inLink = false;
            in.linkTarget.clear();
        } else if (lower == u"<br>" || lower == u"<br />" || lower == u"<br/>") {
            out.push_back(Piece::lineBreak());
        } else if (opens(lower, u"table")) {
            in.rowOpen = false;
            in.cellOpen = false;
        } else if (opens(lower, u"tr")) {
            if (in.rowOpen)
                out.push_back(Piece::lineBreak());
            in.rowOpen = true;
            in.cellOpen = false;
        } else if (opens(lower, u"td") || opens(lower, u"th")) {
            if (in.cellOpen)
                out.push_back(Piece::run(QStringLiteral(" ")));
            in.cellOpen = true;
        } else {
            return false;
        }
        return true;
    }

    // One nesting level. closeTag is empty for the outermost level, else "</div>" or "</p>".
    Pieces parseTokens(QStringView closeTag, bool boldParent, bool italicParent) {
        Pieces out;
        Inline in;
        in.bold = boldParent;
        in.italic = italicParent;
        // Divisions and paragraphs deeper than maxBlockDepth are read as part of this level;
        // their close tags are counted off here instead of ending it.
        int flattened = 0;

        while (!atEnd()) {
            const auto [chunk, isTag] = chunks_[std::size_t(cursor_)];
            ++cursor_;
            if (!isTag) {
                appendText(out, HtmlHelper::decode(chunk.toString()), in);
                continue;
            }

            const QString tag = chunk.toString();
            const QString lower = tag.toLower();
            if (lower.startsWith(u"<ol")) {
                const bool alpha = containsAny(lower, {u"alpha", u"type='a'", u"type=\"a\""});
                kinds_.push_back(alpha ? QStringLiteral("a") : QStringLiteral("1"));
                counters_.push_back(1);
            } else if (lower == u"</ol>" || lower == u"</ul>") {
                if (!kinds_.empty()) {
                    kinds_.pop_back();
                    counters_.pop_back();
                }
            } else if (lower.startsWith(u"<ul")) {
                kinds_.push_back(QStringLiteral("disc"));
                counters_.push_back(1);
            } else if (lower.startsWith(u"<li") ||
                       (lower.startsWith(u"<div") &&
                        containsAny(lower, {u"li-sub-row", u"explanation-sub-row"}))) {
                out.push_back(itemBlock(lower, in.bold, in.italic));
            } else if (lower.startsWith(u"<div")) {
                if (depth_ >= maxBlockDepth)
                    ++flattened;
                else
                    divisionBlock(out, tag, lower, in.bold, in.italic);
            } else if (lower == u"</div>" || lower == u"</p>") {
                if (flattened > 0)
                    --flattened;
                else if (lower == closeTag)
                    return out;
            } else if (lower.startsWith(u"<p")) {
                if (depth_ >= maxBlockDepth)
                    ++flattened;
                else
                    out.push_back(paragraphBlock(lower, in.bold, in.italic));
            } else if (lower.startsWith(u"<span")) {
                if (containsAny(lower, {u"li-marker", u"li-sub-marker", u"sub-marker"}))
                    in.bold = true;
            } else if (lower == u"</span>") {
                in.bold = boldParent;
            } else {
                inlineTag(tag, lower, in, boldParent, italicParent, out);
            }
            // Anything else ("</li>" outside an item included) is ignored.
        }
        return out;
    }

    // Plain text with formulas between backquotes: parts at odd positions are formulas, empty
    // parts add nothing.
    static void appendTextWithFormulas(Pieces& out, const QString& text, RunStyle style) {
        if (!text.contains(u'`')) {
            out.push_back(Piece::run(text, style));
            return;
        }
        const QStringList parts = text.split(u'`');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& part = parts[i];
            if (part.isEmpty())
                continue;
            if (i % 2 == 0) {
                out.push_back(Piece::run(part, style));
            } else {
                Piece p;
                p.kind = Piece::Kind::Formula;
                p.text = part;
                p.tex = MathConverter::convertAsciiMathToTex(part);
                p.style = style;
                out.push_back(std::move(p));
            }
        }
    }

    // A list item ("<li") or a sub-row ("<div" with "li-sub-row" or "explanation-sub-row"). Its
    // text has the inline rendering of a paragraph's: styles, scripts, formulas, links, line
    // breaks and table cells.
    Piece itemBlock(const QString& lower, bool levelBold, bool levelItalic) {
        const bool isLi = lower.startsWith(u"<li");
        const std::size_t openLists = kinds_.size();

        double leftPadding = 0;
        if (isLi) {
            if (lower.contains(u"explanation-li-alpha"))
                leftPadding = 24;
            else
                leftPadding = openLists <= 1 ? 16 : 16.0 * double(openLists);
        } else if (lower.contains(u"explanation-sub-row")) {
            const QRegularExpressionMatch m = marginLeftPattern().match(lower);
            if (m.hasMatch()) {
                const double number = parseDecimal(m.captured(1)).value_or(2);
                const QString unit = m.captured(2);
                leftPadding = unit.isEmpty() || unit == u"em" ? number * 16 : number;
            } else {
                leftPadding = options_.isPasalExplanation ? 32 : 24;
            }
        } else {
            leftPadding = options_.isPasalExplanation ? 16 : 24;
        }

        QString computed;
        if (!kinds_.empty()) {
            computed = listMarker(kinds_.back(), counters_.back());
            ++counters_.back();
        } else if (lower.contains(u"explanation-li-alpha")) {
            computed = QStringLiteral("a.");
        } else if (isLi) {
            computed = QStringLiteral("1.");
        }

        Pieces marker;
        Pieces content;
        // The item's text is drawn as a paragraph's is; its marker part is plain bold text.
        Inline in;
        in.bold = levelBold;
        in.italic = levelItalic;
        bool markerPart = false;
        int depth = 1;
        const QStringView ownOpen = isLi ? QStringView(u"<li") : QStringView(u"<div");
        const QStringView ownClose = isLi ? QStringView(u"</li>") : QStringView(u"</div>");
        while (!atEnd()) {
            const auto [chunk, isTag] = chunks_[std::size_t(cursor_)];
            if (!isTag) {
                ++cursor_;
                const QString text = HtmlHelper::decode(chunk.toString());
                if (markerPart)
                    marker.push_back(
                        Piece::run(text, RunStyle{true, in.italic, in.underline, false}));
                else
                    appendText(content, text, in);
                continue;
            }
            const QString tag = chunk.toString();
            const QString lower = tag.toLower();
            // The next item, sub-row or indented paragraph starts: left for the level.
            if (lower.startsWith(u"<li") ||
                (lower.startsWith(u"<div") &&
                 containsAny(lower, {u"li-sub-row", u"explanation-sub-row", u"li-paragraph"})))
                break;
            // A list that opens or closes inside the item is the level's too, so a nested list
            // gets its own numbering and the outer list keeps counting after it.
            if (lower.startsWith(u"<ol") || lower.startsWith(u"<ul") || lower == u"</ol>" ||
                lower == u"</ul>")
                break;
            ++cursor_;
            if (lower.startsWith(ownOpen)) {
                ++depth;
            } else if (lower == ownClose) {
                if (depth == 1)
                    break;
                --depth;
            }
            if (containsAny(lower, {u"li-marker", u"li-sub-marker", u"sub-marker"}))
                markerPart = true;
            else if (containsAny(lower, {u"li-content", u"li-sub-content", u"sub-content"}))
                markerPart = false;
            else if (lower == u"</span>")
                markerPart = false;
            else
                inlineTag(tag, lower, in, levelBold, levelItalic, markerPart ? marker : content);
        }

        if (marker.empty()) {
            marker = takeLeadingMarker(content);
            if (marker.empty() && !computed.isEmpty())
                marker.push_back(Piece::run(computed, RunStyle{true, false, false, false}));
        }
        QString markerText;
        for (const Piece& p : marker)
            markerText += p.text;
        if (ecmaTrim(markerText).size() >= 9) {
            content.insert(content.begin(), std::make_move_iterator(marker.begin()),
                           std::make_move_iterator(marker.end()));
            marker.clear();
        }

        Piece block;
        block.kind = Piece::Kind::Block;
        block.leftPadding = leftPadding;
        block.bottomMargin = 6;
        block.markerWidth = marker.empty() ? 0 : 28;
        block.marker = std::move(marker);
        block.content = std::move(content);
        return block;
    }

    Pieces nestedLevel(QStringView closeTag, bool bold, bool italic) {
        ++depth_;
        Pieces pieces = parseTokens(closeTag, bold, italic);
        --depth_;
        return pieces;
    }

    void divisionBlock(Pieces& out, const QString& tag, const QString& lower, bool bold,
                       bool italic) {
        if (containsAny(lower, {u"penjelasan-umum-container", u"penjelasan-pasal-wrapper"})) {
            Pieces inner = nestedLevel(u"</div>", bold, italic);
            out.insert(out.end(), std::make_move_iterator(inner.begin()),
                       std::make_move_iterator(inner.end()));
            return;
        }

        double indent = 0;
        if (const QRegularExpressionMatch m = marginLeftPattern().match(tag); m.hasMatch()) {
            const QString unit = m.captured(2).toLower();
            indent = parseDecimal(m.captured(1)).value_or(0) *
                     (unit.isEmpty() || unit == u"em" ? 16 : 1);
        } else if (const QRegularExpressionMatch p = paddingLeftPattern().match(tag);
                   p.hasMatch()) {
            const QString unit = p.captured(2).toLower();
            indent = parseDecimal(p.captured(1)).value_or(0) * (unit == u"em" ? 16 : 1);
        } else if (lower.contains(u"li-paragraph")) {
            indent = 24;
        }

        const bool heading = containsAny(
            lower, {u"explanation-node-title", u"explanation-node-angka", u"explanation-node-pasal",
                    u"fw-bold", u"font-weight: bold", u"font-weight:bold"});
        Pieces content = nestedLevel(u"</div>", heading || bold, italic);
        Pieces marker = takeLeadingMarker(content);

        Piece block;
        block.kind = Piece::Kind::Block;
        block.leftPadding = indent;
        if (!marker.empty()) {
            block.bottomMargin = 6;
            block.markerWidth = 28;
        } else {
            block.topMargin = heading ? 10 : 2;
            block.bottomMargin = heading ? 4 : 6;
            block.align = heading ? Piece::Align::Left : Piece::Align::Justify;
        }
        block.marker = std::move(marker);
        block.content = std::move(content);
        out.push_back(std::move(block));
    }

    Piece paragraphBlock(const QString& lower, bool bold, bool italic) {
        Pieces content =
            nestedLevel(u"</p>", lower.contains(u"explanation-heading") || bold, italic);
        Pieces marker = takeLeadingMarker(content);
        Piece block;
        block.kind = Piece::Kind::Block;
        block.bottomMargin = 6;
        block.markerWidth = marker.empty() ? 0 : 32;
        block.marker = std::move(marker);
        block.content = std::move(content);
        return block;
    }

    const QString source_;
    const ParseOptions options_;
    struct Chunk {
        QStringView text;
        bool tag = false;
    };
    std::vector<Chunk> chunks_;
    qsizetype cursor_ = 0;
    std::vector<QString> kinds_;
    std::vector<int> counters_;
    int depth_ = 0;
};

void appendPlainText(QString& out, const Pieces& pieces) {
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Kind::Block) {
            appendPlainText(out, p.marker);
            appendPlainText(out, p.content);
        } else {
            out += p.text;
        }
    }
}

} // namespace

Pieces parseHtmlToTextSpans(const QString& html, const ParseOptions& options) {
    if (html.isEmpty())
        return {};
    Parser parser(html, options);
    return parser.run();
}

double blockWidth(double windowWidth, double parentLeftPadding, double parentRightPadding) {
    const double window = std::clamp(windowWidth, 0.0, 800.0);
    return std::clamp(window - (parentLeftPadding + 20) - (parentRightPadding + 20), 50.0, 800.0);
}

std::optional<QString> linkTargetRegulationId(const QString& url) {
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    // Query parameters as a browser form sends them: "+" stands for a blank.
    QString query = parsed.query(QUrl::FullyEncoded);
    query.replace(u'+', QStringLiteral("%20"));
    const QUrlQuery items(query);
    if (!items.hasQueryItem(QStringLiteral("id")))
        return std::nullopt;
    const QString id = items.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (id.isEmpty() || std::all_of(id.begin(), id.end(), [](QChar c) { return c == u'.'; }))
        return std::nullopt;
    return id;
}

QString plainText(const Pieces& pieces) {
    QString out;
    appendPlainText(out, pieces);
    return out;
}

} // namespace rich_text
