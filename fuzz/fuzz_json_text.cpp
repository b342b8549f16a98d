// json_text on arbitrary bytes: whatever the reader accepts, the writer writes back as text the
// reader accepts, that reads to the same value and is written again the same way.
#include "utils/json_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    json_text::ParseError error;
    const boost::json::value read =
        json_text::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (error)
        return 0;
    const std::string written = json_text::serializeUtf8(read);
    const boost::json::value again = json_text::parse(written, error);
    check(!error);
    check(again == read);
    check(json_text::serializeUtf8(again) == written);
    return 0;
}
