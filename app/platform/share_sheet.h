#pragma once

#include <QString>
#include <QUrl>

// Hands a text with a subject to the system's share facility. The desktop platforms the
// application runs on have no share sheet that Qt reaches, so the text goes into a new e-mail:
// a "mailto:" address with the subject and the body, opened with the system's URL opener. The
// outcome is not reported (a share is fire and forget); a failure writes a debug line.
namespace share_sheet {

// "mailto:?subject=...&body=..." with both texts percent-encoded as query values (every
// reserved character encoded, so "&", "=", "#" and "+" stay inside their value) and line breaks
// written as CR LF, as e-mail bodies carry them.
QUrl mailtoUrl(const QString& text, const QString& subject);

// Shares the text (opens the mail address above).
void share(const QString& text, const QString& subject);

} // namespace share_sheet
