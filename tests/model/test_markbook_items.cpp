/*
 * Checks the markbook item descriptors and the items built from them. It covers the field tables
 * of students, classes, tasks and outcomes, the defaults a new item takes, which flag bits
 * initialise clears, and the placeholder items. It also covers the preference items that
 * createPreferenceItem builds. The PreferenceItems fixture builds the markbook descriptors around
 * a JPreferenceList, so items made with that list as defaults pick up its saved values, and an
 * injected identity source makes the Methods identity predictable. The repairs applied after
 * reading preferences are checked last.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/markbook_items.h"
#include "model/preference_list.h"

namespace qo {
namespace {

TEST(MarkbookDescriptorsTest, FieldTablesHaveTheirShape) {
    MarkbookDescriptors d("/home/t/Documents");
    EXPECT_EQ(d.student().fieldCount(), kStudentFieldCount);
    EXPECT_EQ(d.klass().fieldCount(), kClassFieldCount);
    EXPECT_EQ(d.task().fieldCount(), kTaskFieldCount);
    EXPECT_EQ(d.outcome().fieldCount(), kOutcomeFieldCount);
    // Pinning the literal counts as well as the constants catches a table and its constant
    // changing together.
    EXPECT_EQ(kStudentFieldCount, 219);
    EXPECT_EQ(kOutcomeFieldCount, 213);

    EXPECT_EQ(d.student().kind(), kKindStudent);
    EXPECT_EQ(d.outcome().kind(), kKindOutcome);
    EXPECT_EQ(d.task().name(), "task");

    // Flag words are compared as whole literals, so any change to a field's flags in a descriptor
    // table shows up here.
    EXPECT_EQ(d.student().fieldFlags(kStudentName), 0x19103Fu);
    EXPECT_EQ(d.student().fieldFlags(kStudentFlags), 0x618200Au);
    EXPECT_EQ(d.student().fieldFlags(kStudentClassKey), 0x20082000u);
    // resultSlot(1) and resultSlot(kMaxTasks) are the two ends of the result fields, and both
    // carry the same flags, so the table reaches the last slot.
    EXPECT_EQ(d.student().fieldFlags(resultSlot(1)), 0x100Fu);
    EXPECT_EQ(d.student().fieldFlags(resultSlot(kMaxTasks)), 0x100Fu);
    // The student, outcome and class tables each end in an end-of-line field with the same name.
    EXPECT_EQ(d.student().fieldName(kStudentEOL), "IEOL");
    EXPECT_EQ(d.task().fieldFlags(kTaskCalcEngine), 0x8300Au);
    EXPECT_EQ(d.task().fieldName(kTaskMaximum), "Maximum");
    // The outcome link fields are checked at both ends, like the result slots, from link 1 to link
    // kMaxTasks.
    EXPECT_EQ(d.outcome().fieldFlags(outcomeLinkField(1)), 0x200Au);
    EXPECT_EQ(d.outcome().fieldFlags(outcomeLinkField(kMaxTasks)), 0x200Au);
    EXPECT_EQ(d.outcome().fieldName(kOutcomeEOL), "IEOL");
    EXPECT_EQ(d.klass().fieldName(kClassEOL), "IEOL");
}

TEST(MarkbookDescriptorsTest, NewItemsTakeDefaultsAndClearRunTimeBits) {
    MarkbookDescriptors d("/docs");
    JMkStudentItem student(d.student());
    // A fresh item holds its descriptor's default text: a placeholder name, the end marker in its
    // last field and an empty result slot.
    EXPECT_EQ(student.getValue(kStudentName), "Student New");
    EXPECT_EQ(student.getValue(kStudentEOL), "EOL");
    EXPECT_EQ(student.getValue(resultSlot(5)), "");

    JMkTaskItem task(d.task());
    EXPECT_EQ(task.getValue(kTaskMaximum), "100");
    // A new task's key reads back as -1 until the store assigns one; the store's keys start at 1.
    EXPECT_EQ(task.getInt(kTaskIKey), -1);
    JMkClassItem klass(d.klass());
    EXPECT_EQ(klass.getValue(kClassTeacherFamily), "Teacher Family");
    JMkOutcomeItem outcome(d.outcome());
    EXPECT_EQ(outcome.getValue(kOutcomeDescription), "Description");

    // Stored bits survive initialise; run-time ones do not.
    student.setInt(kStudentFlags, kStudentMale | kStudentTagged | kStudentResultsChanged);
    // initialise keeps kStudentMale and kStudentResultsChanged and drops kStudentTagged, so a tag
    // does not outlive a reset while gender and change marks do.
    student.initialise();
    EXPECT_EQ(student.getInt(kStudentFlags), kStudentMale | kStudentResultsChanged);
    // Bit 2 is kept while kClassTagged and kClassChosen are cleared.
    klass.setInt(kClassFlags, kClassTagged | kClassChosen | 2);
    klass.initialise();
    EXPECT_EQ(klass.getInt(kClassFlags), 2);
    task.setInt(kTaskFlags, kTaskTagged | kTaskMaximumCached | kTaskMaximumPositive | kTaskLocked);
    // A calculation engine is attached so initialise can be seen to release it with the
    // cached-maximum bits; kTaskLocked is the one bit here that stays.
    task.setCalcEngine(std::make_unique<JCalcEngine>());
    task.initialise();
    EXPECT_EQ(task.getInt(kTaskFlags), kTaskLocked);
    EXPECT_EQ(task.calcEngine(), nullptr);

    // createMarkbookItem picks the concrete item class from the descriptor it is given, so a task
    // descriptor yields a JMkTaskItem.
    auto made = createMarkbookItem(d.task());
    EXPECT_NE(dynamic_cast<JMkTaskItem*>(made.get()), nullptr);

    // The placeholder student, class and task carry key -1, below every key the store assigns.
    auto unknown = createUnknownStudent(d.student());
    EXPECT_EQ(unknown->key(), -1);
    EXPECT_EQ(unknown->getValue(kStudentName), "Unknown student");
    auto all = createAllStudentsClass(d.klass());
    EXPECT_EQ(all->key(), -1);
    EXPECT_EQ(all->getValue(kClassName), "All students");
    // The all-students class blanks its teacher name instead of keeping the class default text.
    EXPECT_EQ(all->getValue(kClassTeacherGiven), "");
    EXPECT_EQ(createUnknownTask(d.task())->getValue(kTaskName), "Unknown task");
}

// The markbook descriptors are built with the preference list's generic descriptor, and identity
// is a replaceable function whose value becomes the Methods identity of each item made after it is
// set.
class PreferenceItems : public ::testing::Test {
protected:
    JPreferenceList saved;
    MarkbookDescriptors d{"/home/t/Documents", &saved.descriptor()};
    IdentitySource identity = [] { return 123456; };

    // A null defaults list gives the built-in values; a list lays its saved values over them.
    std::unique_ptr<JItem> make(int key, const JPreferenceList* defaults = nullptr) {
        return createPreferenceItem(key, d, defaults, identity);
    }
};

TEST_F(PreferenceItems, DefaultsOfEveryItem) {
    // Keys run from 1 to kPreferenceItemCount, and every item shares the generic field count and
    // kind whatever its purpose.
    for (int key = 1; key <= kPreferenceItemCount; ++key) {
        auto item = make(key);
        ASSERT_NE(item, nullptr) << key;
        EXPECT_EQ(item->key(), key);
        EXPECT_EQ(item->descriptor().fieldCount(), kPrefFieldCount);
        EXPECT_EQ(item->kind(), kKindPreference);
    }
    auto appearance = make(kPrefAppearance);
    EXPECT_EQ(appearance->getValue(kPrefName), "Appearance defaults");
    EXPECT_EQ(appearance->getInt(kPrefFlags), 16);
    EXPECT_EQ(appearance->getInt(kPrefIntC), 2);
    EXPECT_EQ(appearance->getValue(kPrefStrA), "Arial");

    auto methods = make(kPrefMethods);
    EXPECT_EQ(methods->getInt(kPrefFlags), 0);
    // Methods starts with the default administrator number and takes its identity from the
    // injected source, 123456 here.
    EXPECT_EQ(methods->getInt(kMethodAdministrator), kDefaultAdministratorNumber);
    EXPECT_EQ(methods->getInt(kMethodIdentity), 123456);

    auto advanced = make(kPrefAdvanced);
    EXPECT_EQ(advanced->getInt(kPrefFlags), 44);
    EXPECT_EQ(advanced->getInt(kPrefIntA), 60);
    EXPECT_EQ(advanced->getInt(kPrefIntD), 100);

    auto folders = make(kPrefFolders);
    EXPECT_EQ(folders->getValue(kPrefName), "Folder defaults");
    EXPECT_EQ(folders->getInt(kPrefFlags), 1);
    // All four folder fields default to the document folder given to MarkbookDescriptors.
    for (int field = kPrefStrA; field <= kPrefStrD; ++field) {
        EXPECT_EQ(folders->getValue(field), "/home/t/Documents");
    }
    // Folders has its own descriptor, so its string fields carry folder names instead of the
    // generic Str labels, and those names become part of its saved keys.
    EXPECT_EQ(folders->descriptor().fieldName(kPrefStrC), "Export folder");

    EXPECT_EQ(make(kPrefRange)->getValue(kPrefStrB), "90.0");
    EXPECT_EQ(make(kPrefStandardise)->getValue(kPrefStrB), "12.5");
    EXPECT_EQ(make(kPrefCourse)->getValue(kPrefStrA), "Enter course here");
    EXPECT_EQ(make(kPrefClassRoll)->getValue(kPrefStrA), "01/01/2014");
    auto grades = make(kPrefGrades);
    EXPECT_EQ(grades->getValue(kPrefName), "Grades");
    EXPECT_EQ(grades->getValue(kPrefStrA), "A|B|C|D|E|||||||||||||||||||||||||");
    // Grades uses the very descriptor object the fixture passed in, not one of its own.
    EXPECT_EQ(&grades->descriptor(), &saved.descriptor());
    EXPECT_EQ(make(kPrefDescriptors)->getValue(kPrefStrA),
              "Outstanding|High|Sound|Basic|Limited|||||||||||||||||||||||||");
    // A key past the last preference item gives nullptr instead of an item.
    EXPECT_EQ(make(14), nullptr);
}

TEST_F(PreferenceItems, SavedDefaultsApplyButNeverToMethodsIdentityOrLocks) {
    auto methods = make(kPrefMethods);
    // Four flag bits, the counter, the administrator and the identity are all set before storing,
    // so the reloaded item shows which of them a load keeps.
    methods->setInt(kPrefFlags, kMethodProtected | kMethodTasksLocked | kMethodOutcomesLocked |
                                    kMethodIgnoreMissing);
    methods->setInt(kMethodCreateIDCounter, 77);
    methods->setInt(kMethodAdministrator, 1);
    methods->setInt(kMethodIdentity, 999);
    saved.storeItem(*methods);
    auto folders = make(kPrefFolders);
    folders->set(kPrefStrC, std::string("/exports"));
    saved.storeItem(*folders);

    // The identity source is swapped before the reload to show that the identity comes from the
    // source, not from the saved 999.
    identity = [] { return 42; };
    auto fresh = make(kPrefMethods, &saved);
    // Only kMethodOutcomesLocked and kMethodIgnoreMissing come back of the four stored bits. The
    // protection and task-lock bits, the counter and the administrator number return to their
    // built-in values.
    EXPECT_EQ(fresh->getInt(kPrefFlags), kMethodOutcomesLocked | kMethodIgnoreMissing);
    EXPECT_EQ(fresh->getInt(kMethodCreateIDCounter), 0);
    EXPECT_EQ(fresh->getInt(kMethodAdministrator), kDefaultAdministratorNumber);
    EXPECT_EQ(fresh->getInt(kMethodIdentity), 42);

    // Folders, unlike Methods, takes its saved export folder; the stored key joins the item name
    // and the Folders field name with a dot.
    EXPECT_EQ(make(kPrefFolders, &saved)->getValue(kPrefStrC), "/exports");
    EXPECT_NE(saved.lookupKey("Folder defaults.Export folder"), nullptr);

    // The default source draws within the identity range.
    const int32_t drawn = defaultIdentitySource()();
    // Both bounds are inclusive: 0 and kMaxMarkbookIdentity are valid draws.
    EXPECT_GE(drawn, 0);
    EXPECT_LE(drawn, kMaxMarkbookIdentity);
}

TEST_F(PreferenceItems, SavedAppearanceDefaultsAreHeldToTheirRanges) {
    auto appearance = make(kPrefAppearance);
    const struct {
        int32_t studentWidth, taskWidth, nameHeight, fontSize;
    } saves[] = {{0, 500, -3, 0}, {-7, 100, 40, 4000}};
    for (const auto& v : saves) {
        appearance->setInt(kPrefIntA, v.studentWidth);
        appearance->setInt(kPrefIntB, v.taskWidth);
        appearance->setInt(kPrefIntC, v.nameHeight);
        appearance->setInt(kPrefIntD, v.fontSize);
        saved.storeItem(*appearance);
        auto fresh = make(kPrefAppearance, &saved);
        // Widths are held to 1..kAppearanceMaxColumnChars, the name height to
        // 1..kAppearanceMaxNameHeight and the font size to
        // kAppearanceMinFontSize..kAppearanceMaxFontSize, bounds included.
        for (int field : {kPrefIntA, kPrefIntB})
            EXPECT_GE(fresh->getInt(field), 1);
        for (int field : {kPrefIntA, kPrefIntB})
            EXPECT_LE(fresh->getInt(field), kAppearanceMaxColumnChars);
        EXPECT_GE(fresh->getInt(kPrefIntC), 1);
        EXPECT_LE(fresh->getInt(kPrefIntC), kAppearanceMaxNameHeight);
        EXPECT_GE(fresh->getInt(kPrefIntD), kAppearanceMinFontSize);
        EXPECT_LE(fresh->getInt(kPrefIntD), kAppearanceMaxFontSize);
    }
    // Values in range are kept as saved.
    appearance->setInt(kPrefIntB, 12);
    appearance->setInt(kPrefIntD, 14);
    saved.storeItem(*appearance);
    // Each make reloads from the saved list, so both reads see the one stored item.
    EXPECT_EQ(make(kPrefAppearance, &saved)->getInt(kPrefIntB), 12);
    EXPECT_EQ(make(kPrefAppearance, &saved)->getInt(kPrefIntD), 14);
}

TEST_F(PreferenceItems, ReadRepairs) {
    auto appearance = make(kPrefAppearance);
    appearance->setInt(kPrefIntC, 0);
    // A name height of 0 read back is repaired to 2, the built-in default checked in
    // DefaultsOfEveryItem, while 5 is left alone; "/d" is the document folder the repair may use.
    repairReadPreference(*appearance, "/d");
    EXPECT_EQ(appearance->getInt(kPrefIntC), 2);
    appearance->setInt(kPrefIntC, 5);
    repairReadPreference(*appearance, "/d");
    EXPECT_EQ(appearance->getInt(kPrefIntC), 5);

    auto folders = make(kPrefFolders);
    // A bare C or A drive root in the fourth folder is replaced by the document folder. Other
    // roots, a subfolder of C and a slash path pass through unchanged.
    for (const char* root : {"C:\\", "A:\\"}) {
        folders->set(kPrefStrD, std::string(root));
        repairReadPreference(*folders, "/d");
        EXPECT_EQ(folders->getValue(kPrefStrD), "/d");
    }
    for (const char* kept : {"D:\\", "C:\\x", "/r/"}) {
        folders->set(kPrefStrD, std::string(kept));
        repairReadPreference(*folders, "/d");
        EXPECT_EQ(folders->getValue(kPrefStrD), kept);
    }
}

}  // namespace
}  // namespace qo
