#pragma once

// The diagnostic text of Tools > Advanced > System log: what a support person asks first when a
// teacher reports a fault (which program, which markbook, who, where its files are) and the
// recent actions. The window gathers the facts; the text is made here so it can be read
// without a window.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

namespace qo {

struct SystemLogFacts {
    std::string title;    // the program's name
    std::string release;  // the release text
    JDate now;
    std::string markbook;  // the open markbook's path; empty for none
    std::string userName;
    int32_t administratorNumber = 0;
    std::vector<std::string> arguments;  // the command line after the program's name
    std::string programFolder;
    std::string dataFolder;
    std::string settingsFolder;
    std::string temporaryFolder;
    std::vector<std::string> actionLog;  // oldest first
};

// One line of the text. Paths and arguments are the file system's bytes; everything else is
// markbook text, so the window decodes each line by its kind.
struct SystemLogLine {
    std::string text;
    bool fileSystem = false;
};

std::vector<SystemLogLine> systemLogLines(const SystemLogFacts& facts);

// The login name of the user running the program ($USER when the account has no entry).
std::string loginName();

}  // namespace qo
