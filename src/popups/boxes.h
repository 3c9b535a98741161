#pragma once

// The logic behind each generic dialog box: its state and its OK checks, which need no window.
// A front end receives the box (TdialQOInputBox, ...) and shows it modally; when the user
// presses a button it calls the matching operation (ok, up, down, moveRow, copy, ...) with the
// status reporter of the dialog's status label, and ok answers true only when the dialog may
// close with OK.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/collections.h"
#include "foundation/status.h"
#include "foundation/string_table.h"

namespace qo {

class ClipboardPort;
class FolderChooserPort;

// Flags of the text dialogs (input, folder, memo).
inline constexpr uint32_t kTextMayBeEmpty = 1;
inline constexpr uint32_t kTextPassword = 2;  // input box: the edit shows '#' for each byte
inline constexpr uint32_t kTextTrim = 2;      // memo: bytes <= 32 removed at both ends
inline constexpr uint32_t kTextUpperResult = 4;
inline constexpr uint32_t kTextLowerResult = 8;
inline constexpr uint32_t kTextTypeUpper = 16;     // typed letters become upper case
inline constexpr uint32_t kTextTypeLower = 32;     // typed letters become lower case
inline constexpr uint32_t kTextWholeNumber = 256;  // input box: a whole number in the range

// Flags of the string grid.
inline constexpr uint32_t kGridShowCopy = 1;
inline constexpr uint32_t kGridDescending = 2;  // column 1 from row 1 down: descending numbers
inline constexpr uint32_t kGridReadOnly = 4;

// Channel 0 kind through which "&Help" asks for a help topic (the number on the int stack).
inline constexpr uint32_t kNotifyHelpTopic = 64;

inline constexpr int32_t kInputMinimumDefault = -2147483647;
inline constexpr int32_t kInputMaximumDefault = 2147483647;

// Every kind of thing the ports show; the fixed answers record it with each request.
enum class DialogKind {
    Question,
    Message,
    Input,
    Folder,
    Memo,
    Select,
    MultiSelect,
    Combo,
    Order,
    StringGrid,
    FolderChooser,
    FileOpen,
    FileSave,
    Spell,
    Report,
};
const char* dialogKindName(DialogKind kind);

// Caption, label, flags and help topic, and the "&Help" button. The process-wide switch hides
// "&Help" in every dialog; a dialog shown with it on puts OK where Help was and Cancel where
// OK was.
class TdialQOBox {
public:
    TdialQOBox(std::string caption, std::string label, uint32_t flags)
        : m_caption(std::move(caption)), m_label(std::move(label)), m_flags(flags) {}
    virtual ~TdialQOBox() = default;

    const std::string& caption() const { return m_caption; }
    const std::string& label() const { return m_label; }
    uint32_t flags() const { return m_flags; }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    int helpNumber() const { return m_helpNumber; }
    void setHelpNumber(int number) { m_helpNumber = number; }

    // "&Help": asks the main window for the dialog's help topic.
    void help() const;

    static bool helpHidden();
    static void setHelpHidden(bool hidden);

    // Whether the last OK passed the checks. A popup takes a result only then, whatever the
    // port answers.
    bool accepted() const { return m_accepted; }

protected:
    bool accept(bool ok) {
        m_accepted = ok;
        return ok;
    }

private:
    bool m_accepted = false;
    std::string m_caption;
    std::string m_label;
    uint32_t m_flags;
    int m_helpNumber = 0;
};

// One row of a list dialog: the text shown and the caller's object riding along (not owned).
struct ListRow {
    std::string text;
    const void* data = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Dialog logic: what each box holds and checks

// The letter-case rules shared by the text dialogs.
class TdialQOTextBox : public TdialQOBox {
public:
    TdialQOTextBox(std::string caption, std::string label, uint32_t flags, std::string text)
        : TdialQOBox(std::move(caption), std::move(label), flags), m_text(std::move(text)) {}

    // The text in the edit; the front end keeps it up to date while the user types.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    // What typing does to the text with flags 16 and 32; the front end passes each typed
    // text through it.
    std::string typed(std::string_view text) const;
    // The result after OK: the taken text with flags 4 and 8 applied.
    const std::string& result() const { return m_result; }

protected:
    void take(std::string text);
    std::string m_text;

private:
    std::string m_result;
};

// A one-line input: text, password or whole number.
class TdialQOInputBox : public TdialQOTextBox {
public:
    TdialQOInputBox(std::string caption, std::string label, uint32_t flags, std::string text,
                    int32_t minimum = kInputMinimumDefault, int32_t maximum = kInputMaximumDefault);
    bool masked() const { return hasFlag(kTextPassword); }
    // The edit's display: one '#' per byte when masked, otherwise the text.
    std::string shownText() const;
    int32_t minimum() const { return m_minimum; }
    int32_t maximum() const { return m_maximum; }
    // Refuses an empty trimmed text (unless flag 1) and, with flag 256, a text that is not a
    // whole number within the range; the refusal goes to the status in the Important kind.
    bool ok(JDelphiStatus& status);

private:
    int32_t m_minimum;
    int32_t m_maximum;
};

// Path chooser: a folder path with a "&Folder..." button onto the folder browser.
class TdialQOFolderBox : public TdialQOTextBox {
public:
    using TdialQOTextBox::TdialQOTextBox;
    // "&Folder...": the browser, titled "Select a folder and choose OK.", starts at the
    // current text; a chosen folder replaces it. Answers whether one was chosen.
    bool browse(FolderChooserPort& chooser);
    bool ok(JDelphiStatus& status);
};

// A multi-line text with "&Copy".
class TdialQOMemoBox : public TdialQOTextBox {
public:
    using TdialQOTextBox::TdialQOTextBox;
    void copy(ClipboardPort& clipboard) const;
    // With flag 2 the text is trimmed; unless flag 1 an empty trimmed text is refused.
    bool ok(JDelphiStatus& status);
};

// The single selection list; the combo box is the same with a drop-down list.
class TdialQOSelectBox : public TdialQOBox {
public:
    TdialQOSelectBox(std::string caption, std::string label, std::vector<ListRow> rows,
                     int selected);
    const std::vector<ListRow>& rows() const { return m_rows; }
    int selected() const { return m_selected; }
    // An index outside the rows selects nothing.
    void select(int row);
    // OK without a selection shows 13091 and keeps the dialog open.
    bool ok(JDelphiStatus& status);
    // A click on a row selects it and acts as OK.
    bool click(int row, JDelphiStatus& status);
    // The row taken by OK, -1 before.
    int chosen() const { return m_chosen; }

private:
    std::vector<ListRow> m_rows;
    int m_selected;
    int m_chosen = -1;
};

class TdialQOComboBox : public TdialQOSelectBox {
public:
    using TdialQOSelectBox::TdialQOSelectBox;
};

// Several rows may be selected; OK takes them in list order.
class TdialQOMultiSelectBox : public TdialQOBox {
public:
    TdialQOMultiSelectBox(std::string caption, std::string label, std::vector<ListRow> rows);
    const std::vector<ListRow>& rows() const { return m_rows; }
    void setSelected(int row, bool on);
    bool isSelected(int row) const;
    void clearSelection();
    // OK with nothing selected shows 13091 and keeps the dialog open.
    bool ok(JDelphiStatus& status);
    const std::vector<int>& chosen() const { return m_chosen; }

private:
    std::vector<ListRow> m_rows;
    std::vector<bool> m_selected;
    std::vector<int> m_chosen;
};

// Rearranging rows with "&Up", "&Down" and dragging.
class TdialQOOrderBox : public TdialQOBox {
public:
    TdialQOOrderBox(std::string caption, std::string label, std::vector<ListRow> rows);
    const std::vector<ListRow>& rows() const { return m_rows; }
    int selected() const { return m_selected; }
    void select(int row);
    // Swap the selected row with its neighbour; the row stays selected. Without a selection
    // the message goes to the status and nothing moves; at the edge nothing moves.
    bool up(JDelphiStatus& status);
    bool down(JDelphiStatus& status);
    // A drop of row `from` onto row `to`: removed and inserted at the drop row's position.
    // Answers whether anything moved; the moved row becomes the selection.
    bool moveRow(int from, int to);
    // While dragging: -1 to scroll up (over the top visible row), +1 down (over the bottom
    // one), 0 otherwise.
    static int dragScroll(int overRow, int topVisible, int bottomVisible);
    // OK always closes; the new order is in rows().
    bool ok(JDelphiStatus& status);

private:
    std::vector<ListRow> m_rows;
    int m_selected = -1;
};

// A small table of texts edited in place.
class TdialQOStringGrid : public TdialQOBox {
public:
    TdialQOStringGrid(std::string caption, std::string label, uint32_t flags, JTable table,
                      int firstColumnWidth = 64, int defaultColumnWidth = 64);
    const JTable& table() const { return m_table; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    const std::string& cell(int row, int column) const { return m_table.get(row, column); }
    // Refused (false) in a read-only grid or outside the grid.
    bool setCell(int row, int column, std::string text);
    bool readOnly() const { return hasFlag(kGridReadOnly); }
    bool showsCopy() const { return hasFlag(kGridShowCopy); }
    int firstColumnWidth() const { return m_firstWidth; }
    int defaultColumnWidth() const { return m_defaultWidth; }
    // "&Copy": the label without its '&' as the first line, then the table, tab-separated.
    void copy(ClipboardPort& clipboard) const;
    // With flag 2 checks the descending numbers of column 1; on a failure the message goes to
    // the status and errorRow() names the row to move to.
    bool ok(JDelphiStatus& status);
    int errorRow() const { return m_errorRow; }

private:
    JTable m_table;
    int m_rows;
    int m_columns;
    int m_firstWidth;
    int m_defaultWidth;
    int m_errorRow = -1;
};

}  // namespace qo
