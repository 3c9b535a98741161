#pragma once

// Typing into a dialog's table as a teacher does: keys go to the table, or to its editor once
// one is open, and Enter is followed by the turns of the event loop that finish the edit. The
// warnings Qt prints meanwhile are kept, for the tests that must see none.

#include <QCoreApplication>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

namespace qo::test {

inline QWidget* keyTargetOf(QTableWidget* grid) {
    // An open editor is a visible child of the grid that has the grid's focus.
    QWidget* focus = grid->focusWidget();
    if (focus != nullptr && focus != grid && grid->isAncestorOf(focus) && focus->isVisible())
        return focus;
    return grid;
}

inline void typeInGrid(QTableWidget* grid, const QString& text) {
    for (const QChar c : text) QTest::keyClick(keyTargetOf(grid), c.toLatin1());
}

inline void enterInGrid(QTableWidget* grid) {
    QTest::keyClick(keyTargetOf(grid), Qt::Key_Return);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Keeps Qt's warnings while it lives.
class QtWarnings {
public:
    QtWarnings() {
        s_kept = &m_kept;
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg && s_kept != nullptr)
                    s_kept->push_back(text);
            });
    }
    ~QtWarnings() {
        qInstallMessageHandler(m_previous);
        s_kept = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    const QStringList& kept() const { return m_kept; }

private:
    static inline QStringList* s_kept = nullptr;
    QStringList m_kept;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace qo::test
