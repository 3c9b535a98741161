// qotally-cli convert FILE.qot ... [--folder DIR] [--overwrite]: each legacy markbook converted
// to a ".mk" beside it or in DIR, with the safe save. An existing ".mk" is kept, with a message
// naming it, unless --overwrite. Prints the paths written; exit 1 when any file was not
// converted.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/legacy_markbooks.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "model/qot_buffer.h"

namespace qo::cli {

namespace {

const Command& convertCommand() {
    for (const Command& c : commands())
        if (std::string(c.name) == "convert") return c;
    return commands().front();
}

}  // namespace

int runConvert(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    LegacyConversion options;
    options.ask = false;
    bool folderGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--overwrite") {
            options.overwrite = true;
        } else if (a == "--folder") {
            if (i + 1 >= arguments.size() || folderGiven || arguments[i + 1].empty())
                return usageError(convertCommand());
            options.folder = arguments[++i];
            folderGiven = true;
        } else if (a.empty() || a[0] == '-') {
            return usageError(convertCommand());
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) return usageError(convertCommand());

    Session session(Session::commandLine(true, false));
    options.defaultFolder = session.folders.dataFolder();
    const std::vector<std::string> written =
        convertLegacyMarkbooks(paths, session.files, session.answers, session.hub, options);
    for (const std::string& path : written) std::printf("%s\n", path.c_str());
    return written.size() == paths.size() ? kExitSuccess : kExitFailure;
}

}  // namespace qo::cli
