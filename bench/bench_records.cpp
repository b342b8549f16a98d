// Reads a large generated regulation (about 1,000 articles, a few megabytes of JSON) with
// Law::fromJson and compares its time with a bare Boost.JSON parse of the same text.
// Prints the medians of several runs, one figure a line.
#include "models/law.h"
#include "regulation_generator.h"
#include "utils/json_text.h"

#include <boost/json/parse.hpp>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The processor time of the calling thread: on a shared machine it does not count the time the
// thread waited for a core.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Medians {
    double wallMs;
    double cpuMs;
};

template <typename F> Medians medianMs(int runs, F&& work) {
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(threadCpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    return {times[times.size() / 2], cpu[cpu.size() / 2]};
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
    const Medians parse = medianMs(runs, [&] {
        boost::system::error_code e;
        const boost::json::value v = boost::json::parse(text, e, {}, options);
        if (e || !v.is_object())
            std::abort();
    });
    const Medians fromJson = medianMs(runs, [&] {
        const Law law = Law::fromJson(document);
        if (law.nodesTree.isEmpty())
            std::abort();
    });

    std::printf("fromjson_ms: %.2f ms\n", fromJson.wallMs);
    std::printf("bare_parse_ms: %.2f ms\n", parse.wallMs);
    std::printf("fromjson_to_parse: %.2f x\n", fromJson.wallMs / parse.wallMs);
    // The same in processor time, steadier while other work shares the machine.
    std::printf("fromjson_cpu_ms: %.2f ms\n", fromJson.cpuMs);
    std::printf("bare_parse_cpu_ms: %.2f ms\n", parse.cpuMs);
    std::printf("fromjson_to_parse_cpu: %.2f x\n", fromJson.cpuMs / parse.cpuMs);
    return 0;
}
