/*
 * Builds the tables that exports write from the open markbook. The universal table has a header
 * row, a defaults row and one row per student with outcome percentages, levels, task results and
 * trailing detail columns. The outcome results table has one row per student per outcome, the
 * outcome table one row per outcome, and the report table takes its columns from the first line of
 * a schema text. Students, tasks and outcomes are the tagged ones, or all when none are tagged.
 * OutcomePercentages serves both outcome builders: it is built once, then setStudent is called
 * before percentage for each student. taskMeans temporarily changes the store's view and
 * statistics and puts them back.
 */
#include "exchange/export_tables.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/tokenizers.h"
#include "model/markbook_course.h"
#include "model/outcome_levels.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {

namespace {

// The tail of a universal row runs from kColNote to this count minus one, so it holds
// kUniversalFixedColumns - kColNote columns: 14 - 5 = 9.
constexpr int kUniversalFixedColumns = kMsgUniversalSID - kMsgUniversalClass + 1;  // 14

// The universal names by their column in the importers' layout.
std::string universalName(int column) {
    // The column is added to kMsgUniversalClass, so the universal names' message ids must be
    // consecutive and in the column order of UniversalColumn.
    return message(kMsgUniversalClass + column);
}

// Columns 0 to 4 open each row at these positions. From kColNote on, the value is an index into
// the tail, which is placed at firstTail + k - kColNote after the task columns.
enum UniversalColumn {
    kColClass = 0,
    kColTeacher = 1,
    kColFamily = 2,
    kColGiven = 3,
    kColGender = 4,
    kColNote = 5,
    // Columns 6-13 follow the task columns in the same order: Comment, Teacher Family,
    // Teacher Given, Year, Course, Preferred, Flag, SID.
    kColComment = 6,
};

// An outcome percentage with 0 decimals, as putReal makes it (six-decimal text rounded half
// up), without going through printf for each of the many cells of a large export.
std::string percentText(double value) {
    // Fixed notation with six decimals gives the same digits that roundDecimals then rounds to
    // whole numbers. For example, 66.6666667 becomes "66.666667" before rounding.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // If to_chars fails, the text comes from realToText, so a cell is still written.
    if (error != std::errc()) return roundDecimals(realToText(value), 0);
    std::string text(buffer, end);
    // A value just below zero prints with a minus sign. It is written as plain zero so the sign
    // does not reach the rounded text.
    if (text == "-0.000000") text = "0.000000";
    return roundDecimals(text, 0);
}

// Yields null when the student's class key finds no class. classText and teacherName both accept
// that null.
const JItem* classOf(const JQotBuffer& store, const JItem& student) {
    return store.classes().findKey(student.getInt(kStudentClassKey));
}

// Empty without a class. Otherwise the class teacher's given and family names are filled into the
// kMsgTeacherName format.
std::string teacherName(const JItem* klass) {
    if (klass == nullptr) return {};
    return formatMessage(
        kMsgTeacherName, {},
        {klass->getValue(kClassTeacherGiven), klass->getValue(kClassTeacherFamily)});
}

// The static empty string lets a reference be returned even when there is no class. The reference
// stays valid only as long as the class item does.
const std::string& classText(const JItem* klass, int field) {
    static const std::string kNone;
    return klass == nullptr ? kNone : klass->getValue(field);
}

// The outcome percentages of one student after another. Each outcome's linked tasks are found
// once, and each student's result on a linked task is decoded once however many outcomes share
// the task; the sums run in task-list order as outcomePercentage's do, so the values are the same.
class OutcomePercentages {
    // NaN marks a result that does not count, so a real 0% still counts in percentage.
    static constexpr double kNotCounted = std::numeric_limits<double>::quiet_NaN();

public:
    // For each outcome, this collects the indices of the result tasks whose link field for that
    // outcome carries kOutcomeLinkCounts. For example, if outcome A links tasks 0 and 2 and
    // outcome B links 2 and 3, m_linked is {0,2},{2,3} and m_used is {0,2,3}, so task 2 is decoded
    // once per student.
    OutcomePercentages(const std::vector<JItem*>& outcomes, const std::vector<JMkTaskItem*>& tasks)
        : m_tasks(tasks), m_linked(outcomes.size()), m_percent(tasks.size(), kNotCounted) {
        std::vector<bool> used(tasks.size(), false);
        for (std::size_t o = 0; o < outcomes.size(); ++o)
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                const int32_t key = tasks[i]->key();
                if (!isResultTaskKey(key)) continue;
                if (!outcomes[o]->hasBits(outcomeLinkField(key), kOutcomeLinkCounts)) continue;
                m_linked[o].push_back(i);
                used[i] = true;
            }
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (used[i]) m_used.push_back(i);
        // The maxima do not change during an export: look them up once, not per student.
        m_maximum.resize(tasks.size(), 0.0);
        // Only used tasks get a maximum. Every other entry stays 0.0 and is never read.
        for (std::size_t i : m_used) m_maximum[i] = taskMaximum(*tasks[i]);
    }

    // Decodes the student's results on the linked tasks.
    void setStudent(const JItem& student) {
        // Tasks outside m_used keep the NaN set in the constructor. A result counts only when it
        // is a number and its task maximum exceeds kResultTolerance. For example, 15 out of 20
        // gives 75.
        for (std::size_t i : m_used) {
            JResultFlags flags;
            const double value = resultValue(student, *m_tasks[i], flags);
            const double maximum = m_maximum[i];
            m_percent[i] = flags.isNumber() && maximum > kResultTolerance ? value * 100.0 / maximum
                                                                          : kNotCounted;
        }
    }

    // The mean percentage of the outcome at this position, -1 when nothing counted.
    double percentage(std::size_t outcome) const {
        // This is the unweighted mean of the counted linked tasks: percentages of 75 and 50 give
        // 62.5. Callers detect -1 by comparing against -kResultTolerance.
        double sum = 0.0;
        int counted = 0;
        for (std::size_t i : m_linked[outcome]) {
            const double percent = m_percent[i];
            if (std::isnan(percent)) continue;
            sum += percent;
            ++counted;
        }
        return counted == 0 ? -1.0 : sum / counted;
    }

private:
    // This holds a reference to the caller's vector, which must outlive the object. Both builders
    // pass a local vector that lives for the whole export loop.
    const std::vector<JMkTaskItem*>& m_tasks;
    std::vector<std::vector<std::size_t>> m_linked;
    std::vector<std::size_t> m_used;
    std::vector<double> m_percent;  // kNotCounted where the result does not count
    std::vector<double> m_maximum;
};

}  // namespace

// ---- selections ----

std::vector<JItem*> exportedStudents(const JQotBuffer& store) {
    // Tagged students if there are any, otherwise every student, in the store's student order.
    std::vector<JItem*> tagged;
    for (JItem* s : store.students())
        if (s->hasBits(kStudentFlags, kStudentTagged)) tagged.push_back(s);
    if (!tagged.empty()) return tagged;
    return std::vector<JItem*>(store.students().begin(), store.students().end());
}

// Tagged tasks if there are any, otherwise all task items.
std::vector<JMkTaskItem*> exportedTasks(const JQotBuffer& store) {
    std::vector<JMkTaskItem*> all = store.taskItems();
    std::vector<JMkTaskItem*> marked;
    for (JMkTaskItem* t : all)
        if (t->hasBits(kTaskFlags, kTaskTagged)) marked.push_back(t);
    return marked.empty() ? all : marked;
}

// When allWhenNone is false and nothing is tagged, the result is empty, and the universal table
// then has no outcome or level columns.
std::vector<JItem*> exportedOutcomes(const JQotBuffer& store, bool allWhenNone) {
    std::vector<JItem*> marked;
    for (JItem* o : store.outcomes())
        if (o->hasBits(kOutcomeFlags, kOutcomeTagged)) marked.push_back(o);
    if (marked.empty() && allWhenNone)
        return std::vector<JItem*>(store.outcomes().begin(), store.outcomes().end());
    return marked;
}

// ---- the universal table ----

JStringTable buildUniversalTable(JQotBuffer& store) {
    const std::vector<JItem*> students = exportedStudents(store);
    const std::vector<JMkTaskItem*> tasks = exportedTasks(store);
    // Only tagged outcomes become columns here. The percentages are still computed over allTasks,
    // so untagged linked tasks count too.
    const std::vector<JItem*> outcomes = exportedOutcomes(store, false);
    const std::vector<JMkTaskItem*> allTasks = store.taskItems();
    const std::string course = markbookCourse(store);
    const std::string year = markbookYear(store);
    const std::string levelNames = store.preferenceText(kPrefDescriptors, kPrefStrA);
    const std::string markbookCutoffs = store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);

    // The column layout is fixed before any cell is put. For example, with 2 outcomes and 3 tasks:
    // outcomes go in 5-6, levels in 7-8, tasks in 9-11 and the tail in 12-20.
    const int outcomeCount = static_cast<int>(outcomes.size());
    const int firstOutcome = kColGender + 1;
    const int firstLevel = firstOutcome + outcomeCount;
    const int firstTask = firstLevel + outcomeCount;
    const int firstTail = firstTask + static_cast<int>(tasks.size());

    JStringTable table;
    // Reserves room for every cell: all columns, including the 9 tail columns, times the student
    // rows plus the header and defaults rows.
    table.reserve(static_cast<std::size_t>(firstTail + kUniversalFixedColumns - kColNote) *
                  (students.size() + 2));
    // Header and defaults row, cells put in key order (the table appends without searching).
    for (int k = 0; k < firstOutcome; ++k) table.put(0, k, universalName(k));
    for (int i = 0; i < outcomeCount; ++i) table.put(0, firstOutcome + i, outcomes[i]->name());
    for (int i = 0; i < outcomeCount; ++i)
        table.put(0, firstLevel + i, formatMessage(kMsgLevelHeader, {}, {outcomes[i]->name()}));
    for (std::size_t i = 0; i < tasks.size(); ++i)
        table.put(0, firstTask + static_cast<int>(i), tasks[i]->name());
    for (int k = kColNote; k < kUniversalFixedColumns; ++k)
        table.put(0, firstTail + k - kColNote, universalName(k));

    // The defaults row puts its mark in column 0, then course, year and file name in columns 1 to
    // 3, 100 as every outcome's maximum and each task's maximum under its column.
    table.put(1, 0, message(kMsgDefaultsRowMark));
    table.put(1, 1, course);
    table.put(1, 2, year);
    table.put(1, 3, store.fileName());
    for (int i = 0; i < outcomeCount; ++i) table.put(1, firstOutcome + i, "100");
    for (std::size_t i = 0; i < tasks.size(); ++i)
        table.put(1, firstTask + static_cast<int>(i), tasks[i]->getValue(kTaskMaximum));

    OutcomePercentages outcomePercent(outcomes, allTasks);
    int row = 2;
    for (const JItem* s : students) {
        const JItem* klass = classOf(store, *s);
        table.put(row, kColClass, classText(klass, kClassName));
        table.put(row, kColTeacher, teacherName(klass));
        table.put(row, kColFamily, s->getValue(kStudentFamily));
        table.put(row, kColGiven, s->getValue(kStudentGiven));
        table.put(row, kColGender,
                  message(s->hasBits(kStudentFlags, kStudentMale) ? kMsgMale : kMsgFemale));
        std::vector<double> percents;
        percents.reserve(outcomes.size());
        outcomePercent.setStudent(*s);
        for (int i = 0; i < outcomeCount; ++i) {
            const double percent = outcomePercent.percentage(static_cast<std::size_t>(i));
            percents.push_back(percent);
            // An outcome with nothing counted gets no cell at all, and its level cell below is
            // skipped for the same reason.
            if (percent > -kResultTolerance) table.put(row, firstOutcome + i, percentText(percent));
        }
        for (int i = 0; i < outcomeCount; ++i) {
            if (percents[i] <= -kResultTolerance) continue;
            // Each outcome's cutoffs are picked by OutcomeLevelCache::cutoffsFor from the outcome
            // and the markbook's cutoff text. The level name comes from the percentage kept in
            // percents.
            const std::string_view cutoffs =
                OutcomeLevelCache::cutoffsFor(*outcomes[i], markbookCutoffs);
            table.put(row, firstLevel + i,
                      store.levelCache().levelName(percents[i], levelNames, cutoffs));
        }
        for (std::size_t i = 0; i < tasks.size(); ++i)
            table.put(row, firstTask + static_cast<int>(i), std::string(resultText(*s, *tasks[i])));
        // The tail is written in UniversalColumn order, Note through SID, starting at firstTail.
        int k = firstTail;
        table.put(row, k++, s->multiLineText(kStudentNote));
        table.put(row, k++, s->multiLineText(kStudentComment));
        table.put(row, k++, classText(klass, kClassTeacherFamily));
        table.put(row, k++, classText(klass, kClassTeacherGiven));
        table.put(row, k++, year);
        table.put(row, k++, course);
        table.put(row, k++, s->getValue(kStudentPreferred));
        table.put(row, k++, std::string());  // Flag: every exported row is taken on import
        table.put(row, k, s->getValue(kStudentID));
        ++row;
    }
    return table;
}

// ---- the outcome results table ----

JStringTable buildOutcomeResultsTable(JQotBuffer& store, const std::vector<JItem*>& students) {
    // "Class", "Family", "Given", "Year", "Course", "SID", "Code", "Outcome Heading", "Percent",
    // "Level", "Outcome"
    static constexpr int kHeader[] = {kMsgUniversalClass,
                                      kMsgFamily,
                                      kMsgGiven,
                                      kMsgYearHeading,
                                      kMsgCourseHeading,
                                      kMsgUniversalSID,
                                      kMsgCode,
                                      kMsgOutcomeNameHeading,
                                      kMsgPercentHeading,
                                      kMsgLevel,
                                      kMsgOutcomeNoteHeading};
    JStringTable table;
    int column = 0;
    // The header follows kHeader's order, and the row cells below use the same column numbers 0 to
    // 10.
    for (int number : kHeader) table.put(0, column++, message(number));

    // Unlike the universal table, this takes every outcome when none is tagged, so each student
    // yields one row per outcome.
    const std::vector<JItem*> outcomes = exportedOutcomes(store, true);
    const std::string year = markbookYear(store);
    const std::string course = markbookCourse(store);
    const std::string levelNames = store.preferenceText(kPrefDescriptors, kPrefStrA);
    const std::string markbookCutoffs = store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);
    const std::vector<JMkTaskItem*> tasks = store.taskItems();
    OutcomePercentages outcomePercent(outcomes, tasks);
    int row = 1;
    for (const JItem* s : students) {
        const JItem* klass = classOf(store, *s);
        outcomePercent.setStudent(*s);
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const JItem& o = *outcomes[i];
            const double percent = outcomePercent.percentage(i);
            // Uncounted outcomes still get a row, with empty Percent and Level cells put
            // explicitly.
            const bool counted = percent > -kResultTolerance;
            table.put(row, 0, classText(klass, kClassName));
            table.put(row, 1, s->getValue(kStudentFamily));
            table.put(row, 2, s->getValue(kStudentGiven));
            table.put(row, 3, year);
            table.put(row, 4, course);
            table.put(row, 5, s->getValue(kStudentID));
            table.put(row, 6, o.getValue(kOutcomeCode));
            table.put(row, 7, o.name());
            if (counted) {
                // The percentage text here comes from realToText rounded to 0 decimals, not from
                // percentText.
                table.put(row, 8, roundDecimals(realToText(percent), 0));
                table.put(
                    row, 9,
                    store.levelCache().levelName(
                        percent, levelNames, OutcomeLevelCache::cutoffsFor(o, markbookCutoffs)));
            } else {
                table.put(row, 8, std::string());
                table.put(row, 9, std::string());
            }
            table.put(row, 10, o.getValue(kOutcomeNote));
            ++row;
        }
    }
    return table;
}

// ---- the outcome table ----

JStringTable buildOutcomeTable(const JQotBuffer& store) {
    const std::string course = markbookCourse(store);
    const std::string year = markbookYear(store);
    JStringTable table;
    // There is no header row. Column 3 holds the 1-based position among the exported outcomes, so
    // the third outcome gets 3.
    int row = 0;
    for (const JItem* o : exportedOutcomes(store, true)) {
        table.put(row, 0, year);
        table.put(row, 1, course);
        table.put(row, 2, o->name());
        table.putInt(row, 3, row + 1);
        table.put(row, 4, o->multiLineText(kOutcomeNote));
        ++row;
    }
    return table;
}

// ---- the report table ----

std::vector<std::string> schemaFields(std::string_view schemaText) {
    // Only the text up to the first CR or LF is read. Without a line end, find_first_of gives npos
    // and substr takes the whole text.
    const std::size_t lineEnd = schemaText.find_first_of("\r\n");
    std::string line(schemaText.substr(0, lineEnd));
    std::vector<std::string> fields;
    // An empty first line yields no fields at all.
    if (line.empty()) return fields;
    JQOStringTokenizer tokens(std::move(line));
    while (auto field = tokens.nextToken()) fields.push_back(std::move(*field));
    return fields;
}

namespace {

enum class ReportField {
    Given,
    Family,
    SID,
    Class,
    Teacher,
    Course,
    Year,
    Note,
    Comment,
    Task,
    None
};

// Keywords come first, so a task that happens to be named like one does not shift the columns
// of the rows against the header.
ReportField reportFieldOf(std::string_view name, const JQotBuffer& store, JItem*& task) {
    // The task is cleared first so that every keyword result leaves it null. The keyword check
    // ignores case, and "subject" maps to Course as well. An empty name is not looked up and gives
    // None.
    task = nullptr;
    static const std::pair<const char*, ReportField> kKeywords[] = {
        {"given", ReportField::Given},     {"family", ReportField::Family},
        {"sid", ReportField::SID},         {"class", ReportField::Class},
        {"teacher", ReportField::Teacher}, {"course", ReportField::Course},
        {"subject", ReportField::Course},  {"year", ReportField::Year},
        {"note", ReportField::Note},       {"comment", ReportField::Comment},
    };
    for (const auto& [word, field] : kKeywords)
        if (equalsIgnoreCase(name, word)) return field;
    if (!name.empty()) task = store.tasks().findName(name);
    return task != nullptr ? ReportField::Task : ReportField::None;
}

std::string meanKey(int32_t classKey, int32_t taskKey) {
    // The same key is built when storing and when looking up means. Class key -1 stands for all
    // classes together.
    return formatMessage(kMsgMeanKey, {classKey, taskKey});
}

// The mean of each task for every class and for all classes together, keyed "class:task" with
// -1 for all classes. The view and the statistics over it are put back afterwards.
std::map<std::string, std::string> taskMeans(JQotBuffer& store,
                                             const std::vector<const JItem*>& tasks) {
    std::map<std::string, std::string> means;
    if (tasks.empty()) return means;
    // The view's items are copied out because showClass replaces the view.
    const std::vector<JItem*> saved(store.view().begin(), store.view().end());
    auto remember = [&](int32_t classKey) {
        // Each task's kTaskMean is overwritten by every computeStatistics call, so it must be read
        // right after each one.
        store.computeStatistics(true);
        for (const JItem* t : tasks) means[meanKey(classKey, t->key())] = t->getValue(kTaskMean);
    };
    for (const JItem* klass : store.classes()) {
        store.showClass(klass);
        remember(klass->key());
    }
    store.showClass(nullptr);
    remember(-1);
    // The original view is rebuilt item by item and its statistics recomputed. Otherwise task
    // means would be left over from the all-classes pass.
    store.view().setCount(0);
    for (JItem* s : saved) store.view().push(s);
    store.computeStatistics(true);
    return means;
}

}  // namespace

JStringTable buildReportTable(JQotBuffer& store, const std::vector<std::string>& fields) {
    // Each schema field becomes one Column. A task column also covers its class mean and group
    // mean cells.
    struct Column {
        ReportField kind;
        const JItem* task;
    };
    std::vector<Column> columns;
    std::vector<const JItem*> tasks;
    JStringTable table;
    int k = 0;
    for (const std::string& name : fields) {
        JItem* task = nullptr;
        const ReportField kind = reportFieldOf(name, store, task);
        columns.push_back({kind, task});
        table.put(0, k++, name);
        // A task field takes three header cells: its name, then the class mean and group mean
        // headers. Every other field takes one, including unknown names.
        if (kind == ReportField::Task) {
            table.put(0, k++, formatMessage(kMsgClassMeanHeader, {}, {name}));
            table.put(0, k++, formatMessage(kMsgGroupMeanHeader, {}, {name}));
            tasks.push_back(task);
        }
    }
    // The means are computed before any row is written, because taskMeans changes the view and
    // statistics while it runs.
    const std::map<std::string, std::string> means = taskMeans(store, tasks);
    auto meanOf = [&means](int32_t classKey, const JItem& task) -> std::string {
        auto it = means.find(meanKey(classKey, task.key()));
        return it != means.end() ? it->second : std::string();
    };

    const std::string course = markbookCourse(store);
    const std::string year = markbookYear(store);
    int row = 1;
    for (const JItem* s : exportedStudents(store)) {
        const JItem* klass = classOf(store, *s);
        k = 0;
        for (const Column& c : columns) {
            switch (c.kind) {
                case ReportField::Given:
                    table.put(row, k, s->getValue(kStudentGiven));
                    break;
                case ReportField::Family:
                    table.put(row, k, s->getValue(kStudentFamily));
                    break;
                case ReportField::SID:
                    table.put(row, k, s->getValue(kStudentID));
                    break;
                case ReportField::Class:
                    table.put(row, k, classText(klass, kClassName));
                    break;
                case ReportField::Teacher:
                    table.put(row, k, teacherName(klass));
                    break;
                case ReportField::Course: {
                    // The class's own course when it has one, else the markbook's.
                    const std::string& own = classText(klass, kClassCourse);
                    table.put(row, k, trim(own).empty() ? course : own);
                    break;
                }
                case ReportField::Year:
                    table.put(row, k, year);
                    break;
                case ReportField::Note:
                    table.put(row, k, s->multiLineText(kStudentNote));
                    break;
                case ReportField::Comment:
                    table.put(row, k, s->multiLineText(kStudentComment));
                    break;
                case ReportField::Task:
                    table.put(row, k, std::string(resultText(*s, *c.task)));
                    // The class mean is written only when the student has a class. The group mean
                    // uses the all-classes key -1.
                    if (klass != nullptr) table.put(row, k + 1, meanOf(klass->key(), *c.task));
                    table.put(row, k + 2, meanOf(-1, *c.task));
                    // Together with the ++k below, this moves three columns, matching the three
                    // header cells. For example, with fields Given and a task Test1, the given
                    // name goes in 0, the result in 1, the class mean in 2 and the group mean in
                    // 3.
                    k += 2;
                    break;
                // The cell stays empty but k still advances, so unknown fields keep the rows
                // aligned with the header.
                case ReportField::None:
                    break;
            }
            ++k;
        }
        ++row;
    }
    return table;
}

}  // namespace qo
