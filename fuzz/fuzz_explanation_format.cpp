// The explanation formatters on arbitrary text. The first byte picks the operation and, for
// formatRawExplanationPasal, the base margin.
#include "fuzz_common.h"
#include "utils/html_helper.h"

#include <optional>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const QString input = fuzz_common::text(data + 1, size - 1);
    switch (mode % 4) {
    case 0:
        HtmlHelper::formatRawExplanationPasal(input);
        break;
    case 1:
        HtmlHelper::formatRawExplanationPasal(input, double(mode / 4) / 2.0);
        break;
    case 2:
        HtmlHelper::formatExplanationHtml(input);
        break;
    default:
        HtmlHelper::formatExplanationLiContent(input);
        break;
    }
    return 0;
}
