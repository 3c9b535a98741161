/*
 * Keeps a sparse table of text cells as a vector sorted by a key built from row and column, and
 * moves tables to and from tab, CSV and semicolon text and the clipboard. JTable lookups all go
 * through lowerBound, which remembers its last answer in m_lastFound and gallops from it. put
 * appends when keys arrive in order and inserts otherwise, while cached row and column counts are
 * invalidated on change. JStringTable::read drives a reader through begin, hasMore, hasMoreCells,
 * readCell, afterCell, afterLine and end, and writeRows drives a writer through begin, separators,
 * quotes, text, endRow and end. detectTableFormat picks a format from the start of the text, and
 * tableTextReader builds the matching reader.
 */
#include "foundation/string_table.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "foundation/clipboard.h"
#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table_files.h"

namespace qo {

namespace {

// The same number the streams use for writeRange; it goes with the error raised when a stream
// writer's flush fails.
constexpr int kOpWriteRange = 602;
// detectTableFormat looks for a tab in at most this many leading bytes.
constexpr int kDetectBytes = 255;

// get returns this by reference for absent or invalid cells, so it has to outlive every reference
// a caller holds.
const std::string kEmpty;

// One function shared by all tables and called once per line while reading; it stays empty until
// setEventPump sets it.
std::function<void()>& eventPump() {
    static std::function<void()> pump;
    return pump;
}

// Only the first %d in the message is replaced by the index; a text without %d is thrown
// unchanged.
[[noreturn]] void throwNoSuchElement(int number, int index) {
    std::string text = message(number);
    auto p = text.find("%d");
    if (p != std::string::npos) text.replace(p, 2, std::to_string(index));
    throw JNoSuchElementException(LiteralText{text});
}

}  // namespace

// ---- JTable ----

std::size_t JTable::lowerBound(int64_t key) const {
    // Importers read a table cell after cell, or a column row after row: start from the last
    // answer and gallop forward from it, so a near answer costs a few steps, not a bisection of
    // the whole table.
    const std::size_t n = m_items.size();
    // m_lastFound can exceed the size after cells are removed, so it is clamped to n.
    const std::size_t last = std::min(m_lastFound, n);
    std::size_t low = 0;
    std::size_t high = last;  // the answer lies in [low, high]
    // Forward gallop, for example from last 10 when keys 10..13 are smaller and key 14 is not:
    // probe 11 gives low 12, probe 12 gives low 13, probe 14 gives high 14, and lower_bound over
    // [13,14) answers 14. Without a break, high stays n.
    if (last < n && m_items[last].key < key) {
        low = last + 1;
        high = n;
        for (std::size_t step = 1; last + step < n; step *= 2) {
            const std::size_t probe = last + step;
            if (m_items[probe].key >= key) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    } else if (last > 0 && m_items[last - 1].key >= key) {
        // The answer lies before `last` (a row read column after column, then its first cell
        // again): gallop backward the same way.
        high = last - 1;
        // step < last keeps probe = last-1-step at 0 or above; without a break, low stays 0.
        for (std::size_t step = 1; step < last; step *= 2) {
            const std::size_t probe = last - 1 - step;
            if (m_items[probe].key < key) {
                low = probe + 1;
                break;
            }
            high = probe;
        }
    } else {
        // Here items[last-1] < key <= items[last] (or an end is reached), so last is already the
        // answer.
        m_lastFound = last;
        return last;
    }
    // items[high] is at least key, or high is n, so answering high when the range [low, high)
    // holds only smaller keys is correct.
    auto it = std::lower_bound(m_items.begin() + static_cast<std::ptrdiff_t>(low),
                               m_items.begin() + static_cast<std::ptrdiff_t>(high), key,
                               [](const JTableItemStr& item, int64_t k) { return item.key < k; });
    m_lastFound = static_cast<std::size_t>(it - m_items.begin());
    return m_lastFound;
}

void JTable::put(int row, int column, std::string text) {
    // A cell outside the valid range throws; get, take and hasCell quietly answer empty or false
    // instead.
    if (!isValidCell(row, column))
        throw JArrayIndexOutofBoundsException(kMsgPutOutOfRange, {row, column});
    const int64_t key = keyOf(row, column);
    m_modified = true;
    // Reading and exporting fill tables in key order: append without searching.
    if (m_items.empty() || m_items.back().key < key) {
        JTableItemStr& item = m_items.emplace_back();
        item.key = key;
        item.text = std::move(text);
        // A new cell may raise the row or column count, so the cached counts are dropped.
        invalidateCounts();
        return;
    }
    const std::size_t at = lowerBound(key);
    // Replacing the text of an existing cell changes neither the order nor the counts.
    if (m_items[at].key == key) {
        m_items[at].text = std::move(text);
        return;
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), {key, std::move(text)});
    invalidateCounts();
}

void JTable::putInt(int row, int column, int32_t value) {
    put(row, column, intToText(value));
}

void JTable::putReal(int row, int column, int decimals, double value) {
    put(row, column, roundDecimals(realToText(value), decimals));
}

// The reference points into m_items and holds only until the table next changes.
const std::string& JTable::get(int row, int column) const {
    if (!isValidCell(row, column)) return kEmpty;
    const int64_t key = keyOf(row, column);
    const std::size_t at = lowerBound(key);
    return at < m_items.size() && m_items[at].key == key ? m_items[at].text : kEmpty;
}

std::string JTable::take(int row, int column) {
    if (!isValidCell(row, column)) return {};
    const int64_t key = keyOf(row, column);
    const std::size_t at = lowerBound(key);
    // The cell stays in the table holding a moved-from string, so hasCell still answers true for
    // it.
    return at < m_items.size() && m_items[at].key == key ? std::move(m_items[at].text)
                                                         : std::string();
}

// Gives each row from firstRow to the last row a cell in column, empty where it had none.
void JTable::fillColumn(int firstRow, int column) {
    const int rows = rowCount();
    bool missing = false;
    // The scan stops at the first missing cell; when none is missing the table is left alone and
    // not marked modified.
    for (int r = std::max(firstRow, 0); r < rows && !missing; ++r) missing = !hasCell(r, column);
    if (!missing) return;
    // The cells move into a new list with the missing ones among them: a table of a whole file
    // is neither copied nor shifted cell by cell.
    std::vector<JTableItemStr> filled;
    // At most one new cell per row, so reserving rows extra slots covers the worst case.
    filled.reserve(m_items.size() + static_cast<std::size_t>(rows));
    std::size_t i = 0;
    for (int r = 0; r < rows; ++r) {
        // Each row is rebuilt in key order: cells left of column, the new empty cell if needed,
        // then the rest of the row. Rows before firstRow are copied unchanged.
        while (i < m_items.size() && m_items[i].row() == r && m_items[i].column() < column)
            filled.push_back(std::move(m_items[i++]));
        const bool present =
            i < m_items.size() && m_items[i].row() == r && m_items[i].column() == column;
        if (r >= firstRow && !present) filled.push_back({keyOf(r, column), std::string()});
        while (i < m_items.size() && m_items[i].row() == r)
            filled.push_back(std::move(m_items[i++]));
    }
    m_items = std::move(filled);
    // Indices moved, so the remembered search start goes back to 0.
    m_lastFound = 0;
    invalidateCounts();
    m_modified = true;
}

bool JTable::hasCell(int row, int column) const {
    if (!isValidCell(row, column)) return false;
    const int64_t key = keyOf(row, column);
    const std::size_t at = lowerBound(key);
    return at < m_items.size() && m_items[at].key == key;
}

int32_t JTable::getInt(int row, int column) const {
    // -1 marks a missing or invalid cell; a present cell goes through intValue whatever its text.
    return hasCell(row, column) ? intValue(get(row, column)) : -1;
}

int JTable::rowCount() const {
    // Below 0 means not computed. Items are sorted by key, so the last item holds the highest row.
    if (m_rowCount < 0) m_rowCount = m_items.empty() ? 0 : m_items.back().row() + 1;
    return m_rowCount;
}

int JTable::columnCount() const {
    if (m_columnCount < 0) {
        int highest = -1;
        // Columns are not sorted across rows, so finding the widest row takes a full scan.
        for (const auto& item : m_items) highest = std::max(highest, item.column());
        m_columnCount = highest + 1;
    }
    return m_columnCount;
}

int JTable::firstRow() const {
    return m_items.empty() ? -1 : m_items.front().row();
}

int JTable::lastRow() const {
    return m_items.empty() ? -1 : m_items.back().row();
}

int JTable::lastColumnInRow(int row) const {
    if (row < 0 || row >= kMaxRows) return -1;
    // The first key of the next row bounds this row, so the item before it is this row's last cell
    // if it lies in this row. For example, a row with cells in columns 0 and 5 answers 5.
    const std::size_t next = lowerBound(keyOf(row + 1, 0));
    if (next == 0) return -1;
    const JTableItemStr& item = m_items[next - 1];
    return item.row() == row ? item.column() : -1;
}

void JTable::removeRow(int row) {
    // Only an empty table throws; removing a row that has no cells still shifts every later row up
    // by one.
    if (m_items.empty()) throwNoSuchElement(kMsgRemoveRow, row);
    std::vector<JTableItemStr> kept;
    kept.reserve(m_items.size());
    for (auto& item : m_items) {
        if (item.row() == row) continue;
        // Subtracting one row's worth of key moves the cell up a row in the same column, and the
        // sort order holds.
        if (item.row() > row) item.key -= keyOf(1, 0);
        kept.push_back(std::move(item));
    }
    m_items = std::move(kept);
    m_modified = true;
    invalidateCounts();
}

void JTable::removeColumn(int column) {
    if (m_items.empty()) throwNoSuchElement(kMsgRemoveColumn, column);
    std::vector<JTableItemStr> kept;
    kept.reserve(m_items.size());
    for (auto& item : m_items) {
        if (item.column() == column) continue;
        if (item.column() > column) item.key -= 1;  // stays in its row: column > 0 here
        kept.push_back(std::move(item));
    }
    m_items = std::move(kept);
    m_modified = true;
    invalidateCounts();
}

void JTable::clear() {
    // Clearing an empty table does not mark it modified.
    if (!m_items.empty()) m_modified = true;
    m_items.clear();
    invalidateCounts();
}

void JTable::trimAll() {
    for (auto& item : m_items) {
        // Only a text whose length trimming changed is replaced, and only then is the table marked
        // modified.
        std::string trimmed = trim(item.text);
        if (trimmed.size() != item.text.size()) {
            item.text = std::move(trimmed);
            m_modified = true;
        }
    }
}

int JTable::findRow(int startRow, int column, std::string_view text) const {
    const int rows = rowCount();
    // Case is ignored, and an absent cell compares as empty text. Each row costs one lowerBound,
    // which gallops from the previous row's answer.
    for (int r = std::max(startRow, 0); r < rows; ++r)
        if (equalsIgnoreCase(get(r, column), text)) return r;
    return -1;
}

// ---- JStringTable ----

void JStringTable::setEventPump(std::function<void()> pump) {
    // Replaces the pump for all tables; an empty function turns it off.
    eventPump() = std::move(pump);
}

// Each cell is written as quote, text, quote, and the writer decides what a quote prints. When
// ragged, each row stops at its own last cell, so a row without cells writes none. Otherwise every
// row gets columnCount cells, with empty ones as padding. The iterator only moves forward because
// cells are visited in increasing key order.
void JStringTable::writeRows(JStringTableWriter& writer, bool callBegin, bool ragged) const {
    if (callBegin) writer.begin();
    const int rows = rowCount();
    const int columns = columnCount();
    auto it = items().begin();
    const auto stop = items().end();
    for (int r = 0; r < rows; ++r) {
        const int last = ragged ? lastColumnInRow(r) : columns - 1;
        for (int k = 0; k <= last; ++k) {
            if (k > 0) writer.writeSeparator();
            writer.writeQuote();
            // Walk the sorted cells alongside instead of searching for every position.
            while (it != stop && it->key < keyOf(r, k)) ++it;
            writer.writeText(it != stop && it->key == keyOf(r, k) ? std::string_view(it->text)
                                                                  : std::string_view());
            writer.writeQuote();
        }
        writer.endRow();
    }
    // end is always called, but begin only when callBegin is true.
    writer.end();
}

void JStringTable::write(JStringTableWriter& writer, bool callBegin) const {
    writeRows(writer, callBegin, false);
}

void JStringTable::writeRagged(JStringTableWriter& writer, bool callBegin) const {
    writeRows(writer, callBegin, true);
}

void JStringTable::read(JStringTableReader& reader) {
    read(reader, kMaxColumns, true);
}

void JStringTable::read(JStringTableReader& reader, int columnLimit, bool keepEmpty) {
    // Counts the cells this read did not store: those past columnLimit and those isValidCell
    // rejects. Skipped empty cells are not counted.
    m_droppedCells = 0;
    int row = firstReadRow();
    reader.begin();
    while (reader.hasMore()) {
        if (const auto& pump = eventPump()) pump();
        for (int i = 0; reader.hasMoreCells(); ++i) {
            std::string cell = reader.readCell();
            if (keepEmpty || !cell.empty()) {
                // A skipped empty cell still uses up its column index, so later cells keep their
                // columns.
                if (i < columnLimit && isValidCell(row, i))
                    put(row, i, std::move(cell));
                else
                    ++m_droppedCells;
            }
            reader.afterCell();
        }
        reader.afterLine();
        // Once row reaches kMaxRows it stays there, so every later line is tried at that same row.
        if (row < kMaxRows) ++row;
    }
    reader.end();
}

std::unique_ptr<JStringTable> JStringTable::clone() const {
    return std::make_unique<JStringTable>(*this);
}

// Unlike the writers, this does not clean cells, so a tab or line end inside a cell goes out as it
// is.
std::string JStringTable::toString() const {
    std::string out;
    const int rows = rowCount();
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r) {
        if (r > 0) out += "\r\n";
        for (int k = 0; k < columns; ++k) {
            if (k > 0) out += '\t';
            out += get(r, k);
        }
    }
    return out;
}

// ---- writers ----

void appendTabCell(std::string& out, std::string_view text) {
    // Only the appended part is scanned. Tabs, CR and LF become spaces so a cell cannot split a
    // row or column; for example, a, tab, b is appended as "a b".
    const std::size_t start = out.size();
    out += text;
    for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

std::string tabCellText(std::string_view text) {
    std::string out;
    appendTabCell(out, text);
    return out;
}

void appendCsvCell(std::string& out, std::string_view text) {
    // One pass over the cell: find_first_of would call memchr for every character.
    bool plain = text.empty() || text.front() != '"';
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        const char c = text[i];
        plain = c != ',' && c != '\r' && c != '\n';
    }
    if (plain) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csvCellText(std::string_view text) {
    std::string out;
    appendCsvCell(out, text);
    return out;
}

JStringTableClipboardWriter::JStringTableClipboardWriter() : m_clipboard(JClipboard::instance()) {}

void JStringTableClipboardWriter::begin() {
    m_clipboard.startOutput();
}

// The collected text reaches the clipboard only here, after every row has been appended.
void JStringTableClipboardWriter::end() {
    m_clipboard.copyOut();
}

void JStringTableClipboardWriter::writeSeparator() {
    m_clipboard.appendChar('\t');
}

void JStringTableClipboardWriter::endRow() {
    m_clipboard.appendText("\r\n");
}

void JStringTableClipboardWriter::writeText(std::string_view text) {
    m_clipboard.appendText(tabCellText(text));
}

void JStringTableClipboardWriter::writeChar(char c) {
    m_clipboard.appendChar(c);
}

void JStringTableStreamWriter::writeText(std::string_view text) {
    putText(tabCellText(text));
}

void JStringTableStreamWriter::end() {
    // errno is cleared first, so the error reports what this flush set rather than an older value.
    errno = 0;
    m_out->flush();
    if (!m_out->good()) throwTableFileError(errno, message(kMsgWriteWord), kOpWriteRange);
}

void JStringTableCSVStreamWriter::writeText(std::string_view text) {
    putText(csvCellText(text));
}

// ---- readers ----

int JStringTableReader::peek() {
    // One character of lookahead; readChar is called only when no character is held.
    if (!m_peeked) {
        m_peekedChar = readChar();
        m_peeked = true;
    }
    return m_peekedChar;
}

// Line counting: CR LF counts one line, while CR CR and LF LF each count two.
int JStringTableReader::next() {
    const int c = peek();
    m_peeked = false;
    // CR LF, a lone CR and a lone LF each end one line.
    if (c == '\n') {
        if (!m_afterCR) ++m_line;
        m_afterCR = false;
    } else {
        if (c == '\r') ++m_line;
        m_afterCR = c == '\r';
    }
    return c;
}

bool JStringTableReader::hasMoreCells() {
    const int c = peek();
    // Also false at the end of the data.
    return c != kEnd && c != lineEnd1() && c != lineEnd2();
}

std::string JStringTableReader::readCell() {
    std::string cell;
    const int q = quote();
    if (q != kNone && peek() == q) {
        // The line of the opening quote lets the closing quote tell whether the cell spanned
        // lines.
        const int opened = m_line;
        next();
        while (hasMore()) {
            const int c = next();
            if (c != q) {
                cell += static_cast<char>(c);
                // appendRun is called right after next(), when peek holds no character, so the run
                // taken straight from the data skips nothing.
                if (c != '\r' && c != '\n') appendRun(cell, q);
            } else if (peek() == q) {  // a doubled quote stands for one
                cell += static_cast<char>(next());
            } else {
                // What follows the closing quote is the next cell; but a cell that spanned
                // lines and ends anywhere but at a separator or a line end closed on the
                // opening quote of a later cell.
                const int after = peek();
                const bool spanned = m_line > opened;
                if ((spanned && after != kEnd && after != separator() && after != lineEnd1() &&
                     after != lineEnd2()) ||
                    m_line - opened > kMaxCellLines)
                    noteUnclosedQuote(opened);
                return cell;
            }
        }
        noteUnclosedQuote(opened);  // the data ended inside the quotes
        return cell;
    }
    const int stop = separator();
    const int end1 = lineEnd1();
    const int end2 = lineEnd2();
    // appendRun stops at the separator, CR and LF, which matches this loop's stops only when the
    // line ends are CR and LF.
    const bool runs = end1 == '\r' && end2 == '\n';
    for (int c = peek(); c != kEnd && c != stop && c != end1 && c != end2; c = peek()) {
        cell += static_cast<char>(next());
        if (runs) appendRun(cell, stop);
    }
    return cell;
}

void JStringTableStandardReader::afterCell() {
    // A missing separator, at a line end or the end of the data, is left for afterLine.
    if (peek() == separator()) next();
}

void JStringTableStandardReader::afterLine() {
    // CR LF is one line end; a lone LF or a lone CR is one too, so LF LF is a blank line.
    if (next() == '\r' && peek() == '\n') next();
}

JStringTableClipboardReader::JStringTableClipboardReader() : m_clipboard(JClipboard::instance()) {}

// The text is loaded and rewound after the base begin, so reading starts at its first character.
void JStringTableClipboardReader::begin() {
    JStringTableStandardReader::begin();
    m_clipboard.loadText();
    m_clipboard.rewind();
}

int JStringTableClipboardReader::readChar() {
    return m_clipboard.readChar();
}

// Copies straight from m_data, from m_pos up to but not including the next stop, CR or LF, and
// leaves that character for peek and next. The run holds no line end, so line counting is
// unaffected.
void JStringTableStreamReader::appendRun(std::string& cell, int stop) {
    const std::size_t size = m_data.size();
    std::size_t end = m_pos;
    while (end < size) {
        const int c = static_cast<unsigned char>(m_data[end]);
        if (c == stop || c == '\r' || c == '\n') break;
        ++end;
    }
    cell.append(m_data, m_pos, end - m_pos);
    m_pos = end;
}

void JStringTableStreamReader::begin() {
    JStringTableStandardReader::begin();
    // Reading starts again from the first byte of the data.
    m_pos = 0;
}

namespace {

// Whether the first line has more semicolons than commas outside double quotes.
bool firstLineUsesSemicolons(std::string_view text) {
    // A quote toggles quoted state, and a line end inside quotes does not end the first line. A
    // tie, including none of either, answers false, so CSV wins.
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        semicolons += c == ';';
        commas += c == ',';
    }
    return semicolons > commas;
}

}  // namespace

TableTextFormat detectTableFormat(std::string_view text) {
    int marks = 0;
    // A tab picks the tab format, but the scan stops after the fourth quote or comma, so a tab
    // past that point is not seen. The QuotedTab format is never detected here.
    const std::size_t n = std::min<std::size_t>(text.size(), kDetectBytes);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\t') return TableTextFormat::Tab;
        if (c == '"' || c == ',') {
            if (++marks > 3) break;
        }
    }
    return firstLineUsesSemicolons(text) ? TableTextFormat::Semicolon : TableTextFormat::Csv;
}

std::unique_ptr<JStringTableReader> tableTextReader(TableTextFormat format, std::string data) {
    // Csv, and any value not listed, falls through to the CSV reader.
    switch (format) {
        case TableTextFormat::Tab:
            return std::make_unique<JStringTableTabStreamReader>(std::move(data));
        case TableTextFormat::Semicolon:
            return std::make_unique<JStringTableSemicolonStreamReader>(std::move(data));
        case TableTextFormat::QuotedTab:
            return std::make_unique<JStringTableQuotedTabStreamReader>(std::move(data));
        case TableTextFormat::Csv:
            break;
    }
    return std::make_unique<JStringTableCSVStreamReader>(std::move(data));
}

}  // namespace qo
