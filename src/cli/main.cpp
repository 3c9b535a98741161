// qotally-cli: the markbook jobs that need no window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "files/markbook_files.h"
#include "foundation/heap.h"
#include "foundation/message_ids.h"
#include "foundation/output_file.h"
#include "foundation/resource_strings.h"

namespace qo::cli {

// Builds the table once, on the first call, as a function-local static and hands out the same
// vector every time. findCommand, the help printers and the dispatch loop in main all walk this
// one vector, so the order of entries is both the order --help prints them and the order main
// matches a command name against. Only define sets details; the other entries leave it nullptr,
// which printDescription takes as no further lines.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"check", "BOOK [--output OUT]",
         "open BOOK as the application does, report every message, optionally save the "
         "repaired markbook to OUT",
         runCheck},
        {"recalc", "BOOK [--output OUT]",
         "open BOOK, recalculate every calculated task and the statistics over all students, "
         "and save it in place or to OUT",
         runRecalc},
        {"export", "BOOK OUT [--tab]",
         "write the universal CSV file of BOOK (every student and task) to OUT as named; "
         "TAB-separated with --tab or when the markbook asks for it; a spreadsheet when OUT "
         "ends in .xlsx or .ods",
         runExport},
        {"export-outcomes", "BOOK OUT", "write the outcome file of BOOK to OUT as named",
         runExportOutcomes},
        {"export-report", "BOOK OUT --schema FILE",
         "write the report file of BOOK to OUT with the columns the schema FILE names",
         runExportReport},
        {"import", "TABLE [--folder DIR] [--overwrite]",
         "import the table file (CSV, TAB, .xlsx or .ods) into new markbooks, one per course, "
         "saved in DIR (default: the "
         "table's folder); existing markbooks are kept unless --overwrite; prints the paths "
         "written",
         runImport},
        {"update", "BOOK TABLE",
         "update BOOK from the table file, CSV, TAB or the first sheet of an .xlsx or .ods "
         "file (its own course only; students not listed are "
         "deleted) and save it; BOOK is left untouched when that fails",
         runUpdate},
        {"stats", "BOOK --task NAME [--count grades|results] [--table OUT.tsv]",
         "write the statistics table of the task, class by class (with --count the count of "
         "grades A to E or of every distinct result), TAB-separated, to OUT.tsv or standard "
         "output; the markbook is not saved",
         runStats},
        {"estimate",
         "BOOK --task NAME [--task NAME ...] [--guide NAME ...] [--student \"FAMILY, GIVEN\" ...] "
         "[--compare CLASS ...] [--external MEAN,SD,RESULT] [--output OUT]",
         "estimate the missing results of the tasks from the guide tasks (default: all), for "
         "the students named (default: all) compared with the classes named (default: all), "
         "or for one student from a result on another scale; saves in place or to OUT",
         runEstimate},
        {"define",
         "BOOK --task NAME --kind KIND [--source TASK ...] [--class CLASS ...] [options] "
         "[--new-task [--maximum TEXT]] [--overwrite-results] [--output OUT]",
         "define the calculation of the task as Edit > Calculation does, with the same checks "
         "and messages; recalculates and saves in place or to OUT. A refused definition prints "
         "the dialog's message, exits 1 and leaves BOOK untouched",
         runDefine,
         "KIND: the keyword or the name the dialog shows: NoCalculation, Average, Combine, "
         "Weight,\n"
         "ElectiveWeight, Linear (Linear Scale), Standardise, Range, Rank, GradeNumber,\n"
         "GradePercent, GradeCutoff, GradeAverage, Moderate, LinearMapping, Round, Copy,\n"
         "Quartiles, Deciles, Compare (Compare tasks), GradeWeight. Options not given keep what\n"
         "the task's definition (or, for a new one, the markbook's defaults) holds.\n"
         "--source TASK      a task used by the calculation, repeatable, in order (replaces the\n"
         "                   definition's tasks)\n"
         "--class CLASS      a class the calculation applies to, repeatable (none: every\n"
         "                   class)\n"
         "--weight TASK=N    the weight of a source task (Weight, Elective Weight, Grade\n"
         "                   Weight); once one is given every source needs one\n"
         "--grade GRADE=N    a row of the grade list, repeatable, in order (Grade Number:\n"
         "                   students; Grade Percent: percent; Grade Cut-off: lowest result)\n"
         "--map FROM=TO      a pair of Linear Mapping, repeatable, in order\n"
         "--mean N --sd N    the target mean and S.D. (Standardise, Weight, Elective Weight)\n"
         "--mean2 N --sd2 N  Standardise's second mean and S.D. (used with --separately)\n"
         "--low N --high N   the lowest and highest of Range\n"
         "--rounded          Combine: use rounded results\n"
         "--separately       Standardise: separately; Rank: rank classes separately\n"
         "--reverse          Rank: reverse rank\n"
         "--linear           Weight, Elective Weight: linear weighting\n"
         "--new-task         create the task NAME first (with --maximum TEXT its maximum)\n"
         "--overwrite-results  allow a calculation in a task that holds typed results\n"
         "--output OUT       save to OUT instead of BOOK"},
        {"convert", "FILE.qot ... [--folder DIR] [--overwrite]",
         "convert each legacy markbook to a .mk file beside it or in DIR; an existing .mk is "
         "kept unless --overwrite; prints the paths written",
         runConvert},
        {"force-open", "BOOK [--yes]",
         "for a markbook left locked by a crash: print who made its lock marker and when and "
         "exit 1; with --yes remove the marker and open BOOK as the application does (only when "
         "you know no one has it open)",
         runForceOpen},
        {"protect",
         "BOOK [--password-file FILE] [--old-password-file FILE] [--admin-password-file FILE]",
         "protect BOOK with the password in FILE (or QOTALLY_PASSWORD); an already protected "
         "markbook needs its current one (or QOTALLY_OLD_PASSWORD), a markbook with an "
         "administrator password that too (or QOTALLY_ADMIN_PASSWORD). Protection only "
         "scrambles the file: it is no encryption",
         runProtect},
        {"unprotect", "BOOK [--password-file FILE] [--admin-password-file FILE]",
         "remove the protection of BOOK, given its current password in FILE (or "
         "QOTALLY_PASSWORD) and, when it has one, the administrator password (or "
         "QOTALLY_ADMIN_PASSWORD)",
         runUnprotect},
        {"copy", "BOOK --folder DIR [--overwrite]",
         "Advanced > Copy: clear the change marks of BOOK, save it, and copy it into DIR under "
         "its own name, for editing elsewhere; a copy already there is kept unless --overwrite, "
         "and never replaced while it is open",
         runCopy},
        {"merge-copy", "BOOK --folder DIR",
         "Advanced > Update: bring the results changed in the copy of BOOK in DIR into BOOK "
         "(students and tasks matched by number and creation number; those that match nothing "
         "are named), save BOOK, then clear the copy's change marks; a copy open elsewhere is "
         "refused",
         runMergeCopy},
        {"backup", "FOLDER --folder DIR",
         "Create backups: copy every markbook (.mk) of FOLDER into DIR; prints how many",
         runBackup},
        {"print",
         "BOOK --report REPORT [--pdf OUT.pdf] [--table OUT.tsv] [--elements OUT.txt] "
         "[--landscape] "
         "[--detailed] [--option NAME[=VALUE] ...]",
         "lay the report out on the No Printer page (A4 portrait, 10 mm margins, Times New Roman "
         "10) and write its PDF, the table of its pages (TAB-separated) and/or every page's "
         "element records; REPORT: marks notes-student notes-task notes-class comments "
         "student-report statistics student-statistics outcomes class-roll "
         "graph-class-comparison graph-distribution graph-scatter graph-progress; options: grid "
         "shade detailed alternate landscape separate split line-saver extra rank id class "
         "teacher font=N columns=N names=P weeks=N start=DATE task=NAME "
         "outcome=NAME tag-class=NAME view=NAME student=\"FAMILY, GIVEN\"; the markbook is "
         "not saved",
         runPrint},
        {"spell", "BOOK",
         "list every word of the notes and report comments of BOOK that the dictionary and "
         "the user dictionary lack, with where it stands and the first suggestions; exit 1 when "
         "there is one",
         runSpell},
    };
    return table;
}

// Compares the name exactly against each entry in table order. When no entry matches, it falls
// back to the first entry (check), so a caller always gets a valid reference and never a null one.
const Command& findCommand(const char* name) {
    for (const Command& c : commands())
        if (std::string(c.name) == name) return c;
    return commands().front();
}

// The problem, when given, comes first and the usage line second, and both go to stderr, so
// standard output holds only what a command itself writes. Exit 2 (kExitUsage) stays apart from 1
// (kExitFailure), so a script can tell a malformed call from a job that ran and failed.
int usageError(const Command& command, const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    std::fprintf(stderr, "usage: qotally-cli %s %s\n", command.name, command.usage);
    return kExitUsage;
}

namespace {

// The summary and the details of a command, indented under its usage line.
void printDescription(std::FILE* out, const Command& c) {
    // The summary and every details line share the same six-space indent, so they sit under the
    // usage line that printHelp or printCommandHelp writes first.
    std::fprintf(out, "      %s\n", c.summary);
    if (c.details == nullptr) return;
    const std::string details = c.details;
    std::size_t start = 0;
    // Splits details at each newline. When find returns npos, end - start wraps around, but substr
    // clamps it to the rest of the string, so the last piece is still printed before the break.
    // For example "a\nb" prints "a" and then "b". A details text ending in a newline leaves start
    // equal to size, so the loop ends without an empty line.
    while (start < details.size()) {
        const std::size_t end = details.find('\n', start);
        const std::string line = details.substr(start, end - start);
        std::fprintf(out, "      %s\n", line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The text for one command on its own: the same usage line and description that printHelp lists
// for it, but without the header and the global options.
void printCommandHelp(std::FILE* out, const Command& c) {
    std::fprintf(out, "usage: qotally-cli %s %s\n", c.name, c.usage);
    printDescription(out, c);
}

// --help counts anywhere among a command's arguments, while -h counts only when it is the single
// argument. So "stats BOOK --help" shows the help text, but "stats BOOK -h" is handed to the
// command like any other argument.
bool asksForHelp(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
           (arguments.size() == 1 && arguments[0] == "-h");
}

// The full listing, used for an explicit help request and, through stderr, for an empty or unknown
// command. Each entry is printed with two-space indent and its description beneath it, in table
// order.
void printHelp(std::FILE* out) {
    std::fprintf(out, "usage: qotally-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const Command& c : commands()) {
        std::fprintf(out, "  %s %s\n", c.name, c.usage);
        printDescription(out, c);
    }
    std::fprintf(out,
                 "\n  --help     show this text (after a command: that command's text)\n"
                 "  --version  show the version\n");
}

// What the run printed must have reached its reader: a full disk or a closed pipe behind
// standard output fails the run rather than ending it as a success.
int finished(int status) {
    // ferror also catches a write that failed earlier, even when this last flush succeeds. On
    // failure a success becomes exit 1, while a failure or usage status is kept as it is.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "qotally-cli: standard output: %s\n", std::strerror(errno));
    return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace

}  // namespace qo::cli

int main(int argc, char** argv) {
    // Called first, before the terminal setup and before any markbook work allocates memory.
    qo::preferLargeHeapPages();
    using namespace qo::cli;
    setUpTerminalText();
    // Leaves out argv[0], so args[0] is the command name or a global option.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Ctrl-C or a closed terminal must not leave an opened markbook shut for everybody.
    qo::removeOwnFilesOnSignals();
    // A call with no arguments is treated as incomplete: the help goes to stderr and the exit is
    // 2. An explicit help request below prints to stdout and exits 0.
    if (args.empty()) {
        printHelp(stderr);
        return kExitUsage;
    }
    // These global forms are recognised only as the first argument; anywhere later they belong to
    // a command.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(stdout);
        return finished(kExitSuccess);
    }
    // Prints the version and the licence message to stdout; like the help, this passes through
    // finished so a closed pipe is still reported.
    if (args[0] == "--version") {
        std::printf("qotally-cli %s\n%s\n", QO_VERSION, qo::message(qo::kMsgLicence).c_str());
        return finished(kExitSuccess);
    }
    // Dispatches on an exact match of the first argument and hands the command only the arguments
    // after its name.
    for (const Command& c : commands()) {
        if (args[0] != c.name) continue;
        std::vector<std::string> arguments(args.begin() + 1, args.end());
        // Help is checked before any conversion, so a command's help text is shown even when its
        // other arguments could not be converted.
        if (asksForHelp(arguments)) {
            printCommandHelp(stdout, c);
            return finished(kExitSuccess);
        }
        // Both conversions must succeed before the command runs. Because of short-circuit
        // evaluation, environmentToMarkbookText is not called when argumentsToMarkbookText fails,
        // and either failure ends the run with exit 1.
        if (!argumentsToMarkbookText(c, arguments) || !environmentToMarkbookText(c))
            return finished(kExitFailure);
        // Only exceptions derived from std::exception are caught here. Their message goes to
        // stderr and the exit is 1, returned directly rather than through finished.
        try {
            return finished(c.run(arguments));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return kExitFailure;
        }
    }
    // No entry matched: the unknown name and then the full help go to stderr, and the exit is 2,
    // the same as any other usage error.
    std::fprintf(stderr, "qotally-cli: unknown command '%s'\n", args[0].c_str());
    printHelp(stderr);
    return kExitUsage;
}
