/*
 * A table model for the outcomes grid: fixed name and heading rows above one row per outcome, and
 * fixed number, code, name and level columns before one column per task. Its cells show task names
 * and maxima, the current student's results, each outcome's code, name and level, and marks
 * telling whether an outcome counts a result task. The student shown is the one taken by
 * takeCurrentStudent, not looked up on each draw. An edit runs beginEdit, then setCellText or
 * cancelEdit, with the undo record count used to drop a record no change followed. Free functions
 * turn an outcome's cutoffs into a table for the dialog and back into bar-separated text, and
 * build the results table for the tagged students.
 */
#include "editing/outcome_grid.h"

#include <algorithm>
#include <vector>

#include "exchange/export_tables.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/outcome_levels.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/popups.h"

namespace qo {

namespace {

// Stored cutoff text always has at least this many bar-separated fields.
constexpr int kCutoffSlots = 30;

// The outcome percentage over the linked tasks, -1 when nothing counted.
double percentageOf(const JQotBuffer& store, const JItem& outcome, const JItem& student) {
    // The percentage is taken over the store's tasks; an outcome counting none of them gives -1.
    return outcomePercentage(outcome, student, store.taskItems());
}

std::string levelOf(JQotBuffer& store, const JItem& outcome, double percent) {
    const std::string names = store.preferenceText(kPrefDescriptors, kPrefStrA);
    const std::string markbookCutoffs = store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);
    // An outcome with cutoffs of its own uses them; otherwise the markbook's cutoffs apply, and
    // the level names come from the descriptors preference.
    return store.levelCache().levelName(percent, names,
                                        OutcomeLevelCache::cutoffsFor(outcome, markbookCutoffs));
}

}  // namespace

JQotOutcomeGridUI::JQotOutcomeGridUI(JQotBuffer& store) : m_store(store) {}

void JQotOutcomeGridUI::takeCurrentStudent() {
    // Kept as a pointer so that every cell drawn afterwards shows the same student, even if the
    // store's current student changes between draws.
    m_student = m_store.hasCurrentStudent() ? &m_store.currentStudent() : nullptr;
}

int JQotOutcomeGridUI::rowCount() const {
    return m_store.outcomes().count() + kOutcomeFirstRow;
}

int JQotOutcomeGridUI::colCount() const {
    return m_store.tasks().count() + kOutcomeFirstTaskColumn;
}

int JQotOutcomeGridUI::fixedRowCount() const {
    // With no outcomes, only one row stays fixed.
    return m_store.outcomes().isEmpty() ? 1 : kOutcomeFirstRow;
}

int JQotOutcomeGridUI::fixedColCount(bool editing) const {
    // While names are edited, or when there are no tasks, only the columns before the code column
    // stay fixed, so the code, name and level cells can take the editor.
    return m_store.tasks().isEmpty() || editing ? kOutcomeCodeColumn : kOutcomeFirstTaskColumn;
}

JItem* JQotOutcomeGridUI::outcomeAtRow(int row) const {
    const int index = row - kOutcomeFirstRow;
    // A row in the fixed part or past the last outcome has no outcome, and every cell getter
    // treats it as blank.
    if (index < 0 || index >= m_store.outcomes().count()) return nullptr;
    return m_store.outcomes().at(index);
}

JMkTaskItem* JQotOutcomeGridUI::taskAtColumn(int column) const {
    const int index = column - kOutcomeFirstTaskColumn;
    if (index < 0 || index >= m_store.tasks().count()) return nullptr;
    return static_cast<JMkTaskItem*>(m_store.tasks().at(index));
}

std::string JQotOutcomeGridUI::cellText(int row, int column) {
    // Cleared first so that any cell that is not an outcome's code, name or level leaves no item
    // behind for the editor.
    m_lastItem = nullptr;
    JMkTaskItem* task = taskAtColumn(column);
    if (row == kOutcomeNameRow) {
        if (task != nullptr) return task->name();
        if (column == kOutcomeNameColumn && m_student != nullptr) return m_student->name();
        return {};
    }
    if (row == kOutcomeHeadingRow) {
        if (task != nullptr) return task->getValue(kTaskMaximum);
        switch (column) {
            case kOutcomeCodeColumn:
                return message(kMsgCode);
            case kOutcomeNameColumn:
                return message(kMsgOutcomeName);
            case kOutcomeLevelColumn:
                return message(kMsgLevel);
            default:
                return {};
        }
    }
    JItem* outcome = outcomeAtRow(row);
    if (outcome == nullptr) return {};
    if (task != nullptr) {
        if (m_student == nullptr) return {};
        // The student's result rounded to the task's own number of decimal places.
        return roundDecimals(resultText(*m_student, *task), task->getInt(kTaskDecimalPlaces));
    }
    switch (column) {
        case kOutcomeNumberColumn:
            // The row's distance below the heading row, so outcome numbers follow the grid rows.
            return intToText(row - kOutcomeHeadingRow);
        case kOutcomeCodeColumn:
            m_lastItem = outcome;
            return outcome->getValue(kOutcomeCode);
        case kOutcomeNameColumn:
            m_lastItem = outcome;
            return outcome->name();
        case kOutcomeLevelColumn:
            m_lastItem = outcome;
            if (m_student == nullptr) return {};
            // The level cell records the outcome even with no student, so the item is there while
            // the text stays blank.
            return levelOf(m_store, *outcome, percentageOf(m_store, *outcome, *m_student));
        default:
            return {};
    }
}

int32_t JQotOutcomeGridUI::cellFormat(int row, int column) const {
    // Columns before the tasks are drawn left aligned; task columns wrap names in the name row and
    // right-align maxima and results.
    if (taskAtColumn(column) == nullptr) return kDrawNoPrefix;
    if (row == kOutcomeNameRow) return kDrawNoPrefix | kDrawWordBreak;
    if (row == kOutcomeHeadingRow || isOutcomeRow(row)) return kDrawNoPrefix | kDrawRight;
    return kDrawNoPrefix;
}

int32_t JQotOutcomeGridUI::cellMarks(int row, int column) const {
    const JItem* outcome = outcomeAtRow(row);
    const JMkTaskItem* task = taskAtColumn(column);
    // Only result tasks carry a mark; each has its own link field on the outcome, chosen by the
    // task's key.
    if (outcome == nullptr || task == nullptr || !isResultTaskKey(task->key())) return 0;
    return outcome->hasBits(outcomeLinkField(task->key()), kOutcomeLinkCounts)
               ? kOutcomeCellLinked
               : kOutcomeCellUnlinked;
}

bool JQotOutcomeGridUI::cellTagged(int row, int column) const {
    const JItem* outcome = outcomeAtRow(row);
    return column == kOutcomeTagColumn && outcome != nullptr &&
           outcome->hasBits(kOutcomeFlags, kOutcomeTagged);
}

std::string JQotOutcomeGridUI::cellHint(int row, int column) const {
    const JItem* outcome = outcomeAtRow(row);
    if (outcome == nullptr || column != kOutcomeNameColumn) return {};
    return outcome->multiLineText(kOutcomeNote);
}

void JQotOutcomeGridUI::setCellText(int row, int column, std::string_view text) {
    // Resetting the count means a cancelEdit arriving after the store never pops the record
    // beginEdit made.
    m_editRecords = -1;
    JItem* outcome = outcomeAtRow(row);
    if (outcome == nullptr) return;
    // Only the code and name columns take text; any other column returns before the store is
    // marked changed.
    if (column == kOutcomeCodeColumn)
        outcome->set(kOutcomeCode, trim(text));
    else if (column == kOutcomeNameColumn)
        outcome->set(kOutcomeName, trim(text));
    else
        return;
    m_store.setModified();
    m_store.hub().post(kChannelStore, kStoreRepaintOutcomes);
}

void JQotOutcomeGridUI::toggleAtCell(int row, int column) {
    JItem* outcome = outcomeAtRow(row);
    if (outcome == nullptr) return;
    if (column == kOutcomeTagColumn) {
        // The tag is flipped in place with no undo record and without marking the store changed,
        // only a redraw.
        outcome->setInt(kOutcomeFlags, outcome->getInt(kOutcomeFlags) ^ kOutcomeTagged);
        m_store.hub().post(kChannelStore, kStoreRedrawOutcomes);
        return;
    }
    const JMkTaskItem* task = taskAtColumn(column);
    if (task == nullptr || !isResultTaskKey(task->key())) return;
    {
        // The outcome is recorded inside its own group before the link bit flips, so a single Undo
        // restores it.
        const UndoGroup group(m_store.undoList());
        m_store.recordEdit(*outcome);
    }
    const int field = outcomeLinkField(task->key());
    outcome->setInt(field, outcome->getInt(field) ^ kOutcomeLinkCounts);
    m_store.setModified();
    m_store.hub().post(kChannelStore, kStoreRepaintOutcomes);
}

void JQotOutcomeGridUI::pressAt(int row, int column, bool rightButton) {
    if (row < 0 || column < 0) return;
    const bool locked = m_store.methodFlag(kMethodOutcomesLocked);
    // The tag column toggles on any press, even while outcomes are locked; a right press on a task
    // cell toggles its link only when unlocked, and a plain left press elsewhere does nothing
    // here.
    if ((rightButton && !locked) || column == kOutcomeTagColumn) toggleAtCell(row, column);
}

void JQotOutcomeGridUI::beginEdit(int row, int column) {
    JItem* outcome = outcomeAtRow(row);
    if (outcome == nullptr || column < kOutcomeCodeColumn || column > kOutcomeLevelColumn) return;
    JUndoList& undo = m_store.undoList();
    const int before = undo.recordCount();
    {
        const UndoGroup group(undo);
        m_store.recordEdit(*outcome);
    }
    // The count is kept only when recording added a record; for example going from 4 to 5 stores
    // 5, and an unchanged count stores -1.
    m_editRecords = undo.recordCount() > before ? undo.recordCount() : -1;
}

void JQotOutcomeGridUI::cancelEdit() {
    JUndoList& undo = m_store.undoList();
    // The record is popped only when nothing was recorded since beginEdit; a count of 6 against
    // the kept 5 means a later change and leaves both.
    if (m_editRecords > 0 && undo.recordCount() == m_editRecords) undo.popRecord();
    m_editRecords = -1;
}

void JQotOutcomeGridUI::setCurrentOutcome(int row) {
    m_store.setCurrentOutcome(outcomeAtRow(row));
}

JItem* JQotOutcomeGridUI::currentOutcome() const {
    JItem* outcome = m_store.currentOutcome();
    // An outcome deleted since it was made current is none.
    return outcome != nullptr && m_store.outcomes().find(outcome) >= 0 ? outcome : nullptr;
}

int JQotOutcomeGridUI::currentRow() const {
    const JItem* outcome = currentOutcome();
    // The grid row is the outcome's index in the list offset by kOutcomeFirstRow; -1 when no
    // outcome is current.
    return outcome == nullptr ? -1 : m_store.outcomes().find(outcome) + kOutcomeFirstRow;
}

bool JQotOutcomeGridUI::editCutoffs(DialogPort& dialogs) {
    JItem* outcome = currentOutcome();
    if (outcome == nullptr) return false;
    JStringTable table = cutoffTable(m_store, *outcome);
    JStringGridPopup popup(dialogs);
    popup.prepare(formatMessage(kMsgEditCalculationCaption, {}, {outcome->name()}),
                  message(kMsgCutoffsLabel), kGridDescending, table);
    popup.setColumnWidths(128, 64);
    if (!popup.run()) return false;
    // Recorded only after the dialog is confirmed, so a cancelled dialog leaves the undo list as
    // it was.
    m_store.recordEdit(*outcome);
    outcome->set(kOutcomeCutoffs, cutoffText(table));
    m_store.setModified();
    m_store.hub().post(kChannelStore, kStoreRedrawOutcomes);
    return true;
}

JStringTable cutoffTable(JQotBuffer& store, const JItem& outcome) {
    JStringTable table;
    table.put(0, 0, message(kMsgDescriptor));
    table.put(0, 1, message(kMsgOutcomeCutoffHeading));
    const std::vector<std::string> names =
        splitBar(store.preferenceText(kPrefDescriptors, kPrefStrA));
    const std::string markbookCutoffs = store.preferenceText(kPrefDescriptorCutoffs, kPrefStrA);
    const std::vector<std::string> cutoffs =
        splitBar(OutcomeLevelCache::cutoffsFor(outcome, markbookCutoffs));
    // Descriptor rows stop at the first empty name, so "A|B||C" gives rows A and B; a descriptor
    // without a matching cutoff gets an empty cell.
    for (std::size_t i = 0; i < names.size() && !names[i].empty(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table.put(row, 0, names[i]);
        table.put(row, 1, i < cutoffs.size() ? cutoffs[i] : std::string());
    }
    return table;
}

std::string cutoffText(const JTable& table) {
    std::string text;
    int slots = 0;
    // Row 0 holds the headings and is skipped; each later row's second column becomes one field.
    for (int row = 1; row < table.rowCount(); ++row) {
        if (slots > 0) text += '|';
        text += table.get(row, 1);
        ++slots;
    }
    // Padded with bars up to the slot count: four descriptor rows give "a|b|c|d" and then 26 more
    // bars, 30 fields in all; a table with more rows gets no padding.
    for (; slots < kCutoffSlots; ++slots) text += '|';
    return text;
}

JStringTable outcomeResultsTable(JQotBuffer& store) {
    std::vector<JItem*> students;
    for (JItem* s : store.view())
        if (s->hasBits(kStudentFlags, kStudentTagged)) students.push_back(s);
    // With no student tagged, every shown student goes into the table, in view order.
    if (students.empty()) students.assign(store.view().begin(), store.view().end());
    return buildOutcomeResultsTable(store, students);
}

}  // namespace qo
