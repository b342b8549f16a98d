/*
 * Turns an AsciiMath-like text into LaTeX through a fixed series of text rewrites. It strips
 * surrounding backticks and unescapes escaped blanks, then turns parenthesised divisions into
 * \frac and braces subscripts. It then wraps a fixed list of words in \text and finally replaces
 * "xx" and the square brackets. The word wrapping needs the literal "xx" still present, so that
 * replacement comes after it.
 */
#include "utils/math_converter.h"

#include "utils/debug_log.h"
#include "utils/ecma_regex.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

bool isSpace(QChar c) {
    return isEcmaWhiteSpace(c.unicode());
}

// Rewrites "(a)/(b)" as "\frac{a}{b}", always at the first "/" of the text, until that slash does
// not stand between two parenthesised groups. Every rewrite removes one slash.
QString rewriteFractions(QString t) {
    while (true) {
        const qsizetype slash = t.indexOf(u'/');
        if (slash < 0)
            break;

        // The left group must close right before the slash, with blanks allowed between them.
        qsizetype leftClose = slash - 1;
        while (leftClose >= 0 && isSpace(t[leftClose]))
            --leftClose;
        if (leftClose < 0 || t[leftClose] != u')')
            break;
        qsizetype leftOpen = -1;
        int depth = 0;
        // Walking back from that ")" and counting nesting finds the "(" that matches it; without
        // one, the rewriting stops.
        for (qsizetype k = leftClose; k >= 0; --k) {
            if (t[k] == u')') {
                ++depth;
            } else if (t[k] == u'(' && --depth == 0) {
                leftOpen = k;
                break;
            }
        }
        if (leftOpen < 0)
            break;

        qsizetype rightOpen = slash + 1;
        while (rightOpen < t.size() && isSpace(t[rightOpen]))
            ++rightOpen;
        if (rightOpen >= t.size() || t[rightOpen] != u'(')
            break;
        qsizetype rightClose = -1;
        depth = 0;
        for (qsizetype k = rightOpen; k < t.size(); ++k) {
            if (t[k] == u'(') {
                ++depth;
            } else if (t[k] == u')' && --depth == 0) {
                rightClose = k;
                break;
            }
        }
        if (rightClose < 0)
            break;

        const QStringView view(t);
        // The outer parentheses, the slash and any blanks around it are dropped, so "(a+1) / (b)"
        // becomes "\frac{a+1}{b}".
        t = view.first(leftOpen).toString() + u"\\frac{"_s +
            view.sliced(leftOpen + 1, leftClose - leftOpen - 1).toString() + u"}{"_s +
            view.sliced(rightOpen + 1, rightClose - rightOpen - 1).toString() + u'}' +
            view.sliced(rightClose + 1).toString();
    }
    return t;
}

QString rewriteSubscripts(QString t) {
    if (!t.contains(u'_'))
        return t;
    static const EcmaRegex doubleParenthesesGroup(u"_(\\(\\(([^)]+)\\)\\))");
    static const EcmaRegex doubleParentheses(u"_\\(\\(([^)]+)\\)\\)");
    static const EcmaRegex parentheses(u"_\\(([^)]+)\\)");
    static const EcmaRegex spacedParentheses(u"_\\(\\s*([^)]+)\\s*\\)");
    static const EcmaRegex single(u"_([a-zA-Z0-9])\\b");
    // The double-parenthesis patterns must come first. Run on "_((x))", the single one would take
    // "(x" as its content and leave "_{(x})".
    t = doubleParenthesesGroup.replace(t, u"_{$2}");
    t = doubleParentheses.replace(t, u"_{$1}");
    t = parentheses.replace(t, u"_{$1}");
    t = spacedParentheses.replace(t, u"_{$1}");
    // A single letter or digit followed by a word boundary is braced, so "_1" becomes "_{1}" while
    // "_ab" is left alone.
    t = single.replace(t, u"_{$1}");
    return t;
}

QString setWordsUpright(QString t) {
    static const std::array<EcmaRegex, 6> words = {
        EcmaRegex(u"\\bUM\\b"),          EcmaRegex(u"\\bPE\\b"),
        EcmaRegex(u"\\bInflasi\\b"),     EcmaRegex(u"\\bBatas atas\\b"),
        EcmaRegex(u"\\bBatas bawah\\b"), EcmaRegex(u"\\bMax\\b"),
    };
    // A word that a blank parts from the next word (not the operator "xx") keeps that blank
    // inside its text: math mode drops blanks ("Batas atasUM").
    static const EcmaRegex beforeWord(u"^\\s+(?!xx)[A-Za-z]");
    for (const EcmaRegex& word : words)
        t = word.replace(t, [&](const QRegularExpressionMatch& m) {
            // t still holds the text being matched, so m's offsets apply to it. In "Batas atas
            // UM", the text after the phrase starts " U", which gives "\text{Batas atas }". In "UM
            // xx 2" the lookahead refuses, which gives "\text{UM}".
            const bool parted = beforeWord.test(QStringView(t).sliced(m.capturedEnd(0)).toString());
            return u"\\text{"_s + m.captured(0) + (parted ? u" }"_s : u"}"_s);
        });
    return t;
}

} // namespace

QString MathConverter::convertAsciiMathToTex(const QString& text) {
    QString t = ecmaTrim(text);
    // Backticks are removed only when the text both starts and ends with one.
    if (t.size() >= 2 && t.startsWith(u'`') && t.endsWith(u'`'))
        t = ecmaTrim(t.sliced(1, t.size() - 2));

    t.replace(u"Batas\\ atas"_s, u"Batas atas"_s);
    t.replace(u"Batas\\ bawah"_s, u"Batas bawah"_s);
    t.replace(u"\\ "_s, u" "_s);

    t = rewriteFractions(std::move(t));
    t = rewriteSubscripts(std::move(t));
    t = setWordsUpright(std::move(t));
    t.replace(u"xx"_s, u"\\times"_s);
    // Brackets become sized only when both kinds appear, and each is replaced on its own, without
    // pairing.
    if (t.contains(u'[') && t.contains(u']')) {
        t.replace(u"["_s, u"\\left["_s);
        t.replace(u"]"_s, u"\\right]"_s);
    }

    debug_log::line(lcText(), u"MathConverter: Converted ASCIIMath \""_s + text +
                                  u"\" to LaTeX \""_s + t + u"\""_s);
    return t;
}
