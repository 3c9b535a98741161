#pragma once

// The subcommands of qotally-cli. Each lives in its own cmd_<name>.cpp and is listed once in
// the table of main.cpp; a command answers the exit status: 0 success, 1 failure (the system's
// messages on stderr), 2 a usage error.

#include <string>
#include <vector>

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

int runCheck(const std::vector<std::string>& arguments);
int runRecalc(const std::vector<std::string>& arguments);
int runExport(const std::vector<std::string>& arguments);
int runExportOutcomes(const std::vector<std::string>& arguments);
int runExportReport(const std::vector<std::string>& arguments);
int runImport(const std::vector<std::string>& arguments);
int runUpdate(const std::vector<std::string>& arguments);

}  // namespace qo::cli
