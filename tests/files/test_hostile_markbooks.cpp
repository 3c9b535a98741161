// Hand-edited, damaged and hostile markbooks through qotally-cli, each run bounded in memory and
// processor time: the program opens (or refuses) them with a message, never crashes, stalls or
// stores a value that is not a number, and what it saves reads back clean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_runner.h"
#include "markbook_fixture.h"
#include "model/markbook_items.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

using Fields = std::vector<std::pair<int, std::string>>;

using test::CliRun;

// Markbooks are built as text, item by item, from the same descriptors the program uses. A run can
// then be fed any field value, including ones the program would never write.
class Hostile : public ::testing::Test {
protected:
    // One item line: the kind's defaults with the given fields replaced.
    std::string line(const JItemDescriptor& descriptor, const Fields& fields) {
        // The item starts with its kind's defaults, and each given field then replaces one value
        // before the line is made.
        std::unique_ptr<JItem> item = createMarkbookItem(descriptor);
        for (const auto& [field, value] : fields) item->set(field, value);
        return item->toString();
    }
    std::string klass(int key, int createID) {
        return line(d().klass(), {{kClassKey, std::to_string(key)},
                                  {kClassCreateID, std::to_string(createID)},
                                  {kClassName, "C" + std::to_string(key)}});
    }
    // Student CreateIDs are 500 plus the key, which keeps them apart from the small class and task
    // numbers the tests choose.
    std::string student(int key, int classKey, Fields more = {}) {
        more.insert(more.begin(), {{kStudentKey, std::to_string(key)},
                                   {kStudentCreateID, std::to_string(500 + key)},
                                   {kStudentFamily, "S" + std::to_string(key)},
                                   {kStudentClassKey, std::to_string(classKey)}});
        return line(d().student(), more);
    }
    std::string task(int key, int createID, const std::string& name, Fields more = {}) {
        more.insert(more.begin(), {{kTaskKey, std::to_string(key)},
                                   {kTaskCreateID, std::to_string(createID)},
                                   {kTaskName, name}});
        return line(d().task(), more);
    }
    std::string preference(int key, Fields more = {}) {
        // The key is inserted first, so any later field in more, even another key, is set after
        // it.
        more.insert(more.begin(), {kPrefKey, std::to_string(key)});
        return line(*d().genericPreference(), more);
    }

    // The six sections; an empty preference section gets every item with its defaults.
    static std::string markbook(const std::vector<std::string>& classes,
                                const std::vector<std::string>& students,
                                const std::vector<std::string>& tasks,
                                const std::vector<std::string>& preferences = {},
                                const std::vector<std::string>& outcomes = {}) {
        // The sections are classes, students, tasks and preferences, then a deleted-students
        // section that is always empty, then outcomes.
        std::string text = "QO-Tally File Format 2.0\r\n";
        for (const auto* section : {&classes, &students, &tasks, &preferences})
            text += section_(*section);
        text += "0\r\n";  // deleted students
        text += section_(outcomes);
        return text;
    }
    static std::string section_(const std::vector<std::string>& lines) {
        // Each section is its count line followed by its lines, every one ending in CRLF.
        std::string text = std::to_string(lines.size()) + "\r\n";
        for (const std::string& l : lines) text += l + "\r\n";
        return text;
    }

    // qotally-cli COMMAND BOOK --output OUT with at most a minute of processor time and a
    // bounded memory: a stall, a runaway allocation or a crash all end in a failed status.
    CliRun run(const std::string& command, const std::string& text) {
        // The markbook is rewritten before every run, so each run reads only the text it was
        // given.
        writeBytes(book, text);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves a vast address space, so it caps allocations itself.
        const std::string bound =
            "ASAN_OPTIONS=detect_leaks=1:malloc_limit_mb=512:hard_rss_limit_mb=1024 ";
        // Under the sanitizer only processor time is bounded by ulimit. Its own options cap
        // allocations and resident memory.
        const std::string limits = "ulimit -t 60; ";
#else
        const std::string bound;
        // ulimit -t 60 gives sixty seconds of processor time. ulimit -v 1048576 caps the address
        // space at 1048576 KiB, which is 1 GiB.
        const std::string limits = "ulimit -t 60; ulimit -v 1048576; ";
#endif
        return test::runCli(dir, command + " '" + book + "' --output '" + out + "'",
                            limits + bound);
    }

    // The saved markbook read back.
    std::unique_ptr<JQotBuffer> saved() {
        // The output is read with a separate store, so what is checked is the file on disk.
        auto store =
            std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 1; });
        JQotFileReader reader(out);
        EXPECT_TRUE(read(*store, reader));
        return store;
    }
    const MarkbookDescriptors& d() const {
        return descriptors.descriptors();
    }

    JNotifyView hub;
    // This store is never filled; it only supplies the item descriptors that line() builds from.
    JQotBuffer descriptors{hub, nullptr, "/home/t/QO-Tally", [] { return 1; }};
    TempDir dir;
    std::string book = dir.file("marks.mk");
    std::string out = dir.file("out.mk");
};

// calc("Average", "10") gives "MKCalc:|Average|MKClass:|MKTask:|10|MKStrArg:|MKValArg:". Texts and
// numbers carry their own leading bars, for example "|A|B".
std::string calc(const std::string& keyword, const std::string& tasks,
                 const std::string& texts = "", const std::string& numbers = "") {
    return "MKCalc:|" + keyword + "|MKClass:|MKTask:|" + tasks + "|MKStrArg:" + texts +
           "|MKValArg:" + numbers;
}

TEST_F(Hostile, ClassKeysOutsideAnyTableAreLookedUpWithoutOne) {
    const CliRun r =
        run("recalc",
            markbook({klass(-3, 1), klass(2000000000, 2)},
                     {student(1, -3, {{18, "40"}}), student(2, 2000000000, {{18, "80"}})},
                     {task(1, 10, "Test"),
                      task(2, 11, "Rank", {{kTaskCalculationArgs, calc("Rank", "10")}}),
                      task(3, 12, "Average", {{kTaskCalculationArgs, calc("Average", "10")}})}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fileExists(dir.file("~marks.tmp")));
    auto store = saved();
    JItem* first = store->students().at(0);
    // Both students are ranked together on task CreateID 10, whatever their class keys. Student 1
    // (40) ranks 2 behind student 2 (80), and the average of its one result is 40.000000.
    EXPECT_EQ(first->getText(resultSlot(2)), "2");
    EXPECT_EQ(first->getText(resultSlot(3)), "40.000000");
    EXPECT_EQ(store->students().at(1)->getText(resultSlot(2)), "1");
}

TEST_F(Hostile, HugeDecimalPlacesRoundAsTheMostTheProgramOffers) {
    const CliRun r = run(
        "recalc",
        markbook({klass(1, 1)}, {student(1, 1, {{18, "e71.123456"}}), student(2, 1, {{18, "80"}})},
                 {task(1, 10, "Test", {{8, "2000000000"}}),
                  task(2, 11, "Copy",
                       {{8, "2147483647"}, {kTaskCalculationArgs, calc("Average", "10")}}),
                  task(3, 12, "Grade",
                       {{kTaskCalculationArgs, calc("GradeNumber", "10", "|A|B", "|1|1")}})}));
    ASSERT_EQ(r.status, 0) << r.err;
    auto store = saved();
    // The decimal places are clamped: 71.123456 is saved as 71.12346, with the leading e kept.
    EXPECT_EQ(store->students().at(0)->getText(resultSlot(2)), "e71.12346");
    EXPECT_EQ(store->students().at(0)->getText(resultSlot(3)), "B");
}

TEST_F(Hostile, NumberArgumentsThatUnderflowNeverStoreNan) {
    // tiny is zero written with seventy decimal places. The mapping and the range therefore have
    // spans of zero.
    const std::string tiny = "0." + std::string(70, '0');
    const CliRun r = run(
        "recalc",
        markbook(
            {klass(1, 1)}, {student(1, 1, {{18, "50"}}), student(2, 1, {{18, "90"}})},
            {task(1, 10, "Test"),
             task(2, 11, "Map",
                  {{kTaskCalculationArgs,
                    calc("LinearMapping", "10", "", "|0|" + tiny + "|100|" + tiny)}}),
             task(3, 12, "Range",
                  {{kTaskCalculationArgs, calc("Range", "10", "", "|" + tiny + "|" + tiny)}})}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = readBytes(out);
    // No result may be written as nan or inf.
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
}

TEST_F(Hostile, MoreItemsThanTheLimitsAreKeptWithAMessage) {
    std::vector<std::string> classes, students, outcomes;
    // 31 classes, 1024 students and 51 outcomes each exceed a limit. The messages name each count,
    // and every item is still kept.
    for (int k = 1; k <= 31; ++k) classes.push_back(klass(k, k));
    for (int k = 1; k <= 1024; ++k) students.push_back(student(k, 1));
    for (int k = 1; k <= 51; ++k)
        outcomes.push_back(line(d().outcome(), {{kOutcomeKey, std::to_string(k)},
                                                {kOutcomeCreateID, std::to_string(5000 + k)}}));
    const CliRun r = run("check", markbook(classes, students, {}, {}, outcomes));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.err.find(" This markbook has 1024 students, more than the 1023 a markbook may have."),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" This markbook has 31 classes"), std::string::npos);
    EXPECT_NE(r.err.find(" This markbook has 51 outcomes"), std::string::npos);
    auto store = saved();
    EXPECT_EQ(store->students().count(), 1024);
    EXPECT_EQ(store->classes().count(), 31);
    EXPECT_EQ(store->outcomes().count(), 51);
    // Once the markbook is over the limit, making one more student returns nullptr.
    EXPECT_EQ(store->newStudent(), nullptr);  // creating more is refused as usual
}

TEST_F(Hostile, ASectionFarBeyondTheLimitsIsRefused) {
    std::vector<std::string> classes;
    // 3001 class lines far exceed any markbook, so the file is refused from its counts and OUT is
    // never written.
    for (int k = 1; k <= 3001; ++k) classes.push_back(klass(1, k));
    const CliRun r = run("check", markbook(classes, {}, {}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" The file lists 3001 items of the kind class, far more than any "
                         "markbook holds. It was not read."),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fileExists(out));
}

TEST_F(Hostile, AWrappedCreationCounterIsRepaired) {
    const std::string top = "2147483647";
    const CliRun r =
        run("check",
            markbook({klass(1, 2147483647)}, {student(1, 1, {{kStudentCreateID, "-2147483648"}})},
                     {task(1, 1, "Test")},
                     {preference(kPrefMethods, {{kMethodCreateIDCounter, "-2147483647"}})}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(" The creation number counter of this markbook had run past its largest "
                         "value. It has been set to " +
                         top + "."),
              std::string::npos)
        << r.err;
    auto store = saved();
    EXPECT_EQ(store->preferenceInt(kPrefMethods, kMethodCreateIDCounter), 2147483647);
    // Past the last number, a new item takes one that no item holds.
    JItem* made = store->newTask();
    ASSERT_NE(made, nullptr);
    // With the counter at its top, the new task gets 2, a number no other item holds.
    EXPECT_EQ(made->getInt(kTaskCreateID), 2);
}

TEST_F(Hostile, ACreationCounterThatCannotGoOnGivesReadableFreeNumbersAndSaysSo) {
    // At the largest number a calculation can name, or past it: the numbers given are still
    // distinct, positive and readable, and the markbook says what happened to its counter.
    const struct {
        const char* counter;
        const char* setTo;
    } cases[] = {{"2147483539", "2147483539"}, {"2147483600", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        std::vector<std::string> students;
        // 150 students with CreateID 0 must each be given a number.
        for (int k = 1; k <= 150; ++k) students.push_back(student(k, 1, {{kStudentCreateID, "0"}}));
        const CliRun r = run(
            "check", markbook({klass(1, 1)}, students, {task(1, 2, "Test")},
                              {preference(kPrefMethods, {{kMethodCreateIDCounter, c.counter}})}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(" The creation number counter of this markbook had run past its "
                             "largest value. It has been set to " +
                             std::string(c.setTo) + "."),
                  std::string::npos)
            << r.err;
        auto store = saved();
        // The set starts with 1 and 2, the class and task CreateIDs. Reaching 152 shows that all
        // 150 students got numbers distinct from each other and from those two.
        std::set<int32_t> ids = {1, 2};
        for (const JItem* s : store->students()) {
            const int32_t id = s->getInt(kStudentCreateID);
            EXPECT_GT(id, 0);
            EXPECT_LE(id, JQotBuffer::kLargestCreateID);
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), 152u);
    }
}

TEST_F(Hostile, ATaskSharingAKeyGetsAFreeOneWithNoResults) {
    const CliRun r =
        run("check", markbook({klass(1, 1)},
                              {student(1, 1, {{resultSlot(1), "17"}, {resultSlot(2), "junk"}})},
                              {task(1, 10, "First"), task(1, 11, "Second")}));
    ASSERT_EQ(r.status, 0) << r.err;
    // Both tasks claim key 1. First keeps it along with the result 17. Second moves to key 2, and
    // the junk in slot 2 is dropped.
    EXPECT_NE(r.err.find(" Second had the same results column as another task. It has been given "
                         "a column of its own, with no results."),
              std::string::npos)
        << r.err;
    auto store = saved();
    EXPECT_EQ(store->tasks().findName("First")->key(), 1);
    EXPECT_EQ(store->tasks().findName("Second")->key(), 2);
    EXPECT_EQ(store->students().at(0)->getText(resultSlot(1)), "17");
    EXPECT_EQ(store->students().at(0)->getText(resultSlot(2)), "");
}

TEST_F(Hostile, JunkPreferenceLinesAreLeftOut) {
    // A hundred thousand of them read in linear time and bounded memory.
    std::vector<std::string> preferences = {preference(0), preference(5, {{kPrefStrA, "X|Y"}}),
                                            preference(14), preference(5, {{kPrefStrA, "Z"}})};
    // The 100000 lines with key 99, together with keys 0 and 14 and the repeated key 5, make
    // 100003 lines left out. The first key 5 line, with X|Y, is the one kept.
    for (int i = 0; i < 100000; ++i) preferences.push_back(preference(99));
    const CliRun r = run("check", markbook({klass(1, 1)}, {}, {}, preferences));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(" 100003 preference lines of this markbook were not markbook settings or "
                         "repeated one, and have been left out."),
              std::string::npos)
        << r.err;
    auto store = saved();
    // The store ends with the full set of preference items, so none of the left-out lines added
    // one.
    EXPECT_EQ(store->preferences().count(), kPreferenceItemCount);
    EXPECT_EQ(store->preferences().findKey(5)->getText(kPrefStrA), "X|Y");
}

}  // namespace
}  // namespace qo
