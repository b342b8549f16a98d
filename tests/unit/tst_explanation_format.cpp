/*
 * Checks three HtmlHelper formatters that turn explanation text into HTML blocks:
 * formatRawExplanationPasal takes plain text with labels and item markers, formatExplanationHtml
 * takes HTML paragraphs and lists, and formatExplanationLiContent takes the inside of one list
 * item. The helpers in the anonymous namespace rebuild the exact markup of each block from a
 * margin, a marker and a text, so the expected strings in the tables stay readable; any change to
 * the formatters' styles must be made there as well. Margins advance in steps of 2.0em per level
 * of nesting. The last test feeds broken markup to all three formatters only to see that each
 * returns.
 */
#include "utils/html_helper.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

// A QTest column type needs a registered metatype, and this one lets baseMargin be an optional
// value.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The blocks formatRawExplanationPasal writes, as the viewer's renderer expects them.
QString title(const QString& margin, const QString& text, bool huruf = false) {
    // Margins are passed in as text already formatted with one decimal, such as 4.0 or 2.5, to
    // match the formatter's output exactly; letter titles use a 0.6em top margin instead of 0.8em.
    return u"<div class='explanation-node-title' style='margin-left: "_s + margin +
           u"em; font-weight: bold; margin-top: "_s + (huruf ? u"0.6"_s : u"0.8"_s) +
           u"em; margin-bottom: 0.3em;'>"_s + text + u"</div>"_s;
}

// A letter label shares the title block and differs only in its smaller top margin.
QString huruf(const QString& margin, const QString& text) {
    return title(margin, text, true);
}

QString angka(const QString& margin, const QString& text) {
    return u"<div class='explanation-node-angka' style='margin-left: "_s + margin +
           u"em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>"_s + text +
           u"</div>"_s;
}

// A point label directly under a letter label has a fixed 6.0em margin and tighter spacing, unlike
// angka, which takes its margin as an argument.
QString angkaUnderHuruf(const QString& text) {
    return u"<div class='explanation-node-angka' style='margin-left: 6.0em; font-weight: bold; "
           u"margin-top: 0.6em; margin-bottom: 0.2em;'>"_s +
           text + u"</div>"_s;
}

QString pasal(const QString& margin, const QString& text) {
    return u"<div class='explanation-node-pasal' style='margin-left: "_s + margin +
           u"em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>"_s + text +
           u"</div>"_s;
}

// A Roman-numbered article block always sits at margin 0.0, with larger text and more space above
// it.
QString romawi(const QString& text) {
    return u"<div class='explanation-pasal-romawi' style='margin-left: 0.0em; font-weight: bold; "
           u"font-size: 1.05em; margin-top: 1.2em; margin-bottom: 0.4em;'>"_s +
           text + u"</div>"_s;
}

QString content(const QString& margin, const QString& text) {
    return u"<div class='explanation-node-content' style='margin-left: "_s + margin +
           u"em; text-align: justify; line-height: 1.8; margin-bottom: 0.4em;'>"_s + text +
           u"</div>"_s;
}

// The marker goes in a fixed 2.0em column and the text in a flexible column; both are inserted
// exactly as given.
QString sub(const QString& margin, const QString& marker, const QString& text) {
    return u"<div class='explanation-sub-row' style='margin-left: "_s + margin +
           u"em; display: flex !important; align-items: flex-start; text-align: justify; "
           u"line-height: 1.8; margin-bottom: 0.3em;'><span class='sub-marker' style='min-width: "
           u"2.0em; flex-shrink: 0; font-weight: normal; vertical-align: top;'>"_s +
           marker +
           u"</span><span class='sub-content' style='flex: 1; text-align: justify; "
           u"vertical-align: top;'>"_s +
           text + u"</span></div>"_s;
}

// The list items formatExplanationHtml writes.
QString li(const QString& cssClass, const QString& marker, const QString& inner) {
    // cssClass picks numbered or lettered styling, explanation-li or explanation-li-alpha, as the
    // explanationHtml rows show.
    return u"<li class='"_s + cssClass + u"'><span class='li-marker'>"_s + marker +
           u"</span><span class='li-content'>"_s + inner + u"</span></li>"_s;
}

// Builds the row that a marked piece after a <br> becomes, inside a list item or a paragraph.
QString subRow(const QString& marker, const QString& text) {
    return u"<div class='li-sub-row'><span class='li-sub-marker'>"_s + marker +
           u"</span><span class='li-sub-content'>"_s + text + u"</span></div>"_s;
}

} // namespace

class TestExplanationFormat : public QObject {
    Q_OBJECT
private slots:
    void rawPasal_data();
    void rawPasal();
    void explanationHtml_data();
    void explanationHtml();
    void letteredListPastZ();
    void liContent_data();
    void liContent();
    void malformedInputEnds_data();
    void malformedInputEnds();
};

void TestExplanationFormat::rawPasal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("baseMargin");
    QTest::addColumn<QString>("expected");
    // An empty optional means no base margin: plain text then starts at 0.0 and the first items at
    // 2.0.
    const std::optional<double> none;

    QTest::newRow("empty") << QString() << none << QString();
    // Input made only of tags, with no text, gives an empty result.
    QTest::newRow("only tags") << u"<p></p><br>"_s << none << QString();
    // Text that holds a table or a list is returned untouched, tags and all, whatever the case of
    // the tag name.
    QTest::newRow("table stays") << u"<table><tr><td>Ayat (1)</td></tr></table>"_s << none
                                 << u"<table><tr><td>Ayat (1)</td></tr></table>"_s;
    QTest::newRow("list stays") << u"Huruf a<UL><li>x</li></UL>"_s << none
                                << u"Huruf a<UL><li>x</li></UL>"_s;
    QTest::newRow("plain text") << u"Cukup jelas."_s << none
                                << content(u"0.0"_s, u"Cukup jelas."_s);
    // Each label becomes a title at the current level, and the text that follows it is indented
    // 2.0em under that title.
    QTest::newRow("paragraphs") << u"Ayat (1)\nCukup jelas.\nAyat (2)\nYang dimaksud dengan ..."_s
                                << none
                                << title(u"0.0"_s, u"Ayat (1)"_s) +
                                       content(u"2.0"_s, u"Cukup jelas."_s) +
                                       title(u"0.0"_s, u"Ayat (2)"_s) +
                                       content(u"2.0"_s, u"Yang dimaksud dengan ..."_s);
    QTest::newRow("paragraph tags and breaks")
        << u"<p>Ayat (1)</p>\r\n<p>Cukup<br/>jelas.</p>"_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"Cukup jelas."_s);
    QTest::newRow("label with its text on one line")
        << u"Ayat (3) Cukup jelas."_s << none
        << title(u"0.0"_s, u"Ayat (3)"_s) + content(u"2.0"_s, u"Cukup jelas."_s);
    // A bare (n) is taken as a paragraph label and written out as Ayat (n).
    QTest::newRow("bare number is a paragraph label")
        << u"(2)\nteks"_s << none << title(u"0.0"_s, u"Ayat (2)"_s) + content(u"2.0"_s, u"teks"_s);
    // A point label followed by an article in parentheses nests four levels: angka at 2.0, pasal
    // at 4.0, the paragraph title at 6.0 and its text at 8.0.
    QTest::newRow("point with its article")
        << u"Angka 3 (Pasal 7):\nAyat (1)\nteks"_s << none
        << angka(u"2.0"_s, u"Angka 3"_s) + pasal(u"4.0"_s, u"Pasal 7"_s) +
               title(u"6.0"_s, u"Ayat (1)"_s) + content(u"8.0"_s, u"teks"_s);
    // Labels are also found in the middle of a line, so one line can give several label and text
    // pairs, and the colon after each label is dropped.
    QTest::newRow("two letter labels on one line")
        << u"Huruf a: teks satu Huruf b: teks dua"_s << none
        << huruf(u"0.0"_s, u"Huruf a"_s) + content(u"2.0"_s, u"teks satu"_s) +
               huruf(u"0.0"_s, u"Huruf b"_s) + content(u"2.0"_s, u"teks dua"_s);
    QTest::newRow("letter label in parentheses")
        << u"Ayat (1)\nHuruf (c)\nteks"_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + huruf(u"2.0"_s, u"Huruf c"_s) +
               content(u"4.0"_s, u"teks"_s);
    // A Roman article resets the indentation, so the text after it goes back to 0.0.
    QTest::newRow("Roman article resets the layout")
        << u"Angka 1\nPasal II\nteks"_s << none
        << angka(u"2.0"_s, u"Angka 1"_s) + romawi(u"Pasal II"_s) + content(u"0.0"_s, u"teks"_s);
    // Under a letter, a point uses the fixed 6.0em block and its text goes to 8.0.
    QTest::newRow("point under a letter")
        << u"Huruf a\nAngka 2\nteks"_s << none
        << huruf(u"0.0"_s, u"Huruf a"_s) + angkaUnderHuruf(u"Angka 2"_s) +
               content(u"8.0"_s, u"teks"_s);
    // A label ends where no letter or digit follows.
    QTest::newRow("Pasal ini is text")
        << u"Pasal ini cukup jelas."_s << none << content(u"0.0"_s, u"Pasal ini cukup jelas."_s);
    QTest::newRow("Hurufnya is text")
        << u"Hurufnya tebal."_s << none << content(u"0.0"_s, u"Hurufnya tebal."_s);
    // A label that ends in its parenthesis already ends there.
    QTest::newRow("paragraph label glued to its text")
        << u"Ayat (1)Cukup jelas."_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"Cukup jelas."_s);
    QTest::newRow("letter label glued to its text")
        << u"Huruf (a)Cukup jelas."_s << none
        << huruf(u"0.0"_s, u"Huruf a"_s) + content(u"2.0"_s, u"Cukup jelas."_s);
    QTest::newRow("article label with letter")
        << u"Pasal 5A\nteks"_s << none
        << pasal(u"2.0"_s, u"Pasal 5A"_s) + content(u"4.0"_s, u"teks"_s);
    // An item absorbs the next line when it does not end in a full stop or when that line begins
    // with dan or atau; blank lines in between are skipped.
    QTest::newRow("item continues with dan")
        << u"a. pertama;\ndan kedua"_s << none << sub(u"2.0"_s, u"a."_s, u"pertama; dan kedua"_s);
    QTest::newRow("item continues without full stop")
        << u"a. pertama\n\nlanjutan"_s << none << sub(u"2.0"_s, u"a."_s, u"pertama lanjutan"_s);
    QTest::newRow("full stop ends the item")
        << u"a. pertama.\nPenjelasan lain"_s << none
        << sub(u"2.0"_s, u"a."_s, u"pertama."_s) + content(u"0.0"_s, u"Penjelasan lain"_s);
    QTest::newRow("atau continues after a full stop")
        << u"a. pertama.\natau kedua"_s << none << sub(u"2.0"_s, u"a."_s, u"pertama. atau kedua"_s);
    // Once an item has ended, later plain lines are joined into one content block, and dan
    // continues that block instead of the item.
    QTest::newRow("collected text keeps collecting")
        << u"a. satu.\nteks\ndan lagi"_s << none
        << sub(u"2.0"_s, u"a."_s, u"satu."_s) + content(u"0.0"_s, u"teks dan lagi"_s);
    // A change of marker kind nests 2.0em deeper, and going back to an earlier kind returns to
    // that kind's level.
    QTest::newRow("nested lists") << u"1. satu\na. huruf\nb. huruf\n2. dua"_s << none
                                  << sub(u"2.0"_s, u"1."_s, u"satu"_s) +
                                         sub(u"4.0"_s, u"a."_s, u"huruf"_s) +
                                         sub(u"4.0"_s, u"b."_s, u"huruf"_s) +
                                         sub(u"2.0"_s, u"2."_s, u"dua"_s);
    QTest::newRow("numbers inside letters")
        << u"a. satu\n1) angka\nb. dua"_s << none
        << sub(u"2.0"_s, u"a."_s, u"satu"_s) + sub(u"4.0"_s, u"1)"_s, u"angka"_s) +
               sub(u"2.0"_s, u"b."_s, u"dua"_s);
    // A marker in parentheses counts as the digit kind, so the b. after it opens a deeper level at
    // 4.0.
    QTest::newRow("marker in parentheses counts as digit")
        << u"(a) satu\nb. dua"_s << none
        << sub(u"2.0"_s, u"(a)"_s, u"satu"_s) + sub(u"4.0"_s, u"b."_s, u"dua"_s);
    QTest::newRow("item white space collapses")
        << u"a. satu\u00A0\u00A0 dua"_s << none << sub(u"2.0"_s, u"a."_s, u"satu dua"_s);
    // A base margin places plain text and the first items at the same level, 4.0; without one,
    // items sit 2.0 further in than the text.
    QTest::newRow("base margin") << u"Teks awal.\na. butir"_s << std::optional<double>(4)
                                 << content(u"4.0"_s, u"Teks awal."_s) +
                                        sub(u"4.0"_s, u"a."_s, u"butir"_s);
    QTest::newRow("no base margin")
        << u"Teks awal.\na. butir"_s << none
        << content(u"0.0"_s, u"Teks awal."_s) + sub(u"2.0"_s, u"a."_s, u"butir"_s);
    QTest::newRow("fractional base margin")
        << u"Teks."_s << std::optional<double>(2.5) << content(u"2.5"_s, u"Teks."_s);
    // The base margin does not apply to labelled content: the title stays at 0.0 and its text at
    // 2.0.
    QTest::newRow("base margin under a heading")
        << u"Ayat (1)\nteks"_s << std::optional<double>(6)
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"teks"_s);
    // The white space, line breaks, edges and structure tests read without patterns agree with
    // the patterns "\s+", "\r?\n", "^[\s:.]+|[\s:.]+$" and "<(?:table|ol|ul)\b".
    QTest::newRow("white space of every kind collapses")
        << u"Teks\u00A0\u00A0awal\u3000dan\uFEFF akhir.\na.\u2028butir  satu"_s << none
        << content(u"0.0"_s, u"Teks awal dan akhir."_s) + sub(u"2.0"_s, u"a."_s, u"butir satu"_s);
    // Carriage returns, alone or before a newline, must give the same blocks as plain newlines.
    QTest::newRow("line breaks with carriage returns")
        << u"Ayat (1)\r\nCukup jelas.\r\r\nAyat (2)\rTeks."_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"Cukup jelas."_s) +
               title(u"0.0"_s, u"Ayat (2)"_s) + content(u"2.0"_s, u"Teks."_s);
    // Spaces, colons and full stops at both ends of a line are stripped before the label is
    // recognised.
    QTest::newRow("label between colons and stops")
        << u" : Huruf a :. \nIsi huruf."_s << none
        << huruf(u"0.0"_s, u"Huruf a"_s) + content(u"2.0"_s, u"Isi huruf."_s);
    QTest::newRow("table in capitals stays")
        << u"Ayat (1)<TABLE>x</TABLE>"_s << none << u"Ayat (1)<TABLE>x</TABLE>"_s;
    // <tablex> does not count as a table tag because the name must end at a word boundary, so it
    // is kept inside the content.
    QTest::newRow("tag that only begins like a table")
        << u"Ayat (1)<tablex>isi</tablex>"_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"<tablex>isi</tablex>"_s);
    // A character outside the basic plane must come through white-space collapsing whole, with the
    // runs of spaces around it reduced to one.
    QTest::newRow("character beyond the basic plane")
        << u"Ayat (1)\n\U0001F600  teks \u00A0 lagi"_s << none
        << title(u"0.0"_s, u"Ayat (1)"_s) + content(u"2.0"_s, u"\U0001F600 teks lagi"_s);
    // U+017F followed by a full stop is read as a letter marker and kept as written.
    QTest::newRow("marker with a long s")
        << u"\u017F. butir panjang"_s << none << sub(u"2.0"_s, u"\u017F."_s, u"butir panjang"_s);
    // A label is found ignoring case, where U+017F is an "s" and U+212A a "k"; a word that only
    // begins like one is text.
    QTest::newRow("label with a long s")
        << u"Pa\u017Fal 5A\nteks"_s << none
        << pasal(u"2.0"_s, u"Pasal 5A"_s) + content(u"4.0"_s, u"teks"_s);
    // The Kelvin sign folds to k under case-insensitive matching, and the output uses the standard
    // spelling of the label.
    QTest::newRow("label with a Kelvin sign")
        << u"Ang\u212Aa 3\nteks"_s << none
        << angka(u"2.0"_s, u"Angka 3"_s) + content(u"4.0"_s, u"teks"_s);
    // A label in any case is written out in its standard capitalisation.
    QTest::newRow("label in capitals")
        << u"HURUF b\nteks"_s << none
        << huruf(u"0.0"_s, u"Huruf b"_s) + content(u"2.0"_s, u"teks"_s);
    QTest::newRow("label line with its text")
        << u"ayat (2) Cukup jelas."_s << none
        << title(u"0.0"_s, u"Ayat (2)"_s) + content(u"2.0"_s, u"Cukup jelas."_s);
    // Words that only begin with a label name stay text, and plain lines are joined with a space
    // into one block.
    QTest::newRow("word that begins like a label")
        << u"Pasalnya jelas.\nHurufnya kecil."_s << none
        << content(u"0.0"_s, u"Pasalnya jelas. Hurufnya kecil."_s);
}

void TestExplanationFormat::rawPasal() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, baseMargin);
    QFETCH(QString, expected);
    QCOMPARE(HtmlHelper::formatRawExplanationPasal(text, baseMargin), expected);
}

void TestExplanationFormat::explanationHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // Numbered and lettered lists open with these two tags; each expected string adds the items
    // and a closing </ol>.
    const QString ol = u"<ol class='explanation-ol'>"_s;
    const QString olAlpha = u"<ol class='explanation-ol-alpha' type='a'>"_s;

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain paragraph") << u"<p>Teks biasa.</p>"_s << u"<p>Teks biasa.</p>"_s;
    // Paragraphs that start with markers are merged into one list, with each marker moved into a
    // li-marker span.
    QTest::newRow("numbered paragraphs")
        << u"<p>1. satu</p><p>2. dua</p>"_s
        << ol + li(u"explanation-li"_s, u"1."_s, u"satu"_s) +
               li(u"explanation-li"_s, u"2."_s, u"dua"_s) + u"</ol>"_s;
    // The bold tags around the marker and the &nbsp; after it are removed before the marker is
    // read.
    QTest::newRow("bold number and nbsp")
        << u"<p><strong>(1)</strong>&nbsp;satu</p>"_s
        << ol + li(u"explanation-li"_s, u"(1)"_s, u"satu"_s) + u"</ol>"_s;
    // The newline between the two paragraphs is kept, placed between the resulting items.
    QTest::newRow("lettered paragraphs")
        << u"<p>a. satu</p>\n<p>b) dua</p>"_s
        << olAlpha + li(u"explanation-li-alpha"_s, u"a."_s, u"satu"_s) + u"\n"_s +
               li(u"explanation-li-alpha"_s, u"b)"_s, u"dua"_s) + u"</ol>"_s;
    // Items without markers are lettered from a; an item with its own c. marker starts a new
    // numbered list.
    QTest::newRow("lettered list without markers")
        << u"<ol type=\"a\"><li>satu</li><li>dua</li><li>c. tiga</li></ol>"_s
        << olAlpha + li(u"explanation-li-alpha"_s, u"a."_s, u"satu"_s) +
               li(u"explanation-li-alpha"_s, u"b."_s, u"dua"_s) + u"</ol>"_s + ol +
               li(u"explanation-li"_s, u"c."_s, u"tiga"_s) + u"</ol>"_s;
    // Item text is trimmed, and the newlines around and between the items keep their places.
    QTest::newRow("numbered list without markers")
        << u"<ol class=\"x\">\n<li> satu </li>\n<li>dua</li>\n</ol>"_s
        << u"\n"_s + ol + li(u"explanation-li"_s, u"1."_s, u"satu"_s) + u"\n"_s +
               li(u"explanation-li"_s, u"2."_s, u"dua"_s) + u"\n"_s + u"</ol>"_s;
    // A bulleted list becomes an ol list that uses a U+2022 bullet as each item's marker.
    QTest::newRow("bulleted list")
        << u"<ul><li>satu</li><li>dua</li></ul>"_s
        << ol + li(u"explanation-li"_s, u"\u2022"_s, u"satu"_s) +
               li(u"explanation-li"_s, u"\u2022"_s, u"dua"_s) + u"</ol>"_s;
    // Inside an item, the pieces after each break become sub-rows with their markers, while the
    // first piece stays as the item's own text.
    QTest::newRow("item with breaks")
        << u"<ul><li>pokok<br>a. satu<br/>b. dua</li></ul>"_s
        << ol +
               li(u"explanation-li"_s, u"\u2022"_s,
                  u"pokok"_s + subRow(u"a."_s, u"satu"_s) + subRow(u"b."_s, u"dua"_s)) +
               u"</ol>"_s;
    // A double <br> splits one paragraph into two, so the second part can become a list.
    QTest::newRow("double break splits paragraphs")
        << u"<p>teks<br><br>1. satu</p>"_s
        << u"<p>teks</p>"_s + ol + li(u"explanation-li"_s, u"1."_s, u"satu"_s) + u"</ol>"_s;
    // Markers after single breaks stay inside the paragraph as sub-rows and do not form a list.
    QTest::newRow("items after a line break")
        << u"<p>Pendahuluan<br>1. satu<br>2. dua</p>"_s
        << u"<p>Pendahuluan"_s + subRow(u"1."_s, u"satu"_s) + subRow(u"2."_s, u"dua"_s) + u"</p>"_s;
    // Paragraphs that open with a heading word get the explanation-heading class and keep their
    // inner markup; Babak shows that the whole word must match.
    QTest::newRow("heading")
        << u"<p>BAB I</p><p><strong>Bagian Kesatu</strong></p>"_s
        << u"<p class='explanation-heading'>BAB I</p>"
           u"<p class='explanation-heading'><strong>Bagian Kesatu</strong></p>"_s;
    QTest::newRow("not a heading word") << u"<p>Babak baru</p>"_s << u"<p>Babak baru</p>"_s;
    // A paragraph that carries attributes is left exactly as it is, marker included.
    QTest::newRow("paragraph with attributes untouched")
        << u"<p class='x'>1. satu</p>"_s << u"<p class='x'>1. satu</p>"_s;
    // Marker and content spans from an earlier pass are unwrapped: the marker is dropped and only
    // the content text remains.
    QTest::newRow("earlier markers are dropped")
        << u"<span class='li-marker'>9.</span><span class=\"li-content\">isi</span>"_s << u"isi"_s;
}

void TestExplanationFormat::explanationHtml() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HtmlHelper::formatExplanationHtml(html), expected);
}

// With 28 unmarked items in a lettered list, the markers run from a to z and then continue as aa
// and bb, never stepping past z to the next code point.
void TestExplanationFormat::letteredListPastZ() {
    QString items;
    for (int i = 0; i < 28; ++i)
        items += u"<li>butir</li>"_s;
    const QString out = HtmlHelper::formatExplanationHtml(u"<ol type='a'>"_s + items + u"</ol>"_s);
    QVERIFY(out.contains(u"<span class='li-marker'>z.</span>"_s));
    QVERIFY(out.contains(u"<span class='li-marker'>aa.</span>"_s));
    QVERIFY(out.contains(u"<span class='li-marker'>bb.</span>"_s));
    QVERIFY(!out.contains(u"<span class='li-marker'>{.</span>"_s));
}

void TestExplanationFormat::liContent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    // Without any <br>, the text comes back as it is, surrounding spaces included.
    QTest::newRow("no breaks") << u"  teks biasa  "_s << u"  teks biasa  "_s;
    // The text is split at <br> in either case: marked pieces become sub-rows, the first piece
    // stays bare, and unmarked later pieces become li-paragraph divs.
    QTest::newRow("items and paragraphs")
        << u"Pengantar<br>a. satu<BR/>b. dua<br>penutup"_s
        << u"Pengantar"_s + subRow(u"a."_s, u"satu"_s) + subRow(u"b."_s, u"dua"_s) +
               u"<div class='li-paragraph'>penutup</div>"_s;
    // Pieces that are empty or blank after splitting add nothing to the output.
    QTest::newRow("blank pieces skipped") << u"<br> <br>(1) satu"_s << subRow(u"(1)"_s, u"satu"_s);
    QTest::newRow("bold marker") << u"<b>2.</b> dua"_s << subRow(u"2."_s, u"dua"_s);
}

void TestExplanationFormat::liContent() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(HtmlHelper::formatExplanationLiContent(text), expected);
}

void TestExplanationFormat::malformedInputEnds_data() {
    QTest::addColumn<QString>("html");
    // Each row is broken markup that the formatters must still finish on.
    QTest::newRow("content class on a div") << u"<div class='li-content'>x</div>"_s;
    QTest::newRow("unclosed content span") << u"<p><span class='li-content'>x</p>"_s;
    QTest::newRow("unclosed tags") << u"<ol><li>a<ul><li><p>1. <b"_s;
    QTest::newRow("lone brackets") << u"< > <<p>> </p"_s;
}

void TestExplanationFormat::malformedInputEnds() {
    QFETCH(QString, html);
    const QString out = HtmlHelper::formatExplanationHtml(html);
    // The only check on the output: a li-content class present in the input must still be present
    // after formatting.
    if (html.contains(u"li-content"))
        QVERIFY(out.contains(u"li-content"));
    // Also through the other formatter.
    (void)HtmlHelper::formatRawExplanationPasal(html);
    (void)HtmlHelper::formatExplanationLiContent(html);
}

QTEST_GUILESS_MAIN(TestExplanationFormat)
#include "tst_explanation_format.moc"
