#pragma once

// The Edit Calculation dialog and its options dialogs as Qt dialogs over the core's objects
// (TdialQOTCalculation and the TdialQOTCalc... options). The widgets carry what the user does
// into those objects and show their state again; every check and every stored definition is
// the core's. Child widgets carry object names ("kinds", "tasks", "available", "include",
// "remove", "options", "classes", "clear", "freeze", "ok", "cancel", "status"; in an options
// dialog "box0", "box1", "edit0" ... "edit3", "grid", "applied", "others") for tests.

#include <memory>

#include <QDialog>

#include "dialogs/calculation_dialog.h"
#include "gui/dialog_grid.h"
#include "gui/toolkit_dialogs.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qo::gui {

class StatusLine;

// One dialog class for every options dialog; its widgets follow the core object's kind.
class CalcOptionsDialog : public BoxDialog {
    Q_OBJECT
public:
    CalcOptionsDialog(TdialQOTCalcOptions& options, QWidget* parent = nullptr);
    QCheckBox* box(int index) const;
    QLineEdit* edit(int index) const;
    DialogGrid* grid() const { return m_grid; }
    QListWidget* applied() const { return m_applied; }
    QListWidget* others() const { return m_others; }

protected:
    bool check() override;

private:
    QCheckBox* addBox(QWidget* page, int caption, bool checked);
    QLineEdit* addEdit(QWidget* page, int caption, const std::string& text);
    void buildGrid(QWidget* page, int rows, int headingFirst, int headingSecond);
    void buildClasses(QWidget* page);
    void fillClasses();
    void takeEntries();
    void showRefusal();
    void updateEnabled();

    TdialQOTCalcOptions& m_options;
    std::vector<QCheckBox*> m_boxes;
    std::vector<QLineEdit*> m_edits;
    DialogGrid* m_grid = nullptr;
    int m_firstRow = 0;  // the grid's first data row
    QListWidget* m_applied = nullptr;
    QListWidget* m_others = nullptr;
};

class CalculationDialog : public QDialog {
    Q_OBJECT
public:
    CalculationDialog(TdialQOTCalculation& dialog, QWidget* parent = nullptr);
    ~CalculationDialog() override;

    TdialQOTCalculation& core() { return m_core; }
    QListWidget* kinds() const { return m_kinds; }
    QListWidget* tasks() const { return m_tasks; }
    QListWidget* available() const { return m_available; }
    QPushButton* optionsButton() const { return m_options; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* freezeButton() const { return m_freeze; }
    StatusLine* statusLine() const { return m_status; }

    // What the buttons do.
    void pressInclude();
    void pressRemove();
    void pressOptions();
    void pressClasses();
    void pressClear();
    void pressFreeze();
    void pressOk();

private:
    void showState();
    void fillTasks(int selectTask, int selectAvailable);

    TdialQOTCalculation& m_core;
    QListWidget* m_kinds = nullptr;
    QListWidget* m_tasks = nullptr;
    QListWidget* m_available = nullptr;
    QPushButton* m_include = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_options = nullptr;
    QPushButton* m_classes = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_freeze = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    StatusLine* m_status = nullptr;
    std::unique_ptr<JLabelStatus> m_labelStatus;
};

// Shows the dialog modally over the parent.
class QtCalculationDialogPort : public CalculationDialogPort {
public:
    explicit QtCalculationDialogPort(QWidget* parent) : m_parent(parent) {}
    bool runCalculationDialog(TdialQOTCalculation& dialog) override;

private:
    QWidget* m_parent;
};

}  // namespace qo::gui
