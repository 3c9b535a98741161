/*
 * Checks JPreferenceList, which keeps saved preference values as key and value text pairs sorted
 * without regard to case. Each key is made from an item's name and a field name. Items go in
 * through storeItem or insertSorted and come back through lookup, lookupKey, applySaved and
 * applySavedWithDefault. The tests pin the key format, the sort order, the handling of keys that
 * differ only in case, and a saved number that does not parse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/qo_string.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"

namespace qo {
namespace {

TEST(PreferenceList, GenericDescriptorAndKeys) {
    JPreferenceList list;
    const JItemDescriptor& d = list.descriptor();
    EXPECT_EQ(d.name(), "preference");
    EXPECT_EQ(d.kind(), kKindPreference);
    EXPECT_EQ(d.fieldCount(), kPrefFieldCount);
    EXPECT_EQ(d.fieldFlags(kPrefName), 0x1110FFu);
    EXPECT_EQ(d.fieldName(kPrefStrD), "Str D");

    JItem item(d);
    EXPECT_EQ(item.getValue(kPrefName), "Preference name");
    item.set(kPrefName, std::string("Open Markbook..."));
    // The key is the item name, a dot and the field name; the dots ending the item name are
    // dropped, like the characters removed in the next case.
    EXPECT_EQ(list.keyOf(item, kPrefStrA), "Open Markbook.Str A");
    item.set(kPrefName, std::string("a;,=+./<>|[\"]\\*?:b"));
    // Every one of the punctuation characters between a and b is removed from the name, leaving
    // ab.
    EXPECT_EQ(list.keyOf(item, kPrefIntC), "ab.Int C");

    MarkbookDescriptors markbook("/docs", &d);
    auto folders = createPreferenceItem(kPrefFolders, markbook, nullptr, [] { return 0; });
    EXPECT_EQ(list.keyOf(*folders, kPrefStrC), "Folder defaults.Export folder");
    EXPECT_FALSE(list.read());
    EXPECT_FALSE(list.write());
}

TEST(PreferenceList, StoreLookupAndApply) {
    JPreferenceList list;
    JItem item(list.descriptor());
    item.set(kPrefName, std::string("Application"));
    item.setInt(kPrefIntC, 800);
    item.set(kPrefStrA, std::string("x"));
    list.storeItem(item);
    EXPECT_EQ(list.count(), 9u);  // fields 2 on; Key and Name are never stored
    // Keys match regardless of case, so the lowercase spelling finds the entry stored as
    // Application.Int C.
    EXPECT_EQ(list.lookupKey("application.int c")->value, "800");
    EXPECT_EQ(list.lookupKey("Application.Key"), nullptr);
    // Entries stay in strictly ascending case-insensitive order after storeItem, so no two
    // neighbours compare equal.
    for (std::size_t i = 1; i < list.count(); ++i) {
        EXPECT_LT(compareToIgnoreCase(list.entries()[i - 1].key, list.entries()[i].key), 0);
    }

    // Storing the same item again overwrites in place, so the count stays 9.
    item.setInt(kPrefIntC, 1024);
    list.storeItem(item);
    EXPECT_EQ(list.count(), 9u);
    EXPECT_EQ(list.lookup(item, kPrefIntC)->value, "1024");

    JItem other(list.descriptor());
    other.set(kPrefName, std::string("Application"));
    // applySaved copies each saved field found under the item's name into it, turning integer
    // fields back from text, and returns true.
    EXPECT_TRUE(list.applySaved(other));
    EXPECT_EQ(other.getInt(kPrefIntC), 1024);
    EXPECT_EQ(other.getValue(kPrefStrA), "x");

    JItem absent(list.descriptor());
    absent.set(kPrefName, std::string("Nothing"));
    // Nothing is stored under this name, so applySaved returns false.
    EXPECT_FALSE(list.applySaved(absent));

    // insertSorted goes around the item, so non-numeric text can reach an integer field;
    // applySaved then throws JNumberFormatException.
    list.insertSorted("Bad.Int A", "12x");
    JItem bad(list.descriptor());
    bad.set(kPrefName, std::string("Bad"));
    EXPECT_THROW(list.applySaved(bad), JNumberFormatException);

    list.clear();
    EXPECT_EQ(list.count(), 0u);
}

TEST(PreferenceList, EqualKeysFindTheLastInserted) {
    JPreferenceList list;
    list.insertSorted("a.Int A", "1");
    // Keys equal except for case are both kept, and a lookup finds the one inserted last, with
    // value 2.
    list.insertSorted("A.INT A", "2");
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.lookupKey("a.int a")->value, "2");
    JItem item(list.descriptor());
    item.set(kPrefName, std::string("a"));
    list.storeItem(item);
    std::vector<std::string> values;  // the found (first) entry took the new value
    for (const PreferenceEntry& e : list.entries()) {
        if (equalsIgnoreCase(e.key, "a.int a")) {
            values.push_back(e.value);
        }
    }
    // The later insert sits first in entry order: storeItem found it and wrote the item's Int A of
    // 0 there, while the earlier entry kept 1.
    EXPECT_EQ(values, (std::vector<std::string>{"0", "1"}));
}

TEST(PreferenceList, ApplySavedWithDefault) {
    JPreferenceList list;
    JItem dialog(list.descriptor());
    dialog.set(kPrefName, std::string("Open"));
    // With nothing saved, the default goes into the field and is also stored.
    list.applySavedWithDefault(dialog, kPrefStrA, "/home/t");
    EXPECT_EQ(dialog.getValue(kPrefStrA), "/home/t");
    EXPECT_EQ(list.lookupKey("Open.Str A")->value,
              "/home/t");  // stored because the default was used

    // A saved empty folder also takes the default; other saved fields are applied.
    list.insertSorted("Save.Str A", "");
    list.insertSorted("Save.Str B", "name.mk");
    JItem save(list.descriptor());
    save.set(kPrefName, std::string("Save"));
    // A saved empty Str A counts as unset, so /d is used, while Str B is still applied from the
    // list.
    list.applySavedWithDefault(save, kPrefStrA, "/d");
    EXPECT_EQ(save.getValue(kPrefStrA), "/d");
    EXPECT_EQ(save.getValue(kPrefStrB), "name.mk");

    // A saved folder wins and nothing is stored.
    JPreferenceList other;
    other.insertSorted("Export.Str A", "/x");
    JItem exportDialog(other.descriptor());
    exportDialog.set(kPrefName, std::string("Export"));
    // A non-empty saved value wins, and the list keeps its single entry.
    other.applySavedWithDefault(exportDialog, kPrefStrA, "/d");
    EXPECT_EQ(exportDialog.getValue(kPrefStrA), "/x");
    EXPECT_EQ(other.count(), 1u);
}

}  // namespace
}  // namespace qo
