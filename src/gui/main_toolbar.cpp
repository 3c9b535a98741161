// The main toolbar: the commands a teacher reaches for most, as buttons with icons and hints,
// and the sort buttons. A button is the menu item's own action, so it runs through the same
// gate and is enabled and checked with it; only the sort buttons are actions of their own,
// logged under their toolbar names and kept in step with the Sort students menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"

namespace qo::gui {

namespace {

constexpr int kMsgHintCopy = 18587;       // "Copy to clipboard"
constexpr int kMsgHintPaste = 18589;      // "Paste from clipboard"
constexpr int kMsgHintNew = 22830;        // "New markbook" … "Help contents" 22838
constexpr int kMsgHintSortFirst = 22824;  // "Sort the students alphabetically" …
constexpr int kMsgMenuSortFirst = 18964;  // "&Alphabetically" … "Group by &gender"

struct Button {
    const char* action;  // the menu item's object name; null for a separator
    const char* icon;
    int hint;  // 0: the item's own (Undo says what it takes back)
};

}  // namespace

void TmainQOT32::buildToolBar() {
    m_toolBar->setIconSize(QSize(22, 22));
    const Button buttons[] = {
        {"newAction", "document-new", kMsgHintNew},
        {"openAction", "document-open", kMsgHintNew + 1},
        {"saveAction", "document-save", kMsgHintNew + 2},
        {nullptr, nullptr, 0},
        {"undoAction", "edit-undo", 0},
        {"copyAction", "edit-copy", kMsgHintCopy},
        {"pasteAction", "edit-paste", kMsgHintPaste},
        {nullptr, nullptr, 0},
        {"newStudentAction", "contact-new", kMsgHintNew + 3},
        {"newTaskAction", "task-new", kMsgHintNew + 4},
        {"editCalculationAction", "accessories-calculator", 0},
        {nullptr, nullptr, 0},
        {"printMarksAction", "document-print-preview", kMsgHintNew + 5},
        {"printAllAction", "document-print", kMsgHintNew + 6},
        {nullptr, nullptr, 0},
    };
    for (const Button& button : buttons) {
        if (button.action == nullptr) {
            m_toolBar->addSeparator();
            continue;
        }
        auto* item = menuBar()->findChild<QAction*>(QString::fromLatin1(button.action));
        if (item == nullptr) continue;
        item->setIcon(themedIcon(button.icon));
        if (button.hint != 0) item->setToolTip(messageText(button.hint));
        m_toolBar->addAction(item);
    }

    const char* const sortIcons[kSortCount] = {"sort-alphabetical", "sort-numerical",
                                               "sort-unsorted",     "sort-reverse",
                                               "group-by-class",    "group-by-gender"};
    const char* const sortNames[kSortCount] = {"sortAlphabeticalButton", "sortNumericalButton",
                                               "sortUnsortedButton",     "sortReverseButton",
                                               "groupByClassButton",     "groupByGenderButton"};
    auto* orders = new QActionGroup(m_toolBar);
    for (int i = 0; i < kSortCount; ++i) {
        // The caption names the button where the desktop shows text instead of icons.
        auto* button =
            new QAction(themedIcon(sortIcons[i]),
                        messageText(kMsgMenuSortFirst + i).remove(QLatin1Char('&')), m_toolBar);
        button->setObjectName(QString::fromLatin1(sortNames[i]));
        button->setToolTip(messageText(kMsgHintSortFirst + i));
        button->setCheckable(true);
        if (i < kSortReverse) orders->addAction(button);
        connect(button, &QAction::triggered, this,
                [this, i](bool checked) { sortStudents(i, checked, true); });
        m_sortButtons[i] = button;
        m_toolBar->addAction(button);
        if (i == kSortReverse - 1) m_toolBar->addSeparator();
    }
    m_toolBar->addSeparator();
    for (const Button& button : {Button{"findStudentAction", "edit-find", kMsgHintNew + 7},
                                 Button{"helpContentsAction", "help-contents", kMsgHintNew + 8}}) {
        auto* item = menuBar()->findChild<QAction*>(QString::fromLatin1(button.action));
        if (item == nullptr) continue;
        item->setIcon(themedIcon(button.icon));
        item->setToolTip(messageText(button.hint));
        m_toolBar->addAction(item);
    }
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
