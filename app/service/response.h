#pragma once

#include <QByteArray>
#include <QString>

namespace service {

// Why a call got no answer.
enum class Failure {
    None,
    NoAnswerInTime,    // no byte for the inactivity deadline
    TooSlow,           // the whole-call limit ended it
    ConnectionRefused, // nothing listens at the service's address
    ConnectionClosed,  // the connection closed before the answer was whole
    HostNotFound,
    Unreachable, // another network failure
    RedirectRefused,
    AnswerTooLarge,
    Tls,
    Unreadable, // an answer that cannot be read (a broken HTTP answer, an unknown encoding)
    Cancelled,  // abortAll()
    InvalidAddress,
};

// What came back. An answer is any HTTP status with its body, 4xx and 5xx included; "no answer"
// is a refused or closed connection, a redirect to another host, the deadline, a body past its
// limit, ...
struct Response {
    int status = 0;    // the HTTP status; 0 when no answer came
    QByteArray body;   // the answer's body, decoded (UTF-8 JSON text from the service)
    QString error;     // why no answer came, in English for the debug log; empty when one came
    QString userError; // the same for the user, in Indonesian (failure_text)
    Failure failure = Failure::None;
    bool timedOut = false; // a deadline ended the call
    QString bearer;        // the token the request carried (empty: none), for the session rule

    bool answered() const { return status != 0; }
    QString text() const { return QString::fromUtf8(body); }
};

} // namespace service
