#pragma once

// Applying a universal table to markbooks, and the import commands built on it: File|Import|
// Import (into the open markbook, or one new markbook per course), File|Import|Update (every
// markbook of a folder whose course the table carries) and the update of the open markbook
// alone. Every choice put to the user goes through the dialog ports, so the command line can
// answer them.

#include <string>
#include <vector>

#include "foundation/string_table.h"

namespace qo {

class DialogPort;
class FileWaits;
class JQotBuffer;
class MarkbookFiles;

// Options of importFile.
inline constexpr int kImportNoDialogs = 0x10;  // every course (and student) is taken
inline constexpr int kImportOverwrite = 0x20;  // with 0x10: an existing markbook is replaced
inline constexpr int kImportAtStartup = 0x40;

// What applying left out at the markbook's limits.
struct ApplyLimits {
    int students = 0;
    int tasks = 0;
    int classes = 0;
    bool any() const { return students + tasks + classes > 0; }
};

// Applies the table's data rows (those not marked "skip") to the markbook: classes, students
// and tasks are found by name or created, details and results written. A row finds its student
// by ID (IDs of digits compare as numbers) or by names, in its own class before any other; a
// row that could only be matched by its order among namesakes changes none of them, and they
// are named in a message box. keepClasses keeps every
// student in its class (and takes only existing students); noNewTasks and noNewStudents create
// none. A field whose column the table lacks is left as it is. Answers whether anything was
// applied; what the limits left out is reported on the error line.
bool applyTable(JQotBuffer& store, const JStringTable& table, bool keepClasses, bool noNewTasks,
                bool noNewStudents, ApplyLimits* limits = nullptr);

// applyTable with every flag off, then the students the table did not touch move to the deleted
// students, provided it touched at least one and not all; a message box says how many and who.
// Namesakes the rows do not tell apart (applyTable leaves them as they are and names them)
// count as listed.
bool applyTableAndPrune(JQotBuffer& store, const JStringTable& table);

// A pasted list of names without a usable header, into the shown class: one column ‹Family
// Given›, or family and given names in the first two. Names with digits are left out, and
// students the class has are left alone. Answers whether any student was added.
bool pasteNames(JQotBuffer& store, const JStringTable& table);

// The file of the markbook made for a course: ‹<Year> <Course>.mk› in the folder, or with short
// names the first eight letters and digits of year and course run together. Characters that
// cannot stand in a file name become "_"; the alternative adds " 2" before the extension.
std::string courseMarkbookPath(const std::string& folder, const std::string& year,
                               const std::string& course, bool longNames, bool alternative);

class JTableImports {
public:
    // store is the open markbook (files opens and saves it); questions and choices go to the
    // dialogs; waits are those of the markbooks opened for an update.
    JTableImports(JQotBuffer& store, MarkbookFiles& files, DialogPort& dialogs, FileWaits& waits);

    // File|Import|Import. Markbooks made per course go into the folder (empty: the table
    // file's folder). Answers whether anything was imported.
    bool importFile(const std::string& path, int options, const std::string& folder = {});
    // File|Import|Update: the markbooks of the folder whose course the table carries.
    bool updateFolder(const std::string& path, const std::string& folder);
    // The same for the open markbook alone, with its own year and course; false (with the
    // reason shown) when the table has no rows of that course.
    bool updateMarkbook(const std::string& path);

    // The markbooks the last command wrote.
    const std::vector<std::string>& writtenPaths() const { return m_written; }

private:
    struct Read;
    bool readTable(const std::string& path, JStringTable& table, Read& read);
    bool createCourseMarkbooks(JStringTable& table, int options, const std::string& folder);

    JQotBuffer& m_store;
    MarkbookFiles& m_files;
    DialogPort& m_dialogs;
    FileWaits& m_waits;
    std::vector<std::string> m_written;
};

}  // namespace qo
