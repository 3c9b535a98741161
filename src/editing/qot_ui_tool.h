#pragma once

// The command tool behind the marks grid and most Edit, Action and Tools commands: decimal
// places, alignment, column widths, fill down, locks, sex, notes, tags, deleting, moving and
// undeleting, new items, undo, and copy and paste through the universal table. Each command
// that records for undo brackets its records in one group; the checks of the command gate
// (a current task, the administrator, the word DELETE) are made before the tool is called.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/cell_model.h"
#include "editing/outcome_grid.h"
#include "spelling/spell_checker.h"

namespace qo {

class DialogPort;
class JClipboard;
class JItem;
class JItemList;
class JQotBuffer;
class JStringTable;

// The importer's side of a paste. The universal-table importer implements it; without one a
// paste can only place its cells as a block.
class PasteImporter {
public:
    virtual ~PasteImporter() = default;
    // Answer whether anything of the table was applied.
    virtual bool applyTable(JStringTable& table, bool keepClasses, bool noNewTasks,
                            bool noNewStudents) = 0;
    virtual bool pasteNames(JStringTable& table) = 0;
};

enum class NoteOf { Student, Task, Class, Outcome };
// The item Edit > Delete takes from the current cell.
enum class CellItem { None, Student, Task, Class };
enum class PasteResult { Nothing, Applied, Block };
enum class StatisticsTable { View, Grades, Results };

class JQotUITool {
public:
    // Makes the store's refresh recalculate. The dialogs and the clipboard stay the caller's.
    // Pastes go through the markbook's own table importer until setImporter replaces it.
    JQotUITool(JQotBuffer& store, DialogPort& dialogs, JClipboard& clipboard);
    ~JQotUITool();
    JQotUITool(const JQotUITool&) = delete;
    JQotUITool& operator=(const JQotUITool&) = delete;

    JQotBuffer& store() const { return m_store; }
    JQotCellModel& cells() { return m_cells; }
    JQotOutcomeGridUI& outcomes() { return m_outcomes; }
    // Null leaves only the block paste.
    void setImporter(PasteImporter* importer) { m_importer = importer; }

    // ---- the current task ----
    void setDecimalPlaces(int places);        // 0..4
    void setAlignment(int32_t alignmentBit);  // kTaskAlignLeft, kTaskAlignCentre, kTaskAlignRight
    // Every task column's width, by grid column, into its Reserved D.
    void saveColumnWidths(const std::vector<int>& widthsByColumn);
    void fillDown();
    void lockResults();
    void copyMaximumIntoWorkFile();
    // The statistics table of the current task in the string-grid dialog (read-only, with Copy).
    void showStatistics(StatisticsTable kind);
    // Estimates the current task's missing results from the tags, in one undo group; answers
    // the number stored.
    int estimateResults();

    // ---- students ----
    void setSex(bool male);
    // The memo dialog for the current item's note; answers whether a note was stored.
    bool editNote(NoteOf kind);
    // Edit > Note > Report comment: the current student's comment in the report comment
    // editor with the statement bank, or in the Spell Box when no bank is found.
    bool editComment();
    // The checker the editors offer (not owned) and the program's folder, one of the places the
    // statement bank is looked for. Until it is set the tool's own checker, without a
    // dictionary, is offered.
    void setSpelling(JSpellChecker& checker, std::string programFolder);
    JSpellChecker& spellChecker() { return *m_checker; }

    // ---- tags ----
    void reverseStudentTag();
    void tagAllStudents(bool tagged);  // the shown students
    void reverseTaskTag();
    void tagAllTasks(bool tagged);
    void reverseClassTag();
    void tagAllClasses(bool tagged);
    void reverseOutcomeTag();
    void tagAllOutcomes(bool tagged);
    void clearAllTags();

    // ---- structure ----
    void deleteTaggedStudents();
    void deleteTaggedTasks();
    void deleteTaggedCalculations();
    void moveStudents();
    void moveTasks();
    void moveClasses();
    void moveOutcomes();
    void undeleteStudents();
    JItem* newStudent();
    JItem* newTask();
    JItem* newClass();
    JItem* newOutcome();
    void undo();
    // A task header cell (rows 1 and 2) stands for its task, the class cells of row 2 (and
    // the teacher cells of row 1) for the current class, any student row for its student.
    static CellItem itemAtCell(int row, int column);
    // Deletes the current item of the kind, in one undo group; refusals are the store's.
    // Answers whether it was deleted.
    bool deleteCurrent(CellItem kind);

    // ---- the clipboard ----
    void copy();
    void copyResults();
    void copyReportComments();
    // The outcome results table (Copy while the Outcomes page is shown).
    void copyOutcomes();
    // Paste, or with overExisting "Paste over existing students".
    PasteResult paste(bool overExisting = false);
    // The block paste at the current cell, every changed item recorded for undo in one group.
    void pasteBlock(const JStringTable& table);

private:
    bool needsCurrentTask() const;
    // A note or comment edited in a dialog goes into its field as one undo group.
    void storeText(JItem& item, int field, const std::string& text, uint32_t redraw);
    void refresh();
    void repaint();
    void orderItems(JItemList& list, int sequenceField, int captionNumber, int labelNumber);
    std::vector<JItem*> taggedShownStudents() const;

    JQotBuffer& m_store;
    DialogPort& m_dialogs;
    JClipboard& m_clipboard;
    JQotCellModel m_cells;
    JQotOutcomeGridUI m_outcomes;
    std::unique_ptr<PasteImporter> m_ownImporter;
    PasteImporter* m_importer = nullptr;
    JSpellChecker m_ownChecker;
    JSpellChecker* m_checker = &m_ownChecker;
    std::string m_programFolder;
};

// ---- the tables the clipboard carries (built without the clipboard, for tests) ----

// The universal table with every result rounded to its task's decimal places.
JStringTable roundedUniversalTable(JQotBuffer& store);
// The table reduced to the columns whose header (row 0) is one of the names, in table order.
JStringTable keepNamedColumns(const JStringTable& table, const std::vector<std::string>& names);
// Whether the first line of a clipboard text is the outcome results table's header.
bool isOutcomeResultsHeader(const std::string& clipboardText);
// A copied QO-Tally table made a universal table: the two first cells of the two first rows
// become the universal header and defaults marks, and a last "Decimal" row goes.
void convertQOTallyTable(JStringTable& table);

}  // namespace qo
