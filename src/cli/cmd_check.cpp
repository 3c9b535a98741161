// qotally-cli check BOOK [--output OUT]: the full open procedure on BOOK (its lock marker held
// while it is open), every message of the open on stderr, and with --output the repaired
// markbook written to OUT with the safe save.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

const Command& checkCommand() {
    for (const Command& c : commands())
        if (std::string(c.name) == "check") return c;
    return commands().front();
}

}  // namespace

int runCheck(const std::vector<std::string>& arguments) {
    std::string book;
    std::string output;
    if (!parseBookAndOutput(arguments, book, output)) return usageError(checkCommand());

    // Checking only reads the markbook: a read-only one is opened all the same.
    Session session(Session::commandLine(false, false));

    int status = kExitSuccess;
    if (!output.empty() && !session.acceptOutput(book, output, true)) {
        status = kExitFailure;
    } else if (!session.open(book)) {
        status = kExitFailure;
    } else if (!output.empty() && !session.saveTo(output)) {
        status = kExitFailure;
    }
    // A batch run ends without saving into the markbook.
    return status;
}

}  // namespace qo::cli
