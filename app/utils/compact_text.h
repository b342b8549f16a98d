#pragma once

#include "utils/shared_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// A text kept in as little memory as it goes without loss: as UTF-8, one byte a character for the
// mostly ASCII texts and markup of a regulation, unless it holds a surrogate code unit (a
// character beyond the basic plane, or a lone one), which keeps it as the UTF-16 it was given. As
// pointer in size, immutable and implicitly shared as a QString is; read with toString().
//
// A text made by packingMarkup is packed as well: the markup that the rendered article
// explanations repeat in every block (a block's class and style, its closing tag) takes two bytes
// wherever it stands.
class CompactText {
public:
    CompactText() = default;
    // Implicit: a text is set as it is (node.content = text).
    CompactText(QStringView text);   // NOLINT(google-explicit-constructor)
    CompactText(const QString& text) // NOLINT(google-explicit-constructor)
        : CompactText(QStringView(text)) {}

    // The text of UTF-8 bytes held as they are, when they are well formed and hold no byte of
    // 0xED or above (none of the characters from U+D000 on, among them those beyond the basic
    // plane and the lone surrogates that a JSON reading can carry): nullopt otherwise.
    static std::optional<CompactText> fromPlainUtf8(QByteArrayView utf8);
    // The text, packed where it holds that markup and has no surrogate.
    static CompactText packingMarkup(QStringView text);

    QString toString() const;
    // Kept as UTF-8 as it is (neither packed nor UTF-16).
    bool isUtf8() const { return bytes_.isEmpty() || uchar(*bytes_.data()) < kPacked; }
    bool isPacked() const { return !bytes_.isEmpty() && uchar(*bytes_.data()) == kPacked; }
    // The bytes of a UTF-8 text (no character in them lies beyond the basic plane).
    QByteArrayView utf8() const { return isUtf8() ? bytes_.view() : QByteArrayView(); }
    // The UTF-8 of a text kept as UTF-8 or packed: its bytes, or the packed text written out
    // into scratch (which the view then shows).
    QByteArrayView unpackedUtf8(QByteArray& scratch) const;
    // A text kept as UTF-16.
    QStringView utf16() const;
    // The units held: bytes of a UTF-8 or packed text, code units of a UTF-16 one.
    qsizetype storedSize() const { return isUtf8() || isPacked() ? bytes_.size() : utf16().size(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    // Whether both hold one and the same copy.
    bool isSharedWith(const CompactText& other) const { return bytes_.isSharedWith(other.bytes_); }

    // Whether both hold the same text, packed or not.
    bool operator==(const CompactText& other) const {
        return isSharedWith(other) || sameText(other);
    }

private:
    bool sameText(const CompactText& other) const;
    // The first two bytes of a text kept as UTF-16 (its units follow): bytes no UTF-8 holds.
    static constexpr uchar kWide = 0xFF;
    static constexpr qsizetype kWideHead = 2;
    // The first byte of a packed text; in the UTF-8 that follows, kPhrase and the index of a
    // phrase stand for the phrase.
    static constexpr uchar kPacked = 0xFE;
    static constexpr uchar kPhrase = 0xF8;
    SharedBytes bytes_;
};
