// qotally-cli estimate BOOK --task NAME [--task NAME ...] [--guide NAME ...]
// [--student "FAMILY, GIVEN" ...] [--compare CLASS ...] [--external MEAN,SD,RESULT]
// [--output OUT]: what Finish of the Estimate Assistant does, with the choices named on the
// command line (none named: all, as the assistant's "Yes" choices). The estimates of every task
// form one undo group; the markbook is refreshed and saved in place or into OUT. Every name must
// match (the first of equal names is taken); the estimate messages go to stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "calc/estimates.h"
#include "calc/recalculation.h"
#include "cli/commands.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

struct EstimateArguments {
    std::string book;
    std::string output;
    std::vector<std::string> tasks;
    std::vector<std::string> guides;
    std::vector<std::string> students;
    std::vector<std::string> classes;
    std::string external;
    bool externalGiven = false;
};

bool parse(const std::vector<std::string>& arguments, EstimateArguments& parsed) {
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        std::vector<std::string>* list = a == "--task"      ? &parsed.tasks
                                         : a == "--guide"   ? &parsed.guides
                                         : a == "--student" ? &parsed.students
                                         : a == "--compare" ? &parsed.classes
                                                            : nullptr;
        if (list != nullptr) {
            if (!hasValue) return false;
            list->push_back(arguments[++i]);
        } else if (a == "--external") {
            if (!hasValue || parsed.externalGiven) return false;
            parsed.external = arguments[++i];
            parsed.externalGiven = true;
        } else if (a == "--output") {
            if (!hasValue || outputGiven || arguments[i + 1].empty()) return false;
            parsed.output = arguments[++i];
            outputGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (parsed.book.empty() && !a.empty()) {
            parsed.book = a;
        } else {
            return false;
        }
    }
    return !parsed.book.empty() && !parsed.tasks.empty();
}

// The choices the names make; false (the message shown) when something does not match.
bool resolve(JQotBuffer& store, const EstimateArguments& a, EstimateChoices& c) {
    JNotifyView& hub = store.hub();
    for (const std::string& name : a.tasks) {
        auto* task = static_cast<JMkTaskItem*>(store.tasks().findName(name));
        if (task == nullptr) {
            hub.showError(formatMessage(kMsgNoTaskNamed, {}, {name}));
            return false;
        }
        c.tasks.push_back(task);
    }
    for (const std::string& name : a.guides) {
        JItem* task = store.tasks().findName(name);
        if (task == nullptr) {
            hub.showError(formatMessage(kMsgNoTaskNamed, {}, {name}));
            return false;
        }
        c.guideTasks.push_back(task);
    }
    for (const std::string& name : a.students) {
        JItem* student =
            store.findStudentByName(trim(beforeFirst(name, ',')), trim(afterFirst(name, ',')));
        if (student == nullptr || name.find(',') == std::string::npos) {
            hub.showError(formatMessage(kMsgNoStudentNamed, {}, {name}));
            return false;
        }
        c.students.push_back(student);
    }
    for (const std::string& name : a.classes) {
        JItem* klass = store.classes().findName(name);
        if (klass == nullptr) {
            hub.showError(formatMessage(kMsgNoClassNamed, {}, {name}));
            return false;
        }
        c.classes.push_back(klass);
    }
    c.allStudents = c.students.empty();
    c.guide = c.guideTasks.empty() ? GuideChoice::AllTasks : GuideChoice::ChosenTasks;
    c.allClasses = c.classes.empty();
    if (!a.externalGiven) return true;

    // The external estimate places one result on one task's distribution: any other task or
    // student named would be passed over in silence.
    if (c.students.size() != 1 || c.tasks.size() != 1) {
        hub.showError(message(kMsgExternalNeedsOne));
        return false;
    }
    const std::vector<std::string> parts = split(a.external, ",");
    c.guide = GuideChoice::External;
    if (parts.size() != 3 || countChar(a.external, ',') != 2 ||
        !parseExternalFigure(parts[0], 1, 100, c.mean) ||
        !parseExternalFigure(parts[1], 0.0001, 100, c.sd) ||
        !parseExternalFigure(parts[2], 0, 100, c.result)) {
        hub.showError(message(kMsgExternalTakes));
        return false;
    }
    return true;
}

}  // namespace

int runEstimate(const std::vector<std::string>& arguments) {
    EstimateArguments parsed;
    if (!parse(arguments, parsed)) return usageError(findCommand("estimate"));

    // Saving in place needs a markbook that may be written: a read-only one is not opened.
    Session session(Session::commandLine(parsed.output.empty()));
    JQotBuffer& store = session.store;

    int status = kExitFailure;
    if ((parsed.output.empty() || session.acceptOutput(parsed.book, parsed.output, true)) &&
        session.open(parsed.book)) {
        store.setCurrentClass(nullptr);
        store.refreshView();
        EstimateChoices choices;
        if (resolve(store, parsed, choices)) {
            // Nothing estimated: nothing to save, and a script must not take the file it
            // asked for as made.
            if (runEstimates(store, choices) == 0) {
                store.hub().showError(formatMessage(kMsgNothingEstimated, {}, {store.fileName()}));
            } else {
                store.refreshView();
                if (session.saveTo(parsed.output.empty() ? store.fileName() : parsed.output))
                    status = kExitSuccess;
            }
        }
    }
    return status;
}

}  // namespace qo::cli
