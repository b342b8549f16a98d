// The explanation formatters on arbitrary text. The first byte picks the operation and, for
// formatRawExplanationPasal, the base margin. What formatRawExplanationPasal renders must read back
// from its packed form as it was rendered.
#include "fuzz_common.h"
#include "utils/compact_text.h"
#include "utils/html_helper.h"

#include <cstdlib>
#include <optional>

namespace {

void checkPacked(const QString& rendered) {
    const CompactText packed = CompactText::packingMarkup(rendered);
    if (packed.toString() != rendered || !(packed == CompactText(rendered)))
        std::abort();
}

} // namespace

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
        checkPacked(HtmlHelper::formatRawExplanationPasal(input));
        break;
    case 1:
        checkPacked(HtmlHelper::formatRawExplanationPasal(input, double(mode / 4) / 2.0));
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
