// qotally-cli force-open BOOK [--yes]: a markbook left locked by a crash. Without --yes it only
// says who made the lock marker and when, so that the user can tell a marker left behind from a
// markbook someone has open; with --yes the marker goes and the markbook is opened with the full
// open procedure (which makes the open-time backup) and closed again.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo::cli {

namespace {

const Command& forceOpenCommand() {
    for (const Command& c : commands())
        if (std::string(c.name) == "force-open") return c;
    return commands().front();
}

std::string localTime(std::time_t when) {
    std::tm parts{};
    char text[32] = {};
    if (::localtime_r(&when, &parts) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0)
        return std::to_string(static_cast<long long>(when));
    return text;
}

}  // namespace

int runForceOpen(const std::vector<std::string>& arguments) {
    std::string book;
    bool yes = false;
    for (const std::string& a : arguments) {
        if (a == "--yes" && !yes) {
            yes = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usageError(forceOpenCommand());
        } else if (book.empty()) {
            book = a;
        } else {
            return usageError(forceOpenCommand());
        }
    }
    if (book.empty()) return usageError(forceOpenCommand());

    // Forcing only reads the markbook: a read-only one is opened all the same.
    Session session(Session::commandLine(false, false));
    session.answers.setAnswer(kMsgForceOpenQuestion, yes);
    const std::string path = JFile(book).getAbsolutePath();
    const auto marker = lockMarkerInfo(path);
    if (!yes && marker) {
        session.hub.showError(formatMessage(
            kMsgMarkerHeld, {},
            {path, lockMarkerPath(path), marker->owner, localTime(marker->modified)}));
        return kExitFailure;
    }

    // Without --yes there was no marker a moment ago; one made since is someone's open.
    const bool opened = session.open(book, yes);
    // What was removed is said, so that whoever made the marker can be told.
    if (opened && marker)
        std::printf(
            "%s\n",
            trim(formatMessage(kMsgMarkerRemoved, {},
                               {lockMarkerPath(path), marker->owner, localTime(marker->modified)}))
                .c_str());
    return opened ? kExitSuccess : kExitFailure;
}

}  // namespace qo::cli
