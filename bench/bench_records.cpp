// Reads a large generated regulation (about 1,000 articles, a few megabytes of JSON) with
// Law::fromJson and compares its time with a bare Boost.JSON parse of the same text.
// Prints the medians of several runs, one figure a line.
#include "models/law.h"
#include "regulation_generator.h"
#include "utils/json_text.h"

#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template <typename F> double medianMs(int runs, F&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const std::string text = fixture_gen::largeRegulationText();
    boost::json::parse_options options;
    options.max_depth = json_text::maxDepth;

    boost::system::error_code ec;
    const boost::json::value document = boost::json::parse(text, ec, {}, options);
    if (ec) {
        std::fprintf(stderr, "bench_records: the generated regulation does not parse: %s\n",
                     ec.message().c_str());
        return 1;
    }
    std::size_t nodes = 0;
    const auto count = [&] {
        const Law law = Law::fromJson(document);
        nodes = std::size_t(law.nodesFlat.size());
    };
    count(); // warm up: compiles the patterns, fills the caches
    std::fprintf(stderr, "bench_records: %zu bytes, %zu flat nodes\n", text.size(), nodes);

    const int runs = 11;
    const double parseMs = medianMs(runs, [&] {
        boost::system::error_code e;
        const boost::json::value v = boost::json::parse(text, e, {}, options);
        if (e || !v.is_object())
            std::abort();
    });
    const double fromJsonMs = medianMs(runs, [&] {
        const Law law = Law::fromJson(document);
        if (law.nodesTree.isEmpty())
            std::abort();
    });

    std::printf("fromjson_ms: %.2f ms\n", fromJsonMs);
    std::printf("bare_parse_ms: %.2f ms\n", parseMs);
    std::printf("fromjson_to_parse: %.2f x\n", fromJsonMs / parseMs);
    return 0;
}
