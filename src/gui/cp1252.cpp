/*
 * Converts between markbook bytes and QString one character at a time through the foundation code
 * page tables, and converts file paths with Qt's file-name encoding instead.
 */
#include "gui/cp1252.h"

#include <QFile>

#include "foundation/code_page.h"
#include "foundation/resource_strings.h"

namespace qo::gui {

namespace {

constexpr char kUnmapped = '?';

}  // namespace

QString fromCp1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // The unsigned cast keeps bytes above 0x7F from turning negative; each byte gives exactly one
    // QChar, so the lengths match.
    for (char c : bytes) {
        text.append(QChar(static_cast<char16_t>(cp1252CharOf(static_cast<unsigned char>(c)))));
    }
    return text;
}

QString messageText(int number) {
    return fromCp1252(message(number));
}

std::string toCp1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // toUcs4 joins a surrogate pair into one code, so a character outside the basic plane gives
    // one "?", not two.
    for (char32_t code : text.toUcs4()) {
        const int b = cp1252ByteOf(code);
        // A negative answer means the code page has no byte for the character.
        bytes.push_back(b < 0 ? kUnmapped : static_cast<char>(static_cast<unsigned char>(b)));
    }
    return bytes;
}

bool fitsCp1252(const QString& text) {
    for (char32_t code : text.toUcs4())
        if (cp1252ByteOf(code) < 0) return false;
    return true;
}

QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string toPath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace qo::gui
