// The viewer's renderer of regulation markup: the piece tree it makes of a fragment, the block
// widths, and the regulation id a rendered link opens.
#include "regulation_text/rich_text_renderer.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using rich_text::Piece;
using rich_text::Pieces;

namespace {

// Declared ahead because describe(const Piece&) recurses into this overload for a block's marker
// and content.
QString describe(const Pieces& pieces);

// A newline is written as backslash-n so each expected string stays on one line. Quotes inside the
// text are left as they are.
QString quoted(const QString& text) {
    QString t = text;
    t.replace(u'\n', u"\\n"_s);
    return u'"' + t + u'"';
}

// An unstyled piece shows only "/plain". A styled piece with no flags set adds nothing, which is
// why most expected runs have no suffix. A link target is added after "->" only when it is
// non-empty.
QString flags(const Piece& p) {
    if (!p.styled)
        return u"/plain"_s;
    QString out;
    if (p.style.bold)
        out += u"/b"_s;
    if (p.style.italic)
        out += u"/i"_s;
    if (p.style.underline)
        out += u"/u"_s;
    if (p.style.link)
        out += u"/link"_s;
    if (!p.linkTarget.isEmpty())
        out += u"->"_s + p.linkTarget;
    return out;
}

// A block is written as [p<leftPadding> m<markerWidth> t<topMargin> b<bottomMargin>
// left]{marker}{content}. The m part and the marker appear only for a positive marker width, t
// only when nonzero, and "left" only for left alignment; b is always written. For example, [p16
// m28 b6]{"a."/b}{"satu;"} is padding 16, a 28-wide marker column, bottom margin 6 and a bold
// marker "a.".
QString describe(const Piece& p) {
    switch (p.kind) {
    case Piece::Kind::Run:
        return quoted(p.text) + flags(p);
    case Piece::Kind::Superscript:
        return u'^' + quoted(p.text) + flags(p);
    case Piece::Kind::Subscript:
        return u'_' + quoted(p.text) + flags(p);
    case Piece::Kind::Formula:
        return u'$' + quoted(p.text) + flags(p);
    case Piece::Kind::Block: {
        QString head = u"[p"_s + QString::number(p.leftPadding);
        if (p.markerWidth > 0)
            head += u" m"_s + QString::number(p.markerWidth);
        if (p.topMargin != 0)
            head += u" t"_s + QString::number(p.topMargin);
        head += u" b"_s + QString::number(p.bottomMargin);
        if (p.align == Piece::Align::Left)
            head += u" left"_s;
        head += u']';
        if (p.markerWidth > 0)
            head += u'{' + describe(p.marker) + u'}';
        return head + u'{' + describe(p.content) + u'}';
    }
    }
    // Reached only for a kind the switch does not list; it then describes the piece as nothing.
    return {};
}

// Pieces are joined with single blanks, and an empty list gives an empty string, as the "empty
// fragment" row expects.
QString describe(const Pieces& pieces) {
    QStringList parts;
    for (const Piece& p : pieces)
        parts << describe(p);
    return parts.join(u' ');
}

} // namespace

class TestViewerRichText : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void formulaIsConverted();
    void blockWidths_data();
    void blockWidths();
    void deepNestingIsCapped();
    void manyOpenListsStayFinite();
    void linkTargets_data();
    void linkTargets();
};

// Columns: the fragment, the flag passed as the parser's option (set only in rows named as an
// article explanation), and the expected description.
void TestViewerRichText::pieces_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("pasal");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty fragment") << QString() << false << QString();
    QTest::newRow("plain text") << u"Cukup jelas."_s << false << u"\"Cukup jelas.\""_s;

    // Lists.
    QTest::newRow("lettered list")
        << u"<ol type='a'><li>satu;</li><li>dua.</li></ol>"_s << false
        << u"[p16 m28 b6]{\"a.\"/b}{\"satu;\"} [p16 m28 b6]{\"b.\"/b}{\"dua.\"}"_s;
    QTest::newRow("lettered list, double quotes")
        << u"<ol type=\"a\"><li>x</li></ol>"_s << false << u"[p16 m28 b6]{\"a.\"/b}{\"x\"}"_s;
    QTest::newRow("alpha class") << u"<ol class=\"list-alpha\"><li>x</li></ol>"_s << false
                                 << u"[p16 m28 b6]{\"a.\"/b}{\"x\"}"_s;
    QTest::newRow("bullets") << u"<ul><li>x</li><li>y</li></ul>"_s << false
                             << u"[p16 m28 b6]{\"•\"/b}{\"x\"} [p16 m28 b6]{\"•\"/b}{\"y\"}"_s;
    // Each open list adds 16 to the padding: one list gives 16, two give 32, three give 48.
    QTest::newRow("two lists open: 32")
        << u"<ol><ol><li>x</li></ol></ol>"_s << false << u"[p32 m28 b6]{\"1.\"/b}{\"x\"}"_s;
    QTest::newRow("three lists open: 48")
        << u"<ol><ol><ul><li>x</li></ul></ol></ol>"_s << false << u"[p48 m28 b6]{\"•\"/b}{\"x\"}"_s;
    QTest::newRow("explanation-li-alpha: 24 at any depth")
        << u"<ol><ol><li class='explanation-li-alpha'>x</li></ol></ol>"_s << false
        << u"[p24 m28 b6]{\"1.\"/b}{\"x\"}"_s;
    QTest::newRow("explanation-li-alpha outside a list")
        << u"<li class='explanation-li-alpha'>x</li>"_s << false
        << u"[p24 m28 b6]{\"a.\"/b}{\"x\"}"_s;
    QTest::newRow("item outside a list: its own bracketed marker")
        << u"<li>(2) kata</li>"_s << false << u"[p16 m28 b6]{\"(2)\"/b}{\"kata\"}"_s;
    QTest::newRow("item outside a list: computed 1.")
        << u"<li>kata</li>"_s << false << u"[p16 m28 b6]{\"1.\"/b}{\"kata\"}"_s;
    QTest::newRow("leading marker keeps the run's style and all the rest")
        << u"<li><i>1. satu\ndua</i></li>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b/i}{\"satu\\ndua\"/i}"_s;
    // Together with the next row, this marks the marker-length limit. Eight characters keep the
    // m28 column; nine send the marker back into the content as a bold run with no marker column.
    QTest::newRow("marker of nine characters goes back to the text")
        << u"<li><span class='li-marker'>123456789</span><span class='li-content'>x</span></li>"_s
        << false << u"[p16 b6]{\"123456789\"/b \"x\"}"_s;
    QTest::newRow("marker of eight characters keeps its column")
        << u"<li><span class='li-marker'>12345678</span><span class='li-content'>x</span></li>"_s
        << false << u"[p16 m28 b6]{\"12345678\"/b}{\"x\"}"_s;
    // The sub-row takes a count of its own, so the item after it is numbered 3 rather than 2.
    QTest::newRow("sub-row advances the list's counter")
        << u"<ol><li>a</li><div class='li-sub-row'><span class='li-sub-marker'>-</span>"
           u"<span class='li-sub-content'>b</span></div><li>c</li></ol>"_s
        << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"a\"} [p24 m28 b6]{\"-\"/b}{\"b\"} "
           u"[p16 m28 b6]{\"3.\"/b}{\"c\"}"_s;
    // The explanation-sub-row rows below convert em at 16 units each (1.5em gives 24). Without a
    // margin the padding is 24, or 32 when the flag is set. Pixels are taken as written, and a
    // margin that does not parse gives 32.
    QTest::newRow("li-sub-row in an article explanation: 16")
        << u"<div class='li-sub-row'>x</div>"_s << true << u"[p16 b6]{\"x\"}"_s;
    QTest::newRow("explanation-sub-row with margin 1.5em")
        << u"<div class='explanation-sub-row' style='margin-left: 1.5em;'><span "
           u"class='sub-marker'>a.</span><span class='sub-content'>x</span></div>"_s
        << false << u"[p24 m28 b6]{\"a.\"/b}{\"x\"}"_s;
    QTest::newRow("explanation-sub-row without margin")
        << u"<div class='explanation-sub-row'>x</div>"_s << false << u"[p24 b6]{\"x\"}"_s;
    QTest::newRow("explanation-sub-row without margin, article explanation")
        << u"<div class='explanation-sub-row'>x</div>"_s << true << u"[p32 b6]{\"x\"}"_s;
    QTest::newRow("explanation-sub-row, margin in px")
        << u"<div class='explanation-sub-row' style='margin-left:10px'>x</div>"_s << false
        << u"[p10 b6]{\"x\"}"_s;
    QTest::newRow("explanation-sub-row, margin that does not parse")
        << u"<div class='explanation-sub-row' style='margin-left: 1.2.3em'>x</div>"_s << false
        << u"[p32 b6]{\"x\"}"_s;
    // An item's text is drawn as a paragraph's.
    QTest::newRow("an item has links, scripts and line breaks")
        << u"<li><a href='?id=42'>Pasal 4</a><sup>2</sup><br></li>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"Pasal 4\"/b/u/link->?id=42 ^\"2\" \"\\n\"/plain}"_s;
    QTest::newRow("square metres in an item")
        << u"<ol><li>luas 36 m<sup>2</sup>;</li></ol>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"luas 36 m\" ^\"2\" \";\"}"_s;
    QTest::newRow("formula in an item")
        << u"<li>nilai `a/b` tetap</li>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"nilai \" $\"a/b\" \" tetap\"}"_s;
    QTest::newRow("subscript in a sub-row")
        << u"<div class='li-sub-row'><span class='li-sub-marker'>a.</span>"
           u"<span class='li-sub-content'>H<sub>2</sub>O</span></div>"_s
        << false << u"[p24 m28 b6]{\"a.\"/b}{\"H\" _\"2\" \"O\"}"_s;
    // Table cells are kept apart: a blank between cells, a new line per row.
    QTest::newRow("table cells")
        << u"<table><tr><th>Golongan</th><th>Tarif</th></tr><tr><td>A</td><td>Rp10.000</td>"
           u"</tr></table>"_s
        << false << u"\"Golongan\" \" \" \"Tarif\" \"\\n\"/plain \"A\" \" \" \"Rp10.000\""_s;
    QTest::newRow("table in an item")
        << u"<li><table><tr><td>A</td><td>Rp10.000</td></tr></table></li>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"A\" \" \" \"Rp10.000\"}"_s;
    QTest::newRow("bold inside an item restores the item's start")
        << u"<b><li>a <b>b</b> c</li></b>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"a \"/b \"b\"/b \" c\"/b}"_s;

    // A list inside a list item numbers itself and the outer list goes on counting.
    QTest::newRow("nested list in an item")
        << u"<ol><li>a<ol><li>x</li><li>y</li></ol></li><li>b</li></ol>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"a\"} [p32 m28 b6]{\"1.\"/b}{\"x\"} "
           u"[p32 m28 b6]{\"2.\"/b}{\"y\"} [p16 m28 b6]{\"2.\"/b}{\"b\"}"_s;
    QTest::newRow("nested list closed before its item")
        << u"<ol><li>a<ul><li>x</ul></li><li>b</li></ol>"_s << false
        << u"[p16 m28 b6]{\"1.\"/b}{\"a\"} [p32 m28 b6]{\"•\"/b}{\"x\"} "
           u"[p16 m28 b6]{\"2.\"/b}{\"b\"}"_s;

    // Divisions and paragraphs.
    QTest::newRow("division margin-left 2.0em")
        << u"<div style='margin-left: 2.0em'>x</div>"_s << false << u"[p32 t2 b6]{\"x\"}"_s;
    QTest::newRow("division padding-left 10px")
        << u"<div style='padding-left: 10px'>x</div>"_s << false << u"[p10 t2 b6]{\"x\"}"_s;
    QTest::newRow("division padding-left 1em")
        << u"<div style='padding-left:1em'>x</div>"_s << false << u"[p16 t2 b6]{\"x\"}"_s;
    QTest::newRow("division padding-left without unit is pixels")
        << u"<div style='padding-left: 12'>x</div>"_s << false << u"[p12 t2 b6]{\"x\"}"_s;
    QTest::newRow("li-paragraph division")
        << u"<div class='li-paragraph'>x</div>"_s << false << u"[p24 t2 b6]{\"x\"}"_s;
    // A heading division gets zero padding, top 10, bottom 4, left alignment and bold text,
    // whatever margin it declares.
    QTest::newRow("heading division")
        << u"<div class='explanation-node-title' style='margin-left: 0.0em; font-weight: bold'>"
           u"Ayat (1)</div>"_s
        << false << u"[p0 t10 b4 left]{\"Ayat (1)\"/b}"_s;
    QTest::newRow("fw-bold division")
        << u"<div class='fw-bold'>x</div>"_s << false << u"[p0 t10 b4 left]{\"x\"/b}"_s;
    QTest::newRow("division with a leading marker")
        << u"<div style='margin-left: 1em'>a. teks</div>"_s << false
        << u"[p16 m28 b6]{\"a.\"/b}{\"teks\"}"_s;
    QTest::newRow("transparent wrapper")
        << u"<div class='penjelasan-umum-container'>x<b>y</b></div>z"_s << false
        << u"\"x\" \"y\"/b \"z\""_s;
    QTest::newRow("paragraph") << u"<p>satu</p><p>dua</p>"_s << false
                               << u"[p0 b6]{\"satu\"} [p0 b6]{\"dua\"}"_s;
    QTest::newRow("paragraph with a marker: 32 column")
        << u"<p>1. menjamin</p>"_s << false << u"[p0 m32 b6]{\"1.\"/b}{\"menjamin\"}"_s;
    QTest::newRow("explanation-heading paragraph")
        << u"<p class='explanation-heading'>Judul</p>"_s << false << u"[p0 b6]{\"Judul\"/b}"_s;
    // Each division closes at its own tag, so "c" stays inside the outer block and "d" falls
    // outside both.
    QTest::newRow("nested division ends at its own close tag")
        << u"<div>a<div>b</div>c</div>d"_s << false
        << u"[p0 t2 b6]{\"a\" [p0 t2 b6]{\"b\"} \"c\"} \"d\""_s;
    QTest::newRow("close tags no level expects are ignored")
        << u"a</div></p></ol></ul></li>b"_s << false << u"\"a\" \"b\""_s;
    QTest::newRow("unclosed division ends with the fragment")
        << u"<div>a<p>b"_s << false << u"[p0 t2 b6]{\"a\" [p0 b6]{\"b\"}}"_s;

    // Inline styles.
    QTest::newRow("bold never closed")
        << u"a<b>b<i>c</i>d"_s << false << u"\"a\" \"b\"/b \"c\"/b/i \"d\"/b"_s;
    QTest::newRow("bold closing restores the level's start")
        << u"<div class='fw-bold'>a</b>b</div>"_s << false
        << u"[p0 t10 b4 left]{\"a\"/b \"b\"/b}"_s;
    QTest::newRow("strong, em, u")
        << u"<strong>a</strong><em>b</em><u>c</u>"_s << false << u"\"a\"/b \"b\"/i \"c\"/u"_s;
    QTest::newRow("marker span is bold")
        << u"<span class='li-marker'>1.</span></span>x"_s << false << u"\"1.\"/b \"x\""_s;
    QTest::newRow("tags in upper case")
        << u"<B>a</B><BR/>b"_s << false << u"\"a\"/b \"\\n\"/plain \"b\""_s;
    QTest::newRow("line breaks") << u"a<br>b<br />c<br/>d"_s << false
                                 << u"\"a\" \"\\n\"/plain \"b\" \"\\n\"/plain \"c\" \"\\n\"/plain "
                                    u"\"d\""_s;
    QTest::newRow("superscript and subscript")
        << u"m<sup>2</sup> H<sub>2</sub>O"_s << false << u"\"m\" ^\"2\" \" H\" _\"2\" \"O\""_s;
    QTest::newRow("formula between backquotes")
        << u"nilai `a/b` tetap"_s << false << u"\"nilai \" $\"a/b\" \" tetap\""_s;
    QTest::newRow("single backquote") << u"nilai `a/b"_s << false << u"\"nilai \" $\"a/b\""_s;
    QTest::newRow("backquotes side by side") << u"a``b"_s << false << u"\"a\" \"b\""_s;
    QTest::newRow("bold formula") << u"<b>`x`</b>"_s << false << u"$\"x\"/b"_s;

    // Links.
    QTest::newRow("link") << u"lihat <a href=\"https://contoh.id/p?id=42\">Pasal 4</a>."_s << false
                          << u"\"lihat \" \"Pasal 4\"/b/u/link->https://contoh.id/p?id=42 \".\""_s;
    QTest::newRow("link in single quotes, as written")
        << u"<A HREF='x'>a</A><a href='Y?id=1'>b</a>"_s << false
        << u"\"a\" \"b\"/b/u/link->Y?id=1"_s;
    QTest::newRow("anchor without href changes nothing")
        << u"<a name='x'>a</a>"_s << false << u"\"a\""_s;

    // Malformed markup.
    // A "<" starts a tag only when a letter, "/" or "!" follows it.
    QTest::newRow("stray <") << u"a < b <"_s << false << u"\"a < b <\""_s;
    QTest::newRow("empty tag is text") << u"a<>b"_s << false << u"\"a<>b\""_s;
    QTest::newRow("less than or equal")
        << u"Tarif paling tinggi &lt;= 10%"_s << false << u"\"Tarif paling tinggi <= 10%\""_s;
    QTest::newRow("less than and greater than")
        << u"penghasilan &lt; Rp4.500.000,00 per bulan dan masa kerja &gt; 12 bulan"_s << false
        << u"\"penghasilan < Rp4.500.000,00 per bulan dan masa kerja > 12 bulan\""_s;
    QTest::newRow("less than before a tag")
        << u"a <3 <b>b</b>"_s << false << u"\"a <3 \" \"b\"/b"_s;
    QTest::newRow("unclosed tag is dropped") << u"a <b c"_s << false << u"\"a \" \"b c\""_s;
    QTest::newRow("unknown tags") << u"<table><tr><td>x</td></tr></table>"_s << false << u"\"x\""_s;
    // Entities are decoded before tags are read, so an encoded tag is applied as a real one, and
    // "&amp;amp;" ends up as a single "&".
    QTest::newRow("entity-encoded markup takes effect")
        << u"&lt;b&gt;tebal&lt;/b&gt; &amp;amp;"_s << false << u"\"tebal\"/b \" &\""_s;
}

// The whole description must match character for character. Any change to describe's notation
// therefore changes the expected string of every row.
void TestViewerRichText::pieces() {
    QFETCH(QString, html);
    QFETCH(bool, pasal);
    QFETCH(QString, expected);
    // The braces build the options argument from the row's flag.
    QCOMPARE(describe(rich_text::parseHtmlToTextSpans(html, {pasal})), expected);
}

// A formula keeps its backquoted source in text, and its converted form is held in tex. The test
// checks only that the conversion contains \frac and \times, not its exact output.
void TestViewerRichText::formulaIsConverted() {
    const Pieces pieces = rich_text::parseHtmlToTextSpans(u"`(V xx T)/(12)`"_s);
    QCOMPARE(pieces.size(), std::size_t(1));
    QCOMPARE(pieces[0].kind, Piece::Kind::Formula);
    QCOMPARE(pieces[0].text, u"(V xx T)/(12)"_s);
    QVERIFY(pieces[0].tex.contains(u"\\frac"_s));
    QVERIFY(pieces[0].tex.contains(u"\\times"_s));
}

// In these rows the width never goes below 50. Window 100 with left 16 gives 50, and a negative
// window also gives 50.
void TestViewerRichText::blockWidths_data() {
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("width");
    QTest::newRow("1000, 52 and 0") << 1000.0 << 52.0 << 0.0 << 708.0;
    QTest::newRow("300, 52 and 0") << 300.0 << 52.0 << 0.0 << 208.0;
    QTest::newRow("100, 16 and 0: held at 50") << 100.0 << 16.0 << 0.0 << 50.0;
    QTest::newRow("800, 12 and 12") << 800.0 << 12.0 << 12.0 << 736.0;
    QTest::newRow("negative window") << -5.0 << 0.0 << 0.0 << 50.0;
}

void TestViewerRichText::blockWidths() {
    QFETCH(double, window);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, width);
    // QCOMPARE on doubles compares fuzzily, so rounding in the last bits does not fail a row.
    QCOMPARE(rich_text::blockWidth(window, left, right), width);
}

// Builds 20000 openings alternating p and div, then closes them innermost first. The first close
// is </div>, matching the last opening (i = 19999 is odd). The text must survive, "luar" must come
// out last after every level has closed, and the block depth must equal the cap exactly.
void TestViewerRichText::deepNestingIsCapped() {
    // Far deeper than any regulation: the text is kept, the nesting stops at the cap.
    QString html;
    for (int i = 0; i < 20000; ++i)
        html += i % 2 ? u"<div>"_s : u"<p>"_s;
    html += u"dalam"_s;
    for (int i = 0; i < 20000; ++i)
        html += i % 2 ? u"</p>"_s : u"</div>"_s;
    html += u"luar"_s;
    const Pieces pieces = rich_text::parseHtmlToTextSpans(html);
    QVERIFY(rich_text::plainText(pieces).contains(u"dalam"_s));
    QVERIFY(rich_text::plainText(pieces).endsWith(u"luar"_s));
    // Walks down the first child while it is a block. This works because each level built here
    // starts with the next nested block.
    int depth = 0;
    const Pieces* level = &pieces;
    while (!level->empty() && level->front().kind == Piece::Kind::Block) {
        ++depth;
        level = &level->front().content;
    }
    QCOMPARE(depth, rich_text::maxBlockDepth);
}

// Item n is marked with letter n mod 26, repeated n / 26 + 1 times. For example, 26 gives "aa."
// and 52 gives "aaa.". Item 2999 is 26 × 115 + 9, so its marker is "j" repeated 116 times plus
// ".", 117 characters. That is over eight, so it moves into the content and the marker stays
// empty.
void TestViewerRichText::manyOpenListsStayFinite() {
    // Thousands of items in a lettered list: past "z." the letters double ("aa.", "bb.", as the
    // explanations count), and no marker is invalid text; one of nine letters or more leads its
    // item's text.
    QString html = u"<ol type='a'>"_s;
    for (int i = 0; i < 3000; ++i)
        html += u"<li>x</li>"_s;
    const Pieces pieces = rich_text::parseHtmlToTextSpans(html);
    QCOMPARE(pieces.size(), std::size_t(3000));
    QCOMPARE(pieces[25].marker[0].text, u"z."_s);
    QCOMPARE(pieces[26].marker[0].text, u"aa."_s);
    QCOMPARE(pieces[27].marker[0].text, u"bb."_s);
    QCOMPARE(pieces[51].marker[0].text, u"zz."_s);
    QCOMPARE(pieces[52].marker[0].text, u"aaa."_s);
    QVERIFY(pieces[2999].marker.empty());
    QCOMPARE(pieces[2999].content[0].text, QString(116, u'j') + u'.');
    // Every marker and every first content run must be well-formed UTF-16, so no marker in the
    // long run produces broken text.
    for (const Piece& p : pieces) {
        for (const Piece& m : p.marker)
            QVERIFY(m.text.isValidUtf16());
        QVERIFY(p.content[0].text.isValidUtf16());
    }
}

// The id comes from the "id" query parameter: percent escapes are decoded and "+" becomes a blank.
// Empty, missing or dots-only values give nothing, even when the dots are encoded. So do a script
// address and one that does not parse. A path-like value comes back decoded as one id.
void TestViewerRichText::linkTargets_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id"); // empty: nothing opens
    QTest::newRow("absolute") << u"https://jdih.contoh.id/peraturan?id=42"_s << u"42"_s;
    QTest::newRow("relative with more parameters")
        << u"?x=1&id=uu-2023-014&y=2"_s << u"uu-2023-014"_s;
    QTest::newRow("scheme link") << u"kavorind://viewer?id=pp-2024-036"_s << u"pp-2024-036"_s;
    QTest::newRow("encoded") << u"/p?id=a%20b"_s << u"a b"_s;
    QTest::newRow("plus is a blank") << u"/p?id=a+b"_s << u"a b"_s;
    QTest::newRow("empty id") << u"https://x.id/p?id="_s << QString();
    QTest::newRow("no id") << u"https://x.id/p?ref=42"_s << QString();
    QTest::newRow("only dots") << u"https://x.id/p?id=.."_s << QString();
    QTest::newRow("only dots, encoded") << u"https://x.id/p?id=%2E%2E%2E"_s << QString();
    QTest::newRow("empty address") << QString() << QString();
    QTest::newRow("script") << u"javascript:alert(1)"_s << QString();
    QTest::newRow("not an address") << u"http://[::1"_s << QString();
    QTest::newRow("path-like id stays one id") << u"?id=..%2F..%2Fsecret"_s << u"../../secret"_s;
}

void TestViewerRichText::linkTargets() {
    QFETCH(QString, url);
    QFETCH(QString, id);
    // value_or maps an absent result to an empty string. A row expecting an empty id therefore
    // passes for either an absent result or an empty one.
    QCOMPARE(rich_text::linkTargetRegulationId(url).value_or(QString()), id);
}

QTEST_MAIN(TestViewerRichText)
#include "tst_viewer_rich_text.moc"
