#pragma once

// The Qt side of the core's dialog ports: the generic boxes as the toolkit dialogs, questions
// and notices as message boxes, and Qt's own folder browser and file dialogs. Every dialog is
// modal over the parent window given here.

#include <optional>
#include <string>

#include <QStringList>

#include "gui/qt_clipboard.h"
#include "popups/popups.h"

class QWidget;

namespace qo::gui {

class QtDialogPort : public DialogPort {
public:
    // The clipboard (not owned) defaults to the system clipboard.
    explicit QtDialogPort(QWidget* parent = nullptr, ClipboardPort* clipboard = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }
    QWidget* parent() const { return m_parent; }

    // PopupPort
    bool runInputBox(TdialQOInputBox& box) override;
    bool runFolderBox(TdialQOFolderBox& box) override;
    bool runMemoBox(TdialQOMemoBox& box) override;
    bool runSelectBox(TdialQOSelectBox& box) override;
    bool runComboBox(TdialQOComboBox& box) override;
    bool runMultiSelectBox(TdialQOMultiSelectBox& box) override;
    bool runOrderBox(TdialQOOrderBox& box) override;
    bool runStringGrid(TdialQOStringGrid& box) override;
    bool runSpellBox(TdialQOSpellBox& box) override;
    bool runReportBox(TdialQOReportBox& box) override;
    // QuestionPort
    bool askQuestion(const Question& question) override;
    void showNotice(const Notice& notice) override;
    // FolderChooserPort
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initialFolder) override;
    // FileChooserPort
    bool chooseOpenFile(FileDialog& dialog) override;
    bool chooseSaveFile(FileDialog& dialog) override;

    // The file dialog's filter "Text|patterns|Text|patterns" in Qt's form, one entry for each
    // pair: "Markbooks (*.mk)".
    static QStringList nameFilters(const std::string& filter);

private:
    bool chooseFile(FileDialog& dialog, bool save);
    QWidget* m_parent;
    QtClipboard m_systemClipboard;
    ClipboardPort& m_clipboard;
};

}  // namespace qo::gui
