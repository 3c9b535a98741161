#pragma once

// The generic dialogs as Qt dialogs. Each one shows a core dialog object (TdialQOInputBox, ...)
// and leaves every decision to it: the widgets only carry what the user did into the object,
// and OK closes the dialog only when the object's own check passes. A refused OK leaves the
// dialog open with the check's message on the status label in the Important colour.
//
// The child widgets carry object names ("ok", "cancel", "help", "edit", "memo", "list",
// "combo", "grid", "up", "down", "copy", "folder", "status") so that tests and accessibility
// tools can find them.

#include <functional>
#include <memory>

#include <QDialog>
#include <QListWidget>
#include <QTimer>

#include "foundation/status.h"
#include "gui/dialog_grid.h"
#include "popups/popups.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace qo {
class ClipboardPort;
}

namespace qo::gui {

class StatusLine;

// Memos hold CR LF line ends in the core; the editors want LF alone.
QString memoFromCore(const std::string& text);
std::string memoToCore(const QString& shown);
// A dialog button captioned from the catalogue, with an object name for tests.
QPushButton* makeButton(int number, const char* name, QWidget* parent);

// What every toolkit dialog has: caption, label, status label and OK, Cancel and "&Help".
class BoxDialog : public QDialog {
    Q_OBJECT
public:
    BoxDialog(TdialQOBox& box, const char* formCaption, QWidget* parent);
    ~BoxDialog() override;

    QLabel* label() const { return m_label; }
    StatusLine* statusLine() const { return m_status; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }
    // The help topic "&Help" shows.
    void setHelpTopic(const QString& topic);
    JDelphiStatus& status();

    // What OK does: carry the widgets into the core object and run its check; the dialog closes
    // with OK only when it passes.
    void pressOk();

protected:
    // The input widget under the label (the label's accelerator moves the focus to it), and
    // optional buttons beside OK.
    void setInput(QWidget* input);
    void addButton(QPushButton* button);
    // Carries the widgets into the core object and runs its check.
    virtual bool check() = 0;

private:
    TdialQOBox& m_box;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QLabel* m_label = nullptr;
    StatusLine* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    std::unique_ptr<JLabelStatus> m_labelStatus;
};

class InputBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    InputBoxDialog(TdialQOInputBox& box, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }

protected:
    bool check() override;

private:
    TdialQOInputBox& m_box;
    QLineEdit* m_edit;
};

class FolderBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    FolderBoxDialog(TdialQOFolderBox& box, FolderChooserPort& chooser, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QPushButton* folderButton() const { return m_folder; }

protected:
    bool check() override;

private:
    TdialQOFolderBox& m_box;
    FolderChooserPort& m_chooser;
    QLineEdit* m_edit;
    QPushButton* m_folder;
};

class MemoBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    MemoBoxDialog(TdialQOMemoBox& box, ClipboardPort& clipboard, QWidget* parent = nullptr);
    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* copyButton() const { return m_copy; }

protected:
    bool check() override;

private:
    void takeText();
    TdialQOMemoBox& m_box;
    ClipboardPort& m_clipboard;
    QPlainTextEdit* m_memo;
    QPushButton* m_copy;
};

class SelectBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    SelectBoxDialog(TdialQOSelectBox& box, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }

protected:
    bool check() override;

private:
    TdialQOSelectBox& m_box;
    QListWidget* m_list;
};

class ComboBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    ComboBoxDialog(TdialQOComboBox& box, QWidget* parent = nullptr);
    QComboBox* combo() const { return m_combo; }

protected:
    bool check() override;

private:
    TdialQOComboBox& m_box;
    QComboBox* m_combo;
};

class MultiSelectBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    MultiSelectBoxDialog(TdialQOMultiSelectBox& box, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }

protected:
    bool check() override;

private:
    TdialQOMultiSelectBox& m_box;
    QListWidget* m_list;
};

// The order box's list: a row dragged onto another row moves there; while a drag hovers over
// the top or bottom visible row the list scrolls one row per timer tick.
class OrderList : public QListWidget {
    Q_OBJECT
public:
    using DropHandler = std::function<void(int from, int to)>;
    OrderList(DropHandler onDrop, QWidget* parent);
    int scrollDirection() const { return m_direction; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void stopScrolling();
    DropHandler m_onDrop;
    QTimer m_scrollTimer;
    int m_direction = 0;
};

class OrderBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    OrderBoxDialog(TdialQOOrderBox& box, QWidget* parent = nullptr);
    OrderList* list() const { return m_list; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    // A drop of row `from` onto row `to`, as the list reports it.
    void dropRow(int from, int to);

protected:
    bool check() override;

private:
    void fill();
    void takeSelection();
    TdialQOOrderBox& m_box;
    OrderList* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
};

class StringGridDialog : public BoxDialog {
    Q_OBJECT
public:
    StringGridDialog(TdialQOStringGrid& box, ClipboardPort& clipboard, QWidget* parent = nullptr);
    DialogGrid* grid() const { return m_grid; }
    QPushButton* copyButton() const { return m_copy; }

protected:
    bool check() override;

private:
    void takeCells();
    TdialQOStringGrid& m_box;
    ClipboardPort& m_clipboard;
    DialogGrid* m_grid;
    QPushButton* m_copy;
};

// The frame the step-by-step assistants share: an optional title over the pages, a status line
// for refusals, and Back, Next (the default button), Cancel, which rejects the dialog, and Help
// with the assistant's topic.
struct AssistantFrame {
    QLabel* status = nullptr;
    QPushButton* back = nullptr;
    QPushButton* next = nullptr;
};
AssistantFrame buildAssistantFrame(QDialog& dialog, QWidget* title, QWidget* pages,
                                   const QString& helpTopic, std::function<void()> back,
                                   std::function<void()> next);

}  // namespace qo::gui
