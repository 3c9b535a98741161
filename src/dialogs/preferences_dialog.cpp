/*
 * Lets the user edit the markbook's preference items and the given printer items, each through a
 * two-column grid editor, and keeps a copy of every item so the dialog can be cancelled. The
 * constructor backs up each item, creates its editor and adds a tree node; group nodes carry only
 * a caption. Editors load their table from the item only when first read, write it back through
 * store on commit, and check it through validate. select commits the shown editor before
 * switching. ok commits, validates every node and stores the items as defaults, while cancel
 * copies the backups back. Percent and cutoff editors take their row names from the names editor
 * built just before them.
 */
#include "dialogs/preferences_dialog.h"

#include <cmath>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/outcome_levels.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

// Slack for numeric checks, so that percents summing to 99.99999 still count as 100.
constexpr double kTolerance = 0.0001;
// Starting bound for the descending-cutoff check, so a first cutoff passes only below 999999 minus
// the tolerance.
constexpr double kFirstCutoff = 999999;

// Whether the item can take the text into the column: a whole-number field takes only a
// whole number, as the field's own conversion reads it.
bool columnTakes(const JItem& item, int column, const std::string& text) {
    // Flag columns, fields that are not whole-number typed and read-only fields are accepted
    // without a conversion.
    if (item.isFlagColumn(column)) return true;
    const JItemDescriptor& d = item.descriptor();
    const int field = d.columnField(column);
    if ((d.fieldFlags(field) & kFieldTypeMask) != kFieldInt) return true;
    if (d.fieldFlags(field) & kFieldReadOnly) return true;
    // Only the throw matters here: a text the conversion rejects raises PException, and the
    // converted value is discarded.
    try {
        valueOfClass(&text);
        return true;
    } catch (const PException&) {
        return false;
    }
}

}  // namespace

// ---- JGridEditItem ----

void JGridEditItem::setItem(JItem* item) {
    // With m_loaded false, the next rowCount, cell or setCell reloads the table from the new item,
    // and any earlier error row no longer applies.
    m_table.clear();
    m_loaded = false;
    m_item = item;
    m_errorRow = -1;
}

void JGridEditItem::ensureLoaded() {
    if (!m_loaded) load();
}

// The base load only empties the table and marks it loaded; subclasses call it first and then push
// their rows.
void JGridEditItem::load() {
    m_table.clear();
    m_loaded = true;
}

int JGridEditItem::rowCount() {
    ensureLoaded();
    return static_cast<int>(m_table.size());
}

std::string JGridEditItem::cell(int row, int column) {
    ensureLoaded();
    // Reads outside the table, or outside columns 0 and 1, give an empty text rather than failing.
    if (row < 0 || row >= static_cast<int>(m_table.size()) || column < 0 || column > 1) return {};
    return m_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void JGridEditItem::setCell(int row, int column, const std::string& text) {
    ensureLoaded();
    if (row < 0 || column < 0 || column > 1) return;
    // A write past the end grows the table with empty rows: setCell(5, 1, t) on a 3-row table
    // leaves rows 3 and 4 empty.
    if (row >= static_cast<int>(m_table.size())) m_table.resize(static_cast<std::size_t>(row) + 1);
    m_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    cellChanged(row, column);
}

bool JGridEditItem::commit() {
    // A table that was never loaded holds no edits, so there is nothing to store.
    if (!m_loaded || m_item == nullptr) return true;
    m_errorRow = -1;
    return store();
}

bool JGridEditItem::refuse(int message, int row) {
    m_status.reportImportantMessage(message);
    m_errorRow = row;
    return false;
}

// The text is trimmed first, and a text that is not a number gives -1, which every negativity
// check below then refuses.
double JGridEditItem::rowValue(int row) {
    try {
        return realValue(trim(cell(row, 1)));
    } catch (const PException&) {
        return -1;
    }
}

// ---- JStringEditItem ----

void JStringEditItem::load() {
    JGridEditItem::load();
    // Row r holds column r, and cellChanged and store rely on that identity.
    const JItem& it = *item();
    for (int c = 0; c < it.columnCount(); ++c)
        m_table.push_back({it.columnName(c), it.columnText(c)});
}

void JStringEditItem::cellChanged(int row, int column) {
    JItem& it = *item();
    if (column != 1 || row >= it.columnCount() || !it.isFlagColumn(row)) return;
    auto& cells = m_table[static_cast<std::size_t>(row)];
    // The text is written and then read back, so the grid shows the text the item actually keeps
    // for the flag.
    it.setColumnText(row, cells[1]);
    cells[1] = it.columnText(row);
    // Linear weighting and weighted deviation exclude each other.
    if (it.key() != kPrefMethods || (row != 2 && row != 3)) return;
    // A typed text counts as set when its first letter matches the set text's first letter in
    // either case.
    const std::string yes = it.descriptor().flagColumn(it.descriptor().columnFlag(row)).setText;
    if (yes.empty() || cells[1].empty() ||
        toUpperCase(cells[1].substr(0, 1)) != toUpperCase(yes.substr(0, 1)))
        return;
    const int other = row == 2 ? 3 : 2;
    const std::string no = it.descriptor().flagColumn(it.descriptor().columnFlag(other)).clearText;
    it.setColumnText(other, no);
    m_table[static_cast<std::size_t>(other)][1] = it.columnText(other);
}

std::vector<std::string> JStringEditItem::choices(int row) {
    const JItem& it = *item();
    if (row < 0 || row >= it.columnCount() || !it.isFlagColumn(row)) return {};
    const auto& flag = it.descriptor().flagColumn(it.descriptor().columnFlag(row));
    // The set text comes first and the clear text second.
    return {flag.setText, flag.clearText};
}

bool JStringEditItem::store() {
    JItem& it = *item();
    bool stored = true;
    // Rows past the item's column count, such as those added by setCell, are ignored.
    for (int r = 0; r < static_cast<int>(m_table.size()) && r < it.columnCount(); ++r) {
        const std::string& text = m_table[static_cast<std::size_t>(r)][1];
        if (!columnTakes(it, r, text)) {
            // Only the first bad row is reported and becomes the error row, but later good rows
            // are still written.
            if (stored) refuse(kMsgValueNumber, r);
            stored = false;
            continue;
        }
        it.setColumnText(r, text);
    }
    return stored;
}

bool JStringEditItem::validate() {
    JItem& it = *item();
    for (int r = 0; r < rowCount() && r < it.columnCount(); ++r)
        if (!columnTakes(it, r, cell(r, 1))) return refuse(kMsgValueNumber, r);
    return true;
}

bool JRangeEditItem::validate() {
    // Every value row must be non-negative, and row 2 must exceed row 1 by at least the tolerance,
    // so 10 and 10 are refused at row 2.
    if (!JStringEditItem::validate()) return false;
    for (int r = 1; r < rowCount(); ++r)
        if (rowValue(r) < -kTolerance) return refuse(kMsgRangeNumber, r);
    if (rowCount() > 2 && rowValue(2) < rowValue(1) + kTolerance)
        return refuse(kMsgHighAboveLow, 2);
    return true;
}

bool JStandardiseEditItem::validate() {
    if (!JStringEditItem::validate()) return false;
    for (int r = 1; r < rowCount(); ++r)
        if (rowValue(r) < kTolerance) return refuse(kMsgStandardiseNumber, r);
    return true;
}

// ---- the list editors ----

int JGradePreferenceEditItem::listField() const {
    return kPrefStrA;
}

// Rows 1 to kStoredRows are joined with '|' into exactly 30 entries; rows the table lacks become
// empty entries, so a header plus rows "a" and "b" gives "a|b|" followed by 28 empty entries. Row
// 0, the header, is skipped.
bool JGradePreferenceEditItem::store() {
    std::string joined;
    for (int r = 1; r <= kStoredRows; ++r) {
        if (r > 1) joined += '|';
        if (r < static_cast<int>(m_table.size())) joined += m_table[static_cast<std::size_t>(r)][1];
    }
    item()->set(listField(), joined);
    return true;
}

void JGradeEditItem::load() {
    JGridEditItem::load();
    const JItem& it = *item();
    // Row 0 is the header (the field's name and the value heading); value rows start at 1.
    m_table.push_back({it.descriptor().fieldName(kPrefName), message(valueHeading())});
    const std::vector<std::string> entries = splitBar(it.getText(listField()));
    // At least kStoredRows - 1 value rows are shown, or more if the stored list is longer.
    const std::size_t rows = std::max<std::size_t>(entries.size(), kStoredRows - 1);
    for (std::size_t i = 0; i < rows; ++i)
        m_table.push_back({formatMessage(rowLabel(), {static_cast<int32_t>(i + 1)}, {}),
                           i < entries.size() ? entries[i] : std::string()});
}

int JGradeEditItem::valueHeading() const {
    return kMsgGradeHeading;
}
int JGradeEditItem::rowLabel() const {
    return kMsgGradeHeading + 1;
}
int JOutcomeEditItem::valueHeading() const {
    return kMsgGradeHeading + 2;
}
int JOutcomeEditItem::rowLabel() const {
    return kMsgGradeHeading + 3;
}

void JPercentEditItem::load() {
    JGridEditItem::load();
    // The header row takes the linked names editor's heading text.
    m_table.push_back({m_names.cell(0, 1), message(valueHeading())});
    const std::vector<std::string> entries = splitBar(item()->getText(listField()));
    // Row r pairs the names editor's row r with stored entry r - 1, and stops at the first blank
    // name.
    for (int r = 1; r < m_names.rowCount(); ++r) {
        const std::string name = m_names.cell(r, 1);
        if (name.empty()) break;
        const auto k = static_cast<std::size_t>(r - 1);
        m_table.push_back({name, k < entries.size() ? entries[k] : std::string()});
    }
}

// Each value must be non-negative and the total must be within the tolerance of 100: 40, 35 and 25
// pass, while 40, 35 and 20 are refused at the last row.
bool JPercentEditItem::validate() {
    double total = 0;
    for (int r = 1; r < rowCount(); ++r) {
        const double v = rowValue(r);
        if (v < -kTolerance) return refuse(kMsgPercentNumber, r);
        total += v;
    }
    if (std::fabs(total - 100.0) > kTolerance)
        return refuse(kMsgPercentsTotalTo100, rowCount() - 1);
    return true;
}

int JPercentEditItem::valueHeading() const {
    return kMsgPercentHeading;
}
int JPercentEditItem::rowLabel() const {
    return kMsgGradeHeading + 1;
}

// Cutoffs must fall strictly, each at least the tolerance below the one before: 80, 65, 50 passes,
// while 80, 80 is refused at row 2.
bool JCutoffEditItem::validate() {
    double previous = kFirstCutoff;
    for (int r = 1; r < rowCount(); ++r) {
        const double v = rowValue(r);
        if (v < -kTolerance) return refuse(kMsgCutoffNumber, r);
        if (v > previous - kTolerance) return refuse(kMsgCutoffSmallerThanBefore, r);
        previous = v;
    }
    return true;
}

int JCutoffEditItem::valueHeading() const {
    return kMsgCutoffHeading;
}

// ---- TdialQOTPreferences ----

TdialQOTPreferences::TdialQOTPreferences(JQotBuffer& store, JPreferenceList* userDefaults,
                                         std::vector<JItem*> printers, JDelphiStatus& status)
    : m_store(store), m_userDefaults(userDefaults), m_status(status) {
    const auto group = [this](int caption) { m_nodes.push_back({message(caption), true}); };
    JGridEditItem* lastNames = nullptr;
    // A key with no item gets no backup, editor or node. The editor is owned by m_editors, and the
    // node holds raw pointers to it and to the item.
    const auto child = [&](int caption, int key, auto make) {
        JItem* item = m_store.preferences().findKey(key);
        if (item == nullptr) return;
        // The backup is a fresh item of the same descriptor with the current contents copied in,
        // so cancel can restore it.
        m_backup.emplace_back(item, std::make_unique<JItem>(item->descriptor()));
        m_backup.back().second->copyFrom(*item);
        m_editors.push_back(make());
        m_editors.back()->setItem(item);
        m_nodes.push_back({message(caption), false, item, m_editors.back().get()});
    };
    const auto strings = [this] { return std::make_unique<JStringEditItem>(m_status); };
    // The names factory records the editor it makes in lastNames, so the values editors built next
    // can link to it.
    const auto names = [&](bool outcomes) {
        return [&, outcomes]() -> std::unique_ptr<JGridEditItem> {
            std::unique_ptr<JGridEditItem> e;
            if (outcomes)
                e = std::make_unique<JOutcomeEditItem>(m_status);
            else
                e = std::make_unique<JGradeEditItem>(m_status);
            lastNames = e.get();
            return e;
        };
    };
    // A list of values with no names editor before it (its item is missing) has no node.
    const auto values = [&](bool cutoffs) {
        return [&, cutoffs]() -> std::unique_ptr<JGridEditItem> {
            // lastNames is dereferenced only when child calls this factory, which happens only
            // inside the non-null guards below.
            if (cutoffs) return std::make_unique<JCutoffEditItem>(m_status, *lastNames);
            return std::make_unique<JPercentEditItem>(m_status, *lastNames);
        };
    };

    group(kMsgCalculationDefaults);
    child(kMsgMethods, kPrefMethods, strings);
    child(kMsgRange, kPrefRange, [this] { return std::make_unique<JRangeEditItem>(m_status); });
    child(kMsgStandardise, kPrefStandardise,
          [this] { return std::make_unique<JStandardiseEditItem>(m_status); });
    group(kMsgGrades);
    // lastNames is reset before each names child, so a missing names item cannot link its values
    // to an earlier editor.
    lastNames = nullptr;
    child(kMsgGrades + 1, kPrefGrades, names(false));
    if (lastNames != nullptr) {
        child(kMsgGrades + 2, kPrefGradeCutoffs, values(true));
        child(kMsgGrades + 3, kPrefGradePercents, values(false));
    }
    group(kMsgGrades + 4);
    lastNames = nullptr;
    child(kMsgGrades + 5, kPrefDescriptors, names(true));
    if (lastNames != nullptr) child(kMsgGrades + 6, kPrefDescriptorCutoffs, values(true));
    group(kMsgGrades + 7);
    child(kMsgGrades + 8, kPrefAppearance, strings);
    child(kMsgGrades + 9, kPrefAdvanced, strings);
    child(kMsgGrades + 10, kPrefClassRoll, strings);
    child(kMsgGrades + 11, kPrefCourse, strings);
    child(kMsgGrades + 12, kPrefFolders, strings);
    group(kMsgPrinters);
    // Printer items are not looked up by key: each one given gets a backup, a string editor and a
    // node.
    for (JItem* printer : printers) {
        m_backup.emplace_back(printer, std::make_unique<JItem>(printer->descriptor()));
        m_backup.back().second->copyFrom(*printer);
        m_editors.push_back(strings());
        m_editors.back()->setItem(printer);
        m_nodes.push_back({printer->name(), false, printer, m_editors.back().get()});
    }

    // The width at opening is remembered, so ok can tell whether it changed.
    m_taskColumnWidth = m_store.preferenceInt(kPrefAppearance, kPrefIntB);
    // The first node that carries an item is selected; nothing is shown yet, so nothing is
    // committed.
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
        if (!m_nodes[static_cast<std::size_t>(i)].group) {
            select(i);
            break;
        }
}

TdialQOTPreferences::~TdialQOTPreferences() = default;

std::string TdialQOTPreferences::caption() {
    return message(kMsgPreferencesCaption);
}

JGridEditItem* TdialQOTPreferences::editor() const {
    return m_current < 0 ? nullptr : m_nodes[static_cast<std::size_t>(m_current)].editor;
}

int TdialQOTPreferences::nodeOf(int preferenceKey) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const JItem* item = m_nodes[i].item;
        // The node is matched by pointer identity with the item found for the key.
        if (item != nullptr && item == m_store.preferences().findKey(preferenceKey))
            return static_cast<int>(i);
    }
    return -1;
}

bool TdialQOTPreferences::select(int node) {
    if (node < 0 || node >= static_cast<int>(m_nodes.size())) return false;
    const Node& n = m_nodes[static_cast<std::size_t>(node)];
    if (n.group) return false;
    // When the shown editor cannot commit, the selection stays. Reselecting the same node skips
    // the commit.
    if (JGridEditItem* shown = editor(); shown != nullptr && node != m_current && !shown->commit())
        return false;
    m_current = node;
    n.editor->setItem(n.item);  // loads afresh from the item
    return true;
}

bool TdialQOTPreferences::ok() {
    // What is typed in the shown grid reaches its item first, so that the folder clean-up and
    // the checks below see it.
    if (JGridEditItem* shown = editor(); shown != nullptr && !shown->commit()) return false;
    // The three folder strings lose a trailing backslash after the commit, so typed edits are
    // included.
    if (const int folders = nodeOf(kPrefFolders); folders >= 0) {
        JItem& item = *m_nodes[static_cast<std::size_t>(folders)].item;
        for (int field : {kPrefStrA, kPrefStrB, kPrefStrC})
            item.set(field, removeTrailingBackslash(item.getValue(field)));
    }
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        Node& n = m_nodes[i];
        if (n.group) continue;
        // Nodes other than the shown one are reloaded from their items, so validate checks what is
        // stored; the shown one keeps its committed table.
        if (static_cast<int>(i) != m_current) n.editor->setItem(n.item);
        if (!n.editor->validate()) {
            // The failing node is shown as validated, its error row current.
            m_current = static_cast<int>(i);
            return false;
        }
    }
    JItem* appearance = m_store.preferences().findKey(kPrefAppearance);
    try {
        // The level cache is cleared before any item is stored.
        m_store.levelCache().clear();
        for (const Node& n : m_nodes) {
            if (n.group) continue;
            if (n.item == appearance) {
                const int32_t width = n.item->getInt(kPrefIntB);
                // Only a changed, positive width sets kTaskReservedD to 0 on every task.
                if (width != m_taskColumnWidth && width > 0)
                    for (JItem* task : m_store.tasks()) task->setInt(kTaskReservedD, 0);
            }
            if (m_userDefaults != nullptr) m_userDefaults->storeItem(*n.item);
        }
    } catch (const PException&) {
        m_status.reportImportantMessage(kMsgValueNumber);
        return false;
    }
    return true;
}

void TdialQOTPreferences::cancel() {
    // Every backed-up item, printers included, gets its opening contents back.
    for (auto& [item, copy] : m_backup) item->copyFrom(*copy);
}

}  // namespace qo
