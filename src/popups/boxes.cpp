/*
 * Holds the behaviour of the dialog boxes apart from their windows. Each box keeps its own text,
 * rows or table, and its ok method checks them, reports a message through the JDelphiStatus on
 * failure and passes the outcome through accept. Text boxes store the accepted text through take,
 * which applies the result case flags, and list boxes keep a selected row index, -1 for none. Help
 * requests go to the window channel of the notify view, and one help-hidden setting is shared by
 * every box.
 */
#include "popups/boxes.h"

#include <utility>

#include "foundation/clipboard.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "popups/control_checks.h"
#include "popups/dialog_ports.h"

namespace qo {

namespace {

constexpr double kTolerance = 0.0001;
constexpr double kGridFirstLimit = 999999.0;

// Shared by all boxes through helpHidden and setHelpHidden rather than kept per box.
bool s_helpHidden = false;

bool blankOnly(std::string_view text) {
    return trim(text).empty();
}

}  // namespace
// Each kind has a fixed lower-case name; "?" covers a value outside the listed kinds.
const char* dialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Question:
            return "question";
        case DialogKind::Message:
            return "message";
        case DialogKind::Input:
            return "input";
        case DialogKind::Folder:
            return "folder";
        case DialogKind::Memo:
            return "memo";
        case DialogKind::Select:
            return "select";
        case DialogKind::MultiSelect:
            return "multi-select";
        case DialogKind::Combo:
            return "combo";
        case DialogKind::Order:
            return "order";
        case DialogKind::Spell:
            return "spell";
        case DialogKind::Report:
            return "report";
        case DialogKind::StringGrid:
            return "string grid";
        case DialogKind::FolderChooser:
            return "folder chooser";
        case DialogKind::FileOpen:
            return "file open";
        case DialogKind::FileSave:
            return "file save";
    }
    return "?";
}

// ---- TdialQOBox ----

void TdialQOBox::help() const {
    notifyView().postInt(kChannelWindow, kNotifyHelpTopic, m_helpNumber);
}

bool TdialQOBox::helpHidden() {
    return s_helpHidden;
}

void TdialQOBox::setHelpHidden(bool hidden) {
    s_helpHidden = hidden;
}

// ---- text boxes ----

std::string TdialQOTextBox::typed(std::string_view text) const {
    // When both type flags are set, upper case wins.
    if (hasFlag(kTextTypeUpper)) return toUpperCase(text);
    if (hasFlag(kTextTypeLower)) return toLowerCase(text);
    return std::string(text);
}

void TdialQOTextBox::take(std::string text) {
    // The stored result follows the result flags, upper before lower, separately from the typing
    // flags that typed applies.
    if (hasFlag(kTextUpperResult)) {
        m_result = toUpperCase(text);
    } else if (hasFlag(kTextLowerResult)) {
        m_result = toLowerCase(text);
    } else {
        m_result = std::move(text);
    }
}

TdialQOInputBox::TdialQOInputBox(std::string caption, std::string label, uint32_t flags,
                                 std::string text, int32_t minimum, int32_t maximum)
    : TdialQOTextBox(std::move(caption), std::move(label), flags, std::move(text)),
      m_minimum(minimum),
      m_maximum(maximum) {}

std::string TdialQOInputBox::shownText() const {
    // One '#' per byte, so a multi-byte character shows as more than one mark.
    return masked() ? std::string(m_text.size(), '#') : m_text;
}

bool TdialQOInputBox::ok(JDelphiStatus& status) {
    // Emptiness is judged on trimmed text, but take stores the text with its spaces.
    const bool empty = blankOnly(m_text);
    if (empty && !hasFlag(kTextMayBeEmpty)) {
        status.reportImportantMessage(kMsgLineEmpty);
        return accept(false);
    }
    // A number entry that may be left empty accepts the empty text; anything typed must be a
    // whole number in the range.
    if (hasFlag(kTextWholeNumber) && !empty &&
        !requireInt(m_text, m_minimum, m_maximum, kMsgWholeNumberRange, status))
        return accept(false);
    take(m_text);
    return accept(true);
}

bool TdialQOFolderBox::browse(FolderChooserPort& chooser) {
    auto folder = chooser.chooseFolder(message(kMsgBrowseFolderTitle), m_text);
    // A cancelled choice or an empty folder leaves the text as it was and answers false.
    if (!folder || folder->empty()) return false;
    m_text = std::move(*folder);
    return true;
}

bool TdialQOFolderBox::ok(JDelphiStatus& status) {
    if (blankOnly(m_text) && !hasFlag(kTextMayBeEmpty)) {
        status.reportImportantMessage(kMsgLineEmpty);
        return accept(false);
    }
    take(m_text);
    return accept(true);
}

void TdialQOMemoBox::copy(ClipboardPort& clipboard) const {
    clipboard.setText(m_text);
}

bool TdialQOMemoBox::ok(JDelphiStatus& status) {
    // Only with kTextTrim is the stored text trimmed; the empty check ignores outer spaces either
    // way.
    std::string text = hasFlag(kTextTrim) ? trim(m_text) : m_text;
    if (blankOnly(text) && !hasFlag(kTextMayBeEmpty)) {
        status.reportImportantMessage(kMsgTextEmpty);
        return accept(false);
    }
    take(std::move(text));
    return accept(true);
}

// ---- list boxes ----

TdialQOSelectBox::TdialQOSelectBox(std::string caption, std::string label,
                                   std::vector<ListRow> rows, int selected)
    : TdialQOBox(std::move(caption), std::move(label), 0), m_rows(std::move(rows)), m_selected(-1) {
    // Going through select turns an out-of-range starting row into -1, no selection.
    select(selected);
}

void TdialQOSelectBox::select(int row) {
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

bool TdialQOSelectBox::ok(JDelphiStatus& status) {
    // The box closes only when requireSelection answers a row of 0 or more; that answer is kept as
    // the chosen row.
    m_chosen = requireSelection(m_selected, status, kMsgSelectBeforeOk);
    return accept(m_chosen >= 0);
}

bool TdialQOSelectBox::click(int row, JDelphiStatus& status) {
    select(row);
    // A click selects and tries to close at once, so a click outside the rows fails just as ok
    // would with nothing selected.
    return ok(status);
}

TdialQOMultiSelectBox::TdialQOMultiSelectBox(std::string caption, std::string label,
                                             std::vector<ListRow> rows)
    : TdialQOBox(std::move(caption), std::move(label), 0),
      m_rows(std::move(rows)),
      m_selected(m_rows.size(), false) {}

void TdialQOMultiSelectBox::setSelected(int row, bool on) {
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_selected[static_cast<std::size_t>(row)] = on;
}

bool TdialQOMultiSelectBox::isSelected(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) &&
           m_selected[static_cast<std::size_t>(row)];
}

void TdialQOMultiSelectBox::clearSelection() {
    m_selected.assign(m_rows.size(), false);
}

bool TdialQOMultiSelectBox::ok(JDelphiStatus& status) {
    m_chosen.clear();
    // Collects the selected rows in ascending order; none selected is refused with the same
    // message the single list uses.
    for (std::size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i]) m_chosen.push_back(static_cast<int>(i));
    if (m_chosen.empty()) {
        status.reportImportantMessage(kMsgSelectBeforeOk);
        return accept(false);
    }
    return accept(true);
}

TdialQOOrderBox::TdialQOOrderBox(std::string caption, std::string label, std::vector<ListRow> rows)
    : TdialQOBox(std::move(caption), std::move(label), 0), m_rows(std::move(rows)) {}

void TdialQOOrderBox::select(int row) {
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

bool TdialQOOrderBox::up(JDelphiStatus& status) {
    if (requireSelection(m_selected, status, kMsgSelectToMoveUp) < 0) return false;
    // At the top the row stays put and false comes back without a message.
    if (m_selected == 0) return false;
    std::swap(m_rows[static_cast<std::size_t>(m_selected)],
              m_rows[static_cast<std::size_t>(m_selected - 1)]);
    --m_selected;
    return true;
}

bool TdialQOOrderBox::down(JDelphiStatus& status) {
    if (requireSelection(m_selected, status, kMsgSelectToMoveDown) < 0) return false;
    // At the bottom, likewise, nothing moves and no message is given.
    if (m_selected + 1 >= static_cast<int>(m_rows.size())) return false;
    std::swap(m_rows[static_cast<std::size_t>(m_selected)],
              m_rows[static_cast<std::size_t>(m_selected + 1)]);
    ++m_selected;
    return true;
}

bool TdialQOOrderBox::moveRow(int from, int to) {
    const int n = static_cast<int>(m_rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    // Takes the row out and reinserts it, so the rows between shift by one and `to` is its final
    // index. Example: A B C D with moveRow(0, 2) becomes B C A D.
    ListRow row = std::move(m_rows[static_cast<std::size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(row));
    m_selected = to;
    return true;
}

// -1 scrolls up over the top visible row, 1 scrolls down over the bottom one; when both are the
// same row, up wins.
int TdialQOOrderBox::dragScroll(int overRow, int topVisible, int bottomVisible) {
    if (overRow == topVisible) return -1;
    if (overRow == bottomVisible) return 1;
    return 0;
}

// Any order is accepted.
bool TdialQOOrderBox::ok(JDelphiStatus& /*status*/) {
    return accept(true);
}

// ---- string grid ----

TdialQOStringGrid::TdialQOStringGrid(std::string caption, std::string label, uint32_t flags,
                                     JTable table, int firstColumnWidth, int defaultColumnWidth)
    : TdialQOBox(std::move(caption), std::move(label), flags),
      m_table(std::move(table)),
      m_rows(m_table.rowCount()),
      m_columns(m_table.columnCount()),
      m_firstWidth(firstColumnWidth),
      m_defaultWidth(defaultColumnWidth) {}

bool TdialQOStringGrid::setCell(int row, int column, std::string text) {
    // The row and column counts are fixed when the grid is built, so a cell outside them, or any
    // cell in a read-only grid, is refused.
    if (readOnly() || row < 0 || row >= m_rows || column < 0 || column >= m_columns) return false;
    m_table.put(row, column, std::move(text));
    return true;
}

void TdialQOStringGrid::copy(ClipboardPort& clipboard) const {
    // The label without its accelerator comes first, then one line per row with cells separated by
    // tabs, each line ending in CR LF.
    std::string out = withoutAccelerator(label());
    out += "\r\n";
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (c > 0) out += '\t';
            out += tabCellText(m_table.get(r, c));
        }
        out += "\r\n";
    }
    clipboard.setText(out);
}

bool TdialQOStringGrid::ok(JDelphiStatus& status) {
    m_errorRow = -1;
    // Checks column 1 from row 1 on. Text that does not parse becomes -1, so it is reported as not
    // numeric, as is any negative value. Each value must be below the one before by more than the
    // tolerance, the first below 999999: 5 then 5 fails at the second row, since 5 > 5 - 0.0001.
    // The failing row is kept in m_errorRow.
    if (hasFlag(kGridDescending)) {
        double previous = kGridFirstLimit;
        for (int r = 1; r < m_rows; ++r) {
            double v = 0;
            if (!parseNumber(m_table.get(r, 1), v)) v = -1.0;
            if (v < -kTolerance) {
                status.reportImportantMessage(kMsgRowNumeric);
                m_errorRow = r;
                return accept(false);
            }
            if (v > previous - kTolerance) {
                status.reportImportantMessage(kMsgValuesDescending);
                m_errorRow = r;
                return accept(false);
            }
            previous = v;
        }
    }
    return accept(true);
}

}  // namespace qo
