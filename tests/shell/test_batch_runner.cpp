// The batch switches on markbooks the test writes: what lands in the target file, the exit
// status, the messages, and nothing written or left behind when the open or a step fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "exchange/exports.h"
#include "files/markbook_fixture.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "model/results.h"
#include "shell/batch_runner.h"
#include "shell/command_line.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::writeBytes;

class BatchRun : public ::testing::Test {
protected:
    // The sample markbook is written into a temporary folder that is also the data folder.
    // Messages are collected in reported instead of being shown.
    BatchRun() : book(dir.file("Year 9.mk")), out(dir.file("out.csv")) {
        test::writeSample(book);
        settings.dataFolder = dir.path();
        settings.waits = &waits;
        settings.report = [this](const std::string& text) { reported.push_back(text); };
    }

    // The arguments are parsed against the real file system and run, and the start status is
    // returned.
    int run(const std::vector<std::string>& arguments) {
        return runBatch(parseCommandLine(arguments, fileSystemProbe()), settings);
    }

    // What the export writes when the markbook is opened by hand.
    std::string expectedExport() {
        test::Workbench bench;
        installRecalculation(bench.store);
        EXPECT_TRUE(bench.files.openMarkbook(book));
        bench.store.setCurrentClass(nullptr);
        const std::string reference = dir.file("reference.csv");
        EXPECT_TRUE(exportCsvTo(bench.store, reference, false));
        bench.files.resetMarkbook();
        return readBytes(reference);
    }

    test::TempDir dir;
    std::string book;
    std::string out;
    test::ZeroWaits waits;
    BatchSettings settings;
    std::vector<std::string> reported;
};

TEST_F(BatchRun, ExportWritesTheMarkbookInEitherFormAndLeavesNoMarker) {
    const std::string expected = expectedExport();
    ASSERT_FALSE(expected.empty());

    // The export switch works joined to its path, as a separate value and as --export=. All three
    // forms write the same bytes and report nothing.
    EXPECT_EQ(run({"/x" + out, book}), kStartReady);
    EXPECT_EQ(readBytes(out), expected);
    EXPECT_FALSE(lockMarkerExists(book));

    const std::string second = dir.file("second.csv");
    EXPECT_EQ(run({book, "-x", second}), kStartReady);
    EXPECT_EQ(readBytes(second), expected);
    EXPECT_EQ(run({book, "--export=" + second}), kStartReady);
    EXPECT_EQ(readBytes(second), expected);
    EXPECT_TRUE(reported.empty());
}

TEST_F(BatchRun, AMarkbookThatDoesNotOpenLeavesTheTargetAlone) {
    writeBytes(out, "keep me");
    // Missing: the parser's message with the full text typed.
    EXPECT_EQ(run({"/x" + out, dir.file("nothing here.mk")}), kStartFailure);
    ASSERT_EQ(reported.size(), 1u);
    // A missing markbook gives the parser's message with the path as typed.
    EXPECT_EQ(reported[0], formatMessage(kMsgMarkbookMissing, {}, {dir.file("nothing here.mk")}));

    // Present but not a markbook.
    const std::string bad = dir.file("bad.mk");
    writeBytes(bad, "this is no markbook\r\n");
    reported.clear();
    EXPECT_EQ(run({"/x" + out, bad}), kStartFailure);
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(readBytes(out), "keep me");
    EXPECT_FALSE(lockMarkerExists(bad));

    // Held open by another copy of the program.
    writeBytes(lockMarkerPath(book), "x");
    reported.clear();
    EXPECT_EQ(run({"/x" + out, book}), kStartFailure);
    EXPECT_EQ(readBytes(out), "keep me");
    EXPECT_TRUE(fileExists(lockMarkerPath(book)));
}

TEST_F(BatchRun, UsageErrorsComeBeforeAnyWork) {
    EXPECT_EQ(run({"/x" + out}), kStartUsage);
    // "-u" takes book as its value, so no markbook is left. The message names the switch as "/u"
    // whatever form was typed.
    EXPECT_EQ(run({"-u", book}), kStartUsage);  // the value is taken, no markbook is left
    EXPECT_EQ(reported.back(), formatMessage(kMsgSwitchNeedsMarkbook, {}, {"/u"}));
    EXPECT_FALSE(fileExists(out));
}

TEST_F(BatchRun, SwitchesWithoutTheirActionSaySoAndTouchNothing) {
    const std::string before = readBytes(book);
    const std::string table = dir.file("results.csv");
    writeBytes(table, "Name,Test 1\r\n");
    settings.actions = {};
    // With no actions set, both update forms fail without opening the markbook. "--import=" is
    // named "/i" in the message.
    EXPECT_EQ(run({book, "/u" + table}), kStartFailure);
    EXPECT_EQ(reported.back(), formatMessage(kMsgSwitchNotAvailable, {}, {"/u"}));
    EXPECT_EQ(run({book, "--import=" + table}), kStartFailure);
    EXPECT_EQ(reported.back(), formatMessage(kMsgSwitchNotAvailable, {}, {"/i"}));
    EXPECT_EQ(readBytes(book), before);
    EXPECT_FALSE(lockMarkerExists(book));
}

// A run that saves refuses a read-only markbook before opening it, as every session does; an
// export only reads it.
TEST_F(BatchRun, AReadOnlyMarkbookIsExportedButNeverOpenedToBeSaved) {
    const std::string before = readBytes(book);
    const std::string table = dir.file("results.csv");
    writeBytes(table, "Name,Test 1\r\n");
    // 0444 makes the markbook read-only. Each update is refused with the access error before a
    // lock marker is made, while the export still reads the file.
    ASSERT_EQ(::chmod(book.c_str(), 0444), 0);
    for (const std::string& update : {"/u" + table, "--import=" + table}) {
        reported.clear();
        EXPECT_EQ(run({book, update}), kStartFailure);
        EXPECT_EQ(reported, std::vector<std::string>{fileErrorText(kOsErrorAccess, book)});
        EXPECT_FALSE(lockMarkerExists(book));
    }
    EXPECT_EQ(run({"/x" + out, book}), kStartReady);
    EXPECT_FALSE(readBytes(out).empty());
    ::chmod(book.c_str(), 0644);
    EXPECT_EQ(readBytes(book), before);
}

TEST_F(BatchRun, AnUpdateIsSavedThenExportedAndAFailedOneStopsTheRun) {
    const std::string table = dir.file("results.csv");
    writeBytes(table, "unused by the stand-in\r\n");
    std::string seenTable;
    // The update sets the first student's first-task result to 44 and succeeds. The run then saves
    // the markbook and exports it, so 44 is in the export and in the reopened markbook.
    settings.actions.updateResults = [&](BatchContext& context, const std::string& t) {
        seenTable = t;
        JQotBuffer& store = context.store;
        store.students().at(0)->set(resultSlot(store.tasks().at(0)->key()), "44");
        return true;
    };
    EXPECT_EQ(run({book, "/u" + table, "/x" + out}), kStartReady);
    EXPECT_EQ(seenTable, table);
    EXPECT_NE(readBytes(out).find("44"), std::string::npos);
    {
        test::Workbench bench;
        ASSERT_TRUE(bench.files.openMarkbook(book));
        EXPECT_EQ(
            bench.store.students().at(0)->getValue(resultSlot(bench.store.tasks().at(0)->key())),
            "44");
        bench.files.resetMarkbook();
    }

    // A failed update: no save, no export, status 1.
    const std::string before = readBytes(book);
    // This update marks the store modified and then fails. The run must neither save nor export,
    // must report its message and must still release the markbook.
    settings.actions.updateResults = [](BatchContext& context, const std::string&) {
        context.store.setModified();
        context.store.hub().showError(" the table did not match");
        return false;
    };
    const std::string other = dir.file("other.csv");
    EXPECT_EQ(run({book, "/u" + table, "/x" + other}), kStartFailure);
    EXPECT_EQ(reported.back(), " the table did not match");
    EXPECT_EQ(readBytes(book), before);
    EXPECT_FALSE(fileExists(other));
    EXPECT_FALSE(lockMarkerExists(book));
}

TEST_F(BatchRun, TheUpdateTakesBackAnExportedTableWithAChangedResult) {
    // The universal table the export writes is also an update's input.
    ASSERT_EQ(run({book, "/x" + out}), kStartReady);
    std::string table = readBytes(out);
    const std::string row = "7A,Teacher Given Teacher Family,Brown,Kim,Female,30,";
    const std::size_t at = table.find(row);
    ASSERT_NE(at, std::string::npos) << table;
    // The row ends in "30,", so the two characters starting three from its end are the 30, which
    // becomes 41.
    table.replace(at + row.size() - 3, 2, "41");
    const std::string changed = dir.file("changed.csv");
    writeBytes(changed, table);

    const int result = run({book, "/u" + changed});
    EXPECT_EQ(result, kStartReady) << (reported.empty() ? "" : reported.back());
    test::Workbench bench;
    ASSERT_TRUE(bench.files.openMarkbook(book));
    const JItem* task = bench.store.tasks().at(0);
    std::vector<std::string> results;
    for (int i = 0; i < bench.store.students().count(); ++i)
        results.push_back(bench.store.students().at(i)->getValue(resultSlot(task->key())));
    EXPECT_NE(std::find(results.begin(), results.end(), "41"), results.end());
    bench.files.resetMarkbook();
}

TEST_F(BatchRun, AnImportWithoutAMarkbookMakesTheCoursesMarkbooksBesideTheTable) {
    ASSERT_EQ(run({book, "/x" + out}), kStartReady);
    test::TempDir target;
    const std::string table = target.file("classes.csv");
    writeBytes(table, readBytes(out));
    // With no markbook, the import writes markbooks into the table's own folder, and at least one
    // .mk file must appear there.
    EXPECT_EQ(run({"/i" + table}), kStartReady);
    int made = 0;
    for (const auto& entry : std::filesystem::directory_iterator(target.path()))
        if (entry.path().extension() == ".mk") ++made;
    EXPECT_GE(made, 1);
    // A table that holds nothing to import fails with the reason.
    const std::string empty = target.file("empty.csv");
    writeBytes(empty, "nothing here\r\n");
    EXPECT_EQ(run({"/i" + empty}), kStartFailure);
    EXPECT_FALSE(reported.empty());
}

TEST_F(BatchRun, AnExceptionInAnActionIsAFailureThatStillReleasesTheMarkbook) {
    const std::string table = dir.file("results.csv");
    writeBytes(table, "x\r\n");
    // The thrown text is reported as the failure, and the markbook is still released.
    settings.actions.importTable = [](BatchContext&, const std::string&) -> bool {
        throw std::runtime_error("table reader failed");
    };
    EXPECT_EQ(run({book, "/i" + table}), kStartFailure);
    EXPECT_EQ(reported.back(), "table reader failed");
    EXPECT_FALSE(lockMarkerExists(book));
}

}  // namespace
}  // namespace qo
