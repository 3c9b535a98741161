#pragma once

// The tables the File|Export commands write: the universal table of the markbook (the layout the
// importers read back), the outcome list and the report table whose columns a schema names.
// They are built from the store alone, so they can be made and checked without any file.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_table.h"

namespace qo {

class JItem;
class JMkTaskItem;
class JQotBuffer;

// ---- what is exported ----

// The tagged students when any is tagged, otherwise every student; in student-list order.
std::vector<JItem*> exportedStudents(const JQotBuffer& store);
// The tasks marked for export when any is marked, otherwise every task; in task-list order.
std::vector<JMkTaskItem*> exportedTasks(const JQotBuffer& store);
// The marked outcomes; with allWhenNone, every outcome when none is marked.
std::vector<JItem*> exportedOutcomes(const JQotBuffer& store, bool allWhenNone);

// ---- the tables ----

// Row 0 the header, row 1 the defaults row (course, year, file path, outcome and task maxima),
// then one row per exported student: class, teacher, names, gender, each exported outcome's
// percentage and then its level, each exported task's stored result, then note, comment,
// teacher names, year, course, preferred name, an empty flag and the student ID. Texts go in
// as the markbook holds them.
JStringTable buildUniversalTable(JQotBuffer& store);

// One row per exported outcome (all of them when none is marked), no header: year, course,
// outcome name, its position among the exported outcomes from 1, its note.
JStringTable buildOutcomeTable(const JQotBuffer& store);

// The table Copy puts on the clipboard while the Outcomes page is shown: a heading row, then a
// row per given student (in the order given) and exported outcome (all of them when none is
// marked): class, names, year, course, ID, the outcome's code and name, the student's outcome
// percentage to a whole number and its level (both empty when nothing counts), the outcome's note.
JStringTable buildOutcomeResultsTable(JQotBuffer& store, const std::vector<JItem*>& students);

// The field names of a report schema: its first line split at TAB (none for an empty text).
std::vector<std::string> schemaFields(std::string_view schemaText);

// The header row names each field; a field that names a task gets two more columns, the task's
// mean over the student's class and over all classes. Then one row per exported student. The
// means are taken class by class over the markbook's statistics; the view and its statistics
// are put back afterwards.
JStringTable buildReportTable(JQotBuffer& store, const std::vector<std::string>& fields);

}  // namespace qo
