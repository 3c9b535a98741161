#pragma once

// The subcommands of qotally-cli. Each lives in its own cmd_<name>.cpp and is listed once in
// the table of main.cpp; a command answers the exit status: 0 success, 1 failure (the system's
// messages on stderr), 2 a usage error.

#include <string>
#include <vector>

namespace qo {
class JQotBuffer;
class MarkbookFiles;
}  // namespace qo

namespace qo::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    const char* name;
    const char* usage;    // the arguments after the name
    const char* summary;  // one line for --help
    int (*run)(const std::vector<std::string>& arguments);
};

// The table, in the order --help lists it.
const std::vector<Command>& commands();

// Prints "usage: qotally-cli NAME USAGE" to stderr and answers kExitUsage.
int usageError(const Command& command);

// "BOOK [--output OUT]": false on a usage error (no BOOK, an unknown option, a second BOOK).
bool parseBookAndOutput(const std::vector<std::string>& arguments, std::string& book,
                        std::string& output);
// The safe save of the open markbook to a path, refused while another copy holds it open.
bool saveOpenMarkbookTo(MarkbookFiles& files, JQotBuffer& store, const std::string& path);

int runCheck(const std::vector<std::string>& arguments);
int runRecalc(const std::vector<std::string>& arguments);
int runExport(const std::vector<std::string>& arguments);
int runExportOutcomes(const std::vector<std::string>& arguments);
int runExportReport(const std::vector<std::string>& arguments);
int runImport(const std::vector<std::string>& arguments);
int runUpdate(const std::vector<std::string>& arguments);
int runConvert(const std::vector<std::string>& arguments);

}  // namespace qo::cli
