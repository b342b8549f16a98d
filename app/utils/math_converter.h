#pragma once

#include <QString>

// Rewrites the small ASCII formula notation of regulation texts (the text between backquotes,
// e.g. "UM_(t+1) = (UM_(t) xx Inflasi)/(100)") into TeX for the math renderer: fractions between
// parenthesised groups, subscripts, upright words ("UM", "PE", "Inflasi", "Batas atas",
// "Batas bawah", "Max"), "xx" as a times sign and stretching brackets. Text it does not understand
// passes through unchanged. Keeps no state; safe to call from several threads at once.
class MathConverter {
public:
    // Never fails. Writes one line to the debug log per call.
    static QString convertAsciiMathToTex(const QString& text);
};
