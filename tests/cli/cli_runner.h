#pragma once

// Runs qotally-cli as a user would, for the end-to-end tests: the program's exit status and
// what it prints, with the user's folders isolated through HOME and XDG_CONFIG_HOME.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace qo::test {

struct CliRun {
    int status = -1;  // -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs "qotally-cli ARGUMENTS" through the shell (the caller quotes the words) with HOME and
// XDG_CONFIG_HOME in the folder; `before` stands ahead of the command (a "cd ... &&", more
// variables). A hung program is stopped after two minutes. What it printed is captured and not
// left in the folder.
inline CliRun runCli(const TempDir& dir, const std::string& arguments,
                     const std::string& before = {}) {
    const std::string out = dir.file(".cli-stdout");
    const std::string err = dir.file(".cli-stderr");
    const std::string command = before + " HOME='" + dir.path() + "' XDG_CONFIG_HOME='" +
                                dir.path() + "/config' timeout 120 " + QO_CLI + " " + arguments +
                                " >'" + out + "' 2>'" + err + "'";
    CliRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readBytes(out);
    r.err = readBytes(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

}  // namespace qo::test
