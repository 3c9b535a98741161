// The markbook file format: what is written is read back byte for byte, encoded or plain, and
// every malformed file is refused with the reader's message instead of half-filling the store
// with nonsense.
#include <gtest/gtest.h>

#include <string>

#include "markbook_fixture.h"

#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/results.h"

namespace qo {
namespace {

using test::fillSample;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::writeSample;

class MkFormat : public ::testing::Test {
protected:
    bool readFile(const std::string& path) {
        JQotFileReader reader(path);
        return read(store, reader);
    }
    std::string rewrite(const std::string& path) {
        JQotFileWriter writer(path);
        write(store, writer);
        writer.close();
        return readBytes(path);
    }
    // A valid file whose line `lineIndex` (0-based) is replaced.
    std::string withLine(const std::string& original, std::size_t lineIndex,
                         const std::string& replacement) {
        std::string out;
        std::size_t start = 0;
        for (std::size_t i = 0; start < original.size(); ++i) {
            std::size_t end = original.find("\r\n", start);
            if (end == std::string::npos) end = original.size();
            out += (i == lineIndex ? replacement : original.substr(start, end - start)) + "\r\n";
            start = end + 2;
        }
        return out;
    }
    // The safe save's read-back check, with descriptors of its own as the save uses.
    bool checkFile(const std::string& path) {
        const auto generic = createGenericPreferenceDescriptor();
        const MarkbookDescriptors descriptors("/data", generic.get());
        JQotFileReader reader(path);
        return reader.check(descriptors);
    }
    // How reading the bytes ends; the read-back check must end the same way.
    std::string expectFailure(const std::string& bytes) {
        const std::string path = dir.file("bad.mk");
        writeBytes(path, bytes);
        auto outcome = [&](bool checking) -> std::string {
            try {
                const bool ok = checking ? checkFile(path) : readFile(path);
                return ok ? "(no exception)" : "(no markbook)";
            } catch (const JQOTFileException& e) {
                return e.text();
            }
        };
        const std::string checked = outcome(true);
        const std::string read = outcome(false);
        EXPECT_EQ(checked, read);
        return read;
    }

    TempDir dir;
    test::Workbench bench;  // its hub collects the store's messages
    JQotBuffer& store = bench.store;
};

TEST_F(MkFormat, PlainAndEncodedMarkbooksRoundTripByteForByte) {
    const std::string first = writeSample(dir.file("a.mk"));
    ASSERT_TRUE(startsWith(first, "QO-Tally File Format 2.0\r\n2\r\n"));
    ASSERT_TRUE(readFile(dir.file("a.mk")));
    EXPECT_FALSE(store.isModified());
    EXPECT_EQ(store.classes().count(), 2);
    EXPECT_EQ(store.students().count(), 2);
    EXPECT_EQ(store.deletedStudents().count(), 1);
    EXPECT_EQ(store.tasks().count(), 2);
    EXPECT_EQ(store.outcomes().count(), 1);
    EXPECT_EQ(store.preferences().count(), kPreferenceItemCount);
    EXPECT_EQ(rewrite(dir.file("b.mk")), first);

    // The notes keep line breaks, tabs and the letters whose swapped form is a control byte.
    EXPECT_EQ(fromStoredText(store.students().at(0)->getValue(kStudentNote)),
              "Caf\xe9 \xe5 \xe6 \xe8 \xe9 note\r\nline two");
    EXPECT_EQ(fromStoredText(store.classes().at(0)->getValue(kClassNote)),
              "first line\nsecond\tline");

    // Protected: the magic says so and every later line is transformed, the count of two
    // classes ("2", byte 50) becoming byte 106.
    store.preference(kPrefMethods)->setBits(kPrefFlags, kMethodProtected);
    const std::string encoded = rewrite(dir.file("c.mk"));
    EXPECT_TRUE(startsWith(encoded, "QO-Tally File FormatE2.0\r\nj\r\n"));
    EXPECT_EQ(encoded.find("Brown"), std::string::npos);
    JNotifyView hub2;
    JQotBuffer again(hub2, nullptr, "/home/t/QO-Tally");
    JQotFileReader reader(dir.file("c.mk"));
    ASSERT_TRUE(read(again, reader));
    EXPECT_TRUE(again.methodFlag(kMethodProtected));
    JQotFileWriter writer(dir.file("d.mk"));
    write(again, writer);
    writer.close();
    EXPECT_EQ(readBytes(dir.file("d.mk")), encoded);
}

TEST_F(MkFormat, LineEndsAndMagicsThatAreAccepted) {
    const std::string original = writeSample(dir.file("a.mk"));
    std::string lfOnly;
    for (char c : original)
        if (c != '\r') lfOnly += c;
    lfOnly.replace(0, 24, "QO-Tally File Format 2.0 (extra)");
    writeBytes(dir.file("lf.mk"), lfOnly);
    ASSERT_TRUE(readFile(dir.file("lf.mk")));
    EXPECT_EQ(rewrite(dir.file("b.mk")), original);

    std::string old = original;
    old.replace(0, 24, "QOLVN File Format 1.0");
    writeBytes(dir.file("old.mk"), old);
    EXPECT_TRUE(readFile(dir.file("old.mk")));

    // A file that stops after the deleted students has no outcomes.
    const std::size_t outcomes = original.rfind("\r\n1\r\n");
    writeBytes(dir.file("short.mk"), original.substr(0, outcomes + 2));
    ASSERT_TRUE(readFile(dir.file("short.mk")));
    EXPECT_EQ(store.outcomes().count(), 0);
    EXPECT_EQ(store.deletedStudents().count(), 1);
}

TEST_F(MkFormat, WrongMagicLeavesTheStoreUntouched) {
    writeSample(dir.file("a.mk"));
    ASSERT_TRUE(readFile(dir.file("a.mk")));
    std::string bytes = readBytes(dir.file("a.mk"));
    bytes.replace(0, 24, "qo-tally file format 2.0");
    writeBytes(dir.file("lower.mk"), bytes);
    EXPECT_FALSE(readFile(dir.file("lower.mk")));
    EXPECT_FALSE(checkFile(dir.file("lower.mk")));
    EXPECT_TRUE(checkFile(dir.file("a.mk")));
    EXPECT_EQ(store.students().count(), 2);
    EXPECT_EQ(store.undoList().actionLog().get(store.undoList().actionLog().count() - 1),
              "Invalid markbook ID");
}

TEST_F(MkFormat, BadCountLinesAndItemLinesAreRefusedWithTheReadersMessages) {
    const std::string good = writeSample(dir.file("a.mk"));
    EXPECT_EQ(expectFailure(withLine(good, 1, "-1")),
              "JQotBufferReader.readItemCount reports file exception <class>");
    EXPECT_EQ(expectFailure(withLine(good, 1, "two")),
              "JQotBufferReader.readItemCount reports file exception <class>");
    EXPECT_EQ(expectFailure(withLine(good, 1, "99999999999")),
              "JQotBufferReader.readItemCount reports file exception <class>");
    // A huge count that fits costs nothing up front: the file simply ends too soon, unless the
    // count is far beyond any markbook, when it is refused as it stands.
    EXPECT_EQ(expectFailure("QO-Tally File Format 2.0\r\n3000\r\n"),
              "JQotFileReader.readItem reports file exception <0,class>");
    EXPECT_EQ(expectFailure("QO-Tally File Format 2.0\r\n999999999\r\n"),
              " The file lists 999999999 items of the kind class, far more than any markbook "
              "holds. It was not read.");
    // A count may carry text after a tab.
    EXPECT_EQ(expectFailure(withLine(good, 1, "2\tclasses")), "(no exception)");

    // Student line 0 is line 5 (magic, count, two classes, count).
    const std::size_t studentLine = 5;
    std::string line;
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < studentLine; ++i) start = good.find("\r\n", start) + 2;
        line = good.substr(start, good.find("\r\n", start) - start);
    }
    ASSERT_EQ(countChar(line, '\t'), kStudentFieldCount - 1);
    const std::string shortLine = line.substr(0, line.rfind('\t'));
    EXPECT_EQ(expectFailure(withLine(good, studentLine, shortLine)),
              "JQotFileReader.readItem reports file exception <1,student>");
    EXPECT_EQ(expectFailure(withLine(good, studentLine, line + "\textra")), "(no exception)");
    std::string badInt = line;
    badInt.replace(0, 1, "x");
    EXPECT_EQ(expectFailure(withLine(good, studentLine, badInt)),
              "JQotFileReader.readItem reports file exception <0,student>");
}

TEST_F(MkFormat, TheReadBackCheckReadsTheLastSectionsToo) {
    const std::string good = writeSample(dir.file("a.mk"));
    // Magic, 1+2 classes, 1+2 students, 1+2 tasks, 1+13 preferences, 1+1 deleted, 1+1 outcomes.
    const std::size_t deletedLine = 25;
    const std::size_t outcomeLine = 27;
    for (std::size_t line : {deletedLine, outcomeLine}) {
        EXPECT_NE(expectFailure(withLine(good, line, "x\t")), "(no exception)") << line;
        EXPECT_NE(expectFailure(withLine(good, line - 1, "2")), "(no exception)") << line;
    }
    EXPECT_EQ(expectFailure(good), "(no exception)");
}

TEST_F(MkFormat, ATaskKeyOutsideTheResultSlotsIsRefused) {
    for (int key : {0, 201, -3}) {
        const std::string bytes = writeSample(dir.file("a.mk"), nullptr);
        // Task lines start after magic, count, 2 classes, count, 2 students, count.
        std::string changed = bytes;
        std::size_t start = 0;
        for (int i = 0; i < 8; ++i) start = changed.find("\r\n", start) + 2;
        changed.replace(start, changed.find('\t', start) - start, std::to_string(key));
        EXPECT_EQ(expectFailure(changed), "JQotFileReader.readItem reports file exception <" +
                                              std::to_string(key) + ",task>");
    }
}

TEST_F(MkFormat, ReadingClearsRunTimeFlagsAndDerivesTheCalculationKind) {
    writeSample(dir.file("a.mk"), [](JQotBuffer& s) {
        s.tasks().at(0)->setBits(kTaskFlags, kTaskTagged | kTaskMaximumCached | kTaskLocked);
        s.tasks().at(1)->setInt(kTaskCalculationType, 17);  // says Quartiles, stores Weight
        s.students().at(0)->setBits(kStudentFlags, kStudentTagged | kStudentMale);
        s.classes().at(0)->setBits(kClassFlags, kClassTagged | kClassChosen);
        s.outcomes().at(0)->setBits(kOutcomeFlags, kOutcomeTagged);
    });
    ASSERT_TRUE(readFile(dir.file("a.mk")));
    EXPECT_EQ(store.tasks().at(0)->getInt(kTaskFlags), kTaskLocked);
    EXPECT_EQ(store.tasks().at(1)->getInt(kTaskCalculationType), 3);
    EXPECT_EQ(store.students().at(0)->getInt(kStudentFlags), kStudentMale);
    EXPECT_EQ(store.classes().at(0)->getInt(kClassFlags), 0);
    EXPECT_EQ(store.outcomes().at(0)->getInt(kOutcomeFlags), 0);
}

TEST_F(MkFormat, RepairsDuplicateAndMissingCreateIDsAndOrphanStudents) {
    writeSample(dir.file("a.mk"), [](JQotBuffer& s) {
        s.tasks().at(1)->setInt(kTaskCreateID, s.tasks().at(0)->getInt(kTaskCreateID));
        s.classes().at(1)->setInt(kClassCreateID, 0);
        s.students().at(0)->setInt(kStudentCreateID, 0);
        s.students().at(1)->setInt(kStudentClassKey, 29);   // no such class
        s.students().at(1)->setInt(kStudentCreateID, 500);  // above the counter
    });
    bench.messages.clear();
    ASSERT_TRUE(readFile(dir.file("a.mk")));
    const int32_t t0 = store.tasks().at(0)->getInt(kTaskCreateID);
    const int32_t t1 = store.tasks().at(1)->getInt(kTaskCreateID);
    EXPECT_NE(t0, t1);
    EXPECT_GT(t0, 500);
    EXPECT_GT(t1, 500);
    ASSERT_EQ(bench.messages.texts().size(), 2u);
    EXPECT_EQ(bench.messages.texts()[0],
              "After the markbook is open, please check with Edit|Calculation any task that uses "
              "\"Test 1\".");
    // Numbers are given from the file's own counter, raised past the highest in use.
    const int32_t c1 = store.classes().at(1)->getInt(kClassCreateID);
    const int32_t s0 = store.students().at(0)->getInt(kStudentCreateID);
    EXPECT_GT(c1, 500);
    EXPECT_GT(s0, 500);
    EXPECT_NE(c1, s0);
    // The orphan got a new class, the others kept theirs.
    ASSERT_EQ(store.classes().count(), 3);
    EXPECT_EQ(store.students().at(1)->getInt(kStudentClassKey), store.classes().at(2)->key());
    EXPECT_EQ(store.students().at(0)->getInt(kStudentClassKey), store.classes().at(0)->key());
    const int32_t counter = store.preferenceInt(kPrefMethods, kMethodCreateIDCounter);
    for (int32_t id : {t0, t1, c1, s0, store.classes().at(2)->getInt(kClassCreateID)})
        EXPECT_LE(id, counter);
}

TEST_F(MkFormat, PreferencesMissingFromTheFileGetTheirDefaults) {
    const std::string good = writeSample(dir.file("a.mk"));
    // Keep only the first preference item (Appearance, with a name height of 0).
    const std::size_t prefCount = 10;  // magic, 1+2 classes, 1+2 students, 1+2 tasks
    std::string bytes = good;
    std::size_t start = 0;
    for (std::size_t i = 0; i < prefCount; ++i) start = bytes.find("\r\n", start) + 2;
    std::size_t end = start;
    for (int i = 0; i < 1 + kPreferenceItemCount; ++i) end = bytes.find("\r\n", end) + 2;
    std::string appearance = "1\tAppearance defaults\t16\t16\t8\t0\t10\tArial\t\t\t";
    bytes.replace(start, end - start, "1\r\n" + appearance + "\r\n");
    writeBytes(dir.file("p.mk"), bytes);
    ASSERT_TRUE(readFile(dir.file("p.mk")));
    EXPECT_EQ(store.preferences().count(), kPreferenceItemCount);
    EXPECT_EQ(store.preferenceInt(kPrefAppearance, kPrefIntC), 2);
    EXPECT_EQ(store.preferenceText(kPrefGrades, kPrefStrA).substr(0, 9), "A|B|C|D|E");
    EXPECT_NE(store.preference(kPrefMethods), nullptr);
}

}  // namespace
}  // namespace qo
