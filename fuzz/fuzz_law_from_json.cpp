// Law::fromJsonText on arbitrary bytes: it either reads a regulation or throws LawFormatError;
// any other exception or a crash is a failure. What it reads is written back with toJson.
#include "fuzz_common.h"
#include "models/law.h"

#include <boost/json/serialize.hpp>

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Law law =
            Law::fromJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)boost::json::serialize(law.toJson());
    } catch (const LawFormatError&) {
    }
    return 0;
}
