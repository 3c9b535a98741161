/*
 * Turns the files of several school and markbook layouts into the universal table held by
 * JUniversalTableHelper. createImporter picks an importer class from the file name alone. Its
 * run() checks that the needed files exist, reads them (statuses shown, replaced characters and
 * dropped cells counted, a JIOException raised on failure), builds the table, converts decimal
 * commas, may drop unfilled detail columns and finally analyses it. The build functions write row
 * 0 with writeHeader and then fill one Row per student, or per student and class, keyed by the
 * universal column constants; files are matched to rows only by names and codes.
 */
#include "exchange/importers.h"

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exchange/table_file.h"
#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/spreadsheet_table.h"
#include "foundation/string_table_files.h"

namespace qo {

namespace {

using Row = JUniversalTableHelper::Row;

std::string fileNameOf(const std::string& path) {
    // Only '/' separates the name, so the whole path is returned when there is none; "a/b.csv"
    // gives "b.csv".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOfPath(const std::string& path) {
    // Follows the same rules as the exports' folderOf: no slash gives ".", a leading-only slash
    // gives "/".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name part of a "$/name" template.
std::string templateName(int number) {
    // The template is filled with an empty folder, so only the text after its last slash remains.
    return fileNameOf(formatMessage(number, {}, {std::string()}));
}

bool digitsNonZero(std::string_view word) {
    // Any word whose digit value is non-zero reports true; the catch makes an overflowing digit
    // run count as non-zero too, so TimeChart skips it like any other number.
    try {
        return digitsValue(word) != 0;
    } catch (const JException&) {
        return true;  // more digits than a number holds: certainly not zero
    }
}

// The number a text starts with; 0 when it starts with none or with more digits than a number
// holds.
int32_t leadingNumber(std::string_view text) {
    try {
        return leadingDigitsValue(text);
    } catch (const JException&) {
        return 0;
    }
}

std::vector<std::string> words(std::string_view line, char separator) {
    // Each piece is trimmed and empty ones are dropped, so "a  b" split at blanks gives "a" and
    // "b", with no empty word between them.
    std::vector<std::string> out;
    for (const std::string& w : split(line, std::string(1, separator))) {
        std::string t = trim(w);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

// Cells trimmed, so that the layouts that ask for it compare clean texts.
JStringTable trimmed(const JStringTable& table) {
    // Works on a copy, so the caller's table keeps its original cells.
    JStringTable t = table;
    t.trimAll();
    return t;
}

// The column of each name in row 0 (case folded, among the first 255 columns); false when one
// is missing.
bool headerColumns(const JStringTable& table, int firstNumber, int count, std::vector<int>& out) {
    // All entries start at -1. The names are message numbers firstNumber to firstNumber+count-1,
    // and for each name the first matching column among 0 to 254 wins. The search stops at the
    // first missing name, leaving every later entry at -1.
    out.assign(static_cast<std::size_t>(count), -1);
    const int last = std::min(table.lastColumnInRow(0), 254);
    for (int i = 0; i < count; ++i) {
        const std::string name = message(firstNumber + i);
        for (int k = 0; k <= last; ++k)
            if (equalsIgnoreCase(trim(table.get(0, k)), name)) {
                out[static_cast<std::size_t>(i)] = k;
                break;
            }
        if (out[static_cast<std::size_t>(i)] < 0) return false;
    }
    return true;
}

// The first row (from `from`) whose cell in column 0 equals the family name without regard to
// case and whose column 1 equals the given name exactly.
int findStudentRow(const JStringTable& students, const std::string& family,
                   const std::string& given, int from = 0) {
    const int count = students.rowCount();
    // Returns -1 when no row matches; with duplicate names only the first matching row is ever
    // found.
    for (int r = from; r < count; ++r)
        if (equalsIgnoreCase(students.get(r, 0), family) && students.get(r, 1) == given) return r;
    return -1;
}

int findCodeRow(const JStringTable& classes, const std::string& code) {
    // The code is compared exactly, case included, with column 0; the first matching row wins, and
    // -1 means none.
    const int count = classes.rowCount();
    for (int r = 0; r < count; ++r)
        if (classes.get(r, 0) == code) return r;
    return -1;
}

std::string prefixedUnlessStarts(const std::string& text, const std::string& prefix) {
    // The prefix test is case-sensitive: "10SCI" with "10" stays "10SCI", while "SCI" with "10"
    // becomes "10SCI"; an empty prefix changes nothing.
    if (prefix.empty() || startsWith(text, prefix)) return text;
    return prefix + text;
}

}  // namespace

// ---- reading ----

JStringTable parseTableText(std::string data, TableTextFormat format, int* openQuoteLine) {
    // The reader takes ownership of the text, so the caller's buffer is not copied.
    JStringTable table;
    // The limits hold while reading: a file of nothing but separators, or of one endless line,
    // must not become a table of millions of cells first. Empty cells read as absent ones.
    const std::unique_ptr<JStringTableReader> reader = tableTextReader(format, std::move(data));
    table.read(*reader, kImportColumnLimit, false);
    // The line of an unclosed quote is reported only when the caller passes somewhere to put it,
    // and only after the whole text has been read.
    if (openQuoteLine != nullptr) *openQuoteLine = reader->unclosedQuoteLine();
    return table;
}

JStringTable parseTableTextAuto(std::string data) {
    // The format is detected before the data is moved into the reader.
    const TableTextFormat format = detectTableFormat(data);
    return parseTableText(std::move(data), format);
}

std::vector<std::string> splitTextLines(std::string_view text) {
    // CR, LF and CRLF each end one line, and a CRLF pair ends only one. Blank lines in the middle
    // are kept, but a final terminator adds no empty line: "a\r\n\r\nb" gives "a", "" and "b";
    // "a\n" gives just "a"; an empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string findInFolder(const std::string& folder, const std::string& name) {
    // The exact name is tried first. Otherwise the folder is scanned for the first entry matching
    // without regard to case. When nothing matches, or the folder cannot be opened, the exact path
    // is returned anyway, so a later checkFile names the expected file.
    const std::string exact = folder + "/" + name;
    if (JFile(exact).exists()) return exact;
    std::string found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (equalsIgnoreCase(entry->d_name, name)) {
                found = folder + "/" + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found.empty() ? exact : found;
}

std::string resultNumberText(std::string_view cell) {
    // Keeps every digit, the first point only, and a minus only as the first character of the
    // trimmed text; anything else is dropped. "-12.5%" gives "-12.5"; a cell with no digit at all,
    // such as "n/a", gives an empty text, which callers treat as no result.
    const std::string t = trim(cell);
    std::string out;
    bool digits = false;
    bool point = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            out += c;
            digits = true;
        } else if (c == '.' && !point) {
            out += c;
            point = true;
        } else if (c == '-' && i == 0) {
            out += c;
        }
    }
    return digits ? out : std::string();
}

// ---- ERN: a class file and a teacher file ----

void buildErnTable(JUniversalTableHelper& tools, const JStringTable& classes,
                   const JStringTable& teachers) {
    // The table is cleared first, so a class or teacher file missing one of its header names
    // leaves an empty table, with no header row.
    JStringTable& table = tools.table();
    table.clear();
    std::vector<int> c;
    std::vector<int> t;
    if (!headerColumns(classes, kMsgErnClassFirst, 6, c) ||
        !headerColumns(teachers, kMsgErnTeacherFirst, 8, t))
        return;
    // Only some of the found columns are used; the indexes follow the order of the message names
    // from kMsgErnClassFirst and kMsgErnTeacherFirst.
    const int cSRN = c[0], cFirst = c[1], cFamily = c[2], cOffer = c[3], cYear = c[5];
    const int tOffer = t[0], tCourse = t[3], tStaff = t[6];
    tools.writeHeader(0);
    int row = 1;
    const int classRows = classes.rowCount();
    const int teacherRows = teachers.rowCount();
    for (int r = 1; r < classRows; ++r) {
        const std::string& offer = classes.get(r, cOffer);
        int teacher = -1;
        // The first teacher row whose offering equals the class row's offering (case ignored) is
        // used; a class row with no such teacher is left out entirely.
        for (int i = 1; i < teacherRows && teacher < 0; ++i)
            if (equalsIgnoreCase(teachers.get(i, tOffer), offer)) teacher = i;
        if (teacher < 0) continue;
        const std::string& year = classes.get(r, cYear);
        // The year word is removed from the front of the year so only its number is left to prefix
        // the class code.
        const std::string y = removePrefixIgnoreCase(year, message(kMsgYearWordBlank));
        const std::string staff = teachers.get(teacher, tStaff);
        // The staff text is split at its first comma into family and given name, and the given
        // name stops at its first blank: "Smith,Jo Ann" gives "Smith" and "Jo".
        const std::size_t comma = staff.find(',');
        const std::string teacherFamily =
            comma == std::string::npos || comma == 0 ? staff : staff.substr(0, comma);
        const std::string rest = comma == std::string::npos ? staff : staff.substr(comma + 1);
        const std::size_t blank = rest.find(' ');
        const std::string teacherGiven =
            blank == std::string::npos || blank == 0 ? rest : rest.substr(0, blank);
        Row cells;
        // The class cell is the offering prefixed with the year code unless it already starts with
        // it, so the same offering in two years gives two classes.
        cells[kUniClass] = prefixedUnlessStarts(offer, y);
        cells[kUniFamily] = classes.get(r, cFamily);
        cells[kUniGiven] = classes.get(r, cFirst);
        cells[kUniTeacherFamily] = teacherFamily;
        cells[kUniTeacherGiven] = teacherGiven;
        cells[kUniYear] = year;
        cells[kUniCourse] = teachers.get(teacher, tCourse);
        cells[kUniSID] = classes.get(r, cSRN);
        tools.addRow(row++, std::move(cells));
    }
}

// ---- TimeChart: a report of the students choosing each class ----

namespace {

// The year of the class being read: label fills the year column, and code is the prefix for class
// codes and courses.
struct TimeChartYear {
    std::string label;
    std::string code;
    bool seen = false;  // read from a "Year" word rather than derived from a class code
};

void takeYearWord(const std::vector<std::string>& w, std::size_t end, TimeChartYear& year) {
    // Only words before end are searched, and the first "Year" followed by a word wins. The label
    // is capitaliseWords of both words, and the code is the second word, so "year 10" gives the
    // code "10".
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (equalsIgnoreCase(w[i], "Year")) {
            year.label = capitaliseWords(w[i] + " " + w[i + 1]);
            year.code = w[i + 1];
            year.seen = true;
            return;
        }
}

// One class heading: valid is set only when a class code follows the choosing word.
struct TimeChartClass {
    std::string code;
    std::string course;
    std::string teacher;
    bool valid = false;
};

TimeChartClass readClassLine(const std::string& line, TimeChartYear& year) {
    TimeChartClass k;
    const std::vector<std::string> w = words(line, ' ');
    const std::string dash = message(kMsgTcDash);
    // choosing starts past the last word, so a line without the word, or with nothing after it,
    // returns an invalid class.
    std::size_t choosing = w.size();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (equalsIgnoreCase(w[i], message(kMsgTcChoosing))) {
            choosing = i;
            break;
        }
    if (choosing + 1 >= w.size()) return k;
    takeYearWord(w, choosing, year);
    k.code = w[choosing + 1];
    // A year known from a "Year" word prefixes the class code. Otherwise the year comes from the
    // code's leading number, a number above 99 being divided by ten: "105A" gives 10 and "12B"
    // gives 12. A code with no leading number leaves the year code empty.
    if (!year.code.empty()) {
        k.code = prefixedUnlessStarts(k.code, year.code);
    } else {
        int32_t n = leadingNumber(k.code);
        if (n > 99) n /= 10;
        if (n >= 1) {
            year.label = formatMessage(kMsgYearNumber, {n});
            year.code = formatMessage(kMsgNumberOnly, {n});
        } else {
            year.label = message(kMsgYearUnknownX);
        }
    }
    // The word after the code joins it when all these hold: it is under three characters, is not
    // the dash, is not a two-letter word with a u, is not the year code, and the next word is not
    // the dash. A year must also be known. With year "10", "choosing 10SC 2 Science" makes the
    // code "10SC 2".
    std::size_t i = choosing + 2;
    if (i < w.size()) {
        const std::string& v = w[i];
        const bool twoWithU =
            v.size() == 2 && (v.find('u') != std::string::npos || v.find('U') != std::string::npos);
        const std::string next = i + 1 < w.size() ? w[i + 1] : std::string();
        if (v.size() < 3 && v != dash && !twoWithU && !year.code.empty() &&
            !equalsIgnoreCase(v, year.code) && next != dash) {
            k.code += " " + v;
            ++i;
        }
    }
    // The course starts with the year code unless its first word already does (case ignored).
    // Later words up to the dash are appended, but a last word under three characters is taken
    // back off: with year "10", "Science Extension A -" gives "10 Science Extension".
    if (i >= w.size() || w[i] == dash) {
        k.course = message(kMsgUnknownCourse);
    } else {
        k.course = w[i];
        if (!year.code.empty() && !startsWithIgnoreCase(k.course, year.code))
            k.course = year.code + " " + k.course;
        ++i;
        std::size_t added = 0;
        std::string lastAdded;
        std::string withoutLast = k.course;
        while (i < w.size() && w[i] != dash) {
            withoutLast = k.course;
            k.course += " " + w[i];
            lastAdded = w[i];
            ++added;
            ++i;
        }
        if (added > 0 && lastAdded.size() < 3) k.course = withoutLast;
    }
    // The teacher: after the dash, up to the next dash or the line's last word (not taken).
    if (i < w.size() && w[i] == dash) ++i;
    // The loop stops one word before the end, so a line with nothing after the dash, or with a
    // single word there, gives an empty teacher.
    std::string teacher;
    for (; i + 1 < w.size() && w[i] != dash; ++i) teacher += (teacher.empty() ? "" : " ") + w[i];
    k.teacher = teacher;
    // Set even when the course is unknown: a class code alone makes the class usable.
    k.valid = true;
    return k;
}

}  // namespace

void buildTimeChartTable(JUniversalTableHelper& tools, std::string_view text) {
    // Only the header is written here; the table is not cleared before it.
    tools.writeHeader(0);
    const std::vector<std::string> lines = splitTextLines(text);
    const std::string choosingLine = message(kMsgTcStudentsChoosing);
    const std::string studentsEnd = message(kMsgTcStudentsEnd);
    TimeChartYear year;
    int row = 1;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        // Lines outside a class block only matter when they start with "Year" and another word;
        // they then set the year for the classes after them.
        if (indexOfIgnoreCase(line, choosingLine) < 0) {
            const std::vector<std::string> w = words(line, ' ');
            if (!w.empty() && equalsIgnoreCase(w[0], "Year") && w.size() >= 2)
                takeYearWord(w, w.size(), year);
            ++i;
            continue;
        }
        // A class line owns the lines after it, up to the end marker or the next class line.
        const TimeChartClass k = readClassLine(line, year);
        ++i;
        for (; i < lines.size(); ++i) {
            const std::string& s = lines[i];
            if (s.find(studentsEnd) != std::string::npos) break;
            if (indexOfIgnoreCase(s, choosingLine) >= 0) break;  // the next class begins
            // The student lines of an invalid class are still consumed, so they cannot be read as
            // part of another class.
            if (!k.valid) continue;
            // Lines with three or more commas are split at commas, so names holding blanks stay
            // whole; all others are split at blanks.
            const std::vector<std::string> w = words(s, countChar(s, ',') >= 3 ? ',' : ' ');
            std::string family;
            std::string given;
            std::string gender;
            std::string sid;
            bool afterGender = false;
            bool genderTaken = false;
            // A number directly after the gender word is the student ID; any other word with a
            // non-zero number is skipped, and after the gender everything else is ignored. The
            // first word is the family name, and "Mc" takes the next word with it: "Mc Donald Ann
            // <gender word> 12345" gives "Mc Donald", "Ann" and ID "12345".
            for (const std::string& v : w) {
                if (afterGender && isIntegerText(v)) {
                    sid = v;
                    afterGender = false;
                    continue;
                }
                afterGender = false;
                if (digitsNonZero(v)) continue;
                if (genderTaken) continue;
                if (family.empty()) {
                    family = v;
                } else if (given.empty() && equalsIgnoreCase(family, "MC")) {
                    family += " " + v;
                } else if (equalsIgnoreCase(v, message(kMsgTcFemale)) ||
                           equalsIgnoreCase(v, message(kMsgTcMale))) {
                    gender = v;
                    genderTaken = true;
                    afterGender = true;
                } else {
                    given += (given.empty() ? "" : " ") + v;
                }
            }
            // A line without both a family and a given name adds no row.
            if (family.empty() || given.empty()) continue;
            Row cells;
            cells[kUniClass] = k.code;
            cells[kUniTeacher] = k.teacher;
            cells[kUniFamily] = family;
            cells[kUniGiven] = given;
            cells[kUniGender] = gender;
            cells[kUniYear] = year.label;
            cells[kUniCourse] = k.course;
            cells[kUniSID] = sid;
            tools.addRow(row++, std::move(cells));
        }
        // The end marker line is consumed here; a following class line is left for the outer loop.
        if (i < lines.size() && lines[i].find(studentsEnd) != std::string::npos) ++i;
        // A year taken from a class code lasts for that class only; a year read from a "Year" word
        // stays for the classes after it.
        if (!year.seen) year = TimeChartYear{};
    }
}

// ---- ACSV: class, student and study files ----

void buildAcsvTable(JUniversalTableHelper& tools, const JStringTable& classFile,
                    const JStringTable& studentFile, const JStringTable& studyFile) {
    // The three files are trimmed into copies. Study rows hold family and given name and then
    // class codes from column 2; class rows hold code, teacher, course and year; student rows give
    // preferred name, gender and ID in columns 2, 3 and 7.
    const JStringTable classes = trimmed(classFile);
    const JStringTable students = trimmed(studentFile);
    const JStringTable study = trimmed(studyFile);
    tools.writeHeader(0);
    const std::string yearWord = message(kMsgYearWordBlank);
    int row = 1;
    const int studyRows = study.rowCount();
    for (int r = 0; r < studyRows; ++r) {
        const std::string& family = study.get(r, 0);
        const std::string& given = study.get(r, 1);
        const int s = findStudentRow(students, family, given);
        // A study row whose names match no student row adds nothing, and each of its codes with no
        // class row is skipped.
        if (s < 0) continue;
        const int last = study.lastColumnInRow(r);
        for (int k = 2; k <= last; ++k) {
            const std::string& code = study.get(r, k);
            if (code.empty()) continue;
            const int c = findCodeRow(classes, code);
            if (c < 0) continue;
            const std::string y = removePrefixIgnoreCase(classes.get(c, 3), yearWord);
            const std::string className = prefixedUnlessStarts(code, y);
            Row cells;
            cells[kUniClass] = className;
            cells[kUniTeacher] = classes.get(c, 1);
            cells[kUniFamily] = family;
            cells[kUniGiven] = given;
            cells[kUniGender] = students.get(s, 3);
            cells[kUniTeacherFamily] = classes.get(c, 1);
            // A class name that starts with the year word gets the bare year; any other gets the
            // year word put in front, so the year cell starts with the year word in both cases.
            cells[kUniYear] = startsWith(className, yearWord) ? y : yearWord + y;
            cells[kUniCourse] = classes.get(c, 2);
            cells[kUniPreferred] = students.get(s, 2);
            cells[kUniSID] = students.get(s, 7);
            tools.addRow(row++, std::move(cells));
        }
    }
}

// ---- OASIS: class, student and study files ----

void buildOasisTable(JUniversalTableHelper& tools, const JStringTable& classFile,
                     const JStringTable& studentFile, const JStringTable& studyFile) {
    // Each student in the study file is a header row, marked in column 4, whose classes are listed
    // on the next non-empty row.
    const JStringTable classes = trimmed(classFile);
    const JStringTable students = trimmed(studentFile);
    const JStringTable study = trimmed(studyFile);
    tools.writeHeader(0);
    const std::string yearWord = message(kMsgYearWordBlank);
    const std::string headerMark = message(kMsgStudyHeaderMark);
    int row = 1;
    const int studyRows = study.rowCount();
    auto isHeader = [&](int r) { return study.get(r, 4) == headerMark; };
    for (int r = 0; r < studyRows; ++r) {
        if (!isHeader(r)) continue;
        int list = r + 1;
        while (list < studyRows && study.lastColumnInRow(list) < 0) ++list;
        if (list >= studyRows || isHeader(list)) continue;  // a student without classes
        const std::string& family = study.get(r, 0);
        const std::string& given = study.get(r, 1);
        const std::string& yearCode = study.get(r, 3);
        const int s = findStudentRow(students, family, given);
        if (s < 0) continue;
        const int last = study.lastColumnInRow(list);
        for (int k = 0; k <= last; ++k) {
            const std::string& code = study.get(list, k);
            if (code.empty()) continue;
            const int c = findCodeRow(classes, code);
            if (c < 0) continue;
            std::string course = classes.get(c, 3);
            for (int alt : {7, 8, 6})
                if (course.empty()) course = classes.get(c, alt);
            const std::string className = prefixedUnlessStarts(code, yearCode);
            Row cells;
            cells[kUniClass] = className;
            cells[kUniTeacher] = trim(formatMessage(
                kMsgTitleTeacher, {}, {classes.get(c, 1), classes.get(c, 5), classes.get(c, 2)}));
            cells[kUniFamily] = family;
            cells[kUniGiven] = given;
            cells[kUniGender] = students.get(s, 3);
            cells[kUniTeacherFamily] = classes.get(c, 2);
            cells[kUniTeacherGiven] = classes.get(c, 5);
            // As in ACSV, the year cell carries the year word unless the class name already starts
            // with it.
            cells[kUniYear] = startsWith(className, yearWord) ? yearCode : yearWord + yearCode;
            cells[kUniCourse] = course;
            // The preferred name comes from the study file's header row, not from the student
            // file.
            cells[kUniPreferred] = study.get(r, 2);
            tools.addRow(row++, std::move(cells));
        }
    }
}

// ---- the motorised markbook text file ----

void buildMotorisedTable(JUniversalTableHelper& tools, const JStringTable& file) {
    // The table is cleared, and nothing is built unless the very first cell is "markbook" (case
    // and blanks ignored).
    JStringTable& table = tools.table();
    table.clear();
    const std::string mark = "markbook";
    if (!equalsIgnoreCase(trim(file.get(0, 0)), mark)) return;
    tools.writeHeader(0);
    const int rows = file.rowCount();
    const int lastColumn = file.columnCount() - 1;
    // Shared by every block, so a task with the same header text in several blocks fills one
    // universal column.
    std::map<std::string, int> headerColumn;  // task header -> universal column
    int nextColumn = kUniFirstTaskColumn;
    std::string course;
    bool firstBlock = true;
    int row = 1;
    int r = 0;
    // Each block starts at a "markbook" row: that row and the next three name its task columns,
    // and the students follow from the fourth row after it.
    while (r < rows) {
        if (!equalsIgnoreCase(trim(file.get(r, 0)), mark)) {
            ++r;
            continue;
        }
        // The block's four header rows name its task columns.
        std::vector<int> columnOf(static_cast<std::size_t>(std::max(lastColumn + 1, 1)), -1);
        // repeats counts this block's headers already known from earlier blocks; it decides below
        // whether the block starts a new course.
        int repeats = 0;
        for (int k = 1; k <= lastColumn; ++k) {
            const std::string& a = file.get(r, k);
            const std::string& b = file.get(r + 1, k);
            const std::string& c = file.get(r + 2, k);
            const std::string& d = file.get(r + 3, k);
            if (trim(a).empty() && trim(b).empty() && trim(c).empty() && trim(d).empty())
                continue;  // a column this block does not use names no task
            // The four header cells are joined by a template and trimmed; a new header takes the
            // next free task column and is written into row 0.
            const std::string header = trim(formatMessage(kMsgMotorisedHeader, {}, {a, b, c, d}));
            auto it = headerColumn.find(header);
            if (it != headerColumn.end()) {
                ++repeats;
            } else {
                it = headerColumn.emplace(header, nextColumn++).first;
                tools.putCell(0, it->second, header);
            }
            columnOf[static_cast<std::size_t>(k)] = it->second;
        }
        const std::string klass = file.get(r + 1, 0);
        // The class in the second header row gives the year only when its leading number is 7 to
        // 12; any other gives the unknown year.
        const int32_t n = leadingNumber(klass);
        const std::string year =
            n >= 7 && n <= 12 ? formatMessage(kMsgYearNumber, {n}) : message(kMsgYearUnknown);
        const std::string teacherFamily = file.get(r + 2, 0);
        const int known = static_cast<int>(headerColumn.size());
        // The course is taken again for the first block, or when fewer than half of the known
        // headers are repeats: with 10 known, 4 repeats (8 < 10) start a new course, and 5 repeats
        // (10 < 10 fails) keep the last one.
        if (firstBlock || repeats * 2 < known) {
            // The course is the class text without its leading number, trimmed: "10 Science" gives
            // "Science"; with no leading number the whole class text is used.
            const std::string number = intToText(n);
            course =
                trim(n != 0 && startsWith(klass, number) ? klass.substr(number.size()) : klass);
        }
        firstBlock = false;
        int s = r + 4;
        for (; s < rows; ++s) {
            const std::string name = trim(file.get(s, 0));
            // The student rows end at an empty name or at the next block's marker row.
            if (name.empty() || equalsIgnoreCase(name, mark)) break;
            Row cells;
            // The name is split at its first blank; a single word is all family name, with an
            // empty given name.
            const std::size_t blank = name.find(' ');
            cells[kUniClass] = klass;
            cells[kUniFamily] = blank == std::string::npos ? name : name.substr(0, blank);
            cells[kUniGiven] =
                blank == std::string::npos ? std::string() : trim(name.substr(blank + 1));
            cells[kUniTeacherFamily] = teacherFamily;
            cells[kUniYear] = year;
            cells[kUniCourse] = course;
            tools.addRow(row, std::move(cells));
            const int last = std::min(file.lastColumnInRow(s), lastColumn);
            for (int k = 1; k <= last; ++k) {
                const int column = columnOf[static_cast<std::size_t>(k)];
                std::string result = file.get(s, k);
                if (column < 0 || result.empty()) continue;
                // A number followed by "E", such as "12E", is written through the estimate
                // template with "12"; "E" alone is kept as it stands.
                if (result.size() > 1 && result.back() == 'E' &&
                    isNumberText(result.substr(0, result.size() - 1)))
                    result = formatMessage(kMsgEstimate, {}, {result.substr(0, result.size() - 1)});
                tools.putCell(row, column, std::move(result));
            }
            ++row;
        }
        // Scanning resumes at the row that ended the students, so the next block's marker row is
        // seen.
        r = std::max(s, r + 1);
    }
}

// ---- plain text names ----

void buildTextNamesTable(JUniversalTableHelper& tools, const JStringTable& file) {
    // Column 0 is the family name and column 1 the given name; a row lacking either adds no row.
    tools.writeHeader(0);
    int row = 1;
    const int rows = file.rowCount();
    for (int r = 0; r < rows; ++r) {
        const std::string& family = file.get(r, 0);
        const std::string& given = file.get(r, 1);
        if (family.empty() || given.empty()) continue;
        Row cells;
        cells[kUniFamily] = family;
        cells[kUniGiven] = given;
        tools.addRow(row++, std::move(cells));
    }
}

// ---- flexible CSV ----

namespace {

// "Family, Given" split at commas into at least two blank-trimmed parts.
bool splitCommaName(const std::string& cell, std::string& family, std::string& given) {
    // Parts after the second are ignored: "Smith, Jo, X" gives "Smith" and "Jo"; a cell without a
    // comma returns false and its row is skipped.
    const std::vector<std::string> parts = split(cell, ",");
    if (parts.size() < 2) return false;
    family = trim(parts[0]);
    given = trim(parts[1]);
    return true;
}

void putFamilyGiven(JUniversalTableHelper& tools, int row, std::string family, std::string given) {
    tools.table().put(row, kUniFamily, std::move(family));
    tools.table().put(row, kUniGiven, std::move(given));
}

void buildGradebook(JUniversalTableHelper& tools, const JStringTable& file, int columns) {
    // Columns 5 and up hold results; column k goes to universal column k+9 (file column 5 to
    // column 14), with the header's blanks collapsed.
    tools.writeHeader(0);
    for (int k = 5; k < columns; ++k)
        if (file.hasCell(0, k)) tools.putCell(0, k + 9, collapseWhitespace(file.get(0, k)));
    int row = 1;
    const int rows = file.rowCount();
    for (int r = 1; r < rows; ++r) {
        std::string family;
        std::string given;
        // A row whose name cell has no comma takes no table row, so later students move up.
        if (!splitCommaName(file.get(r, 1), family, given)) continue;
        putFamilyGiven(tools, row, std::move(family), std::move(given));
        const int last = std::min(file.lastColumnInRow(r), columns - 1);
        for (int k = 5; k <= last; ++k) {
            std::string result = resultNumberText(file.get(r, k));
            // Only cells with a number are written; a blank or text result leaves the cell absent.
            if (!result.empty()) tools.putCell(row, k + 9, std::move(result));
        }
        ++row;
    }
}

void buildScoreReport(JUniversalTableHelper& tools, const JStringTable& file, int columns) {
    tools.writeHeader(0);
    const int rows = file.rowCount();
    int r = 0;
    // The header row is the first with "Per" and "Student Name" in its first two cells; without it
    // only the universal header is written.
    while (r < rows && !(equalsIgnoreCase(trim(file.get(r, 0)), "Per") &&
                         equalsIgnoreCase(trim(file.get(r, 1)), "Student Name")))
        ++r;
    if (r >= rows) return;
    const int w = columns;
    // Each result column is written twice: column k goes to k+12 headed by the header row's cell,
    // and to k+w+10 headed by the header cell joined to the cell below it. With 20 columns, column
    // 2 goes to 14 and 32. Only characters from 0x21 to 0xFE are kept in these headers, so blanks
    // are dropped.
    for (int k = 2; k < columns; ++k) {
        if (!file.hasCell(r, k)) continue;
        tools.putCell(0, k + 12, keepCharsInRange(file.get(r, k), 0x21, 0xFE));
        tools.putCell(0, k + w + 10,
                      keepCharsInRange(file.get(r, k) + file.get(r + 1, k), 0x21, 0xFE));
    }
    int row = 1;
    // Students are read from the row after the header; that row is also used for the second header
    // text and yields a student only if its name cell holds a comma.
    for (int s = r + 1; s < rows; ++s) {
        std::string family;
        std::string given;
        if (!splitCommaName(file.get(s, 1), family, given)) continue;
        putFamilyGiven(tools, row, std::move(family), std::move(given));
        const int last = std::min(file.lastColumnInRow(s), columns - 1);
        for (int k = 2; k <= last; ++k) {
            const std::string result = resultNumberText(file.get(s, k));
            if (result.empty()) continue;
            tools.putCell(row, k + 12, result);
            tools.putCell(row, k + w + 10, result);
        }
        ++row;
    }
}

// Takes the file's cells (the file is left with empty ones): the file is read for this table
// alone, and the cells of a large one are not copied a second time.
void buildGeneral(JUniversalTableHelper& tools, JStringTable& file, int columns) {
    // The table is cleared first, so the no-header case with fewer than two columns returns an
    // empty table.
    JStringTable& table = tools.table();
    table.clear();
    // At most one cell for each of the file's, and usually about that many.
    table.reserve(static_cast<std::size_t>(file.cellCount()));
    std::vector<int> map(static_cast<std::size_t>(columns), -1);
    bool matched = false;
    // A file column maps to a fixed universal column when its header equals that column's name
    // (case ignored); unmatched columns stay at -1.
    for (int k = 0; k < columns; ++k) {
        const std::string& header = file.get(0, k);
        for (int f = 0; f < kUniFixedColumns; ++f)
            if (equalsIgnoreCase(header, universalColumnName(f))) {
                map[static_cast<std::size_t>(k)] = f;
                matched = true;
            }
    }
    int firstRow = 1;
    if (matched) {
        // Only the names the file has go into the header: a field whose column the file lacks
        // stays as the markbook holds it.
        for (int k = 0; k < columns; ++k) {
            const int f = map[static_cast<std::size_t>(k)];
            if (f >= 0) {
                table.put(0, f, universalColumnName(f));
            } else if (!file.get(0, k).empty()) {
                // A non-fixed header goes to its column plus kUniFirstTaskColumn, and its cells
                // are mapped there only when putCell accepts the header.
                if (tools.putCell(0, k + kUniFirstTaskColumn, file.get(0, k)))
                    map[static_cast<std::size_t>(k)] = k + kUniFirstTaskColumn;
            }
        }
    } else {
        // With no universal header names the first two columns are family and given name, and row
        // 0 is read as a student too.
        if (columns < 2) return;
        std::fill(map.begin(), map.end(), -1);
        map[0] = kUniFamily;
        map[1] = kUniGiven;
        table.put(0, kUniFamily, universalColumnName(kUniFamily));
        table.put(0, kUniGiven, universalColumnName(kUniGiven));
        firstRow = 0;
    }
    // A cell of a column that would lie beyond the table's last is left out, and counted.
    auto target = [&](int r, int k) {
        // Only unmapped columns whose place would reach kUniColumnLimit, and only cells that
        // exist, are counted as dropped.
        const int to = map[static_cast<std::size_t>(k)];
        if (to < 0 && k + kUniFirstTaskColumn >= kUniColumnLimit && file.hasCell(r, k))
            tools.countDropped(1);
        return to;
    };
    const int rows = file.rowCount();
    int row = 1;
    // A row's cells go to the table in column order: the file's columns need not be in the
    // table's, and a cell put before others of its row moves every one after it. Of two file
    // columns with one target, the later one's cell is put last and kept.
    std::vector<int> byTarget;
    // Columns are ordered by target with a stable sort, so columns with the same target keep file
    // order and the later one's cell is put last.
    for (int k = 0; k < columns; ++k)
        if (map[static_cast<std::size_t>(k)] >= 0) byTarget.push_back(k);
    std::stable_sort(byTarget.begin(), byTarget.end(), [&](int a, int b) {
        return map[static_cast<std::size_t>(a)] < map[static_cast<std::size_t>(b)];
    });
    for (int r = firstRow; r < rows; ++r) {
        // Only row 1 can be the defaults row; its first three cells are copied by position, and a
        // later cell is copied only when it maps to a task column.
        if (r == 1 && file.get(1, 0) == message(kMsgDefaultsRowMark)) {
            // The defaults row is read by position: the mark, the course and the year, then
            // the maximum of each task column.
            for (int k = 0; k < 3; ++k) table.put(1, k, file.get(1, k));
            const int last = std::min(file.lastColumnInRow(1), columns - 1);
            for (int k = 0; k <= last; ++k) {
                const int to = k < 3 ? map[static_cast<std::size_t>(k)] : target(1, k);
                if (to >= kUniFirstTaskColumn && file.hasCell(1, k))
                    table.put(1, to, file.get(1, k));
            }
            ++row;
            continue;
        }
        const int last = std::min(file.lastColumnInRow(r), columns - 1);
        // This pass writes nothing; it only counts the cells that have no place in the table.
        for (int k = 0; k <= last; ++k)
            if (map[static_cast<std::size_t>(k)] < 0) target(r, k);  // counts what is left out
        // take moves each cell out of the file, so the file is left with empty cells, as
        // buildGeneral's comment says.
        for (const int k : byTarget)
            if (k <= last && file.hasCell(r, k))
                table.put(row, map[static_cast<std::size_t>(k)], file.take(r, k));
        // The course cleaned of its year, as every other layout has it: ‹Year 10 Science› of
        // ‹Year 10› is the course ‹Science›, not a markbook ‹Year 10 Year 10 Science›.
        if (table.hasCell(row, kUniCourse) && table.hasCell(row, kUniYear))
            table.put(row, kUniCourse,
                      courseWithoutYear(table.get(row, kUniCourse), table.get(row, kUniYear)));
        // Output rows follow file rows one to one, so a data row with no mapped cells still takes
        // a row.
        ++row;
    }
}

}  // namespace

bool buildFlexCsvTable(JUniversalTableHelper& tools, const JStringTable& file) {
    // Copies the caller's table so the moving overload may empty it.
    JStringTable copy(file);
    return buildFlexCsvTable(tools, std::move(copy));
}

bool buildFlexCsvTable(JUniversalTableHelper& tools, JStringTable&& file) {
    const int columns = std::min(file.columnCount(), kImportColumnLimit);
    // A gradebook needs at least six columns and "Period", "Name" and "Grade" at the start of its
    // first three headers; a score report needs only its first cell.
    if (columns >= 6 && startsWithIgnoreCase(trim(file.get(0, 0)), "Period") &&
        startsWithIgnoreCase(trim(file.get(0, 1)), "Name") &&
        startsWithIgnoreCase(trim(file.get(0, 2)), "Grade")) {
        buildGradebook(tools, file, columns);
        return false;
    }
    if (startsWithIgnoreCase(trim(file.get(0, 0)), "Score Report:")) {
        buildScoreReport(tools, file, columns);
        return false;
    }
    buildGeneral(tools, file, columns);
    // Only the general layout returns true, which the importers pass to setClassList.
    return true;
}

// ---- the importer base ----

JUniversalTableImporter::JUniversalTableImporter(JUniversalTableHelper& tools, std::string path,
                                                 JNotifyView& hub)
    : m_tools(tools), m_hub(hub), m_path(std::move(path)), m_folder(folderOfPath(m_path)) {}

bool JUniversalTableImporter::run() {
    // The check is always asked for here; a read error raised by readFiles leaves run through its
    // exception, before anything is built.
    if (!checkFiles(true, m_folder, m_path)) return false;
    readFiles(m_folder, m_path);
    m_hub.showStatus(message(kMsgAnalysing));
    build();
    // A file whose cells a semicolon separates was written where a comma is the decimal sign.
    if (m_decimalCommas) m_tools.useDecimalPoints();
    if (dropsUnfilledDetails()) m_tools.dropUnfilledDetailColumns();
    analyse();
    return true;
}

// The default needs no other file, so it always succeeds.
bool JUniversalTableImporter::checkFiles(bool, const std::string&, const std::string&) {
    return true;
}

bool JUniversalTableImporter::checkFile(bool check, const std::string& path) {
    // With check false no file is tested; a missing file is reported with its path and stops run.
    if (!check || JFile(path).exists()) return true;
    m_hub.showError(formatMessage(kMsgCannotFindRequired, {}, {path}));
    return false;
}

void JUniversalTableImporter::analyse() {
    const JStringTable& table = m_tools.table();
    // Row 0 is counted too. Courses count when more than a third of the rows fill the course
    // column, and classes when more than half fill the class column: with 10 rows, 4 courses (10/3
    // = 3 < 4) count, 5 classes (10/2 = 5 < 5) do not. A missing column counts as none.
    const int rows = table.rowCount();
    const int course = m_tools.fixedColumn(kUniCourse);
    const int klass = m_tools.fixedColumn(kUniClass);
    int c = 0;
    int k = 0;
    for (int r = 0; r < rows; ++r) {
        if (course >= 0 && !trim(table.get(r, course)).empty()) ++c;
        if (klass >= 0 && !trim(table.get(r, klass)).empty()) ++k;
    }
    m_hasCourses = rows / 3 < c;
    m_hasClasses = rows / 2 < k;
}

JStringTable JUniversalTableImporter::readCsv(const std::string& path) {
    return readTable(path, TableFileFormat::Csv);
}

JStringTable JUniversalTableImporter::readAuto(const std::string& path) {
    return readTable(path, TableFileFormat::Auto);
}

JStringTable JUniversalTableImporter::readTable(const std::string& path, TableFileFormat format) {
    m_hub.showStatus(formatMessage(kMsgReadingFile, {}, {path}));
    // A spreadsheet's first sheet gives the same table as the comma-separated text would.
    if (const auto sheet = spreadsheetFormatOf(path)) {
        SpreadsheetRead read =
            readSpreadsheet(readTableFile(path), *sheet, kImportColumnLimit, path);
        m_replaced += read.replaced;
        m_tools.countDropped(read.dropped);
        return std::move(read.table);
    }
    TableFileRead read = readTableFromFile(path, format);
    // Errors are raised as JIOException carrying the reader's own text, and reach run's caller.
    if (!read.ok()) throw JIOException(LiteralText{read.error});
    m_replaced += read.replaced;
    // Once any file read as semicolon-separated, decimal commas stay on for the whole import.
    m_decimalCommas = m_decimalCommas || read.format == TableTextFormat::Semicolon;
    m_tools.countDropped(read.table.droppedCells());
    return std::move(read.table);
}

// The whole text is read at once; on failure it throws like readTable.
std::string JUniversalTableImporter::readText(const std::string& path) {
    m_hub.showStatus(formatMessage(kMsgReadingFile, {}, {path}));
    TextFileRead read = readTextFromFile(path);
    if (!read.ok()) throw JIOException(LiteralText{read.error});
    m_replaced += read.replaced;
    return std::move(read.text);
}

std::string JUniversalTableImporter::folderFile(int templateNumber) const {
    // Finds the template's file name in the importer's folder, case ignored when no exact match
    // exists.
    return findInFolder(m_folder, templateName(templateNumber));
}

// ---- the concrete importers ----

namespace {

class JERNTableImporter : public JUniversalTableImporter {
public:
    JERNTableImporter(JUniversalTableHelper& tools, std::string path, JNotifyView& hub)
        : JUniversalTableImporter(tools, std::move(path), hub) {
        // The path may name either file; the other is the same file name with the class word and
        // the teacher word swapped, found in the same folder without regard to case.
        const std::string name = fileNameOf(this->path());
        const std::string classWord = message(kMsgErnClassName);
        const std::string teacherWord = message(kMsgErnTeacherName);
        const int classAt = indexOfIgnoreCase(name, classWord);
        if (classAt >= 0) {
            m_classPath = this->path();
            const std::string rest =
                name.substr(static_cast<std::size_t>(classAt) + classWord.size());
            m_teacherPath = findInFolder(
                folder(), name.substr(0, static_cast<std::size_t>(classAt)) + teacherWord + rest);
        } else {
            m_teacherPath = this->path();
            // A name without the teacher word is read as if that word started it.
            const int at = std::max(indexOfIgnoreCase(name, teacherWord), 0);
            const std::string rest = name.substr(
                std::min(name.size(), static_cast<std::size_t>(at) + teacherWord.size()));
            m_classPath = findInFolder(
                folder(), name.substr(0, static_cast<std::size_t>(at)) + classWord + rest);
        }
    }
    bool checkFiles(bool check, const std::string&, const std::string&) override {
        // Both files must exist; the class file is checked first, so it is the one reported when
        // both are missing.
        return checkFile(check, m_classPath) && checkFile(check, m_teacherPath);
    }
    void readFiles(const std::string&, const std::string&) override {
        m_classes = readCsv(m_classPath);
        m_teachers = readCsv(m_teacherPath);
    }
    void build() override { buildErnTable(tools(), m_classes, m_teachers); }

private:
    std::string m_classPath;
    std::string m_teacherPath;
    JStringTable m_classes;
    JStringTable m_teachers;
};

class JTimeChartTableImporter : public JUniversalTableImporter {
public:
    using JUniversalTableImporter::JUniversalTableImporter;
    // Only the chosen file is read, as a whole text.
    void readFiles(const std::string&, const std::string& path) override {
        m_text = readText(path);
    }
    void build() override { buildTimeChartTable(tools(), m_text); }

private:
    std::string m_text;
};

// The three files of a layout named by three templates in the folder.
class ThreeFileImporter : public JUniversalTableImporter {
public:
    // The chosen file only gives the folder: the three paths come from three consecutive
    // templates, in the order the build functions take them (class, student, study).
    ThreeFileImporter(JUniversalTableHelper& tools, std::string path, JNotifyView& hub,
                      int firstTemplate)
        : JUniversalTableImporter(tools, std::move(path), hub) {
        for (int i = 0; i < 3; ++i)
            m_paths[static_cast<std::size_t>(i)] = folderFile(firstTemplate + i);
    }
    bool checkFiles(bool check, const std::string&, const std::string&) override {
        // The first missing file stops the check and is the one reported.
        return checkFile(check, m_paths[0]) && checkFile(check, m_paths[1]) &&
               checkFile(check, m_paths[2]);
    }
    void readFiles(const std::string&, const std::string&) override {
        for (int i = 0; i < 3; ++i)
            m_tables[static_cast<std::size_t>(i)] = readCsv(m_paths[static_cast<std::size_t>(i)]);
    }

protected:
    std::array<std::string, 3> m_paths;
    std::array<JStringTable, 3> m_tables;
};

class JACSVTableImporter : public ThreeFileImporter {
public:
    JACSVTableImporter(JUniversalTableHelper& tools, std::string path, JNotifyView& hub)
        : ThreeFileImporter(tools, std::move(path), hub, kMsgAcsvClassFile) {}
    void build() override { buildAcsvTable(tools(), m_tables[0], m_tables[1], m_tables[2]); }
};

class JOASISTableImporter : public ThreeFileImporter {
public:
    JOASISTableImporter(JUniversalTableHelper& tools, std::string path, JNotifyView& hub)
        : ThreeFileImporter(tools, std::move(path), hub, kMsgOasisClassFile) {}
    void build() override { buildOasisTable(tools(), m_tables[0], m_tables[1], m_tables[2]); }
};

// One file read as TAB or CSV as its start says.
class AutoFileImporter : public JUniversalTableImporter {
public:
    using JUniversalTableImporter::JUniversalTableImporter;
    // Whether the file is read as TAB or CSV is decided from its content.
    void readFiles(const std::string&, const std::string& path) override {
        m_file = readAuto(path);
    }

protected:
    JStringTable m_file;
};

class JMotorisedMarkbookTableImporter : public AutoFileImporter {
public:
    using AutoFileImporter::AutoFileImporter;
    void build() override { buildMotorisedTable(tools(), m_file); }
};

class JTextNamesTableImporter : public AutoFileImporter {
public:
    using AutoFileImporter::AutoFileImporter;
    void build() override {
        // A TAB file that a spreadsheet saved as "Unicode text" is a .txt file too: with the
        // universal names in its header it is a table like a CSV file, not a list of names.
        m_headed = findHeaderColumn(m_file, universalColumnName(kUniFamily)) >= 0 &&
                   findHeaderColumn(m_file, universalColumnName(kUniGiven)) >= 0;
        if (m_headed)
            setClassList(buildFlexCsvTable(tools(), std::move(m_file)));
        else
            buildTextNamesTable(tools(), m_file);
    }
    // Unfilled detail columns are dropped for a name list, and for a headed file unless it was
    // read as the general layout.
    bool dropsUnfilledDetails() const override { return !m_headed || !isClassList(); }

private:
    bool m_headed = false;
};

class JFlexCSVTableImporter : public AutoFileImporter {
public:
    using AutoFileImporter::AutoFileImporter;
    // The file's cells are moved into the builder, so m_file is left with empty cells afterwards.
    void build() override { setClassList(buildFlexCsvTable(tools(), std::move(m_file))); }
    // A file with its own header says which columns it has.
    bool dropsUnfilledDetails() const override { return !isClassList(); }
};

bool nameIsOneOf(const std::string& name, int firstTemplate) {
    // Any of the three templates, compared without regard to case, makes the name one of the
    // layout's.
    for (int i = 0; i < 3; ++i)
        if (equalsIgnoreCase(name, templateName(firstTemplate + i))) return true;
    return false;
}

}  // namespace

std::unique_ptr<JUniversalTableImporter> createImporter(JUniversalTableHelper& tools,
                                                        const std::string& path, JNotifyView& hub) {
    // The order of the tests decides ties: the ERN words anywhere in the name come first, then
    // TCWINDOW.TXT, then the ACSV and OASIS template names, and only then the .txt and .csv or
    // spreadsheet endings. Any other name returns nullptr.
    const std::string name = fileNameOf(path);
    if (indexOfIgnoreCase(name, message(kMsgErnClassName)) >= 0 ||
        indexOfIgnoreCase(name, message(kMsgErnTeacherName)) >= 0)
        return std::make_unique<JERNTableImporter>(tools, path, hub);
    if (endsWithIgnoreCase(name, "TCWINDOW.TXT"))
        return std::make_unique<JTimeChartTableImporter>(tools, path, hub);
    if (nameIsOneOf(name, kMsgAcsvClassFile))
        return std::make_unique<JACSVTableImporter>(tools, path, hub);
    if (nameIsOneOf(name, kMsgOasisClassFile))
        return std::make_unique<JOASISTableImporter>(tools, path, hub);
    // A .txt file is the motorised markbook when its name starts with "motorised" (case ignored),
    // and a name list otherwise.
    if (endsWithIgnoreCase(name, ".txt")) {
        if (startsWithIgnoreCase(name, "motorised"))
            return std::make_unique<JMotorisedMarkbookTableImporter>(tools, path, hub);
        return std::make_unique<JTextNamesTableImporter>(tools, path, hub);
    }
    if (endsWithIgnoreCase(name, ".csv") || spreadsheetFormatOf(name))
        return std::make_unique<JFlexCSVTableImporter>(tools, path, hub);
    return nullptr;
}

}  // namespace qo
