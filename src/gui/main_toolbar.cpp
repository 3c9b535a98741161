// The main toolbar: the commands a teacher reaches for most, as buttons with icons and hints,
// and the sort buttons. A button is the menu item's own action, so it runs through the same
// gate and is enabled and checked with it; only the sort buttons are actions of their own,
// logged under their toolbar names and kept in step with the Sort students menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "foundation/message_ids.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "shell/command_table.h"

namespace qo::gui {

namespace {

// A button for a menu item: the command table's row gives its icon and hint, but for the
// print preview's items, which name theirs here.
struct Button {
    const char* action;  // the menu item's object name; null for a separator
    const char* icon = nullptr;
    int hint = 0;  // 0: the item's own (Undo says what it takes back)
};

}  // namespace

void TmainQOT32::buildToolBar() {
    m_toolBar->setIconSize(QSize(22, 22));
    const auto add = [this](Button button) {
        if (button.action == nullptr) {
            m_toolBar->addSeparator();
            return;
        }
        auto* item = menuBar()->findChild<QAction*>(QString::fromLatin1(button.action));
        if (item == nullptr) return;
        if (button.icon == nullptr) {
            const CommandRow& row = commandRow(button.action);
            button.hint = row.hint;
        } else {
            item->setIcon(themedIcon(button.icon));
        }
        if (button.hint != 0) item->setToolTip(messageText(button.hint));
        m_toolBar->addAction(item);
    };
    const Button buttons[] = {
        {"newAction"},
        {"openAction"},
        {"saveAction"},
        {nullptr},
        {"undoAction"},
        {"copyAction"},
        {"pasteAction"},
        {nullptr},
        {"newStudentAction"},
        {"newTaskAction"},
        {"editCalculationAction"},
        {nullptr},
        {"printMarksAction", "document-print-preview", kMsgHintPrintMarks},
        {"printAllAction", "document-print", kMsgHintPrintAll},
        {nullptr},
    };
    for (const Button& button : buttons) add(button);

    const char* const sortButtons[kSortCount] = {"sortAlphabeticalButton", "sortNumericalButton",
                                                 "sortUnsortedButton",     "sortReverseButton",
                                                 "groupByClassButton",     "groupByGenderButton"};
    auto* orders = new QActionGroup(m_toolBar);
    for (int i = 0; i < kSortCount; ++i) {
        const CommandRow& row = commandRow(sortButtons[i]);
        // The caption names the button where the desktop shows text instead of icons.
        auto* button = new QAction(themedIcon(std::string(row.icon).c_str()),
                                   messageText(row.caption).remove(QLatin1Char('&')), m_toolBar);
        button->setObjectName(QString::fromLatin1(sortButtons[i]));
        button->setToolTip(messageText(row.hint));
        button->setCheckable(true);
        if (i < kSortReverse) orders->addAction(button);
        connect(button, &QAction::triggered, this,
                [this, i](bool checked) { sortStudents(i, checked, true); });
        m_sortButtons[i] = button;
        m_toolBar->addAction(button);
        if (i == kSortReverse - 1) m_toolBar->addSeparator();
    }
    m_toolBar->addSeparator();
    add({"findStudentAction"});
    add({"helpContentsAction"});
    // A screen reader names each button by what it does, and the pointer's tip says it.
    for (QAction* action : m_toolBar->actions()) {
        if (action->isSeparator()) continue;
        QString name = action->text().remove(QLatin1Char('&'));
        if (name.endsWith(QLatin1String("..."))) name.chop(3);
        if (action->toolTip().isEmpty()) action->setToolTip(name);
        if (QWidget* widget = m_toolBar->widgetForAction(action)) {
            widget->setAccessibleName(name);
            widget->setAccessibleDescription(action->toolTip());
        }
    }
    updateSortChecks();
}

}  // namespace qo::gui
