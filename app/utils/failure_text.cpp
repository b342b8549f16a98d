/*
 * Builds the Indonesian texts that a screen shows for each kind of failure. Most are fixed
 * strings; the timeout and size texts format their number through durationText and sizeText.
 * diskCause turns a std::error_code into a cause by comparing its portable error condition, and
 * falls back to the raw code when none fits. of() picks the text for any caught exception, and
 * UserFailure carries an English log text in what() next to its user text.
 */
#include "utils/failure_text.h"

#include <QtGlobal>

#include <cerrno>
#include <new>

namespace failure_text {

namespace {

// "30 detik", "10 menit", "300 milidetik".
QString durationText(std::chrono::milliseconds d) {
    // Picks the largest unit that divides the duration exactly: 120000 ms gives "2 menit", 90000
    // ms is not whole minutes but is whole seconds and gives "90 detik", and 1500 ms stays "1500
    // milidetik"; zero gives "0 milidetik".
    const qint64 ms = d.count();
    if (ms >= 60000 && ms % 60000 == 0)
        return QStringLiteral("%1 menit").arg(ms / 60000);
    if (ms >= 1000 && ms % 1000 == 0)
        return QStringLiteral("%1 detik").arg(ms / 1000);
    return QStringLiteral("%1 milidetik").arg(ms);
}

} // namespace

QString noAnswerInTime(std::chrono::milliseconds idle) {
    // The phrase is followed by the formatted duration, so an idle limit of 30000 ms reads "...
    // dalam 30 detik".
    return QStringLiteral("server tidak merespons dalam ") + durationText(idle);
}

QString tooSlow(std::chrono::milliseconds limit) {
    return QStringLiteral("unduhan tidak selesai dalam ") + durationText(limit);
}

QString connectionRefused() {
    return QStringLiteral("server tidak dapat dihubungi (koneksi ditolak)");
}

QString connectionClosed() {
    return QStringLiteral("koneksi terputus sebelum jawaban server lengkap");
}

QString hostNotFound() {
    return QStringLiteral("alamat server tidak ditemukan (periksa koneksi internet)");
}

QString unreachable() {
    return QStringLiteral("server tidak dapat dihubungi (periksa koneksi internet)");
}

QString redirectRefused() {
    return QStringLiteral("server mengalihkan ke alamat lain; pengalihan ditolak demi keamanan");
}

// The limit goes through sizeText, so 8388608 bytes reads "(lebih dari 8 MB)".
QString answerTooLarge(qint64 limit) {
    return QStringLiteral("jawaban server terlalu besar (lebih dari ") + sizeText(limit) +
           QLatin1Char(')');
}

QString tlsFailure() {
    return QStringLiteral("koneksi aman (TLS) ke server gagal");
}

QString notJson() {
    return QStringLiteral("jawaban server tidak dapat dibaca");
}

QString noToken() {
    return QStringLiteral("jawaban server tidak berisi token sesi yang sah");
}

QString cancelled() {
    return QStringLiteral("permintaan dibatalkan");
}

QString invalidAddress() {
    return QStringLiteral("alamat server tidak valid");
}

QString secureStore() {
    return QStringLiteral("penyimpanan aman tidak dapat dibaca atau ditulis");
}

QString invalidRegulation() {
    return QStringLiteral("data peraturan tidak valid");
}

QString undecryptable() {
    return QStringLiteral("berkas peraturan tidak dapat dibuka (rusak atau kunci berbeda)");
}

QString invalidRegulationId() {
    return QStringLiteral("ID peraturan tidak valid");
}

QString diskCause(const std::error_code& error) {
    // default_error_condition maps a system-category code to its generic condition, so each
    // comparison below matches the same cause whether the code came from the system category or
    // the generic one.
    const std::error_condition c = error.default_error_condition();
    if (c == std::errc::no_space_on_device)
        return QStringLiteral("ruang penyimpanan penuh");
#if defined(EDQUOT) && !defined(Q_OS_WIN)
    // The quota has no portable condition: the system's own code is compared.
    if (c == std::error_condition(EDQUOT, std::generic_category()) ||
        (error.category() == std::system_category() && error.value() == EDQUOT))
        return QStringLiteral("ruang penyimpanan penuh (kuota habis)");
#endif
    if (c == std::errc::file_too_large)
        return QStringLiteral("berkas melebihi batas ukuran yang diizinkan sistem");
    // Denied access and a forbidden operation both give the same text.
    if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted)
        return QStringLiteral("akses ditolak");
    if (c == std::errc::read_only_file_system)
        return QStringLiteral("penyimpanan hanya dapat dibaca");
    if (c == std::errc::no_such_file_or_directory)
        return QStringLiteral("folder atau berkas tidak ditemukan");
    if (c == std::errc::not_a_directory)
        return QStringLiteral("bagian dari jalur bukan folder");
    if (c == std::errc::is_a_directory)
        return QStringLiteral("jalur tersebut adalah folder");
    if (c == std::errc::filename_too_long)
        return QStringLiteral("nama berkas terlalu panjang");
    if (c == std::errc::too_many_symbolic_link_levels)
        return QStringLiteral("jalur berupa tautan simbolik, yang tidak diikuti");
    if (c == std::errc::file_exists)
        return QStringLiteral("berkas dengan nama itu sudah ada");
    if (c == std::errc::io_error)
        return QStringLiteral("perangkat penyimpanan gagal membaca atau menulis");
    if (c == std::errc::device_or_resource_busy)
        return QStringLiteral("perangkat penyimpanan sedang sibuk");
    if (c == std::errc::too_many_files_open || c == std::errc::too_many_files_open_in_system)
        return QStringLiteral("terlalu banyak berkas terbuka");
    // A cause with no text of its own shows the error's raw value, not the condition's.
    return QStringLiteral("kesalahan sistem berkas (kode %1)").arg(error.value());
}

QString unexpected() {
    return QStringLiteral("terjadi kesalahan tak terduga");
}

QString sizeText(qint64 bytes) {
    // Units are binary: 1 KB is 1024 bytes and 1 MB is 1048576 bytes.
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    // One decimal where needed, with the decimal comma ("1,5 MB").
    const auto scaled = [bytes](qint64 unit, const char* name) {
        // Exact multiples print without decimals; all others get one decimal rounded by
        // QString::number, so 1572864 bytes gives "1,5 MB", 1536 gives "1,5 KB" and 1024 gives "1
        // KB".
        const QString number = bytes % unit == 0
                                   ? QString::number(bytes / unit)
                                   : QString::number(double(bytes) / double(unit), 'f', 1)
                                         .replace(QLatin1Char('.'), QLatin1Char(','));
        return number + QLatin1Char(' ') + QLatin1String(name);
    };
    if (bytes >= mib)
        return scaled(mib, "MB");
    if (bytes >= kib)
        return scaled(kib, "KB");
    // Anything under 1024 is shown as a plain count, for example "300 byte".
    return QStringLiteral("%1 byte").arg(bytes);
}

QString of(const std::exception& e) {
    // UserFailure is checked first so that its own text wins; bad_alloc gets the memory text, and
    // every other exception, other runtime_errors included, falls back to unexpected().
    if (const auto* failure = dynamic_cast<const UserFailure*>(&e))
        return failure->userText();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("memori tidak cukup");
    return unexpected();
}

} // namespace failure_text

// what() returns logText, and userText is kept for userText().
UserFailure::UserFailure(const std::string& logText, QString userText)
    : std::runtime_error(logText)
    , userText_(std::move(userText)) {}

// The QString log text is converted with toStdString (UTF-8) and passed on to the std::string
// constructor.
UserFailure::UserFailure(const QString& logText, QString userText)
    : UserFailure(logText.toStdString(), std::move(userText)) {}
