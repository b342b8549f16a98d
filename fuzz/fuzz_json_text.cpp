// json_text on arbitrary bytes: whatever the reader accepts, the writer writes back as text the
// reader accepts, that reads to the same value and is written again the same way. And the reading
// in parts gives a document only where the whole reading succeeds, with the same values.
#include "utils/json_parts.h"
#include "utils/json_text.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// A string's text as a stateless UTF-8 decoder reads it, keeping an initial U+FEFF: what
// toQString gives for bytes that hold no encoded surrogate (which need a lead byte 0xED).
void checkText(std::string_view bytes) {
    if (bytes.find('\xED') != std::string_view::npos)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
    const QString expected = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    const QString text = json_text::toQString(boost::json::string_view(bytes.data(), bytes.size()));
    check(text == expected && text.isNull() == expected.isNull());
}

// The object of the document with its lists put back, as text.
std::string reassembled(const json_parts::Document& document) {
    boost::json::object object = document.object();
    for (const char* key : {"nodes_flat", "nodes_tree"})
        if (const json_parts::Elements* elements = document.list(key)) {
            boost::json::array list;
            for (std::size_t i = 0; i < elements->size(); ++i)
                list.push_back((*elements)[i]);
            object[key] = std::move(list);
        }
    return json_text::serializeUtf8(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkText(text);
    json_text::ParseError error;
    const boost::json::value read = json_text::parse(text, error);
    // Parts of a few bytes: every list of more than that is cut.
    const std::optional<json_parts::Document> parts =
        json_parts::parse(text, {"nodes_flat", "nodes_tree"}, 8);
    check(!parts || !error);
    if (error)
        return 0;
    if (parts)
        check(reassembled(*parts) == json_text::serializeUtf8(read));
    const std::string written = json_text::serializeUtf8(read);
    const boost::json::value again = json_text::parse(written, error);
    check(!error);
    check(again == read);
    check(json_text::serializeUtf8(again) == written);
    return 0;
}
