// qotally-cli stats BOOK --task NAME [--count grades|results] [--table OUT.tsv]: the View
// statistics table of the named task (or the Count Grades or Count Results table), TAB-separated
// with CR LF, into OUT.tsv or to standard output. The markbook is opened as the application
// opens it, all students are shown and it is refreshed; it is never saved.
#include <cstdio>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "calc/statistics.h"
#include "cli/commands.h"
#include "exchange/export_file.h"
#include "exchange/exports.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

enum class Count { None, Grades, Results };

struct StatsArguments {
    std::string book;
    std::string task;
    std::string table;
    Count count = Count::None;
};

// False on a usage error; `problem` then says what was wrong with a value, when that was it.
bool parse(const std::vector<std::string>& arguments, StatsArguments& parsed,
           std::string& problem) {
    bool taskGiven = false;
    bool tableGiven = false;
    bool countGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--task") {
            if (!hasValue || taskGiven) return false;
            parsed.task = arguments[++i];
            taskGiven = true;
        } else if (a == "--table") {
            if (!hasValue || tableGiven || arguments[i + 1].empty()) return false;
            parsed.table = arguments[++i];
            tableGiven = true;
        } else if (a == "--count") {
            if (!hasValue || countGiven) return false;
            const std::string& kind = arguments[++i];
            if (kind == "grades")
                parsed.count = Count::Grades;
            else if (kind == "results")
                parsed.count = Count::Results;
            else
                return problem = formatMessage(kMsgOptionTakes, {}, {a, "grades or results"}),
                       false;
            countGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (parsed.book.empty() && !a.empty()) {
            parsed.book = a;
        } else {
            return false;
        }
    }
    return !parsed.book.empty() && taskGiven;
}

}  // namespace

int runStats(const std::vector<std::string>& arguments) {
    StatsArguments parsed;
    std::string problem;
    if (!parse(arguments, parsed, problem)) return usageError(findCommand("stats"), problem);

    // Only read: a read-only markbook serves as well.
    Session session(Session::commandLine(false));
    JNotifyView& hub = session.hub;
    JQotBuffer& store = session.store;

    int status = kExitFailure;
    if ((parsed.table.empty() || session.acceptOutput(parsed.book, parsed.table, false)) &&
        session.open(parsed.book)) {
        store.setCurrentClass(nullptr);
        store.refreshView();
        if (auto* task = static_cast<JMkTaskItem*>(store.tasks().findName(parsed.task))) {
            const JStringTable table = parsed.count == Count::Grades ? countGrades(store, *task)
                                       : parsed.count == Count::Results
                                           ? countResults(store, *task)
                                           : viewStatistics(store, *task);
            if (parsed.table.empty()) {
                const std::string text = exportText(table, ExportFormat::Tab);
                if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                    std::fflush(stdout) == 0)
                    status = kExitSuccess;
            } else if (writeExportTable(store, table, parsed.table, ExportFormat::Tab)) {
                status = kExitSuccess;
            }
        } else {
            hub.showError(formatMessage(kMsgNoTaskNamed, {}, {parsed.task}));
        }
    }
    return status;
}

}  // namespace qo::cli
