#pragma once

// Keyed lists of items. An owning list destroys its items on clear and on destruction; a
// non-owning list (a view, a clone) only points at items another list owns. Items taken out
// (pop, popFirst, removeAt, remove) are not destroyed: from an owning list the caller becomes
// their owner (see take).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/last_error.h"
#include "model/item.h"
#include "model/item_descriptor.h"

namespace qo {

class JItemList : public JLastErrorObject {
public:
    JItemList(int listSize, const JItemDescriptor& descriptor, bool ownsItems = true);
    ~JItemList() override;
    JItemList(const JItemList&) = delete;
    JItemList& operator=(const JItemList&) = delete;

    const JItemDescriptor& descriptor() const { return *m_descriptor; }

    void push(JItem* item);
    void push(std::unique_ptr<JItem> item) { push(item.release()); }
    JItem* pop();
    JItem* popFirst();
    JItem* removeAt(int index);
    bool remove(JItem* item);
    // Takes an item out of an owning list and hands its ownership to the caller.
    std::unique_ptr<JItem> take(JItem* item);
    // Moves a listed item to the position given (the end when it lies beyond).
    void moveTo(JItem* item, int index);

    JItem* at(int index) const;
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    bool isFull() const { return count() >= m_capacity; }
    int capacity() const { return m_capacity; }
    bool contains(const JItem* item) const;
    int indexOf(const JItem* item) const;  // raises when absent
    int find(const JItem* item) const;     // -1 when absent

    JItem* keyItem(int32_t key) const;  // raises when absent
    JItem* findKey(int32_t key) const;
    JItem* findName(std::string_view text) const;
    JItem* findNameLoose(std::string_view text) const;
    JItem* findInt(int field, int32_t value) const;
    int findNext(int start, int field, std::string_view text) const;
    int32_t newKey() const;
    // To be called after the key of a listed item was changed in place.
    void keysChanged() { m_keyIndexValid = false; }

    void clear();
    void setCount(int n);  // shortens without destroying (empties a non-owning list)
    bool ownsItems() const { return m_owns; }
    void setOwnsItems(bool owns) { m_owns = owns; }

    void sort(int field);
    void sortByValue(int field);
    void sortDescending(int field);

    std::unique_ptr<JItemList> clone() const;
    std::unique_ptr<JItemList> emptyClone() const;
    void restoreFrom(const JItemList& clone);

    std::vector<std::string> names() const;
    std::string joinedNames() const;

    using const_iterator = std::vector<JItem*>::const_iterator;
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    void ensureKeyIndex() const;
    void forgetKey(const JItem* item) const;
    void grow();
    template <typename Less>
    void insertionSort(Less less);
    void checkSortable(int field, int messageNumber) const;

    const JItemDescriptor* m_descriptor;
    int m_listSize;
    int m_capacity;
    bool m_owns;
    std::vector<JItem*> m_items;
    mutable std::vector<JItem*> m_keyIndex;  // capacity + 1 entries, addressed by key
    mutable bool m_keyIndexValid = false;
    // Every key below it has an entry in the index, so newKey starts its search there.
    mutable int32_t m_freeKeyFloor = 1;
};

// A light, non-owning list of items for temporary sets.
class JLiteItemList {
public:
    void push(JItem* item) { m_items.push_back(item); }
    bool pushIfAbsent(JItem* item);
    JItem* at(int index) const;
    int count() const { return static_cast<int>(m_items.size()); }
    bool contains(const JItem* item) const;
    void clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<JItem*> m_items;
};

}  // namespace qo
