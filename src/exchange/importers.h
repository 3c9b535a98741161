#pragma once

// The table importers: each turns one layout of class lists and results (from school
// administration and timetabling systems, another markbook program, or the CSV export) into the
// universal table. An importer is chosen by the name of the file the user picked; it checks that
// the files it needs exist, reads them, builds the universal table and analyses whether it
// carries courses and classes.
//
// The builders work on tables already read, so tests and fuzz targets can feed them any bytes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/table_file.h"
#include "exchange/universal_table.h"
#include "foundation/string_table.h"

namespace qo {

class JNotifyView;

// ---- reading ----

// The columns of an import file that are read; the cells beyond are left out (and counted).
inline constexpr int kImportColumnLimit = 1024;

// Bytes read as one table, comma-, semicolon- or tab-separated, up to kImportColumnLimit
// columns and without empty cells; droppedCells tells how many cells with text were left out.
// openQuoteLine, when given, receives the line where a double quote was left open (0: none).
JStringTable parseTableText(std::string data, TableTextFormat format, int* openQuoteLine = nullptr);
// Comma-, semicolon- or tab-separated as the start of the bytes says.
JStringTable parseTableTextAuto(std::string data);
// The lines of a text (CR LF, LF or CR end a line; a final line without one is read).
std::vector<std::string> splitTextLines(std::string_view text);

// The entry of the folder whose name equals the name without regard to ASCII case (an exact
// match first); the folder and the name as given when there is none.
std::string findInFolder(const std::string& folder, const std::string& name);

// ---- the builders ----

// Each fills the universal table of the helper (clearing it first) from the tables of its
// layout; rows that cannot be matched are left out.
void buildErnTable(JUniversalTableHelper& tools, const JStringTable& classes,
                   const JStringTable& teachers);
void buildTimeChartTable(JUniversalTableHelper& tools, std::string_view text);
void buildAcsvTable(JUniversalTableHelper& tools, const JStringTable& classes,
                    const JStringTable& students, const JStringTable& study);
void buildOasisTable(JUniversalTableHelper& tools, const JStringTable& classes,
                     const JStringTable& students, const JStringTable& study);
void buildMotorisedTable(JUniversalTableHelper& tools, const JStringTable& file);
void buildTextNamesTable(JUniversalTableHelper& tools, const JStringTable& file);
// Answers whether the file is a class list (false for the two layouts of results only).
bool buildFlexCsvTable(JUniversalTableHelper& tools, const JStringTable& file);
// The same, taking the cells of a file read for this table alone instead of copying them.
bool buildFlexCsvTable(JUniversalTableHelper& tools, JStringTable&& file);

// A result of the flexible layouts with everything but its digits, one decimal point and a
// leading minus sign taken out: ‹85.5%› gives ‹85.5›, ‹-3› stays ‹-3›, ‹Abs› gives nothing.
std::string resultNumberText(std::string_view cell);

// ---- the importers ----

class JUniversalTableImporter {
public:
    JUniversalTableImporter(JUniversalTableHelper& tools, std::string path, JNotifyView& hub);
    virtual ~JUniversalTableImporter() = default;
    JUniversalTableImporter(const JUniversalTableImporter&) = delete;
    JUniversalTableImporter& operator=(const JUniversalTableImporter&) = delete;

    // Checks the files, reads them, builds and analyses the table; false (with the message
    // sent) when a required file is missing. Reading raises JIOException.
    bool run();

    // True when each required file exists; only the first missing one is reported.
    virtual bool checkFiles(bool check, const std::string& folder, const std::string& path);
    virtual void readFiles(const std::string& folder, const std::string& path) = 0;
    virtual void build() = 0;
    virtual void analyse();

    bool checkFile(bool check, const std::string& path);
    // Whether the detail columns no row fills are taken out of the header after building (the
    // fixed layouts, which write every name whether they carry it or not).
    virtual bool dropsUnfilledDetails() const { return true; }

    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    bool hasCourses() const { return m_hasCourses; }
    bool hasClasses() const { return m_hasClasses; }
    bool isClassList() const { return m_isClassList; }
    // Characters of UTF-8 files that the markbook's code page lacks, read as "?".
    int replacedCharacters() const { return m_replaced; }
    JUniversalTableHelper& tools() { return m_tools; }

protected:
    // Shows " Please wait while reading $..." with the path as it is and reads the file
    // through readTableFromFile, in the markbook's code page; a file refused there raises
    // JIOException with the reason.
    JStringTable readCsv(const std::string& path);
    JStringTable readAuto(const std::string& path);
    std::string readText(const std::string& path);
    void setClassList(bool on) { m_isClassList = on; }
    // The folder's file of this name, found without regard to case.
    std::string folderFile(int templateNumber) const;

private:
    JStringTable readTable(const std::string& path, TableFileFormat format);

    JUniversalTableHelper& m_tools;
    JNotifyView& m_hub;
    std::string m_path;
    std::string m_folder;
    bool m_hasCourses = false;
    bool m_hasClasses = false;
    bool m_isClassList = true;
    int m_replaced = 0;
    bool m_decimalCommas = false;  // a file was semicolon-separated
};

// The importer for the path by the rules above, or null when the path matches none.
std::unique_ptr<JUniversalTableImporter> createImporter(JUniversalTableHelper& tools,
                                                        const std::string& path, JNotifyView& hub);

}  // namespace qo
