/*
 * Checks how an outcome percentage becomes a level name. OutcomeLevelCache parses the
 * bar-separated names and cut-offs, keeps both until either text changes, and picks a name.
 * outcomePercentage averages a student's results over the tasks an outcome links to. cutoffsFor
 * lets an outcome's own cut-off text override the markbook-wide one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/markbook_items.h"
#include "model/outcome_levels.h"

namespace qo {
namespace {

// Five names and five cut-offs followed by empty slots; the highest cut-off comes first, so slots
// are tried from the top down.
const std::string kNames = "Outstanding|High|Sound|Basic|Limited|||||||||||||||||||||||||";
const std::string kCutoffs = "80|70|60|50|0|||||||||||||||||||||||||";

TEST(OutcomeLevels, CutoffsChooseTheName) {
    OutcomeLevelCache cache;
    // The first cut-off the percentage reaches picks the name at the same index. 85 and 80 both
    // reach 80, giving Outstanding, and 50 first reaches 50 at index 3, giving Basic. -1 reaches
    // no cut-off, not even 0, and gives n.a.
    EXPECT_EQ(cache.levelName(85, kNames, kCutoffs), "Outstanding");
    EXPECT_EQ(cache.levelName(80, kNames, kCutoffs), "Outstanding");
    EXPECT_EQ(cache.levelName(50, kNames, kCutoffs), "Basic");
    EXPECT_EQ(cache.levelName(0, kNames, kCutoffs), "Limited");
    EXPECT_EQ(cache.levelName(-1, kNames, kCutoffs), "n.a.");

    // Past the cut-offs, or on an empty name slot: the last name before it.
    EXPECT_EQ(cache.levelName(10, kNames, "80|70|60|50|40|30"), "Limited");
    // Against 80|70|60 a 10 reaches no cut-off and the names run out after B, so B is the last
    // name available.
    EXPECT_EQ(cache.levelName(10, "A|B", "80|70|60"), "B");
    EXPECT_EQ(cache.levelName(10, "", kCutoffs), "n.a.");
    EXPECT_EQ(cache.levelName(10, "|||", kCutoffs), "n.a.");
    EXPECT_EQ(cache.levelName(90, "A|B", ""), "A");  // an empty cut-off counts as 0
}

TEST(OutcomeLevels, CacheFollowsBothTexts) {
    OutcomeLevelCache cache;
    EXPECT_EQ(cache.levelName(75, kNames, kCutoffs), "High");
    // The cache is rebuilt when either text differs from the last call. The new cut-offs put 75 at
    // index 1, and the new names X|Y|Z then turn the same slot into Y.
    EXPECT_EQ(cache.levelName(75, kNames, "90|75|0"), "High");
    EXPECT_DOUBLE_EQ(cache.cutoffs()[1], 75.0);
    EXPECT_EQ(cache.levelName(75, "X|Y|Z", "90|75|0"), "Y");
    EXPECT_EQ(cache.cutoffTexts().size(), 3u);
    cache.clear();
    EXPECT_TRUE(cache.names().empty());
    // splitBar keeps every empty field, the trailing one included, so slot positions stay aligned
    // between names and cut-offs.
    EXPECT_EQ(splitBar("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(OutcomeLevels, PercentageOverLinkedTasks) {
    auto studentDescriptor = createStudentDescriptor();
    auto taskDescriptor = createTaskDescriptor();
    auto outcomeDescriptor = createOutcomeDescriptor();
    JMkStudentItem student(*studentDescriptor);
    JMkOutcomeItem outcome(*outcomeDescriptor);
    // Task keys 1 to 4 select the result slots and link fields with the same numbers.
    JMkTaskItem t1(*taskDescriptor), t2(*taskDescriptor), t3(*taskDescriptor), t4(*taskDescriptor);
    t1.setInt(kTaskKey, 1);
    t2.setInt(kTaskKey, 2);
    t3.setInt(kTaskKey, 3);
    t4.setInt(kTaskKey, 4);
    const std::vector<JMkTaskItem*> tasks{&t1, &t2, &t3, &t4};

    EXPECT_DOUBLE_EQ(outcomePercentage(outcome, student, tasks), -1.0);  // nothing linked
    outcome.setInt(outcomeLinkField(1), kOutcomeLinkCounts);
    EXPECT_DOUBLE_EQ(outcomePercentage(outcome, student, tasks), -1.0);  // no results

    t2.set(kTaskMaximum, std::string("50"));
    for (int key : {2, 3, 4}) {
        outcome.setInt(outcomeLinkField(key), kOutcomeLinkCounts);
    }
    student.set(resultSlot(1), std::string("80"));
    student.set(resultSlot(2), std::string("e20"));  // 40 %
    student.set(resultSlot(3), std::string("Abs"));  // not counted
    student.set(resultSlot(4), std::string("90"));
    outcome.setInt(outcomeLinkField(4), 2);  // bit 1 clear: not linked
    // Task 1 gives 80 of 100, which is 80 %, and task 2 an estimate of 20 of 50, which is 40 %.
    // Task 3's Abs is skipped and task 4 is unlinked. The mean of the two percentages is 60;
    // pooling the marks would give 100 of 150, about 66.7, so each task's percentage is averaged.
    EXPECT_DOUBLE_EQ(outcomePercentage(outcome, student, tasks), 60.0);

    EXPECT_EQ(OutcomeLevelCache::cutoffsFor(outcome, kCutoffs), kCutoffs);
    outcome.set(kOutcomeCutoffs, std::string("95|0"));
    // A non-empty outcome cut-off text replaces the default passed in.
    EXPECT_EQ(OutcomeLevelCache::cutoffsFor(outcome, kCutoffs), "95|0");
}

}  // namespace
}  // namespace qo
