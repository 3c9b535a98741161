/*
 * Builds and serves the schema of one record kind. The constructor checks that the three parallel
 * arrays match, sizes the per-field list and validator tables, and calls analyse, which derives
 * the column view, the name components and the name and flags fields from the flag words.
 * setFlagNames replaces the flag columns and runs analyse again, which resets the column order to
 * identity, so setColumnOrder has to come after it. Integer defaults are parsed on demand into
 * mutable caches, so const readers fill them.
 */
#include "model/item_descriptor.h"

#include <stdexcept>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

JItemDescriptor::JItemDescriptor(std::string name, std::vector<std::string> fieldNames,
                                 std::vector<uint32_t> fieldFlags,
                                 std::vector<std::string> defaults, int32_t descriptorFlags,
                                 int32_t kind)
    : m_name(std::move(name)),
      m_kind(kind),
      m_descriptorFlags(descriptorFlags),
      m_fieldNames(std::move(fieldNames)),
      m_fieldFlags(std::move(fieldFlags)),
      m_defaults(std::move(defaults)) {
    const std::size_t n = m_fieldFlags.size();
    // A descriptor needs 1 to kMaxFields fields, and every array must have exactly one entry per
    // field; anything else throws before any table is built.
    if (n < 1 || n > static_cast<std::size_t>(kMaxFields) || m_fieldNames.size() != n ||
        m_defaults.size() != n)
        throw std::invalid_argument("item descriptor " + m_name + ": field arrays do not match");
    // A null entry means the field has no linked list or validator.
    m_fieldLists.assign(n, nullptr);
    m_validators.assign(n, nullptr);
    // No flag columns exist yet, so a hidden field marked kFieldFlagColumns contributes no columns
    // until setFlagNames runs.
    analyse();
}

int JItemDescriptor::findField(const std::string& fieldName) const {
    for (std::size_t i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i] == fieldName) return static_cast<int>(i);
    return -1;
}

void JItemDescriptor::setFlagNames(int32_t mask, const std::vector<std::string>& captions) {
    m_flagColumns.clear();
    std::size_t next = 0;
    // Bits 0 to 30 are scanned, never the sign bit, and the loop stops when captions run out;
    // extra captions are ignored. For example, mask 0x0A with captions {"A","B"} gives "A" for bit
    // 1 and "B" for bit 3.
    for (int bit = 0; bit <= 30 && next < captions.size(); ++bit) {
        int32_t b = int32_t{1} << bit;
        if (!(mask & b)) continue;
        m_flagColumns.push_back({b, captions[next++], message(kMsgNo), message(kMsgYes)});
    }
    // The column list is rebuilt so that the new flag columns appear at the kFieldFlagColumns
    // field, and any earlier column order is discarded.
    analyse();
}

void JItemDescriptor::setColumnOrder(std::vector<int> order) {
    // Only the size is checked; entry maps each shown column through this order to a position in
    // the column list.
    if (order.size() != m_columns.size())
        throw std::invalid_argument("item descriptor " + m_name + ": column order size");
    m_columnOrder = std::move(order);
}

void JItemDescriptor::setFieldList(int field, JItemList* list) {
    // vector::at throws for a field outside the table; a negative field becomes a huge index and
    // also throws.
    m_fieldLists.at(index(field)) = list;
}

void JItemDescriptor::setValidator(int field, const JFieldValidator* validator) {
    m_validators.at(index(field)) = validator;
}

const JItemDescriptor::Column& JItemDescriptor::entry(int column) const {
    if (column < 0 || column >= columnCount())
        throw JArrayIndexOutofBoundsException(
            LiteralText{m_name + " has no column " + std::to_string(column)});
    return m_columns[static_cast<std::size_t>(m_columnOrder[static_cast<std::size_t>(column)])];
}

int32_t JItemDescriptor::defaultInt(int field) const {
    const std::size_t i = index(field);
    // Both caches are created together on first use.
    if (m_defaultIntParsed.size() != m_defaults.size()) {
        m_defaultInts.assign(m_defaults.size(), 0);
        m_defaultIntParsed.assign(m_defaults.size(), false);
    }
    if (!m_defaultIntParsed.at(i)) {
        const std::string& d = m_defaults[i];
        // The parsed mark is set only after parsing returns, so a default that raises leaves the
        // field unmarked and is tried again.
        m_defaultInts[i] = d.empty() ? 0 : valueOfClass(&d);  // a bad default raises each time
        m_defaultIntParsed[i] = true;
    }
    return m_defaultInts[i];
}

const std::vector<int32_t>& JItemDescriptor::defaultInts() const {
    if (!m_defaultIntsReady) {
        for (std::size_t i = 0; i < m_fieldFlags.size(); ++i)
            if ((m_fieldFlags[i] & kFieldTypeMask) == kFieldInt) defaultInt(static_cast<int>(i));
        // With no integer fields defaultInt is never called, so the cache is sized here to give
        // every field an entry.
        if (m_defaultInts.size() != m_defaults.size()) m_defaultInts.assign(m_defaults.size(), 0);
        m_defaultIntsReady = true;
    }
    return m_defaultInts;
}

// A shown field gives one ordinary column. A hidden field with kFieldFlagColumns gives one column
// per flag column, and any other hidden field gives none. For example, fields [shown, hidden with
// flag columns, shown] with two flag columns give columns {0,-1},{1,0},{1,1},{2,-1}, and a first
// flag column of 1.
void JItemDescriptor::analyse() {
    m_columns.clear();
    m_components.clear();
    m_componentSet.assign(m_fieldFlags.size(), false);
    m_nameField = m_flagsField = m_firstFlagColumn = -1;
    m_hasObjectFields = false;
    for (std::size_t i = 0; i < m_fieldFlags.size(); ++i) {
        const uint32_t f = m_fieldFlags[i];
        const int field = static_cast<int>(i);
        const bool hidden = (f & kFieldHidden) || (f & kFieldTypeHidesBit);
        if (!hidden) {
            m_columns.push_back({field, -1});
        } else if (f & kFieldFlagColumns) {
            if (!m_flagColumns.empty()) m_firstFlagColumn = static_cast<int>(m_columns.size());
            for (std::size_t k = 0; k < m_flagColumns.size(); ++k)
                m_columns.push_back({field, static_cast<int>(k)});
        }
        if (f & kFieldNameComponent) {
            m_components.push_back(field);
            m_componentSet[i] = true;
        }
        // If several fields carry the name or flags bit, the last one wins.
        if (f & kFieldNameField) m_nameField = field;
        if (f & kFieldFlagsField) m_flagsField = field;
        if ((f & kFieldTypeMask) == kFieldObject) m_hasObjectFields = true;
    }
    // The order always restarts as identity, so it matches the rebuilt column count.
    m_columnOrder.resize(m_columns.size());
    for (std::size_t c = 0; c < m_columnOrder.size(); ++c) m_columnOrder[c] = static_cast<int>(c);
}

}  // namespace qo
