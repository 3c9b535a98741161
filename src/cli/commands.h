#pragma once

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
    const char* details = nullptr;  // further lines for --help, each option on its own
};

// The table, in the order --help lists it.
const std::vector<Command>& commands();

// The command of the table with this name (the first one when there is none).
const Command& findCommand(const char* name);

// Prints "usage: qotally-cli NAME USAGE" to stderr and answers kExitUsage; a problem (what is
// wrong with an option's value, naming the option and what it takes) is printed first.
int usageError(const Command& command, const std::string& problem = {});

// "BOOK [--output OUT]": false on a usage error (no BOOK, an unknown option, a second BOOK).
bool parseBookAndOutput(const std::vector<std::string>& arguments, std::string& book,
                        std::string& output);

int runCheck(const std::vector<std::string>& arguments);
int runRecalc(const std::vector<std::string>& arguments);
int runExport(const std::vector<std::string>& arguments);
int runExportOutcomes(const std::vector<std::string>& arguments);
int runExportReport(const std::vector<std::string>& arguments);
int runImport(const std::vector<std::string>& arguments);
int runUpdate(const std::vector<std::string>& arguments);
int runStats(const std::vector<std::string>& arguments);
int runEstimate(const std::vector<std::string>& arguments);
int runDefine(const std::vector<std::string>& arguments);
int runConvert(const std::vector<std::string>& arguments);
int runForceOpen(const std::vector<std::string>& arguments);
int runProtect(const std::vector<std::string>& arguments);
int runUnprotect(const std::vector<std::string>& arguments);
int runCopy(const std::vector<std::string>& arguments);
int runMergeCopy(const std::vector<std::string>& arguments);
int runBackup(const std::vector<std::string>& arguments);
int runSpell(const std::vector<std::string>& arguments);
int runPrint(const std::vector<std::string>& arguments);

}  // namespace qo::cli
