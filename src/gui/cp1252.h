#pragma once

// The one crossing between the core's text and Qt's. Markbook text is Windows-1252 bytes in
// std::string; Qt speaks Unicode. Every text that reaches a widget goes through fromCp1252 and
// every text typed into one comes back through toCp1252. File paths are not markbook text: they
// are the file system's bytes and cross with fromPath and toPath instead.

#include <string>
#include <string_view>

#include <QString>

namespace qo::gui {

// Each byte becomes its Windows-1252 character. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, so that
// every byte survives a round trip.
QString fromCp1252(std::string_view bytes);

// Each character becomes its Windows-1252 byte; a character the code page lacks becomes "?"
// (one for each character, also for those outside the basic plane).
std::string toCp1252(const QString& text);

// Whether every character of the text has a Windows-1252 byte.
bool fitsCp1252(const QString& text);

// A message of the catalogue, as the widgets show it.
QString messageText(int number);

// File paths: shown with the file system's own decoding, taken back with its encoding.
QString fromPath(const std::string& path);
std::string toPath(const QString& path);

}  // namespace qo::gui
