#pragma once

// The library's containers: an owning vector of objects with its sorted forms, and growable
// arrays of integers, object references, texts and reals with the catalogue's index checks.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/last_error.h"

namespace qo {

// Base of everything a JVector holds.
class JVectorElement {
public:
    virtual ~JVectorElement() = default;
};

// An ordered sequence of owned objects. Destroying the vector or replacing an element frees
// it; removing elements hands them back to the caller instead.
class JVector {
public:
    explicit JVector(int pageSize = 256);
    virtual ~JVector() = default;
    JVector(const JVector&) = delete;
    JVector& operator=(const JVector&) = delete;

    void addElement(std::unique_ptr<JVectorElement> element);
    JVectorElement* elementAt(int index) const;
    JVectorElement* lastElement() const;
    int size() const { return static_cast<int>(m_elements.size()); }
    void insertElementAt(std::unique_ptr<JVectorElement> element, int index);
    int indexOf(const JVectorElement* element) const;
    std::unique_ptr<JVectorElement> removeElement(const JVectorElement* element);
    std::unique_ptr<JVectorElement> removeElementAt(int index);
    void setElementAt(std::unique_ptr<JVectorElement> element, int index);
    std::vector<std::unique_ptr<JVectorElement>> removeAllElements();
    std::vector<std::unique_ptr<JVectorElement>> setSize(int n);

protected:
    std::vector<std::unique_ptr<JVectorElement>> m_elements;
};

// An element of a sorted vector: ordered by key unless a subclass compares otherwise.
class JVectorItem : public JVectorElement {
public:
    int32_t key = 0;
    const void* data = nullptr;  // the payload being ordered; not owned

    virtual int compareTo(const JVectorItem& other) const;
    virtual bool matches(std::string_view text) const;
    virtual std::unique_ptr<JVectorItem> clone() const;
};

class JVectorString : public JVectorItem {
public:
    explicit JVectorString(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    int compareTo(const JVectorItem& other) const override;
    bool matches(std::string_view text) const override { return m_text == text; }
    std::unique_ptr<JVectorItem> clone() const override;
    std::string toString() const { return m_text; }

private:
    std::string m_text;
};

// Number texts order by value (equal within 0.0001) and before every other text.
class JVectorValueString : public JVectorString {
public:
    using JVectorString::JVectorString;
    int compareTo(const JVectorItem& other) const override;
};

class JVectorDouble : public JVectorItem {
public:
    explicit JVectorDouble(double value) : value(value) {}
    double value;
    int compareTo(const JVectorItem& other) const override;
    bool matches(std::string_view) const override { return false; }
    std::unique_ptr<JVectorItem> clone() const override;
};

// A text with a second text riding along (a key and its value).
class JVectorTextString : public JVectorString {
public:
    JVectorTextString(std::string text, std::string second)
        : JVectorString(std::move(text)), m_second(std::move(second)) {}
    const std::string& second() const { return m_second; }
    void setSecond(std::string second) { m_second = std::move(second); }
    std::unique_ptr<JVectorItem> clone() const override;

private:
    std::string m_second;
};

// Kept in ascending compareTo order by bisection; the comparisons may carry a tolerance, so
// they are never handed to std::sort or an ordered container.
class JSortedVector : public JVector {
public:
    using JVector::JVector;
    struct Search {
        int position;
        bool found;
    };
    JVectorItem* itemAt(int index) const { return static_cast<JVectorItem*>(elementAt(index)); }
    Search searchSorted(const JVectorItem& item) const;
    JVectorItem* insertSorted(std::unique_ptr<JVectorItem> item);
    JVectorItem* putSorted(std::unique_ptr<JVectorItem> item);
};

class JQOVector : public JSortedVector {
public:
    using JSortedVector::JSortedVector;
    bool ownsElements() const { return m_owns; }
    void setOwnsElements(bool owns) { m_owns = owns; }
    // Empties the vector; with ownsElements off the elements are handed back instead.
    std::vector<std::unique_ptr<JVectorElement>> clear();

private:
    bool m_owns = true;
};

// Growable array of int32 with the capacity rule shared by the three arrays below.
class JKeyList {
public:
    explicit JKeyList(int sizeHint = 255);
    void add(int32_t value);
    bool addUnique(int32_t value);
    bool contains(int32_t value) const { return find(value) >= 0; }
    int find(int32_t value) const;
    int32_t get(int index) const;
    void set(int index, int32_t value);
    void addTo(int index, int32_t delta);
    void insertAt(int index, int32_t value);
    void assign(const JKeyList& other);
    void clear() { m_values.clear(); }
    void release();
    int count() const { return static_cast<int>(m_values.size()); }
    int capacity() const { return m_capacity; }
    int growStep() const { return m_growStep; }
    const std::vector<int32_t>& values() const { return m_values; }

    // Sorts ascending with a quicksort and applies every exchange to the parallel list.
    template <typename T>
    void sortWith(std::vector<T>& objects);

private:
    void checkIndex(int index, int operation) const;
    std::vector<int32_t> m_values;
    int m_capacity = 0;
    int m_growStep;
    void swapAt(int a, int b) {
        std::swap(m_values[static_cast<std::size_t>(a)], m_values[static_cast<std::size_t>(b)]);
    }
    template <typename T>
    void quicksort(std::vector<T>& objects, int lo, int hi);
};

// Raises the insert-index error shared by JKeyList and JObjectManager.
[[noreturn]] void throwInsertIndex(int index);

// A list of object references; with ownsObjects on it deletes them when cleared.
template <typename T>
class JObjectManager {
public:
    JObjectManager() = default;
    ~JObjectManager() { clearIfAtLeast(0); }
    JObjectManager(const JObjectManager&) = delete;
    JObjectManager& operator=(const JObjectManager&) = delete;

    void add(T* object) { m_objects.push_back(object); }
    T* get(int index) const { return m_objects.at(static_cast<std::size_t>(index)); }
    void insertAt(int index, T* object);
    int count() const { return static_cast<int>(m_objects.size()); }
    void setOwnsObjects(bool owns) { m_owns = owns; }
    void clear() {
        if (m_owns)
            for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        m_objects.clear();
    }
    void clearIfAtLeast(int n) {
        if (count() >= n) clear();
    }
    std::vector<T*>& objects() { return m_objects; }

private:
    std::vector<T*> m_objects;
    bool m_owns = true;
};

class JStringList : public JLastErrorObject {
public:
    explicit JStringList(int sizeHint = 255);
    void add(std::string text);
    void addOwned(std::string text) { add(std::move(text)); }
    const std::string& get(int index) const;
    std::string getCopy(int index) const;
    int32_t intValueAt(int index) const;
    double realValueAt(int index) const;
    std::string pop();
    void insertAt(int index, std::string text);
    void removeAt(int index);
    void remove(std::string_view text);
    bool contains(std::string_view text) const;
    bool containsIgnoreCase(std::string_view text) const { return indexOfIgnoreCase(text) >= 0; }
    bool addUnique(std::string text);
    int indexOfIgnoreCase(std::string_view text) const;
    int indexOf(std::string_view text) const;  // raises when absent
    bool sort();
    bool sortDescending();
    std::string join() const;
    std::string joinReversed() const;
    void assign(const JStringList& other);
    void clear() { m_values.clear(); }
    int count() const { return static_cast<int>(m_values.size()); }
    int capacity() const { return m_capacity; }
    const std::vector<std::string>& values() const { return m_values; }

private:
    void checkIndex(int index, int operation) const;
    bool insertionSort(bool descending);
    std::vector<std::string> m_values;
    int m_capacity = 0;
    int m_growStep;
};

class JRealList {
public:
    explicit JRealList(int sizeHint = 255);
    void add(double value);
    double get(int index) const;
    int32_t getRounded(int index) const;  // nearest, halves to even
    void assign(const JRealList& other);
    std::unique_ptr<JRealList> copy() const;
    void clear() { m_values.clear(); }
    int count() const { return static_cast<int>(m_values.size()); }
    int capacity() const { return m_capacity; }

private:
    std::vector<double> m_values;
    int m_capacity = 0;
    int m_growStep;
};

// The placeholder passes over the library's own lists.
std::string formatText(std::string_view templ, const JKeyList& ints, const JStringList& strings);

// ---- templates ----

template <typename T>
void JKeyList::sortWith(std::vector<T>& objects) {
    if (objects.size() != m_values.size())
        throw std::invalid_argument("JKeyList.sortWith: lists differ in length");
    if (count() > 1) quicksort(objects, 0, count() - 1);
}

template <typename T>
void JKeyList::quicksort(std::vector<T>& objects, int lo, int hi) {
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (hi - lo + 1 > 15) {  // median of three
            auto v = [&](int i) { return m_values[static_cast<std::size_t>(i)]; };
            int a = lo, b = mid, c = hi;
            if (v(a) > v(b)) std::swap(a, b);
            if (v(b) > v(c)) std::swap(b, c);
            if (v(a) > v(b)) std::swap(a, b);
            mid = b;
        }
        const int32_t pivot = m_values[static_cast<std::size_t>(mid)];
        int i = lo, j = hi;
        while (i <= j) {
            while (m_values[static_cast<std::size_t>(i)] < pivot) ++i;
            while (m_values[static_cast<std::size_t>(j)] > pivot) --j;
            if (i <= j) {
                swapAt(i, j);
                std::swap(objects[static_cast<std::size_t>(i)],
                          objects[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            quicksort(objects, lo, j);
            lo = i;
        } else {
            quicksort(objects, i, hi);
            hi = j;
        }
    }
}

template <typename T>
void JObjectManager<T>::insertAt(int index, T* object) {
    if (index < 0 || index > count()) throwInsertIndex(index);
    m_objects.insert(m_objects.begin() + index, object);
}

}  // namespace qo
