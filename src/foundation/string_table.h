#pragma once

// Tables of text cells and the readers and writers that move them to and from tab- and
// comma-separated text. The table is sparse: only the cells that were put exist, and a missing
// cell reads as the empty text. Cells are addressed by a 64-bit key, row * 65536 + column, so a
// table holds columns 0-65535 and rows 0-8,388,607, ordered row by row, column by column. The
// width leaves room for every column an export makes (tasks, outcomes and their levels side by
// side); only the importers drop the columns they cannot map.
//
// Readers and writers work on bytes in memory or on a std::ostream, so the parsing is the same
// for files, the clipboard and the fuzz targets.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

class JClipboard;
class JStringTableReader;
class JStringTableWriter;

// One cell of a table: its position key and its text.
struct JTableItemStr {
    int64_t key = 0;
    std::string text;

    int row() const { return static_cast<int>(key >> 16); }
    int column() const { return static_cast<int>(key & 0xFFFF); }
};

// The sparse table with its cached extent.
class JTable {
public:
    static constexpr int kMaxColumns = 65536;
    static constexpr int kMaxRows = 8388608;

    JTable() = default;
    virtual ~JTable() = default;
    JTable(const JTable&) = default;
    JTable& operator=(const JTable&) = default;
    // Tables of a whole import file are handed on from reader to importer to course: a move
    // takes the cells and leaves an empty table behind.
    JTable(JTable&& other) noexcept { takeFrom(other); }
    JTable& operator=(JTable&& other) noexcept {
        if (this != &other) takeFrom(other);
        return *this;
    }

    static bool isValidCell(int row, int column) {
        return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
    }
    static int64_t keyOf(int row, int column) { return (static_cast<int64_t>(row) << 16) + column; }

    // A position outside the key's range raises JArrayIndexOutofBoundsException instead of
    // landing on another cell.
    void put(int row, int column, std::string text);
    void putInt(int row, int column, int32_t value);
    void putReal(int row, int column, int decimals, double value);

    // Any position is accepted: absent cells read as empty, and getInt answers -1 for them.
    const std::string& get(int row, int column) const;
    // The cell's text moved out, for a caller that copies a table it throws away: the cell
    // stays, empty. Empty for an absent cell.
    std::string take(int row, int column);
    int32_t getInt(int row, int column) const;
    bool hasCell(int row, int column) const;

    int rowCount() const;
    int columnCount() const;
    int firstRow() const;
    int lastRow() const;
    int lastColumnInRow(int row) const;
    int cellCount() const { return static_cast<int>(m_items.size()); }
    // Room for this many cells, for a caller that knows how many it will put.
    void reserve(std::size_t cells) { m_items.reserve(cells); }
    const std::vector<JTableItemStr>& items() const { return m_items; }

    // Both raise JNoSuchElementException on an empty table.
    void removeRow(int row);
    void removeColumn(int column);

    void clear();
    // Gives every row from firstRow to the last one a cell in the column (empty where it had
    // none) in one pass, so that row-by-row writes to the column that follow replace cells
    // instead of inserting each into the middle.
    void fillColumn(int firstRow, int column);
    void trimAll();
    int findRow(int startRow, int column, std::string_view text) const;

    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

protected:
    void invalidateCounts() {
        m_rowCount = -1;
        m_columnCount = -1;
    }

private:
    // Index of the first item whose key is not below the given key.
    std::size_t lowerBound(int64_t key) const;
    void takeFrom(JTable& other) noexcept {
        m_items = std::move(other.m_items);
        m_lastFound = 0;
        m_rowCount = other.m_rowCount;
        m_columnCount = other.m_columnCount;
        m_modified = other.m_modified;
        other.m_items.clear();
        other.m_lastFound = 0;
        other.invalidateCounts();
    }

    std::vector<JTableItemStr> m_items;   // sorted by key, keys unique
    mutable std::size_t m_lastFound = 0;  // where the last search ended
    mutable int m_rowCount = -1;
    mutable int m_columnCount = -1;
    bool m_modified = false;
};

class JStringTable : public JTable {
public:
    JStringTable() = default;
    JStringTable(const JStringTable&) = default;
    JStringTable& operator=(const JStringTable&) = default;
    JStringTable(JStringTable&&) noexcept = default;
    JStringTable& operator=(JStringTable&&) noexcept = default;

    // The row at which read stores the first line.
    virtual int firstReadRow() const { return 0; }

    // The full rectangle rowCount x columnCount, missing cells as empty texts, every row ended.
    void write(JStringTableWriter& writer, bool callBegin) const;
    // Each row only up to its own last used column; a row without cells is an empty line.
    void writeRagged(JStringTableWriter& writer, bool callBegin) const;
    // Appends the reader's lines as rows from firstReadRow.
    void read(JStringTableReader& reader);
    // The same, keeping only the cells of columns below columnLimit, and no empty cell unless
    // keepEmpty: a file of nothing but separators then costs no memory beyond its bytes. The
    // cells left out that hold text count as dropped.
    void read(JStringTableReader& reader, int columnLimit, bool keepEmpty);

    // Cells read past the last column or row the key can hold; they are left out, and the
    // count lets the caller say so. Reset by every read.
    int droppedCells() const { return m_droppedCells; }

    virtual std::unique_ptr<JStringTable> clone() const;
    // Rows joined by CR LF, cells by TAB, the full rectangle, without quoting or byte mapping.
    virtual std::string toString() const;

    // Called once per line while reading, so a front end can process its pending events during
    // a long read. Empty by default.
    static void setEventPump(std::function<void()> pump);

private:
    void writeRows(JStringTableWriter& writer, bool callBegin, bool ragged) const;
    int m_droppedCells = 0;
};

// ---- writers ----

// Receives a table cell by cell. Every operation does nothing here.
class JStringTableWriter {
public:
    virtual ~JStringTableWriter() = default;
    virtual void begin() {}
    virtual void end() {}
    virtual void writeSeparator() {}
    virtual void writeQuote() {}
    virtual void endRow() {}
    virtual void writeText(std::string_view /*text*/) {}
    virtual void writeChar(char /*c*/) {}
};

// Copies a table as tab-separated text. A TAB, CR or LF inside a cell becomes a blank, because
// tab-separated text has no way to carry them and they would shift the cells that follow.
std::string tabCellText(std::string_view text);
void appendTabCell(std::string& out, std::string_view text);
// A CSV field: the text between double quotes, each double quote inside doubled, when it holds
// a comma or begins with a double quote; otherwise the text itself, so ‹Jo "J"› stays as it is.
// A CR or LF would end the row, so a cell holding one is quoted too (no exported text holds
// one: notes and comments are stored with their control bytes swapped).
std::string csvCellText(std::string_view text);
void appendCsvCell(std::string& out, std::string_view text);

// Tab-separated rows ending in CR LF, placed on the clipboard by end.
class JStringTableClipboardWriter : public JStringTableWriter {
public:
    JStringTableClipboardWriter();
    explicit JStringTableClipboardWriter(JClipboard& clipboard) : m_clipboard(clipboard) {}
    void begin() override;
    void end() override;
    void writeSeparator() override;
    void endRow() override;
    void writeText(std::string_view text) override;
    void writeChar(char c) override;

private:
    JClipboard& m_clipboard;
};

// Tab-separated rows ending in CR LF on an output stream. Texts are written byte for byte
// (accented letters included); only the bytes that would break the layout are replaced.
// end flushes the stream and raises JIOException when anything could not be written.
class JStringTableStreamWriter : public JStringTableWriter {
public:
    explicit JStringTableStreamWriter(std::ostream& out) : m_out(&out) {}
    void end() override;
    void writeSeparator() override { put('\t'); }
    void endRow() override { m_out->write("\r\n", 2); }
    void writeText(std::string_view text) override;
    void writeChar(char c) override { put(c); }

protected:
    JStringTableStreamWriter() = default;
    void setStream(std::ostream& out) { m_out = &out; }
    void put(char c) { m_out->put(c); }
    void putText(std::string_view text) {
        m_out->write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ostream& out() { return *m_out; }

private:
    std::ostream* m_out = nullptr;
};

class JStringTableTabStreamWriter : public JStringTableStreamWriter {
public:
    using JStringTableStreamWriter::JStringTableStreamWriter;

protected:
    JStringTableTabStreamWriter() = default;
};

// Comma-separated rows ending in CR LF, fields quoted as csvCellText says, so that reading the
// file back gives the same texts.
class JStringTableCSVStreamWriter : public JStringTableStreamWriter {
public:
    using JStringTableStreamWriter::JStringTableStreamWriter;
    void writeSeparator() override { put(','); }
    void writeText(std::string_view text) override;

protected:
    JStringTableCSVStreamWriter() = default;
};

// ---- readers ----

// Reads bytes with a one-byte look-ahead and splits them into lines and cells.
class JStringTableReader {
public:
    static constexpr int kEnd = -1;   // readChar at the end of the data
    static constexpr int kNone = -1;  // a line end, separator or quote the format lacks

    virtual ~JStringTableReader() = default;

    virtual void begin() {
        m_peeked = false;
        m_line = 1;
        m_afterCR = false;
        m_unclosedQuoteLine = 0;
    }
    virtual void end() {}
    // The next byte as 0-255 (a NUL byte is data like any other), kEnd after the last one.
    virtual int readChar() { return kEnd; }
    virtual int lineEnd1() const { return kNone; }
    virtual int lineEnd2() const { return kNone; }
    virtual int separator() const { return kNone; }
    virtual int quote() const { return kNone; }
    virtual void afterCell() {}
    virtual void afterLine() {}

    int peek();
    int next();
    bool hasMore() { return peek() != kEnd; }
    bool hasMoreCells();
    std::string readCell();

    // A quoted cell that spans lines is a note or a comment; one that is still open at the end
    // of the data, is followed by anything but a separator or a line end, or runs over more
    // lines than kMaxCellLines is a double quote left open, which would read the rest of the
    // text into one cell. The line (from 1) where the first such cell opened, 0 when none;
    // reset by begin.
    static constexpr int kMaxCellLines = 256;
    int unclosedQuoteLine() const { return m_unclosedQuoteLine; }

protected:
    // Appends the bytes up to the next `stop`, CR or LF (or the end), consuming them, for a
    // reader that can take a run at once; called only with no byte peeked. The cells of a large
    // file are read a run at a time, not a virtual call a byte.
    virtual void appendRun(std::string& /*cell*/, int /*stop*/) {}

private:
    void noteUnclosedQuote(int line) {
        if (m_unclosedQuoteLine == 0) m_unclosedQuoteLine = line;
    }

    bool m_peeked = false;
    int m_peekedChar = kEnd;
    int m_line = 1;          // the line of the next byte consumed
    bool m_afterCR = false;  // the last byte consumed was a CR, so an LF ends no further line
    int m_unclosedQuoteLine = 0;
};

// Lines end with CR LF, a lone LF or a lone CR; cells are separated by TAB; no quoting.
class JStringTableStandardReader : public JStringTableReader {
public:
    int lineEnd1() const override { return '\r'; }
    int lineEnd2() const override { return '\n'; }
    int separator() const override { return '\t'; }
    void afterCell() override;
    void afterLine() override;
};

// Reads the text the clipboard holds; begin loads it.
class JStringTableClipboardReader : public JStringTableStandardReader {
public:
    JStringTableClipboardReader();
    explicit JStringTableClipboardReader(JClipboard& clipboard) : m_clipboard(clipboard) {}
    void begin() override;
    int readChar() override;

private:
    JClipboard& m_clipboard;
};

// Reads bytes held in memory (a file's contents, a test text); begin goes back to the start.
class JStringTableStreamReader : public JStringTableStandardReader {
public:
    JStringTableStreamReader() = default;
    explicit JStringTableStreamReader(std::string data) : m_data(std::move(data)) {}
    void setData(std::string data) {
        m_data = std::move(data);
        m_pos = 0;
    }
    void begin() override;
    int readChar() override {
        return m_pos < m_data.size() ? static_cast<unsigned char>(m_data[m_pos++]) : kEnd;
    }

protected:
    void appendRun(std::string& cell, int stop) override;

private:
    std::string m_data;
    std::size_t m_pos = 0;
};

class JStringTableTabStreamReader : public JStringTableStreamReader {
public:
    using JStringTableStreamReader::JStringTableStreamReader;
};

// Tab-separated text as spreadsheets write it ("Unicode text"): a cell that holds a TAB, a line
// break or a double quote is quoted as in CSV.
class JStringTableQuotedTabStreamReader : public JStringTableTabStreamReader {
public:
    using JStringTableTabStreamReader::JStringTableTabStreamReader;
    int quote() const override { return '"'; }
};

// Comma-separated cells; a cell that starts with a double quote runs to the closing quote and
// may hold commas, CR and LF; inside it two double quotes stand for one. Bytes after the closing
// quote start a further cell (‹"a"b,c› reads as ‹a›, ‹b›, ‹c›).
class JStringTableCSVStreamReader : public JStringTableStreamReader {
public:
    using JStringTableStreamReader::JStringTableStreamReader;
    int separator() const override { return ','; }
    int quote() const override { return '"'; }
};

// The same with semicolons between the cells: what spreadsheets write where the decimal sign
// is a comma.
class JStringTableSemicolonStreamReader : public JStringTableCSVStreamReader {
public:
    using JStringTableCSVStreamReader::JStringTableCSVStreamReader;
    int separator() const override { return ';'; }
};

enum class TableTextFormat { Tab, Csv, Semicolon, QuotedTab };

// Tells tab-separated from comma-separated text by its first 255 bytes: a TAB before the
// fourth comma-or-double-quote byte means TAB. Otherwise a first line with more semicolons
// than commas outside double quotes is semicolon-separated, and anything else (an empty text
// too) CSV.
TableTextFormat detectTableFormat(std::string_view text);

// The reader of a format, over the bytes.
std::unique_ptr<JStringTableReader> tableTextReader(TableTextFormat format, std::string data);

}  // namespace qo
