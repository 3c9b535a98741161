#pragma once

// Help > About: the program's name, version and licence, and the libraries it is built on with
// the versions this copy runs with, so a fault report can say exactly what was running.

#include <QMessageBox>

namespace qo::gui {

class AboutBox : public QMessageBox {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace qo::gui
