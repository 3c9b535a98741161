// qotally-cli recalc on the largest markbook (1,023 students in 30 classes, 200 tasks, 60 of
// them calculated), as a whole process: start-up, open, recalculation, safe save and exit, in
// wall-clock time, with the process's peak memory (peak_MB, the largest of the runs) and its
// processor time (cpu_ms, a run) as counters. The same for qotally-cli print of the student
// report of every student of that markbook, a page each, to PDF, and for qotally-cli update of
// that markbook from its own universal export (1,023 rows). And qotally-cli spell on that
// markbook with a paragraph of report comment for every student (target: under a second).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/markbook_format.h"
#include "grid_markbook.h"
#include "model/markbook_items.h"

extern char** environ;

namespace {

struct LargestMarkbookOnDisk {
    std::string folder;
    std::string book;
    std::string output;

    LargestMarkbookOnDisk() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-cli-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        book = folder + "/largest.mk";
        output = folder + "/recalculated.mk";
        qo::bench::writeMarkbookFromChild(book);
        // The program's own folders go to the temporary folder, not the user's.
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~LargestMarkbookOnDisk() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// A report comment as teachers write them: the student's own names (accented letters among
// them), a quoted word, a café in Málaga, and now and then a misspelling from a list of the usual
// ones, so that the unknown words repeat as they do in a real markbook.
std::string reportComment(const std::string& given, int s) {
    static const char* const kMisspelt[] = {
        "recieve",   "definately",  "seperate",  "occured",    "untill",    "acheive",
        "beleive",   "wierd",       "goverment", "enviroment", "tommorow",  "neccessary",
        "arguement", "begining",    "calender",  "concious",   "existance", "foriegn",
        "grammer",   "independant", "libary",    "noticable",  "occassion", "persistant",
        "posession", "prefered",    "reccomend", "relevent",   "rythm",     "succesful",
        "truely",    "writting",    "thier",     "teh",        "becuase"};
    constexpr int kCount = static_cast<int>(sizeof kMisspelt / sizeof kMisspelt[0]);
    return given + " has worked steadily this term and the results in the tests show real " +
           "progress. " + given + " takes part in class discussions with confidence, and the " +
           "'extended' project on the caf\xe9 in M\xe1laga was well researched. " +
           "To improve further, " + given + " should revise the key ideas regularly, " +
           kMisspelt[s % kCount] + " the feedback given and check every answer carefully " +
           "before handing work in. A pleasure to teach; " + kMisspelt[(s * 7 + 3) % kCount] +
           " effort next year will bring even better results.";
}

struct CommentedMarkbookOnDisk {
    std::string folder;
    std::string book;

    CommentedMarkbookOnDisk() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-spell-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        book = folder + "/commented.mk";
        qo::bench::writeMarkbookFromChild(book, [](qo::JQotBuffer& store) {
            static const char* const kGiven[] = {"Zo\xeb",
                                                 "Jos\xe9",
                                                 "Ren\xe9"
                                                 "e",
                                                 "Aroha",
                                                 "Liam",
                                                 "Chlo\xe9",
                                                 "S\xf8ren",
                                                 "Mia"};
            static const char* const kFamily[] = {"M\xfcller",
                                                  "Nguyen",
                                                  "O'Neil",
                                                  "Smith-Jones",
                                                  "Garc\xed"
                                                  "a",
                                                  "Brown"};
            int s = 0;
            for (qo::JItem* student : store.students()) {
                const std::string given = kGiven[s % 8];
                student->set(qo::kStudentGiven, given);
                student->set(qo::kStudentFamily, kFamily[s % 6]);
                student->setMultiLineText(qo::kStudentComment, reportComment(given, s));
                ++s;
            }
        });
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~CommentedMarkbookOnDisk() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_SpellCommandProcess(benchmark::State& state) {
    static CommentedMarkbookOnDisk files;
    const char* other = std::getenv("QO_CLI_PROGRAM");
    std::string program = other != nullptr && *other != '\0' ? other : QO_CLI_PROGRAM;
    std::string command = "spell";
    std::vector<char*> argv = {program.data(), command.data(), files.book.data(), nullptr};
    // The list of unknown words goes nowhere: the figure is the checking, not the terminal.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("qotally-cli could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        // 1: unknown words were listed, as they are here.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            state.SkipWithError("qotally-cli spell failed");
            break;
        }
    }
    ::posix_spawn_file_actions_destroy(&actions);
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpellCommandProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecalcCommandProcess(benchmark::State& state) {
    static LargestMarkbookOnDisk files;
    // QO_CLI_PROGRAM names another build of the program to compare with.
    const char* other = std::getenv("QO_CLI_PROGRAM");
    std::string program = other != nullptr && *other != '\0' ? other : QO_CLI_PROGRAM;
    std::string command = "recalc";
    std::string option = "--output";
    std::vector<char*> argv = {program.data(), command.data(),      files.book.data(),
                               option.data(),  files.output.data(), nullptr};
    long peakKB = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("qotally-cli could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qotally-cli recalc failed");
            break;
        }
        peakKB = std::max(peakKB, usage.ru_maxrss);
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKB) / 1024.0;
    // The processor time of the runs: on a busy machine the wall time waits for other work.
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecalcCommandProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string cliProgram() {
    const char* other = std::getenv("QO_CLI_PROGRAM");
    return other != nullptr && *other != '\0' ? other : QO_CLI_PROGRAM;
}

// Runs the program with the arguments and waits for it: false when it could not start or did
// not end with status 0. Adds its wall time, processor time and peak memory to the figures.
struct ProcessFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKB = 0;
};
bool runProgram(std::vector<std::string> arguments, ProcessFigures& figures) {
    std::string program = cliProgram();
    std::vector<char*> argv = {program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    figures.seconds = took.count();
    figures.peakKB = std::max(figures.peakKB, usage.ru_maxrss);
    figures.cpuSeconds +=
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void reportFigures(benchmark::State& state, const ProcessFigures& figures) {
    state.counters["peak_MB"] = static_cast<double>(figures.peakKB) / 1024.0;
    state.counters["cpu_ms"] =
        benchmark::Counter(figures.cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

// The student report of every student, each on a page of its own: 1,023 pages.
void BM_StudentReportPdfProcess(benchmark::State& state) {
    static LargestMarkbookOnDisk files;
    const std::string pdf = files.folder + "/students.pdf";
    ProcessFigures figures;
    for (auto _ : state) {
        if (!runProgram({"print", files.book, "--report", "student-report", "--option", "separate",
                         "--pdf", pdf},
                        figures)) {
            state.SkipWithError("qotally-cli print failed");
            break;
        }
        state.SetIterationTime(figures.seconds);
    }
    reportFigures(state, figures);
}
BENCHMARK(BM_StudentReportPdfProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// The markbook updated from its own universal export: every student matched, none deleted.
void BM_UpdateFromExportProcess(benchmark::State& state) {
    static LargestMarkbookOnDisk files;
    const std::string table = files.folder + "/largest.csv";
    const std::string copy = files.folder + "/updated.mk";
    ProcessFigures figures;
    if (!runProgram({"export", files.book, table}, figures)) {
        state.SkipWithError("qotally-cli export failed");
        return;
    }
    figures = {};
    for (auto _ : state) {
        // Each run updates the same markbook as it was, never the one the run before saved.
        std::filesystem::copy_file(files.book, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!runProgram({"update", copy, table}, figures)) {
            state.SkipWithError("qotally-cli update failed");
            break;
        }
        state.SetIterationTime(figures.seconds);
    }
    reportFigures(state, figures);
}
BENCHMARK(BM_UpdateFromExportProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
