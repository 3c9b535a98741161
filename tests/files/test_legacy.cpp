// Legacy ".qot" markbooks: fixtures written from the binary layout by legacy_writer.h, read
// through the store's read, their calculations converted to token texts; damaged files give the
// reader's message and never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/legacy_calculation.h"
#include "files/qot_binary_reader.h"
#include "legacy_writer.h"
#include "markbook_fixture.h"
#include "model/calculation_text.h"
#include "model/stored_text.h"

namespace qo {
namespace {

using test::LegacyBook;
using test::LegacyClass;
using test::LegacyStudent;
using test::LegacyTask;
using test::legacyBytes;
using test::TempDir;
using test::Workbench;

// Two classes, three tasks whose result columns are not in task order, two students and a
// deleted one; notes with line breaks and the letters the stored form must escape.
LegacyBook sampleBook() {
    LegacyBook book;
    book.classes = {{3, "7A", "Smith", "Room 4\r\nMondays"}, {5, "7B", "Jones", ""}};
    LegacyTask t1;
    t1.key = 1;
    t1.column = 3;
    t1.name = "Essay";
    t1.maximum = "20";
    t1.note = "Caf\xe9 \xe5\xe6\xe8\xe9\r\nsecond\tline";
    t1.decimals = 1;
    t1.flags = 0x4000 | 128;  // frozen, copy maximum
    t1.settings[0] = "12.5";
    LegacyTask t2;
    t2.key = 2;
    t2.column = 1;
    t2.name = "SID";
    t2.flags = 1024;  // the student ID column
    LegacyTask t3;
    t3.key = 4;
    t3.column = 2;
    t3.name = std::string("Tot\x0D", 4);  // names are held with control characters swapped
    t3.number = 1;
    t3.pairs = {{1, 1.0}, {2, 1.0}};
    t3.classes = {5};
    t3.decimals = 99;
    book.tasks = {t1, t2, t3};
    LegacyTask gone;
    gone.key = 9;
    book.deletedTasks = {gone};
    LegacyStudent ann;
    ann.key = 1;
    ann.classKey = 3;
    ann.flags = 2;
    ann.note = "Works \xe9l\xe8ve\r\nhard";
    ann.results = {"A17", "", "15"};
    ann.entries = {{1, "Good year.\r\nKeep going"}, {7, "other"}};
    LegacyStudent bob;
    bob.key = 2;
    bob.classKey = 5;
    bob.given = "Bob";
    bob.family = "Ng";
    bob.results = {"B22", "x"};  // fewer columns than tasks
    LegacyStudent old;
    old.key = 3;
    old.family = "Gone";
    old.results = {"C01", "", "9"};
    book.students = {ann, bob};
    book.deletedStudents = {old};
    book.methods = 1 | 8 | 16 | 1024;
    return book;
}

std::unique_ptr<JQotBinaryReader> readerOf(const std::string& bytes) {
    return JQotBinaryReader::fromBytes(bytes);
}

TEST(Legacy, Real48) {
    const unsigned char one[6] = {0x81, 0, 0, 0, 0, 0};
    const unsigned char minusTwoAndAHalf[6] = {0x82, 0, 0, 0, 0, 0xA0};
    const unsigned char zero[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(real48ToDouble(one), 1.0);
    EXPECT_EQ(real48ToDouble(minusTwoAndAHalf), -2.5);
    EXPECT_EQ(real48ToDouble(zero), 0.0);
    for (double v : {40.0, 0.1, 12.5, -1234.5678, 1e-5}) {
        test::LegacyBytes b;
        b.real48(v);
        EXPECT_NEAR(real48ToDouble(reinterpret_cast<const unsigned char*>(b.out.data())), v,
                    std::fabs(v) * 1e-11);
    }
}

// Checks how each part of the sample book lands in the store; every lookup dereferences findKey,
// so the read must succeed first.
TEST(Legacy, MarkbookIsReadIntoTheSlotsOfItsTasks) {
    Workbench w;
    auto reader = readerOf(legacyBytes(sampleBook()));
    // The read must succeed because every later check dereferences the item that findKey returns.
    ASSERT_TRUE(read(w.store, *reader));
    const JQotBuffer& s = w.store;
    EXPECT_TRUE(s.isModified());  // so that it is saved as ".mk"

    ASSERT_EQ(s.classes().count(), 2);
    const JItem& c = *s.classes().findKey(3);
    EXPECT_EQ(c.name(), "7A");
    EXPECT_EQ(c.getValue(kClassTeacherFamily), "Smith");
    EXPECT_EQ(c.getValue(kClassTeacherGiven), "");
    EXPECT_EQ(fromStoredText(c.getValue(kClassNote)), "Room 4\r\nMondays");

    ASSERT_EQ(s.tasks().count(), 3);
    const JItem& essay = *s.tasks().findKey(1);
    EXPECT_EQ(essay.name(), "Essay");
    EXPECT_EQ(essay.getValue(kTaskMaximum), "20");
    EXPECT_EQ(fromStoredText(essay.getValue(kTaskNote)), "Caf\xe9 \xe5\xe6\xe8\xe9\r\nsecond\tline");
    EXPECT_EQ(essay.getInt(kTaskDecimalPlaces), 1);
    // Only three flag bits are compared: frozen and copy-maximum come through from the legacy
    // flags, and has-calculation stays clear because the essay has no calculation number.
    EXPECT_EQ(essay.getInt(kTaskFlags) & (kTaskFrozen | kTaskCopyMaximum | kTaskHasCalculation),
              kTaskFrozen | kTaskCopyMaximum);
    EXPECT_EQ(essay.getInt(kTaskReservedC), 0);
    // The reader gives the task a non-zero CreateID; the expected calculation text below is built
    // from these numbers through getInt(2).
    EXPECT_NE(essay.getInt(kTaskCreateID), 0);
    const JItem& total = *s.tasks().findKey(4);
    // The control byte stored in the total's name comes back as the letter it stands for.
    EXPECT_EQ(total.name(), "Tot\xe9");
    // The out-of-range count of 99 decimal places is read as 4.
    EXPECT_EQ(total.getInt(kTaskDecimalPlaces), 4);
    EXPECT_TRUE(total.hasBits(kTaskFlags, kTaskHasCalculation));
    // Calculation number 1 becomes Average; its class list holds only class 5, and its task list
    // holds the numbers of the tasks keyed 1 and 2, in the order of the pairs.
    EXPECT_EQ(total.getValue(kTaskCalculationArgs),
              "MKCalc:|Average|MKClass:|" + std::to_string(s.classes().findKey(5)->getInt(2)) +
                  "|MKTask:|" + std::to_string(essay.getInt(2)) + "|" +
                  std::to_string(s.tasks().findKey(2)->getInt(2)) + "|MKStrArg:|MKValArg:");

    ASSERT_EQ(s.students().count(), 2);
    // Students keep the order of the book, so index 0 is Ann and index 1 is Bob.
    const JItem& ann = *s.students().at(0);
    // Ann's names are not set in the sample; the writer's defaults give the family name checked
    // here.
    EXPECT_EQ(ann.getValue(kStudentFamily), "Lee");
    EXPECT_EQ(ann.getInt(kStudentFlags), 2);
    EXPECT_EQ(fromStoredText(ann.getValue(kStudentNote)), "Works \xe9l\xe8ve\r\nhard");
    // The comment is entry 1 of Ann's entries; entry 7 is not checked.
    EXPECT_EQ(fromStoredText(ann.getValue(kStudentComment)), "Good year.\r\nKeep going");
    // Results are stored by column but read into slots by task key: column 3 belongs to task 1, so
    // "15" goes to slot 1, column 1 (SID, key 2) gives "A17" and column 2 (key 4) gives "".
    EXPECT_EQ(ann.getValue(resultSlot(1)), "15");
    EXPECT_EQ(ann.getValue(resultSlot(2)), "A17");
    EXPECT_EQ(ann.getValue(resultSlot(4)), "");
    // The SID task's flag makes its column's text the student's ID as well.
    EXPECT_EQ(ann.getValue(kStudentID), "A17");
    const JItem& bob = *s.students().at(1);
    // Bob's results stop after column 2, so the essay's column 3 leaves slot 1 empty while column
    // 2's "x" reaches slot 4.
    EXPECT_EQ(bob.getValue(resultSlot(1)), "");
    EXPECT_EQ(bob.getValue(resultSlot(4)), "x");
    EXPECT_EQ(bob.getValue(kStudentID), "B22");
    ASSERT_EQ(s.deletedStudents().count(), 1);
    // Deleted students are remapped the same way: column 3's "9" lands in slot 1.
    EXPECT_EQ(s.deletedStudents().at(0)->getValue(resultSlot(1)), "9");

    EXPECT_EQ(s.preferenceText(kPrefCourse, kPrefStrA), "Science");
    EXPECT_EQ(s.preferenceText(kPrefCourse, kPrefStrB), "2024");
    // The legacy methods 1|8|16|1024 are mapped, and only the low five bits of the result are
    // compared.
    EXPECT_EQ(s.preferenceInt(kPrefMethods, kPrefFlags) & 0x1F,
              kMethodSDTotalPopulation | kMethodLinearWeighting | kMethodPostWeightStandardise |
                  kMethodIgnoreMissing);
}

TEST(Legacy, MethodFlags) {
    // Each case gives legacy method bits and the flags they map to; bits 2, 32 and 512 together
    // map to nothing.
    EXPECT_EQ(mapLegacyMethodFlags(0), 0);
    EXPECT_EQ(mapLegacyMethodFlags(8), kMethodLinearWeighting);
    EXPECT_EQ(mapLegacyMethodFlags(8 | 4), kMethodWeightedDeviation);
    EXPECT_EQ(mapLegacyMethodFlags(2 | 32 | 512), 0);
}

// Every older calculation form against the token text it becomes. Classes 1, 2 have CreateIDs
// 31, 32; tasks 1, 2, 3 have 11, 12, 13 and means "40.000", "60", ""; the result task is 4.
TEST(Legacy, EveryOlderCalculationForm) {
    struct Case {
        std::string older;
        int32_t flags;
        std::string tokens;
    };
    // The class section a conversion gives when it lists every class, here those with CreateIDs 31
    // and 32.
    const std::string all = "MKClass:|31|32|";
    const std::vector<Case> cases = {
        {"0|0|0", 0, ""},
        {"1|2|1|1|2|1|0", 0, "MKCalc:|Average|" + all + "MKTask:|11|12|MKStrArg:|MKValArg:"},
        {"2|2|1|1|2|1|1|1|1", 0, "MKCalc:|Combine|MKClass:|31|MKTask:|11|12|MKStrArg:|Rounded|MKValArg:"},
        {"2|2|1|1|2|1|0|0", 0, "MKCalc:|Combine|" + all + "MKTask:|11|12|MKStrArg:|MKValArg:"},
        {"3|2|1|1|2|1|0|60|12.5", 1,
         "MKCalc:|Weight|" + all + "MKTask:|11|12|MKStrArg:|Linear|MKValArg:|40|60|60|12.5"},
        {"4|0|0", 0, "MKCalc:|Weight|" + all + "MKTask:|11|12|MKStrArg:|MKValArg:|40|60"},
        {"12|3|9|30|1|40|2|60.5|0", 0,
         "MKCalc:|Weight|" + all + "MKTask:|11|12|MKStrArg:|MKValArg:|40|60.5"},
        {"13|2|1|50|2|50|0|55|10|99", 1,
         "MKCalc:|ElectiveWeight|" + all + "MKTask:|11|12|MKStrArg:|Linear|MKValArg:|50|50|55|10"},
        {"5|1|3|1|0", 0, "MKCalc:|Linear|" + all + "MKTask:|13|MKStrArg:|MKValArg:"},
        {"6|1|1|1|0|60|12.5", 2048,
         "MKCalc:|Standardise|" + all +
             "MKTask:|11|MKStrArg:|StandardiseSeparately|MKValArg:|60|12.5|60|12.5"},
        {"6|1|1|1|0|50|10|55|11", 0,
         "MKCalc:|Standardise|" + all + "MKTask:|11|MKStrArg:|MKValArg:|50|10|55|11"},
        {"7|1|1|1|0|10|90", 0, "MKCalc:|Range|" + all + "MKTask:|11|MKStrArg:|MKValArg:|10|90"},
        {"8|1|1|1|0|13907", 0, "MKCalc:|Rank|" + all + "MKTask:|11|MKStrArg:|RankSeparately|MKValArg:"},
        {"8|1|1|1|0|5", 0, "MKCalc:|Rank|" + all + "MKTask:|11|MKStrArg:|MKValArg:"},
        {"9|1|1|1|0|A|5|B|20", 0,
         "MKCalc:|GradeNumber|" + all + "MKTask:|11|MKStrArg:|A|B|MKValArg:|5|20"},
        {"10|1|1|1|0|A|10|B|90", 0,
         "MKCalc:|GradePercent|" + all + "MKTask:|11|MKStrArg:|A|B|MKValArg:|10|90"},
        {"11|1|1|1|0|A|80|B|0", 0,
         "MKCalc:|GradeCutoff|" + all + "MKTask:|11|MKStrArg:|A|B|MKValArg:|80|0"},
        {"14|2|1|1|2|1|0", 0, "MKCalc:|Moderate|" + all + "MKTask:|11|12|MKStrArg:|MKValArg:"},
        {"15|1|1|1|0|0|0|50|60|100|100", 0,
         "MKCalc:|LinearMapping|" + all + "MKTask:|11|MKStrArg:|MKValArg:|0|0|50|60|100|100"},
        {"16|1|2|1|0", 0, "MKCalc:|Copy|" + all + "MKTask:|12|MKStrArg:|MKValArg:"},
        {"17|1|1|1|0", 0, "MKCalc:|Round|" + all + "MKTask:|11|MKStrArg:|MKValArg:"},
        {"18|2|1|1|2|1|2|2|7", 0,
         "MKCalc:|GradeAverage|MKClass:|32|MKTask:|11|12|MKStrArg:|MKValArg:"},
        {"19|1|1|1|0", 0, ""},
        {"-3", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older);
        Workbench w;
        JQotBuffer& s = w.store;
        // Two classes, numbered 31 and 32, match the class numbers in the expected texts.
        for (int i = 0; i < 2; ++i) s.newClass()->setInt(kClassCreateID, 31 + i);
        // The fourth entry belongs to the result task; the means of tasks 11 and 12 supply weights
        // when a case names none, so "4|0|0" gives MKValArg 40 and 60, with "40.000" written as
        // 40.
        const char* means[] = {"40.000", "60", "", ""};
        for (int i = 0; i < 4; ++i) {
            JMkTaskItem* t = s.newTask();
            t->setInt(kTaskCreateID, 11 + i);
            t->set(kTaskMean, means[i]);
        }
        // The fourth task made above is the one whose calculation is converted.
        JMkTaskItem& result = *s.taskItems()[3];
        result.set(kTaskName, "Result");
        std::vector<std::string> older;
        // The older text is split into tokens; the first token is the calculation number.
        for (std::string_view t : calculationTokens(c.older)) older.emplace_back(t);
        // Until it is converted a task holds its older calculation number.
        result.setInt(kTaskCalculationType, std::stoi(older[0]));
        // Set in advance so that the check below proves the flag is cleared when the conversion
        // gives empty text, as for "19|1|1|1|0" and "-3".
        result.setBits(kTaskFlags, kTaskHasCalculation);
        // The flags argument adds the method words: 1 gives Linear and 2048 gives
        // StandardiseSeparately in the cases above.
        convertLegacyCalculation(s, result, older, c.flags);
        EXPECT_EQ(result.getValue(kTaskCalculationArgs), c.tokens);
        // The stored calculation kind must agree with the kind named in the converted text.
        EXPECT_EQ(result.getInt(kTaskCalculationType), calculationKind(c.tokens));
        EXPECT_EQ(result.hasBits(kTaskFlags, kTaskHasCalculation), !c.tokens.empty());
    }
}

// Sources that no longer exist are passed over, each kind noted once in the action log; a
// calculation left with no class applies to all of them.
TEST(Legacy, MissingSourcesAreNotedOnce) {
    Workbench w;
    JQotBuffer& s = w.store;
    // One class and one task (besides the result) exist, so most keys in the older text name
    // nothing.
    s.newClass();
    s.newTask();
    JMkTaskItem& result = *s.newTask();
    result.set(kTaskName, "Result");
    // Three tasks and two classes are listed; one task survives, and with no class left the
    // calculation falls back to the store's single class.
    convertLegacyCalculation(s, result, {"1", "3", "7", "1", "1", "1", "8", "1", "2", "6", "7"}, 0);
    EXPECT_EQ(calculationSection(result.getValue(kTaskCalculationArgs), "MKTask:").size(), 1u);
    EXPECT_EQ(calculationSection(result.getValue(kTaskCalculationArgs), "MKClass:").size(), 1u);
    // Each kind of missing source is logged once, although two tasks and two classes are missing.
    const std::vector<std::string>& log = s.undoList().actionLog().values();
    auto count = [&log](const std::string& text) { return std::count(log.begin(), log.end(), text); };
    EXPECT_EQ(count(" Please check the tasks set for the calculation in Result."), 1);
    EXPECT_EQ(count(" Please check the classes set for the calculation in Result."), 1);
}

// The values a calculation keeps in the old settings: grades from the settings or, when the
// count is not one of them, from the task's grade entries; Linear Mapping pairs cut to the
// settings there are.
TEST(Legacy, CalculationValuesFromTheTaskRecord) {
    LegacyBook book;
    // One default class gives the tasks a class to belong to.
    book.classes = {LegacyClass{}};
    LegacyTask source;
    LegacyTask bySettings;
    bySettings.key = 2;
    bySettings.number = 9;
    bySettings.pairs = {{1, 1}};
    // Setting 31 holds the grade count; with "2", the grades come from settings 29 and 30 and the
    // values from settings 3 and 4.
    bySettings.settings[31] = "2";
    bySettings.settings[29] = "Pass";
    bySettings.settings[30] = "Fail";
    bySettings.settings[3] = "10";
    bySettings.settings[4] = "5";
    LegacyTask byEntries = bySettings;
    byEntries.key = 3;
    byEntries.number = 11;
    // With an empty count, the grades come from the task's entries, and the entry with empty text
    // is passed over, giving High and Low.
    byEntries.settings[31] = "";
    byEntries.entries = {{19293, "High"}, {19323, "70"}, {19294, ""}, {19295, "Low"},
                         {19324, "0"}};
    LegacyTask mapping;
    mapping.key = 4;
    mapping.number = 15;
    mapping.pairs = {{1, 1}};
    // Linear Mapping asks for 40 values, but only settings 3 to 30 are set, so 28 are kept.
    mapping.settings[31] = "40";
    for (int i = 3; i <= 30; ++i) mapping.settings[i] = std::to_string(i);
    book.tasks = {source, bySettings, byEntries, mapping};

    Workbench w;
    auto reader = readerOf(legacyBytes(book));
    ASSERT_TRUE(read(w.store, *reader));
    auto args = [&w](int key, const char* section) {
        return calculationSection(w.store.tasks().findKey(key)->getValue(kTaskCalculationArgs),
                                  section);
    };
    EXPECT_EQ(args(2, "MKStrArg:"), (std::vector<std::string>{"Pass", "Fail"}));
    EXPECT_EQ(args(2, "MKValArg:"), (std::vector<std::string>{"10", "5"}));
    EXPECT_EQ(args(3, "MKStrArg:"), (std::vector<std::string>{"High", "Low"}));
    EXPECT_EQ(args(3, "MKValArg:"), (std::vector<std::string>{"70", "0"}));
    const std::vector<std::string> map = args(4, "MKValArg:");
    ASSERT_EQ(map.size(), 28u);
    EXPECT_EQ(map[0], "3");
    // The values come in pairs, each setting from the first half followed by its partner from the
    // second: 3 with 17, and so on up to 16 with 30.
    EXPECT_EQ(map[1], "17");
    EXPECT_EQ(map[27], "30");
}

// A damaged file gives the reader's message with the position reached: every prefix of a good
// file, and counts, lengths and keys that do not fit.
TEST(Legacy, DamagedFilesGiveTheReadersMessage) {
    const std::string good = legacyBytes(sampleBook());
    Workbench w;
    // Every prefix of a good file, down to one byte, must throw instead of crashing or returning
    // half a book.
    for (std::size_t n = 1; n < good.size(); ++n) {
        auto reader = readerOf(good.substr(0, n));
        EXPECT_THROW(reader->read(w.store), JQotBinaryReaderException) << n;
    }
    // An empty buffer, or one holding only the text-format header, is not a legacy book: read
    // returns false without throwing.
    EXPECT_FALSE(readerOf("")->read(w.store));
    EXPECT_FALSE(readerOf("QO-Tally File Format 2.0\r\n")->read(w.store));

    struct Case {
        const char* what;
        void (*change)(LegacyBook&);
        std::string message;
    };
    // Each case changes one thing in the sample; an empty message means the book must still read.
    const std::vector<Case> cases = {
        {"too many results", [](LegacyBook& b) { b.students[0].results.assign(300, "1"); }, ""},
        {"task key 0", [](LegacyBook& b) { b.tasks[0].key = 0; },
         "JQotBinaryReader.readTask reports unexpected byte at "},
        {"task key 201", [](LegacyBook& b) { b.tasks[1].key = 201; },
         "JQotBinaryReader.readTask reports unexpected byte at "},
        {"two tasks, one key", [](LegacyBook& b) { b.tasks[2].key = 1; },
         "JQotBinaryReader.readTask reports unexpected byte at "},
        {"two classes, one key", [](LegacyBook& b) { b.classes[1].key = 3; },
         "JQotBinaryReader.readClass reports unexpected byte at "},
        {"31 classes", [](LegacyBook& b) { b.classes.resize(31, b.classes[1]); },
         "JQotBinaryReader.readClass reports unexpected byte at "},
        {"201 tasks", [](LegacyBook& b) { b.tasks.resize(201, b.tasks[0]); },
         "JQotBinaryReader.readTask reports unexpected byte at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegacyBook book = sampleBook();
        c.change(book);
        auto reader = readerOf(legacyBytes(book));
        if (c.message.empty()) {
            EXPECT_TRUE(read(w.store, *reader));  // 300 columns are read; those of no task dropped
            continue;
        }
        try {
            reader->read(w.store);
            ADD_FAILURE() << "read";
        } catch (const JQotBinaryReaderException& e) {
            // Only the message's start is compared, because the position it reports depends on the
            // layout.
            EXPECT_EQ(e.text().rfind(c.message, 0), 0u) << e.text();
        }
    }

    // Counts and lengths written over good bytes: a section count beyond the limit, a negative
    // long text, a wrong record tag; the position names where the reader stopped.
    struct Patch {
        std::size_t at;
        std::string bytes;
        std::string text;
    };
    // Each patch overwrites two bytes at a fixed position and expects the exact message, position
    // included.
    const std::vector<Patch> patches = {
        {130, std::string("\x10\x27", 2), "JQotBinaryReader.readStudent reports unexpected byte at 130"},
        {128, std::string("\x00\x00", 2), "JQotBinaryReader.readStudent reports unexpected byte at 128"},
        {140, std::string("\x4D\x04", 2), "JQotBinaryReader.readStudent reports unexpected byte at 140"},
    };
    for (const Patch& p : patches) {
        std::string bytes = good;
        bytes.replace(p.at, p.bytes.size(), p.bytes);
        try {
            readerOf(bytes)->read(w.store);
            ADD_FAILURE() << p.text;
        } catch (const JQotBinaryReaderException& e) {
            EXPECT_EQ(e.text(), p.text);
        }
    }
    // The note length of the first student (after tag, key, class, flags, 2, "Ann", "Lee").
    std::string negative = good;
    // The offset works out to 160, the two bytes holding the note length.
    const std::size_t note = 140 + 2 + 2 + 4 + 2 + 2 + 4 + 4;
    // Two 0xFF bytes make the length negative, which must throw, not be taken as a huge size.
    negative.replace(note, 2, std::string("\xFF\xFF", 2));
    EXPECT_THROW(readerOf(negative)->read(w.store), JQotBinaryReaderException);
}

// Opening a ".qot" names the markbook ".mk" beside it, asking first when that file exists; it
// opens modified and is saved as ".mk", never over the ".qot".
TEST(Legacy, OpeningNamesTheMarkbookMk) {
    TempDir dir;
    const std::string qot = dir.file("marks.qot");
    const std::string bytes = legacyBytes(sampleBook());
    // The fixture is written to disk so that opening goes through the file layer.
    test::writeBytes(qot, bytes);
    {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(qot));
        EXPECT_EQ(w.store.fileName(), dir.file("marks.mk"));
        EXPECT_TRUE(w.store.isModified());
        // Opening a legacy file makes no backup beside it.
        EXPECT_FALSE(test::fileExists(dir.file("z_marks.bak")));
        ASSERT_TRUE(w.files.saveFile());
        ASSERT_TRUE(w.files.closeMarkbook());
    }
    // The save went to the ".mk", so the ".qot" still holds the bytes written above.
    EXPECT_EQ(test::readBytes(qot), bytes);
    {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(dir.file("marks.mk")));
        // The saved ".mk" opens as a markbook and holds Ann's essay result.
        EXPECT_EQ(w.store.students().at(0)->getValue(resultSlot(1)), "15");
    }
    {
        Workbench w;  // the overwrite question is answered No on the command line
        ASSERT_TRUE(w.files.openMarkbook(qot));
        // Answering No leaves the markbook open with no file name.
        EXPECT_EQ(w.store.fileName(), "");
        ASSERT_EQ(w.answers.asked().size(), 1u);
        EXPECT_EQ(w.answers.asked()[0].text, "A markbook already exists with the name " +
                                                 dir.file("marks.mk") +
                                                 ". Do you want to overwrite it?");
        // Saved under the ".qot" name, it is still written as the ".mk".
        ASSERT_TRUE(w.files.saveMarkbookAs(qot));
        EXPECT_EQ(w.store.fileName(), dir.file("marks.mk"));
    }
    // Neither save wrote over the legacy file.
    EXPECT_EQ(test::readBytes(qot), bytes);
    // A damaged legacy file shows the reader's message and leaves nothing open.
    test::writeBytes(qot, bytes.substr(0, 200));
    Workbench w;
    EXPECT_FALSE(w.files.openMarkbook(qot));
    EXPECT_TRUE(w.messages.contains("JQotBinaryReader.readStudent reports unexpected byte at"));
    // After the failed open the store holds no students.
    EXPECT_EQ(w.store.students().count(), 0);
}

}  // namespace
}  // namespace qo
