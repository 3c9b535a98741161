/*
 * Shows the core's file lock choices as a modal dialog with one check box per lock box, each
 * starting from the lock's state, and OK, Cancel and an optional Help button in a column. OK
 * copies every box into the lock and closes the dialog only when the lock's ok() agrees. Cancel
 * writes nothing back. QtFileLockPort runs the dialog and reports whether it was accepted.
 */
#include "gui/file_lock_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"

namespace qo::gui {

FileLockDialog::FileLockDialog(TdialQOTFileLock& lock, QWidget* parent)
    : QDialog(parent), m_lock(lock) {
    setWindowTitle(fromCp1252(lock.caption()));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    auto* boxes = new QVBoxLayout;
    // m_boxes has exactly kBoxes elements, so at() in this loop always stays in range.
    for (int i = 0; i < TdialQOTFileLock::kBoxes; ++i) {
        auto* check = new QCheckBox(fromCp1252(lock.boxCaption(i)), this);
        check->setObjectName(QStringLiteral("lock%1").arg(i));
        check->setChecked(lock.checked(i));
        boxes->addWidget(check);
        m_boxes.at(static_cast<std::size_t>(i)) = check;
    }
    boxes->addStretch(1);
    layout->addLayout(boxes, 1);
    // The buttons stand in a column at the right; with Help hidden, OK and Cancel move up.
    auto* buttons = new QVBoxLayout;
    m_ok = new QPushButton(fromCp1252(message(kMsgOk)), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(fromCp1252(message(kMsgCancel)), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* help = new QPushButton(fromCp1252(message(kMsgMenuHelp)), this);
    help->setObjectName(QStringLiteral("help"));
    // Hiding the button also takes it out of the column, so OK and Cancel close up. Disabling it
    // keeps it from being pressed while hidden.
    help->setVisible(!lock.helpHidden());
    help->setEnabled(!lock.helpHidden());
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &FileLockDialog::pressOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FileLockDialog::pressOk() {
    // Every box is written into the lock before ok() is asked. If ok() refuses, the dialog stays
    // open, but the lock already holds the new states.
    for (int i = 0; i < TdialQOTFileLock::kBoxes; ++i) m_lock.setChecked(i, box(i)->isChecked());
    if (m_lock.ok()) accept();
}

bool QtFileLockPort::runFileLock(TdialQOTFileLock& lock) {
    FileLockDialog dialog(lock, m_parent);
    // Only an accepted dialog counts as a change made.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace qo::gui
