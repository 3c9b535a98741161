#pragma once

// The File Lock dialog as a Qt dialog: five check boxes over OK and Cancel. The check boxes
// carry what the user chose into the core's dialog object, which makes the new flags word.

#include <array>

#include <QDialog>

#include "dialogs/file_lock.h"

class QCheckBox;
class QPushButton;

namespace qo::gui {

class FileLockDialog : public QDialog {
    Q_OBJECT
public:
    FileLockDialog(TdialQOTFileLock& lock, QWidget* parent = nullptr);
    QCheckBox* box(int index) const { return m_boxes.at(static_cast<std::size_t>(index)); }
    QPushButton* okButton() const { return m_ok; }

private:
    void pressOk();

    TdialQOTFileLock& m_lock;
    std::array<QCheckBox*, TdialQOTFileLock::kBoxes> m_boxes{};
    QPushButton* m_ok = nullptr;
};

class QtFileLockPort : public FileLockPort {
public:
    explicit QtFileLockPort(QWidget* parent) : m_parent(parent) {}
    bool runFileLock(TdialQOTFileLock& lock) override;

private:
    QWidget* m_parent;
};

}  // namespace qo::gui
