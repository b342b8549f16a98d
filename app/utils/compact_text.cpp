#include "utils/compact_text.h"

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether text holds a surrogate code unit. Eight units at a time where the processor can.
bool holdsSurrogate(QStringView text) {
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate)))
            return true;
    }
#endif
    for (; i < n; ++i)
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    return false;
}

// Whether a byte of bytes is 0xED or above. Sixteen bytes at a time where the processor can.
bool holdsByteFromED(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i from = _mm_set1_epi8(char(0xED));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, from), v)))
            return true;
    }
#endif
    for (; i < n; ++i)
        if (data[i] >= 0xED)
            return true;
    return false;
}

} // namespace

CompactText::CompactText(QStringView text) {
    if (holdsSurrogate(text)) {
        bytes_.reserve(kWideHead + text.size() * qsizetype(sizeof(char16_t)));
        bytes_.append(kWideHead, char(kWide));
        bytes_.append(reinterpret_cast<const char*>(text.utf16()),
                      text.size() * qsizetype(sizeof(char16_t)));
        return;
    }
    bytes_ = text.toUtf8();
    bytes_.squeeze();
}

std::optional<CompactText> CompactText::fromPlainUtf8(QByteArrayView utf8) {
    if (holdsByteFromED(utf8) || !utf8.isValidUtf8())
        return std::nullopt;
    CompactText text;
    text.bytes_ = utf8.toByteArray();
    return text;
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
