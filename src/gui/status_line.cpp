/*
 * A plain-text status label whose background can show the kind of message. The wanted RGB is
 * stored; when it differs from the desktop's window colour, the label shows a blend of the two,
 * with a text colour picked for contrast. The tint is worked out again whenever the application
 * palette changes, and text goes in and out through the Windows-1252 conversions.
 */
#include "gui/status_line.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

#include "gui/cp1252.h"
#include "gui/grid_colours.h"

namespace qo::gui {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setMargin(2);
    // Starts as the desktop's window colour without alpha, so the line starts uncoloured.
    m_background = QApplication::palette(this).color(QPalette::Window).rgb() & 0xFFFFFFu;
}

void StatusLine::setText(const std::string& text) {
    QLabel::setText(fromCp1252(text));
}

void StatusLine::setBackground(uint32_t rgb) {
    m_background = rgb & 0xFFFFFFu;
    // Asking for the desktop's own colour counts as no colour, and the plain palette is shown.
    m_coloured =
        m_background != (QApplication::palette(this).color(QPalette::Window).rgb() & 0xFFFFFFu);
    showBackground();
}

void StatusLine::showBackground() {
    const QPalette desktop = QApplication::palette(this);
    QPalette p = desktop;
    if (m_coloured) {
        // A light tint on a light theme, a deeper one on a dark theme: the kind of message
        // shows, the text keeps the desktop's colour.
        const QColor window = desktop.color(QPalette::Window);
        const QColor wanted(static_cast<QRgb>(m_background));
        const QColor tint = blend(window, wanted, window.lightness() < 128 ? 0.22 : 0.35);
        p.setColor(QPalette::Window, tint);
        const QColor text = desktop.color(QPalette::WindowText);
        // The desktop's text colour stays when its lightness differs from the tint's by at least
        // 110; otherwise the text is white on a dark tint and black on a light one.
        p.setColor(QPalette::WindowText, qAbs(text.lightness() - tint.lightness()) >= 110
                                             ? text
                                             : (tint.lightness() < 128 ? Qt::white : Qt::black));
    }
    // m_painting stops the change event that setPalette sends from running showBackground again.
    m_painting = true;
    setPalette(p);
    m_painting = false;
}

void StatusLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The desktop's palette changed: the tint follows it.
    if (!m_painting && event->type() == QEvent::ApplicationPaletteChange) showBackground();
}

uint32_t StatusLine::background() const {
    return m_background;
}

void StatusLine::setOpaque() {
    setAutoFillBackground(true);
}

std::string StatusLine::coreText() const {
    return toCp1252(text());
}

}  // namespace qo::gui
