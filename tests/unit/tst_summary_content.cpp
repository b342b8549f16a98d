// What the summary screen makes of the service's summary: plain text, outline lines and count
// line, the identity fields and the share links.
#include "screens/summary_screen/summary_content.h"
#include "utils/json_text.h"

#include <QtTest>

namespace sc = summary_content;

namespace {

// Any parse error or a top level that is not an object aborts the whole run with qFatal, instead
// of failing one row, so a broken fixture cannot pass as empty input.
boost::json::object json(const char* text) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(text), ec);
    if (ec || !v.is_object())
        qFatal("bad fixture %s", text);
    return v.get_object();
}

} // namespace

class TestSummaryContent : public QObject {
    Q_OBJECT
private slots:
    void cleanHtml_data();
    void cleanHtml();
    void outlineLine_data();
    void outlineLine();
    void outlineEntries();
    void countLine_data();
    void countLine();
    void identityFallbacks();
    void campaign_data();
    void campaign();
    void shareTexts();
};

void TestSummaryContent::cleanHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // A paragraph, then a list of one item: the item line keeps its leading blank.
    QTest::newRow("paragraph and item") << "<p>Latar</p><ul><li>Poin</li></ul>"
                                        << "Latar\n\n • Poin";
    // Break tags are matched in any letter case, with or without the slash and with blanks before
    // it.
    QTest::newRow("breaks any case") << "a<br>b<BR/>c<br  />d"
                                     << "a\nb\nc\nd";
    // Heading tags are matched in any case, their attributes are ignored, and a heading ends with
    // one line break.
    QTest::newRow("headings") << "<H2 class=\"x\">Judul</h2>Isi"
                              << "Judul\nIsi";
    // Each list item becomes a bullet line; the first item's leading blank goes because only the
    // result's ends are trimmed.
    QTest::newRow("item attributes") << "<ol><LI value=\"3\">x</LI><li>y</li></ol>"
                                     << "• x\n • y";
    QTest::newRow("other tags removed") << "<div><b>Tebal</b> <span>biasa</span></div>"
                                        << "Tebal biasa";
    // Entities are decoded only after the tags are removed, so an escaped tag comes out as literal
    // text instead of being stripped; "&#160;" gives a no-break space.
    QTest::newRow("entities after tags") << "&lt;b&gt; &amp; &#160;x"
                                         << "<b> & \u00A0x";
    QTest::newRow("only ends trimmed") << "  <p> a </p>  "
                                       << "a";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSummaryContent::cleanHtml() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(sc::cleanHtml(html), text);
}

void TestSummaryContent::outlineLine_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("indent");
    QTest::addColumn<int>("spaceAbove");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("teal");

    // Columns after the text are indent, space above, font size, weight and the teal flag; BUKU
    // gets the largest type with no indent.
    QTest::newRow("buku") << R"({"type":"BUKU","number":"BUKU I"})"
                          << "BUKU I" << 0 << 8 << 13.0 << 700 << true;
    // The type is matched in any letter case, and a title is joined to the number with " - ".
    QTest::newRow("bab lower case with title")
        << R"({"type":"bab","number":"BAB I","title":"KETENTUAN UMUM"})"
        << "BAB I - KETENTUAN UMUM" << 8 << 8 << 12.5 << 700 << true;
    QTest::newRow("bagian") << R"({"type":"Bagian","number":"Bagian Kesatu"})"
                            << "Bagian Kesatu" << 18 << 3 << 12.0 << 600 << false;
    QTest::newRow("paragraf") << R"({"type":"PARAGRAF","number":"Paragraf 1"})"
                              << "Paragraf 1" << 28 << 3 << 12.0 << 400 << false;
    // A depth given as text is read as a number; the two depth rows fit indent = 20 + 4 × depth (3
    // gives 32, 5 gives 40).
    QTest::newRow("pasal depth 3 as text") << R"({"type":"PASAL","number":"Pasal 1","depth":"3"})"
                                           << "Pasal 1" << 32 << 3 << 12.0 << 400 << false;
    QTest::newRow("pasal depth 5") << R"({"type":"PASAL","number":"Pasal 2","depth":5})"
                                   << "Pasal 2" << 40 << 3 << 12.0 << 400 << false;
    // Without a usable depth, a PASAL falls back to indent 18, the same as a Bagian.
    QTest::newRow("pasal without depth") << R"({"type":"PASAL","number":"Pasal 3"})"
                                         << "Pasal 3" << 18 << 3 << 12.0 << 400 << false;
    QTest::newRow("pasal unparsable depth") << R"({"type":"PASAL","number":"Pasal 4","depth":"x"})"
                                            << "Pasal 4" << 18 << 3 << 12.0 << 400 << false;
    // The custom raw-string delimiter is needed because the text holds ")" followed by a quote,
    // which would end a plain raw string. An AYAT gets indent 0 whatever its depth.
    QTest::newRow("ayat") << R"j({"type":"AYAT","number":"(1)","depth":6})j"
                          << "(1)" << 0 << 3 << 12.0 << 400 << false;
    // A label replaces both the number and the title.
    QTest::newRow("label wins") << R"({"type":"BAB","number":"BAB II","title":"T","label":"L"})"
                                << "L" << 8 << 8 << 12.5 << 700 << true;
    // Empty label and title count as absent, so only the number shows, with no dash.
    QTest::newRow("empty label and title")
        << R"({"type":"PASAL","number":"Pasal 9","title":"","label":""})"
        << "Pasal 9" << 18 << 3 << 12.0 << 400 << false;
    // A number stored as a JSON number is shown in its text form; a missing type gets the plainest
    // style.
    QTest::newRow("numbers by text form, no type") << R"({"number":7,"title":null})"
                                                   << "7" << 0 << 3 << 12.0 << 400 << false;
}

void TestSummaryContent::outlineLine() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, indent);
    QFETCH(int, spaceAbove);
    QFETCH(double, size);
    QFETCH(int, weight);
    QFETCH(bool, teal);
    const sc::OutlineLine got = sc::outlineLine(json(entry.toUtf8().constData()));
    QCOMPARE(got.text, text);
    QCOMPARE(got.indent, indent);
    QCOMPARE(got.spaceAbove, spaceAbove);
    QCOMPARE(got.size, size);
    QCOMPARE(got.weight, weight);
    QCOMPARE(got.teal, teal);
}

void TestSummaryContent::outlineEntries() {
    // Anything other than an array gives no entries, and array elements that are not objects are
    // dropped, so the last call counts two of its three elements.
    QCOMPARE(sc::outlineEntries(json(R"({})")).size(), 0u);
    QCOMPARE(sc::outlineEntries(json(R"({"outline":null})")).size(), 0u);
    QCOMPARE(sc::outlineEntries(json(R"({"outline":[]})")).size(), 0u);
    QCOMPARE(sc::outlineEntries(json(R"({"outline":"BAB I"})")).size(), 0u);
    QCOMPARE(sc::outlineEntries(json(R"({"outline":[{"type":"BAB"},3,{"type":"PASAL"}]})")).size(),
             2u);
}

void TestSummaryContent::countLine_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("line");
    // The generic line is used whenever there is no positive numeric total_pasal.
    const QString generic = QStringLiteral("Ikhtisar susunan batang tubuh naskah");
    QTest::newRow("absent") << "{}" << generic;
    // A zero pasal total gives the generic line even when a bab total is present.
    QTest::newRow("zero") << R"({"total_pasal":0,"total_bab":3})" << generic;
    // A number written as a JSON text is not accepted as a count.
    QTest::newRow("text is not a number") << R"({"total_pasal":"45"})" << generic;
    QTest::newRow("pasal only") << R"({"total_pasal":45})"
                                << "45 Pasal";
    QTest::newRow("pasal and bab") << R"({"total_pasal":45,"total_bab":9})"
                                   << "45 Pasal • 9 Bab";
    // A null bab total is left out, leaving only the pasal part.
    QTest::newRow("bab null left out") << R"({"total_pasal":45,"total_bab":null})"
                                       << "45 Pasal";
}

void TestSummaryContent::countLine() {
    QFETCH(QString, summary);
    QFETCH(QString, line);
    QCOMPARE(sc::outlineCountLine(json(summary.toUtf8().constData())), line);
}

void TestSummaryContent::identityFallbacks() {
    const boost::json::object empty = json("{}");
    // With no fields at all, each identity accessor has its own fixed fallback: a default chip
    // word, empty title texts, dashes for number, year and date, and a fixed sentence for the
    // summary.
    QCOMPARE(sc::typeChip(empty), QStringLiteral("Peraturan"));
    QCOMPARE(sc::title(empty), QString());
    QCOMPARE(sc::subTitle(empty), QString());
    QCOMPARE(sc::numberAndYear(empty), QStringLiteral("No. - Th. -"));
    QCOMPARE(sc::dateOfForce(empty), QStringLiteral("-"));
    QCOMPARE(sc::summaryText(empty),
             QStringLiteral("Belum ada ringkasan detail untuk naskah peraturan ini."));

    const boost::json::object full =
        json(R"({"jenis_peraturan":"Undang-Undang","nomor":11,"tahun":"2020",
                 "tanggal_berlaku":"2 November 2020","description":"<p>Deskripsi</p>"})");
    // nomor given as a number and tahun given as a text both print as plain text.
    QCOMPARE(sc::numberAndYear(full), QStringLiteral("No. 11 Th. 2020"));
    QCOMPARE(sc::dateOfForce(full), QStringLiteral("2 November 2020"));
    QCOMPARE(sc::summaryText(full), QStringLiteral("Deskripsi"));
    // summary is preferred over description, and either is passed through the HTML cleaning.
    QCOMPARE(sc::summaryText(json(R"({"summary":"<b>S</b>","description":"D"})")),
             QStringLiteral("S"));
}

void TestSummaryContent::campaign_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("campaign");
    // Without short_title the campaign falls back to a fixed name.
    QTest::newRow("absent") << "{}"
                            << "share_peraturan";
    // Blanks, dots and slashes each become one underscore, so "No. " gives two in a row.
    QTest::newRow("blanks dots slashes one for one") << R"({"short_title":"UU No. 11/2020  Cipta"})"
                                                     << "share_UU_No__11_2020__Cipta";
    // Each character outside ASCII also becomes one underscore, like the blank before it.
    QTest::newRow("non-ASCII letters") << R"({"short_title":"Perpu é"})"
                                       << "share_Perpu__";
}

void TestSummaryContent::campaign() {
    QFETCH(QString, summary);
    QFETCH(QString, campaign);
    QCOMPARE(sc::campaign(json(summary.toUtf8().constData())), campaign);
}

void TestSummaryContent::shareTexts() {
    const boost::json::object s =
        json(R"({"title":"Undang-Undang Cipta Kerja & Lainnya","short_title":"UU 11/2020"})");
    const QString base = QStringLiteral("https://kavorind.id");
    QCOMPARE(sc::shareUrl(base, QStringLiteral("uu-11-2020"), QStringLiteral("whatsapp"), s),
             QStringLiteral("https://kavorind.id/preview/uu-11-2020?utm_source=whatsapp"
                            "&utm_medium=social&utm_campaign=share_UU_11_2020"));
    // An id from a link cannot add a query or a folder to the shared address.
    QCOMPARE(sc::shareUrl(base, QStringLiteral("a/b?c#d"), QStringLiteral("copy_link"), s),
             QStringLiteral("https://kavorind.id/preview/a%2Fb%3Fc%23d?utm_source=copy_link"
                            "&utm_medium=social&utm_campaign=share_UU_11_2020"));
    // An id of ".." gives an empty result, so no address is made for it.
    QCOMPARE(sc::shareUrl(base, QStringLiteral(".."), QStringLiteral("copy_link"), s), QString());

    // The shared link already carries a query of its own; the WhatsApp and tweet texts must
    // percent-encode it whole, so its "?", "=" and "&" cannot merge with the outer query.
    const QString link = QStringLiteral("https://kavorind.id/preview/x?utm_source=twitter&a=b");
    // The message is "short title - title", two line breaks, a fixed prompt and the link, all sent
    // as one encoded text parameter.
    QCOMPARE(sc::whatsappUrl(QStringLiteral("https://wa.me/"), s, link),
             QStringLiteral("https://wa.me/?text=Ringkasan%20Resmi%3A%20UU%2011%2F2020%20-%20"
                            "Undang-Undang%20Cipta%20Kerja%20%26%20Lainnya%0A%0ABaca%20"
                            "selengkapnya%3A%20https%3A%2F%2Fkavorind.id%2Fpreview%2Fx%3F"
                            "utm_source%3Dtwitter%26a%3Db"));
    // The tweet form carries the same heading in text and the link separately in url.
    QCOMPARE(sc::tweetUrl(QStringLiteral("https://x.com/intent/tweet"), s, link),
             QStringLiteral("https://x.com/intent/tweet?text=Ringkasan%20Resmi%3A%20UU%2011%2F"
                            "2020%20-%20Undang-Undang%20Cipta%20Kerja%20%26%20Lainnya&url="
                            "https%3A%2F%2Fkavorind.id%2Fpreview%2Fx%3Futm_source%3Dtwitter%26a"
                            "%3Db"));
    QCOMPARE(
        sc::universalShareText(s, link),
        QStringLiteral("Ringkasan Resmi: UU 11/2020\nUndang-Undang Cipta Kerja & Lainnya\n\n") +
            link);
    // Without short_title and title, both lines fall back to "Peraturan".
    QCOMPARE(sc::universalShareText(json("{}"), link),
             QStringLiteral("Ringkasan Resmi: Peraturan\nPeraturan\n\n") + link);
    // Only the blank is escaped here: letters, digits and ! * ' ( ) ~ - _ . pass unchanged, the
    // same set that JavaScript's encodeURIComponent leaves alone.
    QCOMPARE(sc::encodeComponent(QStringLiteral("a!*'()~-_.b c")),
             QStringLiteral("a!*'()~-_.b%20c"));
}

QTEST_GUILESS_MAIN(TestSummaryContent)
#include "tst_summary_content.moc"
