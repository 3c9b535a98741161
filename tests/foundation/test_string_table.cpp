// String tables: the sparse grid, the delimited-text readers and writers, the clipboard, and the
// files that carry them. Exported texts must come back byte for byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/clipboard.h"
#include "foundation/exceptions.h"
#include "foundation/string_table.h"
#include "foundation/string_table_files.h"
#include "test_support.h"

namespace qo {
namespace {

using test::TempDir;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string csvOf(const JStringTable& t) {
    std::ostringstream out;
    JStringTableCSVStreamWriter w(out);
    t.write(w, true);
    return out.str();
}

JStringTable readCsv(const std::string& text) {
    JStringTable t;
    JStringTableCSVStreamReader r(text);
    t.read(r);
    return t;
}

JStringTable readTab(const std::string& text) {
    JStringTable t;
    JStringTableTabStreamReader r(text);
    t.read(r);
    return t;
}

// Every cell of a row, missing ones included, up to its last used column.
std::vector<std::string> rowOf(const JStringTable& t, int row) {
    std::vector<std::string> cells;
    for (int k = 0; k <= t.lastColumnInRow(row); ++k) cells.push_back(t.get(row, k));
    return cells;
}

using Cells = std::vector<std::string>;

TEST(StringTable, SparseCellsCountsAndLimits) {
    JStringTable t;
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.columnCount(), 0);
    EXPECT_EQ(t.firstRow(), -1);
    t.put(2, 5, "x");
    t.put(0, 1, "a");
    t.put(0, 1, "b");  // replaces
    t.putInt(1, 0, -42);
    t.putReal(1, 1, 2, 2.675);
    EXPECT_EQ(t.get(0, 1), "b");
    EXPECT_EQ(t.get(1, 1), "2.68");
    EXPECT_EQ(t.getInt(1, 0), -42);
    EXPECT_EQ(t.getInt(0, 0), -1);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.columnCount(), 6);
    EXPECT_EQ(t.firstRow(), 0);
    EXPECT_EQ(t.lastRow(), 2);
    EXPECT_EQ(t.lastColumnInRow(1), 1);
    EXPECT_EQ(t.lastColumnInRow(3), -1);
    EXPECT_EQ(t.cellCount(), 4);

    // An export of 200 tasks and 50 outcomes with their levels needs more than 256 columns;
    // none of them may land on another cell.
    t.put(0, 0, "first");
    for (int k = 250; k < 320; ++k) t.put(0, k, std::to_string(k));
    EXPECT_EQ(t.get(0, 0), "first");
    EXPECT_EQ(t.get(0, 256), "256");
    EXPECT_EQ(t.get(0, 319), "319");
    EXPECT_EQ(t.get(1, 63), "");
    EXPECT_EQ(t.columnCount(), 320);
    EXPECT_EQ(t.lastColumnInRow(0), 319);
    EXPECT_EQ(t.get(0, JTable::kMaxColumns), "");
    EXPECT_EQ(t.get(-1, 0), "");
    EXPECT_THROW(t.put(0, JTable::kMaxColumns, "wraps"), JArrayIndexOutofBoundsException);
    EXPECT_THROW(t.put(-1, 0, "x"), JArrayIndexOutofBoundsException);
    EXPECT_EQ(t.get(0, 0), "first");
}

TEST(StringTable, RemovingRowsAndColumnsShiftsTheRest) {
    JStringTable t;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) t.put(r, k, std::to_string(r) + std::to_string(k));
    t.setModified(false);
    t.removeRow(1);
    EXPECT_TRUE(t.modified());
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(rowOf(t, 1), (Cells{"20", "21", "22"}));
    t.removeColumn(0);
    EXPECT_EQ(t.columnCount(), 2);
    EXPECT_EQ(rowOf(t, 0), (Cells{"01", "02"}));
    EXPECT_EQ(t.toString(), "01\t02\r\n21\t22");

    JStringTable empty;
    try {
        empty.removeRow(4);
        FAIL();
    } catch (const JNoSuchElementException& e) {
        EXPECT_STREQ(e.what(), "JTable.removeRow reports No Such Element 4");
    }
    try {
        empty.removeColumn(7);
        FAIL();
    } catch (const JNoSuchElementException& e) {
        EXPECT_STREQ(e.what(), "JTable.removeColumn reports No Such Element 7");
    }
}

TEST(StringTable, FindTrimAndClone) {
    JStringTable t;
    t.put(0, 1, "Name");
    t.put(2, 1, " smith ");
    t.put(3, 1, "SMITH");
    EXPECT_EQ(t.findRow(0, 1, "smith"), 3);  // untrimmed text does not match
    EXPECT_EQ(t.findRow(0, 0, ""), 0);       // missing cells read as empty
    t.trimAll();
    EXPECT_EQ(t.findRow(0, 1, "Smith"), 2);
    EXPECT_EQ(t.findRow(3, 1, "smith"), 3);
    EXPECT_EQ(t.findRow(4, 1, "smith"), -1);

    auto copy = t.clone();
    copy->put(0, 1, "changed");
    EXPECT_EQ(t.get(0, 1), "Name");
    EXPECT_EQ(copy->modified(), t.modified());
}

TEST(StringTable, AMoveTakesTheCellsAndLeavesAnEmptyTable) {
    JStringTable from;
    from.put(0, 0, "Family");
    from.put(2, 3, "85");
    EXPECT_EQ(from.rowCount(), 3);  // the counts are cached now
    JStringTable to(std::move(from));
    EXPECT_EQ(to.get(2, 3), "85");
    EXPECT_EQ(to.rowCount(), 3);
    // The table left behind is empty and stays usable.
    EXPECT_EQ(from.cellCount(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(from.rowCount(), 0);
    from.put(1, 1, "x");
    EXPECT_EQ(from.get(1, 1), "x");
    to = std::move(from);
    EXPECT_EQ(to.cellCount(), 1);
    EXPECT_EQ(to.columnCount(), 2);
}

TEST(StringTable, AColumnFilledAndCellsTakenKeepEveryOtherCell) {
    JStringTable t;
    t.put(0, 0, "Family");
    t.put(0, 2, "Flag");
    t.put(1, 0, "Ames");
    t.put(1, 2, "skip");
    t.put(2, 0, "Brown");
    t.put(3, 1, "x");
    // Rows from 1 on get an empty cell where they had none; row 0 and present cells stay.
    t.fillColumn(1, 2);
    EXPECT_EQ(t.cellCount(), 8);
    EXPECT_EQ(rowOf(t, 0), (Cells{"Family", "", "Flag"}));
    EXPECT_FALSE(t.hasCell(0, 1));
    EXPECT_EQ(rowOf(t, 1), (Cells{"Ames", "", "skip"}));
    EXPECT_EQ(rowOf(t, 2), (Cells{"Brown", "", ""}));
    EXPECT_TRUE(t.hasCell(2, 2));
    EXPECT_EQ(rowOf(t, 3), (Cells{"", "x", ""}));
    t.put(2, 2, "skip");  // replaces the filled cell
    EXPECT_EQ(t.cellCount(), 8);
    // A taken cell stays, empty; an absent one gives an empty text and stays absent.
    EXPECT_EQ(t.take(1, 0), "Ames");
    EXPECT_TRUE(t.hasCell(1, 0));
    EXPECT_EQ(t.get(1, 0), "");
    EXPECT_EQ(t.take(5, 5), "");
    EXPECT_FALSE(t.hasCell(5, 5));
}

TEST(StringTableWriters, CsvRectangleAndQuoting) {
    JStringTable t;
    t.put(0, 0, "a");
    t.put(0, 1, "Smith, John");
    t.put(0, 2, "c");
    t.put(1, 0, "say \"hi\"");
    t.put(1, 2, "f");
    // Only a comma or a leading double quote needs quoting; quotes inside stay as they are.
    EXPECT_EQ(csvOf(t), "a,\"Smith, John\",c\r\nsay \"hi\",,f\r\n");
    JStringTable q;
    q.put(0, 0, "Jo \"J\"");
    q.put(0, 1, "\"Doc\" Smith");
    q.put(0, 2, "O\"Brien, \"Jo\"");
    q.put(0, 3, "\"");
    EXPECT_EQ(csvOf(q), "Jo \"J\",\"\"\"Doc\"\" Smith\",\"O\"\"Brien, \"\"Jo\"\"\",\"\"\"\"\r\n");
    EXPECT_EQ(rowOf(readCsv(csvOf(q)), 0), rowOf(q, 0));

    std::ostringstream ragged;
    JStringTableCSVStreamWriter w(ragged);
    JStringTable r;
    r.put(0, 0, "x");
    r.put(0, 2, "z");
    r.put(2, 0, "y");
    r.writeRagged(w, true);
    EXPECT_EQ(ragged.str(), "x,,z\r\n\r\ny\r\n");
}

TEST(StringTableWriters, TabTextKeepsAccentsAndItsShape) {
    JStringTable t;
    t.put(0, 0, "Zo\xEB \xE5\xE9");  // ë å é are letters, not control bytes
    t.put(0, 1, "two\tparts");       // would split the cell
    t.put(1, 0, "line\r\nbreak");
    std::ostringstream out;
    JStringTableTabStreamWriter w(out);
    t.write(w, true);
    EXPECT_EQ(out.str(), "Zo\xEB \xE5\xE9\ttwo parts\r\nline  break\t\r\n");
    JStringTable back = readTab(out.str());
    EXPECT_EQ(back.get(0, 0), "Zo\xEB \xE5\xE9");
    EXPECT_EQ(back.rowCount(), 2);
    EXPECT_EQ(back.columnCount(), 2);
}

TEST(StringTableReaders, CsvQuotingRules) {
    EXPECT_EQ(rowOf(readCsv("a,\"b,c\",d"), 0), (Cells{"a", "b,c", "d"}));
    // Doubled quotes inside a quoted cell stand for one, so no text is lost; text after the
    // closing quote starts a further cell.
    EXPECT_EQ(rowOf(readCsv("\"say \"\"hi\"\"\""), 0), (Cells{"say \"hi\""}));
    EXPECT_EQ(rowOf(readCsv("\"O\"\"Brien\",x"), 0), (Cells{"O\"Brien", "x"}));
    EXPECT_EQ(rowOf(readCsv("\"a\"b,c"), 0), (Cells{"a", "b", "c"}));
    EXPECT_EQ(rowOf(readCsv("a,\"b,c\",d"), 0), (Cells{"a", "b,c", "d"}));
    EXPECT_EQ(rowOf(readCsv("a,,b"), 0), (Cells{"a", "", "b"}));
    EXPECT_EQ(readCsv("a,b,").lastColumnInRow(0), 1);
    EXPECT_EQ(rowOf(readCsv("5\" disk,x"), 0), (Cells{"5\" disk", "x"}));
    // A quoted cell spans lines; an unclosed one runs to the end.
    JStringTable spanning = readCsv("\"one\r\ntwo\",3\r\n\"open,end");
    EXPECT_EQ(rowOf(spanning, 0), (Cells{"one\r\ntwo", "3"}));
    EXPECT_EQ(rowOf(spanning, 1), (Cells{"open,end"}));
    EXPECT_EQ(spanning.rowCount(), 2);
}

TEST(StringTableReaders, AQuoteLeftOpenIsFoundWithItsLine) {
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"a,\"note\r\nsecond\",b\r\nc,d\r\n", 0},        // a note of two lines
        {"\"a\"b,c\r\n\"x\"\"y\"\r\n", 0},               // text after a one-line cell
        {"a,b\r\nc,\"Missed the bus\r\nd,e\r\n", 2},     // open at the end
        {"a\nb,\"Missed\nd,e\nf,\"late, again\"\n", 2},  // closed by a later cell's quote
        {"x,\"" + std::string(300, '\n') + "\",y", 1},   // more lines than a cell holds
        {"a\r\n\r\nb\rc\n\"d", 5},                       // CR LF, CR and LF each end a line
    };
    for (const auto& c : cases) {
        JStringTableCSVStreamReader reader(c.text);
        JStringTable t;
        t.read(reader);
        EXPECT_EQ(reader.unclosedQuoteLine(), c.line) << c.text;
    }
    // Semicolons separate the cells of a file written where the decimal sign is a comma, and
    // a spreadsheet's TAB text is quoted as CSV is.
    const std::unique_ptr<JStringTableReader> semicolons =
        tableTextReader(TableTextFormat::Semicolon, "a;\"b;c\";12,5\r\n");
    JStringTable t;
    t.read(*semicolons);
    EXPECT_EQ(rowOf(t, 0), (Cells{"a", "b;c", "12,5"}));
    const std::unique_ptr<JStringTableReader> tabs =
        tableTextReader(TableTextFormat::QuotedTab, "a\t\"b\nc\"\td\r\n");
    t.clear();
    t.read(*tabs);
    EXPECT_EQ(rowOf(t, 0), (Cells{"a", "b\nc", "d"}));
}

TEST(StringTableReaders, LineEndsBlankLinesAndNulBytes) {
    // CR LF, LF and CR each end one line; blank lines keep their row numbers.
    JStringTable t = readTab("a\tb\r\nc\n\nd\r\re\rf");
    EXPECT_EQ(rowOf(t, 0), (Cells{"a", "b"}));
    EXPECT_EQ(t.get(1, 0), "c");
    EXPECT_EQ(t.lastColumnInRow(2), -1);
    EXPECT_EQ(t.get(3, 0), "d");
    EXPECT_EQ(t.lastColumnInRow(4), -1);
    EXPECT_EQ(t.get(5, 0), "e");
    EXPECT_EQ(t.get(6, 0), "f");
    EXPECT_EQ(t.rowCount(), 7);
    // Tabs are ordinary bytes in CSV and commas in TAB text; a NUL byte does not end the data.
    EXPECT_EQ(rowOf(readCsv("x\ty,z"), 0), (Cells{"x\ty", "z"}));
    EXPECT_EQ(rowOf(readTab("x,y\tz"), 0), (Cells{"x,y", "z"}));
    EXPECT_EQ(rowOf(readTab(std::string("a\0b\tc\r\nd", 8)), 0),
              (Cells{std::string("a\0b", 3), "c"}));
    EXPECT_EQ(readTab(std::string("a\0b\tc\r\nd", 8)).get(1, 0), "d");
}

TEST(StringTableReaders, LinesWiderThanTheTableAreCutNotWrapped) {
    std::string line = "first";
    for (int i = 1; i < JTable::kMaxColumns + 44; ++i) line += "\t" + std::to_string(i);
    JStringTable t = readTab(line);
    EXPECT_EQ(t.get(0, 0), "first");
    EXPECT_EQ(t.get(0, 300), "300");
    EXPECT_EQ(t.get(0, JTable::kMaxColumns - 1), std::to_string(JTable::kMaxColumns - 1));
    EXPECT_EQ(t.droppedCells(), 44);
}

TEST(StringTableReaders, EventPumpRunsOncePerLine) {
    int calls = 0;
    JStringTable::setEventPump([&calls] { ++calls; });
    readCsv("a\r\nb\r\n\r\nc");
    JStringTable::setEventPump({});
    EXPECT_EQ(calls, 4);
}

TEST(StringTableFiles, CsvRoundTripKeepsEveryByte) {
    TempDir dir;
    std::string accents;
    for (int c = 0xE0; c <= 0xFB; ++c) accents += static_cast<char>(c);
    JStringTable t;
    t.put(0, 0, accents);
    t.put(0, 1, "Smith, John");
    t.put(0, 2, "\"quoted\" and \"\"doubled\"\"");
    t.put(1, 0, "tab\there");
    t.put(1, 1, "two\r\nlines\nand\rmore");
    t.put(1, 3, " spaced ");
    t.put(2, 2, "\"");
    t.put(3, 0, "");
    const std::string path = dir.file("out.csv");
    {
        JStringTableCSVPathWriter w(path);
        t.write(w, true);
    }
    JStringTableCSVInputFile in(path);
    in.load();
    EXPECT_FALSE(in.hasError());
    for (int r = 0; r < t.rowCount(); ++r)
        for (int k = 0; k < t.columnCount(); ++k)
            EXPECT_EQ(in.table().get(r, k), t.get(r, k)) << r << "," << k;
    EXPECT_EQ(in.table().rowCount(), t.rowCount());
    EXPECT_FALSE(in.table().modified());

    // The TAB file keeps the accented letters as they are too.
    const std::string tabPath = dir.file("out.txt");
    {
        JStringTableTabPathWriter w(tabPath);
        t.write(w, true);
    }
    JStringTableInputFile tabIn(tabPath);
    tabIn.load();
    EXPECT_EQ(tabIn.table().get(0, 0), accents);
    EXPECT_EQ(tabIn.table().get(1, 0), "tab here");
}

TEST(StringTableFiles, AutoDetectionAndReloading) {
    TempDir dir;
    const std::string path = dir.file("in.txt");
    JStringTableAutoInputFile in(path);

    writeFile(path, "\"Name\",\"Year\"\tx,y\r\n");
    in.load();
    EXPECT_EQ(in.format(), TableTextFormat::Csv);
    EXPECT_EQ(rowOf(in.table(), 0), (Cells{"Name", "Year", "\tx", "y"}));

    writeFile(path, "Name\tYear\r\nSmith, John\t10\r\nB\t9\r\n");
    in.load();
    EXPECT_EQ(in.format(), TableTextFormat::Tab);
    EXPECT_EQ(rowOf(in.table(), 1), (Cells{"Smith, John", "10"}));
    EXPECT_EQ(in.table().rowCount(), 3);

    writeFile(path, "");  // a reload replaces the rows read before
    in.load();
    EXPECT_EQ(in.format(), TableTextFormat::Csv);
    EXPECT_EQ(in.table().rowCount(), 0);

    EXPECT_EQ(detectTableFormat(std::string(300, 'a') + "\t"), TableTextFormat::Csv);
    EXPECT_EQ(detectTableFormat("a,b,c\td"), TableTextFormat::Tab);
    EXPECT_EQ(detectTableFormat("Family;Given;Note\r\nLee;Sam;a,b,c,d"),
              TableTextFormat::Semicolon);
    EXPECT_EQ(detectTableFormat("\"a;b;c\",d\r\n"), TableTextFormat::Csv);

    std::string wide;
    for (int i = 0; i < JTable::kMaxColumns + 4; ++i) wide += "c,";
    writeFile(path, wide);
    in.load();
    EXPECT_EQ(in.lastError(), " 4 cells of " + path +
                                  " were left out: a table holds at most 65536 columns and "
                                  "8388608 rows.");
}

TEST(StringTableFiles, OpenAndCreateFailuresRaise) {
    TempDir dir;
    JStringTableCSVInputFile missing(dir.file("none.csv"));
    try {
        missing.load();
        FAIL();
    } catch (const JIOException& e) {
        EXPECT_EQ(std::string(e.what()), " File error 2 on " + dir.file("none.csv") + ": 611");
    }
    EXPECT_THROW(JStringTableCSVPathWriter(dir.file("no/such/folder.csv")), JIOException);
    JStringTableInputFile folder(dir.file(""));
    EXPECT_THROW(folder.load(), JIOException);
}

TEST(Clipboard, TablesGoOutAndComeBackAsTabText) {
    MemoryClipboard memory;
    JClipboard& clip = JClipboard::instance();
    clip.setPort(&memory);

    JStringTable t;
    t.put(0, 0, "\xE9l\xE8ve");
    t.put(0, 2, "a,b");
    t.put(1, 1, "\"q\"");
    JStringTableClipboardWriter w;
    t.write(w, true);
    EXPECT_EQ(memory.text(), "\xE9l\xE8ve\t\ta,b\r\n\t\"q\"\t\r\n");

    JStringTable back;
    JStringTableClipboardReader r;
    back.read(r);
    EXPECT_EQ(back.toString(), t.toString());
    clip.rewind();
    EXPECT_EQ(clip.peekLine(), "\xE9l\xE8ve\t\ta,b");
    EXPECT_EQ(clip.readChar(), 0xE9);

    memory.clear();
    JStringTable none;
    none.read(r);
    EXPECT_FALSE(clip.hasText());
    EXPECT_EQ(none.rowCount(), 0);
    clip.setPort(nullptr);
}

}  // namespace
}  // namespace qo
