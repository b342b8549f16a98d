#include "utils/compact_text.h"

#include <QStringDecoder>

CompactText::CompactText(QStringView text) {
    for (const QChar c : text)
        if (c.isSurrogate()) {
            bytes_.reserve(kWideHead + text.size() * qsizetype(sizeof(char16_t)));
            bytes_.append(kWideHead, char(kWide));
            bytes_.append(reinterpret_cast<const char*>(text.utf16()),
                          text.size() * qsizetype(sizeof(char16_t)));
            return;
        }
    bytes_ = text.toUtf8();
    bytes_.squeeze();
}

QString CompactText::toString() const {
    if (!isUtf8())
        return utf16().toString();
    // Keeping an initial U+FEFF, which QString::fromUtf8 would take for a byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
    return decoder(bytes_);
}

QStringView CompactText::utf16() const {
    if (isUtf8())
        return {};
    // The units start two bytes into the array's data, which is aligned for more than them.
    return QStringView(reinterpret_cast<const char16_t*>(bytes_.constData() + kWideHead),
                       (bytes_.size() - kWideHead) / qsizetype(sizeof(char16_t)));
}
