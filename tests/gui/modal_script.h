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

// As whenShown, for a dialog that opens some time after this call (a menu click first opens
// its menus): waits up to ten seconds for a dialog of the type to become the modal one.
template <typename Dialog>
void whenOpened(std::function<void(Dialog&)> script) {
    auto* poll = new QTimer;
    auto* waited = new int(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, script] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (++*waited < 500) return;
            QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "the expected dialog did not open; the modal one is "
                          << (modal != nullptr ? modal->metaObject()->className() : "none");
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        } else {
            poll->stop();
            script(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the script left its dialog open";
                dialog->reject();
            }
        }
        poll->stop();
        poll->deleteLater();
        delete waited;
    });
    poll->start(20);
}

}  // namespace qo::gui::test
