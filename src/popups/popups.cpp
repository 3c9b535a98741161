/*
 * Implements the popup objects. Each popup keeps a caption, label, flags and value between calls;
 * run builds a new box from them, hands it to the port, and copies the box's result back only when
 * the port showed it and the user accepted. The list popups give the box rows built from the
 * caller's item manager and map the chosen row numbers back to the caller's own items, so prepare
 * must come before run and the items must still exist when run reads them. The file popups instead
 * keep one FileDialog that the chooser port fills in and that execute adjusts so fileName and the
 * files list agree.
 */
#include "popups/popups.h"

#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "popups/control_checks.h"

namespace qo {

// ---- popups ----

JPopup::JPopup(PopupPort& port, int captionNumber, int labelNumber)
    : m_port(port), m_caption(message(captionNumber)), m_label(message(labelNumber)) {}

// An absent text leaves the current caption or label as it is, so a later prepare without a
// caption keeps the one set by an earlier prepare rather than returning to the catalogue text.
void JPopup::prepareTexts(const std::optional<std::string>& caption,
                          const std::optional<std::string>& label) {
    if (caption) m_caption = *caption;
    if (label) m_label = *label;
}

JInputPopup::JInputPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JInputPopup::prepare(const std::optional<std::string>& caption,
                          const std::optional<std::string>& label, uint32_t flags,
                          const std::optional<std::string>& value) {
    prepareTexts(caption, label);
    m_flags = flags;
    // A missing value keeps the text of the previous accepted run, so a popup run twice starts
    // from the last answer.
    if (value) m_value = *value;
    // The limits are reset on every text prepare so that bounds left by an earlier prepareNumber
    // do not constrain plain text entry.
    m_minimum = kInputMinimumDefault;
    m_maximum = kInputMaximumDefault;
}

void JInputPopup::prepareNumber(const std::optional<std::string>& caption,
                                const std::optional<std::string>& label, uint32_t flags,
                                int32_t minimum, int32_t maximum, int32_t number) {
    prepareTexts(caption, label);
    m_flags = flags | kTextWholeNumber;
    m_minimum = minimum;
    m_maximum = maximum;
    // The number is held only as text; run keeps the edited text, and number() converts it back
    // when read.
    m_value = intToText(number);
}

bool JInputPopup::run() {
    // A new box is built on each run from the prepared state, so settings changed between runs
    // take effect.
    TdialQOInputBox box(m_caption, m_label, m_flags, m_value, m_minimum, m_maximum);
    box.setHelpNumber(m_helpNumber);
    // A port that could not show the box and a cancel both answer false and leave m_value
    // untouched, so result() still gives the prepared text.
    if (!m_port.runInputBox(box) || !box.accepted()) return false;
    m_value = box.result();
    return true;
}

int32_t JInputPopup::number() const {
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
    std::vector<ListRow> rows;
    // Run before prepare gives an empty list rather than dereferencing a null manager.
    if (items == nullptr) return rows;
    rows.reserve(static_cast<std::size_t>(items->count()));
    for (int i = 0; i < items->count(); ++i) {
        const JVectorString* item = items->get(i);
        // A null entry still gets an empty row so that row numbers stay equal to item indices,
        // which lets the box's chosen row be passed straight back to get.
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
    // Cleared first so a cancelled run leaves result() null rather than the item chosen in a
    // previous run.
    m_result = nullptr;
    if (m_combo) {
        TdialQOComboBox box(m_caption, m_label, rowsOf(m_items), m_initial);
        box.setHelpNumber(m_helpNumber);
        if (!m_port.runComboBox(box) || !box.accepted()) return false;
        // chosen() is a row index in the order rowsOf produced, so get maps it back to the
        // caller's item; m_items is used here, so prepare must have been called before run.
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
    // The chosen list only refers to the caller's items, which stay the caller's.
    m_chosen.setOwnsObjects(false);
}

void JMultiSelectPopup::prepare(const std::optional<std::string>& caption,
                                const std::optional<std::string>& label, PopupItems& items) {
    prepareTexts(caption, label);
    m_items = &items;
}

bool JMultiSelectPopup::run() {
    // Emptied first so a cancel leaves no choices from a previous run.
    m_chosen.clear();
    TdialQOMultiSelectBox box(m_caption, m_label, rowsOf(m_items));
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runMultiSelectBox(box) || !box.accepted()) return false;
    // Each chosen row index is mapped back to the caller's item at the same position.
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
    // The rows come back in the user's order; writing each row's text and data over the i-th item
    // reorders the caller's list in place without moving the item objects. Example: items A, B, C
    // reordered to C, A, B leave item 0 holding C's text and data, item 1 A's and item 2 B's.
    const auto& rows = box.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        JVectorString* item = m_items->get(static_cast<int>(i));
        // A null entry is skipped, so that slot keeps its old content.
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
    // Without a prepared table the grid starts from an empty one.
    TdialQOStringGrid box(m_caption, m_label, m_flags, m_table != nullptr ? *m_table : JTable(),
                          m_firstWidth, m_defaultWidth);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runStringGrid(box) || !box.accepted()) return false;
    // Nothing is written back for a read-only grid or when no table was prepared; otherwise the
    // whole edited table replaces the caller's.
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
    // Cleared so a chooser that fills only fileName leaves no files from an earlier call.
    m_dialog.files.clear();
    if (!m_port.chooseOpenFile(m_dialog)) return false;
    // A port may report a single choice in fileName or in files; these two steps make them agree,
    // so fileCount is 1 for a single pick and fileName is the first of several.
    if (m_dialog.files.empty() && !m_dialog.fileName.empty())
        m_dialog.files.push_back(m_dialog.fileName);
    if (m_dialog.fileName.empty() && !m_dialog.files.empty()) m_dialog.fileName = m_dialog.files[0];
    // A dialog closed with OK but without a file has chosen nothing.
    return !m_dialog.fileName.empty();
}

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
    // OK with an empty name counts as a cancel.
    if (!m_port.chooseSaveFile(m_dialog) || m_dialog.fileName.empty()) return false;
    // A name typed without an extension gets the dialog's own, as the open dialogs expect it.
    const std::string name = afterLast(m_dialog.fileName, '/');
    // Only the part after the last slash is tested for a dot, so a dot in a folder name does not
    // count: with extension "txt", "/a.b/report" becomes "/a.b/report.txt", while "report.old"
    // stays as it is.
    if (!m_dialog.defaultExtension.empty() && !name.empty() && indexOf(name, '.') < 0)
        m_dialog.fileName += "." + m_dialog.defaultExtension;
    // files holds exactly the final name, so a caller reading files sees the added extension too.
    m_dialog.files.push_back(m_dialog.fileName);
    return true;
}

}  // namespace qo
