/*
 * Runs the core's dialog boxes and its file and folder choosers with Qt widgets. Each run method
 * wraps the core box in its Qt dialog with the port's parent, and with the clipboard for the boxes
 * that take it, and answers true only when both the dialog and the box itself accepted. The file
 * choosers turn the core's pipe-separated filter string into Qt name filters and write the chosen
 * paths back into the FileDialog.
 */
#include "gui/qt_dialog_port.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/cp1252.h"
#include "gui/spell_dialogs.h"
#include "gui/toolkit_dialogs.h"

namespace qo::gui {

namespace {

// A box closed with OK counts only when its own check let it close.
template <typename Dialog, typename Box>
bool runBox(Dialog& dialog, const Box& box) {
    return dialog.exec() == QDialog::Accepted && box.accepted();
}

// Information is also the answer for any value outside the three cases.
QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

QtDialogPort::QtDialogPort(QWidget* parent, ClipboardPort* clipboard)
    : m_parent(parent), m_clipboard(clipboard != nullptr ? *clipboard : m_systemClipboard) {}

bool QtDialogPort::runInputBox(TdialQOInputBox& box) {
    InputBoxDialog dialog(box, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runFolderBox(TdialQOFolderBox& box) {
    FolderBoxDialog dialog(box, *this, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runMemoBox(TdialQOMemoBox& box) {
    MemoBoxDialog dialog(box, m_clipboard, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runSpellBox(TdialQOSpellBox& box) {
    SpellBoxDialog dialog(box, m_clipboard, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runReportBox(TdialQOReportBox& box) {
    ReportBoxDialog dialog(box, m_clipboard, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runSelectBox(TdialQOSelectBox& box) {
    SelectBoxDialog dialog(box, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runComboBox(TdialQOComboBox& box) {
    ComboBoxDialog dialog(box, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runMultiSelectBox(TdialQOMultiSelectBox& box) {
    MultiSelectBoxDialog dialog(box, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runOrderBox(TdialQOOrderBox& box) {
    OrderBoxDialog dialog(box, m_parent);
    return runBox(dialog, box);
}

bool QtDialogPort::runStringGrid(TdialQOStringGrid& box) {
    StringGridDialog dialog(box, m_clipboard, m_parent);
    return runBox(dialog, box);
}

// The detail line appears only when it has text, Escape always answers No, and the default button
// follows defaultYes.
bool QtDialogPort::askQuestion(const Question& question) {
    QMessageBox box(QMessageBox::Question, fromCp1252(question.caption), fromCp1252(question.text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    if (!question.detail.empty()) box.setInformativeText(fromCp1252(question.detail));
    box.setDefaultButton(question.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogPort::showNotice(const Notice& notice) {
    QMessageBox box(qtIcon(notice.icon), fromCp1252(notice.caption), fromCp1252(notice.text),
                    QMessageBox::Ok, m_parent);
    box.exec();
}

std::optional<std::string> QtDialogPort::chooseFolder(const std::string& title,
                                                      const std::string& initialFolder) {
    QFileDialog dialog(m_parent, fromCp1252(title), fromPath(initialFolder));
    dialog.setFileMode(QFileDialog::Directory);
    // Folders of the file system only, and no way to make a new one from here.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::ReadOnly);
    // Cancel and an empty selection both give no folder.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return toPath(chosen.first());
}

// Reads the filter as text and pattern pairs; a trailing text without patterns is dropped. For
// example "Markbooks|*.mk;*.mkb" gives "Markbooks (*.mk *.mkb)", while a text already ending in
// ")" is kept as it is.
QStringList QtDialogPort::nameFilters(const std::string& filter) {
    QStringList filters;
    const QStringList parts = fromCp1252(filter).split(QChar('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QChar(';'), QChar(' '));
        // Qt reads the patterns from the last bracket of the entry.
        if (!text.endsWith(QChar(')'))) text += QStringLiteral(" (") + patterns + QChar(')');
        filters << text;
    }
    return filters;
}

bool QtDialogPort::chooseFile(FileDialog& dialog, bool save) {
    QFileDialog qt(m_parent, fromCp1252(dialog.title), fromPath(dialog.initialFolder));
    // Qt's own dialog behaves the same on every desktop; the core asks its own question before
    // a file is replaced.
    qt.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    qt.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows any name; opening needs existing files, several only when the dialog asks for
    // multiple.
    qt.setFileMode(save              ? QFileDialog::AnyFile
                   : dialog.multiple ? QFileDialog::ExistingFiles
                                     : QFileDialog::ExistingFile);
    const QStringList filters = nameFilters(dialog.filter);
    if (!filters.isEmpty()) qt.setNameFilters(filters);
    if (!dialog.defaultExtension.empty()) qt.setDefaultSuffix(fromCp1252(dialog.defaultExtension));
    if (!dialog.fileName.empty()) {
        // A pattern such as "*.mk" narrows the list; a name is proposed as the selection.
        const QString name = fromPath(dialog.fileName);
        if (name.contains(QChar('*')) || name.contains(QChar('?')))
            qt.setNameFilters(QStringList{name} + filters);
        else
            qt.selectFile(name);
    }
    if (qt.exec() != QDialog::Accepted) return false;
    const QStringList chosen = qt.selectedFiles();
    if (chosen.isEmpty()) return false;
    // The old list is cleared only after a choice, so Cancel leaves the dialog's fields as they
    // were.
    dialog.files.clear();
    for (QString path : chosen) {
        // A name typed without an extension gets the one of the file type chosen in the list
        // ("Excel workbooks (*.xlsx)" gives .xlsx); "All files" leaves it as typed.
        if (save && QFileInfo(path).suffix().isEmpty()) {
            static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
            // Only the first "*.ext" of the selected filter counts: "(*.mk *.mkb)" adds .mk.
            const QRegularExpressionMatch match = pattern.match(qt.selectedNameFilter());
            if (match.hasMatch()) path += QChar('.') + match.captured(1);
        }
        dialog.files.push_back(toPath(path));
    }
    // fileName gets the first chosen path, so a caller reading a single file finds it there.
    dialog.fileName = dialog.files.front();
    return true;
}

bool QtDialogPort::chooseOpenFile(FileDialog& dialog) {
    return chooseFile(dialog, false);
}

bool QtDialogPort::chooseSaveFile(FileDialog& dialog) {
    return chooseFile(dialog, true);
}

}  // namespace qo::gui
