// Law::fromJsonText on arbitrary bytes: it either reads a regulation or throws LawFormatError;
// any other exception or a crash is a failure. What it reads is written back with toJson.
#include "fuzz_common.h"
#include "models/law.h"

#include "utils/json_text.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Law law =
            Law::fromJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)json_text::serializeUtf8(*law.toJson());
    } catch (const LawFormatError&) {
    }
    return 0;
}
