#include "utils/compact_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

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

// The markup that the rendered article explanations repeat: the opening of each kind of block up
// to the figure of its left margin, the rest of its style after that figure, and the closing tags.
// A text that holds none of it is not packed; one written otherwise is packed where it matches.
constexpr std::array<std::string_view, 16> kPhrases = {
    "<div class='explanation-node-content' style='margin-left: ",
    "<div class='explanation-node-title' style='margin-left: ",
    "<div class='explanation-node-angka' style='margin-left: ",
    "<div class='explanation-node-pasal' style='margin-left: ",
    "<div class='explanation-pasal-romawi' style='margin-left: ",
    "<div class='explanation-sub-row' style='margin-left: ",
    "</span><span class='sub-content' style='flex: 1; text-align: justify; vertical-align: top;'>",
    "</span></div>",
    "</div>",
    "em; text-align: justify; line-height: 1.8; margin-bottom: 0.4em;'>",
    "em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>",
    "em; font-weight: bold; margin-top: 0.6em; margin-bottom: 0.3em;'>",
    "em; font-weight: bold; margin-top: 0.6em; margin-bottom: 0.2em;'>",
    "em; font-weight: bold; font-size: 1.05em; margin-top: 1.2em; margin-bottom: 0.4em;'>",
    "em; display: flex !important; align-items: flex-start; text-align: justify; line-height: "
    "1.8; margin-bottom: 0.3em;'><span class='sub-marker' style='min-width: 2.0em; flex-shrink: "
    "0; font-weight: normal; vertical-align: top;'>",
    "em; ",
};

// Where "em; " stands in utf8 from position from on, or npos.
std::size_t findEm(std::string_view utf8, std::size_t from) {
    if (from >= utf8.size())
        return std::string_view::npos;
    const void* at = memmem(utf8.data() + from, utf8.size() - from, "em; ", 4);
    return at ? std::size_t(static_cast<const char*>(at) - utf8.data()) : std::string_view::npos;
}

// The longest phrase that starts at i of utf8, or -1.
int phraseAt(std::string_view utf8, std::size_t i) {
    const char b = utf8[i];
    if (b != '<' && (b != 'e' || utf8.compare(i, 4, "em; ") != 0))
        return -1;
    int found = -1;
    for (std::size_t k = 0; k < kPhrases.size(); ++k) {
        const std::string_view phrase = kPhrases[k];
        if (phrase.front() == b && utf8.compare(i, phrase.size(), phrase) == 0 &&
            (found < 0 || phrase.size() > kPhrases[std::size_t(found)].size()))
            found = int(k);
    }
    return found;
}

} // namespace

CompactText CompactText::packingMarkup(QStringView text) {
    if (holdsSurrogate(text))
        return CompactText(text);
    // The UTF-8 is packed as it is written, and held once: packed, or as it is.
    const QByteArray bytes = text.toUtf8();
    const std::string_view utf8(bytes.constData(), std::size_t(bytes.size()));
    QByteArray packed;
    std::size_t copied = 0;
    // Every phrase starts with "<" or "em; ": the next of each is looked for on its own (the
    // letter e alone is in most words).
    std::size_t nextTag = utf8.find('<');
    std::size_t nextEm = findEm(utf8, 0);
    for (std::size_t i = std::min(nextTag, nextEm); i != std::string_view::npos;
         i = std::min(nextTag, nextEm)) {
        const int phrase = phraseAt(utf8, i);
        if (phrase < 0) {
            ++i;
        } else {
            if (packed.isEmpty()) {
                packed.reserve(bytes.size());
                packed.append(char(kPacked));
            }
            packed.append(utf8.data() + copied, qsizetype(i - copied));
            packed.append(char(kPhrase));
            packed.append(char(phrase));
            i += kPhrases[std::size_t(phrase)].size();
            copied = i;
        }
        if (nextTag < i)
            nextTag = utf8.find('<', i);
        if (nextEm < i)
            nextEm = findEm(utf8, i);
    }
    if (!packed.isEmpty())
        packed.append(utf8.data() + copied, qsizetype(utf8.size() - copied));
    CompactText result;
    result.bytes_ = SharedBytes(packed.isEmpty() ? bytes : packed);
    return result;
}

QByteArrayView CompactText::unpackedUtf8(QByteArray& scratch) const {
    if (!isPacked())
        return utf8();
    scratch.resize(0); // keeping what it holds for the next
    const char* at = bytes_.data() + 1;
    const char* const end = bytes_.data() + bytes_.size();
    while (at < end) {
        const char* mark = static_cast<const char*>(std::memchr(at, char(kPhrase), end - at));
        if (!mark || mark + 1 >= end) {
            scratch.append(at, end - at);
            break;
        }
        scratch.append(at, mark - at);
        Q_ASSERT(uchar(mark[1]) < kPhrases.size());
        const std::string_view phrase = kPhrases[uchar(mark[1])];
        scratch.append(phrase.data(), qsizetype(phrase.size()));
        at = mark + 2;
    }
    return scratch;
}

bool CompactText::sameText(const CompactText& other) const {
    if (isPacked() == other.isPacked())
        return bytes_ == other.bytes_;
    // A packed text holds no surrogate, so it can only equal a text kept as UTF-8.
    const CompactText& packed = isPacked() ? *this : other;
    const CompactText& plain = isPacked() ? other : *this;
    if (!plain.isUtf8())
        return false;
    QByteArray scratch;
    return packed.unpackedUtf8(scratch) == plain.bytes_.view();
}

CompactText::CompactText(QStringView text) {
    if (holdsSurrogate(text)) {
        QByteArray wide;
        wide.reserve(kWideHead + text.size() * qsizetype(sizeof(char16_t)));
        wide.append(kWideHead, char(kWide));
        wide.append(reinterpret_cast<const char*>(text.utf16()),
                    text.size() * qsizetype(sizeof(char16_t)));
        bytes_ = SharedBytes(wide);
        return;
    }
    bytes_ = SharedBytes(text.toUtf8());
}

std::optional<CompactText> CompactText::fromPlainUtf8(QByteArrayView utf8) {
    if (holdsByteFromED(utf8) || !utf8.isValidUtf8())
        return std::nullopt;
    CompactText text;
    text.bytes_ = SharedBytes(utf8);
    return text;
}

QString CompactText::toString() const {
    if (!isUtf8() && !isPacked())
        return utf16().toString();
    // Keeping an initial U+FEFF, which QString::fromUtf8 would take for a byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
    QByteArray scratch;
    return decoder(unpackedUtf8(scratch));
}

QStringView CompactText::utf16() const {
    if (isUtf8() || isPacked())
        return {};
    // The units start two bytes into the bytes, which are aligned for more than them.
    return QStringView(reinterpret_cast<const char16_t*>(bytes_.data() + kWideHead),
                       (bytes_.size() - kWideHead) / qsizetype(sizeof(char16_t)));
}
