// The generic record layer: every markbook line is read and written through it, names are
// composed by it, and the grids sort and look up through its lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/exceptions.h"
#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"

namespace qo {
namespace {

// Field indices into the person descriptor. Field 0 is the key, and 8 is the "Obj" field.
constexpr int kName = 1, kFamily = 2, kGiven = 3, kCode = 4, kFlags = 5, kScore = 6, kRef = 7;

// Builds a nine-field descriptor from its field names, type words and defaults. descriptorFlags is
// a parameter so the auto-key test can add kDescriptorAutoKey.
std::unique_ptr<JItemDescriptor> personDescriptor(int32_t descriptorFlags = 3) {
    return std::make_unique<JItemDescriptor>(
        "person",
        std::vector<std::string>{"Key", "Name", "Family", "Given", "Code", "Flags", "Score", "Ref",
                                 "Obj"},
        std::vector<uint32_t>{0x1C200A, 0x11103F, 0x2101F, 0x2101F, 0x101F, 0x618200A, 0x200A,
                              0x20002000 | 10, 0x8300A},
        std::vector<std::string>{"0", "Person New", "Person", "New", "", "0", "0", "0", "0"},
        descriptorFlags, 7);
}

// Makes an item with its key set through field 0 and its Name set directly, for list tests that do
// not need the name components.
std::unique_ptr<JItem> person(const JItemDescriptor& d, int32_t key, std::string name) {
    auto p = std::make_unique<JItem>(d);
    p->setInt(0, key);
    p->set(kName, name);
    return p;
}

// The name is composed from Family then Given, joined by a space, and only once a component is
// set. A component typed in all capitals is shown with only its first letter capital ("BROWN"
// becomes "Brown"), while "anne" keeps its case. An empty Given leaves just the family name, with
// no trailing space.
TEST(Items, NameIsComposedFromItsComponents) {
    auto d = personDescriptor();
    JItem p(*d);
    EXPECT_EQ(p.name(), "Person New");  // defaults are not composed
    p.set(kFamily, "BROWN");
    p.set(kGiven, "anne");
    EXPECT_EQ(p.name(), "Brown anne");
    p.set(kGiven, "ANNE");
    EXPECT_EQ(p.name(), "Brown Anne");
    EXPECT_EQ(p.getValue(kFamily), "BROWN");  // the components themselves stay as typed
    p.set(kGiven, "");
    EXPECT_EQ(p.name(), "Brown");
    EXPECT_TRUE(p.hasFlags(kItemChanged));

    // Marking Family with kFieldUpperComponent shows it in capitals. The all-capital Given still
    // becomes "Jean-Luc", with a capital after the hyphen.
    auto upper = std::make_unique<JItemDescriptor>(
        "u", std::vector<std::string>{"Key", "Name", "Family", "Given"},
        std::vector<uint32_t>{0x200A, 0x1101F, 0x2101F | kFieldUpperComponent, 0x2101F},
        std::vector<std::string>{"0", "", "", ""}, 3, 1);
    JItem u(*upper);
    u.set(2, "o'neil");
    u.set(3, "JEAN-LUC");
    EXPECT_EQ(u.name(), "O'NEIL Jean-Luc");
}

// The Name value in a read line ("X") is replaced by one composed from the components, as toString
// shows. Both int32 extremes parse. Values past the last field are ignored. A missing value, a
// word in a number field, 2147483648, and empty integers each make readText return false.
TEST(Items, TextLineRoundTripAndRejections) {
    auto d = personDescriptor();
    JItem p(*d);
    ASSERT_TRUE(p.readText("2147483646\tX\tSmith\tjo\tc1\t5\t-2147483648\t3\t-1"));
    EXPECT_EQ(p.key(), 2147483646);
    EXPECT_EQ(p.name(), "Smith jo");
    EXPECT_EQ(p.getInt(kScore), INT32_MIN);
    EXPECT_EQ(p.toString(), "2147483646\tSmith jo\tSmith\tjo\tc1\t5\t-2147483648\t3\t-1");

    JItem q(*d);
    EXPECT_TRUE(q.readText(p.toString() + "\textra\tvalues"));
    EXPECT_TRUE(q.sameValues(p));
    EXPECT_FALSE(q.readText("1\ta\tb\tc\td\t0\t0\t0"));  // one value short
    EXPECT_FALSE(q.readText("1\ta\tb\tc\td\tzero\t0\t0\t0"));
    EXPECT_FALSE(q.readText("1\ta\tb\tc\td\t0\t2147483648\t0\t0"));
    EXPECT_TRUE(q.readText("\t\t\t\t\t\t\t\t") == false);  // empty integers do not parse

    // set throws on text that is not a number and leaves the old value. The three bit calls take
    // the flags from 0 to 6, then 4, then 1. setReal on a text field stores six decimals.
    JItem r(*d);
    r.setInt(kScore, 40);
    EXPECT_THROW(r.set(kScore, "4x"), JNumberFormatException);
    EXPECT_EQ(r.getInt(kScore), 40);  // a rejected value changes nothing
    r.addInt(kScore, 2);
    r.setBits(kFlags, 6);
    r.clearBits(kFlags, 2);
    r.changeBits(kFlags, 1, 4);
    EXPECT_EQ(r.getInt(kScore), 42);
    EXPECT_EQ(r.getInt(kFlags), 1);
    r.setReal(kCode, 2.5);
    EXPECT_EQ(r.getValue(kCode), "2.500000");
    EXPECT_DOUBLE_EQ(r.getReal(kCode), 2.5);
}

// Code values of every length from 0 to 17 read back. In check mode, numbers are kept but the text
// field is left empty, and a line one value short still fails.
TEST(Items, ValuesOfEveryLengthReadBackAndACheckKeepsNoPlainText) {
    auto d = personDescriptor();
    for (std::size_t n = 0; n <= 17; ++n) {
        const std::string code(n, 'c');
        const std::string line = "7\tX\tSmith\tjo\t" + code + "\t5\t12\t3\t-1";
        JItem p(*d);
        ASSERT_TRUE(p.readText(line)) << n;
        EXPECT_EQ(p.getValue(kCode), code);
        EXPECT_EQ(p.getInt(kScore), 12);
        EXPECT_EQ(p.toString(), "7\tSmith jo\tSmith\tjo\t" + code + "\t5\t12\t3\t-1");

        JItem checked(*d);
        EXPECT_TRUE(checked.readText(line, JItem::ReadMode::check)) << n;
        EXPECT_EQ(checked.getValue(kCode), "");
        EXPECT_EQ(checked.getInt(kScore), 12);
        EXPECT_FALSE(checked.readText(line.substr(0, line.rfind('\t')), JItem::ReadMode::check));
    }
}

// Counted tracks how many objects are alive. copyFrom shares the pointer, so the object outlives a
// reset in the original and dies with the copy.
TEST(Items, CopySharesObjectsAndFlagColumnsFollowTheirCaptions) {
    struct Counted : JItemObject {
        explicit Counted(int* alive) : m_alive(alive) { ++*m_alive; }
        ~Counted() override { --*m_alive; }
        int* m_alive;
    };
    int alive = 0;
    auto d = personDescriptor();
    {
        JItem a(*d);
        a.setObject(8, std::make_shared<Counted>(&alive));
        JItem b(*d);
        b.copyFrom(a);
        EXPECT_EQ(b.getObject(8), a.getObject(8));
        a.setObject(8, nullptr);
        EXPECT_EQ(alive, 1);  // still held by the copy
    }
    EXPECT_EQ(alive, 0);

    // The 0x5 mask names two flag bits: Male sets 1 and Tagged adds 4, giving 5. Flags becomes
    // these two columns, while Key and Obj are not columns, which leaves 8. "yes" and "Y" set a
    // bit, "no" clears it, and an empty text changes nothing.
    d->setFlagNames(0x5, {"Male", "Tagged"});
    JItem p(*d);
    ASSERT_EQ(p.columnCount(), 8);  // Name, Family, Given, Code, Male, Tagged, Score, Ref
    const int male = d->firstFlagColumn();
    EXPECT_EQ(p.columnName(male), "Male");
    EXPECT_EQ(p.columnText(male), "No");
    p.setColumnText(male, "yes");
    EXPECT_TRUE(p.hasBits(kFlags, 1));
    p.setColumnText(male + 1, "Y");
    EXPECT_EQ(p.getInt(kFlags), 5);
    p.setColumnText(male, "");
    EXPECT_EQ(p.getInt(kFlags), 5);
    p.setColumnText(male, "no");
    EXPECT_EQ(p.getInt(kFlags), 4);
}

// newKey returns the lowest unused positive key: 1 on an empty list, 3 with 1, 2 and 4 taken. With
// duplicate keys, keyItem returns the first, and an unknown key throws naming the descriptor and
// the key.
TEST(ItemLists, KeyIndexNewKeyAndLookups) {
    auto d = personDescriptor();
    JItemList list(4, *d);
    EXPECT_EQ(list.newKey(), 1);
    list.push(person(*d, 1, "Ann"));
    list.push(person(*d, 2, "Bob"));
    list.push(person(*d, 4, "Cy"));
    EXPECT_EQ(list.newKey(), 3);
    list.push(person(*d, 2, "Bob again"));
    EXPECT_EQ(list.keyItem(2)->name(), "Bob");  // duplicate keys: the first one wins
    try {
        list.keyItem(9);
        FAIL();
    } catch (const JItemListException& e) {
        EXPECT_STREQ(e.what(), "JItemList.keyItem(person) cannot find key 9");
    }
    // Growth past the initial size keeps every item and lookups still work.
    for (int k = 5; k <= 12; ++k) list.push(person(*d, k, "P" + std::to_string(k)));
    EXPECT_EQ(list.count(), 12);
    EXPECT_EQ(list.keyItem(12)->name(), "P12");
    EXPECT_EQ(list.newKey(), 3);
    // findName ignores case, and findNameLoose also ignores spaces, so "B o b" finds Bob at index
    // 1.
    EXPECT_EQ(list.findName("bob AGAIN")->key(), 2);
    EXPECT_EQ(list.findNameLoose("B o b"), list.at(1));
    // findNext matches the start of the text without regard to case, from the given index onward.
    // From 50 it wraps to index 9 ("P10"). From 10 it finds "P11" at 10. "zz" returns -1.
    EXPECT_EQ(list.findNext(50, kName, "p1"), 9);  // a start past the end searches from the top
    EXPECT_EQ(list.findNext(10, kName, "P1"), 10);
    EXPECT_EQ(list.findNext(0, kName, "zz"), -1);

    JItemList full(3, *d);
    for (int k = 1; k <= 3; ++k) full.push(person(*d, k, "x"));
    EXPECT_EQ(full.newKey(), 4);

    // newKey remembers how far the keys are taken; a key given up below that is found again.
    JItemList filled(8, *d);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(filled.newKey(), k);
        filled.push(person(*d, k, "f"));
    }
    EXPECT_EQ(filled.newKey(), 6);
    std::unique_ptr<JItem> second(filled.removeAt(1));
    EXPECT_EQ(filled.newKey(), 2);
    filled.push(std::move(second));
    EXPECT_EQ(filled.newKey(), 6);
    filled.at(0)->setInt(0, 7);  // the key field
    filled.keysChanged();
    EXPECT_EQ(filled.newKey(), 1);

    // remove only detaches the item, leaving it to the caller to own. Lookups then find the later
    // duplicate key, and at out of range or pop on an empty list throws.
    JItem* bob = list.at(1);
    EXPECT_TRUE(list.remove(bob));
    std::unique_ptr<JItem> owned(bob);
    EXPECT_EQ(list.keyItem(2)->name(), "Bob again");
    EXPECT_THROW(list.at(99), JItemListException);
    JItemList empty(1, *d);
    EXPECT_THROW(empty.pop(), JItemListException);
}

// sort compares text character by character without regard to case, and is stable: "10" sorts
// before "9", and b stays before B. sortByValue orders numbers by value and capitals before lower
// case. sort throws for the object field 8.
TEST(ItemLists, SortsAreStableAndFollowTheFieldType) {
    auto d = personDescriptor();
    JItemList list(8, *d);
    const char* names[] = {"Task 10", "b", "9", "B", "Task 2", "10", "a"};
    int k = 1;
    for (const char* n : names) list.push(person(*d, k++, n));
    list.sort(kName);
    EXPECT_EQ(list.joinedNames(), "10,9,a,b,B,Task 10,Task 2");  // b before B: kept order
    list.sortDescending(kName);
    EXPECT_EQ(list.joinedNames(), "Task 2,Task 10,b,B,a,9,10");
    list.sortByValue(kName);
    EXPECT_EQ(list.joinedNames(), "9,10,B,Task 2,Task 10,a,b");
    list.sortDescending(0);
    EXPECT_EQ(list.at(0)->key(), 7);
    EXPECT_THROW(list.sort(8), JItemListException);

    // A reference field sorts by the names of the items it points at.
    JItemList groups(4, *d);
    groups.push(person(*d, 1, "Zeta"));
    groups.push(person(*d, 2, "Alpha"));
    d->setFieldList(kRef, &groups);
    list.at(0)->setInt(kRef, 1);
    list.at(1)->setInt(kRef, 2);
    EXPECT_EQ(list.at(1)->linkedName(kRef), "Alpha");
    list.sort(kRef);
    EXPECT_EQ(list.at(5)->linkedName(kRef), "Alpha");
    EXPECT_EQ(list.at(6)->linkedName(kRef), "Zeta");
    d->setFieldList(kRef, nullptr);

    // A clone remembers the order; restoring puts it back after another sort.
    auto saved = list.clone();
    EXPECT_FALSE(saved->ownsItems());
    list.sort(kName);
    list.restoreFrom(*saved);
    EXPECT_EQ(list.at(6)->linkedName(kRef), "");
    EXPECT_EQ(list.at(6)->getInt(kRef), 1);
}

// With kDescriptorAutoKey and the list attached to field 0, each pushed item gets the next key, 1
// then 2. JLiteItemList refuses the same item twice and throws its own exception out of range.
TEST(ItemLists, AutoKeyFromOwnList) {
    auto d = personDescriptor(3 | kDescriptorAutoKey);
    JItemList list(4, *d);
    d->setFieldList(0, &list);
    list.push(std::make_unique<JItem>(*d));
    list.push(std::make_unique<JItem>(*d));
    EXPECT_EQ(list.at(0)->key(), 1);
    EXPECT_EQ(list.at(1)->key(), 2);
    JLiteItemList lite;
    EXPECT_TRUE(lite.pushIfAbsent(list.at(0)));
    EXPECT_FALSE(lite.pushIfAbsent(list.at(0)));
    EXPECT_THROW(lite.at(1), JArrayIndexOutofBoundsException);
}

}  // namespace
}  // namespace qo
