// qotally-cli export, update and import with spreadsheet files: the sample markbook goes to
// .xlsx and .ods and comes back through an update without a byte changed; damaged and hostile
// sheets leave the markbook alone; and, where LibreOffice is installed, it reads our files as
// the cells of our CSV export, and sheets it saved after an edit update the markbook.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "exchange/importers.h"
#include "files/markbook_format.h"
#include "foundation/code_page.h"
#include "foundation/notify_view.h"
#include "foundation/zip_archive.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "model/stored_text.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

using test::CliRun;
using test::readBytes;
using test::writeBytes;

// Each test gets its own temporary folder holding a fresh copy of the shipped sample markbook, so
// an update or import in one test cannot change what another test reads.
class CliSpreadsheets : public ::testing::Test {
protected:
    // The copy lands in a folder that has just been made, so std::filesystem::copy_file, which
    // throws when the target already exists, needs no overwrite option here.
    CliSpreadsheets() {
        book = dir + "/sample.mk";
        fs::copy_file(std::string(QO_SOURCE_DIR) + "/resources/sample/sample.mk", book);
    }

    // The CLI runs in the temporary folder; every path is put in single quotes so a path stays one
    // argument on the command line.
    CliRun run(const std::string& arguments) { return test::runCli(temp, arguments); }

    // The ASSERT in this void helper only returns from the helper, so a test calling it goes on
    // after a failed export and then fails on the sheet it expected.
    void exportTo(const std::string& path) {
        const CliRun r = run("export '" + book + "' '" + path + "'");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // temp must stay declared before dir, because dir is initialised from temp.path() and members
    // are initialised in declaration order.
    test::TempDir temp;
    std::string dir = temp.path();
    std::string book;
};

TEST_F(CliSpreadsheets, TheSampleComesBackThroughAnUpdateUnchanged) {
    // The shipped sample holds no statistics; saved once, it is as every update saves it.
    ASSERT_EQ(run("recalc '" + book + "'").status, 0);
    // Taken after the recalc, so it is the form every later update should write back.
    const std::string before = readBytes(book);
    // The upper-case .XLSX checks that the extension is matched without regard to case.
    for (const char* extension : {".xlsx", ".ods", ".XLSX"}) {
        SCOPED_TRACE(extension);
        const std::string sheet = dir + "/sample" + extension;
        exportTo(sheet);
        // Both .xlsx and .ods are zip archives, and every zip file begins with the local header
        // signature "PK".
        ASSERT_EQ(readBytes(sheet).substr(0, 2), "PK");
        const CliRun update = run("update '" + book + "' '" + sheet + "'");
        ASSERT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(update.err, "");
        // Every pass updates the same markbook, so a change made by any one format shows up here.
        // Comparing with == keeps a failure from printing the bytes of both files.
        EXPECT_TRUE(readBytes(book) == before);
    }
    // An import of the sheet makes the course's markbook anew.
    fs::create_directory(dir + "/new");
    const CliRun import = run("import '" + dir + "/sample.ods' --folder '" + dir + "/new'");
    ASSERT_EQ(import.status, 0) << import.err;
    // Exactly one entry in the new folder: the import writes a single markbook.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/new"), fs::directory_iterator()), 1);
}

TEST_F(CliSpreadsheets, DamagedOrHostileSheetsChangeNothing) {
    const std::string before = readBytes(book);
    std::string error;
    // A well-formed OpenDocument archive whose content.xml holds an empty document, with no
    // spreadsheet in it.
    const auto noSheet =
        packZipArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                        {"content.xml",
                         "<office:document-content xmlns:office=\"urn:oasis:names:tc:"
                         "opendocument:xmlns:office:1.0\"/>"}},
                       error);
    ASSERT_TRUE(noSheet) << error;
    // 70 x 1024 x 1024 = 73,400,320 bytes of text in one workbook part, enough to be refused as
    // too large.
    const std::string zeros(70u * 1024u * 1024u, ' ');
    const auto bomb = packZipArchive({{"xl/workbook.xml", zeros}}, error);
    ASSERT_TRUE(bomb) << error;
    // A real export cut short by 40 bytes makes the damaged case. A zip keeps its central
    // directory at the end of the file, so the cut leaves an archive that cannot be read.
    exportTo(dir + "/good.xlsx");
    const std::string good = readBytes(dir + "/good.xlsx");
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"damaged.xlsx", good.substr(0, good.size() - 40), " is damaged or is not a spreadsheet"},
        {"text.ods", "Class,Family,Given\r\n", " is damaged or is not a spreadsheet"},
        {"empty.ods", *noSheet, " has no sheet to read."},
        {"bomb.xlsx", *bomb, " is too large to be imported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        writeBytes(path, c.bytes);
        const CliRun update = run("update '" + book + "' '" + path + "'");
        EXPECT_EQ(update.status, 1);
        // The message begins with the sheet's path, so the path and the message are searched for
        // together.
        EXPECT_NE(update.err.find(path + std::string(c.message)), std::string::npos) << update.err;
        EXPECT_TRUE(readBytes(book) == before);
        // The fixture never makes the new folder in this test, so its absence shows that a failed
        // import leaves nothing behind.
        const CliRun import = run("import '" + path + "' --folder '" + dir + "/new'");
        EXPECT_EQ(import.status, 1);
        EXPECT_NE(import.err.find(c.message), std::string::npos) << import.err;
        EXPECT_FALSE(fs::exists(dir + "/new"));
    }
}

// ---- LibreOffice ----

bool haveLibreOffice() {
    // command -v succeeds only when soffice is found on PATH, and std::system then returns 0.
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// GTEST_SKIP returns from the enclosing function, so the macro has to be the first statement of a
// test body.
#define SKIP_WITHOUT_LIBREOFFICE()                                                       \
    if (!haveLibreOffice())                                                              \
    GTEST_SKIP() << "soffice is not installed (Debian: libreoffice-calc-nogui), so the " \
                    "sheets cannot be checked against LibreOffice"

// The cells of a CSV file, line breaks inside cells as LF.
JStringTable csvCells(const std::string& path) {
    // The CSV is parsed, then each CR directly before an LF is dropped. A cell holding "a\r\nb"
    // becomes "a\nb", so our line breaks and LibreOffice's compare alike, while a lone CR is kept.
    JStringTable table =
        parseTableText(toCodePageFromFile(readBytes(path)).text, TableTextFormat::Csv);
    JStringTable out;
    for (const JTableItemStr& item : table.items()) {
        std::string text;
        for (std::size_t i = 0; i < item.text.size(); ++i)
            if (!(item.text[i] == '\r' && i + 1 < item.text.size() && item.text[i + 1] == '\n'))
                text.push_back(item.text[i]);
        out.put(item.row(), item.column(), text);
    }
    return out;
}

TEST_F(CliSpreadsheets, LibreOfficeReadsOurSheetsAsOurCsv) {
    SKIP_WITHOUT_LIBREOFFICE();
    exportTo(dir + "/ours.csv");
    const JStringTable expected = csvCells(dir + "/ours.csv");
    for (const char* extension : {".xlsx", ".ods"}) {
        SCOPED_TRACE(extension);
        const std::string name = std::string("sheet") + extension;
        exportTo(dir + "/" + name);
        // LibreOffice gets its own user profile under the temporary folder, and timeout ends a
        // soffice that hangs after 300 seconds.
        const std::string command =
            "cd '" + dir + "' && timeout 300 soffice -env:UserInstallation=file://" + dir +
            "/lo --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "
            "'" +
            dir + "/lo-out' '" + name + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The converted file is named after the input, so sheet.xlsx and sheet.ods both become
        // sheet.csv.
        const JStringTable converted = csvCells(dir + "/lo-out/sheet.csv");
        EXPECT_EQ(converted.toString(), expected.toString());
        // Removing the output keeps a failed conversion of the next format from reading the file
        // the last one left.
        fs::remove(dir + "/lo-out/sheet.csv");
    }
}

// The edits make_edited.py made before LibreOffice saved the sheets.
void expectEdits(const JQotBuffer& store) {
    const JItem* test1 = nullptr;
    for (const JItem* t : store.tasks())
        if (t->getValue(kTaskName) == "Test 1") test1 = t;
    ASSERT_NE(test1, nullptr);
    const JItem* amelia = store.findStudentByName("Abbott", "Amelia");
    const JItem* dana = store.findStudentByName("Haddad", "Dana");
    const JItem* jade = store.findStudentByName("Varga", "Jade");
    ASSERT_TRUE(amelia && dana && jade);
    EXPECT_EQ(resultText(*amelia, *test1), "33");
    EXPECT_EQ(resultText(*jade, *test1), "Abs");
    // A hex escape takes every hex digit that follows it, so the literal is split after \xE9;
    // otherwise the next "e" would join the escape.
    EXPECT_EQ(amelia->multiLineText(kStudentComment),
              "Tr\xE8s appliqu\xE9"
              "e \x97 bravo, Ren\xE9"
              "e!");
    // The note's two lines are kept with CRLF between them.
    EXPECT_EQ(dana->multiLineText(kStudentNote),
              "Premi\xE8re ligne\r\nDeuxi\xE8me ligne \xE0 c\xF4t\xE9");
    // The update neither added nor deleted students.
    EXPECT_EQ(store.students().count(), 75);
    EXPECT_EQ(store.deletedStudents().count(), 0);
}

TEST_F(CliSpreadsheets, SheetsLibreOfficeSavedUpdateTheMarkbook) {
    // The fixtures are the sample's export, edited (tests/exchange/sheets/make_edited.py) and
    // saved by LibreOffice Calc as .xlsx and as .ods.
    for (const char* name : {"edited.xlsx", "edited.ods"}) {
        SCOPED_TRACE(name);
        // The fixture already copied the sample, so the copy needs overwrite_existing; each file
        // then updates an untouched markbook.
        fs::copy_file(std::string(QO_SOURCE_DIR) + "/resources/sample/sample.mk", book,
                      fs::copy_options::overwrite_existing);
        const CliRun update = run("update '" + book + "' '" + std::string(QO_SOURCE_DIR) +
                                  "/tests/exchange/sheets/" + name + "'");
        ASSERT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(update.err, "");
        JNotifyView hub;
        JQotBuffer store(hub, nullptr, dir);
        JQotFileReader reader(book);
        ASSERT_TRUE(read(store, reader));
        reader.close();
        expectEdits(store);
    }
}

}  // namespace
}  // namespace qo
