/*
 * Implements the windowless dialog boxes behind the popups, the questions and the file choosers.
 * Each TdialQO box holds a dialog's text or rows, makes its checks in ok(), reports a refusal on
 * the status and records the outcome through accept(); a front end port shows the box and carries
 * the user's input into it. Each J popup builds a fresh box from what its prepare calls set, runs
 * it through its port and copies the result back only when the port answers true and the box was
 * accepted, so prepare must come before run. The help-hidden switch is one file-wide flag, not a
 * per-box setting.
 */
#include "dialogs/popups.h"

#include <utility>

#include "dialogs/control_checks.h"
#include "foundation/clipboard.h"
#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Slack for grid numbers: a value counts as negative only below -0.0001, and as not descending
// when it is within 0.0001 of the previous one or above it.
constexpr double kTolerance = 0.0001;
// The bound the first checked grid value is compared against, so row 1 must stay below about
// 999999.
constexpr double kGridFirstLimit = 999999.0;
constexpr int kMsgFileAtIndex = 18886;  // "JFileOpenPopup.fileAt reports ... #"

// One value for every box, read through TdialQOBox::helpHidden and changed through setHelpHidden.
bool s_helpHidden = false;

// Whitespace-only text counts as empty, so a line of spaces is refused like an empty one.
bool blankOnly(std::string_view text) {
    return trim(text).empty();
}

}  // namespace

// Gives a fixed lower-case name for each kind; the "?" after the switch covers a value outside the
// enumeration.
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
    // The help topic is posted, not shown: the box's help number goes out as a notification on the
    // window channel.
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
    // Upper case wins when both type flags are set; without either the text passes unchanged.
    if (hasFlag(kTextTypeUpper)) return toUpperCase(text);
    if (hasFlag(kTextTypeLower)) return toLowerCase(text);
    return std::string(text);
}

// The result flags fold the accepted text once, apart from the typing flags; upper wins over
// lower, e.g. "abc" with kTextUpperResult becomes "ABC".
void TdialQOTextBox::take(std::string text) {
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
    // Masked text shows one '#' per stored byte, so "abc" shows as "###"; m_text keeps the real
    // text.
    return masked() ? std::string(m_text.size(), '#') : m_text;
}

// Checks in order, emptiness and then the whole-number range; only text that passes both becomes
// the result.
bool TdialQOInputBox::ok(JDelphiStatus& status) {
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
    // The untrimmed m_text goes to take(), so surrounding spaces stay in the result, unlike the
    // memo box with kTextTrim.
    take(m_text);
    return accept(true);
}

// A cancelled chooser or an empty answer leaves the text as it was and answers false.
bool TdialQOFolderBox::browse(FolderChooserPort& chooser) {
    auto folder = chooser.chooseFolder(message(kMsgBrowseFolderTitle), m_text);
    if (!folder || folder->empty()) return false;
    m_text = std::move(*folder);
    return true;
}

// Only emptiness is checked here; the path's existence is not.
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

// With kTextTrim the trimmed text is both what is checked and what becomes the result; the memo
// reports its own empty message.
bool TdialQOMemoBox::ok(JDelphiStatus& status) {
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
    // Going through select() turns an out-of-range initial row into -1, so the box can open with
    // nothing selected.
    select(selected);
}

void TdialQOSelectBox::select(int row) {
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

// The answer of requireSelection is kept as the chosen row, and the box is accepted only when it
// is 0 or more.
bool TdialQOSelectBox::ok(JDelphiStatus& status) {
    m_chosen = requireSelection(m_selected, status, kMsgSelectBeforeOk);
    return accept(m_chosen >= 0);
}

// A click selects the row and runs OK's checks at once; a row out of range clears the selection
// first.
bool TdialQOSelectBox::click(int row, JDelphiStatus& status) {
    select(row);
    return ok(status);
}

TdialQOMultiSelectBox::TdialQOMultiSelectBox(std::string caption, std::string label,
                                             std::vector<ListRow> rows)
    : TdialQOBox(std::move(caption), std::move(label), 0),
      m_rows(std::move(rows)),
      m_selected(m_rows.size(), false) {}

// Rows out of range are ignored rather than growing the flags.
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

// The chosen rows come out in ascending row order, whatever order they were selected in; with none
// selected OK is refused.
bool TdialQOMultiSelectBox::ok(JDelphiStatus& status) {
    m_chosen.clear();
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

// A missing selection is reported; the top row cannot move up and answers false without a message.
// The selection follows the moved row.
bool TdialQOOrderBox::up(JDelphiStatus& status) {
    if (requireSelection(m_selected, status, kMsgSelectToMoveUp) < 0) return false;
    if (m_selected == 0) return false;
    std::swap(m_rows[static_cast<std::size_t>(m_selected)],
              m_rows[static_cast<std::size_t>(m_selected - 1)]);
    --m_selected;
    return true;
}

// The bottom row answers false without a message, as up() does for the top.
bool TdialQOOrderBox::down(JDelphiStatus& status) {
    if (requireSelection(m_selected, status, kMsgSelectToMoveDown) < 0) return false;
    if (m_selected + 1 >= static_cast<int>(m_rows.size())) return false;
    std::swap(m_rows[static_cast<std::size_t>(m_selected)],
              m_rows[static_cast<std::size_t>(m_selected + 1)]);
    ++m_selected;
    return true;
}

// Moves by removing and then inserting, so the rows between shift by one; e.g. A B C D with from 0
// and to 2 becomes B C A D, to being a position in the final list.
bool TdialQOOrderBox::moveRow(int from, int to) {
    const int n = static_cast<int>(m_rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    ListRow row = std::move(m_rows[static_cast<std::size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(row));
    m_selected = to;
    return true;
}

// The scroll direction during a drag: -1 over the top visible row, 1 over the bottom one, else 0;
// with a single visible row the top test wins.
int TdialQOOrderBox::dragScroll(int overRow, int topVisible, int bottomVisible) {
    if (overRow == topVisible) return -1;
    if (overRow == bottomVisible) return 1;
    return 0;
}

// Reordering needs no check, so OK always accepts.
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

// A read-only grid or a cell outside the table changes nothing and answers false.
bool TdialQOStringGrid::setCell(int row, int column, std::string text) {
    if (readOnly() || row < 0 || row >= m_rows || column < 0 || column >= m_columns) return false;
    m_table.put(row, column, std::move(text));
    return true;
}

// The label without its accelerator comes first, then each row as tab-separated cells ended by CR
// LF.
void TdialQOStringGrid::copy(ClipboardPort& clipboard) const {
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

// Only grids flagged descending are checked: from row 1 on (row 0 is skipped), the second column
// must hold numbers that fall, each by more than the tolerance.
bool TdialQOStringGrid::ok(JDelphiStatus& status) {
    m_errorRow = -1;
    if (hasFlag(kGridDescending)) {
        double previous = kGridFirstLimit;
        for (int r = 1; r < m_rows; ++r) {
            double v = 0;
            // Text that does not parse becomes -1, so it fails the negative check below with the
            // numeric message.
            if (!parseNumber(m_table.get(r, 1), v)) v = -1.0;
            if (v < -kTolerance) {
                status.reportImportantMessage(kMsgRowNumeric);
                m_errorRow = r;
                return accept(false);
            }
            // E.g. the values 10, 5, 5 are refused at the third row, since 5 is not below 5 -
            // 0.0001; 10, 5, 4.5 pass.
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

// ---- questions ----

bool askMessage(QuestionPort& port, QuestionKind kind, int number, const std::vector<int32_t>& ints,
                const std::vector<std::string>& strings, bool defaultYes) {
    // Every question's caption is the application title filled with the confirm word; its text is
    // the numbered message with the given numbers and strings put in.
    Question q;
    q.kind = kind;
    q.messageNumber = number;
    q.caption = formatMessage(kMsgApplicationTitle, {}, {message(kMsgConfirmWord)});
    q.text = formatMessage(number, ints, strings);
    q.defaultYes = defaultYes;
    return port.askQuestion(q);
}

bool askWritability(QuestionPort& port, const std::string& path) {
    // The path is the only string put into the writability message.
    return askMessage(port, QuestionKind::Writability, kMsgWritabilityQuestion, {}, {path});
}

bool askOverwrite(QuestionPort& port, int number, const std::vector<std::string>& strings) {
    return askMessage(port, QuestionKind::Overwrite, number, {}, strings);
}

void QuestionMessageBoxes::showOk(const std::string& caption, const std::string& text,
                                  MessageIcon icon) {
    // A notice built here carries message number 0, as caption and text arrive already formatted.
    m_port.showNotice(Notice{0, caption, text, icon});
}

bool QuestionMessageBoxes::askYesNo(const std::string& caption, const std::string& text,
                                    bool defaultYes) {
    return m_port.askQuestion(Question{QuestionKind::Other, 0, caption, text, defaultYes, {}});
}

// ---- popups ----

JPopup::JPopup(PopupPort& port, int captionNumber, int labelNumber)
    : m_port(port), m_caption(message(captionNumber)), m_label(message(labelNumber)) {}

// Only the texts given replace those taken from the constructor's message numbers, so passing
// nullopt keeps the defaults.
void JPopup::prepareTexts(const std::optional<std::string>& caption,
                          const std::optional<std::string>& label) {
    if (caption) m_caption = *caption;
    if (label) m_label = *label;
}

JInputPopup::JInputPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JInputPopup::prepare(const std::optional<std::string>& caption,
                          const std::optional<std::string>& label, uint32_t flags,
                          const std::optional<std::string>& value) {
    // Each prepare resets the bounds to the defaults, so a popup reused for text keeps no earlier
    // range; a missing value keeps the last one.
    prepareTexts(caption, label);
    m_flags = flags;
    if (value) m_value = *value;
    m_minimum = kInputMinimumDefault;
    m_maximum = kInputMaximumDefault;
}

void JInputPopup::prepareNumber(const std::optional<std::string>& caption,
                                const std::optional<std::string>& label, uint32_t flags,
                                int32_t minimum, int32_t maximum, int32_t number) {
    prepareTexts(caption, label);
    // The whole-number flag is forced on, so OK checks the typed text against minimum and maximum.
    m_flags = flags | kTextWholeNumber;
    m_minimum = minimum;
    m_maximum = maximum;
    m_value = intToText(number);
}

// m_value changes only when the port answers true and the box was accepted, so a cancelled run
// keeps the earlier value.
bool JInputPopup::run() {
    TdialQOInputBox box(m_caption, m_label, m_flags, m_value, m_minimum, m_maximum);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runInputBox(box) || !box.accepted()) return false;
    m_value = box.result();
    return true;
}

int32_t JInputPopup::number() const {
    // The stored text is converted on each call; only text that run accepted has passed the range
    // check.
    return editInt(m_value);
}

JFolderPopup::JFolderPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JFolderPopup::prepare(const std::optional<std::string>& caption,
                           const std::optional<std::string>& label, uint32_t flags,
                           const std::optional<std::string>& value) {
    prepareTexts(caption, label);
    m_flags = flags;
    if (value) m_value = *value;
}

bool JFolderPopup::run() {
    TdialQOFolderBox box(m_caption, m_label, m_flags, m_value);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runFolderBox(box) || !box.accepted()) return false;
    m_value = box.result();
    return true;
}

JMemoPopup::JMemoPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JMemoPopup::prepare(const std::optional<std::string>& caption,
                         const std::optional<std::string>& label, uint32_t flags,
                         const std::optional<std::string>& value) {
    prepareTexts(caption, label);
    m_flags = flags;
    if (value) m_value = *value;
}

bool JMemoPopup::run() {
    TdialQOMemoBox box(m_caption, m_label, m_flags, m_value);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runMemoBox(box) || !box.accepted()) return false;
    m_value = box.result();
    return true;
}

namespace {

// The rows of a list dialog: each item's text, and the item itself so the chosen row leads
// back to it.
std::vector<ListRow> rowsOf(const PopupItems* items) {
    // A null list gives no rows; a null item gives an empty row, so row indices still match item
    // indices.
    std::vector<ListRow> rows;
    if (items == nullptr) return rows;
    rows.reserve(static_cast<std::size_t>(items->count()));
    for (int i = 0; i < items->count(); ++i) {
        const JVectorString* item = items->get(i);
        rows.push_back(item != nullptr ? ListRow{item->text(), item->data} : ListRow{});
    }
    return rows;
}

}  // namespace

JSelectPopup::JSelectPopup(PopupPort& port) : JPopup(port, kMsgSelectCaption, kMsgSelectLabel) {}

JSelectPopup::JSelectPopup(PopupPort& port, bool combo)
    : JPopup(port, kMsgSelectCaption, kMsgSelectLabel), m_combo(combo) {}

void JSelectPopup::prepare(const std::optional<std::string>& caption,
                           const std::optional<std::string>& label, int initialIndex,
                           PopupItems& items) {
    prepareTexts(caption, label);
    m_initial = initialIndex;
    m_items = &items;
}

bool JSelectPopup::run() {
    // Cleared first, so a cancelled run leaves no item from an earlier run. The combo and the list
    // box differ only in the box and the port call; both map the chosen row back through the same
    // items.
    m_result = nullptr;
    if (m_combo) {
        TdialQOComboBox box(m_caption, m_label, rowsOf(m_items), m_initial);
        box.setHelpNumber(m_helpNumber);
        if (!m_port.runComboBox(box) || !box.accepted()) return false;
        m_result = m_items->get(box.chosen());
    } else {
        TdialQOSelectBox box(m_caption, m_label, rowsOf(m_items), m_initial);
        box.setHelpNumber(m_helpNumber);
        if (!m_port.runSelectBox(box) || !box.accepted()) return false;
        m_result = m_items->get(box.chosen());
    }
    return true;
}

JMultiSelectPopup::JMultiSelectPopup(PopupPort& port)
    : JPopup(port, kMsgSelectCaption, kMsgSelectLabel) {
    // The chosen list is set not to own its objects, as its entries are items of the prepared
    // list.
    m_chosen.setOwnsObjects(false);
}

void JMultiSelectPopup::prepare(const std::optional<std::string>& caption,
                                const std::optional<std::string>& label, PopupItems& items) {
    prepareTexts(caption, label);
    m_items = &items;
}

bool JMultiSelectPopup::run() {
    m_chosen.clear();
    TdialQOMultiSelectBox box(m_caption, m_label, rowsOf(m_items));
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runMultiSelectBox(box) || !box.accepted()) return false;
    // Items are added in ascending row order, the order the box gives them.
    for (int row : box.chosen()) m_chosen.add(m_items->get(row));
    return true;
}

JOrderPopup::JOrderPopup(PopupPort& port) : JPopup(port, kMsgOrderCaption, kMsgOrderLabel) {}

void JOrderPopup::prepare(const std::optional<std::string>& caption,
                          const std::optional<std::string>& label, PopupItems& items) {
    prepareTexts(caption, label);
    m_items = &items;
}

bool JOrderPopup::run() {
    TdialQOOrderBox box(m_caption, m_label, rowsOf(m_items));
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runOrderBox(box) || !box.accepted()) return false;
    // The new order is written back by position: item i takes the text and data of row i, so the
    // same item objects are reused; null items are skipped.
    const auto& rows = box.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        JVectorString* item = m_items->get(static_cast<int>(i));
        if (item == nullptr) continue;
        item->setText(rows[i].text);
        item->data = rows[i].data;
    }
    return true;
}

JStringGridPopup::JStringGridPopup(PopupPort& port)
    : JPopup(port, kMsgGridCaption, kMsgGridLabel) {}

void JStringGridPopup::prepare(const std::optional<std::string>& caption,
                               const std::optional<std::string>& label, uint32_t flags,
                               JTable& table) {
    prepareTexts(caption, label);
    m_flags = flags;
    m_table = &table;
}

void JStringGridPopup::setColumnWidths(int first, int others) {
    m_firstWidth = first;
    m_defaultWidth = others;
}

bool JStringGridPopup::run() {
    // The box works on a copy of the table, an empty one when none was prepared; the caller's
    // table gets the edits only on OK and only when the grid is not read-only.
    TdialQOStringGrid box(m_caption, m_label, m_flags, m_table != nullptr ? *m_table : JTable(),
                          m_firstWidth, m_defaultWidth);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runStringGrid(box) || !box.accepted()) return false;
    if (m_table != nullptr && !box.readOnly()) *m_table = box.table();
    return true;
}

// ---- file dialogs ----

JFileOpenPopup::JFileOpenPopup(FileChooserPort& port, std::string title, std::string filter)
    : m_port(port) {
    m_dialog.title = std::move(title);
    m_dialog.filter = std::move(filter);
}

bool JFileOpenPopup::execute() {
    m_dialog.files.clear();
    // The chooser may fill either the single name or the list; each is then made from the other so
    // both agree.
    if (!m_port.chooseOpenFile(m_dialog)) return false;
    if (m_dialog.files.empty() && !m_dialog.fileName.empty())
        m_dialog.files.push_back(m_dialog.fileName);
    if (m_dialog.fileName.empty() && !m_dialog.files.empty()) m_dialog.fileName = m_dialog.files[0];
    // A dialog closed with OK but without a file has chosen nothing.
    return !m_dialog.fileName.empty();
}

// An index out of range throws rather than answering an empty name.
const std::string& JFileOpenPopup::fileAt(int index) const {
    if (index < 0 || index >= fileCount())
        throw JArrayIndexOutofBoundsException(kMsgFileAtIndex, {index});
    return m_dialog.files[static_cast<std::size_t>(index)];
}

JFileSavePopup::JFileSavePopup(FileChooserPort& port, std::string title, std::string filter)
    : m_port(port) {
    m_dialog.title = std::move(title);
    m_dialog.filter = std::move(filter);
}

bool JFileSavePopup::execute() {
    m_dialog.files.clear();
    // Only the part after the last '/' is checked for a dot, so a dot in a folder name does not
    // count; e.g. "marks" with the extension "txt" becomes "marks.txt".
    if (!m_port.chooseSaveFile(m_dialog) || m_dialog.fileName.empty()) return false;
    // A name typed without an extension gets the dialog's own, as the open dialogs expect it.
    const std::string name = afterLast(m_dialog.fileName, '/');
    if (!m_dialog.defaultExtension.empty() && !name.empty() && indexOf(name, '.') < 0)
        m_dialog.fileName += "." + m_dialog.defaultExtension;
    // The list ends holding just the saved name, so callers can read it as they read the open
    // dialog's.
    m_dialog.files.push_back(m_dialog.fileName);
    return true;
}

}  // namespace qo
