#pragma once

// The preferences dialog as a Qt dialog over the core's TdialQOTPreferences: a tree of the items
// at the left, the shown item's two-column grid at the right (its first row as the grid's
// headings), the status line and OK / Cancel. Child widgets carry object names for tests
// ("tree", "grid", "caption", "field", "status", "ok", "cancel").

#include <memory>
#include <vector>

#include <QDialog>

#include "dialogs/preferences_dialog.h"
#include "gui/dialog_grid.h"

class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qo {
class JLabelStatus;
}

namespace qo::gui {

class StatusLine;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(JQotBuffer& store, JPreferenceList* userDefaults,
                      std::vector<JItem*> printers, QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    TdialQOTPreferences& core() { return *m_core; }
    QTreeWidget* tree() const { return m_tree; }
    DialogGrid* grid() const { return m_grid; }
    QLabel* fieldLabel() const { return m_field; }
    StatusLine* statusLine() const { return m_status; }
    // Shows a node of the tree (as a click on it does).
    void showNode(int node);
    void pressOk();
    void reject() override;

private:
    void fillGrid();
    void cellEdited(int row, int column);
    void showField(int row);

    QTreeWidget* m_tree = nullptr;
    DialogGrid* m_grid = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_field = nullptr;
    StatusLine* m_status = nullptr;
    std::unique_ptr<JLabelStatus> m_labelStatus;
    std::unique_ptr<TdialQOTPreferences> m_core;
    std::vector<QTreeWidgetItem*> m_treeItems;  // one per node of the core's tree
    bool m_filling = false;
};

}  // namespace qo::gui
