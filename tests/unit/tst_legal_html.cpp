// The legal texts' block and inline renderer: what each piece of markup becomes.
#include "screens/legal_screen/legal_html.h"

#include <QTextDocument>
#include <QtTest>

using legal_html::Block;
using legal_html::BlockKind;
using legal_html::InlineRun;

namespace {

// A run as "text" with its styles around it: *bold*, _italic_, ~underlined~, `code`, and
// {text->link} under a link (underlined by the link).
QString describe(const InlineRun& r) {
    QString t = r.text;
    if (r.code)
        t = QLatin1Char('`') + t + QLatin1Char('`');
    if (r.italic)
        t = QLatin1Char('_') + t + QLatin1Char('_');
    if (r.bold)
        t = QLatin1Char('*') + t + QLatin1Char('*');
    // Code is wrapped innermost, then italic, then bold. A linked run is wrapped in braces and
    // flagged only when not underlined; ~ marks underline only outside a link.
    if (!r.link.isEmpty()) {
        if (!r.underline)
            t += QLatin1String("(not underlined)");
        t = QLatin1Char('{') + t + QLatin1String("->") + r.link + QLatin1Char('}');
    } else if (r.underline) {
        t = QLatin1Char('~') + t + QLatin1Char('~');
    }
    return t;
}

// Runs are joined by "|" so that each run boundary shows in the expected strings.
QString describe(const QList<InlineRun>& runs) {
    QStringList parts;
    for (const InlineRun& r : runs)
        parts << describe(r);
    return parts.join(QLatin1Char('|'));
}

// Gives one string per block: headings with level and font size, list items with marker and marker
// width, notices and plain text with their raw text.
QStringList describe(const QList<Block>& blocks) {
    QStringList out;
    for (const Block& b : blocks) {
        switch (b.kind) {
        case BlockKind::Notice:
            out << QStringLiteral("notice:") + b.text;
            break;
        case BlockKind::Heading:
            out << QStringLiteral("h%1(%2):%3").arg(b.level).arg(b.fontSize).arg(b.text);
            break;
        case BlockKind::ListItem:
            out << QStringLiteral("[%1/%2]:%3")
                       .arg(b.marker)
                       .arg(b.markerWidth)
                       .arg(describe(b.runs));
            break;
        case BlockKind::Paragraph:
            out << QStringLiteral("p:") + describe(b.runs);
            break;
        case BlockKind::PlainText:
            out << QStringLiteral("plain:") + b.text;
            break;
        }
    }
    return out;
}

} // namespace

class TestLegalHtml : public QObject {
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void inlineRuns_data();
    void inlineRuns();
    void richTextEscapesEverything();
};

void TestLegalHtml::blocks_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    // Empty input yields one notice block with a fixed text instead of an empty list.
    QTest::newRow("empty content") << "" << QStringList{"notice:Tidak ada konten."};
    // h1 to h3 get 17, 15.5 and 14; h6 also gets 14, so levels past 3 share the smallest size.
    QTest::newRow("heading sizes by level")
        << "<h1>Satu</h1><h2>Dua</h2><h3>Tiga</h3><h6>Enam</h6>"
        << QStringList{"h1(17):Satu", "h2(15.5):Dua", "h3(14):Tiga", "h6(14):Enam"};
    // A heading carries plain text only: inline tags are removed and entities decoded, with no
    // styled runs.
    QTest::newRow("heading drops its tags and decodes entities")
        << "<h3>1. <b>Hak</b> &amp; Kewajiban</h3>" << QStringList{"h3(14):1. Hak & Kewajiban"};
    QTest::newRow("paragraph styles") << "<p>Teks <b>tebal</b>, <em>miring</em>, <u>garis</u> dan "
                                         "<code>kode</code>.</p>"
                                      << QStringList{"p:Teks |*tebal*|, |_miring_|, |~garis~| dan "
                                                     "|`kode`|."};
    QTest::newRow("upper-case tags")
        << "<P>Isi <STRONG>kuat</STRONG></P>" << QStringList{"p:Isi |*kuat*"};
    // Only a bare tag switches a style, so `<b class="x">` leaves "kata" unstyled.
    QTest::newRow("tag with attributes switches nothing")
        << "<p><b class=\"x\">kata</b> biasa</p>" << QStringList{"p:kata| biasa"};
    // Loose text is trimmed, so "  c  " becomes the paragraph "c".
    QTest::newRow("div, blockquote and loose text are paragraphs")
        << "<div>a</div><blockquote>b</blockquote>  c  " << QStringList{"p:a", "p:b", "p:c"};
    // Text inside the list but outside items is dropped; bullet items have marker width 16.
    QTest::newRow("unordered list, text between items dropped")
        << "<ul>awal<li><b>Label:</b> isi</li> antara <li>dua</li></ul>"
        << QStringList{"[•/16]:*Label:*| isi", "[•/16]:dua"};
    // The blank item is skipped and numbering counts only shown items, so "kedua" is "2.";
    // numbered markers have width 22.
    QTest::newRow("ordered list counts only shown items")
        << "<ol><li>pertama</li><li>  </li><li>kedua</li></ol>"
        << QStringList{"[1./22]:pertama", "[2./22]:kedua"};
    QTest::newRow("loose list item") << "<li>sendiri</li>" << QStringList{"[•/16]:sendiri"};
    // The inner "</li>" ends the first item, so "a" and "b" share it, and the row expects the
    // leftovers "/li>" and "/ul>" as separate paragraphs.
    QTest::newRow("nested lists end at the first closing tag")
        << "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"
        << QStringList{"[•/16]:a|b", "p:/li>", "[•/16]:c", "p:/ul>"};
    // With no block tag around it, the row expects the paragraphs "b>kata" and "/b>".
    QTest::newRow("bold outside any block") << "<b>kata</b>" << QStringList{"p:b>kata", "p:/b>"};
    // Content made only of rules and blanks becomes a single plain block holding the input as
    // given.
    QTest::newRow("only horizontal rules show the raw content")
        << "<hr /> <HR>" << QStringList{"plain:<hr /> <HR>"};
    QTest::newRow("raw content is decoded as received")
        << "<hr>&nbsp;<hr/>" << QStringList{"plain:<hr> <hr/>"};
    // Once text follows the rule, the rule yields nothing and the text, entities decoded, becomes
    // a paragraph.
    QTest::newRow("loose text after a rule") << "<hr>&lt;x&gt;" << QStringList{"p:<x>"};
    // `<br>` in either case, with or without a slash, becomes a newline; the listed entities are
    // decoded.
    QTest::newRow("line breaks and literal entities")
        << "<p>a<br>b<BR/>c&nbsp;&quot;d&quot;&apos;e</p>" << QStringList{"p:a\nb\nc \"d\"'e"};
    QTest::newRow("empty blocks yield nothing")
        << "<p>  </p><h3></h3><p>isi</p>" << QStringList{"p:isi"};
    // A block tag with no closing tag opens no block; the row expects "p>tanpa penutup" as a loose
    // paragraph.
    QTest::newRow("unclosed block tag is read as text")
        << "<p>tanpa penutup" << QStringList{"p:p>tanpa penutup"};
    QTest::newRow("multi-line block body")
        << "<p>baris\nkedua</p>" << QStringList{"p:baris\nkedua"};
}

void TestLegalHtml::blocks() {
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(legal_html::buildHtmlContent(html)), expected);
}

void TestLegalHtml::inlineRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The address is kept exactly, case and query included, and the link run is underlined.
    QTest::newRow("link with its address as written")
        << "lihat <a href=\"https://Contoh.id/A?b=1\">situs</a> ini"
        << "lihat |{situs->https://Contoh.id/A?b=1}| ini";
    QTest::newRow("single quotes") << "<a class='x' href='https://a.id'>a</a>"
                                   << "{a->https://a.id}";
    // An anchor without href keeps the earlier address, so "y" is still linked; "z" after the
    // closing tag is not.
    QTest::newRow("link without href keeps the earlier link")
        << "<a href=\"https://a.id\">x<a name=\"n\">y</a>z"
        << "{x->https://a.id}|{y->https://a.id}|z";
    QTest::newRow("bold inside a link") << "<a href=\"https://a.id\"><b>x</b></a>"
                                        << "{*x*->https://a.id}";
    QTest::newRow("unknown tags ignored, entities decoded") << "<span>a &amp; b</span><sup>2</sup>"
                                                            << "a & b|2";
    // Closing tags with no matching opening tag are ignored.
    QTest::newRow("closing without opening") << "</b>a</i>"
                                             << "a";
    // A lone "<" splits the text into two runs, "a " and " b", and is not shown itself.
    QTest::newRow("lone angle bracket") << "a < b"
                                        << "a | b";
}

void TestLegalHtml::inlineRuns() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(legal_html::parseInlineSpans(text)), expected);
}

// `richText` must escape run text and the link address alike: markup in the text becomes entities,
// a newline becomes `<br/>`, and a quote in the address cannot end the href attribute.
void TestLegalHtml::richTextEscapesEverything() {
    InlineRun script;
    script.text = QStringLiteral("<script>&\n");
    InlineRun link;
    link.text = QStringLiteral("x");
    link.link = QStringLiteral("https://a.id/\"><img src=x>");
    link.underline = true;
    const legal_html::Colours colours{QColor(0xFF212121), QColor(0xFF1565C0), QColor(0xFFEEEEEE)};
    const QString rich = legal_html::richText({script, link}, colours);
    QVERIFY(!rich.contains(QLatin1String("<script")));
    QVERIFY(!rich.contains(QLatin1String("<img")));
    QVERIFY(rich.contains(QLatin1String("&lt;script&gt;&amp;<br/>")));
    QVERIFY(rich.contains(QLatin1String("href=\"https://a.id/&quot;&gt;&lt;img src=x&gt;\"")));
    // The second colour in `Colours` must appear in the markup as lower-case hex.
    QVERIFY(rich.contains(QLatin1String("#1565c0")));

    // What a read-only text item shows of it: the texts, nothing of the markup.
    QTextDocument document;
    document.setHtml(rich);
    // Read back through QTextDocument, the rich text yields the run texts as given, with the
    // `<br/>` turned back into a newline.
    QCOMPARE(document.toPlainText(), QStringLiteral("<script>&\nx"));
}

QTEST_MAIN(TestLegalHtml)

#include "tst_legal_html.moc"
