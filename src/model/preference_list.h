#pragma once

// The application's preference entries in memory: key and value texts, kept in case-insensitive
// key order. Items are stored field by field under the key "<item name>.<field name>", the name
// stripped of the characters that cannot appear in a key. The file-backed list derives from
// this and implements read and write; here both answer false.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/last_error.h"

namespace qo {

class JItem;
class JItemDescriptor;

struct PreferenceEntry {
    std::string key;
    std::string value;
};

// The generic preference descriptor ("preference", kind 1001, 11 fields: Key, Name, Flags,
// Int A-D, Str A-D).
std::unique_ptr<JItemDescriptor> createGenericPreferenceDescriptor();

class JPreferenceList : public JLastErrorObject {
public:
    JPreferenceList();
    ~JPreferenceList() override;
    JPreferenceList(const JPreferenceList&) = delete;
    JPreferenceList& operator=(const JPreferenceList&) = delete;

    // The item's Name without the removal-set characters, ".", the field's name.
    std::string keyOf(const JItem& item, int field) const;

    // The entry of that key (the first of several equal ones), or null.
    virtual const PreferenceEntry* lookup(const JItem& item, int field) const;
    const PreferenceEntry* lookupKey(std::string_view key) const;

    // Fields 2 to the last under their keys: an existing entry takes the new value, otherwise
    // a new entry is inserted in order.
    void storeItem(const JItem& item);

    // Sets every field from 2 on that has an entry; answers whether any entry was applied.
    // A non-integer value for an integer field raises JNumberFormatException (12285), unless
    // the list skips unsuitable values (skipsUnsuitableValues), when that field keeps its value.
    bool applySaved(JItem& item) const;

    // As applySaved, but the field at `field` takes defaultText when its entry is missing or
    // empty; then the whole item is stored.
    void applySavedWithDefault(JItem& item, int field, std::string_view defaultText);

    virtual bool read();
    virtual bool write();

    void clear();
    const JItemDescriptor& descriptor() const { return *m_descriptor; }

    // The entries in key order, for the file that reads and writes them.
    const std::vector<PreferenceEntry>& entries() const { return m_entries; }
    std::size_t count() const { return m_entries.size(); }
    // Inserts before any equal keys already present, so the last of several equal lines read
    // from a file is the one found.
    void insertSorted(std::string key, std::string value);

    // The bisection of the sorted entries: the first position not less than the key, and
    // whether an equal key was met.
    std::size_t searchSorted(std::string_view key, bool& found) const;

protected:
    // A list whose entries come from outside (a file the user may edit, written by an older
    // release) passes over a value that does not suit its field instead of raising.
    virtual bool skipsUnsuitableValues() const { return false; }
    // The value storeItem keeps under the key, or nullopt to keep nothing for that field.
    virtual std::optional<std::string> admitValue(std::string_view key, std::string value) const;

private:
    bool applyEntry(JItem& item, int field, const std::string& value) const;
    PreferenceEntry* findEntry(std::string_view key);
    std::string fieldValueText(const JItem& item, int field) const;

    std::unique_ptr<JItemDescriptor> m_descriptor;
    std::string m_removalSet;
    std::string m_keyTemplate;
    std::vector<PreferenceEntry> m_entries;
};

}  // namespace qo
