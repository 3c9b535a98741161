// The page engine without a canvas: a synthetic class-list table (number, name and three marks a
// row, 62 rows a page) laid out into 10,000 pages, as the preview does before it shows a page;
// and the longest paragraph content (32,767 records of headings, paragraphs and framed table
// rows, as a student report for every student writes). Reports pages per second and the
// process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "pages/paragraphs.h"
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

// One student's section of a student report, repeated up to the record limit.
const std::string& paragraphText() {
    static const std::string text = [] {
        qo::JParagraphBuffer buffer;
        for (int student = 1; buffer.count() < qo::kMaxParagraphRecords; ++student) {
            buffer.addBlankLine();
            buffer.addText("^Student " + std::to_string(student) + " - 9A");
            buffer.addText(
                ".Task......\tMark......\tMean......\tPercent...\tRank......\tGrade.....");
            for (int task = 1; task <= 6; ++task) {
                buffer.addText("|Task " + std::to_string(task) + "\t  " +
                               std::to_string(student % 50) +
                               " / 50\t  37.04\t  64%\t  =12 / 75 \t  B");
            }
            buffer.addBlankLine();
            buffer.addText("!Report Comment:");
            buffer.addText(
                "A careful worker who asks good questions. Results improved steadily through the "
                "year and the essay was among the best in the class.");
            buffer.addText("\"Teacher: Alana Okafor");
        }
        return buffer.take();
    }();
    return text;
}

void BM_ParagraphPagesHeadless(benchmark::State& state) {
    const qo::PageText text(paragraphText());
    qo::JRendererFlags flags(1);
    qo::JParagraphRendererFactory factory(&flags);
    qo::JFooterRendererFactory footer;
    int pages = 0;
    for (auto _ : state) {
        qo::JRenderGraphicsPages doc;
        doc.renderAll(text, 1, factory, &footer, nullptr);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pages);
        state.PauseTiming();
        doc.clear();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["peakMB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_ParagraphPagesHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
