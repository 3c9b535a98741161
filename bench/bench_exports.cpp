// The CSV export of the largest markbook (1,023 students in 30 classes, 200 tasks, 50 outcomes
// marked for export): building the universal table, with every outcome percentage and level,
// and turning it into the file's text; the same table as an .xlsx or .ods file written to the
// disk, and that file read back into a table (each under 300 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <string>

#include "exchange/export_file.h"
#include "exchange/export_tables.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/spreadsheet_table.h"
#include "foundation/string_table_files.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

// Builds the export data once: every class and task gets a name, every outcome is tagged and
// linked to every fourth task, and each student gets a family name, a given name, a note with a
// comma and a result in every task. The seed is fixed at 2026, so each run produces the same
// marks.
struct LargestMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};

    LargestMarkbook() {
        for (int c = 0; c < qo::kMaxClasses; ++c) {
            qo::JItem* klass = store.newClass();
            klass->set(qo::kClassName, "Class " + std::to_string(c));
        }
        for (int t = 0; t < qo::kMaxTasks; ++t) {
            qo::JMkTaskItem* task = store.newTask();
            task->set(qo::kTaskName, "Task " + std::to_string(t + 1));
        }
        for (int o = 0; o < qo::kMaxOutcomes; ++o) {
            qo::JItem* outcome = store.newOutcome();
            outcome->set(qo::kOutcomeName, "Outcome " + std::to_string(o + 1));
            outcome->setBits(qo::kOutcomeFlags, qo::kOutcomeTagged);
            // The start k = 1 + o % 4 spreads the links: outcome 0 links tasks 1, 5, 9 and so on,
            // outcome 1 links tasks 2, 6, 10, and outcome 4 starts again at task 1.
            for (int k = 1 + o % 4; k <= qo::kMaxTasks; k += 4)
                outcome->setInt(qo::outcomeLinkField(k), qo::kOutcomeLinkCounts);
        }
        uint32_t seed = 2026;
        for (int s = 0; s < qo::kMaxStudents; ++s) {
            // The current class is set before each newStudent call and cycles by s % kMaxClasses,
            // so student 0 goes with class 0 and student 30 with class 0 again.
            store.setCurrentClass(store.classes().at(s % qo::kMaxClasses));
            qo::JItem* student = store.newStudent();
            seed = seed * 1103515245u + 12345u;
            student->set(qo::kStudentFamily, "Family" + std::to_string(seed % 5000));
            student->set(qo::kStudentGiven, "Given" + std::to_string(seed % 97));
            student->set(qo::kStudentNote, "A note, with a comma");
            for (int k = 1; k <= qo::kMaxTasks; ++k) {
                seed = seed * 1103515245u + 12345u;
                // r runs from 0 to 999. When r is below 30 (about 3 in 100) the result is "Abs";
                // otherwise it is r / 10 and r % 10 joined by a point, so r = 457 gives "45.7" and
                // the lowest mark is "3.0".
                const uint32_t r = (seed >> 8) % 1000;
                student->set(qo::resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        // Drops the undo records the filling made and leaves no class current before the view is
        // refreshed, so every benchmark starts from the same store.
        store.undoList().clearRecords();
        store.setCurrentClass(nullptr);
        store.refreshView();
    }
};

LargestMarkbook& markbook() {
    // A function-local static is built on its first call, outside any timed loop, and is shared by
    // every benchmark in this file and by both spreadsheet formats.
    static LargestMarkbook m;
    return m;
}

void BM_CsvExportOfLargestMarkbook(benchmark::State& state) {
    LargestMarkbook& m = markbook();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The table is rebuilt on every iteration, so the time covers both building the table and
        // turning it into text. Only the last text's size is kept for the bytes counter.
        const qo::JStringTable table = qo::buildUniversalTable(m.store);
        const std::string text = qo::exportText(table, qo::ExportFormat::Csv);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CsvExportOfLargestMarkbook)->Unit(benchmark::kMillisecond);

std::string sheetPath(qo::SpreadsheetFormat format) {
    // The name carries the process id and an extension per format. The export and read benchmarks
    // of one format write the same file.
    return "/tmp/qo-bench-" + std::to_string(::getpid()) +
           (format == qo::SpreadsheetFormat::Xlsx ? ".xlsx" : ".ods");
}

// The export as the command runs it: the table built, the spreadsheet made and written safely.
void BM_SpreadsheetExportOfLargestMarkbook(benchmark::State& state) {
    // state.range(0) is the SpreadsheetFormat value that Arg registers as an int; it picks the
    // matching ExportFormat.
    const auto format = static_cast<qo::SpreadsheetFormat>(state.range(0));
    const qo::ExportFormat exportFormat =
        format == qo::SpreadsheetFormat::Xlsx ? qo::ExportFormat::Xlsx : qo::ExportFormat::Ods;
    LargestMarkbook& m = markbook();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const qo::JStringTable table = qo::buildUniversalTable(m.store);
        std::string error;
        const auto file = qo::exportBytes(table, exportFormat, error);
        // If building the bytes or writing the file fails (a nonzero return from writeWholeFile),
        // SkipWithError ends the loop.
        if (!file || qo::writeWholeFile(sheetPath(format), *file) != 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        bytes = file->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SpreadsheetExportOfLargestMarkbook)
    ->Arg(static_cast<int>(qo::SpreadsheetFormat::Xlsx))
    ->Arg(static_cast<int>(qo::SpreadsheetFormat::Ods))
    ->Unit(benchmark::kMillisecond);

// The file the export wrote, read from the disk into the table an update applies.
void BM_SpreadsheetReadOfLargestMarkbook(benchmark::State& state) {
    const auto format = static_cast<qo::SpreadsheetFormat>(state.range(0));
    std::string error;
    // The file is written once before the loop, so the timed part is only reading from the disk
    // and parsing it into a table.
    const auto file =
        qo::spreadsheetBytes(qo::buildUniversalTable(markbook().store), format, error);
    if (!file || qo::writeWholeFile(sheetPath(format), *file) != 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    int cells = 0;
    for (auto _ : state) {
        const qo::SpreadsheetRead read =
            qo::readSpreadsheet(qo::readTableFile(sheetPath(format)), format, 1024, "bench");
        // cells keeps the count from the last read and is reported as a counter after the loop.
        cells = read.table.cellCount();
    }
    ::unlink(sheetPath(format).c_str());
    state.counters["cells"] = cells;
}
BENCHMARK(BM_SpreadsheetReadOfLargestMarkbook)
    ->Arg(static_cast<int>(qo::SpreadsheetFormat::Xlsx))
    ->Arg(static_cast<int>(qo::SpreadsheetFormat::Ods))
    ->Unit(benchmark::kMillisecond);

}  // namespace
