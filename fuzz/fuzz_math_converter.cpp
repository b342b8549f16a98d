// MathConverter::convertAsciiMathToTex on arbitrary text.
#include "fuzz_common.h"
#include "utils/math_converter.h"

// Only a crash or a hang fails an input here; the converted text is thrown away and never checked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MathConverter::convertAsciiMathToTex(fuzz_common::text(data, size));
    return 0;
}
