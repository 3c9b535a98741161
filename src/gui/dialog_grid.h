#pragma once

// The one editing behaviour of every table in a dialog: typing replaces the current cell, F2 or
// a double click edits it, and Enter stores the edit once and moves on. Where Enter moves is the
// owner's rule (the next row when none is given); past the rule's end the focus goes to the
// dialog's button that finishes the page (OK, Next). A column may offer a fixed choice of texts
// (Yes / No) instead of free typing.

#include <functional>
#include <vector>

#include <QTableWidget>

#include "dialogs/calculation_dialog.h"

class QAbstractButton;

namespace qo::gui {

class DialogGrid : public QTableWidget {
    Q_OBJECT
public:
    // Where Enter goes from a cell: the next cell, or the finishing button.
    using EnterRule = std::function<GridEnter(int row, int column)>;
    // The texts a cell may take; an empty answer means free typing.
    using Choices = std::function<QStringList(int row, int column)>;

    DialogGrid(int rows, int columns, QWidget* parent);

    void setEnterRule(EnterRule rule) { m_rule = std::move(rule); }
    void setFinishButton(QAbstractButton* button) { m_finish = button; }
    void setChoices(Choices choices);
    QStringList choicesAt(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveOn(const GridEnter& to);

    EnterRule m_rule;
    Choices m_choices;
    QAbstractButton* m_finish = nullptr;
};

}  // namespace qo::gui
