#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A text kept in as little memory as it goes without loss: as UTF-8, one byte a character for the
// mostly ASCII markup of a regulation, unless it holds a surrogate code unit (a character beyond
// the basic plane, or a lone one), which keeps it as the UTF-16 it was given. Immutable and
// implicitly shared, as a QString is.
class CompactText {
public:
    CompactText() = default;
    explicit CompactText(const QString& text);

    QString toString() const { return isUtf8() ? QString::fromUtf8(utf8_) : utf16_; }
    bool isUtf8() const { return utf16_.isNull(); }
    // The bytes of a UTF-8 text (no character in them lies beyond the basic plane).
    QByteArrayView utf8() const { return utf8_; }
    // A text kept as UTF-16.
    const QString& utf16() const { return utf16_; }
    // The units held: bytes of a UTF-8 text, code units of a UTF-16 one.
    qsizetype storedSize() const { return isUtf8() ? utf8_.size() : utf16_.size(); }
    bool isEmpty() const { return utf8_.isEmpty() && utf16_.isEmpty(); }

    // Equal texts are held alike, so comparing what is held compares the texts.
    bool operator==(const CompactText& other) const = default;

private:
    QByteArray utf8_;
    QString utf16_;
};
