#pragma once

// The program's arguments: the markbook to open, the batch switches and the start-up options.
//
// Every absolute path here begins with "/", so the slash switches of the program's earlier
// platform collide with paths such as /usr/... They are told apart this way: an argument that
// names an existing file or folder is a path; otherwise "/x" followed by a value is the export
// switch (the value is the file to write, which need not exist; "/x" alone takes the next
// argument); "/i" and "/u" followed by a value are switches only when the value names an
// existing file; "/s", "/o" and the trace switch "/L" count only as whole arguments (letters in
// either case). The usual forms -x FILE, -i FILE, -u FILE, --export=FILE, --import=FILE,
// --update=FILE and --trace are accepted too. Anything else names a markbook.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qo {

// Exit statuses of a run that ends at the command line.
inline constexpr int kStartReady = 0;
inline constexpr int kStartFailure = 1;
inline constexpr int kStartUsage = 2;

enum class PathKind { Missing, File, Folder };
using PathProbe = std::function<PathKind(const std::string& path)>;
// Asks the file system.
PathProbe fileSystemProbe();

struct CommandLine {
    std::string markbook;  // the markbook to open; empty for none
    std::optional<std::string> exportFile;
    std::optional<std::string> importFile;
    std::optional<std::string> updateFile;
    bool startInWorkingFolder = false;  // "/s": the first open dialog starts in "." with "*.mk"
    bool trace = false;
    // Existing paths that are not markbooks, further markbooks after the first, and "/o".
    std::vector<std::string> ignored;
    int status = kStartReady;  // kStartFailure or kStartUsage: nothing may run
    std::string error;         // the message for a status other than ready
    // The arguments as given, for the system log.
    std::vector<std::string> arguments;

    bool isBatch() const { return exportFile || importFile || updateFile; }
};

// When no argument named a markbook and there is no batch switch, the arguments that were not
// switches, joined by blanks with quotes and leading blanks removed, are tried as one path
// (a name with blanks typed without quotes). A markbook path that names nothing is a failure
// reported with the full text typed; "/x" or "/u" without a markbook is a usage error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, const PathProbe& probe);

}  // namespace qo
