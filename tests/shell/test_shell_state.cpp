#include <gtest/gtest.h>

#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "shell/edit_settlement.h"
#include "shell/progress_meter.h"

namespace qo {
namespace {

TEST(ProgressMeter, Percentages) {
    ProgressMeter p;
    p.start(8);
    for (int i = 0; i < 3; ++i) p.step();
    EXPECT_EQ(p.percentage(), 37);  // 300 / 8 in whole numbers
    // The maximum becomes 10, so the fourth step gives 4 x 100 / 10 = 40.
    p.raiseMaximum(2);
    p.step();
    EXPECT_EQ(p.percentage(), 40);
    p.position(10);
    EXPECT_EQ(p.percentage(), 100);
    p.position(25);
    EXPECT_EQ(p.percentage(), 100);
    p.position(-4);
    EXPECT_EQ(p.percentage(), 0);

    // The next step gives 1 x 100 / 32 = 3 in whole numbers.
    p.start(0);  // an unknown amount of work counts in 32 steps
    p.step();
    EXPECT_EQ(p.maximum(), 32);
    EXPECT_EQ(p.percentage(), 3);
    p.start(-5);
    p.position(1);
    EXPECT_EQ(p.maximum(), 1);
    EXPECT_EQ(p.percentage(), 100);

    // 1999999999 x 100 needs more than 32 bits, so 99 shows the product is not truncated.
    p.start(2000000000);  // count x 100 beyond 32 bits
    p.position(1999999999);
    EXPECT_EQ(p.percentage(), 99);
}

// Counts each grid call so a test can see which page's editing was ended.
class RecordingGrids : public GridEditing {
public:
    int marks = 0;
    int outcomes = 0;
    void leaveMarksEditing() override { ++marks; }
    void leaveOutcomesEditing() override { ++outcomes; }
};

TEST(EditSettlement, OnlyAfterAModeWasSwitched) {
    JNotifyView hub;
    // Every bit on the store channel is enabled so that pendingBits can report what settlement
    // posted.
    hub.enable(kChannelStore, 0xFFFFFFFF);
    JQotBuffer store(hub);
    RecordingGrids grids;
    NameEditing modes;
    EXPECT_FALSE(settleEdits(modes, ShellPage::Marks, grids, store));
    EXPECT_EQ(hub.pendingBits(kChannelStore), 0u);

    modes.toggle(NameEditMode::Task);
    EXPECT_TRUE(modes.isOn(NameEditMode::Task));
    EXPECT_TRUE(settleEdits(modes, ShellPage::Marks, grids, store));
    EXPECT_EQ(grids.marks, 1);
    EXPECT_EQ(grids.outcomes, 0);
    // Only these five bits are required, and any others posted are ignored.
    EXPECT_EQ(
        hub.pendingBits(kChannelStore) & (kStoreRefreshView | kStoreStatusLine | kStoreRedrawMarks |
                                          kStoreRebuildTabs | kStoreNamesSettled),
        kStoreRefreshView | kStoreStatusLine | kStoreRedrawMarks | kStoreRebuildTabs |
            kStoreNamesSettled);
    // The switch was consumed by the previous settlement.
    EXPECT_FALSE(settleEdits(modes, ShellPage::Marks, grids, store));  // settled once

    hub.clearAll();
    hub.enable(kChannelStore, 0xFFFFFFFF);
    modes.toggle(NameEditMode::Outcome);
    EXPECT_TRUE(settleEdits(modes, ShellPage::Outcomes, grids, store));
    EXPECT_EQ(grids.outcomes, 1);
    EXPECT_EQ(hub.pendingBits(kChannelStore) & kStoreRedrawMarks, 0u);
    // The Outcomes page redraws outcomes, not marks.
    EXPECT_NE(hub.pendingBits(kChannelStore) & kStoreRedrawOutcomes, 0u);
}

TEST(EditSettlement, TheEditDelayEndsTheModes) {
    NameEditing modes;
    EXPECT_FALSE(modes.expire(120000, 60));  // nothing on
    modes.toggle(NameEditMode::Student);
    // The flag is cleared here so that the later check shows expire itself sets it.
    modes.clearSwitched();
    EXPECT_FALSE(modes.expire(59999, 60));
    // A delay of zero never ends the modes.
    EXPECT_FALSE(modes.expire(999999, 0));
    // 60 x 1000 = 60000 is the first value that ends them, while 59999 does not.
    EXPECT_TRUE(modes.expire(60000, 60));
    EXPECT_FALSE(modes.anyOn());
    EXPECT_TRUE(modes.switched());
}

}  // namespace
}  // namespace qo
