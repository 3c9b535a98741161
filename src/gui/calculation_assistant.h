#pragma once

// The Calculation Assistant as a dialog with "< &Back", "&Next >" (on the last page "&Finish")
// and Cancel over the core's TdialQOTCalculationHelper. The widgets carry the entries into the
// core object and show its state; a refused Next keeps the page with the core's message on the
// status line and the refused cell current. Child widgets carry object names for tests
// ("pages", "tasks", "existing", "classes", "name", "maximum", "count", "grades", "weights",
// "mean", "sd", "summary", "status", "back", "next", "cancel"; the choice pages' buttons
// "store0", "single0" ... by page and position).

#include <QDialog>

#include "dialogs/calculation_assistant.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace qo::gui {

class DialogGrid;

class CalculationAssistantDialog : public QDialog {
    Q_OBJECT
public:
    CalculationAssistantDialog(JQotBuffer& store, QuestionPort& questions,
                               QWidget* parent = nullptr);

    TdialQOTCalculationHelper& assistant() { return m_assistant; }
    // What the buttons do; Finish stores the calculation and closes the dialog with OK.
    void pressNext();
    void pressBack();
    QString statusText() const;

private:
    QWidget* page(int heading, const std::vector<int>& lines, QWidget* content = nullptr);
    QWidget* choices(const char* name, const std::vector<int>& captions, QButtonGroup*& group);
    QListWidget* checkList(const char* name, const std::vector<JItem*>& items);
    void readPage();
    void showPage();
    void showStatus();

    TdialQOTCalculationHelper m_assistant;
    QStackedWidget* m_pages = nullptr;
    QListWidget* m_tasks = nullptr;
    QListWidget* m_existing = nullptr;
    QListWidget* m_classes = nullptr;
    QButtonGroup* m_store = nullptr;
    QButtonGroup* m_single = nullptr;
    QButtonGroup* m_multi = nullptr;
    QButtonGroup* m_grade = nullptr;
    QButtonGroup* m_all = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_maximum = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_mean = nullptr;
    QLineEdit* m_sd = nullptr;
    DialogGrid* m_grades = nullptr;
    DialogGrid* m_weights = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace qo::gui
