// HtmlHelper::decode on arbitrary text: never crashes and always gives valid UTF-16 (references
// to surrogate code points must not leave lone surrogates behind). Where the decoding on the
// bytes takes a text of UTF-8, it gives what decode gives.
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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // (A leading byte-order mark does not survive QString::fromUtf8.)
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        if (const std::optional<QByteArray> onBytes = HtmlHelper::decodeUtf8(bytes))
            if (*onBytes != HtmlHelper::decode(QString::fromUtf8(bytes)).toUtf8())
                std::abort();
    return 0;
}
