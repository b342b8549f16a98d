// The texts of the viewer's fixed sections: the title, metadata, source link, explanation title,
// supplement footer, promulgation sentence, signature blocks and gazette line of the fixture
// regulations, and the rules behind them (dates, the constitution form, the layout of additional
// signatories, what is left out when a field is empty) on small changes of one fixture.
#include "screens/viewer_screen/rows/fixed_section_text.h"

#include "test_support.h"
#include "utils/build_config.h"

#include <QtTest>

#include <boost/json/parse.hpp>

#include <functional>

using namespace Qt::StringLiterals;
using namespace fixed_section;

namespace {

// Reads regulations/<name>.json through test_support and parses it with Law::fromJsonText, handing
// over the text as UTF-8 via toStdString.
Law loadFixture(const QString& name) {
    return Law::fromJsonText(
        test_support::readFixture(u"regulations/"_s + name + u".json"_s).toStdString());
}

// Every text of the closing section in reading order, one line each; the parts left out are
// absent.
QString describeClosing(const Law& law) {
    QStringList out;
    // No line when promulgationSentence gives no value, as in the constitution form.
    if (auto s = promulgationSentence(law))
        out << u"promulgation: "_s + *s;
    // Writes one signature block in reading order: place, the date only when present, office,
    // "ttd." only when signedMark is set, then name; a missing block writes nothing.
    auto block = [&out](const QString& name, const std::optional<SignatureBlock>& b) {
        if (!b)
            return;
        out << name + u": "_s + b->placeLine;
        if (!b->dateLine.isEmpty())
            out << name + u": "_s + b->dateLine;
        out << name + u": "_s + b->jabatan;
        if (b->signedMark)
            out << name + u": ttd."_s;
        out << name + u": "_s + b->nama;
    };
    block(u"first"_s, enactingSignature(law));
    const AdditionalSignatories extra = additionalSignatories(law);
    // A missing signatory prints "(skipped)", so a hole in the layout shows in the expected text;
    // a present one joins office and name, either of which may be empty.
    auto signatory = [](const std::optional<Signatory>& s) {
        return s ? s->jabatan + u" / "_s + s->nama : u"(skipped)"_s;
    };
    // Extra signatories appear only when present: the first on its own line, then each pair with
    // its halves split by " | ", then the last when hasLast is set.
    if (extra.present) {
        out << u"extra first: "_s + signatory(extra.first);
        for (const auto& pair : extra.pairs) {
            QStringList halves;
            for (const auto& s : pair)
                halves << signatory(s);
            out << u"extra pair: "_s + halves.join(u" | "_s);
        }
        if (extra.hasLast)
            out << u"extra last: "_s + signatory(extra.last);
    }
    // The promulgating block follows the extras, and the gazette line, when not empty, closes the
    // text.
    block(u"second"_s, promulgatingSignature(law));
    if (const QString g = gazetteLine(law); !g.isEmpty())
        out << u"gazette: "_s + g;
    return out.join(u'\n');
}

// Parses a JSON array and wraps every element as an AdditionalSignatory, objects, texts and null
// alike; boost::json throws on invalid text and as_array on a non-array.
QList<AdditionalSignatory> signatories(const char* json) {
    QList<AdditionalSignatory> out;
    const boost::json::value parsed = boost::json::parse(json);
    for (const boost::json::value& v : parsed.as_array())
        out << AdditionalSignatory(v);
    return out;
}

using Change = std::function<void(Law&)>;

} // namespace

// Registers the std::function alias with the meta-type system so it can be a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(Change)

class TestFixedSectionText : public QObject {
    Q_OBJECT
private slots:
    void fixtureTexts_data();
    void fixtureTexts();
    void fixtureClosing_data();
    void fixtureClosing();
    void changedTexts_data();
    void changedTexts();
    void changedClosing_data();
    void changedClosing();
    void indonesianDate_data();
    void indonesianDate();
    void bannerLine();
    void sourceLinkOpensOnlyWebAddresses_data();
    void sourceLinkOpensOnlyWebAddresses();
};

// ---- the fixture regulations ----

void TestFixedSectionText::fixtureTexts_data() {
    // The explanation titles end in "TENTANG" twice because the fixed TENTANG line is followed by
    // the upper-cased sub-title, which itself begins with "tentang".
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("explanationTitle");
    QTest::addColumn<QString>("footer");

    QTest::newRow("act") << u"uu_kearsipan_digital"_s
                         << u"UNDANG-UNDANG REPUBLIK INDONESIA NOMOR 14 TAHUN 2023"_s
                         << u"DENGAN RAHMAT TUHAN YANG MAHA ESA\n\nPRESIDEN REPUBLIK INDONESIA,"_s
                         << u"Sumber Dokumen Resmi: https://jdihn.go.id/"_s
                         << u"PENJELASAN\n\nATAS\n\nUNDANG-UNDANG REPUBLIK INDONESIA\nNOMOR 14 "
                            u"TAHUN 2023\n\nTENTANG\n\nTENTANG KEARSIPAN DIGITAL"_s
                         << u"TAMBAHAN LEMBARAN NEGARA REPUBLIK INDONESIA NOMOR 6902"_s;
    // A regional gazette gets " REPUBLIK INDONESIA" (it does not hold the words).
    QTest::newRow("regional regulation")
        << u"perda_retribusi_sampah"_s << u"PERATURAN DAERAH KOTA SUKAMAJU NOMOR 7 TAHUN 2024"_s
        << u"DENGAN RAHMAT TUHAN YANG MAHA ESA\n\nWALI KOTA SUKAMAJU,"_s
        << u"Sumber Dokumen Resmi: https://jdih.sukamaju.go.id/"_s
        << u"PENJELASAN\n\nATAS\n\nPERATURAN DAERAH REPUBLIK INDONESIA\nNOMOR 7 TAHUN "
           u"2024\n\nTENTANG\n\nTENTANG RETRIBUSI PELAYANAN PERSAMPAHAN"_s
        << u"TAMBAHAN LEMBARAN DAERAH KOTA SUKAMAJU REPUBLIK INDONESIA NOMOR 41"_s;
    // The sub-title arrives decoded from the model.
    QTest::newRow("government regulation")
        << u"pp_upah_minimum_flat"_s
        << u"PERATURAN PEMERINTAH REPUBLIK INDONESIA NOMOR 36 TAHUN 2024"_s
        << u"DENGAN RAHMAT TUHAN YANG MAHA ESA\n\nPRESIDEN REPUBLIK INDONESIA,"_s
        << u"Sumber Dokumen Resmi: https://jdihn.go.id/"_s
        << u"PENJELASAN\n\nATAS\n\nPERATURAN PEMERINTAH REPUBLIK INDONESIA\nNOMOR 36 TAHUN "
           u"2024\n\nTENTANG\n\nTENTANG PENGHITUNGAN UPAH MINIMUM & PENYESUAIANNYA"_s
        << u"TAMBAHAN LEMBARAN NEGARA REPUBLIK INDONESIA NOMOR 7012"_s;
}

// QTEST compares each text with the column of that name in the current row.
void TestFixedSectionText::fixtureTexts() {
    QFETCH(QString, fixture);
    const Law law = loadFixture(fixture);
    QTEST(titleText(law), "title");
    QTEST(metadataText(law), "metadata");
    QTEST(sourceLinkText(law), "link");
    QTEST(explanationTitle(law), "explanationTitle");
    QTEST(supplementFooter(law), "footer");
}

void TestFixedSectionText::fixtureClosing_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("closing");

    // The gazette's name holds "REPUBLIK INDONESIA": the sentence does not repeat it.
    QTest::newRow("act, one additional signatory")
        << u"uu_kearsipan_digital"_s
        << u"promulgation: Agar setiap orang mengetahuinya, memerintahkan pengundangan "
           u"Undang-Undang ini dengan penempatannya dalam LEMBARAN NEGARA REPUBLIK INDONESIA.\n"
           u"first: Disahkan di Jakarta\n"
           u"first: pada tanggal 12 Juni 2023\n"
           u"first: PRESIDEN REPUBLIK INDONESIA,\n"
           u"first: ttd.\n"
           u"first: BAMBANG SETIAWAN HADIPRANOTO\n"
           u"extra first: Salinan sesuai dengan aslinya KEMENTERIAN SEKRETARIAT NEGARA "
           u"REPUBLIK INDONESIA Deputi Bidang Perundang-undangan dan Administrasi Hukum, / "
           u"ANDI PRASETYO WIBOWO\n"
           u"second: Diundangkan di Jakarta\n"
           u"second: pada tanggal 12 Juni 2023\n"
           u"second: MENTERI SEKRETARIS NEGARA REPUBLIK INDONESIA,\n"
           u"second: ttd.\n"
           u"second: SITI RAHAYU NINGSIH\n"
           u"gazette: LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2023 NOMOR 118"_s;
    // The regional gazette lacks "Republik Indonesia", so the sentence adds it in mixed case while
    // the gazette line is upper case throughout; the day reads zero-padded, "04 Maret 2024".
    QTest::newRow("regional regulation")
        << u"perda_retribusi_sampah"_s
        << u"promulgation: Agar setiap orang mengetahuinya, memerintahkan pengundangan "
           u"Peraturan Daerah ini dengan penempatannya dalam LEMBARAN DAERAH KOTA SUKAMAJU "
           u"Republik Indonesia.\n"
           u"first: Ditetapkan di Sukamaju\n"
           u"first: pada tanggal 04 Maret 2024\n"
           u"first: WALI KOTA SUKAMAJU,\n"
           u"first: ttd.\n"
           u"first: RINA KUSUMAWATI\n"
           u"second: Diundangkan di Sukamaju\n"
           u"second: pada tanggal 05 Maret 2024\n"
           u"second: SEKRETARIS DAERAH KOTA SUKAMAJU,\n"
           u"second: ttd.\n"
           u"second: AGUS PRATAMA\n"
           u"gazette: LEMBARAN DAERAH KOTA SUKAMAJU REPUBLIK INDONESIA TAHUN 2024 NOMOR 7"_s;
    // Three additional signatories: the middle one is a text, not an object, and draws nothing
    // in the left half of its line; missing and null names read as "".
    QTest::newRow("presidential regulation, a skipped signatory")
        << u"perpres_perubahan_arsip"_s
        << u"promulgation: Agar setiap orang mengetahuinya, memerintahkan pengundangan "
           u"Peraturan Presiden ini dengan penempatannya dalam LEMBARAN NEGARA REPUBLIK "
           u"INDONESIA.\n"
           u"first: Ditetapkan di Jakarta\n"
           u"first: pada tanggal 20 Januari 2025\n"
           u"first: PRESIDEN REPUBLIK INDONESIA,\n"
           u"first: ttd.\n"
           u"first: BAMBANG SETIAWAN HADIPRANOTO\n"
           u"extra first: Salinan sesuai dengan aslinya KEMENTERIAN SEKRETARIAT NEGARA "
           u"REPUBLIK INDONESIA Deputi Bidang Perundang-undangan dan Administrasi Hukum, / \n"
           u"extra pair: (skipped)\n"
           u"extra last: Asisten Deputi Bidang Perekonomian, / \n"
           u"second: Diundangkan di Jakarta\n"
           u"second: pada tanggal 21 Januari 2025\n"
           u"second: MENTERI SEKRETARIS NEGARA REPUBLIK INDONESIA,\n"
           u"second: ttd.\n"
           u"second: SITI RAHAYU NINGSIH\n"
           u"gazette: LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2025 NOMOR 15"_s;
}

// Each fixture's closing section is compared as one text, so any change in order, spacing or
// omission shows.
void TestFixedSectionText::fixtureClosing() {
    QFETCH(QString, fixture);
    QTEST(describeClosing(loadFixture(fixture)), "closing");
}

// ---- rules, on changes of one fixture ----

void TestFixedSectionText::changedTexts_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("expected");

    // Without judul the title is put together in title case from the other fields, ending with the
    // sub-title.
    QTest::newRow("no judul: the title") << Change([](Law& l) { l.judul.clear(); }) << u"title"_s
                                         << u"Undang-Undang Republik Indonesia Nomor 14 Tahun "
                                            u"2023 tentang Kearsipan Digital"_s;
    // Trailing blank lines of fdrt are dropped, and with no jppp nothing follows the first part.
    QTest::newRow("trailing blank lines, no jppp") << Change([](Law& l) {
        l.fdrt = u"DENGAN RAHMAT TUHAN YANG MAHA ESA\n\n\n"_s;
        l.jppp.clear();
    }) << u"metadata"_s << u"DENGAN RAHMAT TUHAN YANG MAHA ESA"_s;
    QTest::newRow("no fdrt") << Change([](Law& l) { l.fdrt.clear(); }) << u"metadata"_s
                             << u"PRESIDEN REPUBLIK INDONESIA,"_s;
    // An empty reference source falls back to build_config::officialPortalUrl().
    QTest::newRow("no reference source: the portal")
        << Change([](Law& l) { l.referenceSource.clear(); }) << u"link"_s
        << u"Sumber Dokumen Resmi: "_s + build_config::officialPortalUrl();
    // With isKonstitusi set, the NOMOR part and the TENTANG lines are left out, leaving the type
    // and the year.
    QTest::newRow("constitution flag: no NOMOR, no TENTANG")
        << Change([](Law& l) { l.isKonstitusi = true; }) << u"explanationTitle"_s
        << u"PENJELASAN\n\nATAS\n\nUNDANG-UNDANG REPUBLIK INDONESIA\nTAHUN 2023"_s;
    // The explanation title is upper-cased throughout, the number included: "5a" becomes "5A".
    QTest::newRow("explanation title in upper case")
        << Change([](Law& l) {
               l.jenisPeraturan = u"Peraturan Menteri"_s;
               l.nomor = u"5a"_s;
               l.subTitle = u"tentang Arsip"_s;
           })
        << u"explanationTitle"_s
        << u"PENJELASAN\n\nATAS\n\nPERATURAN MENTERI REPUBLIK INDONESIA\nNOMOR 5A TAHUN "
           u"2023\n\nTENTANG\n\nTENTANG ARSIP"_s;
    // A supplement named in mixed case is upper-cased and, lacking the words, gets REPUBLIK
    // INDONESIA appended.
    QTest::newRow("supplement gazette named in lower case") << Change([](Law& l) {
        l.jenisTambahanPengumuman = u"Tambahan Lembaran Negara"_s;
        l.nomorTambahanPengumuman = u"6841"_s;
    }) << u"footer"_s << u"TAMBAHAN LEMBARAN NEGARA REPUBLIK INDONESIA NOMOR 6841"_s;
    // With no supplement number the NOMOR part is left out entirely.
    QTest::newRow("supplement without number") << Change([](Law& l) {
        l.jenisTambahanPengumuman = u"Tambahan Lembaran Negara Republik Indonesia"_s;
        l.nomorTambahanPengumuman.clear();
    }) << u"footer"_s << u"TAMBAHAN LEMBARAN NEGARA REPUBLIK INDONESIA"_s;
}

// Calls the function named by the row; a name matching none leaves actual empty, which fails
// unless the expected text is empty too.
void TestFixedSectionText::changedTexts() {
    QFETCH(Change, change);
    QFETCH(QString, function);
    Law law = loadFixture(u"uu_kearsipan_digital"_s);
    change(law);
    QString actual;
    if (function == u"title")
        actual = titleText(law);
    else if (function == u"metadata")
        actual = metadataText(law);
    else if (function == u"link")
        actual = sourceLinkText(law);
    else if (function == u"explanationTitle")
        actual = explanationTitle(law);
    else if (function == u"footer")
        actual = supplementFooter(law);
    QTEST(actual, "expected");
}

void TestFixedSectionText::changedClosing_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("closing");

    // The base: the act without additional signatories, promulgating signature or gazette
    // numbers, so each row shows the parts its change touches.
    const QString sentence = u"promulgation: Agar setiap orang mengetahuinya, memerintahkan "
                             u"pengundangan Undang-Undang ini dengan penempatannya dalam "_s;
    // First-block lines shared by several rows: office, ttd. and name, without the place and date
    // lines that vary by row.
    const QString firstSigner = u"first: PRESIDEN REPUBLIK INDONESIA,\nfirst: ttd.\n"
                                u"first: BAMBANG SETIAWAN HADIPRANOTO"_s;
    const QString gazette = u"gazette: LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2023 NOMOR 118"_s;

    // With penutup1 empty, the enacting place line begins with "Disahkan".
    QTest::newRow("no penutup1: Disahkan")
        << Change([](Law& l) { l.penutup1.clear(); })
        << sentence +
               u"LEMBARAN NEGARA REPUBLIK INDONESIA.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner + u'\n' + gazette;
    // The constitution form (any letter case): no sentence, "Pada tanggal", no "ttd." in the
    // first block, "Ditetapkan" without penutup1, 12 between the additional signatory's lines.
    QTest::newRow("constitution")
        << Change([](Law& l) {
               l.jenisPeraturan = u"Undang-Undang Dasar (KONSTITUSI)"_s;
               l.penutup1.clear();
           })
        << u"first: Ditetapkan di Jakarta\nfirst: Pada tanggal 12 Juni 2023\n"
           u"first: PRESIDEN REPUBLIK INDONESIA,\nfirst: BAMBANG SETIAWAN HADIPRANOTO\n"_s +
               gazette;
    // Date lines vanish from both blocks when the dates are empty; setting jabatan2, nama2 and
    // diundangkanDi brings back the promulgating block the base cleared, its place taken from
    // diundangkanDi.
    QTest::newRow("no dates")
        << Change([](Law& l) {
               l.tanggalDitetapkan.clear();
               l.jabatan2 = u"MENTERI,"_s;
               l.nama2 = u"NAMA"_s;
               l.diundangkanDi = u"Jakarta"_s;
               l.tanggalBerlaku.clear();
           })
        << sentence + u"LEMBARAN NEGARA REPUBLIK INDONESIA.\nfirst: Disahkan di Jakarta\n"_s +
               firstSigner +
               u"\nsecond: Diundangkan di Jakarta\nsecond: MENTERI,\nsecond: ttd.\n"
               u"second: NAMA\n"_s +
               gazette;
    // Gazette named without "Republik Indonesia" in any case, or named in lower case.
    QTest::newRow("gazette Lembaran Negara")
        << Change([](Law& l) {
               // A gazette lacking the words gets " Republik Indonesia." in the sentence, while
               // the gazette line is upper case with REPUBLIK INDONESIA and the new year and
               // number.
               l.pengumuman = u"Lembaran Negara"_s;
               l.tahunPengumuman = u"2020"_s;
               l.nomorPengumuman = u"5"_s;
           })
        << sentence +
               u"Lembaran Negara Republik Indonesia.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner + u"\ngazette: LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2020 NOMOR 5"_s;
    // The words are found in any case, so the sentence adds nothing and keeps the gazette name as
    // written, while the gazette line normalises it to upper case.
    QTest::newRow("gazette holding republik indonesia in lower case")
        << Change([](Law& l) { l.pengumuman = u"Lembaran Negara Republik indonesia"_s; })
        << sentence +
               u"Lembaran Negara Republik indonesia.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner +
               u"\ngazette: LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2023 NOMOR 118"_s;
    // No gazette at all: the sentence stays, the gazette line goes.
    QTest::newRow("no gazette") << Change([](Law& l) {
        l.pengumuman.clear();
        l.tahunPengumuman.clear();
        l.nomorPengumuman.clear();
    })
                                << sentence +
                                       u" Republik Indonesia.\nfirst: Disahkan di Jakarta\n"
                                       u"first: pada tanggal 12 Juni 2023\n"_s +
                                       firstSigner;
    // With only a number, the gazette line is the empty name plus " REPUBLIK INDONESIA NOMOR 118",
    // hence two spaces after "gazette:"; the year part is left out.
    QTest::newRow("gazette number only")
        << Change([](Law& l) {
               l.pengumuman.clear();
               l.tahunPengumuman.clear();
           })
        << sentence +
               u" Republik Indonesia.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner + u"\ngazette:  REPUBLIK INDONESIA NOMOR 118"_s;
    // With no office and no name the whole enacting block goes, its place and date lines included.
    QTest::newRow("no first signer") << Change([](Law& l) {
        l.jabatan1.clear();
        l.nama1.clear();
    }) << sentence + u"LEMBARAN NEGARA REPUBLIK INDONESIA.\n"_s + gazette;
    // Two signatories fill first and last with no pair between; the second has no nama, so its
    // line ends in an empty name.
    QTest::newRow("two additional signatories: no pair line")
        << Change([](Law& l) {
               l.penandatanganTambahan =
                   signatories(R"([{"jabatan":"A","nama":"a"},{"jabatan":"B"}])");
           })
        << sentence +
               u"LEMBARAN NEGARA REPUBLIK INDONESIA.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner + u"\nextra first: A / a\nextra last: B / \n"_s + gazette;
    // Five signatories: A first and E last, the middle three grouped two per line, so D stands
    // alone on the final pair line.
    QTest::newRow("five additional signatories") << Change([](Law& l) {
        l.penandatanganTambahan = signatories(
            R"([{"jabatan":"A","nama":"a"},{"jabatan":"B","nama":"b"},{"jabatan":"C","nama":"c"},)"
            R"({"jabatan":"D","nama":"d"},{"jabatan":"E","nama":"e"}])");
    })
                                                 << sentence +
                                                        u"LEMBARAN NEGARA REPUBLIK "
                                                        u"INDONESIA.\nfirst: Disahkan di Jakarta\n"
                                                        u"first: pada tanggal 12 Juni 2023\n"_s +
                                                        firstSigner +
                                                        u"\nextra first: A / a\nextra pair: B / b "
                                                        u"| C / c\nextra pair: D / d\n"
                                                        u"extra last: E / e\n"_s +
                                                        gazette;
    // A lone null becomes the first signatory, read as missing; with one signatory there is no
    // last line.
    QTest::newRow("a null as the only signatory")
        << Change([](Law& l) { l.penandatanganTambahan = signatories("[null]"); })
        << sentence +
               u"LEMBARAN NEGARA REPUBLIK INDONESIA.\nfirst: Disahkan di Jakarta\n"
               u"first: pada tanggal 12 Juni 2023\n"_s +
               firstSigner + u"\nextra first: (skipped)\n"_s + gazette;
}

// The base clears the extra signatories and the second signer so each row shows only what its
// change brings back.
void TestFixedSectionText::changedClosing() {
    QFETCH(Change, change);
    Law law = loadFixture(u"uu_kearsipan_digital"_s);
    law.penandatanganTambahan.clear();
    law.jabatan2.clear();
    law.nama2.clear();
    change(law);
    QTEST(describeClosing(law), "closing");
    // The gap between additional signatories is 12 in the constitution form and 24 otherwise,
    // checked on every row.
    QCOMPARE(additionalSignatories(law).gap, isConstitutionForm(law) ? 12.0 : 24.0);
}

// Only a year-month-day text of three numeric parts with a month from 1 to 12 is converted: the
// day zero-padded, the month named in Indonesian, the year kept as written, as in "02024";
// anything else, the empty text included, comes back unchanged.
void TestFixedSectionText::indonesianDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << u"2023-01-05"_s << u"05 Januari 2023"_s;
    QTest::newRow("unpadded") << u"2023-1-5"_s << u"05 Januari 2023"_s;
    QTest::newRow("December") << u"2024-12-31"_s << u"31 Desember 2024"_s;
    QTest::newRow("year as written") << u"02024-08-17"_s << u"17 Agustus 02024"_s;
    QTest::newRow("month 13") << u"2023-13-05"_s << u"2023-13-05"_s;
    QTest::newRow("month 0") << u"2023-00-05"_s << u"2023-00-05"_s;
    QTest::newRow("slashes") << u"05/01/2023"_s << u"05/01/2023"_s;
    QTest::newRow("with a time") << u"2023-01-05T00:00:00"_s << u"2023-01-05T00:00:00"_s;
    QTest::newRow("two parts") << u"2023-01"_s << u"2023-01"_s;
    QTest::newRow("letters") << u"2023-Jan-05"_s << u"2023-Jan-05"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFixedSectionText::indonesianDate() {
    QFETCH(QString, text);
    QTEST(formatIndonesianDate(text), "expected");
}

void TestFixedSectionText::bannerLine() {
    LawNode node;
    // focusBannerLine joins number and title with one space, keeping the space when the title is
    // empty.
    node.number = u"BAB II"_s;
    node.title = u"ASAS"_s;
    QCOMPARE(focusBannerLine(node), u"BAB II ASAS"_s);
    node.title.clear();
    QCOMPARE(focusBannerLine(node), u"BAB II "_s);
    // explanationFocusNode builds a node from the fixture law, whose banner gives the act's short
    // form with number and year, then the sub-title as written.
    const LawNode synthetic = explanationFocusNode(loadFixture(u"uu_kearsipan_digital"_s));
    QCOMPARE(focusBannerLine(synthetic), u"PENJELASAN UU 14/2023 tentang Kearsipan Digital"_s);
}

// Rows: a file address, an address without a scheme, one containing a space, and a javascript
// address; each must be refused.
void TestFixedSectionText::sourceLinkOpensOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("a file") << u"file:///etc/passwd"_s;
    QTest::newRow("a relative address") << u"jdihn.go.id/peraturan"_s;
    QTest::newRow("not an address") << u"http://exa mple.com/"_s;
    QTest::newRow("a script") << u"javascript:alert(1)"_s;
}

void TestFixedSectionText::sourceLinkOpensOnlyWebAddresses() {
    QFETCH(QString, address);
    // Collects log output while in scope, so the case can require exactly one "Could not launch"
    // line per refused address.
    test_support::LogCapture log;
    QVERIFY(!openSourceAddress(address));
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"Could not launch "_s + address + u": "_s),
             qPrintable(lines.first()));
}

// Runs the cases under a QCoreApplication; none of these texts needs a window.
QTEST_GUILESS_MAIN(TestFixedSectionText)
#include "tst_fixed_section_text.moc"
