#include "exchange/table_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "exchange/importers.h"
#include "foundation/code_page.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table_files.h"

namespace qo {

namespace {

// The file's text in the code page, or the reason it cannot be taken.
TextFileRead decodedFile(const std::string& path) {
    TextFileRead out;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            out.error = formatMessage(kMsgTableFileMissing, {}, {path});
            return out;
        }
    } else if (!S_ISREG(st.st_mode)) {
        out.error = formatMessage(kMsgTableFileNotRegular, {}, {path});
        return out;
    }
    std::string bytes;
    try {
        bytes = readTableFile(path);
    } catch (const JException& e) {
        out.error = e.text();
        return out;
    }
    CodePageText read = toCodePageFromFile(std::move(bytes));
    if (read.lost > 0) {
        out.error = formatMessage(kMsgTableFileLostLetters, {}, {path});
        return out;
    }
    // No text file holds a NUL byte: this is a workbook, a picture or a UTF-16 text without
    // its mark, and read as text it would only give nonsense.
    if (read.text.find('\0') != std::string::npos) {
        out.error = formatMessage(kMsgTableFileNotText, {}, {path});
        return out;
    }
    out.text = std::move(read.text);
    out.replaced = read.replaced;
    out.wide = read.wide;
    return out;
}

}  // namespace

TableFileRead readTableFromFile(const std::string& path, TableFileFormat format) {
    TableFileRead out;
    TextFileRead text = decodedFile(path);
    if (!text.ok()) {
        out.error = std::move(text.error);
        return out;
    }
    out.replaced = text.replaced;
    const TableTextFormat detected = detectTableFormat(text.text);
    out.format = format == TableFileFormat::Auto || detected == TableTextFormat::Semicolon
                     ? detected
                     : TableTextFormat::Csv;
    // Only spreadsheets write UTF-16, and they quote a TAB file's cells as a CSV file's; the
    // program's own TAB files are 8-bit and quote nothing.
    if (out.format == TableTextFormat::Tab && text.wide) out.format = TableTextFormat::QuotedTab;
    int openQuoteLine = 0;
    out.table = parseTableText(std::move(text.text), out.format, &openQuoteLine);
    if (openQuoteLine > 0) {
        out.table.clear();
        out.error = formatMessage(kMsgTableFileOpenQuote, {openQuoteLine}, {path});
    }
    return out;
}

TextFileRead readTextFromFile(const std::string& path) {
    return decodedFile(path);
}

}  // namespace qo
