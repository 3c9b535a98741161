/*
 * Keeps undo records as whole copies of items, with each copy's action and group mark held in its
 * flag word. beginGroup resets the count of records made, so the next record gets the group mark,
 * posts the undo-changed notice and logs a "begin" line. Later records in the group log only a
 * plain line. popRecord and clearRecords also post the notice, and undoCaption finds the last
 * group by its mark.
 */
#include "model/undo_list.h"

#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/markbook_items.h"

namespace qo {

namespace {

// The new, deleted and edited messages are numbered one after another, so this offset turns a base
// message into the right one; any other action counts as new.
int actionOffset(int32_t action) {
    if (action == kUndoDeleted) return 1;
    if (action == kUndoEdited) return 2;
    return 0;
}

}  // namespace

void JActionList::add(std::string line) {
    while (count() >= kCapacity) removeAt(0);
    JStringList::add(std::move(line));
}

int32_t UndoRecord::action() const {
    return item->flags() & kUndoActionMask;
}

bool UndoRecord::startsGroup() const {
    return item->hasFlags(kUndoGroupStart);
}

JUndoList::JUndoList(JNotifyView& hub) : m_hub(hub) {
    m_records.reserve(255);
}

JUndoList::~JUndoList() = default;

void JUndoList::beginGroup() {
    // With the count at zero, record marks the next copy as the start of a group.
    m_count = 0;
    m_groupOpen = true;
}

UndoRecord* JUndoList::recordNew(const JItem& item) {
    return record(item, kUndoNew);
}
UndoRecord* JUndoList::recordDelete(const JItem& item) {
    return record(item, kUndoDeleted);
}
UndoRecord* JUndoList::recordEdit(const JItem& item) {
    return record(item, kUndoEdited);
}

UndoRecord* JUndoList::record(const JItem& item, int32_t action) {
    if (!m_recording) return nullptr;
    auto entry = std::make_unique<UndoRecord>();
    entry->item = createMarkbookItem(item.descriptor());
    entry->item->copyFrom(item);
    // Clears the action and group bits copied from the live item, so only this record's own action
    // is set.
    entry->item->clearFlags(kUndoActionMask | kUndoGroupStart);
    entry->item->setFlags(action);
    // A record never shares the live task's calculation engine; the live one is rebuilt at the
    // next recalculation anyway.
    if (auto* task = dynamic_cast<JMkTaskItem*>(entry->item.get())) task->setCalcEngine(nullptr);

    std::string line;
    if (m_count == 0) {
        entry->item->setFlags(kUndoGroupStart);
        line = formatMessage(kMsgBeginNew + actionOffset(action), {}, {item.name()});
    } else {
        line = formatMessage(kMsgNew + actionOffset(action), {}, {item.name()});
    }
    UndoRecord* made = entry.get();
    m_records.push_back(std::move(entry));
    // Only the first record of a group posts the notice; later ones leave the caption unchanged.
    if (m_count == 0) postChange();
    ++m_count;
    m_actionLog.add(std::move(line));
    return made;
}

std::string JUndoList::undoCaption() const {
    if (m_records.empty()) return {};
    const UndoRecord* first = m_records.front().get();
    // Searches from the newest record back for a group mark; when none is found, the oldest record
    // names the caption.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if ((*it)->startsGroup()) {
            first = it->get();
            break;
        }
    }
    int number = kMsgUndoNew;
    if (first->action() == kUndoEdited) number = kMsgUndoEdited;
    if (first->action() == kUndoDeleted) number = kMsgUndoDeleted;
    return formatMessage(number, {}, {first->item->name()});
}

std::unique_ptr<UndoRecord> JUndoList::popRecord() {
    if (m_records.empty()) return nullptr;
    auto last = std::move(m_records.back());
    m_records.pop_back();
    postChange();
    return last;
}

void JUndoList::clearRecords() {
    m_records.clear();
    m_count = 0;
    postChange();
}

void JUndoList::postChange() {
    m_hub.post(kChannelWindow, kNotifyUndoChanged);
}

}  // namespace qo
