// qotally-cli spell on a markbook written by the test: the unknown words of notes and comments
// with where they stand and their suggestions, the user dictionary taking words in, and the
// exit status a script stops on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "files/markbook_fixture.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::writeSample;

using SpellRun = test::CliRun;

class CliSpell : public ::testing::Test {
protected:
    SpellRun run(const std::string& arguments) {
        return test::runCli(dir, "spell " + arguments,
                            "XDG_DOCUMENTS_DIR='" + dir.path() + "/docs'");
    }
    TempDir dir;
    std::string book = dir.file("marks.mk");
};

// Every note of the sample is replaced by known words but for one comment and one task note;
// the student's own family name is a word of the student's texts.
void misspell(JQotBuffer& store) {
    for (JItem* s : store.students()) s->setMultiLineText(kStudentNote, "Kim wrote a good essay.");
    JItem* brown = store.students().at(0);
    brown->setMultiLineText(kStudentComment, "Brown recieved the prize.\nWell done.");
    store.tasks().at(0)->setMultiLineText(kTaskNote, "Teh first test.");
}

TEST_F(CliSpell, ListsTheUnknownWordsUntilTheUserDictionaryHoldsThem) {
    writeSample(book, misspell);
    const SpellRun found = run("'" + book + "'");
    EXPECT_EQ(found.status, 1) << found.err;
    EXPECT_NE(found.out.find("recieved\tstudent "), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\tcomment\treceived"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("Teh\ttask Test 1\tnote\tThe"), std::string::npos) << found.out;
    EXPECT_EQ(found.out.find("Brown\t"), std::string::npos) << found.out;

    std::filesystem::create_directories(dir.path() + "/docs/QO-Tally");
    writeBytes(dir.path() + "/docs/QO-Tally/custom.dct", "teh\r\nrecieved\r\n");
    const SpellRun clean = run("'" + book + "'");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");
}

TEST_F(CliSpell, UsageAndAMissingMarkbook) {
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("a.mk b.mk").status, 2);
    const SpellRun missing = run("'" + dir.file("none.mk") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());
}

}  // namespace
}  // namespace qo
