/*
 * Turns a parsed formula's node tree into a tree of positioned boxes by TeX's math setting rules,
 * measured with Qt font metrics. layout() first normalises the font and takes a FontSet from a
 * per-thread cache; the set makes its faces when they are first used and derives per-size
 * parameters from the font's x-height, minus sign and line width. A Layouter then walks the nodes
 * in display style, recursing through list() and node() by node kind, and records which faces the
 * boxes use. The result's extent is widened to cover all ink, metricsOf rounds that extent up to
 * whole pixels, and measure parses and then does both.
 */
#include "platform/tex/tex_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QThreadStorage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tex {

namespace {

// Sizes of the text, script and scriptscript styles relative to the formula's size, and of the
// display forms of large operators and of integrals.
constexpr std::array<double, 5> sizeScale{1.0, 0.7, 0.5, 1.4, 1.9};
// Slots 3 and 4 lie past the three style sizes and are used only for large operators in display
// style, so those faces are made at 1.4 and 1.9 times the formula size.
constexpr int displayOperatorSlot = 3;
constexpr int displayIntegralSlot = 4;

// Faces: per size slot, 16 styles (bit 0 italic, bit 1 bold, bits 2-3 the family).
constexpr int stylesPerSlot = 16;
// 80 faces in all; a face index is slot * 16 + style.
constexpr int faceCount = int(sizeScale.size()) * stylesPerSlot;

// TeX's math font parameters in em of the size they belong to. The vertical ones were made for
// a font whose x-height is 0.431 em; they are scaled by the real font's x-height.
constexpr double num1 = 0.677;
constexpr double num2 = 0.394;
constexpr double num3 = 0.444;
constexpr double denom1 = 0.686;
constexpr double denom2 = 0.345;
constexpr double sup1 = 0.413;
constexpr double sup2 = 0.363;
constexpr double sup3 = 0.289;
constexpr double sub1 = 0.150;
constexpr double sub2 = 0.247;
constexpr double supDrop = 0.386;
constexpr double subDrop = 0.050;
// Divisor for SizeParams::vscale, e.g. a font whose x-height is 0.5 em gives a vscale of 0.5 /
// 0.431, about 1.16.
constexpr double referenceXHeight = 0.431;
// The width of an empty delimiter and the padding on each side of a fraction, in em.
constexpr double nullDelimiterSpace = 0.12;
constexpr double scriptSpace = 0.05;
// For a \left…\right pair the delimiters cover at least 90.1% of the body's extent about the axis,
// and fall short of it by at most half an em.
constexpr double delimiterFactor = 0.901;
constexpr double delimiterShortfall = 0.5;
constexpr double bigOpSpacing1 = 0.111;
constexpr double bigOpSpacing2 = 0.167;
constexpr double bigOpSpacing3 = 0.2;
constexpr double bigOpSpacing4 = 0.6;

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

// ink is null when the text draws nothing (a space or an empty text), and later code then gives it
// no height or depth.
struct GlyphMetrics {
    double advance = 0;
    QRectF ink;
    bool covered = true; // the font has a glyph for every character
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
        // Cached results are returned as they are; a text longer than 32 code units is never
        // stored, so it is measured on every call.
        auto found = glyphs_.constFind(text);
        if (found != glyphs_.constEnd()) {
            return *found;
        }
        GlyphMetrics m;
        // One code unit is measured with the per-character metrics and longer texts with the tight
        // bounds of the shaped string; an empty text keeps advance 0 and no ink.
        if (text.size() == 1) {
            m.advance = metrics_.horizontalAdvance(text.front());
            m.ink = metrics_.boundingRect(text.front());
        } else if (!text.isEmpty()) {
            m.advance = metrics_.horizontalAdvance(text);
            m.ink = metrics_.tightBoundingRect(text);
        }
        // A zero-sized or inverted rectangle becomes null, so callers can test isNull instead of
        // the size.
        if (!(m.ink.width() > 0 && m.ink.height() > 0)) {
            m.ink = QRectF();
        }
        // Coverage is checked only for texts of up to four code units (symbols and stacked
        // primes); longer texts keep covered true. The raw font is made on first need, because
        // most calls are answered from the cache.
        if (text.size() <= 4) {
            if (!raw_) {
                raw_ = std::make_unique<QRawFont>(QRawFont::fromFont(font_));
            }
            // Walks code points rather than UTF-16 units, so a character outside the basic plane
            // is checked as one character.
            for (char32_t c : text.toUcs4()) {
                // Combining marks ride on the sign before them.
                m.covered = m.covered && (raw_->supportsCharacter(c) ||
                                          QChar::category(c) == QChar::Mark_NonSpacing);
            }
        }
        if (text.size() <= 32) {
            // The whole cache is dropped at 4096 entries instead of evicting single entries, which
            // bounds the memory of a face that sees many different texts.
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
    std::unique_ptr<QRawFont> raw_;
    QHash<QString, GlyphMetrics> glyphs_;
};

// FontSet's constructor overwrites every field for each of the three style sizes, so these
// defaults are not used in a layout.
struct SizeParams {
    double em = 14;
    double xHeight = 7;
    double axis = 3.5;
    double rule = 1;
    double vscale = 1;       // the font's x-height over the reference x-height
    double minDelimiter = 0; // the height of a "(" of this size
    double stroke = 1;       // delimiter strokes
};

// An empty family keeps QFont's default family. The pixel size is rounded and kept at least 1,
// e.g. 0.3 becomes 1 and 13.6 becomes 14.
QFont makeFont(const QString& family, double pixelSize, bool bold, bool italic) {
    QFont f;
    if (!family.isEmpty()) {
        f.setFamily(family);
    }
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setItalic(italic);
    // Unhinted glyphs keep their proportions at every scale, so a layout made in logical
    // pixels holds on a screen with any pixel ratio.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The family takes bits 2 and 3, so it must fit in two bits; e.g. italic and bold with family
// value 2 give 1 | 2 | 8 = 11.
int styleOf(bool italic, bool bold, Node::Family family) {
    return (italic ? 1 : 0) | (bold ? 2 : 0) | (int(family) << 2);
}

// The faces (five sizes, sixteen styles, made when first used) of one formula font and the
// parameters of its three sizes.
class FontSet {
public:
    // Only sizes 0 to 2 (text, script, scriptscript) get parameters; the display slots are used
    // only for large-operator glyphs, which need none.
    explicit FontSet(const Font& font)
        : key(font) {
        for (int size = 0; size < 3; ++size) {
            const double em = font.pixelSize * sizeScale[size];
            Face& upright = face(size * stylesPerSlot);
            SizeParams& p = sizes[size];
            p.em = em;
            const double xh = upright.metrics().xHeight();
            // An x-height outside 20–80% of the em is not trusted and is replaced by 0.45 em.
            p.xHeight = xh > 0.2 * em && xh < 0.8 * em ? xh : 0.45 * em;
            // Clamped to 0.8–1.4; e.g. em 14 with x-height 7 gives 7 / (0.431 · 14), about 1.16.
            p.vscale = std::clamp(p.xHeight / (referenceXHeight * em), 0.8, 1.4);
            // The math axis runs through the middle of the minus sign.
            const QRectF minus = upright.glyph(QString(QChar(u'\u2212'))).ink;
            // The minus sign's ink lies above the baseline, so its centre y is negative and
            // negating it gives the axis height; a missing minus, or an axis outside 15–50% of the
            // em, falls back to 0.55 x-height.
            const double axis = minus.isNull() ? 0 : -minus.center().y();
            p.axis = axis > 0.15 * em && axis < 0.5 * em ? axis : 0.55 * p.xHeight;
            const double line = upright.metrics().lineWidth();
            // The rule thickness is the font's line width held between 0.05 and 0.1 em, made half
            // again as thick for a bold formula.
            p.rule = std::clamp(line, 0.05 * em, 0.1 * em) * (font.bold ? 1.5 : 1.0);
            const QRectF paren = upright.glyph(QStringLiteral("(")).ink;
            // At least 0.8 em even when the font draws no "(", so \left…\right delimiters never
            // collapse.
            p.minDelimiter = std::max(paren.height(), 0.8 * em);
            p.stroke = em * (font.bold ? 0.11 : 0.075);
        }
    }

    // Faces are made lazily: the constructor touches only the upright text face of sizes 0 to 2,
    // and any other style or display slot costs a font only when a glyph first asks for it.
    Face& face(int index) {
        auto& slot = faces[std::size_t(index)];
        if (!slot) {
            const int size = index / stylesPerSlot;
            const int style = index % stylesPerSlot;
            QString family = key.family;
            switch (Node::Family(style >> 2)) {
            case Node::Family::Text:
                break;
            case Node::Family::Sans:
                family = QLatin1String(sansFamily);
                break;
            case Node::Family::Mono:
                family = QLatin1String(monoFamily);
                break;
            case Node::Family::Math:
                family = QLatin1String(mathFamily);
                break;
            }
            // Bold comes from the formula font or from the style bit. The size is the formula size
            // times the slot scale, e.g. 14 px in slot 4 gives 26.6, which makeFont rounds to 27.
            slot = std::make_unique<Face>(makeFont(family, key.pixelSize * sizeScale[size],
                                                   key.bold || (style & 2), style & 1));
        }
        return *slot;
    }

    // The normalised font the set was built for; fontSet looks sets up by it.
    Font key;
    std::array<std::unique_ptr<Face>, faceCount> faces;
    std::array<SizeParams, 3> sizes;
};

// Zero, negative, NaN and infinite sizes become 14 px and sizes are capped at 1024, so the cache
// key and every metric derived from it stay finite.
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

// Keeps up to eight sets in most-recently-used order: a hit is rotated to the front, and a miss
// drops the last set when there are eight and inserts the new one at the front. A returned
// reference lasts only until a later call drops its set, so one layout uses one set from start to
// finish.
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

    // Display and text share size 0; script is 1 and scriptscript is 2, indexing FontSet::sizes.
    int size() const { return level < 2 ? 0 : level - 1; }
    bool isScript() const { return level >= 2; }
    // From display or text a script goes to script style, and from anything smaller to
    // scriptscript. Superscripts keep the crampedness, while subscripts and denominators are
    // always cramped.
    Style superscript() const { return {level < 2 ? 2 : 3, cramped}; }
    Style subscript() const { return {level < 2 ? 2 : 3, true}; }
    // One level smaller, capped at scriptscript; e.g. a fraction in text style (1) sets its parts
    // in script style (2).
    Style numerator() const { return {std::min(level + 1, 3), cramped}; }
    Style denominator() const { return {std::min(level + 1, 3), true}; }
    Style crampedStyle() const { return {level, true}; }
    Style atMost(int other) const { return {std::max(level, other), cramped}; }
};

// One-character texts from U+222B to U+2233 count as integrals and get the larger display slot.
bool isIntegral(const QString& glyph) {
    return glyph.size() == 1 && glyph.front().unicode() >= 0x222B &&
           glyph.front().unicode() <= 0x2233;
}

// The two brace accents act as operators, so their scripts can be set as limits.
bool isBrace(const Node& n) {
    return n.kind == Node::Kind::Accent && (n.accent == u'\u23DE' || n.accent == u'\u23DF');
}

// Fractions and \left…\right groups are Inner, so they take the Inner row and column of the
// spacing table.
AtomType atomOf(const Node& n) {
    switch (n.kind) {
    case Node::Kind::Symbol:
    case Node::Kind::Delimiter:
        return n.atom;
    case Node::Kind::Operator:
        return AtomType::Op;
    case Node::Kind::Fraction:
    case Node::Kind::LeftRight:
        return AtomType::Inner;
    case Node::Kind::Accent:
        return isBrace(n) ? AtomType::Op : AtomType::Ord;
    case Node::Kind::Scripts:
        // Scripts keep the class of their nucleus; a nucleus is never itself a script node.
        if (!n.body.empty() && n.body.front().kind != Node::Kind::Scripts) {
            return atomOf(n.body.front());
        }
        return AtomType::Ord;
    default:
        return AtomType::Ord;
    }
}

// Positive y is down. A child of height 5 placed at y −3 needs 8 above the parent's baseline. The
// width is left to the caller.
void extend(Box& list, const Box& child) {
    list.height = std::max(list.height, child.height - child.y);
    list.depth = std::max(list.depth, child.depth + child.y);
}

// A filled rectangle from y − height to y + depth in the parent's coordinates.
Box rule(double x, double y, double width, double height, double depth) {
    Box r;
    r.kind = Box::Kind::Rule;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.depth = depth;
    return r;
}

// A drawn shape named by its character (a delimiter, a radical sign, a brace or an accent mark),
// with the stroke width kept for painting.
Box shape(char16_t which, double width, double height, double depth, double stroke) {
    Box b;
    b.kind = Box::Kind::Delimiter;
    b.delimiter = which;
    b.width = width;
    b.height = height;
    b.depth = depth;
    b.stroke = stroke;
    return b;
}

// Made for a single layout: takeFaces empties the face list, but local_ still holds the indices
// into it.
class Layouter {
public:
    Layouter(FontSet& fonts, const Font& font)
        : fonts_(fonts)
        , font_(font) {
        // local_ maps font-set face indices to indices into used_; −1 marks a face this layout has
        // not used yet.
        local_.fill(-1);
    }

    // Boxes name their face by its index in this vector, so it is taken once, after the layout is
    // done.
    std::vector<QFont> takeFaces() { return std::move(used_); }

    Box list(const NodeList& nodes, Style style) {
        // \color switches are spliced into the list: their atoms are spaced with the others.
        std::vector<std::pair<const Node*, std::uint32_t>> items;
        items.reserve(nodes.size());
        splice(nodes, 0, items);

        Box out;
        const SizeParams& p = params(style);

        // Classes, with TeX's rule that a binary operator without an operand on either side
        // (first, after an operator, relation, opening or punctuation, before a relation,
        // closing or punctuation, or last) is ordinary.
        std::vector<AtomType> types;
        types.reserve(items.size());
        // Spaces get no class and are skipped, so the atoms on either side of an explicit space
        // still get the table spacing as well.
        for (const auto& [n, color] : items) {
            if (n->kind == Node::Kind::Space) {
                continue;
            }
            AtomType t = atomOf(*n);
            const AtomType* prev = types.empty() ? nullptr : &types.back();
            if (t == AtomType::Bin &&
                (!prev || *prev == AtomType::Bin || *prev == AtomType::Op ||
                 *prev == AtomType::Rel || *prev == AtomType::Open || *prev == AtomType::Punct)) {
                t = AtomType::Ord;
            }
            // A relation, closing or punctuation atom turns a Bin just before it into Ord, e.g. in
            // "a+=" the + becomes Ord.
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
        // A math unit is 1/18 em of the current size, e.g. an em of 14 px gives about 0.78 px, and
        // a thick space of 5 mu is about 3.9 px.
        const double mu = p.em / 18;
        double x = 0;
        std::size_t k = 0;
        for (const auto& [n, color] : items) {
            if (n->kind == Node::Kind::Space) {
                x += n->mu * mu;
                continue;
            }
            const AtomType t = types[k];
            if (k > 0) {
                // The magnitude is the space, and a negative sign marks a space left out in script
                // styles; e.g. Ord then Rel (−5) adds 5 mu in text style and nothing inside a
                // subscript.
                const int space = spacingTable[int(types[k - 1])][int(t)];
                if (space > 0 || (space < 0 && !style.isScript())) {
                    x += std::abs(space) * mu;
                }
            }
            ++k;
            Box b = node(*n, style);
            b.x = x;
            // 0 means no enclosing \color, so the box's own colour is left as it is.
            if (color != 0) {
                b.color = color;
            }
            x += b.width;
            extend(out, b);
            out.children.push_back(std::move(b));
        }
        out.width = x;
        return out;
    }

private:
    // Flattens nested \color groups depth first; each atom takes the colour of its innermost
    // group.
    static void splice(const NodeList& nodes, std::uint32_t color,
                       std::vector<std::pair<const Node*, std::uint32_t>>& out) {
        for (const Node& n : nodes) {
            if (n.kind == Node::Kind::Color) {
                splice(n.body, n.color, out);
            } else {
                out.emplace_back(&n, color);
            }
        }
    }

    const SizeParams& params(Style style) const { return fonts_.sizes[style.size()]; }

    // The index into the layout's faces of a face of the font set, added when first used.
    std::uint8_t useFace(int index) {
        if (local_[std::size_t(index)] < 0) {
            local_[std::size_t(index)] = std::int16_t(used_.size());
            used_.push_back(fonts_.face(index).font());
        }
        return std::uint8_t(local_[std::size_t(index)]);
    }

    // Space returns an empty box here; list() handles spaces itself before calling this.
    Box node(const Node& n, Style style) {
        switch (n.kind) {
        case Node::Kind::Symbol:
            return symbol(n.text, style.size(), n.italic, n.bold, n.family);
        // \text uses the text family at the style's size, italic when the formula font or the node
        // is, and with no italic correction.
        case Node::Kind::Text:
            return glyph(n.text,
                         style.size() * stylesPerSlot +
                             styleOf(font_.italic || n.italic, n.bold, Node::Family::Text),
                         false);
        case Node::Kind::Group:
            return list(n.body, style);
        case Node::Kind::Fraction:
            return fraction(n, style);
        case Node::Kind::Scripts:
            return scripts(n, style);
        case Node::Kind::LeftRight:
            return leftRight(n, style);
        case Node::Kind::Operator:
            return op(n, style);
        case Node::Kind::Radical:
            return radical(n, style);
        case Node::Kind::Accent:
            return accent(n, style);
        case Node::Kind::Array:
            return array(n, style);
        case Node::Kind::Delimiter:
            return sizedDelimiter(n, style);
        case Node::Kind::Color: {
            Box b = list(n.body, style);
            b.color = n.color;
            return b;
        }
        case Node::Kind::Boxed:
            return boxed(n, style);
        case Node::Kind::Space:
            break;
        }
        return Box();
    }

    // A symbol in the text's font, or in the math font when the text's font lacks it.
    Box symbol(const QString& text, int slot, bool italic, bool bold, Node::Family family) {
        int index = slot * stylesPerSlot + styleOf(italic, bold, family);
        // Coverage is checked only for the text family, so explicit sans, mono or math symbols
        // stay in their own font. The fallback tries math and then sans; when neither has the
        // glyph, the text font is kept.
        if (family == Node::Family::Text && !fonts_.face(index).glyph(text).covered) {
            // (An italic letter there is slanted by the font engine.)
            const int math = slot * stylesPerSlot + styleOf(italic, bold, Node::Family::Math);
            // DejaVu Sans has a few signs more (the digamma).
            const int sans = slot * stylesPerSlot + styleOf(italic, bold, Node::Family::Sans);
            if (fonts_.face(math).glyph(text).covered) {
                index = math;
            } else if (fonts_.face(sans).glyph(text).covered) {
                index = sans;
            }
        }
        return glyph(text, index, italic);
    }

    // Height and depth come from the ink, not from the font's ascent and descent. A glyph with no
    // ink gets no height or depth but keeps its advance.
    Box glyph(const QString& text, int index, bool italic) {
        const GlyphMetrics m = fonts_.face(index).glyph(text);
        Box b;
        b.kind = Box::Kind::Glyphs;
        b.text = text;
        b.face = useFace(index);
        b.ink = m.ink;
        b.width = m.advance;
        if (!m.ink.isNull()) {
            b.height = std::max(0.0, -m.ink.top());
            b.depth = std::max(0.0, m.ink.bottom());
            // The italic correction is how far the ink overhangs the advance, e.g. advance 7 with
            // ink right at 8.2 gives 1.2, and the box is widened by it so the next atom clears the
            // slant.
            if (italic) {
                b.italicCorrection = std::max(0.0, m.ink.right() - m.advance);
                b.width += b.italicCorrection;
            }
        }
        return b;
    }

    Box fraction(const Node& n, Style outer) {
        // A negative level keeps the style in force; a non-negative one forces that level and
        // keeps the outer crampedness.
        const Style style = n.level < 0 ? outer : Style{n.level, outer.cramped};
        const SizeParams& p = params(style);
        Box num = list(n.upper, style.numerator());
        Box den = list(n.lower, style.denominator());
        const double theta = n.rule ? p.rule : 0;
        const double a = p.axis;
        const bool display = style.level == 0;
        // u and v are the numerator's shift up and the denominator's shift down, taken from the
        // TeX parameters and scaled by the x-height ratio; e.g. display style with em 14 and
        // vscale 1 gives u = 0.677 · 14, about 9.48.
        double u = (display ? num1 : n.rule ? num2 : num3) * p.em * p.vscale;
        double v = (display ? denom1 : denom2) * p.em * p.vscale;
        if (n.rule) {
            // With a bar, each part keeps at least the clearance from it (3θ in display, θ
            // otherwise); a shortfall raises the numerator or lowers the denominator by that much.
            const double clearance = display ? 3 * theta : theta;
            const double above = (u - num.depth) - (a + theta / 2);
            if (above < clearance) {
                u += clearance - above;
            }
            const double below = (a - theta / 2) - (den.height - v);
            if (below < clearance) {
                v += clearance - below;
            }
        } else {
            // No rule (\binom): the parts keep a clearance between them.
            const double clearance = (display ? 7 : 3) * p.rule;
            // The shortfall is split evenly between raising the numerator and lowering the
            // denominator.
            const double gap = (u - num.depth) - (den.height - v);
            if (gap < clearance) {
                u += (clearance - gap) / 2;
                v += (clearance - gap) / 2;
            }
        }
        // Both parts are centred over the wider one, with nullDelimiterSpace on each side; the 0
        // keeps the width from going negative.
        const double inner = std::max({num.width, den.width, 0.0});
        const double side = nullDelimiterSpace * p.em;

        Box out;
        num.x = side + (inner - num.width) / 2;
        num.y = -u;
        den.x = side + (inner - den.width) / 2;
        den.y = v;
        out.width = inner + 2 * side;
        extend(out, num);
        extend(out, den);
        out.children.push_back(std::move(num));
        if (n.rule) {
            // The bar is centred on the math axis, half a rule above and below −a.
            Box bar = rule(side, -a, inner, theta / 2, theta / 2);
            extend(out, bar);
            out.children.push_back(std::move(bar));
        }
        out.children.push_back(std::move(den));
        return out;
    }

    // Whether the nucleus of a Scripts node takes its scripts as limits in this style.
    static bool takesLimits(const Node& nucleus, Style style) {
        // Only operators and the brace accents can take limits, and with Limits::Display only in
        // display style.
        if (nucleus.kind != Node::Kind::Operator && !isBrace(nucleus)) {
            return false;
        }
        return nucleus.limits == Node::Limits::Always ||
               (nucleus.limits == Node::Limits::Display && style.level == 0);
    }

    Box primes(int count, Style style) {
        static const QString marks[] = {QString(), QStringLiteral("\u2032"),
                                        QStringLiteral("\u2033"), QStringLiteral("\u2034"),
                                        QStringLiteral("\u2057")};
        QString text;
        // Marks are grouped in fours using the one- to four-prime characters; e.g. 6 primes give a
        // quadruple prime followed by a double prime.
        for (int left = count; left > 0; left -= std::min(left, 4)) {
            text += marks[std::min(left, 4)];
        }
        // Primes are set at the nucleus's size, not shrunk like a superscript.
        return symbol(text, style.size(), false, false, Node::Family::Text);
    }

    Box scripts(const Node& n, Style style) {
        if (!n.body.empty() && takesLimits(n.body.front(), style)) {
            return limits(n, style);
        }
        const SizeParams& p = params(style);
        const Style supStyle = style.superscript();
        const Style subStyle = style.subscript();
        // A nucleus that is a single symbol starts both shifts at zero; any other nucleus starts
        // from its own height and depth less or plus the script drops.
        const bool isChar = !n.body.empty() && n.body.front().kind == Node::Kind::Symbol;
        const bool isLarge =
            !n.body.empty() && n.body.front().kind == Node::Kind::Operator && n.body.front().large;

        Box out;
        Box nucleus = n.body.empty() ? Box() : node(n.body.front(), style);
        // The subscript is pulled left by the italic correction of a symbol or a large operator,
        // so it tucks under the slant.
        const double delta = isChar || isLarge ? nucleus.italicCorrection : 0;
        double u = 0;
        double v = 0;
        if (!isChar) {
            const SizeParams& ps = params(supStyle);
            const SizeParams& pb = params(subStyle);
            // e.g. nucleus height 10 with a script em of 9.8 and vscale 1: u starts at 10 − 0.386
            // · 9.8, about 6.22.
            u = nucleus.height - supDrop * ps.em * ps.vscale;
            v = nucleus.depth + subDrop * pb.em * pb.vscale;
        }
        const double theta = p.rule;
        const double em = p.em * p.vscale;
        const double nucleusWidth = nucleus.width;
        double width = nucleusWidth;
        extend(out, nucleus);
        out.children.push_back(std::move(nucleus));
        // A superscript starts after any primes, while a subscript still starts at the nucleus's
        // edge and so sits under them.
        double supX = nucleusWidth;
        if (n.primes > 0) {
            Box marks = primes(n.primes, style);
            marks.x = nucleusWidth;
            supX = marks.x + marks.width;
            width = supX;
            extend(out, marks);
            out.children.push_back(std::move(marks));
        }

        if (n.hasUpper) {
            Box sup = list(n.upper, supStyle);
            const double shift = style.level == 0 ? sup1 : style.cramped ? sup3 : sup2;
            // The superscript rises by the largest of the shift from the nucleus, the style's sup
            // parameter and the rise that keeps its bottom a quarter x-height above the baseline.
            u = std::max({u, shift * em, sup.depth + p.xHeight / 4});
            if (n.hasLower) {
                Box sub = list(n.lower, subStyle);
                v = std::max(v, sub2 * em);
                // With both scripts, a gap under 4θ between the superscript's bottom and the
                // subscript's top lowers the subscript until the gap is exactly 4θ; if the
                // superscript's bottom then sits under 0.8 x-height, both move up by psi, keeping
                // the gap.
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
            sup.x = supX;
            sup.y = -u;
            width = std::max(width, sup.x + sup.width);
            extend(out, sup);
            out.children.push_back(std::move(sup));
        } else if (n.hasLower) {
            Box sub = list(n.lower, subStyle);
            // A lone subscript drops by at least sub1, and far enough that its top is no higher
            // than 0.8 x-height.
            v = std::max({v, sub1 * em, sub.height - 0.8 * p.xHeight});
            sub.x = nucleusWidth - delta;
            sub.y = v;
            width = std::max(width, sub.x + sub.width);
            extend(out, sub);
            out.children.push_back(std::move(sub));
        }
        // scriptSpace is added after the whole box, so the next atom does not touch the scripts.
        out.width = width + scriptSpace * p.em;
        return out;
    }

    // An operator with its scripts centred above and below it.
    Box limits(const Node& n, Style style) {
        const SizeParams& p = params(style);
        Box nucleus = node(n.body.front(), style);
        const double delta = nucleus.italicCorrection;
        Box out;
        double width = nucleus.width;
        Box sup;
        Box sub;
        if (n.hasUpper) {
            sup = list(n.upper, style.superscript());
            width = std::max(width, sup.width);
        }
        if (n.hasLower) {
            sub = list(n.lower, style.subscript());
            width = std::max(width, sub.width);
        }
        // Everything is centred in the width of the widest part; the limits shift by half the
        // italic correction in opposite directions, the upper one right and the lower one left,
        // following the operator's slant.
        nucleus.x = (width - nucleus.width) / 2;
        const double top = nucleus.height;
        const double bottom = nucleus.depth;
        const double right = nucleus.x + nucleus.width;
        extend(out, nucleus);
        out.children.push_back(std::move(nucleus));
        if (n.hasUpper) {
            // The upper gap is at least 0.111 em (0.167 em below), and more when the limit's depth
            // (height below) is small, so its baseline stays at least 0.2 em (0.6 em) from the
            // operator.
            const double gap = std::max(bigOpSpacing1 * p.em, bigOpSpacing3 * p.em - sup.depth);
            sup.x = (width - sup.width + delta) / 2;
            sup.y = -(top + gap + sup.depth);
            extend(out, sup);
            out.children.push_back(std::move(sup));
        }
        if (n.hasLower) {
            const double gap = std::max(bigOpSpacing2 * p.em, bigOpSpacing4 * p.em - sub.height);
            sub.x = (width - sub.width - delta) / 2;
            sub.y = bottom + gap + sub.height;
            extend(out, sub);
            out.children.push_back(std::move(sub));
        }
        // Primes follow the operator's right edge on the baseline, not the upper limit.
        if (n.primes > 0) {
            Box marks = primes(n.primes, style);
            marks.x = right;
            width = std::max(width, right + marks.width);
            extend(out, marks);
            out.children.push_back(std::move(marks));
        }
        out.width = width;
        return out;
    }

    Box op(const Node& n, Style style) {
        if (!n.large) {
            // A small operator either lays out its body or, when it has only text, sets that text
            // upright in the text family.
            if (!n.body.empty() || n.text.isEmpty()) {
                return list(n.body, style);
            }
            return glyph(n.text,
                         style.size() * stylesPerSlot + styleOf(false, n.bold, Node::Family::Text),
                         false);
        }
        // A large operator: bigger in display style, centred on the axis.
        const SizeParams& p = params(style);
        const bool integral = isIntegral(n.text);
        // In display style large operators use the 1.4× slot and integrals the 1.9× slot; in other
        // styles they use the style's own size.
        const int slot = style.level == 0 ? (integral ? displayIntegralSlot : displayOperatorSlot)
                                          : style.size();
        Box g =
            glyph(n.text, slot * stylesPerSlot + styleOf(false, n.bold, Node::Family::Math), false);
        // The ink's overhang past the advance becomes the operator's italic correction, which
        // scripts() and limits() offset by.
        const double slant = g.ink.isNull() ? 0 : std::max(0.0, g.ink.right() - g.width);
        // Centres the glyph's extent on the axis: e.g. height 12 and depth 4 with axis 3.5 give y
        // = −3.5 + 4 = 0.5, spanning −11.5 to 4.5 with its middle at −3.5.
        g.y = -p.axis - (g.depth - g.height) / 2;
        Box out;
        out.width = g.width + slant;
        out.italicCorrection = slant;
        extend(out, g);
        out.children.push_back(std::move(g));
        return out;
    }

    Box radical(const Node& n, Style style) {
        const SizeParams& p = params(style);
        Box body = list(n.body, style.crampedStyle());
        const double theta = p.rule;
        // phi is the clearance between the body and the bar: θ plus a quarter x-height in display
        // style, 1.25θ otherwise.
        double phi = style.level == 0 ? theta + p.xHeight / 4 : 1.25 * theta;
        const double needed = body.height + body.depth + phi + theta;
        // The sign is at least 1.02 em tall; any height beyond what the body needs is split
        // evenly, half above the body and half below it.
        const double total = std::max(needed, 1.02 * p.em);
        phi += (total - needed) / 2;
        const double top = body.height + phi + theta;
        const double bottom = total - top;
        // The sign widens with its height up to 1.1 em; e.g. em 14 and total 14.28 give 0.56 · 14
        // + 0.04 · 14.28, about 8.41.
        const double signWidth = std::min(0.56 * p.em + 0.04 * total, 1.1 * p.em);
        const double mu = p.em / 18;

        Box out;
        double x = 0;
        if (n.hasUpper) {
            // The index is always set in scriptscript style, uncramped.
            Box index = list(n.upper, Style{3, false});
            index.x = 5 * mu;
            // Its bottom sits 0.6 of the sign's height above the sign's bottom.
            const double raise = 0.6 * total - bottom;
            index.y = -(raise + index.depth);
            // The sign moves right by however far the index reaches past 10 mu, so a wide index
            // pushes the whole radical right.
            x = std::max(0.0, index.x + index.width - 10 * mu);
            // The index sits over the sign's left stroke, never left of the formula.
            if (index.x + index.width - 10 * mu < 0) {
                index.x = 0;
            }
            extend(out, index);
            out.children.push_back(std::move(index));
        }
        Box sign = shape(u'\u221A', signWidth, top, bottom, p.stroke);
        sign.x = x;
        // The bar starts half a rule inside the sign's right end and runs 0.1 em past the body.
        Box bar = rule(x + signWidth - 0.5 * theta, -(top - theta / 2),
                       body.width + 0.1 * p.em + 0.5 * theta, theta / 2, theta / 2);
        body.x = x + signWidth + 0.05 * p.em;
        out.width = bar.x + bar.width;
        extend(out, sign);
        extend(out, bar);
        extend(out, body);
        // Leaves one rule of clearance above the bar.
        out.height += theta;
        out.children.push_back(std::move(sign));
        out.children.push_back(std::move(bar));
        out.children.push_back(std::move(body));
        return out;
    }

    Box accent(const Node& n, Style style) {
        const SizeParams& p = params(style);
        const double em = p.em;
        const double theta = p.rule;
        Box base = list(n.body, style.crampedStyle());
        // The centre of a lone glyph's ink (an italic letter leans right), else of the box.
        double centre = base.width / 2;
        if (base.children.size() == 1 && base.children.front().kind == Box::Kind::Glyphs &&
            !base.children.front().ink.isNull()) {
            const Box& g = base.children.front();
            centre = g.x + g.ink.center().x() + (g.italicCorrection > 0 ? 0.05 * em : 0);
        }
        Box out;
        out.width = base.width;
        const double baseTop = base.height;
        const double baseBottom = base.depth;
        extend(out, base);
        out.children.push_back(std::move(base));
        auto place = [&](Box mark) {
            extend(out, mark);
            out.children.push_back(std::move(mark));
        };
        // A wide accent is at least 0.4 em even over a narrow base.
        const double wide = std::max(out.width, 0.4 * em);
        switch (n.accent) {
        case u'\u0305': // overline
            // The overline sits 3θ above the base, and one rule of space is added above it (below,
            // for the underline).
            place(rule(0, -(baseTop + 3 * theta + theta / 2), out.width, theta / 2, theta / 2));
            out.height += theta;
            return out;
        case u'\u0332': // underline
            place(rule(0, baseBottom + 3 * theta + theta / 2, out.width, theta / 2, theta / 2));
            out.depth += theta;
            return out;
        case u'\u23DE':
        case u'\u23DF': {
            // The brace's height grows with its width up to half an em; e.g. a 100 px base at em
            // 14 gives min(7, 2.8 + 5) = 7.
            const double h = std::min(0.5 * em, 0.2 * em + 0.05 * out.width);
            const bool over = n.accent == u'\u23DE';
            Box brace = shape(n.accent, out.width, h, 0, p.stroke);
            // An over brace ends 0.12 em above the base and an under brace starts 0.12 em below
            // it; both boxes are all height and no depth.
            brace.y = over ? -(baseTop + 0.12 * em) : baseBottom + 0.12 * em + h;
            place(std::move(brace));
            return out;
        }
        default:
            break;
        }
        // 0.45 em by 0.2 em, kept by any accent no case below names.
        double w = 0.45 * em;
        double h = 0.2 * em;
        switch (n.accent) {
        case u'\u0302': // hat
        case u'\u030C': // check
            // Wide forms stretch to the base's width; wide hats, checks and tildes also grow
            // taller with width, up to a cap.
            w = n.large ? wide : 0.45 * em;
            h = n.large ? std::min(0.2 * em + 0.04 * w, 0.4 * em) : 0.2 * em;
            break;
        case u'\u0303': // tilde
            w = n.large ? wide : 0.5 * em;
            h = n.large ? std::min(0.14 * em + 0.02 * w, 0.3 * em) : 0.14 * em;
            break;
        case u'\u20D7':
        case u'\u2192':
        case u'\u20D6':
            w = n.large ? wide : 0.5 * em;
            h = 0.22 * em;
            break;
        case u'\u0307':
            w = 0.14 * em;
            h = 0.14 * em;
            break;
        case u'\u0308':
            w = 0.38 * em;
            h = 0.14 * em;
            break;
        case u'\u0306':
            w = 0.4 * em;
            h = 0.16 * em;
            break;
        default: // bar
            break;
        }
        // The accent's bottom is 0.1 em above the base, or above half the x-height when the base
        // is shorter, so accents over low letters line up.
        const double bottom = std::max(baseTop, 0.5 * p.xHeight) + 0.1 * em;
        // A wide accent is centred on the box and any other on the ink centre found above.
        const double left = n.large ? (out.width - w) / 2 : centre - w / 2;
        // The bar accent is drawn as a rule w wide instead of a shape.
        if (n.accent == u'\u0304') {
            place(rule(left, -(bottom + theta / 2), w, theta / 2, theta / 2));
            return out;
        }
        // The mark's stroke is 0.06 em, 1.4 times that for a bold formula.
        Box mark = shape(n.accent, w, h, 0, 0.06 * em * (font_.bold ? 1.4 : 1.0));
        mark.x = left;
        mark.y = -bottom;
        place(std::move(mark));
        return out;
    }

    Box array(const Node& n, Style outer) {
        using Kind = Node::ArrayKind;
        // Aligned and Rows cells keep the outer style; the other kinds are at least text style. No
        // cell is cramped.
        const bool display = n.arrayKind == Kind::Aligned || n.arrayKind == Kind::Rows;
        const Style cellStyle = display ? Style{std::max(outer.level, 0), false}
                                        : Style{std::max(outer.level, 1), false};
        // The spacing uses the outer style's em, not the cells'.
        const SizeParams& p = params(outer);
        const double em = p.em;
        // Column alignments and vertical rules (before each column, and after the last).
        QString align;
        std::vector<int> vlines{0};
        // Only Array reads a column spec from its text; each | adds a rule before the next column,
        // e.g. "|c|l" gives align "cl" and vlines 1, 1, 0.
        if (n.arrayKind == Kind::Array) {
            for (QChar c : n.text) {
                if (c == u'|') {
                    ++vlines.back();
                } else {
                    align += c;
                    vlines.push_back(0);
                }
            }
        }
        std::size_t columns = 0;
        for (const Node& row : n.body) {
            columns = std::max(columns, row.body.size());
        }
        columns = std::max<std::size_t>(columns, 1);
        // Missing alignments: cases are left-aligned, aligned alternates right and left starting
        // with right, array repeats its last spec letter (or c), and the rest are centred.
        while (std::size_t(align.size()) < columns) {
            switch (n.arrayKind) {
            case Kind::Cases:
                align += QLatin1Char('l');
                break;
            case Kind::Aligned:
                align += align.size() % 2 == 0 ? QLatin1Char('r') : QLatin1Char('l');
                break;
            case Kind::Array:
                align += align.isEmpty() ? QLatin1Char('c') : align.back();
                break;
            default:
                align += QLatin1Char('c');
                break;
            }
        }
        // Extra vlines entries from a spec wider than the rows are dropped.
        vlines.resize(columns + 1, 0);

        // The cells, and the widths of the columns and the extent of the rows.
        std::vector<std::vector<Box>> cells;
        std::vector<double> widths(columns, 0.0);
        std::vector<double> heights;
        std::vector<double> depths;
        const double stretch = n.arrayKind == Kind::Cases ? 1.2 : 1.0;
        // Each row reaches at least 0.84 em above its baseline and 0.36 em below it, 1.2 times as
        // far in cases.
        const double strutHeight = 0.7 * 1.2 * em * stretch;
        const double strutDepth = 0.3 * 1.2 * em * stretch;
        for (const Node& row : n.body) {
            std::vector<Box> line;
            double h = strutHeight;
            double d = strutDepth;
            for (std::size_t c = 0; c < row.body.size(); ++c) {
                Box cell = list(row.body[c].body, cellStyle);
                widths[c] = std::max(widths[c], cell.width);
                h = std::max(h, cell.height);
                d = std::max(d, cell.depth);
                line.push_back(std::move(cell));
            }
            cells.push_back(std::move(line));
            heights.push_back(h);
            depths.push_back(d);
        }

        // Column positions: the gap before each column and after the last.
        std::vector<double> gaps(columns + 1, 0.0);
        for (std::size_t c = 1; c < columns; ++c) {
            switch (n.arrayKind) {
            case Kind::Aligned:
                // In aligned, each right/left pair of columns touches, and a 2 em gap separates
                // the pairs.
                gaps[c] = c % 2 == 1 ? 0 : 2 * em;
                break;
            default:
                gaps[c] = em;
                break;
            }
        }
        if (n.arrayKind == Kind::Array) {
            // Only array has outer padding, half an em before the first column and after the last.
            gaps.front() = gaps.back() = 0.5 * em;
        }
        const double ruleWidth = p.rule;
        std::vector<double> left(columns, 0.0);
        std::vector<double> boundary(columns + 1, 0.0);
        double x = 0;
        for (std::size_t c = 0; c <= columns; ++c) {
            // A group of rules starts at the middle of the gap before column c, and each rule
            // reserves twice its width.
            boundary[c] = x + gaps[c] / 2;
            x += gaps[c] + vlines[c] * 2 * ruleWidth;
            if (c < columns) {
                left[c] = x;
                x += widths[c];
            }
        }
        // With a rule at an edge, the rule is the edge.
        if (vlines.front() > 0) {
            boundary.front() = 0;
        }
        if (vlines.back() > 0) {
            boundary.back() = x - ruleWidth;
        }
        const double width = x;

        // Rows top down, centred on the axis as a whole.
        const double jot = display ? 0.3 * em : 0;
        double total = 0;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            total += heights[r] + depths[r];
            if (r + 1 < cells.size()) {
                // The space between rows is the jot (0.3 em for the display kinds) plus the row's
                // own extra space in mu.
                total += jot + n.body[r].mu * em / 18;
            }
        }
        const double top = -(p.axis + total / 2);
        Box out;
        out.width = width;
        double y = top;
        std::vector<double> lines; // the y of each horizontal rule
        for (std::size_t r = 0; r < cells.size(); ++r) {
            // A row's rule flag draws a line at its top; the array's own flag adds one after the
            // last row.
            if (n.body[r].rule) {
                lines.push_back(y);
            }
            const double baseline = y + heights[r];
            for (std::size_t c = 0; c < cells[r].size(); ++c) {
                Box& cell = cells[r][c];
                const QChar a = align[qsizetype(c)];
                const double free = widths[c] - cell.width;
                cell.x = left[c] + (a == u'l' ? 0 : a == u'r' ? free : free / 2);
                cell.y = baseline;
                extend(out, cell);
                out.children.push_back(std::move(cell));
            }
            y = baseline + depths[r];
            if (r + 1 < cells.size()) {
                // A negative extra space is held back so the next row's baseline never rises above
                // this row's.
                y += jot + std::max(n.body[r].mu * em / 18, -(heights[r + 1] + depths[r]));
            }
        }
        if (n.rule) {
            lines.push_back(y);
        }
        const double bottom = y;
        for (double at : lines) {
            Box line = rule(0, at, width, ruleWidth / 2, ruleWidth / 2);
            extend(out, line);
            out.children.push_back(std::move(line));
        }
        for (std::size_t c = 0; c <= columns; ++c) {
            for (int k = 0; k < vlines[c]; ++k) {
                // Vertical rules span the whole block; top is negative, so −top is the height
                // above the baseline.
                Box line = rule(boundary[c] + 2 * k * ruleWidth, 0, ruleWidth, -top, bottom);
                extend(out, line);
                out.children.push_back(std::move(line));
            }
        }
        return out;
    }

    Box sizedDelimiter(const Node& n, Style style) {
        const SizeParams& p = params(style);
        static constexpr double totals[] = {1.0, 1.2, 1.8, 2.4, 3.0};
        // Sizes 0 to 4 give 1.0 to 3.0 em in total, larger sizes count as 4, and the delimiter is
        // centred on the axis.
        const double total = totals[std::min<int>(n.size, 4)] * p.em;
        return delimiter(n.open, p.axis + total / 2, total / 2 - p.axis, p);
    }

    Box boxed(const Node& n, Style style) {
        const SizeParams& p = params(style);
        const double pad = 0.3 * p.em;
        const double r = p.rule;
        Box body = list(n.body, style);
        // The frame lies inside the box: the body is inset by 0.3 em plus one rule on each side,
        // e.g. em 14 and rule 1 give 5.2 px.
        const double top = body.height + pad + r;
        const double bottom = body.depth + pad + r;
        const double width = body.width + 2 * (pad + r);
        Box out;
        body.x = pad + r;
        out.width = width;
        extend(out, body);
        out.children.push_back(std::move(body));
        for (Box line : {rule(0, -top + r / 2, width, r / 2, r / 2),
                         rule(0, bottom - r / 2, width, r / 2, r / 2), rule(0, 0, r, top, bottom),
                         rule(width - r, 0, r, top, bottom)}) {
            extend(out, line);
            out.children.push_back(std::move(line));
        }
        return out;
    }

    Box leftRight(const Node& n, Style style) {
        const SizeParams& p = params(style);
        Box body = list(n.body, style);
        const double a = p.axis;
        // half is the body's larger reach from the axis, up or down, so both delimiters are
        // symmetric about the axis.
        const double half = std::max(body.height - a, body.depth + a);
        // e.g. half 10 at em 14 gives max(18.02, 13, minDelimiter); with a smaller minDelimiter
        // the total is 18.02.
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
        // "." or 0 gives an empty box nullDelimiterSpace wide. For other characters the width
        // grows with the total height up to a cap for each shape, so tall parentheses get wider.
        if (c == u'.' || c == 0) {
            b.width = nullDelimiterSpace * p.em;
            return b;
        }
        const double total = top + bottom;
        double width = 0;
        switch (c) {
        case u'(':
        case u')':
            width = std::min(0.32 * p.em + 0.05 * total, 0.75 * p.em);
            break;
        case u'{':
        case u'}':
            width = std::min(0.42 * p.em + 0.04 * total, 0.8 * p.em);
            break;
        case u'|':
            width = 0.28 * p.em;
            break;
        case u'\u2016':
            width = 0.45 * p.em;
            break;
        case u'\u27E8':
        case u'\u27E9':
            width = std::min(0.36 * p.em + 0.05 * total, 0.75 * p.em);
            break;
        case u'/':
        case u'\\':
            width = std::min(0.2 * p.em + 0.2 * total, 1.2 * p.em);
            break;
        default: // [ ] and the floor and ceiling brackets
            width = std::min(0.28 * p.em + 0.02 * total, 0.5 * p.em);
            break;
        }
        return shape(c, width, top, bottom, p.stroke);
    }

    FontSet& fonts_;
    Font font_;
    std::array<std::int16_t, faceCount> local_;
    std::vector<QFont> used_;
};

// Empty rectangles add nothing, and the first non-empty one starts the bounds.
void unite(QRectF& bounds, const QRectF& r) {
    if (!(r.width() > 0 && r.height() > 0)) {
        return;
    }
    bounds = bounds.isNull() ? r : bounds.united(r);
}

// ox and oy are the box's origin in layout coordinates. Glyph boxes add their ink, rules and
// shapes their whole box, and lists recurse with each child's offset added.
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

// Rounds up while tolerating float noise: 12.0000001 gives 12, 11.3 gives 12, and zero or negative
// values give 0.
double wholePixels(double v) {
    return v > 1e-6 ? std::ceil(v - 1e-6) : 0;
}

} // namespace

Layout layout(const NodeList& nodes, const Font& font) {
    const Font f = normalized(font);
    FontSet& fonts = fontSet(f);
    Layout out;
    Layouter layouter(fonts, f);
    out.box = layouter.list(nodes, Style{});
    out.faces = layouter.takeFaces();
    QRectF ink;
    inkBounds(out.box, 0, 0, ink);
    const Box& b = out.box;
    // A formula with no ink gets a zero rectangle at the origin, so the extents below fall back to
    // the box.
    if (ink.isNull()) {
        ink = QRectF(0, 0, 0, 0);
    }
    // left is how far ink reaches left of the origin, and it is added to the width. Width, ascent
    // and descent each take the larger of box and ink, so no painted ink lies outside them.
    out.left = std::max(0.0, -ink.left());
    out.width = out.left + std::max({b.width, ink.right(), 0.0});
    out.ascent = std::max({b.height, -ink.top(), 0.0});
    out.descent = std::max({b.depth, ink.bottom(), 0.0});
    return out;
}

Metrics metricsOf(const Layout& layout) {
    Metrics m;
    m.ok = true;
    // Each extent is rounded up on its own.
    m.width = wholePixels(layout.width);
    m.ascent = wholePixels(layout.ascent);
    m.descent = wholePixels(layout.descent);
    return m;
}

Metrics measure(const QString& tex, const Font& font) {
    ParseResult parsed = parse(tex);
    // A parse error is moved into the returned metrics; a valid text goes through the same layout
    // and rounding as TexFormula.
    if (!parsed.ok()) {
        Metrics m;
        m.error = std::move(parsed.error);
        return m;
    }
    return metricsOf(layout(parsed.nodes, font));
}

} // namespace tex
