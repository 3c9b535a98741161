// The preferences dialog without a window: the tree, what each edit item refuses, the Methods
// flags that exclude each other, and what OK and Cancel leave in the markbook and the user's
// defaults.
#include <gtest/gtest.h>

#include <string>

#include "calc/calc_fixture.h"
#include "dialogs/preferences_dialog.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/preference_list.h"

namespace qo::calctest {
namespace {

// Fixture with one task whose reservedD is 140. The dialog works on the store and on a
// user-defaults list that OK writes to.
class Preferences : public CalcTest {
protected:
    Preferences() {
        t1 = addTask("T1");
        t1->setInt(kTaskReservedD, 140);
        dialog =
            std::make_unique<TdialQOTPreferences>(*store, &defaults, std::vector<JItem*>{}, status);
    }
    // Shows the item's node; answers its editor.
    JGridEditItem& show(int key) {
        // Fails the test if the node cannot be selected, for example while the current editor
        // holds a refused value.
        EXPECT_TRUE(dialog->select(dialog->nodeOf(key)));
        return *dialog->editor();
    }
    // The row of an item's field in its grid.
    int rowOf(int key, int field) {
        // Scans the item's non-flag columns for the one holding the field. That column index is
        // the field's row in the grid, or -1 if there is none.
        const JItem& item = *store->preferences().findKey(key);
        for (int c = 0; c < item.columnCount(); ++c)
            if (!item.isFlagColumn(c) && item.descriptor().columnField(c) == field) return c;
        return -1;
    }
    std::string last() const {
        return status.entries().empty() ? std::string() : status.entries().back().text;
    }

    JPreferenceList defaults;
    RecordingStatus status;
    JMkTaskItem* t1;
    std::unique_ptr<TdialQOTPreferences> dialog;
};

TEST_F(Preferences, TreeHoldsTheItemsInOrder) {
    std::vector<std::string> captions;
    for (const auto& n : dialog->nodes()) captions.push_back(n.caption);
    EXPECT_EQ(captions,
              (std::vector<std::string>{
                  "Calculation defaults", "Methods", "Range", "Standardise", "Grades",
                  "Default grades", "Grade cutoffs", "Grade percents", "Outcome descriptors",
                  "Default descriptors", "Descriptor cutoffs", "Options", "Appearance", "Advanced",
                  "Class roll", "Course and Year", "Folders", "Printers"}));
    // The dialog opens on node 1, Methods.
    EXPECT_EQ(dialog->current(), 1);
    JGridEditItem& grades = show(kPrefGrades);
    EXPECT_EQ(grades.cell(0, 1), "Grade");
    EXPECT_EQ(grades.cell(2, 0), "Grade 2");
    // Row 0 holds the headings and each later row is a numbered grade, at least 30 of them.
    EXPECT_GE(grades.rowCount(), 30);
}

TEST_F(Preferences, EachEditItemRefusesWithItsMessage) {
    const struct {
        int key;
        std::vector<std::pair<int, std::string>> cells;  // row, column-1 text
        int message;                                     // 0: accepted
        int errorRow;
    } cases[] = {
        {kPrefStandardise, {{2, "0"}}, 18457, 2},
        {kPrefStandardise, {{2, "abc"}}, 18457, 2},
        {kPrefStandardise, {{1, "50"}, {2, "8"}}, 0, -1},
        {kPrefRange, {{1, "90"}, {2, "90"}}, 18459, 2},
        {kPrefRange, {{1, "-5"}}, 18458, 1},
        {kPrefGradePercents, {{1, "10"}, {2, "20"}, {3, "40"}, {4, "20"}, {5, "10"}}, 0, -1},
        {kPrefGradePercents, {{1, "15"}, {2, "20"}, {3, "40"}, {4, "20"}, {5, "10"}}, 18460, 5},
        {kPrefGradePercents, {{1, "x"}}, 18423, 1},
        {kPrefGradeCutoffs, {{1, "80"}, {2, "80"}}, 18461, 2},
        {kPrefDescriptorCutoffs, {{1, "-1"}}, 18426, 1},
    };
    for (const auto& c : cases) {
        status.clearEntries();
        JGridEditItem& e = show(c.key);
        for (const auto& [row, text] : c.cells) e.setCell(row, 1, text);
        EXPECT_EQ(e.validate(), c.message == 0) << c.key;
        EXPECT_EQ(last(), c.message == 0 ? std::string() : message(c.message)) << c.key;
        EXPECT_EQ(e.errorRow(), c.errorRow) << c.key;
        // Cancel drops the edits and moving to Methods leaves the node, so each case starts from
        // stored values.
        dialog->cancel();
        show(kPrefMethods);
    }
}

TEST_F(Preferences, TextInAWholeNumberFieldKeepsItsNodeAndStopsOk) {
    JGridEditItem& advanced = show(kPrefAdvanced);
    const int row = rowOf(kPrefAdvanced, kPrefIntA);
    advanced.setCell(row, 1, "soon");
    // A refused value keeps its node: the move is refused and the current node stays.
    EXPECT_FALSE(dialog->select(dialog->nodeOf(kPrefRange)));
    EXPECT_EQ(dialog->current(), dialog->nodeOf(kPrefAdvanced));
    EXPECT_EQ(last(), "Each value must be a number");
    // OK is refused too, and reports the bad row.
    EXPECT_FALSE(dialog->ok());
    EXPECT_EQ(dialog->editor()->errorRow(), row);
    advanced.setCell(row, 1, "45");
    EXPECT_TRUE(dialog->ok());
    EXPECT_EQ(store->preferenceInt(kPrefAdvanced, kPrefIntA), 45);
}

TEST_F(Preferences, LinearWeightingAndWeightedDeviationExcludeEachOther) {
    JGridEditItem& methods = show(kPrefMethods);
    methods.setCell(3, 1, "Yes");
    EXPECT_EQ(methods.cell(3, 1), "Yes");
    // The entry is shown normalised to "Yes". Turning one of these rows on turns the other off.
    methods.setCell(2, 1, "yes");
    EXPECT_EQ(methods.cell(2, 1), "Yes");
    EXPECT_EQ(methods.cell(3, 1), "No");
    // Set at once, and taken back by Cancel.
    EXPECT_TRUE(store->methodFlag(kMethodLinearWeighting));
    dialog->cancel();
    EXPECT_FALSE(store->methodFlag(kMethodLinearWeighting));
}

TEST_F(Preferences, PercentsFollowTheGradeNamesAsEdited) {
    JGridEditItem& grades = show(kPrefGrades);
    // Blanking the fifth grade leaves four, so the percents grid has the heading row and four
    // grade rows.
    grades.setCell(5, 1, "");
    JGridEditItem& percents = show(kPrefGradePercents);
    EXPECT_EQ(percents.rowCount(), 5);  // headings and four grades
    for (int r = 1; r <= 4; ++r) percents.setCell(r, 1, "25");
    ASSERT_TRUE(dialog->ok()) << last();
    const std::string stored = store->preferenceText(kPrefGradePercents, kPrefStrA);
    EXPECT_EQ(stored.substr(0, 13), "25|25|25|25||");
    // Everything after the four percents is separators only.
    EXPECT_EQ(stored.find_first_not_of('|', 13), std::string::npos);
}

TEST_F(Preferences, OkStoresTheUsersDefaultsAndAppliesANewColumnWidth) {
    const int width = rowOf(kPrefAppearance, kPrefIntB);
    const int backup = rowOf(kPrefFolders, kPrefStrA);
    const struct {
        std::string width;
        int32_t reservedD;
    } cases[] = {{"0", 140}, {"10", 0}};
    for (const auto& c : cases) {
        show(kPrefAppearance).setCell(width, 1, c.width);
        show(kPrefFolders).setCell(backup, 1, "/home/t/backups/");
        ASSERT_TRUE(dialog->ok()) << last();
        EXPECT_EQ(t1->getInt(kTaskReservedD), c.reservedD) << c.width;
    }
    // The trailing slash is dropped when the folder is stored.
    EXPECT_EQ(store->preferenceText(kPrefFolders, kPrefStrA), "/home/t/backups");
    const JItem& appearance = *store->preferences().findKey(kPrefAppearance);
    // OK also records the width in the user's defaults.
    const PreferenceEntry* saved = defaults.lookup(appearance, kPrefIntB);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->value, "10");
    // A range the checks refuse keeps the dialog open on its node with the failing row.
    show(kPrefRange).setCell(2, 1, "1");
    show(kPrefMethods);
    EXPECT_FALSE(dialog->ok());
    EXPECT_EQ(dialog->current(), dialog->nodeOf(kPrefRange));
    EXPECT_EQ(dialog->editor()->errorRow(), 2);
}

}  // namespace
}  // namespace qo::calctest
