#include "platform/tex/tex_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QThreadStorage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tex {

namespace {

// Sizes of the text, script and scriptscript styles relative to the formula's size.
constexpr std::array<double, 3> sizeScale{1.0, 0.7, 0.5};

// TeX's math font parameters in em of the size they belong to. The vertical ones were made for
// a font whose x-height is 0.431 em; they are scaled by the real font's x-height.
constexpr double num1 = 0.677;
constexpr double num2 = 0.394;
constexpr double denom1 = 0.686;
constexpr double denom2 = 0.345;
constexpr double sup1 = 0.413;
constexpr double sup2 = 0.363;
constexpr double sup3 = 0.289;
constexpr double sub1 = 0.150;
constexpr double sub2 = 0.247;
constexpr double supDrop = 0.386;
constexpr double subDrop = 0.050;
constexpr double referenceXHeight = 0.431;
constexpr double nullDelimiterSpace = 0.12;
constexpr double scriptSpace = 0.05;
constexpr double delimiterFactor = 0.901;
constexpr double delimiterShortfall = 0.5;

// Space between neighbouring atoms in math units (thin 3, medium 4, thick 5); negative entries
// are left out in script styles. Rows: the left atom; columns: the right one.
constexpr int spacingTable[8][8] = {
    //  Ord Op  Bin Rel Open Close Punct Inner
    {0, 3, -4, -5, 0, 0, 0, -3},     // Ord
    {3, 3, 0, -5, 0, 0, 0, -3},      // Op
    {-4, -4, 0, 0, -4, 0, 0, -4},    // Bin
    {-5, -5, 0, 0, -5, 0, 0, -5},    // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},        // Open
    {0, 3, -4, -5, 0, 0, 0, -3},     // Close
    {-3, -3, 0, -3, -3, -3, -3, -3}, // Punct
    {-3, 3, -4, -5, -3, 0, -3, -3},  // Inner
};

struct GlyphMetrics {
    double advance = 0;
    QRectF ink;
};

// One font at one size, with the metrics of the glyphs and texts set in it so far.
class Face {
public:
    explicit Face(const QFont& font)
        : font_(font)
        , metrics_(font) {}

    const QFont& font() const { return font_; }
    const QFontMetricsF& metrics() const { return metrics_; }

    // Symbols and the short words of \text are kept; a long text is measured each time.
    GlyphMetrics glyph(const QString& text) {
        auto found = glyphs_.constFind(text);
        if (found != glyphs_.constEnd()) {
            return *found;
        }
        GlyphMetrics m;
        if (text.size() == 1) {
            m.advance = metrics_.horizontalAdvance(text.front());
            m.ink = metrics_.boundingRect(text.front());
        } else if (!text.isEmpty()) {
            m.advance = metrics_.horizontalAdvance(text);
            m.ink = metrics_.tightBoundingRect(text);
        }
        if (!(m.ink.width() > 0 && m.ink.height() > 0)) {
            m.ink = QRectF();
        }
        if (text.size() <= 32) {
            if (glyphs_.size() >= 4096) {
                glyphs_.clear();
            }
            glyphs_.insert(text, m);
        }
        return m;
    }

private:
    QFont font_;
    QFontMetricsF metrics_;
    QHash<QString, GlyphMetrics> glyphs_;
};

struct SizeParams {
    double em = 14;
    double xHeight = 7;
    double axis = 3.5;
    double rule = 1;
    double vscale = 1;       // the font's x-height over the reference x-height
    double minDelimiter = 0; // the height of a "(" of this size
    double stroke = 1;       // delimiter strokes
};

QFont makeFont(const Font& font, double pixelSize, bool italic) {
    QFont f;
    if (!font.family.isEmpty()) {
        f.setFamily(font.family);
    }
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(font.bold);
    f.setItalic(italic);
    // Unhinted glyphs keep their proportions at every scale, so a layout made in logical
    // pixels holds on a screen with any pixel ratio.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The six faces (three sizes, upright and italic) of one formula font and their parameters.
class FontSet {
public:
    explicit FontSet(const Font& font)
        : key(font) {
        for (int size = 0; size < 3; ++size) {
            const double em = font.pixelSize * sizeScale[size];
            for (int italic = 0; italic < 2; ++italic) {
                faces[size * 2 + italic] = std::make_unique<Face>(makeFont(font, em, italic == 1));
            }
            Face& upright = *faces[size * 2];
            SizeParams& p = sizes[size];
            p.em = em;
            const double xh = upright.metrics().xHeight();
            p.xHeight = xh > 0.2 * em && xh < 0.8 * em ? xh : 0.45 * em;
            p.vscale = std::clamp(p.xHeight / (referenceXHeight * em), 0.8, 1.4);
            // The math axis runs through the middle of the minus sign.
            const QRectF minus = upright.glyph(QString(QChar(u'\u2212'))).ink;
            const double axis = minus.isNull() ? 0 : -minus.center().y();
            p.axis = axis > 0.15 * em && axis < 0.5 * em ? axis : 0.55 * p.xHeight;
            const double line = upright.metrics().lineWidth();
            p.rule = std::clamp(line, 0.05 * em, 0.1 * em) * (font.bold ? 1.5 : 1.0);
            const QRectF paren = upright.glyph(QStringLiteral("(")).ink;
            p.minDelimiter = std::max(paren.height(), 0.8 * em);
            p.stroke = em * (font.bold ? 0.11 : 0.075);
        }
    }

    Font key;
    std::array<std::unique_ptr<Face>, 6> faces;
    std::array<SizeParams, 3> sizes;
};

Font normalized(const Font& font) {
    Font f = font;
    if (!(f.pixelSize > 0) || !std::isfinite(f.pixelSize)) {
        f.pixelSize = 14;
    }
    f.pixelSize = std::min(f.pixelSize, 1024.0);
    return f;
}

// The font sets used lately on one thread, so fonts are made once per style, not per formula.
// Kept in thread storage: the main thread's sets go when the application object ends (with the
// rest of Qt's font state), another thread's when that thread ends.
struct FontSetCache {
    std::vector<std::unique_ptr<FontSet>> sets;
};

FontSet& fontSet(const Font& font) {
    static QThreadStorage<FontSetCache*> storage;
    if (!storage.hasLocalData()) {
        storage.setLocalData(new FontSetCache);
    }
    auto& cache = storage.localData()->sets;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i]->key == font) {
            std::rotate(cache.begin(), cache.begin() + i, cache.begin() + i + 1);
            return *cache.front();
        }
    }
    if (cache.size() >= 8) {
        cache.pop_back();
    }
    cache.insert(cache.begin(), std::make_unique<FontSet>(font));
    return *cache.front();
}

// A TeX style: display, text, script or scriptscript, cramped or not.
struct Style {
    int level = 0; // 0 display, 1 text, 2 script, 3 scriptscript
    bool cramped = false;

    int size() const { return level < 2 ? 0 : level - 1; }
    bool isScript() const { return level >= 2; }
    Style superscript() const { return {level < 2 ? 2 : 3, cramped}; }
    Style subscript() const { return {level < 2 ? 2 : 3, true}; }
    Style numerator() const { return {std::min(level + 1, 3), cramped}; }
    Style denominator() const { return {std::min(level + 1, 3), true}; }
};

AtomType atomOf(const Node& n) {
    switch (n.kind) {
    case Node::Kind::Symbol:
        return n.atom;
    case Node::Kind::Fraction:
    case Node::Kind::LeftRight:
        return AtomType::Inner;
    case Node::Kind::Scripts:
        // Scripts keep the class of their nucleus; a nucleus is never itself a script node.
        if (!n.body.empty() && n.body.front().kind == Node::Kind::Symbol) {
            return n.body.front().atom;
        }
        if (!n.body.empty() && (n.body.front().kind == Node::Kind::Fraction ||
                                n.body.front().kind == Node::Kind::LeftRight)) {
            return AtomType::Inner;
        }
        return AtomType::Ord;
    default:
        return AtomType::Ord;
    }
}

void extend(Box& list, const Box& child) {
    list.height = std::max(list.height, child.height - child.y);
    list.depth = std::max(list.depth, child.depth + child.y);
}

class Layouter {
public:
    Layouter(FontSet& fonts, const Font& font)
        : fonts_(fonts)
        , font_(font) {}

    Box list(const NodeList& nodes, Style style) {
        Box out;
        const SizeParams& p = params(style);

        // Classes, with TeX's rule that a binary operator without an operand on either side
        // (first, after an operator, relation, opening or punctuation, before a relation,
        // closing or punctuation, or last) is ordinary.
        std::vector<AtomType> types;
        types.reserve(nodes.size());
        for (const Node& n : nodes) {
            if (n.kind == Node::Kind::Space) {
                continue;
            }
            AtomType t = atomOf(n);
            const AtomType* prev = types.empty() ? nullptr : &types.back();
            if (t == AtomType::Bin &&
                (!prev || *prev == AtomType::Bin || *prev == AtomType::Op ||
                 *prev == AtomType::Rel || *prev == AtomType::Open || *prev == AtomType::Punct)) {
                t = AtomType::Ord;
            }
            if ((t == AtomType::Rel || t == AtomType::Close || t == AtomType::Punct) && prev &&
                *prev == AtomType::Bin) {
                types.back() = AtomType::Ord;
            }
            types.push_back(t);
        }
        if (!types.empty() && types.back() == AtomType::Bin) {
            types.back() = AtomType::Ord;
        }

        out.children.reserve(types.size());
        const double mu = p.em / 18;
        double x = 0;
        std::size_t k = 0;
        for (const Node& n : nodes) {
            if (n.kind == Node::Kind::Space) {
                x += n.mu * mu;
                continue;
            }
            const AtomType t = types[k];
            if (k > 0) {
                const int space = spacingTable[int(types[k - 1])][int(t)];
                if (space > 0 || (space < 0 && !style.isScript())) {
                    x += std::abs(space) * mu;
                }
            }
            ++k;
            Box b = node(n, style);
            b.x = x;
            x += b.width;
            extend(out, b);
            out.children.push_back(std::move(b));
        }
        out.width = x;
        return out;
    }

private:
    const SizeParams& params(Style style) const { return fonts_.sizes[style.size()]; }

    Box node(const Node& n, Style style) {
        switch (n.kind) {
        case Node::Kind::Symbol:
            return glyph(n.text, style.size() * 2 + (n.italic ? 1 : 0), n.italic);
        case Node::Kind::Text:
            return glyph(n.text, style.size() * 2 + (font_.italic ? 1 : 0), false);
        case Node::Kind::Group:
            return list(n.body, style);
        case Node::Kind::Fraction:
            return fraction(n, style);
        case Node::Kind::Scripts:
            return scripts(n, style);
        case Node::Kind::LeftRight:
            return leftRight(n, style);
        case Node::Kind::Space:
            break;
        }
        return Box();
    }

    Box glyph(const QString& text, int face, bool italic) {
        const GlyphMetrics m = fonts_.faces[face]->glyph(text);
        Box b;
        b.kind = Box::Kind::Glyphs;
        b.text = text;
        b.face = std::uint8_t(face);
        b.ink = m.ink;
        b.width = m.advance;
        if (!m.ink.isNull()) {
            b.height = std::max(0.0, -m.ink.top());
            b.depth = std::max(0.0, m.ink.bottom());
            if (italic) {
                b.italicCorrection = std::max(0.0, m.ink.right() - m.advance);
                b.width += b.italicCorrection;
            }
        }
        return b;
    }

    Box fraction(const Node& n, Style style) {
        const SizeParams& p = params(style);
        Box num = list(n.upper, style.numerator());
        Box den = list(n.lower, style.denominator());
        const double theta = p.rule;
        const double a = p.axis;
        const bool display = style.level == 0;
        double u = (display ? num1 : num2) * p.em * p.vscale;
        double v = (display ? denom1 : denom2) * p.em * p.vscale;
        const double clearance = display ? 3 * theta : theta;
        const double above = (u - num.depth) - (a + theta / 2);
        if (above < clearance) {
            u += clearance - above;
        }
        const double below = (a - theta / 2) - (den.height - v);
        if (below < clearance) {
            v += clearance - below;
        }
        const double inner = std::max({num.width, den.width, 0.0});
        const double side = nullDelimiterSpace * p.em;

        Box out;
        num.x = side + (inner - num.width) / 2;
        num.y = -u;
        den.x = side + (inner - den.width) / 2;
        den.y = v;
        Box rule;
        rule.kind = Box::Kind::Rule;
        rule.x = side;
        rule.y = -a;
        rule.width = inner;
        rule.height = theta / 2;
        rule.depth = theta / 2;
        out.width = inner + 2 * side;
        extend(out, num);
        extend(out, rule);
        extend(out, den);
        out.children.push_back(std::move(num));
        out.children.push_back(std::move(rule));
        out.children.push_back(std::move(den));
        return out;
    }

    Box scripts(const Node& n, Style style) {
        const SizeParams& p = params(style);
        const Style supStyle = style.superscript();
        const Style subStyle = style.subscript();
        const bool isChar = !n.body.empty() && n.body.front().kind == Node::Kind::Symbol;

        Box out;
        Box nucleus = n.body.empty() ? Box() : node(n.body.front(), style);
        const double delta = isChar ? nucleus.italicCorrection : 0;
        double u = 0;
        double v = 0;
        if (!isChar) {
            const SizeParams& ps = params(supStyle);
            const SizeParams& pb = params(subStyle);
            u = nucleus.height - supDrop * ps.em * ps.vscale;
            v = nucleus.depth + subDrop * pb.em * pb.vscale;
        }
        const double theta = p.rule;
        const double em = p.em * p.vscale;
        const double nucleusWidth = nucleus.width;
        double width = nucleusWidth;
        extend(out, nucleus);
        out.children.push_back(std::move(nucleus));

        if (n.hasUpper) {
            Box sup = list(n.upper, supStyle);
            const double shift = style.level == 0 ? sup1 : style.cramped ? sup3 : sup2;
            u = std::max({u, shift * em, sup.depth + p.xHeight / 4});
            if (n.hasLower) {
                Box sub = list(n.lower, subStyle);
                v = std::max(v, sub2 * em);
                if ((u - sup.depth) - (sub.height - v) < 4 * theta) {
                    v = 4 * theta - u + sup.depth + sub.height;
                    const double psi = 0.8 * p.xHeight - (u - sup.depth);
                    if (psi > 0) {
                        u += psi;
                        v -= psi;
                    }
                }
                sub.x = nucleusWidth - delta;
                sub.y = v;
                width = std::max(width, sub.x + sub.width);
                extend(out, sub);
                out.children.push_back(std::move(sub));
            }
            sup.x = nucleusWidth;
            sup.y = -u;
            width = std::max(width, sup.x + sup.width);
            extend(out, sup);
            out.children.push_back(std::move(sup));
        } else if (n.hasLower) {
            Box sub = list(n.lower, subStyle);
            v = std::max({v, sub1 * em, sub.height - 0.8 * p.xHeight});
            sub.x = nucleusWidth - delta;
            sub.y = v;
            width = std::max(width, sub.x + sub.width);
            extend(out, sub);
            out.children.push_back(std::move(sub));
        }
        out.width = width + scriptSpace * p.em;
        return out;
    }

    Box leftRight(const Node& n, Style style) {
        const SizeParams& p = params(style);
        Box body = list(n.body, style);
        const double a = p.axis;
        const double half = std::max(body.height - a, body.depth + a);
        const double total = std::max(
            {2 * half * delimiterFactor, 2 * half - delimiterShortfall * p.em, p.minDelimiter});
        const double top = a + total / 2;
        const double bottom = total / 2 - a;

        Box out;
        Box open = delimiter(n.open, top, bottom, p);
        Box close = delimiter(n.close, top, bottom, p);
        body.x = open.width;
        close.x = open.width + body.width;
        out.width = close.x + close.width;
        extend(out, open);
        extend(out, body);
        extend(out, close);
        out.children.push_back(std::move(open));
        out.children.push_back(std::move(body));
        out.children.push_back(std::move(close));
        return out;
    }

    static Box delimiter(char16_t c, double top, double bottom, const SizeParams& p) {
        Box b;
        if (c == u'.') {
            b.width = nullDelimiterSpace * p.em;
            return b;
        }
        b.kind = Box::Kind::Delimiter;
        b.delimiter = c;
        b.height = top;
        b.depth = bottom;
        b.stroke = p.stroke;
        const double total = top + bottom;
        switch (c) {
        case u'(':
        case u')':
            b.width = std::min(0.32 * p.em + 0.05 * total, 0.75 * p.em);
            break;
        case u'{':
        case u'}':
            b.width = std::min(0.42 * p.em + 0.04 * total, 0.8 * p.em);
            break;
        case u'|':
            b.width = 0.28 * p.em;
            break;
        default: // [ ]
            b.width = std::min(0.28 * p.em + 0.02 * total, 0.5 * p.em);
            break;
        }
        return b;
    }

    FontSet& fonts_;
    Font font_;
};

void unite(QRectF& bounds, const QRectF& r) {
    if (!(r.width() > 0 && r.height() > 0)) {
        return;
    }
    bounds = bounds.isNull() ? r : bounds.united(r);
}

void inkBounds(const Box& b, double ox, double oy, QRectF& bounds) {
    switch (b.kind) {
    case Box::Kind::Glyphs:
        if (!b.ink.isNull()) {
            unite(bounds, b.ink.translated(ox, oy));
        }
        break;
    case Box::Kind::Rule:
    case Box::Kind::Delimiter:
        unite(bounds, QRectF(ox, oy - b.height, b.width, b.height + b.depth));
        break;
    case Box::Kind::List:
        for (const Box& child : b.children) {
            inkBounds(child, ox + child.x, oy + child.y, bounds);
        }
        break;
    }
}

double wholePixels(double v) {
    return v > 1e-6 ? std::ceil(v - 1e-6) : 0;
}

} // namespace

Layout layout(const NodeList& nodes, const Font& font) {
    const Font f = normalized(font);
    FontSet& fonts = fontSet(f);
    Layout out;
    out.box = Layouter(fonts, f).list(nodes, Style{});
    for (std::size_t i = 0; i < out.faces.size(); ++i) {
        out.faces[i] = fonts.faces[i]->font();
    }
    QRectF ink;
    inkBounds(out.box, 0, 0, ink);
    const Box& b = out.box;
    if (ink.isNull()) {
        ink = QRectF(0, 0, 0, 0);
    }
    out.left = std::max(0.0, -ink.left());
    out.width = out.left + std::max({b.width, ink.right(), 0.0});
    out.ascent = std::max({b.height, -ink.top(), 0.0});
    out.descent = std::max({b.depth, ink.bottom(), 0.0});
    return out;
}

Metrics metricsOf(const Layout& layout) {
    Metrics m;
    m.ok = true;
    m.width = wholePixels(layout.width);
    m.ascent = wholePixels(layout.ascent);
    m.descent = wholePixels(layout.descent);
    return m;
}

Metrics measure(const QString& tex, const Font& font) {
    ParseResult parsed = parse(tex);
    if (!parsed.ok()) {
        Metrics m;
        m.error = std::move(parsed.error);
        return m;
    }
    return metricsOf(layout(parsed.nodes, font));
}

} // namespace tex
