/*
 * Keeps the user's saved preference defaults as entries sorted case-insensitively by key, each key
 * built by the key template from an item's Name (with the removal-set characters taken out) and
 * one field's name. storeItem copies an item's fields from Flags on into the list, updating
 * matching keys and inserting new ones at their sorted place; applySaved and applySavedWithDefault
 * lay the saved values back over an item. The generic descriptor made here gives preference items
 * the kPref layout of key, name, flags, four integers and four texts.
 */
#include "model/preference_list.h"

#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/markbook_items.h"

namespace qo {

std::unique_ptr<JItemDescriptor> createGenericPreferenceDescriptor() {
    std::vector<std::string> names{message(kMsgKey), message(kMsgName), message(kMsgFlags)};
    std::vector<uint32_t> flags{kFlagKey, 0x1110FF, kFlagFlagsField};
    std::vector<std::string> defaults{"0", message(kMsgPreferenceName), "0"};
    // Fields 3..6 are the integers IntA..IntD, each defaulting to "0".
    for (int i = 0; i < 4; ++i) {
        names.push_back(message(kMsgIntA + i));
        flags.push_back(kFlagInt);
        defaults.emplace_back("0");
    }
    // Fields 7..10 are 31-character texts, named by the four message ids after IntA..IntD and
    // defaulting to empty.
    for (int i = 0; i < 4; ++i) {
        names.push_back(message(kMsgIntA + 4 + i));
        flags.push_back(kFlagText31);
        defaults.emplace_back();
    }
    return std::make_unique<JItemDescriptor>(message(kMsgPreference), std::move(names),
                                             std::move(flags), std::move(defaults),
                                             kMarkbookDescriptorFlags, kKindPreference);
}

JPreferenceList::JPreferenceList()
    : m_descriptor(createGenericPreferenceDescriptor()),
      m_removalSet(message(kMsgRemovalSet)),
      m_keyTemplate(message(kMsgKeyTemplate)) {}

JPreferenceList::~JPreferenceList() = default;

std::string JPreferenceList::keyOf(const JItem& item, int field) const {
    return JResourceStrings::formatText(
        m_keyTemplate, {},
        {removeChars(item.getValue(kPrefName), m_removalSet), item.descriptor().fieldName(field)});
}

// Binary search that keeps going left after a match, so it returns the first position whose key is
// not less than the search key: the match itself, or the insertion point. With entries a, b, c and
// key "B": mid 1 matches, high becomes 0; mid 0 is less, low becomes 1; 1 is returned with found
// set. An empty list returns 0.
std::size_t JPreferenceList::searchSorted(std::string_view key, bool& found) const {
    found = false;
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(m_entries.size()) - 1;
    while (low <= high) {
        const std::ptrdiff_t mid = (low + high) / 2;
        const int r = compareToIgnoreCase(m_entries[static_cast<std::size_t>(mid)].key, key);
        if (r == 0) {
            found = true;
        }
        if (r < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return static_cast<std::size_t>(low);
}

const PreferenceEntry* JPreferenceList::lookupKey(std::string_view key) const {
    bool found = false;
    const std::size_t at = searchSorted(key, found);
    return found ? &m_entries[at] : nullptr;
}

PreferenceEntry* JPreferenceList::findEntry(std::string_view key) {
    bool found = false;
    const std::size_t at = searchSorted(key, found);
    return found ? &m_entries[at] : nullptr;
}

const PreferenceEntry* JPreferenceList::lookup(const JItem& item, int field) const {
    return lookupKey(keyOf(item, field));
}

// Places the entry before any equal key; storeItem only calls this after findEntry missed, so keys
// stay unique.
void JPreferenceList::insertSorted(std::string key, std::string value) {
    bool found = false;
    const std::size_t at = searchSorted(key, found);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at),
                     PreferenceEntry{std::move(key), std::move(value)});
}

std::string JPreferenceList::fieldValueText(const JItem& item, int field) const {
    return item.getText(field);
}

// Passes every value through; an empty result would make storeItem skip the field.
std::optional<std::string> JPreferenceList::admitValue(std::string_view /*key*/,
                                                       std::string value) const {
    return value;
}

void JPreferenceList::storeItem(const JItem& item) {
    const int count = item.descriptor().fieldCount();
    // Starts at Flags: Key and Name are not stored, and the Name already forms part of every key.
    for (int field = kPrefFlags; field < count; ++field) {
        std::string key = keyOf(item, field);
        std::optional<std::string> value = admitValue(key, fieldValueText(item, field));
        if (!value) {
            continue;
        }
        if (PreferenceEntry* entry = findEntry(key)) {
            entry->value = std::move(*value);
        } else {
            insertSorted(std::move(key), std::move(*value));
        }
    }
}

// Unless unsuitable values are skipped, an exception from set reaches the caller; otherwise a
// rejected value leaves the field unchanged and gives false.
bool JPreferenceList::applyEntry(JItem& item, int field, const std::string& value) const {
    if (!skipsUnsuitableValues()) {
        item.set(field, value);
        return true;
    }
    try {
        item.set(field, value);  // raises before the field changes
        return true;
    } catch (const JException&) {
        return false;
    }
}

bool JPreferenceList::applySaved(JItem& item) const {
    bool any = false;
    const int count = item.descriptor().fieldCount();
    for (int field = kPrefFlags; field < count; ++field) {
        if (const PreferenceEntry* entry = lookup(item, field)) {
            // applyEntry comes first so it runs even after an earlier field succeeded; the result
            // is true when any field took a value.
            any = applyEntry(item, field, entry->value) || any;
        }
    }
    return any;
}

void JPreferenceList::applySavedWithDefault(JItem& item, int defaultField,
                                            std::string_view defaultText) {
    bool usedDefault = false;
    const int count = item.descriptor().fieldCount();
    for (int field = kPrefFlags; field < count; ++field) {
        const PreferenceEntry* entry = lookup(item, field);
        const bool applied = entry != nullptr && !(field == defaultField && entry->value.empty()) &&
                             applyEntry(item, field, entry->value);
        // A missing, empty or rejected saved value for defaultField is replaced by defaultText,
        // and the whole item is then stored so the list holds that default from then on.
        if (field == defaultField && !applied) {
            item.set(field, std::string(defaultText));
            usedDefault = true;
        }
    }
    if (usedDefault) {
        storeItem(item);
    }
}

// Nothing is read or written here; both report false.
bool JPreferenceList::read() {
    return false;
}

bool JPreferenceList::write() {
    return false;
}

void JPreferenceList::clear() {
    m_entries.clear();
}

}  // namespace qo
