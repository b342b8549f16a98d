// HtmlHelper::decode on arbitrary text: never crashes and always gives valid UTF-16 (references
// to surrogate code points must not leave lone surrogates behind).
#include "fuzz_common.h"
#include "utils/html_helper.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz_common::text(data, size);
    const QString decoded = HtmlHelper::decode(input);
    if (!QStringView(decoded).isValidUtf16())
        std::abort();
    return 0;
}
