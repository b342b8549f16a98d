/*
 * Builds the fixed texts of a law's non-content sections for the viewer: title, metadata, preamble
 * lists, closing signatures, explanation headings, supplement footer and gazette line. Each free
 * function in fixed_section derives one string or structure from a Law record. FixedSectionTexts
 * takes the law from the row model given to setRows, picks the functions by section type name, and
 * packs their results into QVariantMaps for the view. Until a row model is set, section returns an
 * empty map, banner reports nothing present, and openSource does nothing.
 */
#include "screens/viewer_screen/rows/fixed_section_text.h"

#include "platform/url_opener.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"

#include <QUrl>
#include <QVariantList>

#include <array>

namespace fixed_section {

namespace {

// Matched case-sensitively, so callers test against an upper-cased copy of the name.
const QString kRepublik = QStringLiteral("REPUBLIK INDONESIA");

// The gazette's name in upper case, with " REPUBLIK INDONESIA" unless it holds those words.
QString withRepublik(const QString& name) {
    // Example: "Lembaran Negara" becomes "LEMBARAN NEGARA REPUBLIK INDONESIA". An empty name gives
    // " REPUBLIK INDONESIA", with a leading blank.
    QString out = name.toUpper();
    if (!out.contains(kRepublik))
        out += u' ' + kRepublik;
    return out;
}

// Reads a decimal integer as written (an optional sign, then digits only).
std::optional<int> decimal(QStringView text) {
    // toInt fails on empty text, on any non-digit character and on overflow; each failure yields
    // nullopt. "07" reads as 7.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString signatoryText(const AdditionalSignatory& s, bool isName) {
    return isName ? s.nama() : s.jabatan();
}

// An element that is not an object yields nullopt rather than being dropped, so the view keeps
// each signatory's position. The aggregate is filled with jabatan first, then nama.
std::optional<Signatory> signatoryOf(const AdditionalSignatory& s) {
    if (!s.isObject())
        return std::nullopt;
    return Signatory{signatoryText(s, false), signatoryText(s, true)};
}

} // namespace

// Uses judul when it is set and falls back to title only when judul is empty.
QString titleText(const Law& law) {
    return law.judul.isEmpty() ? law.title : law.judul;
}

// Joins the two metadata texts with a blank line; ecmaTrim then applies to the joined text as a
// whole.
QString metadataText(const Law& law) {
    return ecmaTrim(law.fdrt + QStringLiteral("\n\n") + law.jppp);
}

// An empty referenceSource falls back to the build's official portal address.
QString sourceAddress(const Law& law) {
    return law.referenceSource.isEmpty() ? build_config::officialPortalUrl() : law.referenceSource;
}

QString sourceLinkText(const Law& law) {
    return kSourceLinkPrefix.toString() + sourceAddress(law);
}

// The address is parsed in strict mode. Any std::exception thrown by the launch is logged and
// turned into false; only a launch that returns normally gives true.
bool openSourceAddress(const QString& address) {
    try {
        url_opener::launch(QUrl(address, QUrl::StrictMode));
        return true;
    } catch (const std::exception& e) {
        debug_log::failure(lcViewer(), QStringLiteral("Could not launch ") + address +
                                           QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Expects year-month-day joined by hyphens: "2023-07-05" becomes "05 Juli 2023". Empty input gives
// an empty result. Input without exactly three parts, with a non-numeric month or day, or with a
// month outside 1..12 comes back unchanged. The year part is copied as written.
QString formatIndonesianDate(const QString& text) {
    static const std::array<QString, 12> months = {
        QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Maret"),
        QStringLiteral("April"),   QStringLiteral("Mei"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("Agustus"),  QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Desember"),
    };
    if (text.isEmpty())
        return QString();
    const QList<QStringView> parts = QStringView(text).split(u'-');
    if (parts.size() != 3)
        return text;
    const std::optional<int> month = decimal(parts[1]);
    const std::optional<int> day = decimal(parts[2]);
    if (!month || !day || *month < 1 || *month > 12)
        return text;
    QString dayText = QString::number(*day);
    // Pads only a one-character day, so 5 becomes "05" and 12 stays "12".
    if (dayText.size() < 2)
        dayText.prepend(u'0');
    return dayText + u' ' + months[*month - 1] + u' ' + parts[0].toString();
}

// Case-insensitive substring test on the regulation type.
bool isConstitutionForm(const Law& law) {
    return law.jenisPeraturan.toLower().contains(u"konstitusi");
}

// This branches on the record's isKonstitusi field. A constitution's title has only the type and
// the year. Any other title adds the number and the subject: with type "UNDANG-UNDANG", nomor "1"
// and tahun "2023" it reads "...NOMOR 1 TAHUN 2023", then "TENTANG", then the upper-cased
// subTitle.
QString explanationTitle(const Law& law) {
    const QString j = law.jenisPeraturan.toUpper();
    const QString t = law.tahun.toUpper();
    if (law.isKonstitusi)
        return QStringLiteral("PENJELASAN\n\nATAS\n\n") + j +
               QStringLiteral(" REPUBLIK INDONESIA\nTAHUN ") + t;
    return QStringLiteral("PENJELASAN\n\nATAS\n\n") + j +
           QStringLiteral(" REPUBLIK INDONESIA\nNOMOR ") + law.nomor.toUpper() +
           QStringLiteral(" TAHUN ") + t + QStringLiteral("\n\nTENTANG\n\n") +
           law.subTitle.toUpper();
}

// The supplement's name gets the REPUBLIK INDONESIA suffix. The number, when present, is appended
// exactly as written.
QString supplementFooter(const Law& law) {
    QString out = withRepublik(law.jenisTambahanPengumuman);
    if (!law.nomorTambahanPengumuman.isEmpty())
        out += QStringLiteral(" NOMOR ") + law.nomorTambahanPengumuman;
    return out;
}

// Empty only when all three gazette fields are empty. Otherwise the year comes before the number,
// e.g. "... REPUBLIK INDONESIA TAHUN 2023 NOMOR 5".
QString gazetteLine(const Law& law) {
    if (law.pengumuman.isEmpty() && law.nomorPengumuman.isEmpty() && law.tahunPengumuman.isEmpty())
        return QString();
    QString out = withRepublik(law.pengumuman);
    if (!law.tahunPengumuman.isEmpty())
        out += QStringLiteral(" TAHUN ") + law.tahunPengumuman;
    if (!law.nomorPengumuman.isEmpty())
        out += QStringLiteral(" NOMOR ") + law.nomorPengumuman;
    return out;
}

std::optional<QString> promulgationSentence(const Law& law) {
    // Constitution forms have no promulgation sentence; section then reports hasPromulgation as
    // false.
    if (isConstitutionForm(law))
        return std::nullopt;
    QString gazette = law.pengumuman;
    // The test uses an upper-cased copy, while the suffix is appended in mixed case to match the
    // running sentence.
    if (!gazette.toUpper().contains(kRepublik))
        gazette += QStringLiteral(" Republik Indonesia");
    return QStringLiteral("Agar setiap orang mengetahuinya, memerintahkan pengundangan ") +
           law.jenisPeraturan + QStringLiteral(" ini dengan penempatannya dalam ") + gazette + u'.';
}

std::optional<SignatureBlock> enactingSignature(const Law& law) {
    // Returns no block only when both jabatan1 and nama1 are empty; either one is enough to show
    // it.
    if (law.jabatan1.isEmpty() && law.nama1.isEmpty())
        return std::nullopt;
    const bool k = isConstitutionForm(law);
    QString verb = law.penutup1;
    // penutup1 overrides the default verb: "Ditetapkan" for a constitution, "Disahkan" otherwise.
    if (verb.isEmpty())
        verb = k ? QStringLiteral("Ditetapkan") : QStringLiteral("Disahkan");
    SignatureBlock block;
    block.placeLine = verb + QStringLiteral(" di ") + law.ditetapkanDi;
    const QString date = formatIndonesianDate(law.tanggalDitetapkan);
    // The date line is left empty only when the date field is empty, because unparseable dates
    // come back unchanged. Constitutions capitalise "Pada".
    if (!date.isEmpty())
        block.dateLine =
            (k ? QStringLiteral("Pada tanggal ") : QStringLiteral("pada tanggal ")) + date;
    block.jabatan = law.jabatan1;
    block.nama = law.nama1;
    // Constitution forms are the only enacting blocks without the signed mark.
    block.signedMark = !k;
    return block;
}

std::optional<SignatureBlock> promulgatingSignature(const Law& law) {
    if (law.jabatan2.isEmpty() && law.nama2.isEmpty())
        return std::nullopt;
    SignatureBlock block;
    block.placeLine = QStringLiteral("Diundangkan di ") + law.diundangkanDi;
    const QString date = formatIndonesianDate(law.tanggalBerlaku);
    if (!date.isEmpty())
        block.dateLine = QStringLiteral("pada tanggal ") + date;
    block.jabatan = law.jabatan2;
    block.nama = law.nama2;
    block.signedMark = true;
    return block;
}

// Element 0 becomes first and the last element becomes last when there are at least two. The
// elements between are grouped in twos, in order. Example with 5 elements: first is 0, pairs are
// {1,2} and {3}, last is 4. With 2 elements there are no pairs.
AdditionalSignatories additionalSignatories(const Law& law) {
    AdditionalSignatories out;
    const QList<AdditionalSignatory>& all = law.penandatanganTambahan;
    // The gap is set even when the law has no additional signatories.
    out.gap = isConstitutionForm(law) ? 12 : 24;
    const qsizetype n = all.size();
    if (n == 0)
        return out;
    out.present = true;
    out.first = signatoryOf(all.first());
    for (qsizetype i = 1; i < n - 1; i += 2) {
        QList<std::optional<Signatory>> pair{signatoryOf(all[i])};
        if (i + 1 < n - 1)
            pair.append(signatoryOf(all[i + 1]));
        out.pairs.append(pair);
    }
    if (n >= 2) {
        out.hasLast = true;
        out.last = signatoryOf(all.last());
    }
    return out;
}

// Number and title are joined by one blank, so an empty title leaves a trailing blank.
QString focusBannerLine(const LawNode& node) {
    return node.number + u' ' + node.title;
}

} // namespace fixed_section

// ---- FixedSectionTexts ----

namespace {

// An absent block maps to {present: false} alone; the view must check present before reading the
// other keys.
QVariantMap blockMap(const std::optional<fixed_section::SignatureBlock>& block) {
    QVariantMap out;
    out.insert(QStringLiteral("present"), block.has_value());
    if (!block)
        return out;
    out.insert(QStringLiteral("placeLine"), block->placeLine);
    out.insert(QStringLiteral("dateLine"), block->dateLine);
    out.insert(QStringLiteral("jabatan"), block->jabatan);
    out.insert(QStringLiteral("nama"), block->nama);
    out.insert(QStringLiteral("signedMark"), block->signedMark);
    return out;
}

// A signatory for the view: {present, jabatan, nama}; not present for a skipped element.
QVariantMap signatoryMap(const std::optional<fixed_section::Signatory>& s) {
    QVariantMap out;
    out.insert(QStringLiteral("present"), s.has_value());
    out.insert(QStringLiteral("jabatan"), s ? s->jabatan : QString());
    out.insert(QStringLiteral("nama"), s ? s->nama : QString());
    return out;
}

// One {prefix, content} map per item, in the list's order.
QVariantList preambleItems(const QList<PreambleItem>& items) {
    QVariantList out;
    for (const PreambleItem& item : items) {
        QVariantMap entry;
        entry.insert(QStringLiteral("prefix"), item.prefix);
        entry.insert(QStringLiteral("content"), item.content);
        out.append(entry);
    }
    return out;
}

} // namespace

FixedSectionTexts::FixedSectionTexts(QObject* parent)
    : QObject(parent) {}

// Emits rowsChanged only when the model actually changes.
void FixedSectionTexts::setRows(ViewerRowModel* rows) {
    if (rows_ == rows)
        return;
    rows_ = rows;
    emit rowsChanged();
}

// An unknown type name yields an empty map. The "bottom" values are fixed spacings passed through
// to the view. memutuskan and menetapkan hand over the law's HTML unchanged.
QVariantMap FixedSectionTexts::section(const QString& typeName) const {
    QVariantMap out;
    if (!rows_)
        return out;
    using namespace fixed_section;
    const Law& law = rows_->context().law();
    if (typeName == u"title") {
        out.insert(QStringLiteral("text"), titleText(law));
    } else if (typeName == u"metadata") {
        out.insert(QStringLiteral("text"), metadataText(law));
        out.insert(QStringLiteral("disclaimerTitle"), kDisclaimerTitle.toString());
        out.insert(QStringLiteral("disclaimerText"), kDisclaimerText.toString());
        out.insert(QStringLiteral("linkText"), sourceLinkText(law));
    } else if (typeName == u"preambleMenimbang") {
        out.insert(QStringLiteral("label"), QStringLiteral("Menimbang :"));
        out.insert(QStringLiteral("items"), preambleItems(law.menimbang));
        out.insert(QStringLiteral("bottom"), 16);
    } else if (typeName == u"preambleMengingat") {
        out.insert(QStringLiteral("label"), QStringLiteral("Mengingat :"));
        out.insert(QStringLiteral("items"), preambleItems(law.mengingat));
        out.insert(QStringLiteral("bottom"), 20);
    } else if (typeName == u"memutuskan") {
        out.insert(QStringLiteral("html"), law.memutuskan);
    } else if (typeName == u"menetapkan") {
        out.insert(QStringLiteral("label"), QStringLiteral("Menetapkan :"));
        out.insert(QStringLiteral("html"), law.menetapkan);
    } else if (typeName == u"explanationHeader") {
        out.insert(QStringLiteral("text"), explanationTitle(law));
    } else if (typeName == u"explanationPasalTitle") {
        out.insert(QStringLiteral("text"), QStringLiteral("II. PASAL DEMI PASAL"));
    } else if (typeName == u"explanationFooter") {
        out.insert(QStringLiteral("text"), supplementFooter(law));
    } else if (typeName == u"closing") {
        const std::optional<QString> sentence = promulgationSentence(law);
        out.insert(QStringLiteral("constitution"), isConstitutionForm(law));
        out.insert(QStringLiteral("promulgation"), sentence.value_or(QString()));
        out.insert(QStringLiteral("hasPromulgation"), sentence.has_value());
        out.insert(QStringLiteral("first"), blockMap(enactingSignature(law)));
        out.insert(QStringLiteral("second"), blockMap(promulgatingSignature(law)));
        // The extra signatories become nested maps. Each entry of "pairs" is a list of one or two
        // signatory maps, matching additionalSignatories' grouping.
        const AdditionalSignatories extra = additionalSignatories(law);
        QVariantMap extraMap;
        extraMap.insert(QStringLiteral("present"), extra.present);
        extraMap.insert(QStringLiteral("first"), signatoryMap(extra.first));
        QVariantList pairs;
        for (const auto& pair : extra.pairs) {
            QVariantList line;
            for (const auto& s : pair)
                line.append(signatoryMap(s));
            pairs.append(QVariant(line));
        }
        extraMap.insert(QStringLiteral("pairs"), pairs);
        extraMap.insert(QStringLiteral("hasLast"), extra.hasLast);
        extraMap.insert(QStringLiteral("last"), signatoryMap(extra.last));
        extraMap.insert(QStringLiteral("gap"), extra.gap);
        out.insert(QStringLiteral("extra"), extraMap);
        out.insert(QStringLiteral("gazette"), gazetteLine(law));
    }
    return out;
}

QVariantMap FixedSectionTexts::banner(int index) const {
    // Starts as not present with an empty line, so every early return gives the view the same
    // keys.
    QVariantMap out;
    out.insert(QStringLiteral("present"), false);
    out.insert(QStringLiteral("line"), QString());
    if (!rows_)
        return out;
    const QList<ViewerRowItem>& rows = rows_->rows();
    // The index is range-checked before rows are read. Only focus-header rows can produce a
    // banner.
    if (index < 0 || index >= rows.size() || rows[index].type != ViewerRowType::focusHeader)
        return out;
    // A focus-header row whose node is null still reports not present.
    if (const LawNode* node = rows[index].node()) {
        out.insert(QStringLiteral("present"), true);
        out.insert(QStringLiteral("line"), fixed_section::focusBannerLine(*node));
    }
    return out;
}

// Failures are logged inside openSourceAddress; its result is ignored here.
void FixedSectionTexts::openSource() const {
    if (rows_)
        fixed_section::openSourceAddress(fixed_section::sourceAddress(rows_->context().law()));
}
