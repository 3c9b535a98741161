// qotally-cli export BOOK OUT [--tab], export-outcomes BOOK OUT and
// export-report BOOK OUT --schema FILE: the batch exports. The markbook is opened as the
// application opens it, all students are shown and the markbook is refreshed, and the table is
// written to OUT exactly as named (no extension added, the case kept, an existing file replaced
// without a question). When the open fails nothing is written and OUT stays as it was.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "cli/commands.h"
#include "exchange/exports.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

const Command& commandNamed(const char* name) {
    for (const Command& c : commands())
        if (std::string(c.name) == name) return c;
    return commands().front();
}

struct ExportArguments {
    std::string book;
    std::string out;
    std::string schema;
    bool tab = false;
};

// BOOK and OUT in this order, and the options the command allows; false on anything else.
bool parse(const std::vector<std::string>& arguments, bool allowTab, bool wantSchema,
           ExportArguments& parsed) {
    bool schemaGiven = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (allowTab && a == "--tab") {
            parsed.tab = true;
        } else if (wantSchema && a == "--schema") {
            if (i + 1 >= arguments.size() || schemaGiven) return false;
            parsed.schema = arguments[++i];
            schemaGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) return false;
    if (wantSchema && (!schemaGiven || parsed.schema.empty())) return false;
    parsed.book = positional[0];
    parsed.out = positional[1];
    return true;
}

int runBatchExport(const ExportArguments& parsed,
                   const std::function<bool(JQotBuffer&, const ExportArguments&)>& write) {
    // An export only reads the markbook: a read-only one is exported all the same.
    Session session(Session::commandLine(false));
    JQotBuffer& store = session.store;

    int status = kExitFailure;
    if (session.acceptOutput(parsed.book, parsed.out, false) && session.open(parsed.book)) {
        store.setCurrentClass(nullptr);
        if (write(store, parsed)) status = kExitSuccess;
    }
    // A batch run ends without saving into the markbook.
    return status;
}

}  // namespace

int runExport(const std::vector<std::string>& arguments) {
    ExportArguments parsed;
    if (!parse(arguments, true, false, parsed)) return usageError(commandNamed("export"));
    return runBatchExport(parsed, [](JQotBuffer& store, const ExportArguments& a) {
        return exportCsvTo(store, a.out, a.tab);
    });
}

int runExportOutcomes(const std::vector<std::string>& arguments) {
    ExportArguments parsed;
    if (!parse(arguments, false, false, parsed)) return usageError(commandNamed("export-outcomes"));
    return runBatchExport(parsed, [](JQotBuffer& store, const ExportArguments& a) {
        return exportOutcomesTo(store, a.out);
    });
}

int runExportReport(const std::vector<std::string>& arguments) {
    ExportArguments parsed;
    if (!parse(arguments, false, true, parsed)) return usageError(commandNamed("export-report"));
    return runBatchExport(parsed, [](JQotBuffer& store, const ExportArguments& a) {
        return exportReportTo(store, a.out, a.schema);
    });
}

}  // namespace qo::cli
