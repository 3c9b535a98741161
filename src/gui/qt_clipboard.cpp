/*
 * Moves plain text between the core and the system clipboard, converting Windows-1252 bytes on
 * each crossing.
 */
#include "gui/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "gui/cp1252.h"

namespace qo::gui {

bool QtClipboard::hasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Missing mime data counts as no text.
    return data != nullptr && data->hasText();
}

std::string QtClipboard::text() const {
    return toCp1252(QGuiApplication::clipboard()->text());
}

void QtClipboard::setText(const std::string& text) {
    QGuiApplication::clipboard()->setText(fromCp1252(text));
}

}  // namespace qo::gui
