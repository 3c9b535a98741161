// The page engine without a canvas: a synthetic class-list table (number, name and three marks a
// row, 62 rows a page) laid out into 10,000 pages, as the preview does before it shows a page.
// Reports pages per second and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "pages/tables.h"

namespace {

constexpr int kRowsPerPage = 62;
constexpr int kPages = 10000;

const std::string& tableText() {
    static const std::string text = [] {
        std::string t =
            "Marks\x02"
            "Class 7A\x01";
        t += "ColumnWidths\t8\t44\t16\t16\t16\x02"
             "ColumnFlags\t16390\t6\t16390\t16390\t16390\x02"
             "ColumnFields\t-1\t1\t2\t3\t4\x02"
             "#\tName\tTest 1\tTest 2\tExam\x01";
        t.reserve(t.size() + static_cast<std::size_t>(kRowsPerPage) * kPages * 40);
        for (int i = 1; i <= kRowsPerPage * kPages; ++i) {
            t += std::to_string(i) + "\tStudent " + std::to_string(i) + "\t" +
                 std::to_string(i % 20) + "\t" + std::to_string(i % 17) + "\t" +
                 std::to_string(i % 100) + "\x02";
        }
        return t;
    }();
    return text;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_TablePagesHeadless(benchmark::State& state) {
    const qo::PageText text(tableText());
    qo::JRendererFlags flags(1);
    qo::JGenericTableRendererFactory factory(&flags);
    qo::JFooterRendererFactory footer;
    int pages = 0;
    for (auto _ : state) {
        qo::JRenderGraphicsPages doc;
        doc.renderAll(text, 1, factory, &footer, nullptr);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pages);
        state.PauseTiming();
        doc.clear();  // freeing the document is not part of laying it out
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["peakMB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_TablePagesHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
