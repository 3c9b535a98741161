#include "gui/status_line.h"

#include <QPalette>

#include "gui/cp1252.h"

namespace qo::gui {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setMargin(2);
}

void StatusLine::setText(const std::string& text) {
    QLabel::setText(fromCp1252(text));
}

void StatusLine::setBackground(uint32_t rgb) {
    QPalette p = palette();
    const QColor colour(static_cast<QRgb>(rgb));
    p.setColor(QPalette::Window, colour);
    // Dark backgrounds need light text to stay readable.
    p.setColor(QPalette::WindowText, colour.lightness() < 100 ? Qt::white : Qt::black);
    setPalette(p);
}

uint32_t StatusLine::background() const {
    return palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
}

void StatusLine::setOpaque() {
    setAutoFillBackground(true);
}

std::string StatusLine::coreText() const {
    return toCp1252(text());
}

}  // namespace qo::gui
