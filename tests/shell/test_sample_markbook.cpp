// The sample markbook handed to new users (resources/sample/sample.mk). It is made by the
// program's own store and writer: run this suite with QO_WRITE_SAMPLE=1 to write it again
// after a change here. The checks open the committed file as the program does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "files/markbook_fixture.h"
#include "foundation/qo_string.h"
#include "model/calculation_text.h"
#include "model/results.h"
#include "model/stored_text.h"

namespace qo {
namespace {

// Passed to every bench here, both the one that builds the sample and the one that opens the
// committed file.
constexpr int32_t kSampleIdentity = 90210;

// QO_SOURCE_DIR comes from the build, so the checks read the committed file in the source tree.
std::string sourcePath() {
    return std::string(QO_SOURCE_DIR) + "/resources/sample/sample.mk";
}

// The same results every time: a small linear congruential sequence.
class Sequence {
public:
    // uint32_t arithmetic wraps modulo 2^32, so from the fixed starting state every run draws the
    // same numbers; only bits from 16 up are used. Returns 0 to n-1; n must be above zero.
    int below(int n) {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) % static_cast<uint32_t>(n));
    }

private:
    uint32_t m_state = 20240131u;
};

// Integer field 2 as text, as placed after MKClass: and MKTask: in a definition.
std::string idOf(const JItem* item) {
    return intToText(item->getInt(2));
}

std::string definition(const std::string& keyword, const std::vector<JItem*>& classes,
                       const std::vector<JItem*>& tasks, const std::vector<std::string>& texts,
                       const std::vector<std::string>& numbers) {
    // For Average over the three classes and Test 1 and Test 2: MKCalc:|Average|MKClass: with
    // three ids, |MKTask: with two ids, then MKStrArg: and MKValArg: with nothing after them.
    std::string s = "MKCalc:|" + keyword + "|MKClass:";
    for (const JItem* c : classes) s += "|" + idOf(c);
    s += "|MKTask:";
    for (const JItem* t : tasks) s += "|" + idOf(t);
    s += "|MKStrArg:";
    for (const std::string& x : texts) s += "|" + x;
    s += "|MKValArg:";
    for (const std::string& x : numbers) s += "|" + x;
    return s;
}

JMkTaskItem* addTask(JQotBuffer& store, const char* name, const char* maximum, int decimals) {
    JMkTaskItem* task = store.newTask();
    task->set(kTaskName, name);
    // The maximum is set from text; Rank and Grade are given "0".
    setTaskMaximumText(*task, maximum);
    task->setInt(kTaskDecimalPlaces, decimals);
    return task;
}

void define(JMkTaskItem* task, const std::string& tokens) {
    // The definition is stored as token text, and the flag bit marks the task as calculated.
    task->set(kTaskCalculationArgs, tokens);
    task->setBits(kTaskFlags, kTaskHasCalculation);
}

// Three classes of 25 with invented names, four marked tasks and four calculated ones
// (Average, Weight, Rank, Grade Cut-off), outcomes linked to the tasks, notes and comments.
void buildSample(JQotBuffer& store) {
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    store.setPreferenceText(kPrefCourse, kPrefStrB, "Year 9");

    struct ClassInfo {
        const char* name;
        const char* teacherGiven;
        const char* teacherFamily;
        const char* note;
    };
    const ClassInfo classInfo[] = {
        {"9A", "Alana", "Okafor", "Double lesson on Tuesdays.\nLab 2 for practical work."},
        {"9B", "Tomas", "Lindqvist", "Shares the Term 2 excursion with 9C."},
        {"9C", "Priya", "Raman", "Extension group: two students sit Test 2 late."},
    };
    std::vector<JItem*> classes;
    for (const ClassInfo& c : classInfo) {
        JMkClassItem* klass = store.newClass();
        klass->set(kClassName, c.name);
        klass->set(kClassTeacherGiven, c.teacherGiven);
        klass->set(kClassTeacherFamily, c.teacherFamily);
        // Notes holding line breaks go through toStoredText before being set.
        klass->set(kClassNote, toStoredText(c.note));
        classes.push_back(klass);
    }

    JMkTaskItem* test1 = addTask(store, "Test 1", "50", 0);
    test1->set(kTaskNote, toStoredText("Forces and motion.\nCalculators allowed."));
    JMkTaskItem* assignment = addTask(store, "Assignment", "20", 0);
    assignment->set(kTaskNote, toStoredText("Research report on renewable energy."));
    JMkTaskItem* test2 = addTask(store, "Test 2", "50", 0);
    JMkTaskItem* practical = addTask(store, "Practical", "30", 0);
    // Creation order fixes the task order checked below: the four marked tasks, then Test Avg,
    // Weighted, Rank and Grade at positions 4 to 7.
    JMkTaskItem* average = addTask(store, "Test Avg", "100", 1);
    JMkTaskItem* weighted = addTask(store, "Weighted", "100", 1);
    JMkTaskItem* rank = addTask(store, "Rank", "0", 0);
    JMkTaskItem* grade = addTask(store, "Grade", "0", 0);
    define(average, definition("Average", classes, {test1, test2}, {}, {}));
    // The weights 30, 20, 30, 20 sum to 100. Rank and Grade both build on Weighted, and four
    // cut-offs split the range into five grades, A to E.
    define(weighted, definition("Weight", classes, {test1, assignment, test2, practical},
                                {"Linear"}, {"30", "20", "30", "20"}));
    define(rank, definition("Rank", classes, {weighted}, {}, {}));
    define(grade, definition("GradeCutoff", classes, {weighted}, {"A", "B", "C", "D", "E"},
                             {"85", "70", "55", "40"}));

    const char* givenFemale[] = {"Amelia", "Bea",   "Chloe", "Dana", "Elif",  "Freya", "Grace",
                                 "Hana",   "Isla",  "Jade",  "Kiri", "Leila", "Maya",  "Nina",
                                 "Olive",  "Priya", "Quinn", "Rosa", "Sofia", "Tara"};
    const char* givenMale[] = {"Aaron",  "Ben",   "Caleb",  "Dev", "Eli",  "Finn",  "George",
                               "Hamish", "Ivan",  "Jonah",  "Kai", "Liam", "Marco", "Nikhil",
                               "Oscar",  "Pavel", "Rafael", "Sam", "Theo", "Umar"};
    const char* families[] = {
        "Abbott",  "Baptiste", "Castellano", "Dimitriou", "Ekwueme",  "Fairweather", "Gallagher",
        "Haddad",  "Ishikawa", "Jovanovic",  "Kowalczyk", "Laurent",  "Mbeki",       "Nakamura",
        "O'Brien", "Petrov",   "Quigley",    "Rahman",    "Sandoval", "Tremblay",    "Ueda",
        "Varga",   "Whitlock", "Xiong",      "Yilmaz",    "Zielinski"};
    const char* notes[] = {"Needs a seat near the front.", "Away for two weeks in Term 2.",
                           "Keen on the robotics club.\nAsk about the science fair."};
    const char* comments[] = {
        "Works steadily and asks good questions in class.",
        "Shows a clear understanding of forces; should check units carefully.",
        "Practical work is careful and well recorded.",
    };

    // One sequence serves every draw for all 75 students, so adding, removing or reordering a draw
    // changes every later student and with it the sample's bytes.
    Sequence random;
    int serial = 0;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        store.setCurrentClass(classes[c]);
        // Ability is 45, 51 and 57 for the three classes in order.
        const int ability = 45 + static_cast<int>(c) * 6;
        for (int i = 0; i < 25; ++i, ++serial) {
            JMkStudentItem* s = store.newStudent();
            const bool male = random.below(2) == 1;
            // For serial 30 in the second class, the family index is (210 + 1) mod 26 = 3 and the
            // given-name index is 90 mod 20 = 10.
            s->set(kStudentFamily, families[(serial * 7 + static_cast<int>(c)) % 26]);
            s->set(kStudentGiven,
                   male ? givenMale[(serial * 3) % 20] : givenFemale[(serial * 3) % 20]);
            // Serial rises by one per student, so IDs run S24000, S24013 and so on up to S24962
            // for serial 74, with no repeats.
            s->set(kStudentID, "S" + intToText(24000 + serial * 13));
            if (male) s->setBits(kStudentFlags, kStudentMale);
            // Adding 0 to 44 gives levels 45..89 in the first class and 57..101 in the third.
            const int level = ability + random.below(45);  // about 45..95 per cent
            auto mark = [&random, level](int maximum) {
                // The level moves by -10 to 10, is scaled with integer division and clamped to
                // 0..maximum: level 70 with a draw of 15 gives 75 * 50 / 100 = 37.
                int value = (level + random.below(21) - 10) * maximum / 100;
                if (value < 0) value = 0;
                if (value > maximum) value = maximum;
                return intToText(value);
            };
            s->set(resultSlot(test1->key()), mark(50));
            s->set(resultSlot(assignment->key()), mark(20));
            s->set(resultSlot(test2->key()), mark(50));
            s->set(resultSlot(practical->key()), mark(30));
            // Serials 5, 22, 39, 56 and 73 are excused. Their mark was drawn first anyway, so the
            // sequence stays in step.
            if (serial % 17 == 5) s->set(resultSlot(assignment->key()), "N");  // excused
            // Serials 11, 34 and 57 have no Test 2 result.
            if (serial % 23 == 11) s->set(resultSlot(test2->key()), "");       // sits it late
            // Notes go to serials 4, 13, 22, and so on; comments go to serials 1, 5, 9, and so on.
            // Each picks one of three texts by serial mod 3.
            if (serial % 9 == 4) s->set(kStudentNote, toStoredText(notes[serial % 3]));
            if (serial % 4 == 1) s->set(kStudentComment, toStoredText(comments[serial % 3]));
        }
    }

    struct OutcomeInfo {
        const char* name;
        const char* code;
        const char* description;
        std::vector<JMkTaskItem*> tasks;
    };
    const OutcomeInfo outcomes[] = {
        {"Forces", "SC9-1", "Describes and predicts the effects of forces.", {test1, test2}},
        {"Investigating", "SC9-2", "Plans and carries out a fair test.", {practical}},
        {"Communicating", "SC9-3", "Presents findings with evidence.", {assignment, practical}},
    };
    for (const OutcomeInfo& o : outcomes) {
        JItem* outcome = store.newOutcome();
        outcome->set(kOutcomeName, o.name);
        outcome->set(kOutcomeCode, o.code);
        outcome->set(kOutcomeDescription, o.description);
        // Each listed task is linked by setting its link field on the outcome to 1.
        for (JMkTaskItem* t : o.tasks) outcome->setInt(outcomeLinkField(t->key()), 1);
    }
    // No class is left current and the undo records are cleared, so the saved store carries
    // neither.
    store.setCurrentClass(nullptr);
    store.undoList().clearRecords();
}

// A store without a default folder: the sample's Folders item stays empty, so that every user
// who opens it gets their own folders.
struct SampleBench : test::Workbench {
    SampleBench() : Workbench(test::benchOptions(waits, "", kSampleIdentity, true)) {}
};

TEST(SampleMarkbook, OpensRecalculatesQuietlyAndSavesToTheSameBytes) {
    // Only with QO_WRITE_SAMPLE set: the sample is rebuilt, must recalculate with no messages, and
    // is saved over the committed file before the checks read it.
    if (std::getenv("QO_WRITE_SAMPLE") != nullptr) {
        SampleBench maker;
        buildSample(maker.store);
        ASSERT_TRUE(recalculateAll(maker.store).empty());
        ASSERT_TRUE(maker.files.saveMarkbook(maker.store, sourcePath()));
    }

    test::TempDir dir;
    const std::string committed = test::readBytes(sourcePath());
    // An empty read means the committed file is missing or empty; the path is printed with the
    // failure.
    ASSERT_FALSE(committed.empty()) << sourcePath();
    // Opened where it is copied to, as the program does, never in the source tree.
    const std::string copy = dir.file("sample.mk");
    test::writeBytes(copy, committed);

    SampleBench bench;
    // Opening must succeed and post no messages.
    ASSERT_TRUE(bench.files.openMarkbook(copy));
    EXPECT_TRUE(bench.messages.texts().empty());
    JQotBuffer& store = bench.store;
    EXPECT_EQ(store.classes().count(), 3);
    EXPECT_EQ(store.students().count(), 75);
    ASSERT_EQ(store.tasks().count(), 8);
    EXPECT_EQ(store.outcomes().count(), 3);
    std::vector<int> kinds;
    // Each kind is read from the task's stored text; the Weight kind comes from a token text
    // holding only its keyword.
    for (int i = 0; i < store.tasks().count(); ++i)
        kinds.push_back(calculationKind(store.tasks().at(i)->getValue(kTaskCalculationArgs)));
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 0, 0, 1, calculationKind("MKCalc:|Weight"), kCalcRank,
                                       kCalcGradeCutoff}));

    store.setCurrentClass(nullptr);
    // Recalculating the opened store must produce no messages, as it did when the sample was
    // built.
    EXPECT_TRUE(recalculateAll(store).empty());
    // Every student has a rank and a grade (N/A for one who missed a task).
    const JItem* rankTask = store.tasks().at(6);
    const JItem* gradeTask = store.tasks().at(7);
    for (int i = 0; i < store.students().count(); ++i) {
        EXPECT_FALSE(resultText(*store.students().at(i), *rankTask).empty()) << i;
        EXPECT_FALSE(resultText(*store.students().at(i), *gradeTask).empty()) << i;
    }

    const std::string resaved = dir.file("resaved.mk");
    ASSERT_TRUE(bench.files.saveMarkbook(store, resaved));
    // Compared with == inside EXPECT_TRUE, so a mismatch prints the message rather than both
    // files.
    EXPECT_TRUE(test::readBytes(resaved) == committed) << "re-saved sample differs";
    bench.files.resetMarkbook();
}

}  // namespace
}  // namespace qo
