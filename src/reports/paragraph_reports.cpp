/*
 * Builds the paragraph content of the notes, comments, outcome-level and student reports, and
 * hands it to the print preview. Each public make function recalculates the store, builds a maker
 * for the current class and passes it to finish(). finish() calls the maker's make() and moves the
 * buffer's content and dropped count into a ParagraphReport. The maker classes share
 * JQOTParagraphMaker's helpers for headings, chosen students, levels and notes, and the subclasses
 * supply writeBody, items, textField or writeStudent. printContentReport resets the preview, reads
 * its options, runs a ContentReportMaker and gives the content to the preview with a factory for
 * paragraph or graph rendering.
 */
#include "reports/paragraph_reports.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "calc/grading.h"
#include "calc/recalculation.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/markbook_items.h"
#include "model/outcome_levels.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "pages/table_text.h"
#include "pages/tables.h"

namespace qo {
namespace {

// Tests the tag bit in the student's flag field; it is the predicate for both taggedOrAll and
// chosenStudents.
bool studentTagged(const JItem& s) {
    return s.hasBits(kStudentFlags, kStudentTagged);
}

// Collects every item and, separately, the ones the predicate accepts, both in list order. It
// returns the accepted ones, or the whole list when none is accepted, so an empty tag selection
// means everything; an empty list gives an empty vector.
template <typename Predicate>
std::vector<JItem*> taggedOrAll(const JItemList& list, Predicate tagged) {
    std::vector<JItem*> all;
    std::vector<JItem*> chosen;
    for (JItem* item : list) {
        all.push_back(item);
        if (tagged(*item)) chosen.push_back(item);
    }
    return chosen.empty() ? all : chosen;
}

// Unlike taggedOrAll there is no fall-back: with nothing tagged the result is empty, and the
// caller then prints no rows.
std::vector<JItem*> taggedOnly(const JItemList& list, int field, int32_t bit) {
    std::vector<JItem*> out;
    for (JItem* item : list) {
        if (item->hasBits(field, bit)) out.push_back(item);
    }
    return out;
}

// True for the five grading kinds. The student report neither ranks these tasks nor gives them a
// percentage, because their result is a grade and not a mark.
bool isGrading(int kind) {
    return kind == kCalcGradeNumber || kind == kCalcGradePercent || kind == kCalcGradeCutoff ||
           kind == kCalcGradeAverage || kind == kCalcGradeWeight;
}

// Each value put into a table row placeholder goes through tableCellText first.
std::string cell(std::string_view text) {
    return tableCellText(text);
}

// The outcome's note on one line, or the given fallback when it has none.
std::string outcomeText(const JItem& outcome, std::string_view fallback) {
    const std::string note = cleanText(outcome.multiLineText(kOutcomeNote));
    return cell(note.empty() ? fallback : note);
}

// Keeps what follows the last slash or backslash, so both path styles work: "a/b\\c" gives "c". A
// path with neither separator comes back whole, and a path ending in a separator gives an empty
// name.
std::string fileNameOnly(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- the common maker ----

void JQOTParagraphMaker::writeNote(bool hasText, std::string_view text, JParagraphBuffer& buffer) {
    // Splits the text at CR, LF or CRLF into views of the text. A CRLF pair counts as one break,
    // so "a\r\nb" gives two lines, and a trailing break leaves a final empty line.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    bool broken = false;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        lines.push_back(
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        broken = true;
        pos = end + 1;
        // Skips the LF of a CRLF pair so that it does not start an extra empty line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    // With no break the whole text becomes one paragraph. When hasText is false, the no-note
    // message is printed in its place whatever the text holds.
    if (!broken) {
        if (hasText) {
            buffer.addText(text);
        } else {
            buffer.addText(message(kMsgNoNote));
        }
        return;
    }
    // Each non-empty line becomes a paragraph. A blank line follows line i only when i is neither
    // the first nor the last line and the line before it had text. For "a\n\nb" the lines are "a",
    // "" and "b": i=0 adds a, i=1 adds only a blank line because "a" had text, and i=2 adds b.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty()) buffer.addText(lines[i]);
        if (i + 1 < lines.size() && i > 0 && !lines[i - 1].empty()) buffer.addBlankLine();
    }
}

// The all-students item is recognised by address, not by name, and only its name is printed; a
// real class also gets its teacher's given and family names. The course preference strings and the
// markbook file's name without folders follow.
void JQOTParagraphMaker::writeHeading(JParagraphBuffer& buffer) {
    if (&m_subject == &m_store.allStudents()) {
        buffer.addText(formatMessage(kMsgText, {}, {m_subject.name()}));
    } else {
        buffer.addText(formatMessage(kMsgClassTeacher, {},
                                     {m_subject.name(), m_subject.getValue(kClassTeacherGiven),
                                      m_subject.getValue(kClassTeacherFamily)}));
    }
    buffer.addText(formatMessage(kMsgYearCourse, {},
                                 {m_store.preferenceText(kPrefCourse, kPrefStrB),
                                  m_store.preferenceText(kPrefCourse, kPrefStrA)}));
    buffer.addText(formatMessage(kMsgText, {}, {fileNameOnly(m_store.fileName())}));
}

std::vector<JItem*> JQOTParagraphMaker::taggedOrAllStudents() const {
    return taggedOrAll(m_store.view(), studentTagged);
}

std::vector<JItem*> JQOTParagraphMaker::chosenStudents() const {
    // The current student is matched by address, and with no current student only tagged students
    // count. There is no fall-back to all, so the result can be empty.
    const JItem* current = m_store.hasCurrentStudent() ? &m_store.currentStudent() : nullptr;
    std::vector<JItem*> out;
    for (JItem* s : m_store.view()) {
        if (studentTagged(*s) || s == current) out.push_back(s);
    }
    return out;
}

// Computes the student's percentage on the outcome from the store's tasks. The level cache then
// names it using the descriptor names preference and the cutoffs that
// OutcomeLevelCache::cutoffsFor picks for this outcome; both preferences are read again on every
// call.
std::string JQOTParagraphMaker::levelOf(const JItem& outcome, const JItem& student) const {
    const double percent = outcomePercentage(outcome, student, m_store.taskItems());
    const std::string names = m_store.preferenceText(kPrefDescriptors, kPrefStrA);
    const std::string cutoffs = m_store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);
    return m_store.levelCache().levelName(percent, names,
                                          OutcomeLevelCache::cutoffsFor(outcome, cutoffs));
}

// ---- notes and comments ----

std::string JMkNotesParagraph::headingOf(const JItem& item) const {
    return formatMessage(kMsgItemName, {}, {item.name()});
}

// The subclass chooses the items and the text field. An item with an empty text is skipped unless
// the detailed option is on, and then writeNote prints the no-note message for it. When no item
// was written, the subclass's empty message is printed instead.
void JMkNotesParagraph::writeBody(JParagraphBuffer& buffer) {
    bool written = false;
    for (JItem* item : items()) {
        const std::string text = item->multiLineText(textField());
        if (text.empty() && !option(kOptionDetailed)) continue;
        // A note stays whole on a page when it can: never one line left over at a page's top.
        buffer.addBlockStart("");
        buffer.addBlankLine();
        buffer.addText(headingOf(*item));
        writeNote(!text.empty(), text, buffer);
        // With the separate-items option, every item ends its page, the last one included.
        if (option(kOptionSeparateItems)) buffer.addEndOfPage();
        written = true;
    }
    if (!written) {
        buffer.addBlankLine();
        buffer.addText(message(emptyMessage()));
    }
}

int JMkStudentNotesParagraph::textField() const {
    return kStudentNote;
}

std::string JMkStudentNotesParagraph::headingOf(const JItem& item) const {
    const std::string& id = item.getValue(kStudentID);
    // A student without an ID is headed by name only, not by a name beside an empty ID.
    if (id.empty()) return formatMessage(kMsgItemName, {}, {item.name()});
    return formatMessage(kMsgStudentNameID, {}, {item.name(), id});
}

// Report comments reuse the student list and the ID heading of the student notes report, and read
// only the comment field instead.
int JMkReportCommentsParagraph::textField() const {
    return kStudentComment;
}

// Tasks, and classes below, follow the same tagged-or-all rule as students, each with its own flag
// field and tag bit.
std::vector<JItem*> JMkTaskNotesParagraph::items() const {
    return taggedOrAll(m_store.tasks(),
                       [](const JItem& t) { return t.hasBits(kTaskFlags, kTaskTagged); });
}

int JMkTaskNotesParagraph::textField() const {
    return kTaskNote;
}

std::vector<JItem*> JMkClassNotesParagraph::items() const {
    return taggedOrAll(m_store.classes(),
                       [](const JItem& c) { return c.hasBits(kClassFlags, kClassTagged); });
}

int JMkClassNotesParagraph::textField() const {
    return kClassNote;
}

// ---- outcome levels ----

void JMkStudentOutcomesParagraph::writeBody(JParagraphBuffer& buffer) {
    // Outcomes follow the tagged-or-all rule, but students must be tagged or current.
    const auto outcomes = taggedOrAll(m_store.outcomes(), [](const JItem& o) {
        return o.hasBits(kOutcomeFlags, kOutcomeTagged);
    });
    const std::vector<JItem*> students = chosenStudents();
    if (students.empty()) {
        // Without a chosen student the report would be a blank page: it says why instead.
        buffer.addText(message(kMsgNoStudentChosen));
        // The same message also goes to the hub's error line, with a leading space.
        m_store.hub().showError(' ' + message(kMsgNoStudentChosen));
    }
    // With no students the loop writes nothing more. Each student's table comes from writeStudent,
    // which the detail variant overrides.
    for (JItem* student : students) writeStudent(*student, outcomes, buffer);
}

void JMkStudentOutcomesParagraph::writeStudent(const JItem& student,
                                               const std::vector<JItem*>& outcomes,
                                               JParagraphBuffer& buffer) {
    buffer.addBlankLine();
    buffer.addText(formatMessage(kMsgOutcomeStudent, {}, {student.name()}));
    buffer.addText(message(kMsgOutcomeHeading));
    // An outcome without a note shows the no-outcome message in its first column.
    const std::string none = message(kMsgNoOutcome);
    for (const JItem* outcome : outcomes) {
        buffer.addText(formatMessage(
            kMsgOutcomeRow, {}, {outcomeText(*outcome, none), cell(levelOf(*outcome, student))}));
    }
}

void JMkStudentOutcomesDetailParagraph::writeStudent(const JItem& student,
                                                     const std::vector<JItem*>& outcomes,
                                                     JParagraphBuffer& buffer) {
    buffer.addBlankLine();
    buffer.addText(formatMessage(kMsgDetailStudent, {}, {student.name()}));
    buffer.addText(message(kMsgDetailHeading));
    // The detail rows add the outcome's code and name, and leave the text cell empty when the
    // outcome has no note.
    for (const JItem* outcome : outcomes) {
        buffer.addText(
            formatMessage(kMsgDetailRow, {},
                          {cell(outcome->getValue(kOutcomeCode)), cell(outcome->name()),
                           outcomeText(*outcome, ""), cell(levelOf(*outcome, student))}));
    }
}

// ---- student report ----

namespace {

// The ranks of the students on one task, taken before the next task ranks them again.
struct TaskRanks {
    // The count rankViewByTask returns, printed with each rank; it stays 0 for a task that is not
    // ranked.
    int ranked = 0;
    // Keyed by student address; a student missing from the map gets an empty rank cell.
    std::map<const JItem*, std::string> rank;
};

// The grade link of each tagged task: the task that grades it alone.
struct GradeLinks {
    // Keyed by the graded task; the value is the grading task whose result fills the grade column.
    std::map<const JItem*, const JItem*> grader;
};

}  // namespace

// The same title starts each new page when students are set apart by page.
void JMkStudentInstantReportParagraph::writeTitle(JParagraphBuffer& buffer) const {
    buffer.addText(formatMessage(kMsgReportTitle, {},
                                 {m_store.preferenceText(kPrefCourse, kPrefStrB),
                                  m_store.preferenceText(kPrefCourse, kPrefStrA)}));
}

// Uses only tagged outcomes, with no fall-back to all. The heading is written with the first row,
// so with no tagged outcomes nothing is printed. afterTasks adds a gap when a task table came
// first, and an outcome without a note is shown by its name.
void JMkStudentInstantReportParagraph::writeOutcomes(const JItem& student, bool afterTasks,
                                                     JParagraphBuffer& buffer) const {
    bool first = true;
    for (const JItem* outcome : taggedOnly(m_store.outcomes(), kOutcomeFlags, kOutcomeTagged)) {
        if (first) {
            if (afterTasks) buffer.addBlankLine();
            buffer.addText(message(kMsgReportOutcomeHeading));
            first = false;
        }
        buffer.addText(formatMessage(
            kMsgReportOutcomeRow, {},
            {outcomeText(*outcome, outcome->name()), cell(levelOf(*outcome, student))}));
    }
}

void JMkStudentInstantReportParagraph::writeBody(JParagraphBuffer& buffer) {
    writeTitle(buffer);
    m_store.computeStatistics();
    const std::vector<JItem*> students = chosenStudents();
    // Only tagged tasks get rows; with none, each student gets only a heading, outcomes, note and
    // comment.
    const std::vector<JItem*> tasks = taggedOnly(m_store.tasks(), kTaskFlags, kTaskTagged);

    // Which task grades each tagged task: a grading calculation with exactly one source. When
    // several grade the same task, the last in task order wins.
    GradeLinks links;
    // Every task is scanned, tagged or not, so an untagged grading task can still supply the grade
    // of a tagged one. A source ID that finds no task is ignored.
    for (const JItem* task : m_store.tasks()) {
        const std::string& args = task->getValue(kTaskCalculationArgs);
        if (!isGrading(calculationKind(args))) continue;
        const std::vector<int32_t> sources = calculationSourceIDs(args);
        if (sources.size() != 1) continue;
        if (const JItem* source = m_store.findTaskByCreateID(sources.front()))
            links.grader[source] = task;
    }

    // Per-task values worked out once and shared by every student's rows: the calculation kind,
    // whether the maximum text is a number, and the ranks.
    struct TaskFacts {
        JMkTaskItem* task;
        int kind;
        bool numericMaximum;
        TaskRanks ranks;
    };
    std::vector<TaskFacts> facts;
    for (JItem* item : tasks) {
        auto* task = static_cast<JMkTaskItem*>(item);
        TaskFacts f{task,
                    calculationKind(task->getValue(kTaskCalculationArgs)),
                    isNumberText(task->getValue(kTaskMaximum)),
                    {}};
        // All tasks are ranked here, before any student is written, and each student's rank field
        // is copied straight away so the next task's ranking cannot overwrite it. Rank tasks,
        // grading tasks and tasks with a non-numeric maximum are not ranked, and the alternate
        // report never ranks.
        if (!alternate() && f.numericMaximum && f.kind != kCalcRank && !isGrading(f.kind)) {
            f.ranks.ranked = rankViewByTask(m_store, *task, false);
            for (const JItem* s : students) f.ranks.rank[s] = s->getText(kStudentRank);
        }
        facts.push_back(std::move(f));
    }

    bool firstStudent = true;
    for (JItem* student : students) {
        // From the second student on, the separate-items option starts a new page and repeats the
        // title.
        if (option(kOptionSeparateItems) && !firstStudent) {
            buffer.addEndOfPage();
            writeTitle(buffer);
        }
        firstStudent = false;
        // A class key that finds no class gives an empty class name, and the teacher line below
        // then has empty names too.
        const JItem* klass = m_store.classes().findKey(student->getInt(kStudentClassKey));
        const std::string className = klass != nullptr ? klass->name() : "";
        // A student's block stays on one page when it fits; its continued part says whose it is.
        buffer.addBlockStart(
            formatMessage(kMsgStudentHeading, {},
                          {formatMessage(kMsgContinued, {}, {student->name()}), className}));
        buffer.addBlankLine();
        buffer.addText(formatMessage(kMsgStudentHeading, {}, {student->name(), className}));

        for (std::size_t i = 0; i < facts.size(); ++i) {
            const TaskFacts& f = facts[i];
            const JMkTaskItem& task = *f.task;
            // The table heading is written with the first task's row, so with no tasks there is no
            // heading.
            if (i == 0)
                buffer.addText(message(alternate() ? kMsgTaskHeadingAlt : kMsgStudentTableHeading));
            const std::string_view result = resultText(*student, task);
            JResultFlags flags;
            const double value = decodeResultText(result, flags);
            const std::string mark = cell(roundDecimals(result, taskDecimalPlaces(task)));
            const std::string maximum = cell(task.getValue(kTaskMaximum));
            const std::string name = cell(task.name());
            // A row gets percentage, mean, rank and grade only when the result is a number and the
            // task is an ordinary marked task. Otherwise a rank task shows its mark and maximum,
            // and any other task shows just the mark.
            const bool numeric = flags.testAll(JResultFlags::kNumber) && f.numericMaximum &&
                                 f.kind != kCalcRank && !isGrading(f.kind);
            if (!numeric) {
                if (f.kind == kCalcRank) {
                    buffer.addText(formatMessage(kMsgRankRow, {}, {name, mark, maximum}));
                } else {
                    buffer.addText(formatMessage(kMsgTextRow, {}, {name, mark}));
                }
                continue;
            }
            // A maximum of 0 or less gives no percentage rather than a division by zero.
            const double max = taskMaximum(*f.task);
            double percent = 0;
            // Needs the task's positive-maximum flag and a maximum above kResultTolerance. The
            // value is rounded to the nearest whole number and clamped to the int32 range before
            // the cast: 17 of 20 gives 85, and 1 of 3 gives 33.
            if (f.task->hasBits(kTaskFlags, kTaskMaximumPositive) && max > kResultTolerance) {
                percent =
                    std::clamp(std::nearbyint(value * 100.0 / max), -2147483647.0, 2147483647.0);
            }
            std::string grade;
            // The grade stays empty when no grading task is linked; otherwise it is the linked
            // task's result for this student, rounded to that task's decimal places.
            if (const auto link = links.grader.find(&task); link != links.grader.end()) {
                grade = cell(roundDecimals(resultText(*student, *link->second),
                                           taskDecimalPlaces(*link->second)));
            }
            // The alternate row has no mean or rank, and passes only the percentage as a number.
            if (alternate()) {
                buffer.addText(formatMessage(kMsgTaskRowAlt, {static_cast<int32_t>(percent)},
                                             {name, mark, maximum, grade}));
                continue;
            }
            // The mean is rounded to two decimals, and the ranked count is the same for every
            // student on this task.
            const auto rank = f.ranks.rank.find(student);
            buffer.addText(formatMessage(
                kMsgTaskRow, {static_cast<int32_t>(percent), f.ranks.ranked},
                {name, mark, maximum, cell(roundDecimals(task.getText(kTaskMean), 2)),
                 cell(rank != f.ranks.rank.end() ? rank->second : std::string()), grade}));
        }

        writeOutcomes(*student, !facts.empty(), buffer);

        // The note prints only with the detailed option. A non-empty comment always prints, gets
        // its own gap only when no note came before it, and is followed by the class teacher's
        // names.
        bool notePrinted = false;
        const std::string note = student->multiLineText(kStudentNote);
        if (option(kOptionDetailed) && !note.empty()) {
            buffer.addBlankLine();
            buffer.addText(message(kMsgStudentNote));
            writeNote(true, note, buffer);
            notePrinted = true;
        }
        const std::string comment = student->multiLineText(kStudentComment);
        if (!comment.empty()) {
            if (!notePrinted) buffer.addBlankLine();
            buffer.addText(message(kMsgReportComment));
            writeNote(true, comment, buffer);
            buffer.addText(
                formatMessage(kMsgTeacher, {},
                              {klass != nullptr ? klass->getValue(kClassTeacherGiven) : "",
                               klass != nullptr ? klass->getValue(kClassTeacherFamily) : ""}));
        }
    }
}

// ---- the makers behind the Print menu ----

namespace {

// Makes the buffer and moves its content into the report. When records were dropped, the count is
// shown on the hub's error line, and what fit is still returned.
ParagraphReport finish(JQotBuffer& store, int kind, JParagraphMaker& maker) {
    JParagraphBuffer buffer = maker.make();
    ParagraphReport report{kind, buffer.take(), buffer.dropped()};
    if (report.dropped > 0) store.hub().showError(formatMessage(kMsgReportCut, {report.dropped}));
    return report;
}

}  // namespace

// Recalculates first, so results, ranks and levels are current. All four note reports take the
// current class as subject, and an unknown kind gives an empty report of kind 0.
ParagraphReport makeNotesReport(JQotBuffer& store, const JRendererFlags& flags, int kind) {
    recalculateForReport(store);
    const JItem& subject = store.currentClass();
    switch (kind) {
        case kReportStudentNotes: {
            JMkStudentNotesParagraph maker(store, subject, flags);
            return finish(store, kind, maker);
        }
        case kReportTaskNotes: {
            JMkTaskNotesParagraph maker(store, subject, flags);
            return finish(store, kind, maker);
        }
        case kReportClassNotes: {
            JMkClassNotesParagraph maker(store, subject, flags);
            return finish(store, kind, maker);
        }
        case kReportComments: {
            JMkReportCommentsParagraph maker(store, subject, flags);
            return finish(store, kind, maker);
        }
        default:
            return {};
    }
}

ParagraphReport makeStudentReport(JQotBuffer& store, const JRendererFlags& flags) {
    recalculateForReport(store);
    // The alternate option picks the subclass whose alternate() is true; both are recorded as the
    // student report kind.
    if ((flags.get() & kOptionAlternate) != 0) {
        JMkStudentInstantReportAlternateParagraph maker(store, store.currentClass(), flags);
        return finish(store, kReportStudentReport, maker);
    }
    JMkStudentInstantReportParagraph maker(store, store.currentClass(), flags);
    return finish(store, kReportStudentReport, maker);
}

ParagraphReport makeOutcomeParagraphs(JQotBuffer& store, const JRendererFlags& flags) {
    recalculateForReport(store);
    // The detailed option picks the detail tables, which have code and name columns.
    if ((flags.get() & kOptionDetailed) != 0) {
        JMkStudentOutcomesDetailParagraph maker(store, store.currentClass(), flags);
        return finish(store, kReportOutcomes, maker);
    }
    JMkStudentOutcomesParagraph maker(store, store.currentClass(), flags);
    return finish(store, kReportOutcomes, maker);
}

// Every kind other than the student report and outcomes goes to makeNotesReport, which returns an
// empty report for kinds it does not know.
ParagraphReport makeParagraphReport(JQotBuffer& store, const JRendererFlags& flags, int kind) {
    switch (kind) {
        case kReportStudentReport:
            return makeStudentReport(store, flags);
        case kReportOutcomes:
            return makeOutcomeParagraphs(store, flags);
        default:
            return makeNotesReport(store, flags, kind);
    }
}

// The old pages are cleared, the preview released and its options reread before make runs, so the
// report is made with the preview's current flags.
void printContentReport(JQotBuffer& store, JQotPreview& preview, int kind, int documentKind,
                        ContentReportMaker make) {
    preview.pages().clear();
    preview.release();
    preview.readOptions(store);
    ParagraphReport report = make(store, preview.flags(), kind);
    preview.setLastReportKind(kind);
    // Only the graphs document kind picks the graph renderer factory; any other kind gets the
    // paragraph one. The lambda captures just this bool, so the factory can be made later from
    // flags the preview supplies.
    const bool graphs = documentKind == kDocumentGraphs;
    preview.keepContent(
        documentKind, std::move(report.content),
        [graphs](const JRendererFlags* flags) -> std::unique_ptr<JPaginateRendererFactory> {
            if (graphs) return std::make_unique<JGraphRendererFactory>(flags);
            return std::make_unique<JParagraphRendererFactory>(flags);
        });
    preview.show(store);
}

}  // namespace qo
