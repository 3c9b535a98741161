#pragma once

// The Estimate Assistant: the pages of EstimateAssistant as a dialog with "< &Back", "&Next >"
// (on the last page "&Finish") and Cancel. The widgets only carry the choices into the core
// object; a refused Next keeps the page with the object's message on the status line.

#include <QDialog>

#include "calc/estimates.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace qo::gui {

class EstimateAssistantDialog : public QDialog {
    Q_OBJECT
public:
    EstimateAssistantDialog(JQotBuffer& store, QWidget* parent = nullptr);

    EstimateAssistant& assistant() { return m_assistant; }
    // What the buttons do; Finish runs the estimates and closes the dialog.
    void pressNext();
    void pressBack();
    QString statusText() const;
    QPushButton* nextButton() const { return m_next; }

private:
    QWidget* questionPage(const std::string& question, const std::vector<std::string>& choices,
                          QButtonGroup*& group, QLabel** questionLabel = nullptr);
    QWidget* checkListPage(const std::string& label, const std::vector<JItem*>& items,
                           QListWidget*& list);
    void readPage();
    void showPage();

    EstimateAssistant m_assistant;
    QStackedWidget* m_pages = nullptr;
    QButtonGroup* m_allStudents = nullptr;
    QButtonGroup* m_guide = nullptr;
    QButtonGroup* m_comparison = nullptr;
    QListWidget* m_students = nullptr;
    QListWidget* m_tasks = nullptr;
    QListWidget* m_guideTasks = nullptr;
    QListWidget* m_classes = nullptr;
    QLineEdit* m_mean = nullptr;
    QLineEdit* m_sd = nullptr;
    QLineEdit* m_result = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace qo::gui
