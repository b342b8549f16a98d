#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

// The texts the user reads when something fails, one per kind of failure, in Indonesian. Screens
// put them after their own prefix ("Download gagal: ", "Koneksi bermasalah: ", ...); the English
// details stay in the debug log.
namespace failure_text {

// ---- the service ----

// No byte came or went for idle (the call's inactivity deadline).
QString noAnswerInTime(std::chrono::milliseconds idle);
// A download that did not end within its whole-call limit although bytes came.
QString tooSlow(std::chrono::milliseconds limit);
QString connectionRefused();
QString connectionClosed();
QString hostNotFound();
QString unreachable();
QString redirectRefused();
// The answer passed limit bytes (counted decoded).
QString answerTooLarge(qint64 limit);
QString tlsFailure();
// The answer is not the JSON the call expects (not JSON, not an object, no boolean "success",
// an encoding that cannot be read).
QString notJson();
// A sign-in answer without a usable token.
QString noToken();
QString cancelled();
QString invalidAddress();

// ---- this machine ----

// The secure store could not be read or written.
QString secureStore();
// A regulation the system cannot read (also one sent by the service).
QString invalidRegulation();
// A stored file that cannot be decrypted.
QString undecryptable();
QString invalidRegulationId();
// The cause of a failed file or folder operation: "ruang penyimpanan penuh", "akses ditolak", ...
QString diskCause(const std::error_code& error);
// Anything else.
QString unexpected();

// The size as people read it: "8 MB", "512 KB", "300 byte".
QString sizeText(qint64 bytes);

} // namespace failure_text

// A failure with two texts: what() in English for the debug log, userText() in Indonesian for a
// screen.
class UserFailure : public std::runtime_error {
public:
    UserFailure(const std::string& logText, QString userText);
    UserFailure(const QString& logText, QString userText);
    const QString& userText() const { return userText_; }

private:
    QString userText_;
};

namespace failure_text {

// The text a screen shows for e: the UserFailure's own, "memori tidak cukup" when memory ran out,
// unexpected() otherwise.
QString of(const std::exception& e);

} // namespace failure_text
