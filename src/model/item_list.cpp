/*
 * Holds item pointers in list order, optionally owning and deleting them, with a key index built
 * on demand. The index is a vector with one slot per key 0..capacity pointing to the item holding
 * that key. It counts as valid only while every listed key is in range and distinct. push and
 * forgetKey keep it current. grow, clear, setCount, clashing pushes and stale hits mark it
 * invalid, and the next findKey or newKey tries to rebuild it. Lookups fall back to scanning the
 * list in order. Sorting is a stable insertion sort over the pointers. JLiteItemList adds
 * duplicate-free pushing and its own bounds check on the same item vector.
 */
#include "model/item_list.h"

#include <algorithm>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"

namespace qo {

namespace {

// Sizes above this are rejected by the constructor.
constexpr int kMaxListSize = 536870908;

}  // namespace

JItemList::JItemList(int listSize, const JItemDescriptor& descriptor, bool ownsItems)
    : m_descriptor(&descriptor), m_owns(ownsItems) {
    if (listSize > kMaxListSize)
        throw JItemListException(kMsgCreate, {listSize}, {descriptor.name()});
    // A non-positive size becomes 1. The capacity starts at the size and grows by min(128, size):
    // size 50 gives 50, 100, 150; size 1000 gives 1000, 1128.
    m_listSize = std::max(1, listSize);
    m_capacity = m_listSize;
    m_items.reserve(static_cast<std::size_t>(m_capacity));
}

// Items are deleted only when the list owns them.
JItemList::~JItemList() {
    if (m_owns)
        for (JItem* item : m_items) delete item;
}

void JItemList::grow() {
    // The capacity steps by at most 128, as the key index shows; the storage behind it is left
    // to grow geometrically, or filling a list from a long section would copy it once a step.
    m_capacity += std::min(128, m_listSize);
    // The index has only old-capacity + 1 slots, so keys up to the new capacity could not be
    // stored; it is rebuilt on the next lookup.
    m_keyIndexValid = false;
}

void JItemList::push(JItem* item) {
    if (isFull()) grow();
    m_items.push_back(item);
    // After a grow the index is already invalid, so nothing more is recorded.
    if (!m_keyIndexValid) return;
    const int32_t key = item->key();
    // A key out of range or already taken cannot be recorded in a slot, so the whole index is
    // dropped rather than made wrong.
    if (key < 0 || key > m_capacity || m_keyIndex[static_cast<std::size_t>(key)] != nullptr)
        m_keyIndexValid = false;
    else
        m_keyIndex[static_cast<std::size_t>(key)] = item;
}

// The slot is cleared only when it points to this very item, so a stale or shared key does not
// erase another item's entry.
void JItemList::forgetKey(const JItem* item) const {
    if (!m_keyIndexValid) return;
    const int32_t key = item->key();
    if (key >= 0 && key <= m_capacity && m_keyIndex[static_cast<std::size_t>(key)] == item) {
        m_keyIndex[static_cast<std::size_t>(key)] = nullptr;
        // Lets newKey hand out a freed key again. Key 0 lowers the floor only to 1, because newKey
        // never returns 0.
        m_freeKeyFloor = std::min(m_freeKeyFloor, std::max(key, 1));
    }
}

JItem* JItemList::pop() {
    // Popping an empty list throws.
    if (m_items.empty()) throw JItemListException(kMsgPop, {0}, {m_descriptor->name()});
    JItem* item = m_items.back();
    m_items.pop_back();
    forgetKey(item);
    return item;
}

JItem* JItemList::popFirst() {
    if (m_items.empty()) throw JItemListException(kMsgPopFirst, {0}, {m_descriptor->name()});
    return removeAt(0);
}

JItem* JItemList::removeAt(int index) {
    // at checks the range first, so a bad index throws before anything is erased.
    JItem* item = at(index);
    m_items.erase(m_items.begin() + index);
    forgetKey(item);
    return item;
}

bool JItemList::remove(JItem* item) {
    int i = find(item);
    if (i < 0) return false;
    removeAt(i);
    return true;
}

// An item not in the list is ignored. The target is clamped after removal: with five items, moving
// the second to 9 puts it last, at index 4. Keys are unchanged, so the index stays valid.
void JItemList::moveTo(JItem* item, int index) {
    const int from = find(item);
    if (from < 0) return;
    m_items.erase(m_items.begin() + from);
    const int to = std::clamp(index, 0, count());
    m_items.insert(m_items.begin() + to, item);
}

std::unique_ptr<JItem> JItemList::take(JItem* item) {
    // Only an owning list can hand an item over. indexOf throws if the item is absent, and the
    // caller then owns it.
    if (!m_owns) throw JItemListException(kMsgIndexOf, {}, {m_descriptor->name(), item->name()});
    removeAt(indexOf(item));
    return std::unique_ptr<JItem>(item);
}

JItem* JItemList::at(int index) const {
    if (index < 0 || index >= count())
        throw JItemListException(kMsgAt, {index}, {m_descriptor->name()});
    return m_items[static_cast<std::size_t>(index)];
}

bool JItemList::contains(const JItem* item) const {
    return find(item) >= 0;
}

// Items are matched by pointer identity in a linear scan.
int JItemList::find(const JItem* item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

int JItemList::indexOf(const JItem* item) const {
    int i = find(item);
    if (i < 0)
        throw JItemListException(kMsgIndexOf, {},
                                 {m_descriptor->name(), item ? item->name() : std::string()});
    return i;
}

void JItemList::ensureKeyIndex() const {
    // With kDescriptorNoKeyIndex the index is never built and every key lookup scans the list.
    if (m_keyIndexValid || (m_descriptor->descriptorFlags() & kDescriptorNoKeyIndex)) return;
    // The index has capacity + 1 slots, so key equal to capacity is covered.
    m_keyIndex.assign(static_cast<std::size_t>(m_capacity) + 1, nullptr);
    m_freeKeyFloor = 1;
    for (JItem* item : m_items) {
        const int32_t key = item->key();
        // One duplicate or out-of-range key leaves the index invalid, so every later findKey and
        // newKey repeats this rebuild attempt.
        if (key < 0 || key > m_capacity || m_keyIndex[static_cast<std::size_t>(key)] != nullptr)
            return;  // left invalid: lookups scan the list in order
        m_keyIndex[static_cast<std::size_t>(key)] = item;
    }
    m_keyIndexValid = true;
}

JItem* JItemList::findKey(int32_t key) const {
    ensureKeyIndex();
    if (m_keyIndexValid && key >= 0 && key <= m_capacity) {
        JItem* item = m_keyIndex[static_cast<std::size_t>(key)];
        // An item whose key was changed while listed makes the entry stale: rebuild on demand.
        if (item == nullptr || item->key() == key) {
            if (item != nullptr || std::none_of(m_items.begin(), m_items.end(),
                                                [&](JItem* i) { return i->key() == key; }))
                return item;
        }
        // The index is stale: it is marked invalid so the next call rebuilds it, and this call
        // scans.
        m_keyIndexValid = false;
    }
    for (JItem* item : m_items)
        if (item->key() == key) return item;
    return nullptr;
}

// Same as findKey, but a missing key throws instead of answering null.
JItem* JItemList::keyItem(int32_t key) const {
    JItem* item = findKey(key);
    if (!item) throw JItemListException(kMsgKeyItem, {key}, {m_descriptor->name()});
    return item;
}

// Answers the first case-insensitive match in list order, or null.
JItem* JItemList::findName(std::string_view text) const {
    for (JItem* item : m_items)
        if (equalsIgnoreCase(item->name(), text)) return item;
    return nullptr;
}

JItem* JItemList::findNameLoose(std::string_view text) const {
    // The wanted text goes through the same keepCharsInRange filter as each name, but only once,
    // outside the loop.
    const std::string wanted = keepCharsInRange(text, 33, 254);
    for (JItem* item : m_items)
        if (equalsIgnoreCase(keepCharsInRange(item->name(), 33, 254), wanted)) return item;
    return nullptr;
}

JItem* JItemList::findInt(int field, int32_t value) const {
    for (JItem* item : m_items)
        if (m_descriptor->fieldType(field) == kFieldInt && item->getInt(field) == value)
            return item;
    return nullptr;
}

int JItemList::findNext(int start, int field, std::string_view text) const {
    // A start out of range restarts at 0. The search does not wrap past the end, and an empty text
    // matches the item at start.
    if (start < 0 || start >= count()) start = 0;
    for (int p = start; p < count(); ++p)
        if (indexOfIgnoreCase(m_items[static_cast<std::size_t>(p)]->getText(field), text) >= 0 ||
            text.empty())
            return p;
    return -1;
}

int32_t JItemList::newKey() const {
    ensureKeyIndex();
    // Keys handed out start at 1. Example: keys 1–3 used with floor 1, so the loop stops at 4 and
    // the floor becomes 4. The same call repeated before a push answers 4 again.
    if (m_keyIndexValid) {
        // A list filled in key order would otherwise rescan every used key for each new item.
        int32_t k = m_freeKeyFloor;
        while (k <= m_capacity && m_keyIndex[static_cast<std::size_t>(k)] != nullptr) ++k;
        m_freeKeyFloor = k;
        return k;
    }
    // Without an index the smallest unused key is at most count + 1.
    std::vector<bool> used(m_items.size() + 2, false);
    for (JItem* item : m_items) {
        const int32_t key = item->key();
        if (key >= 1 && static_cast<std::size_t>(key) < used.size())
            used[static_cast<std::size_t>(key)] = true;
    }
    int32_t k = 1;
    while (used[static_cast<std::size_t>(k)]) ++k;
    return k;
}

// The capacity is kept, only the items go.
void JItemList::clear() {
    if (m_owns)
        for (JItem* item : m_items) delete item;
    m_items.clear();
    m_keyIndexValid = false;
}

void JItemList::setCount(int n) {
    // Only shrinks: a count above the current one throws.
    if (n < 0 || n > count()) throw JItemListException(kMsgAt, {n}, {m_descriptor->name()});
    m_items.resize(static_cast<std::size_t>(n));
    m_keyIndexValid = false;
}

void JItemList::checkSortable(int field, int messageNumber) const {
    const uint32_t type = m_descriptor->fieldType(field);
    // Only text and integer fields can be sorted; anything else throws with the caller's message.
    if (type != kFieldText && type != kFieldInt)
        throw JItemListException(messageNumber, {field}, {m_descriptor->name()});
}

// Stable: an item moves left only past items that compare strictly greater. The comparisons
// used here are strict orders, so the place is found by bisection of the sorted prefix.
template <typename Less>
void JItemList::insertionSort(Less less) {
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        JItem* item = m_items[i];
        // upper_bound places the item after every equal one in the sorted prefix, which keeps
        // equal items in their order. Example: prefix [1,3,3,5] and item 3 give position 3, and 5
        // shifts right.
        auto pos = std::upper_bound(m_items.begin(),
                                    m_items.begin() + static_cast<std::ptrdiff_t>(i), item, less);
        std::move_backward(pos, m_items.begin() + static_cast<std::ptrdiff_t>(i),
                           m_items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        *pos = item;
    }
}

void JItemList::sort(int field) {
    // An empty list returns before the field type is checked.
    if (m_items.empty()) return;
    checkSortable(field, kMsgSort);
    if (m_descriptor->fieldType(field) == kFieldText) {
        insertionSort([field](const JItem* a, const JItem* b) {
            return compareToIgnoreCase(a->getValue(field), b->getValue(field)) < 0;
        });
    } else if (m_descriptor->fieldFlags(field) & kFieldReference) {
        insertionSort([field](const JItem* a, const JItem* b) {
            return compareToIgnoreCase(a->linkedName(field), b->linkedName(field)) < 0;
        });
    } else {
        insertionSort([field](const JItem* a, const JItem* b) {
            return a->getInt(field) < b->getInt(field);
        });
    }
}

void JItemList::sortByValue(int field) {
    if (m_items.empty()) return;
    checkSortable(field, kMsgSortByValue);
    if (m_descriptor->fieldType(field) == kFieldInt) {
        insertionSort([field](const JItem* a, const JItem* b) {
            return a->getInt(field) < b->getInt(field);
        });
        return;
    }
    // Natural order need not be transitive for odd texts: keep the plain linear insertion.
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        JItem* item = m_items[i];
        std::size_t j = i;
        // Only strictly greater items shift, so equal texts keep their order.
        while (j > 0 &&
               naturalCompare(m_items[j - 1]->getValue(field), item->getValue(field)) > 0) {
            m_items[j] = m_items[j - 1];
            --j;
        }
        m_items[j] = item;
    }
}

// Unlike sort, reference fields here order by the raw key number. Equal items keep their order.
void JItemList::sortDescending(int field) {
    if (m_items.empty()) return;
    checkSortable(field, kMsgSortDescending);
    if (m_descriptor->fieldType(field) == kFieldText) {
        insertionSort([field](const JItem* a, const JItem* b) {
            return compareToIgnoreCase(a->getValue(field), b->getValue(field)) > 0;
        });
    } else {
        insertionSort([field](const JItem* a, const JItem* b) {
            return a->getInt(field) > b->getInt(field);
        });
    }
}

// The copy shares the item pointers but never owns them, so destroying it deletes no item; the key
// index is copied as it stands.
std::unique_ptr<JItemList> JItemList::clone() const {
    auto copy = emptyClone();
    copy->m_capacity = m_capacity;
    copy->m_items = m_items;
    copy->m_keyIndex = m_keyIndex;
    copy->m_keyIndexValid = m_keyIndexValid;
    return copy;
}

std::unique_ptr<JItemList> JItemList::emptyClone() const {
    // false: a clone never deletes the items it points to.
    auto copy = std::make_unique<JItemList>(m_listSize, *m_descriptor, false);
    copy->m_capacity = m_capacity;
    return copy;
}

void JItemList::restoreFrom(const JItemList& clone) {
    m_items = clone.m_items;
    // The capacity never shrinks.
    m_capacity = std::max(m_capacity, clone.m_capacity);
    m_keyIndex = clone.m_keyIndex;
    // The floor restarts at 1, so the next newKey scans from the first key.
    m_freeKeyFloor = 1;
    // The copied index has clone-capacity + 1 slots and fits only if that matches the kept
    // capacity. Example: ours 200 and the clone's 100 leave it invalid, to be rebuilt.
    m_keyIndexValid = clone.m_keyIndexValid && clone.m_capacity == m_capacity;
}

std::vector<std::string> JItemList::names() const {
    std::vector<std::string> r;
    r.reserve(m_items.size());
    for (const JItem* item : m_items) r.push_back(item->name());
    return r;
}

// Names are joined by bare commas; an empty list gives an empty string.
std::string JItemList::joinedNames() const {
    std::string r;
    for (const JItem* item : m_items) {
        if (!r.empty()) r += ',';
        r += item->name();
    }
    return r;
}

bool JLiteItemList::pushIfAbsent(JItem* item) {
    // Checked by a linear pointer scan; the key index is not used.
    if (contains(item)) return false;
    m_items.push_back(item);
    return true;
}

JItem* JLiteItemList::at(int index) const {
    if (index < 0 || index >= count())
        throw JArrayIndexOutofBoundsException(LiteralText{
            "JLiteItemList.at reports Array index Out of Bounds " + std::to_string(index)});
    return m_items[static_cast<std::size_t>(index)];
}

bool JLiteItemList::contains(const JItem* item) const {
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

}  // namespace qo
