// qotally-cli convert, run as a user would on legacy files written by legacy_writer.h.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "cli/cli_runner.h"
#include "files/legacy_writer.h"
#include "files/markbook_fixture.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

using Outcome = test::CliRun;

// Runs qotally-cli convert on legacy .qot files that legacy_writer builds in memory, and checks
// the .mk markbooks written beside them or into a folder. SetUp writes the same legacy bytes under
// a lower-case and an upper-case extension, for one student with one result and a multi-line note.
// run prefixes each command with convert and first changes into the temporary directory, so
// relative names resolve there, and check opens a converted file with the check command.
class CliConvert : public ::testing::Test {
protected:
    void SetUp() override {
        test::LegacyBook book;
        book.classes = {test::LegacyClass{}};
        test::LegacyStudent s;
        s.results = {"17"};
        // The note holds a CR LF line break and bytes above 127, so the converted file must carry
        // both.
        s.note = "Line one\r\nd\xe9j\xe0 vu";
        book.students = {s};
        book.tasks = {test::LegacyTask{}};
        legacy = test::legacyBytes(book);
        writeBytes(dir.file("a.qot"), legacy);
        // The same bytes under an upper-case extension, which must still be recognised as a .qot
        // file.
        writeBytes(dir.file("b.QOT"), legacy);
    }

    Outcome run(const std::string& arguments) {
        // The third argument is a shell prefix, and the cd runs before the program, so relative
        // file names resolve inside the temporary directory.
        return test::runCli(dir, "convert " + arguments, "cd '" + dir.path() + "' &&");
    }

    // The converted markbook opens as any other: what `check` says of it.
    Outcome check(const std::string& book) { return test::runCli(dir, "check '" + book + "'"); }

    TempDir dir;
    std::string legacy;
};

TEST_F(CliConvert, EachFileBecomesAnMkBesideIt) {
    const Outcome r = run("a.qot b.QOT");
    EXPECT_EQ(r.status, 0) << r.err;
    // Although the arguments were relative, each output path is printed in full, one per line, in
    // argument order.
    EXPECT_EQ(r.out, dir.file("a.mk") + "\n" + dir.file("b.mk") + "\n");
    EXPECT_EQ(readBytes(dir.file("a.qot")), legacy);
    const std::string mk = readBytes(dir.file("a.mk"));
    EXPECT_EQ(mk.rfind("QO-Tally File Format 2.0\r\n", 0), 0u);
    EXPECT_NE(mk.find("\tLee\tAnn\t"), std::string::npos);
    EXPECT_EQ(check(dir.file("a.mk")).status, 0);
    // The write must leave no temporary file behind beside the markbook.
    EXPECT_FALSE(fileExists(dir.file("~a.tmp")));
}

TEST_F(CliConvert, AnExistingMkIsKeptUnlessOverwrite) {
    writeBytes(dir.file("a.mk"), "mine");
    const Outcome kept = run("a.qot b.QOT");
    // One kept file sets the whole run's status to 1, yet b.mk is still written and printed.
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.out, dir.file("b.mk") + "\n");
    EXPECT_NE(kept.err.find(" A markbook named " + dir.file("a.mk") + " exists and was kept."),
              std::string::npos);
    EXPECT_EQ(readBytes(dir.file("a.mk")), "mine");

    const Outcome replaced = run("--overwrite a.qot");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(check(dir.file("a.mk")).status, 0);
}

TEST_F(CliConvert, DamagedAndWrongFilesFailWithTheirMessage) {
    // The first 150 bytes of a valid file make a truncated one that fails while a student is read.
    // No bad.mk is left, and the next file in the list is still converted.
    writeBytes(dir.file("bad.qot"), legacy.substr(0, 150));
    const Outcome bad = run("bad.qot a.qot");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.qot: JQotBinaryReader.readStudent reports unexpected byte at "),
              std::string::npos)
        << bad.err;
    EXPECT_FALSE(fileExists(dir.file("bad.mk")));
    EXPECT_TRUE(fileExists(dir.file("a.mk")));

    writeBytes(dir.file("c.mk"), "x");
    const Outcome wrong = run("c.mk missing.qot");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("c.mk is not a Qot markbook (.qot)."), std::string::npos);
    EXPECT_NE(wrong.err.find("missing.qot: "), std::string::npos);
    EXPECT_EQ(readBytes(dir.file("c.mk")), "x");

    // Status 2 is expected for no files at all, for --folder without a value, and for an unknown
    // option.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("a.qot --folder").status, 2);
    EXPECT_EQ(run("a.qot --frobnicate").status, 2);
}

TEST_F(CliConvert, IntoAFolder) {
    ::mkdir(dir.file("out").c_str(), 0755);
    // The folder is given relative and with a trailing slash, the printed path is the full one
    // inside it, and nothing is written beside the source.
    const Outcome r = run("a.qot --folder out/");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("out/a.mk") + "\n");
    EXPECT_FALSE(fileExists(dir.file("a.mk")));
}

}  // namespace
}  // namespace qo
