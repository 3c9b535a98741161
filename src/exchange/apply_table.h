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

// Catalogue numbers of applying and importing.
inline constexpr int kMsgImportCommand = 16200;      // "File|Import|Import"
inline constexpr int kMsgUpdateCommand = 16201;      // "File|Import|Update"
inline constexpr int kMsgReadingFiles = 16529;       // " Please wait while reading file(s)..."
inline constexpr int kMsgPreparingMarkbook = 16530;  // " Please wait while preparing markbook..."
inline constexpr int kMsgMaking = 16531;             // " Making $..."
inline constexpr int kMsgUpdating = 16533;           // " Updating $..."
inline constexpr int kMsgOpenToSetFolder = 16534;
inline constexpr int kMsgUpdatedCount = 16545;  // " Updated # markbooks in the $ folder."
inline constexpr int kMsgNoClassesInData = 16549;
inline constexpr int kMsgCreateMarkbooksTitle = 16648;  // "Import Create Markbooks"
inline constexpr int kMsgCreateMarkbooksLabel = 16649;
inline constexpr int kMsgImportNamesTitle = 16655;  // "Import Student Names"
inline constexpr int kMsgImportNamesLabel = 16656;
inline constexpr int kMsgUpdateFolderQuestion = 16678;
inline constexpr int kMsgLimitsLeftOut = 18910;    // " The markbook limits were reached: ..."
inline constexpr int kMsgMarkbookKept = 18911;     // " A markbook named $ exists and was kept."
inline constexpr int kMsgNotImportable = 18912;    // " The file $ is not a layout ..."
inline constexpr int kMsgCourseNotInData = 18913;  // " The import data has no students ..."
inline constexpr int kMsgNoCoursesInData = 18914;
inline constexpr int kMsgNothingImported = 18915;        // " Nothing could be imported from $."
inline constexpr int kMsgCourseWithoutStudents = 20300;  // " The import data has no ..."
inline constexpr int kMsgOneCharacterReplaced = 23433;   // " # character of the import ..."
inline constexpr int kMsgCharactersReplaced = 20302;     // " # characters of the import ..."
inline constexpr int kMsgTooLargeToImport = 20301;       // " The file $ is too large ..."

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
// and tasks are found by name or created, details and results written. keepClasses keeps every
// student in its class (and takes only existing students); noNewTasks and noNewStudents create
// none. A field whose column the table lacks is left as it is. Answers whether anything was
// applied; what the limits left out is reported on the error line.
bool applyTable(JQotBuffer& store, const JStringTable& table, bool keepClasses, bool noNewTasks,
                bool noNewStudents, ApplyLimits* limits = nullptr);

// applyTable with every flag off, then the students the table did not touch move to the deleted
// students, provided it touched at least one and not all.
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
