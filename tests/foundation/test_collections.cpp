// Containers: who frees what, the sorted orders with their tolerance, the growth rule and the
// index checks with their catalogue texts.
#include <gtest/gtest.h>

#include "foundation/collections.h"
#include "foundation/exceptions.h"

namespace qo {
namespace {

// Test element that counts how many of its kind are alive through a shared counter, so a test can
// see exactly when a container frees an element; the optional k becomes its sort key.
struct Counted : JVectorItem {
    explicit Counted(int* alive, int k = 0) : m_alive(alive) {
        ++*m_alive;
        key = k;
    }
    ~Counted() override { --*m_alive; }
    int* m_alive;
};

// Counter trace: three are added; the removed one stays alive in kept; the replacement frees one
// and adds one, so three stay alive. After the block only kept remains.
TEST(Vectors, OwnershipAndIndexChecks) {
    int alive = 0;
    std::unique_ptr<JVectorElement> kept;
    {
        JVector v;
        for (int i = 0; i < 3; ++i) v.addElement(std::make_unique<Counted>(&alive));
        kept = v.removeElementAt(0);
        v.setElementAt(std::make_unique<Counted>(&alive), 0);  // frees the one replaced
        EXPECT_EQ(alive, 3);
        try {
            // Only two elements remain after the removal, so index 2 is past the end, and the
            // message names that index.
            v.elementAt(2);
            FAIL();
        } catch (const JArrayIndexOutofBoundsException& e) {
            EXPECT_STREQ(e.what(), "JVector.elementAt reports Array index Out of Bounds 2");
        }
        // alive is still 3 at the later check, so the elements built for these refused calls are
        // freed rather than kept.
        EXPECT_THROW(v.setElementAt(std::make_unique<Counted>(&alive), 5),
                     JArrayIndexOutofBoundsException);
        EXPECT_THROW(v.insertElementAt(std::make_unique<Counted>(&alive), 3),
                     JArrayIndexOutofBoundsException);
        // The removed elements are handed back to the caller, not freed, which is why alive stays
        // 3 until removed goes out of scope.
        auto removed = v.removeAllElements();
        EXPECT_EQ(v.size(), 0);
        EXPECT_THROW(v.lastElement(), JNoSuchElementException);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 1);  // only the element handed out earlier is still alive
    kept.reset();
    EXPECT_EQ(alive, 0);
}

TEST(Vectors, SortedInsertAndPut) {
    int alive = 0;
    JSortedVector v;
    // All three keys are equal, and each new equal item is placed at index 0.
    v.insertSorted(std::make_unique<Counted>(&alive, 5));
    v.insertSorted(std::make_unique<Counted>(&alive, 5));
    auto* third = v.insertSorted(std::make_unique<Counted>(&alive, 5));
    EXPECT_EQ(v.itemAt(0), third);  // a new equal item goes before those present
    // putSorted replaces the equal item instead of adding one: the size stays 3 and alive stays 3,
    // so the item it displaced was freed.
    auto* put = v.putSorted(std::make_unique<Counted>(&alive, 5));
    EXPECT_EQ(v.itemAt(0), put);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(alive, 3);

    JSortedVector s;
    // Number-like texts compare by value and come before words ("9.5" before "10"). Words compare
    // ignoring case, so "abc" precedes "Abd" although 'A' sorts before 'a' by byte.
    for (const char* t : {"10", "abc", "Abd", "9.5"})
        s.insertSorted(std::make_unique<JVectorValueString>(t));
    std::vector<std::string> order;
    for (int i = 0; i < s.size(); ++i)
        order.push_back(static_cast<JVectorString*>(s.itemAt(i))->text());
    EXPECT_EQ(order, (std::vector<std::string>{"9.5", "10", "abc", "Abd"}));
    // Values within the comparison tolerance count as equal, here differences of 1e-5 and 5e-5;
    // for the same reason searchSorted finds "10.00001" as "10".
    EXPECT_EQ(JVectorValueString("1.00001").compareTo(JVectorValueString("1")), 0);
    EXPECT_EQ(JVectorDouble(2.0).compareTo(JVectorDouble(2.00005)), 0);
    EXPECT_TRUE(s.searchSorted(JVectorValueString("10.00001")).found);
    // clone copies the second text as well as the key.
    auto copy = JVectorTextString("k", "v").clone();
    EXPECT_EQ(static_cast<JVectorTextString*>(copy.get())->second(), "v");
}

TEST(Lists, GrowthAndIndexTexts) {
    // The capacity after the first add depends on the size asked for in the constructor, as these
    // three cases show: 255 gives 127, 1023 gives 128 and 1 gives 4.
    JKeyList small(255), big(1023), tiny(1);
    small.add(1);
    big.add(1);
    tiny.add(1);
    EXPECT_EQ(small.capacity(), 127);
    EXPECT_EQ(big.capacity(), 128);
    EXPECT_EQ(tiny.capacity(), 4);
    // 1 + 127 = 128 items exceed the capacity of 127, so it doubles to 254.
    for (int i = 0; i < 127; ++i) small.add(i);
    EXPECT_EQ(small.capacity(), 254);

    JKeyList five;
    for (int i = 0; i < 5; ++i) five.add(i * 10);
    try {
        // The list has five items, so 7 is out of range; the text gives the valid range 0..4 and
        // the index asked for.
        five.get(7);
        FAIL();
    } catch (const JListException& e) {
        EXPECT_STREQ(e.what(), "JKeyList.[6] reports key index bounds[0..4] error 7");
    }
    EXPECT_THROW(five.insertAt(6, 1), JArrayIndexOutofBoundsException);
    // addTo adds 5 to the item at index 1, turning 10 into 15; addUnique refuses 40 because it is
    // already present.
    five.addTo(1, 5);
    EXPECT_EQ(five.get(1), 15);
    EXPECT_FALSE(five.addUnique(40));

    JKeyList keys;
    std::vector<std::string> names;
    for (int k : {30, 10, 20, 50, 40}) {
        keys.add(k);
        names.push_back("n" + std::to_string(k));
    }
    // sortWith reorders names in step with the keys, so each name stays beside its key.
    keys.sortWith(names);
    EXPECT_EQ(keys.values(), (std::vector<int32_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(names, (std::vector<std::string>{"n10", "n20", "n30", "n40", "n50"}));

    JRealList reals;
    reals.add(2.5);
    reals.add(3.5);
    reals.add(-2.5);
    // getRounded sends ties to the even integer: 2.5 to 2, 3.5 to 4, -2.5 to -2.
    EXPECT_EQ(reals.getRounded(0), 2);
    EXPECT_EQ(reals.getRounded(1), 4);
    EXPECT_EQ(reals.getRounded(2), -2);
    EXPECT_THROW(reals.get(3), JListException);
}

TEST(Lists, StringListSortsStablyAndReportsMisses) {
    JStringList l;
    for (const char* t : {"b", "A", "a"}) l.add(t);
    // sort returns true when the order changed and false when the list was already sorted. "A" and
    // "a" compare equal ignoring case and keep their inserted order in both directions.
    EXPECT_TRUE(l.sort());
    EXPECT_EQ(l.values(), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_FALSE(l.sort());
    EXPECT_TRUE(l.sortDescending());
    EXPECT_EQ(l.values(), (std::vector<std::string>{"b", "A", "a"}));
    // Items are joined with a CR; joinReversed joins from the last item back to the first.
    EXPECT_EQ(l.join(), "b\rA\ra");
    EXPECT_EQ(l.joinReversed(), "a\rA\rb");
    try {
        l.indexOf("c");
        FAIL();
    } catch (const JListException& e) {
        EXPECT_STREQ(e.what(), "JStringList.indexOf reports [b,A,a] cannot find c");
    }
    EXPECT_EQ(l.indexOfIgnoreCase("B"), 0);
    l.remove("a");  // the first equal ignoring case is "A"
    EXPECT_EQ(l.values(), (std::vector<std::string>{"b", "a"}));
    // pop takes from the end; on an empty list pop, get and removeAt all raise.
    EXPECT_EQ(l.pop(), "a");
    EXPECT_EQ(l.pop(), "b");
    EXPECT_THROW(l.pop(), JListException);
    EXPECT_THROW(l.get(0), JListException);
    EXPECT_THROW(l.removeAt(0), JArrayIndexOutofBoundsException);

    JKeyList ints;
    ints.add(3);
    JStringList strs;
    strs.add("x");
    // Each # takes the next integer and each $ the next string; once the integers run out, the
    // remaining # is left as it is.
    EXPECT_EQ(formatText("# $ #", ints, strs), "3 x #");
}

}  // namespace
}  // namespace qo
