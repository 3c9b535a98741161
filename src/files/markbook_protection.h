#pragma once

// The markbook password. Protection is obfuscation, not encryption: the password is kept in the
// markbook file itself and the file's text is only scrambled by a fixed, public transformation,
// so it keeps a markbook from casual reading and from being opened by mistake, and no more.
// Anyone with the file and a little knowledge can read it.

#include <string>
#include <string_view>

namespace qo {

class DialogPort;
class JQotBuffer;
class MarkbookFiles;

inline constexpr int kPasswordTries = 3;

bool isProtected(const JQotBuffer& store);
// A password is one field of a settings line: a tab would end it there and a line break would
// end the line, so a password holding any control character is refused before it is used.
bool isAcceptablePassword(std::string_view password);
// Exact comparison: letter case counts.
bool markbookPasswordMatches(const JQotBuffer& store, std::string_view entry);
// Protect with this password, or remove the protection, and mark the markbook modified; the
// caller saves. Removing also clears the password, so that it does not stay readable in a plain
// file.
void setMarkbookPassword(JQotBuffer& store, std::string_view password);
void clearMarkbookPassword(JQotBuffer& store);

// File > Advanced > Protect: the question, the password twice, then the save. False when
// nothing was protected (No, Cancel, two different entries) or the save failed.
bool protectMarkbook(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs);
// File > Advanced > Remove protection: saved at once, in plain text.
bool removeMarkbookProtection(MarkbookFiles& files, JQotBuffer& store);
// The question when a protected markbook has been opened: three tries; after the third wrong
// entry or a Cancel the markbook is closed without saving. True when the markbook stays open.
bool askMarkbookPassword(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs);

}  // namespace qo
