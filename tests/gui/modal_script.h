#pragma once

// Drives a modal dialog from inside its own event loop: the script runs once the dialog of the
// expected type is the active modal widget. A dialog that never appears, or a script that
// leaves its dialog open, cannot hang the suite: a watchdog rejects whatever is still modal.

#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace qo::gui::test {

template <typename Dialog>
void whenShown(std::function<void(Dialog&)> script) {
    QTimer::singleShot(0, [script] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "the expected dialog is not the modal one";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        script(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the script left its dialog open";
            dialog->reject();
        }
    });
    QTimer::singleShot(5000, [] {
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    });
}

}  // namespace qo::gui::test
