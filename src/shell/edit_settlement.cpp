/*
 * Keeps one flag per name-editing mode plus a switched flag that toggle, switchAllOff and expire
 * set. settleEdits reads that flag and clears it, so however many callers run a settlement after
 * one batch of switches, only the first does the work.
 */
#include "shell/edit_settlement.h"

#include "foundation/notify_view.h"
#include "model/qot_buffer.h"

namespace qo {

bool NameEditing::anyOn() const {
    for (bool on : m_on) {
        if (on) {
            return true;
        }
    }
    return false;
}

void NameEditing::toggle(NameEditMode mode) {
    // The enum's values 0 to 3 index the four flags directly.
    bool& on = m_on[static_cast<int>(mode)];
    on = !on;
    m_switched = true;
}

void NameEditing::switchAllOff() {
    // Checked before clearing, so switching off when every mode is already off causes no needless
    // settlement.
    if (anyOn()) {
        m_switched = true;
    }
    for (bool& on : m_on) {
        on = false;
    }
}

bool NameEditing::expire(int64_t idleMilliseconds, int32_t delaySeconds) {
    // The delay is multiplied in 64 bits. For example, a delay of 5 seconds needs 5000 ms idle:
    // 4999 answers false, while 5000 switches every mode off.
    if (!anyOn() || delaySeconds <= 0 ||
        idleMilliseconds < static_cast<int64_t>(delaySeconds) * 1000) {
        return false;
    }
    switchAllOff();
    return true;
}

bool settleEdits(NameEditing& modes, ShellPage page, GridEditing& grids, JQotBuffer& store) {
    if (!modes.switched()) {
        return false;
    }
    JNotifyView& hub = store.hub();
    if (page == ShellPage::Marks) {
        grids.leaveMarksEditing();
        hub.post(kChannelStore, kStoreRefreshView | kStoreStatusLine | kStoreRedrawMarks |
                                    kStoreRebuildTabs | kStoreNamesSettled);
    } else if (page == ShellPage::Outcomes) {
        grids.leaveOutcomesEditing();
        hub.post(kChannelStore, kStoreRedrawOutcomes);
    }
    // Names are checked on every settlement, even on the Preview or Help page, where no grid
    // leaves its editing state.
    store.checkTaskNames();
    store.checkOutcomeNames();
    modes.clearSwitched();
    return true;
}

}  // namespace qo
