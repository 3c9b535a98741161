#pragma once

// Editing a task's calculation: the Edit Calculation dialog TdialQOTCalculation and its options
// dialogs, as objects that hold the dialog's state and make its checks without a window. A
// front end shows them and carries what the user does into them (the GUI with widgets, the
// command line from its options, tests directly); every decision is taken here.
//
// Each options dialog keeps its values for the life of the Edit Calculation dialog. Its entries
// are what the user is editing: open() puts the kept values into the entries, ok() checks the
// entries in order and, when they pass, keeps them; a refusal leaves its message on the status
// and names the entry to make current. Cancel is simply not calling ok().

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "popups/popups.h"

namespace qo {

class JCalcTokenBuilder;
class JDelphiStatus;
class JItem;
class JMkTaskItem;
class JQotBuffer;

// Numbers as the options dialogs show them: in the grids a value whose fractional part is below
// 0.0001 without decimals and any other with two; in the edits always two.
std::string gridNumberText(double value);
std::string editNumberText(double value);

// Where Enter in an options grid goes from (row, column): the next row's cell in the same
// column, or OK (toOk) when the next row has no grade and the key was pressed in the value
// column. firstRow is the first data row, lastRow the last.
struct GridEnter {
    int row = 0;
    int column = 0;
    bool toOk = false;
};
GridEnter gridEnter(int row, int column, int firstRow, int lastRow, bool nextRowHasGrade);

// Two lists of items with Include (available to chosen) and Remove (chosen back to available).
// The available list stays sorted by name; the chosen list is in the order of inclusion, or
// sorted too when asked.
class ItemTransfer {
public:
    explicit ItemTransfer(bool chosenSorted = false) : m_chosenSorted(chosenSorted) {}
    void set(std::vector<JItem*> chosen, std::vector<JItem*> available);
    const std::vector<JItem*>& chosen() const { return m_chosen; }
    const std::vector<JItem*>& available() const { return m_available; }
    // Moves the rows given (indices into the source list) in the source's order. With none the
    // message goes to the status and -1 is answered; otherwise the row to select in the source
    // list: where the last moved item was, or the last row when that is past the end (-1 when
    // the list is empty).
    int include(const std::vector<int>& rows, JDelphiStatus& status, int message);
    int remove(const std::vector<int>& rows, JDelphiStatus& status, int message);
    void removeAll();

private:
    static int move(std::vector<JItem*>& from, std::vector<JItem*>& to, std::vector<int> rows,
                    bool sortTarget);
    bool m_chosenSorted;
    std::vector<JItem*> m_chosen;
    std::vector<JItem*> m_available;
};

// ---------------------------------------------------------------------------------------------
// The options dialogs

// What they share: a caption, OK with its checks, and the entry a refusal makes current.
class TdialQOTCalcOptions : public TdialQOBox {
public:
    explicit TdialQOTCalcOptions(int captionNumber);
    // The kept values into the entries, before showing.
    virtual void open() = 0;
    // Checks the entries; when they pass they are kept and true is answered.
    virtual bool ok(JDelphiStatus& status) = 0;
    // After a refusal: the grid row and column, or the edit (a row of -1), to make current.
    int errorRow() const { return m_errorRow; }
    int errorColumn() const { return m_errorColumn; }

protected:
    bool refuse(JDelphiStatus& status, int message, int row, int column,
                const std::vector<int32_t>& ints = {});
    bool pass();
    int m_errorRow = -1;
    int m_errorColumn = -1;
};

// "Calculation Classes": the classes the calculation applies to and the others, both sorted.
class TdialQOTCalcClass : public TdialQOTCalcOptions {
public:
    TdialQOTCalcClass();
    void setClasses(std::vector<JItem*> applied, std::vector<JItem*> others);
    // The kept classes the calculation applies to, sorted by name.
    const std::vector<JItem*>& applied() const { return m_kept.chosen(); }
    ItemTransfer& entries() { return m_entries; }
    void open() override { m_entries = m_kept; }
    bool ok(JDelphiStatus& status) override;

private:
    ItemTransfer m_kept{true};
    ItemTransfer m_entries{true};
};

// "Combine": use rounded results.
class TdialQOTCalcCombine : public TdialQOTCalcOptions {
public:
    TdialQOTCalcCombine();
    bool rounded = false;
    bool roundedEntry = false;
    void open() override { roundedEntry = rounded; }
    bool ok(JDelphiStatus& status) override;
};

// "Rank": rank classes separately, reverse rank.
class TdialQOTCalcRank : public TdialQOTCalcOptions {
public:
    TdialQOTCalcRank();
    bool separately = false;
    bool reverse = false;
    bool separatelyEntry = false;
    bool reverseEntry = false;
    void open() override;
    bool ok(JDelphiStatus& status) override;
};

// "Standardise": mean, S.D., the second pair (used only while "separately" is checked).
class TdialQOTCalcStandardise : public TdialQOTCalcOptions {
public:
    enum Edit { kMean, kSD, kMean2, kSD2, kEditCount };
    TdialQOTCalcStandardise();
    double values[kEditCount] = {};
    bool separately = false;
    std::string entries[kEditCount];
    bool separatelyEntry = false;
    void open() override;
    // The mean and S.D. within 1 .. 1,000,000, the second pair too while separately is
    // checked; a refusal names the edit (errorColumn, errorRow -1).
    bool ok(JDelphiStatus& status) override;
};

// "Range": lowest and highest.
class TdialQOTCalcRange : public TdialQOTCalcOptions {
public:
    TdialQOTCalcRange();
    double lowest = 0;
    double highest = 0;
    std::string lowestEntry;
    std::string highestEntry;
    void open() override;
    bool ok(JDelphiStatus& status) override;
};

// "Weights": one weight per task of the calculation, the target mean and S.D., linear.
class TdialQOTCalcWeight : public TdialQOTCalcOptions {
public:
    TdialQOTCalcWeight();
    struct Row {
        JItem* task = nullptr;
        double weight = 1;
    };
    std::vector<Row> rows;  // kept; empty until filled from the tasks or a definition
    double mean = 0;
    double sd = 0;
    bool linear = false;
    // What is shown: the "&Linear weighting" box, the mean and S.D. edits.
    bool showsLinear = true;
    bool showsMeanAndSD = true;

    struct EntryRow {
        std::string task;  // not editable
        std::string weight;
    };
    std::vector<EntryRow> rowEntries;
    std::string meanEntry;
    std::string sdEntry;
    bool linearEntry = false;

    void open() override;
    // Row by row: an empty weight, then (with every "%" removed, the entry keeping the cleaned
    // text) one that is not a number; then, while the edits are shown and linear unchecked, the
    // mean and S.D. as for Standardise (errorRow -1, errorColumn 0 or 1).
    bool ok(JDelphiStatus& status) override;
};

// "Grade Number", "Grade Percent", "Grade Cut-off": 30 rows of (grade, value).
class TdialQOTCalcGrades : public TdialQOTCalcOptions {
public:
    static constexpr int kRows = 30;
    TdialQOTCalcGrades(int kind);  // kCalcGradeNumber, kCalcGradePercent or kCalcGradeCutoff
    int kind() const { return m_kind; }
    std::vector<std::pair<std::string, double>> rows;  // kept
    int minimumTotal = 0;                              // Grade Number only
    std::string entries[kRows][2];
    void open() override;
    bool ok(JDelphiStatus& status) override;

private:
    int m_kind;
};

// "Linear Mapping": row 0 the headings, rows 1 to 10 the pairs (map from, map to).
class TdialQOTCalcLinearMap : public TdialQOTCalcOptions {
public:
    static constexpr int kRows = 11;
    TdialQOTCalcLinearMap();
    std::vector<std::pair<double, double>> rows;  // kept
    std::string entries[kRows][2];
    void open() override;
    bool ok(JDelphiStatus& status) override;
};

// ---------------------------------------------------------------------------------------------
// The Edit Calculation dialog

enum class CalculationOk {
    Refused,    // the builder's message is on the status; the dialog stays open
    Stored,     // the definition is stored: the dialog closes with OK
    Unchanged,  // no kind was chosen: the dialog closes, the stored definition as it was
};

class TdialQOTCalculation {
public:
    // Opens for the task: the options dialogs get the markbook's defaults and then what the
    // task's definition holds; the frozen flag of a task without a calculation is cleared.
    // Questions (Freeze) go through the port.
    TdialQOTCalculation(JQotBuffer& store, JMkTaskItem& task, QuestionPort& questions);
    ~TdialQOTCalculation();
    TdialQOTCalculation(const TdialQOTCalculation&) = delete;
    TdialQOTCalculation& operator=(const TdialQOTCalculation&) = delete;

    JMkTaskItem& task() const { return m_task; }
    // "Edit Calculation - $", with " - Frozen" while the task is frozen.
    std::string title() const;

    // The kinds offered, in the order of their display names, and the one selected (-1: none,
    // as for a stored kind the dialog does not offer).
    static const std::vector<int>& offeredKinds();
    static bool isOffered(int kind);
    int selectedKind() const { return m_kind; }
    int openedKind() const { return m_openedKind; }
    // Changing the kind: the weight list is emptied; "No calculation" also removes every task.
    void selectKind(int kind);
    bool optionsEnabled() const;
    bool okEnabled() const;
    bool freezeEnabled() const { return okEnabled(); }

    // The tasks of the calculation, in order, and the others but the task itself, by name.
    const std::vector<JItem*>& calculationTasks() const { return m_tasks.chosen(); }
    const std::vector<JItem*>& availableTasks() const { return m_tasks.available(); }
    // Include and Remove (also a double click and a drop); both empty the weight list. Answer
    // the row to select in the list the tasks came from, -1 after the message for none.
    int include(const std::vector<int>& availableRows, JDelphiStatus& status);
    int remove(const std::vector<int>& calculationRows, JDelphiStatus& status);

    // Options: prepares the selected kind's dialog (fills the weights, sets the minimum total,
    // opens it) and answers it for showing; null when the kind has no options.
    TdialQOTCalcOptions* options();
    // Classes: the classes dialog, opened for showing.
    TdialQOTCalcClass& classes();
    // Clear: unfreezes a frozen task; otherwise selects "No calculation".
    void clear();
    // Freeze, after asking; answers whether the task is now frozen.
    bool freeze();
    // OK: assembles the definition of the selected kind and stores it when the builder accepts.
    CalculationOk ok(JDelphiStatus& status);

    // The options dialogs, kept for the life of this dialog.
    TdialQOTCalcClass& classesDialog() { return m_classes; }
    TdialQOTCalcCombine& combineDialog() { return m_combine; }
    TdialQOTCalcRank& rankDialog() { return m_rank; }
    TdialQOTCalcStandardise& standardiseDialog() { return m_standardise; }
    TdialQOTCalcRange& rangeDialog() { return m_range; }
    TdialQOTCalcWeight& weightDialog() { return m_weights; }
    TdialQOTCalcGrades& gradesDialog(int kind);
    TdialQOTCalcLinearMap& linearMapDialog() { return m_linearMap; }

    // The definition the selected kind and the options make, not validated (null without a
    // kind). Elective Weight is assembled with its own builder.
    std::unique_ptr<JCalcTokenBuilder> assemble() const;

private:
    void loadDefaults();
    void loadDefinition();
    void showWeightsFor(int kind);

    JQotBuffer& m_store;
    JMkTaskItem& m_task;
    QuestionPort& m_questions;
    int m_kind = -1;
    int m_openedKind = 0;
    ItemTransfer m_tasks;
    TdialQOTCalcClass m_classes;
    TdialQOTCalcCombine m_combine;
    TdialQOTCalcRank m_rank;
    TdialQOTCalcStandardise m_standardise;
    TdialQOTCalcRange m_range;
    TdialQOTCalcWeight m_weights;
    TdialQOTCalcGrades m_gradeNumber;
    TdialQOTCalcGrades m_gradePercent;
    TdialQOTCalcGrades m_gradeCutoff;
    TdialQOTCalcLinearMap m_linearMap;
};

// Shows the Edit Calculation dialog modally; true when it closed having stored a definition.
class CalculationDialogPort {
public:
    virtual ~CalculationDialogPort() = default;
    virtual bool runCalculationDialog(TdialQOTCalculation& dialog) = 0;
};

// The number of students with a result in the task (the question before a calculation
// replaces typed results).
int studentsWithResults(const JQotBuffer& store, const JItem& task);

// The command "Edit|Calculation" on a task: the question about typed results, one undo group
// holding the task's edit record, the dialog, and on Cancel the record dropped again. Answers
// whether a definition was stored.
bool editCalculation(JQotBuffer& store, JMkTaskItem& task, QuestionPort& questions,
                     CalculationDialogPort& port);

}  // namespace qo
