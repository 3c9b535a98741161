// Reading and safely saving the largest markbook (1,023 students with all 200 results, 30
// classes, 50 outcomes, about 1 MB): opening and File|Save must stay quick on a school laptop.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/markbook_files.h"
#include "files/markbook_format.h"
#include "foundation/notify_view.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace {

// A FileWaits whose wait returns at once and whose random and now always give 0, so whatever
// waiting the safe save asks for costs no time in the measurement.
class NoWaits : public qo::FileWaits {
public:
    void wait(int) override {}
    int random(int) override { return 0; }
    std::time_t now() override { return 0; }
};

// Makes its own temporary folder with mkdtemp, fills a markbook of the largest size with unnamed
// classes, tasks and outcomes and seeded results, and writes it once to largest.mk. The destructor
// removes the whole folder.
struct LargestMarkbookFile {
    std::string folder;
    std::string path;
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};

    LargestMarkbookFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = folder + "/largest.mk";
        for (int c = 0; c < qo::kMaxClasses; ++c) store.newClass();
        for (int t = 0; t < qo::kMaxTasks; ++t) store.newTask();
        for (int o = 0; o < qo::kMaxOutcomes; ++o) store.newOutcome();
        uint32_t seed = 2026;
        for (int s = 0; s < qo::kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % qo::kMaxClasses));
            qo::JItem* student = store.newStudent();
            seed = seed * 1103515245u + 12345u;
            student->set(qo::kStudentFamily, "Family" + std::to_string(seed % 5000));
            student->set(qo::kStudentGiven, "Given" + std::to_string(seed % 97));
            for (int k = 1; k <= qo::kMaxTasks; ++k) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                student->set(qo::resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        // Undo records are cleared before the write, while the file is being made.
        store.undoList().clearRecords();
        qo::JQotFileWriter writer(path);
        qo::write(store, writer);
        writer.close();
    }
    ~LargestMarkbookFile() { std::filesystem::remove_all(folder); }
};

LargestMarkbookFile& markbook() {
    // Built on first use and shared, so the file is written only once for all the benchmarks here.
    static LargestMarkbookFile m;
    return m;
}

void reportPeak(benchmark::State& state) {
    // ru_maxrss is the peak of this whole benchmark process, read in kilobytes and divided by 1024
    // for MB. It includes the shared markbook and any benchmark that ran earlier.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(markbook().path)) / (1024.0 * 1024.0);
}

void BM_ReadLargestMarkbook(benchmark::State& state) {
    LargestMarkbookFile& m = markbook();
    qo::JNotifyView hub;
    // One target store is read into on every iteration; each iteration opens a new reader on
    // largest.mk.
    qo::JQotBuffer target(hub, nullptr, "/tmp");
    for (auto _ : state) {
        qo::JQotFileReader reader(m.path);
        benchmark::DoNotOptimize(qo::read(target, reader));
    }
    reportPeak(state);
}
BENCHMARK(BM_ReadLargestMarkbook)->Unit(benchmark::kMillisecond);

void BM_WriteLargestMarkbook(benchmark::State& state) {
    LargestMarkbookFile& m = markbook();
    const std::string out = m.folder + "/written.mk";
    for (auto _ : state) {
        // Each iteration overwrites written.mk and closes the writer before the next one starts.
        qo::JQotFileWriter writer(out);
        qo::write(m.store, writer);
        writer.close();
    }
    reportPeak(state);
}
BENCHMARK(BM_WriteLargestMarkbook)->Unit(benchmark::kMillisecond);

// Write to the temporary file, flush it to the disk, read it back into a scratch store and
// replace the markbook.
void BM_SafeSaveLargestMarkbook(benchmark::State& state) {
    LargestMarkbookFile& m = markbook();
    // Preset command-line answers and NoWaits let saveMarkbook run without any prompt or delay.
    // Each iteration saves the shared store to saved.mk.
    qo::FixedAnswers answers = qo::FixedAnswers::forCommandLine(false);
    NoWaits waits;
    qo::MarkbookFiles files(m.store, answers, waits);
    const std::string out = m.folder + "/saved.mk";
    for (auto _ : state) {
        if (!files.saveMarkbook(m.store, out)) state.SkipWithError("save failed");
    }
    reportPeak(state);
}
BENCHMARK(BM_SafeSaveLargestMarkbook)->Unit(benchmark::kMillisecond);

// A damaged markbook with one long section: the time per line must not grow with the section.
// Preference lines beyond the thirteen settings are dropped as read; classes are all kept.
std::string longSectionFile(const std::string& folder, bool preferences, int lines) {
    qo::JNotifyView hub;
    qo::JQotBuffer store(hub, nullptr, "/tmp", [] { return 1; });
    const std::string path = folder + "/long.mk";
    qo::JQotFileWriter writer(path);
    writer.writeLine("QO-Tally File Format 2.0");
    const qo::JItemDescriptor& descriptor =
        preferences ? *store.descriptors().genericPreference() : store.descriptors().klass();
    std::unique_ptr<qo::JItem> item = qo::createMarkbookItem(descriptor);
    writer.writeLine(preferences ? "0" : std::to_string(lines));  // classes
    if (!preferences)
        for (int i = 0; i < lines; ++i) {
            // Class lines get field 0 values from 1 to lines, so no two class lines share a value.
            item->setInt(0, i + 1);
            writer.writeLine(item->toString());
        }
    writer.writeLine("0");  // students
    writer.writeLine("0");  // tasks
    writer.writeLine(preferences ? std::to_string(lines) : "0");
    if (preferences)
        for (int i = 0; i < lines; ++i) {
            // Preference field 0 cycles from 14 to 113: i = 0 gives 14, i = 99 gives 113 and i =
            // 100 gives 14 again, so most lines repeat a value.
            item->setInt(0, 14 + i % 100);
            writer.writeLine(item->toString());
        }
    writer.writeLine("0");  // deleted students
    writer.close();
    return path;
}

void readLongSection(benchmark::State& state, bool preferences) {
    // The file is written once for each range value, before the timed loop.
    const std::string path =
        longSectionFile(markbook().folder, preferences, static_cast<int>(state.range(0)));
    qo::JNotifyView hub;
    qo::JQotBuffer target(hub, nullptr, "/tmp");
    for (auto _ : state) {
        qo::JQotFileReader reader(path);
        benchmark::DoNotOptimize(qo::read(target, reader));
    }
    // SetComplexityN(state.range(0)) passes the number of lines, so Complexity(oN) can fit the
    // time per line over the range.
    state.SetComplexityN(state.range(0));
}

void BM_ReadLongPreferenceSection(benchmark::State& state) {
    readLongSection(state, true);
}
// The sizes run from 6250 to 100000 lines with a multiplier of 4, and the times are fitted against
// a linear model.
BENCHMARK(BM_ReadLongPreferenceSection)
    ->RangeMultiplier(4)
    ->Range(6250, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadLongClassSection(benchmark::State& state) {
    readLongSection(state, false);
}
// Class sections are measured from 375 to 3000 lines with a multiplier of 2 and fitted the same
// way.
BENCHMARK(BM_ReadLongClassSection)
    ->RangeMultiplier(2)
    ->Range(375, 3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
