#pragma once

#include "models/law.h"
#include "screens/viewer_screen/rows/viewer_row_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <optional>

// The texts of the viewer's rows that are not provisions: the title block, the metadata and the
// disclaimer, the explanation title and the supplement-gazette footer, the closing section with
// its signatures and gazette line, and the focus banner. Pure functions of the regulation; the
// views only lay them out.
namespace fixed_section {

inline constexpr QStringView kDisclaimerTitle = u"Disclaimer & Sumber Resmi";
inline constexpr QStringView kDisclaimerText =
    u"Aplikasi Kavorind tidak mewakili dan tidak berafiliasi dengan entitas pemerintah mana pun. "
    u"Peraturan ini diperoleh dari sumber publik resmi pemerintah.";
inline constexpr QStringView kSourceLinkPrefix = u"Sumber Dokumen Resmi: ";

// Law::judul, or Law::title when it is empty.
QString titleText(const Law& law);
// Law::fdrt + "\n\n" + Law::jppp, white space trimmed from both ends.
QString metadataText(const Law& law);
// Law::referenceSource, or the configured official portal address when it is empty.
QString sourceAddress(const Law& law);
// "Sumber Dokumen Resmi: " + the source address.
QString sourceLinkText(const Law& law);
// Opens the address in an external application when it is a web address that can be opened.
// Anything else, and a failure of the system's opener, writes the debug line
// "Could not launch <address>: <error>"; the user sees nothing. True when it was opened.
bool openSourceAddress(const QString& address);

// "2023-01-05" (or "2023-1-5") -> "05 Januari 2023"; "" -> ""; anything that is not
// year-month-day with a month of 1 to 12 is returned as it is.
QString formatIndonesianDate(const QString& text);

// The closing section's constitution form: Law::jenisPeraturan, lower-cased, contains
// "konstitusi".
bool isConstitutionForm(const Law& law);
// The explanation part's title ("PENJELASAN\n\nATAS\n\n...").
QString explanationTitle(const Law& law);
// The supplement gazette line of the explanation's footer.
QString supplementFooter(const Law& law);
// The gazette line of the closing section; "" when the regulation names no gazette, number or
// year.
QString gazetteLine(const Law& law);
// The promulgation sentence; none in the constitution form. The gazette's name is followed by
// " Republik Indonesia" only when it does not hold those words already (any letter case).
std::optional<QString> promulgationSentence(const Law& law);

// One signature block of the closing section.
struct SignatureBlock {
    QString placeLine; // "<verb> di <place>", "Diundangkan di <place>"
    QString dateLine;  // "pada tanggal <date>" ("Pada tanggal" in the constitution form); may be ""
    QString jabatan;
    QString nama;
    bool signedMark = true; // the "ttd." line

    bool operator==(const SignatureBlock&) const = default;
};
// The signer who enacted it (Law::jabatan1, Law::nama1); none when both are empty.
std::optional<SignatureBlock> enactingSignature(const Law& law);
// The signer who promulgated it (Law::jabatan2, Law::nama2); none when both are empty.
std::optional<SignatureBlock> promulgatingSignature(const Law& law);

// An additional signatory; none stands for an element that is not a JSON object, which draws
// nothing in its place.
struct Signatory {
    QString jabatan;
    QString nama;

    bool operator==(const Signatory&) const = default;
};
// The additional signatories laid out: the first centred, the ones between the first and the last
// two to a line (an odd one at the end alone in the left half), the last centred.
struct AdditionalSignatories {
    bool present = false; // the list has elements
    std::optional<Signatory> first;
    QList<QList<std::optional<Signatory>>> pairs; // each one or two long
    bool hasLast = false;
    std::optional<Signatory> last;
    double gap = 24; // between jabatan and nama: 12 in the constitution form
};
AdditionalSignatories additionalSignatories(const Law& law);

// The focus banner's second line: the number, a space and the title.
QString focusBannerLine(const LawNode& node);

} // namespace fixed_section

// The fixed-section texts for the views, over the screen's rows and the regulation they were
// built from.
class FixedSectionTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerRowModel* rows READ rows WRITE setRows NOTIFY rowsChanged)
public:
    explicit FixedSectionTexts(QObject* parent = nullptr);

    ViewerRowModel* rows() const { return rows_; }
    void setRows(ViewerRowModel* rows);

    // The texts of one row type ("title", "metadata", "closing", "explanationHeader",
    // "explanationFooter", ...), as a map the view reads.
    Q_INVOKABLE QVariantMap section(const QString& typeName) const;
    // The focus banner of the row at index: {present, line}.
    Q_INVOKABLE QVariantMap banner(int index) const;
    // The disclaimer's link.
    Q_INVOKABLE void openSource() const;

signals:
    void rowsChanged();

private:
    QPointer<ViewerRowModel> rows_;
};
