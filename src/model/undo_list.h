#pragma once

// Undo keeps whole copies of items as they were before a change, grouped by user command:
// taking back a group restores its copies in reverse order. The same object keeps a short log
// of recent actions for diagnosis.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/collections.h"

namespace qo {

class JItem;
class JNotifyView;

// The action of a record, kept in bits 15-19 of the copy's item flag word, and the group mark.
inline constexpr int32_t kUndoActionMask = 0xF8000;
inline constexpr int32_t kUndoNew = 0x80000;
inline constexpr int32_t kUndoDeleted = 0x40000;
inline constexpr int32_t kUndoEdited = 0x20000;
inline constexpr int32_t kUndoGroupStart = 0x100000;

// The recent action lines: the oldest go once 80 are held.
class JActionList : public JStringList {
public:
    static constexpr int kCapacity = 80;

    JActionList() : JStringList(kCapacity) {}
    // Hides the plain add so that every line passes the cap.
    void add(std::string line);
};

// One undo record: a copy of the item taken when it was recorded. A student edit also remembers
// which class and task were current, so undo can put the user back where the change was made.
struct UndoRecord {
    std::unique_ptr<JItem> item;
    bool hasContext = false;
    int32_t classKey = -1;      // -1: "All students" was viewed
    int32_t classCreateID = 0;  // guards against a key that has since been reused
    int32_t taskKey = -1;       // -1: no current task
    int32_t taskCreateID = 0;
    int32_t position = -1;  // a deleted item's place in its list, where undo puts it back
    // A task whose calculation is edited also keeps its column: the results that a new
    // definition writes over, by student CreateID (students without a result are not listed).
    bool hasColumn = false;
    std::vector<std::pair<int32_t, std::string>> column;

    int32_t action() const;
    bool startsGroup() const;
};

class JUndoList {
public:
    explicit JUndoList(JNotifyView& hub);
    ~JUndoList();
    JUndoList(const JUndoList&) = delete;
    JUndoList& operator=(const JUndoList&) = delete;

    // Every user command brackets its recordings; records made with no group open join the
    // most recent group.
    void beginGroup();
    void endGroup() { m_groupOpen = false; }
    bool isGroupOpen() const { return m_groupOpen; }

    // Each answers the record made, or null while recording is off.
    UndoRecord* recordNew(const JItem& item);
    UndoRecord* recordDelete(const JItem& item);
    UndoRecord* recordEdit(const JItem& item);

    bool canUndo() const { return !m_records.empty(); }
    // "Undo edited $", "Undo deleted $" or "Undo new $" after the first record of the last
    // group; empty when there is nothing to undo.
    std::string undoCaption() const;

    std::unique_ptr<UndoRecord> popRecord();
    void clearRecords();

    void setRecording(bool on) { m_recording = on; }
    bool isRecording() const { return m_recording; }

    int recordCount() const { return static_cast<int>(m_records.size()); }
    const UndoRecord& recordAt(int index) const {
        return *m_records.at(static_cast<std::size_t>(index));
    }

    JActionList& actionLog() { return m_actionLog; }
    const JActionList& actionLog() const { return m_actionLog; }

private:
    UndoRecord* record(const JItem& item, int32_t action);
    void postChange();

    JNotifyView& m_hub;
    std::vector<std::unique_ptr<UndoRecord>> m_records;
    JActionList m_actionLog;
    bool m_recording = true;
    bool m_groupOpen = false;
    int m_count = 0;  // records made since the group began
};

// One undo group for the life of the object: closed however the scope is left, so a throw
// between the recordings never leaves a group open.
class UndoGroup {
public:
    explicit UndoGroup(JUndoList& undo) : m_undo(undo) { m_undo.beginGroup(); }
    ~UndoGroup() { m_undo.endGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    JUndoList& m_undo;
};

}  // namespace qo
