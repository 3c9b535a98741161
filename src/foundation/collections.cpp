/*
 * Implements the containers. JVector keeps owned elements as unique_ptr and hands removed ones
 * back to the caller. JSortedVector orders JVectorItem subclasses by their virtual compareTo,
 * using one bisection shared by insertSorted and putSorted. JKeyList, JStringList and JRealList
 * wrap a std::vector and keep a separate m_capacity counter that grows by a step derived from the
 * size hint. Bad indices raise exceptions built from catalogue message numbers carrying the index;
 * the lists also pass an operation number and the last valid index.
 */
#include "foundation/collections.h"

#include <algorithm>
#include <cmath>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Reals closer than this compare equal, so 1.00005 and 1.0 are equal, and equality is not
// transitive.
constexpr double kTolerance = 0.0001;

// Only the first "%d" in the catalogue text is replaced by the index; a text without one is thrown
// unchanged.
[[noreturn]] void throwVectorIndex(int number, int index) {
    std::string text = message(number);
    auto p = text.find("%d");
    if (p != std::string::npos) text.replace(p, 2, std::to_string(index));
    throw JArrayIndexOutofBoundsException(LiteralText{text});
}

// Example: the default hint 255 gives a step of 127, and any hint below 10 gives 4.
int growStepFor(int hint) {
    return std::max(4, hint / 2);
}

// An append that finds the array full, or an insert that finds it nearly full, first enlarges
// it by at most 128 slots.
void growForAppend(int count, int& capacity, int step) {
    // The capacity is a counter kept beside the std::vector and reserves nothing. Example: with
    // step 127, an append at count 127 and capacity 127 raises the capacity to 254.
    if (count >= capacity) capacity += std::min(128, step);
}
void growForInsert(int count, int& capacity, int step) {
    // An insert grows one slot earlier: at capacity 127 it already grows at count 126.
    if (count >= capacity - 1) capacity += std::min(128, step);
}

int compareReals(double a, double b) {
    if (std::fabs(a - b) < kTolerance) return 0;
    return a < b ? -1 : 1;
}

}  // namespace

void throwInsertIndex(int index) {
    throw JArrayIndexOutofBoundsException(kMsgInsertKey, {index});
}

// ---- JVector ----

JVector::JVector(int pageSize) {
    // A page size of zero or less still reserves one slot.
    m_elements.reserve(static_cast<std::size_t>(std::max(1, pageSize)));
}

void JVector::addElement(std::unique_ptr<JVectorElement> element) {
    m_elements.push_back(std::move(element));
}

JVectorElement* JVector::elementAt(int index) const {
    // The index is checked before any access, and the returned pointer stays owned by the vector.
    if (index < 0 || index >= size()) throwVectorIndex(kMsgVectorElementAt, index);
    return m_elements[static_cast<std::size_t>(index)].get();
}

JVectorElement* JVector::lastElement() const {
    if (m_elements.empty()) throw JNoSuchElementException(LiteralText{message(kMsgVectorLast)});
    return m_elements.back().get();
}

void JVector::insertElementAt(std::unique_ptr<JVectorElement> element, int index) {
    // Inserting at size() appends; any index outside 0 to size() raises.
    if (index < 0 || index > size()) throwVectorIndex(kMsgVectorInsert, index);
    m_elements.insert(m_elements.begin() + index, std::move(element));
}

// Matches by pointer identity, not compareTo, and returns the first match or -1.
int JVector::indexOf(const JVectorElement* element) const {
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == element) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<JVectorElement> JVector::removeElement(const JVectorElement* element) {
    int i = indexOf(element);
    // An element that is not held gives nullptr rather than raising.
    return i < 0 ? nullptr : removeElementAt(i);
}

std::unique_ptr<JVectorElement> JVector::removeElementAt(int index) {
    if (index < 0 || index >= size()) throwVectorIndex(kMsgVectorRemove, index);
    // Ownership is moved out before the erase, so the element survives the removal and reaches the
    // caller.
    auto element = std::move(m_elements[static_cast<std::size_t>(index)]);
    m_elements.erase(m_elements.begin() + index);
    return element;
}

void JVector::setElementAt(std::unique_ptr<JVectorElement> element, int index) {
    if (index < 0 || index >= size()) throwVectorIndex(kMsgVectorSet, index);
    // The assignment destroys the element previously held at index.
    m_elements[static_cast<std::size_t>(index)] = std::move(element);
}

std::vector<std::unique_ptr<JVectorElement>> JVector::removeAllElements() {
    // Leaves the vector empty and gives every element to the caller, in order.
    return std::exchange(m_elements, {});
}

std::vector<std::unique_ptr<JVectorElement>> JVector::setSize(int n) {
    std::vector<std::unique_ptr<JVectorElement>> removed;
    // A negative size counts as zero.
    if (n < 0) n = 0;
    // Elements past n are handed back last first; shrinking from 5 to 2, for example, returns
    // elements 4, 3 and 2.
    while (size() > n) {
        removed.push_back(std::move(m_elements.back()));
        m_elements.pop_back();
    }
    // Growing adds null entries, which elementAt then returns as nullptr.
    m_elements.resize(static_cast<std::size_t>(n));
    return removed;
}

// ---- sorted items ----

int JVectorItem::compareTo(const JVectorItem& other) const {
    // Orders by key alone, so items with equal keys compare 0 whatever their data.
    return key < other.key ? -1 : (key > other.key ? 1 : 0);
}

bool JVectorItem::matches(std::string_view) const {
    return false;
}

// Copies the key only; data is left at nullptr.
std::unique_ptr<JVectorItem> JVectorItem::clone() const {
    auto c = std::make_unique<JVectorItem>();
    c->key = key;
    return c;
}

int JVectorString::compareTo(const JVectorItem& other) const {
    // Against an item that is not a string, the comparison falls back to keys.
    const auto* o = dynamic_cast<const JVectorString*>(&other);
    return o ? compareToIgnoreCase(m_text, o->m_text) : JVectorItem::compareTo(other);
}

std::unique_ptr<JVectorItem> JVectorString::clone() const {
    auto c = std::make_unique<JVectorString>(m_text);
    c->key = key;
    return c;
}

int JVectorValueString::compareTo(const JVectorItem& other) const {
    // The cast is to JVectorString, so value strings also order against plain strings. Example:
    // "9" sorts before "10" by value, and "5" sorts before "abc".
    const auto* o = dynamic_cast<const JVectorString*>(&other);
    if (!o) return JVectorItem::compareTo(other);
    const bool a = isNumberText(text()), b = isNumberText(o->text());
    if (a && b) {
        try {
            return compareReals(realValue(text()), realValue(o->text()));
        } catch (const JNumberFormatException&) {
            // A number too long to convert orders as text among the numbers.
            return compareToIgnoreCase(text(), o->text());
        }
    }
    // When only one side is a number, the number sorts first.
    if (a != b) return a ? -1 : 1;
    return compareToIgnoreCase(text(), o->text());
}

int JVectorDouble::compareTo(const JVectorItem& other) const {
    const auto* o = dynamic_cast<const JVectorDouble*>(&other);
    // Doubles compare within the tolerance; against a non-double the comparison falls back to
    // keys.
    return o ? compareReals(value, o->value) : JVectorItem::compareTo(other);
}

std::unique_ptr<JVectorItem> JVectorDouble::clone() const {
    auto c = std::make_unique<JVectorDouble>(value);
    c->key = key;
    return c;
}

std::unique_ptr<JVectorItem> JVectorTextString::clone() const {
    auto c = std::make_unique<JVectorTextString>(text(), m_second);
    c->key = key;
    return c;
}

// Finds the first position whose item is not less than item, moving left on equality, so the
// result lies between 0 and size(). Example: keys 1,3,3,5 searching 3: mid 1 is equal, so high
// becomes 0; mid 0 is less, so low becomes 1; the result is {1, true}.
JSortedVector::Search JSortedVector::searchSorted(const JVectorItem& item) const {
    int low = 0, high = size() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int r = itemAt(mid)->compareTo(item);
        if (r == 0) found = true;
        if (r < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return {low, found};
}

JVectorItem* JSortedVector::insertSorted(std::unique_ptr<JVectorItem> item) {
    JVectorItem* raw = item.get();
    // Inserts before any equal items, so duplicates are kept.
    const int at = searchSorted(*item).position;
    m_elements.insert(m_elements.begin() + at, std::move(item));
    return raw;
}

JVectorItem* JSortedVector::putSorted(std::unique_ptr<JVectorItem> item) {
    JVectorItem* raw = item.get();
    const Search s = searchSorted(*item);
    // The first equal item is replaced and freed; otherwise the new item is inserted at its sorted
    // place. The returned pointer stays valid because the vector owns the item.
    if (s.found && s.position < size() && itemAt(s.position)->compareTo(*item) == 0)
        m_elements[static_cast<std::size_t>(s.position)] = std::move(item);
    else
        m_elements.insert(m_elements.begin() + s.position, std::move(item));
    return raw;
}

std::vector<std::unique_ptr<JVectorElement>> JQOVector::clear() {
    auto removed = removeAllElements();
    // With ownership on, clearing the moved-out list destroys the elements and an empty list is
    // returned.
    if (m_owns) removed.clear();
    return removed;
}

// ---- JKeyList ----

JKeyList::JKeyList(int sizeHint) : m_growStep(growStepFor(sizeHint)) {}

void JKeyList::checkIndex(int index, int operation) const {
    if (index < 0 || index >= count())
        throw JListException(kMsgKeyListBounds, {operation, count() - 1, index});
}

void JKeyList::add(int32_t value) {
    growForAppend(count(), m_capacity, m_growStep);
    m_values.push_back(value);
}

bool JKeyList::addUnique(int32_t value) {
    // A linear search: if the value is already present, nothing changes and false is returned.
    if (contains(value)) return false;
    add(value);
    return true;
}

int JKeyList::find(int32_t value) const {
    auto it = std::find(m_values.begin(), m_values.end(), value);
    return it == m_values.end() ? -1 : static_cast<int>(it - m_values.begin());
}

int32_t JKeyList::get(int index) const {
    checkIndex(index, 6);
    return m_values[static_cast<std::size_t>(index)];
}

void JKeyList::set(int index, int32_t value) {
    checkIndex(index, 3);
    m_values[static_cast<std::size_t>(index)] = value;
}

void JKeyList::addTo(int index, int32_t delta) {
    checkIndex(index, 4);
    auto& v = m_values[static_cast<std::size_t>(index)];
    // The addition is done in unsigned arithmetic, so overflow wraps modulo 2^32 instead of being
    // undefined; INT32_MAX + 1, for example, gives INT32_MIN.
    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
}

void JKeyList::insertAt(int index, int32_t value) {
    // Index count() appends.
    if (index < 0 || index > count()) throwInsertIndex(index);
    growForInsert(count(), m_capacity, m_growStep);
    m_values.insert(m_values.begin() + index, value);
}

void JKeyList::assign(const JKeyList& other) {
    // The capacity only grows to fit the copy and never shrinks.
    if (other.count() > m_capacity) m_capacity = other.count();
    m_values = other.m_values;
}

void JKeyList::release() {
    // Unlike clear, this assigns a fresh vector so the storage is freed, and it resets the
    // capacity counter.
    m_values = {};
    m_capacity = 0;
}

// ---- JStringList ----

JStringList::JStringList(int sizeHint) : m_growStep(growStepFor(sizeHint)) {}

void JStringList::checkIndex(int index, int operation) const {
    if (index < 0 || index >= count())
        throw JListException(kMsgStringListBounds, {operation, count() - 1, index});
}

void JStringList::add(std::string text) {
    growForAppend(count(), m_capacity, m_growStep);
    m_values.push_back(std::move(text));
}

const std::string& JStringList::get(int index) const {
    checkIndex(index, 2);
    return m_values[static_cast<std::size_t>(index)];
}

std::string JStringList::getCopy(int index) const {
    checkIndex(index, 1);
    return m_values[static_cast<std::size_t>(index)];
}

int32_t JStringList::intValueAt(int index) const {
    // get checks the index first; any failure of the conversion passes through.
    return intValue(get(index));
}
double JStringList::realValueAt(int index) const {
    return realValue(get(index));
}

std::string JStringList::pop() {
    // Popping an empty list raises the bounds message with -1 as both the last index and the
    // index.
    if (m_values.empty()) throw JListException(kMsgStringListBounds, {3, -1, -1});
    std::string last = std::move(m_values.back());
    m_values.pop_back();
    return last;
}

void JStringList::insertAt(int index, std::string text) {
    if (index < 0 || index > count())
        throw JArrayIndexOutofBoundsException(kMsgInsertString, {index});
    growForInsert(count(), m_capacity, m_growStep);
    m_values.insert(m_values.begin() + index, std::move(text));
}

void JStringList::removeAt(int index) {
    if (index < 0 || index >= count())
        throw JArrayIndexOutofBoundsException(kMsgDeleteString, {index});
    m_values.erase(m_values.begin() + index);
}

void JStringList::remove(std::string_view text) {
    // Removes only the first case-insensitive match; a text that is absent is ignored.
    int i = indexOfIgnoreCase(text);
    if (i >= 0) removeAt(i);
}

bool JStringList::contains(std::string_view text) const {
    return std::find(m_values.begin(), m_values.end(), text) != m_values.end();
}

bool JStringList::addUnique(std::string text) {
    // The duplicate check is exact and case-sensitive, so "A" and "a" can both be added.
    if (contains(text)) return false;
    add(std::move(text));
    return true;
}

int JStringList::indexOfIgnoreCase(std::string_view text) const {
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (equalsIgnoreCase(m_values[i], text)) return static_cast<int>(i);
    return -1;
}

int JStringList::indexOf(std::string_view text) const {
    // A missing text raises with every entry joined by commas; entries a and b searched for c, for
    // example, give "a,b" and "c".
    auto it = std::find(m_values.begin(), m_values.end(), text);
    if (it != m_values.end()) return static_cast<int>(it - m_values.begin());
    std::string all;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0) all += ',';
        all += m_values[i];
    }
    throw JListException(kMsgStringListFind, {}, {all, std::string(text)});
}

// A stable insertion sort using the case-insensitive comparison: an entry stops moving once its
// neighbour is in order, so equal texts keep their order. Returns whether any swap happened, so a
// list already in order gives false.
bool JStringList::insertionSort(bool descending) {
    bool moved = false;
    for (std::size_t i = 1; i < m_values.size(); ++i) {
        std::size_t j = i;
        while (j > 0) {
            const int c = compareToIgnoreCase(m_values[j - 1], m_values[j]);
            if (descending ? c >= 0 : c <= 0) break;
            std::swap(m_values[j - 1], m_values[j]);
            moved = true;
            --j;
        }
    }
    return moved;
}

bool JStringList::sort() {
    return insertionSort(false);
}
bool JStringList::sortDescending() {
    return insertionSort(true);
}

std::string JStringList::join() const {
    std::string r;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // Entries are separated by CR with none at the end, and an empty list gives an empty text.
        if (i > 0) r += '\r';
        r += m_values[i];
    }
    return r;
}

std::string JStringList::joinReversed() const {
    std::string r;
    // i-- > 0 walks down to index 0 without unsigned underflow. A CR goes before every entry but
    // the first written, so a, b, c gives c CR b CR a.
    for (std::size_t i = m_values.size(); i-- > 0;) {
        if (i + 1 < m_values.size()) r += '\r';
        r += m_values[i];
    }
    return r;
}

void JStringList::assign(const JStringList& other) {
    // Assigning a list to itself returns at once.
    if (&other == this) return;
    if (other.count() > m_capacity) m_capacity = other.count();
    m_values = other.m_values;
}

// ---- JRealList ----

JRealList::JRealList(int sizeHint) : m_growStep(growStepFor(sizeHint)) {}

void JRealList::add(double value) {
    growForAppend(count(), m_capacity, m_growStep);
    m_values.push_back(value);
}

double JRealList::get(int index) const {
    if (index < 0 || index >= count())
        throw JListException(kMsgRealListBounds, {1, count() - 1, index});
    return m_values[static_cast<std::size_t>(index)];
}

int32_t JRealList::getRounded(int index) const {
    const double v = std::nearbyint(get(index));  // the default rounding mode: halves to even
    // Values out of range clamp; 3e9, for example, gives INT32_MAX.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void JRealList::assign(const JRealList& other) {
    if (other.count() > m_capacity) m_capacity = other.count();
    m_values = other.m_values;
}

std::unique_ptr<JRealList> JRealList::copy() const {
    // Built with the default size hint; the values and the capacity count come from assign.
    auto c = std::make_unique<JRealList>();
    c->assign(*this);
    return c;
}

std::string formatText(std::string_view templ, const JKeyList& ints, const JStringList& strings) {
    // Hands the plain vectors to JResourceStrings::formatText.
    return JResourceStrings::formatText(templ, ints.values(), strings.values());
}

}  // namespace qo
