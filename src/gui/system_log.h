#pragma once

// Tools > Advanced > System log: the diagnostic text in a window the user can read and copy
// from, to hand to whoever looks after the program.

#include <vector>

#include <QDialog>

#include "shell/system_log.h"

class QPlainTextEdit;

namespace qo::gui {

class SystemLogDialog : public QDialog {
    Q_OBJECT
public:
    explicit SystemLogDialog(const std::vector<SystemLogLine>& lines, QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};

}  // namespace qo::gui
