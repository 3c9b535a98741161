// The batch import of a large universal CSV file: 10,000 rows (10 courses of 1,000 students in
// 3 classes each, 20 tasks) read, normalised and applied to one new markbook per course, each
// saved with the safe save. Timed from reading the file to the last save.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/apply_table.h"
#include "files/markbook_files.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace {

namespace fs = std::filesystem;

// Every wait returns at once, random() gives 0 and now() one fixed time, so no delay through these
// calls enters the timing and each run sees the same values.
class NoWaits : public qo::FileWaits {
public:
    void wait(int) override {}
    int random(int) override { return 0; }
    std::time_t now() override { return 1700000000; }
};

// mkdtemp replaces the six X's in place, e.g. "/tmp" becomes "/tmp/qo-bench-import-" plus six
// characters. An empty result means the folder could not be made, and importInto then skips the
// benchmark.
std::string makeFolder(const char* base) {
    std::string pattern = std::string(base) + "/qo-bench-import-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Course names that differ by more than their last letter, so none merge.
const char* const kCourses[] = {"Art",    "Biology",   "Chemistry", "Drama", "English",
                                "French", "Geography", "History",   "Music", "Physics"};

// The header has eight student fields and then 20 task columns named "Task 1|50" to "Task 20|50".
// The 10 × 1,000 rows give the 10,000 rows, each ended with CR LF.
std::string writeTable(const std::string& folder) {
    std::string text = "Class,Teacher,Family,Given,Gender,Year,Course,SID";
    for (int t = 1; t <= 20; ++t) text += ",Task " + std::to_string(t) + "|50";
    text += "\r\n";
    uint32_t seed = 2026;
    for (int c = 0; c < 10; ++c)
        for (int s = 0; s < 1000; ++s) {
            // The class is "10", the course's first letter and s % 3, e.g. Biology with s = 4
            // gives "10B1", so each course has three classes. The SID c * 1000 + s is unique
            // across the file, e.g. S1004.
            text.append("10");
            text.push_back(kCourses[c][0]);
            text.append(std::to_string(s % 3));
            text.append(",Lee,Family").append(std::to_string(s));
            text.append(",Given").append(std::to_string(c));
            text.append(s % 2 ? ",Male" : ",Female");
            text.append(",Year 10,").append(kCourses[c]);
            text.append(",S").append(std::to_string(c * 1000 + s));
            for (int t = 0; t < 20; ++t) {
                // A fixed seed makes the file the same on every run; (seed >> 8) % 51 keeps each
                // mark from 0 to 50.
                seed = seed * 1103515245u + 12345u;
                text.push_back(',');
                text.append(std::to_string((seed >> 8) % 51));
            }
            text += "\r\n";
        }
    const std::string path = folder + "/courses.csv";
    // Binary mode writes the CR LF line ends exactly as built.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Shared by both benchmarks, which differ only in the base folder. The table is written once
// before the loop, so only the import and its saves are timed. Each iteration imports the same
// file into the same folder and expects ten written markbooks, one per course, then clears the hub
// before the next run.
void importInto(benchmark::State& state, const char* base) {
    const std::string folder = makeFolder(base);
    if (folder.empty()) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string table = writeTable(folder);
    qo::JNotifyView hub;
    qo::JQotBuffer store(hub, nullptr, folder, [] { return 1; });
    qo::FixedAnswers answers;
    NoWaits waits;
    qo::MarkbookFiles files(store, answers, waits);
    qo::JTableImports imports(store, files, answers, waits);
    for (auto _ : state) {
        const bool ok = imports.importFile(
            table, qo::kImportNoDialogs | qo::kImportOverwrite | qo::kImportAtStartup);
        if (!ok || imports.writtenPaths().size() != 10) state.SkipWithError("import failed");
        hub.clearAll();
    }
    // Removes the table and every markbook written; the early return leaves nothing to remove.
    fs::remove_all(folder);
}

void BM_ImportUniversalCsvTmp(benchmark::State& state) {
    importInto(state, "/tmp");
}
BENCHMARK(BM_ImportUniversalCsvTmp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportUniversalCsvShm(benchmark::State& state) {
    // /dev/shm is memory-backed on Linux, so its time beside the /tmp run shows how much of the
    // import is spent writing to disk; without it both runs use /tmp.
    importInto(state, fs::exists("/dev/shm") ? "/dev/shm" : "/tmp");
}
BENCHMARK(BM_ImportUniversalCsvShm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
