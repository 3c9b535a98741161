#pragma once

// The Print Assistant ("Print Assistant", TdialQOTPrintHelper): the pages of PrintAssistant as
// a dialog with "< &Back", "&Next >" (on the last page "&Finish") and Cancel. The widgets only
// carry the choices into the core object; a refused Next keeps the page with the object's
// message on the status line.

#include <QDialog>

#include "dialogs/print_assistant.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace qo {
class JQotPreview;
}

namespace qo::gui {

class TdialQOTPrintHelper : public QDialog {
    Q_OBJECT
public:
    explicit TdialQOTPrintHelper(JQotBuffer& store, QWidget* parent = nullptr);

    PrintAssistant& assistant() { return m_assistant; }
    void pressNext();
    void pressBack();
    QString statusText() const;

private:
    QWidget* addPage(PrintPage page, QWidget* content);
    QWidget* questionPage(PrintPage page, QButtonGroup*& group);
    QWidget* checkListPage(PrintPage page, const std::vector<JItem*>& items, QListWidget*& list);
    void readPage();
    void showPage();

    PrintAssistant m_assistant;
    QStackedWidget* m_pages = nullptr;
    QButtonGroup* m_type = nullptr;
    QButtonGroup* m_table = nullptr;
    QButtonGroup* m_graph = nullptr;
    QButtonGroup* m_sorting = nullptr;
    QButtonGroup* m_allClasses = nullptr;
    QButtonGroup* m_grouping = nullptr;
    QListWidget* m_students = nullptr;
    QListWidget* m_tasks = nullptr;
    QListWidget* m_sortTask = nullptr;
    QListWidget* m_classes = nullptr;
    QCheckBox* m_grid = nullptr;
    QCheckBox* m_shade = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};

// Help > Print assistant: prepares the preview's options, shows the dialog and, after Finish,
// makes the chosen report in the preview. Answers whether a report was made.
bool runPrintAssistantDialog(JQotBuffer& store, JQotPreview& preview, QWidget* parent);

}  // namespace qo::gui
