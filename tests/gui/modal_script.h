#pragma once

// Drives a modal dialog from inside its own event loop: the script runs once the dialog of the
// expected type is the active modal widget. A dialog that never appears, or a script that
// leaves its dialog open, cannot hang the suite: a watchdog rejects whatever is still modal.

#include <functional>
#include <utility>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QStringList>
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

// While it lives, every modal dialog that opens is handed to the answer and then, when it is
// still open, rejected: for tests that run many commands whose dialogs are not the point. The
// captions of the dialogs met are kept.
class AnswerModals {
public:
    explicit AnswerModals(std::function<void(QDialog&)> answer = {}) : m_answer(std::move(answer)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            captions << dialog->windowTitle();
            if (m_answer) m_answer(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        m_timer.start();
    }
    QStringList captions;

private:
    std::function<void(QDialog&)> m_answer;
    QTimer m_timer;
};

}  // namespace qo::gui::test
