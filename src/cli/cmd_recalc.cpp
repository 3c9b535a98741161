// qotally-cli recalc BOOK [--output OUT]: open BOOK, show all students, refresh (every
// calculated task in dependency order, then the statistics of every task over all students)
// and save with the safe save, into OUT or in place. Calculation messages go to stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "calc/recalculation.h"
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

const Command& recalcCommand() {
    for (const Command& c : commands())
        if (std::string(c.name) == "recalc") return c;
    return commands().front();
}

}  // namespace

int runRecalc(const std::vector<std::string>& arguments) {
    std::string book;
    std::string output;
    if (!parseBookAndOutput(arguments, book, output)) return usageError(recalcCommand());

    // Saving in place needs a markbook that may be written: a read-only one is not opened.
    Session session(Session::commandLine(output.empty()));
    JQotBuffer& store = session.store;

    int status = kExitSuccess;
    if (!output.empty() && !session.acceptOutput(book, output, true)) {
        status = kExitFailure;
    } else if (!session.open(book)) {
        status = kExitFailure;
    } else {
        store.setCurrentClass(nullptr);
        store.refreshView();
        // In place the markbook's own lock marker is ours, so the same save serves both.
        if (!session.saveTo(output.empty() ? store.fileName() : output)) status = kExitFailure;
    }
    return status;
}

}  // namespace qo::cli
