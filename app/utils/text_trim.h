#pragma once

#include <QString>

namespace text_trim {

// The text without leading and trailing white space as ECMAScript's String.prototype.trim
// strips it (TAB, LF, VT, FF, CR, SPACE, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000, U+FEFF); QString::trimmed strips another set (it takes U+0085, leaves U+FEFF).
QString trimmed(const QString& text);

bool isWhiteSpace(char16_t c);

} // namespace text_trim
