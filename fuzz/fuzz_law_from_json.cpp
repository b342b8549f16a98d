// Law::fromJsonText on arbitrary bytes: it either reads a regulation or throws LawFormatError;
// any other exception or a crash is a failure. What it reads is written back with toJson, and
// each node of its flat list is the node that list's element reads alone, whatever the list
// takes from the tree.
#include "fuzz_common.h"
#include "models/law.h"

#include "utils/json_text.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_common::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Law law = Law::fromJsonText(text);
        (void)json_text::serializeUtf8(*law.toJson());
        json_text::ParseError error;
        const boost::json::value document = json_text::parse(text, error);
        const boost::json::value* flat = error || !document.is_object()
                                             ? nullptr
                                             : document.get_object().if_contains("nodes_flat");
        if (flat && flat->is_array()) {
            const boost::json::array& elements = flat->get_array();
            if (std::size_t(law.nodesFlat.size()) != elements.size())
                std::abort();
            for (std::size_t i = 0; i < elements.size(); ++i)
                if (!(law.nodesFlat.node(qsizetype(i)) == LawNode::fromJson(elements[i])))
                    std::abort();
        }
    } catch (const LawFormatError&) {
    }
    return 0;
}
