// qotally-cli define BOOK --task NAME --kind KIND [options] [--output OUT]: what the Edit
// Calculation command does, with the dialog's fields given on the command line. The options go
// into the same dialog objects the window shows, so a definition passes the same checks and is
// refused with the same messages; a refusal leaves the markbook file untouched.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "cli/commands.h"
#include "dialogs/calculation_dialog.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

// Holds the option texts as given; values stay strings here and are checked only when they reach
// the dialog fields. Repeatable options append in the order given, and that order later decides
// which grade or map row each value fills.
struct DefineArguments {
    std::string book;
    std::string output;
    std::string task;
    std::string kind;
    std::vector<std::string> sources;
    std::vector<std::string> classes;
    std::vector<std::string> weights;
    std::vector<std::string> grades;
    std::vector<std::string> maps;
    std::map<std::string, std::string> numbers;  // --mean, --sd, --mean2, --sd2, --low, --high
    std::vector<std::string> flags;              // --rounded, --separately, --reverse, --linear
    bool newTask = false;
    // Empty when --maximum is absent, so an empty value can still be told apart from no option;
    // parse accepts it only together with --new-task.
    std::optional<std::string> maximum;
    bool overwriteResults = false;

    // Scans the list, so a flag given twice still counts once; parse never removes duplicates.
    bool has(const std::string& flag) const {
        for (const std::string& f : flags)
            if (f == flag) return true;
        return false;
    }
};

// False on a usage error; `problem` then says what was wrong with a value, when that was it.
bool parse(const std::vector<std::string>& arguments, DefineArguments& p, std::string& problem) {
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Any following argument counts as the value, even one that starts with "-": "--source
        // --rounded" takes "--rounded" as a source name.
        const bool hasValue = i + 1 < arguments.size();
        std::vector<std::string>* list = a == "--source"   ? &p.sources
                                         : a == "--class"  ? &p.classes
                                         : a == "--weight" ? &p.weights
                                         : a == "--grade"  ? &p.grades
                                         : a == "--map"    ? &p.maps
                                                           : nullptr;
        if (list != nullptr) {
            if (!hasValue) return false;
            list->push_back(arguments[++i]);
        } else if (a == "--mean" || a == "--sd" || a == "--mean2" || a == "--sd2" || a == "--low" ||
                   a == "--high") {
            // The numbers map is keyed by the option's spelling, so giving one of these twice is a
            // usage error.
            if (!hasValue || p.numbers.count(a) != 0) return false;
            p.numbers[a] = arguments[++i];
        } else if (a == "--rounded" || a == "--separately" || a == "--reverse" || a == "--linear") {
            p.flags.push_back(a);
        } else if (a == "--task" || a == "--kind") {
            std::string& target = a == "--task" ? p.task : p.kind;
            // --task and --kind may each be given once, and never with an empty value.
            if (!hasValue || !target.empty() || arguments[i + 1].empty()) return false;
            target = arguments[++i];
        } else if (a == "--maximum") {
            if (!hasValue || p.maximum) return false;
            p.maximum = arguments[++i];
        } else if (a == "--new-task") {
            p.newTask = true;
        } else if (a == "--overwrite-results") {
            p.overwriteResults = true;
        } else if (a == "--output") {
            if (!hasValue || outputGiven || arguments[i + 1].empty()) return false;
            p.output = arguments[++i];
            outputGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (p.book.empty() && !a.empty()) {
            p.book = a;
        } else {
            return false;
        }
    }
    // Checked after the loop, so the order of --maximum and --new-task does not matter. The comma
    // expression sets `problem` and returns false.
    if (p.maximum && !p.newTask)
        return problem = formatMessage(kMsgOptionGoesWith, {}, {"--maximum", "--new-task"}), false;
    // Only the presence of "=" is checked here; pairAt splits the value later. For example
    // "--weight Test1" is refused with a message naming "--weight" and "TASK=N".
    const struct {
        const std::vector<std::string>* list;
        const char* option;
        const char* form;
    } pairs[] = {{&p.weights, "--weight", "TASK=N"},
                 {&p.grades, "--grade", "GRADE=N"},
                 {&p.maps, "--map", "FROM=TO"}};
    for (const auto& pair : pairs)
        for (const std::string& value : *pair.list)
            if (value.find('=') == std::string::npos)
                return problem = formatMessage(kMsgOptionTakes, {}, {pair.option, pair.form}),
                       false;
    // A missing book, task or kind is a usage error with `problem` left empty.
    return !p.book.empty() && !p.task.empty() && !p.kind.empty();
}

// The offered kind named by its keyword or display name (letter case aside), or -1.
int kindNamed(const std::string& name) {
    // Two passes: an exact match anywhere wins over a match of an earlier kind that differs only
    // in letter case.
    for (int kind : TdialQOTCalculation::offeredKinds())
        if (name == calcKindKeyword(kind) || name == calcKindDisplayName(kind)) return kind;
    for (int kind : TdialQOTCalculation::offeredKinds())
        if (equalsIgnoreCase(name, calcKindKeyword(kind)) ||
            equalsIgnoreCase(name, calcKindDisplayName(kind)))
            return kind;
    return -1;
}

bool isWeightKind(int kind) {
    return kind == kCalcWeight || kind == kCalcElectiveWeight || kind == kCalcGradeWeight;
}

// The first option given that the kind's dialog has no field for, or empty.
std::string optionNotFor(const DefineArguments& p, int kind) {
    // kCalcGradeWeight is left out here though isWeightKind counts it, so that kind accepts
    // --weight but refuses --mean, --sd and --linear.
    const bool weighting = kind == kCalcWeight || kind == kCalcElectiveWeight;
    const bool grades =
        kind == kCalcGradeNumber || kind == kCalcGradePercent || kind == kCalcGradeCutoff;
    if (!p.weights.empty() && !isWeightKind(kind)) return "--weight";
    if (!p.grades.empty() && !grades) return "--grade";
    if (!p.maps.empty() && kind != kCalcLinearMapping) return "--map";
    // The map iterates in key order, so when several number options misfit, the one reported is
    // the first in that order, not the first typed.
    for (const auto& [option, value] : p.numbers) {
        const bool fits = option == "--mean" || option == "--sd"
                              ? kind == kCalcStandardise || weighting
                          : option == "--mean2" || option == "--sd2" ? kind == kCalcStandardise
                                                                     : kind == kCalcRange;
        if (!fits) return option;
    }
    // Flags are checked in the order given; the last branch covers --linear, which fits only the
    // weighting kinds.
    for (const std::string& flag : p.flags) {
        const bool fits = flag == "--rounded"      ? kind == kCalcCombine
                          : flag == "--separately" ? kind == kCalcStandardise || kind == kCalcRank
                          : flag == "--reverse"    ? kind == kCalcRank
                                                   : weighting;
        if (!fits) return flag;
    }
    return {};
}

// Exact name match; the first of equal names wins; -1 when none matches.
int indexNamed(const std::vector<JItem*>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->name() == name) return static_cast<int>(i);
    return -1;
}

// "NAME=VALUE" split at the last "=" (names may hold one) or at the first (FROM=TO).
void pairAt(const std::string& text, std::string& name, std::string& value, bool lastEquals) {
    // parse has already made sure every such value holds "=". With "Test=A=7", the last "=" gives
    // name "Test=A" and value "7"; the first gives "Test" and "A=7".
    const std::size_t at = lastEquals ? text.rfind('=') : text.find('=');
    name = text.substr(0, at);
    value = text.substr(at + 1);
}

// Fills the dialog as the user would; false with the reason shown when something is refused.
class CommandLineDialog : public CalculationDialogPort {
public:
    // Keeps references to the arguments and the store, so both must outlive the dialog;
    // runDefine's locals do.
    CommandLineDialog(const DefineArguments& p, int kind, JQotBuffer& store)
        : m_p(p), m_kind(kind), m_store(store) {}
    // Fills the fields, then refuses a dialog whose OK is disabled with the frozen message naming
    // the task. Otherwise OK is pressed, and any outcome but Stored is refused with the last
    // message it recorded.
    bool runCalculationDialog(TdialQOTCalculation& d) override {
        if (!fill(d)) return false;
        if (!d.okEnabled()) return refuse(formatMessage(kMsgFrozen, {}, {d.task().name()}));
        RecordingStatus status;
        if (d.ok(status) == CalculationOk::Stored) return true;
        return refuse(status);
    }
    // Lets runDefine tell a refusal already shown from a false result of editCalculation that has
    // another cause.
    bool refused() const { return m_refused; }

private:
    bool refuse(const std::string& text) {
        m_store.hub().showError(text);
        m_refused = true;
        return false;
    }
    bool refuse(const RecordingStatus& status) {
        // Shows an empty text when the status recorded nothing.
        return refuse(status.entries().empty() ? std::string() : status.entries().back().text);
    }
    bool noTask(const std::string& name) {
        return refuse(formatMessage(kMsgNoTaskNamed, {}, {name}));
    }

    bool fill(TdialQOTCalculation& d) {
        RecordingStatus status;
        // The kind is selected first so the fields filled next belong to that kind's dialog.
        if (d.selectedKind() != m_kind) d.selectKind(m_kind);
        // With --source, every current source is removed and each named task is included by its
        // index in the available list at that moment. Without it, the definition's sources are
        // kept.
        if (!m_p.sources.empty()) {
            std::vector<int> all;
            for (std::size_t i = 0; i < d.calculationTasks().size(); ++i)
                all.push_back(static_cast<int>(i));
            d.remove(all, status);
            for (const std::string& name : m_p.sources) {
                const int at = indexNamed(d.availableTasks(), name);
                if (at < 0) return noTask(name);
                d.include({at}, status);
            }
        }
        {
            // The classes named, or every class when none is.
            TdialQOTCalcClass& classes = d.classes();
            ItemTransfer& lists = classes.entries();
            // No --class: every available class is moved to the chosen list. With --class, the
            // chosen list is emptied first, since the loop below only runs when classes were
            // named.
            if (m_p.classes.empty()) {
                std::vector<int> others;
                for (std::size_t i = 0; i < lists.available().size(); ++i)
                    others.push_back(static_cast<int>(i));
                if (!others.empty()) lists.include(others, status, 0);
            }
            std::vector<int> all;
            for (std::size_t i = 0; i < lists.chosen().size() && !m_p.classes.empty(); ++i)
                all.push_back(static_cast<int>(i));
            if (!all.empty()) lists.remove(all, status, 0);
            for (const std::string& name : m_p.classes) {
                const int at = indexNamed(lists.available(), name);
                // A name found only among the chosen classes is passed over rather than refused.
                if (at < 0 && indexNamed(lists.chosen(), name) >= 0) continue;
                if (at < 0) return refuse(formatMessage(kMsgNoClassNamed, {}, {name}));
                lists.include({at}, status, 0);
            }
            // The class page must accept its entries before the options are touched.
            if (!classes.ok(status)) return refuse(status);
        }
        // Weights are given, or kept from the definition; otherwise OK says they are missing.
        if (isWeightKind(m_kind) && m_p.weights.empty() && d.weightDialog().rows.empty())
            return true;
        // When the kind's dialog gives no options page, fill ends here with success.
        TdialQOTCalcOptions* options = d.options();
        if (options == nullptr) return true;
        // A refusal inside fillOptions has already shown its message; options->ok then checks the
        // texts written.
        if (!fillOptions(d)) return false;
        if (!options->ok(status)) return refuse(status);
        return true;
    }

    bool fillOptions(TdialQOTCalculation& d) {
        // Copies an option's text only when it was given, so an entry not named keeps its value
        // from the definition.
        const auto number = [this](const char* option, std::string& entry) {
            auto it = m_p.numbers.find(option);
            if (it != m_p.numbers.end()) entry = it->second;
        };
        switch (m_kind) {
            case kCalcCombine:
                // Flags are written whether given or not, so leaving one out turns off a setting
                // the definition had.
                d.combineDialog().roundedEntry = m_p.has("--rounded");
                break;
            case kCalcRank:
                d.rankDialog().separatelyEntry = m_p.has("--separately");
                d.rankDialog().reverseEntry = m_p.has("--reverse");
                break;
            case kCalcStandardise: {
                auto& s = d.standardiseDialog();
                number("--mean", s.entries[TdialQOTCalcStandardise::kMean]);
                number("--sd", s.entries[TdialQOTCalcStandardise::kSD]);
                number("--mean2", s.entries[TdialQOTCalcStandardise::kMean2]);
                number("--sd2", s.entries[TdialQOTCalcStandardise::kSD2]);
                s.separatelyEntry = m_p.has("--separately");
                break;
            }
            case kCalcRange:
                number("--low", d.rangeDialog().lowestEntry);
                number("--high", d.rangeDialog().highestEntry);
                break;
            case kCalcWeight:
            case kCalcElectiveWeight:
            case kCalcGradeWeight: {
                auto& w = d.weightDialog();
                number("--mean", w.meanEntry);
                number("--sd", w.sdEntry);
                w.linearEntry = m_p.has("--linear");
                // Without --weight the row weights stay as defined. With it, every row is cleared
                // first, so a source not named is left with an empty weight.
                if (m_p.weights.empty()) break;
                for (auto& row : w.rowEntries) row.weight.clear();
                for (const std::string& given : m_p.weights) {
                    std::string name;
                    std::string value;
                    // Split at the last "=", so a task name may itself hold "=". Every row whose
                    // task carries that name gets the value; a name matching no row is refused.
                    pairAt(given, name, value, true);
                    bool found = false;
                    for (auto& row : w.rowEntries)
                        if (row.task == name) {
                            row.weight = value;
                            found = true;
                        }
                    if (!found) return refuse(formatMessage(kMsgNotASource, {}, {name}));
                }
                break;
            }
            case kCalcGradeNumber:
            case kCalcGradePercent:
            case kCalcGradeCutoff: {
                if (m_p.grades.empty()) break;
                auto& g = d.gradesDialog(m_kind);
                // More values than the dialog has rows is refused, with the row count in the
                // message.
                if (m_p.grades.size() > TdialQOTCalcGrades::kRows)
                    return refuse(
                        formatMessage(kMsgTooManyRows, {TdialQOTCalcGrades::kRows}, {"--grade"}));
                // Every row is cleared; the first rows take the --grade values in the order given,
                // and the rest stay empty.
                for (int r = 0; r < TdialQOTCalcGrades::kRows; ++r) {
                    g.entries[r][0].clear();
                    g.entries[r][1].clear();
                    if (r < static_cast<int>(m_p.grades.size()))
                        pairAt(m_p.grades[static_cast<std::size_t>(r)], g.entries[r][0],
                               g.entries[r][1], true);
                }
                break;
            }
            case kCalcLinearMapping: {
                if (m_p.maps.empty()) break;
                auto& m = d.linearMapDialog();
                // Row 0 is not written: with N rows, the values go into rows 1 to N-1, the first
                // value into row 1.
                const int rows = TdialQOTCalcLinearMap::kRows - 1;
                if (m_p.maps.size() > static_cast<std::size_t>(rows))
                    return refuse(formatMessage(kMsgTooManyRows, {rows}, {"--map"}));
                for (int r = 1; r <= rows; ++r) {
                    m.entries[r][0].clear();
                    m.entries[r][1].clear();
                    if (r - 1 < static_cast<int>(m_p.maps.size()))
                        pairAt(m_p.maps[static_cast<std::size_t>(r - 1)], m.entries[r][0],
                               m.entries[r][1], false);
                }
                break;
            }
            default:
                break;
        }
        return true;
    }

    const DefineArguments& m_p;
    int m_kind;
    JQotBuffer& m_store;
    bool m_refused = false;
};

}  // namespace

// Parsing, the kind and misplaced options are all checked before any file is opened, so a usage
// error never touches the markbook.
int runDefine(const std::vector<std::string>& arguments) {
    const Command& command = findCommand("define");
    DefineArguments parsed;
    std::string problem;
    if (!parse(arguments, parsed, problem)) return usageError(command, problem);
    const int kind = kindNamed(parsed.kind);
    if (kind < 0) {
        // An unknown kind gets its own message before the usage text.
        std::fprintf(stderr, "%s\n",
                     trim(formatMessage(kMsgNoKindNamed, {}, {parsed.kind})).c_str());
        return usageError(command);
    }
    const std::string misplaced = optionNotFor(parsed, kind);
    if (!misplaced.empty()) {
        std::fprintf(
            stderr, "%s\n",
            trim(formatMessage(kMsgOptionNotForKind, {}, {misplaced, calcKindDisplayName(kind)}))
                .c_str());
        return usageError(command);
    }

    // A writable markbook is needed only when saving in place; with --output a read-only one is
    // opened.
    Session session(Session::commandLine(parsed.output.empty()));
    JNotifyView& hub = session.hub;
    JQotBuffer& store = session.store;
    FixedAnswers& answers = session.answers;
    // The question about overwriting typed results is answered from --overwrite-results.
    answers.setAnswer(kMsgTypedResults, parsed.overwriteResults);

    int status = kExitFailure;
    // With --output, the output path is accepted before the markbook is opened.
    if ((parsed.output.empty() || session.acceptOutput(parsed.book, parsed.output, true)) &&
        session.open(parsed.book)) {
        store.setCurrentClass(nullptr);
        store.refreshView();
        auto* task = static_cast<JMkTaskItem*>(store.tasks().findName(parsed.task));
        // --new-task with a name already in use is refused, and the task is dropped so nothing is
        // edited.
        if (parsed.newTask && task != nullptr) {
            hub.showError(formatMessage(kMsgTaskExists, {}, {parsed.task}));
            task = nullptr;
        } else if (parsed.newTask) {
            // If no task can be made, status simply stays at failure.
            task = store.newTask();
            if (task != nullptr) {
                task->set(kTaskName, parsed.task);
                if (parsed.maximum) setTaskMaximumText(*task, *parsed.maximum);
            }
        } else if (task == nullptr) {
            hub.showError(formatMessage(kMsgNoTaskNamed, {}, {parsed.task}));
        }
        CommandLineDialog dialog(parsed, kind, store);
        if (task != nullptr) {
            // Cleared so that asked() afterwards lists only the questions of this edit.
            answers.clearRecord();
            if (editCalculation(store, *task, answers, dialog)) {
                store.refreshView();
                // Saves into OUT when given, otherwise over the markbook itself.
                if (session.saveTo(parsed.output.empty() ? store.fileName() : parsed.output))
                    status = kExitSuccess;
            } else if (!dialog.refused()) {
                // The question about typed results was answered No.
                for (const auto& asked : answers.asked()) hub.showError(asked.text);
                hub.showError(message(kMsgOverwriteHint));
            }
        }
    }
    // Failure unless the definition was stored and the save succeeded.
    return status;
}

}  // namespace qo::cli
