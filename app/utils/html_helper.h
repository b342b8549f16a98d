#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Text helpers for regulation markup: entity decoding and the two explanation formatters, which
// turn loosely marked-up explanation text into the small HTML vocabulary of the viewer's renderer
// (blocks with a class name and a left margin in em). All functions are pure, total on any text
// (malformed markup included) and safe to call from several threads at once. None of them
// escapes text: the texts of the input go into the output as they are.
class HtmlHelper {
public:
    // Decodes HTML character entities, also ones encoded up to three times ("&amp;amp;lt;") and
    // some written without their semicolon: the named entities of regulation texts ("&ldquo;",
    // "&nbsp;" as a plain space, "&rp;" as "Rp", ...), decimal and hexadecimal references from
    // U+0001 to U+10FFFF, and "&amp;". Returns the text itself (shared, not copied) when it is
    // empty or holds no "&". A reference to a surrogate code point becomes U+FFFD unless a high
    // and a low one stand together, which make the character they encode.
    static QString decode(const QString& text);

    // What decode gives for a text of UTF-8 bytes, as UTF-8 and made in one pass over the bytes,
    // for the texts of the usual form: each "&" begins an exact named entity ("&ldquo;") or is
    // "&amp;" with neither a letter nor "#" after it. nullopt for any other text, which decode
    // reads. The bytes are not checked: what is not UTF-8 comes out as it went in.
    static std::optional<QByteArray> decodeUtf8(QByteArrayView utf8);

    // Formats the raw explanation of one article: paragraph tags and line breaks become lines;
    // labels ("Pasal II", "Angka 3", "Pasal 7", "Ayat (1)", "Huruf a") become headings, items
    // with their own marker ("a.", "1)", "(b)") become marker rows, other text becomes content
    // blocks, each indented by what came before. baseMargin (em) replaces the margin of content
    // and items that stand before any heading. Text that holds a table or a list is returned
    // unchanged; empty text gives empty text.
    static QString formatRawExplanationPasal(const QString& text,
                                             std::optional<double> baseMargin = std::nullopt);

    // Restyles the general explanation: ordered and bulleted lists, numbered and lettered
    // paragraphs become list items with a marker span and a content span, runs of them are
    // wrapped in ordered lists, paragraphs that start with BUKU, BAB, BAGIAN or PARAGRAF become
    // headings. Marker spans of an earlier formatting are dropped and its content spans unwrapped
    // first.
    static QString formatExplanationHtml(const QString& html);

    // Splits the content of one list item at its line breaks into marker rows (a piece that
    // starts with an item marker) and paragraphs; the first piece without a marker stays as it is.
    static QString formatExplanationLiContent(const QString& content);

    // The marker of the counter-th item (from 1) of a list: in a lettered list "a.".."z.", then
    // "aa.", "bb.", ...; the counter's digits otherwise ("12.").
    static QString counterMarker(int counter, bool lettered);

private:
    // One pass of the entity replacements.
    static QString singlePassDecode(const QString& text);
};
