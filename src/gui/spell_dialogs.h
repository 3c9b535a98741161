#pragma once

// The spelling dialogs and the report comment editor as Qt dialogs. The editor marks the
// possible errors (red, underlined) and offers, on right-click inside a marked word, "&Add
// word", "&Ignore word" and up to ten suggestions; every decision is the core box's. Object
// names for tests: "editor", "spelling", "copy", "categories", "statements", and in the Spell
// Checker "replacement", "suggestions", "context", "replace", "ignore", "addWord", "close".

#include <string>

#include <QDialog>
#include <QTextEdit>

#include "gui/toolkit_dialogs.h"
#include "popups/report_comment.h"
#include "popups/spell_boxes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;

namespace qo::gui {

// The rich editor of the Spell Box and the report comment editor.
class SpellEditor : public QTextEdit {
    Q_OBJECT
public:
    SpellEditor(TdialQOSpellBox& box, ClipboardPort& clipboard, QWidget* parent = nullptr);
    // The text as the checker sees it: one byte for every position of the editor, LF line ends.
    std::string positionText() const;
    // "&Spelling": the box checks the text and the errors are marked.
    void checkSpelling(JDelphiStatus& status);
    void showMarks();
    // The context menu for the position (built, not shown), for tests and the right-click.
    QMenu* contextMenuAt(int position);

signals:
    void spellingRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void replaceWord(int position, const std::string& replacement);
    TdialQOSpellBox& m_box;
    ClipboardPort& m_clipboard;
    bool m_marking = false;
};

// The Spell Box (rich, with marks) and, with flag 8, the plain Spell Box whose "&Spelling" steps
// through the errors in the Spell Checker dialog.
class SpellBoxDialog : public BoxDialog {
    Q_OBJECT
public:
    SpellBoxDialog(TdialQOSpellBox& box, ClipboardPort& clipboard, QWidget* parent = nullptr);
    SpellEditor* editor() const { return m_editor; }
    QPushButton* spellingButton() const { return m_spelling; }

protected:
    // The report comment editor puts its bank beside the editor.
    SpellBoxDialog(TdialQOSpellBox& box, ClipboardPort& clipboard, const char* formCaption,
                   QWidget* side, QWidget* parent);
    bool check() override;
    void spelling();

private:
    TdialQOSpellBox& m_box;
    ClipboardPort& m_clipboard;
    SpellEditor* m_editor;
    QPushButton* m_spelling;
    QPushButton* m_copy;
};

// The step-through Spell Checker dialog.
class SpellCheckerDialog : public QDialog {
    Q_OBJECT
public:
    SpellCheckerDialog(TdialQOSpellChecker& checker, QWidget* parent = nullptr);
    QLineEdit* replacement() const { return m_replacement; }
    QListWidget* suggestions() const { return m_suggestions; }
    QLabel* context() const { return m_context; }

private:
    void showCurrent();
    void next();
    TdialQOSpellChecker& m_checker;
    QLineEdit* m_replacement;
    QListWidget* m_suggestions;
    QLabel* m_context;
};

class ReportBoxDialog : public SpellBoxDialog {
    Q_OBJECT
public:
    ReportBoxDialog(TdialQOReportBox& box, ClipboardPort& clipboard, QWidget* parent = nullptr);
    QComboBox* categories() const { return m_categories; }
    QListWidget* statements() const { return m_statements; }
    // Double-click on a statement row.
    void insertStatement(int row);

private:
    ReportBoxDialog(TdialQOReportBox& box, ClipboardPort& clipboard, QWidget* side,
                    QComboBox* categories, QListWidget* statements, QWidget* parent);
    void textChanged();
    TdialQOReportBox& m_box;
    QComboBox* m_categories;
    QListWidget* m_statements;
    QString m_accepted;  // the text as last accepted within the limit
    int m_acceptedCursor = 0;
};

}  // namespace qo::gui
