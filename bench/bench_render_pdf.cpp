// Printing to PDF through the PDF canvas: a synthetic mark table (number, class, names, ID and
// ten results a row) of 10,000 pages, each page laid out without a canvas and drawn into one PDF
// file as soon as it is laid out, as qotally-cli print --pdf does. Reports pages per second of
// the laying out and writing together, the document's size and the process's peak memory, which
// the pages must not add to: only the page being written is held.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QTemporaryFile>
#include <cstdlib>
#include <string>

#include "pages/printing.h"
#include "pages/tables.h"
#include "render/pdf_canvas.h"

namespace {

// QO_BENCH_PAGES lays out fewer pages for a quick look.
int pageTarget() {
    const char* n = std::getenv("QO_BENCH_PAGES");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The report's content text, made once.
const qo::PageText& tableText() {
    static const qo::PageText text = [] {
        std::string t = "All students\x02Science, Year 9.\x02science.mk\x01";
        t += "ColumnWidths\t5\t5\t12\t12\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\t6\x02"
             "ColumnFlags\t6\t16390\t2\t0\t6\t16390\t16390\t16390\t16390\t16390\t16390\t16390\t1639"
             "0\t16390\t16390\x02"
             "ColumnFields\t-1\t1\t2\t3\t4\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\x02"
             " \t \t \t \tStudent\tTest\tTest\tExam\tLab\tLab\tQuiz\tQuiz\tEssay\tTotal\tRank\x02"
             " \t \t \t \tID\t1\t2\t \t1\t2\t1\t2\t \t \t \x02"
             "Max.\t \t \t \t \t50\t50\t100\t20\t20\t10\t10\t40\t100\t \x01";
        const int rows = pageTarget() * 56;
        t.reserve(t.size() + static_cast<std::size_t>(rows) * 70);
        for (int i = 1; i <= rows; ++i) {
            t += std::to_string(i) + "\t9" + static_cast<char>('A' + i % 3) + "\tFamily" +
                 std::to_string(i % 997) + "\tGiven\tS" + std::to_string(24000 + i);
            for (int m = 0; m < 10; ++m) t += "\t" + std::to_string((i * (m + 7)) % 50);
            t += "\x02";
        }
        return qo::PageText(std::move(t));
    }();
    return text;
}

void BM_MarkTablePdf(benchmark::State& state) {
    const qo::PageText& text = tableText();
    // What the text alone takes; the pages should add little to it.
    const long textPeak = peakKilobytes();
    qo::JRendererFlags flags(1);
    double bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        // To a file, as the command line writes it: the document is never held in memory.
        QTemporaryFile file;
        if (!file.open()) state.SkipWithError("no temporary file");
        qo::PdfPrintJob job("QOT Information", 210, 297, false, 300, &file);
        qo::JAppGraphicsPages doc;
        doc.setFlags(qo::kDocQuietPages);
        doc.pageWriter = [&doc, &job](qo::JGraphicsPage& page) { doc.printOnePage(page, job); };
        qo::JGenericTableRendererFactory factory(&flags);
        qo::JFooterRendererFactory footer;
        qo::JTableHeaderRendererFactory header("");
        job.beginDocument();
        doc.renderAll(text, 1, factory, &footer, &header);
        job.endDocument();
        file.flush();
        pages = doc.pageCount();
        bytes = static_cast<double>(file.size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["pdfMB"] = bytes / (1024.0 * 1024.0);
    state.counters["peakMB"] = static_cast<double>(peakKilobytes()) / 1024.0;
    state.counters["textPeakMB"] = static_cast<double>(textPeak) / 1024.0;
}
BENCHMARK(BM_MarkTablePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
