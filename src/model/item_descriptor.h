#pragma once

// The schema of one kind of record: up to 256 typed fields addressed by index, each with one
// 32-bit flag word (width, type and behaviour bits), a name and a default text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qo {

class JItem;
class JItemList;

// Told of every change of a field value of the items of a descriptor, so that what an owner
// derives from those values (decoded results, the record of what changed since the last
// refresh) follows every write, whichever path it takes. A write of the value a field already
// holds is no change.
class JItemObserver {
public:
    explicit JItemObserver(int kind) : m_kind(kind) {}
    virtual ~JItemObserver() = default;
    // What kind of observer this is, so that a reader can find its own without a cast search.
    int observerKind() const { return m_kind; }
    virtual void fieldChanged(const JItem& item, int field) noexcept = 0;
    // Any field may have changed (the item was copied over).
    virtual void itemReplaced(const JItem& item) noexcept = 0;

private:
    int m_kind;
};

// Field flag word bits.
inline constexpr uint32_t kFieldWidthMask = 0xFFF;
inline constexpr uint32_t kFieldTypeMask = 0x7000;
inline constexpr uint32_t kFieldText = 0x1000;
inline constexpr uint32_t kFieldInt = 0x2000;
inline constexpr uint32_t kFieldObject = 0x3000;
inline constexpr uint32_t kFieldExternalText = 0x4000;
inline constexpr uint32_t kFieldExternalText2 = 0x5000;
inline constexpr uint32_t kFieldTypeHidesBit = 0x4000;  // types 4 and 5 are never columns
inline constexpr uint32_t kFieldNameField = 0x10000;
inline constexpr uint32_t kFieldNameComponent = 0x20000;
inline constexpr uint32_t kFieldKeyMark = 0x40000;
inline constexpr uint32_t kFieldHidden = 0x80000;
inline constexpr uint32_t kFieldSystemMark = 0x100000;
inline constexpr uint32_t kFieldReadOnly = 0x200000;
inline constexpr uint32_t kFieldUpperComponent = 0x400000;
inline constexpr uint32_t kFieldFlagColumns = 0x2000000;
inline constexpr uint32_t kFieldFlagsField = 0x4000000;
inline constexpr uint32_t kFieldReference = 0x20000000;
inline constexpr uint32_t kFieldValidated = 0x40000000;

// Descriptor flags.
inline constexpr int32_t kDescriptorNoKeyIndex = 4;
inline constexpr int32_t kDescriptorAutoKey = 0x8000000;

inline constexpr int kMaxFields = 256;

// Answers the message that rejects a value, or nothing when the value is acceptable.
class JFieldValidator {
public:
    virtual ~JFieldValidator() = default;
    virtual std::optional<std::string> reject(int field, const std::string& text) const = 0;
};

class JItemDescriptor {
public:
    struct FlagColumn {
        int32_t mask = 0;
        std::string caption;
        std::string clearText;
        std::string setText;
    };

    // The three arrays are parallel, one entry a field (1 to 256 fields).
    JItemDescriptor(std::string name, std::vector<std::string> fieldNames,
                    std::vector<uint32_t> fieldFlags, std::vector<std::string> defaults,
                    int32_t descriptorFlags, int32_t kind);

    JItemDescriptor(const JItemDescriptor&) = delete;
    JItemDescriptor& operator=(const JItemDescriptor&) = delete;

    const std::string& name() const { return m_name; }
    int32_t kind() const { return m_kind; }
    int32_t descriptorFlags() const { return m_descriptorFlags; }

    int fieldCount() const { return static_cast<int>(m_fieldFlags.size()); }
    const std::string& fieldName(int field) const { return m_fieldNames.at(index(field)); }
    uint32_t fieldFlags(int field) const { return m_fieldFlags.at(index(field)); }
    uint32_t fieldType(int field) const { return fieldFlags(field) & kFieldTypeMask; }
    // For callers that have checked the field already (an item's slot exists for it).
    uint32_t fieldTypeUnchecked(int field) const {
        return m_fieldFlags[index(field)] & kFieldTypeMask;
    }
    uint32_t fieldFlagsUnchecked(int field) const { return m_fieldFlags[index(field)]; }
    bool fieldHas(int field, uint32_t bits) const { return (fieldFlags(field) & bits) == bits; }
    const std::string& defaultText(int field) const { return m_defaults.at(index(field)); }
    // The default of an integer field as a number, parsed once: every new item starts from it.
    int32_t defaultInt(int field) const;
    // The defaults of every integer field, parsed on first use (a bad one raises each time, as
    // defaultInt does for its field); entries of other fields are 0.
    const std::vector<int32_t>& defaultInts() const;
    int findField(const std::string& fieldName) const;  // -1 when absent

    // The set bits of mask, lowest first, become flag columns with the captions in order.
    void setFlagNames(int32_t mask, const std::vector<std::string>& captions);
    void setColumnOrder(std::vector<int> order);
    void setFieldList(int field, JItemList* list);
    JItemList* fieldList(int field) const { return m_fieldLists.at(index(field)); }
    void setValidator(int field, const JFieldValidator* validator);
    const JFieldValidator* validator(int field) const { return m_validators.at(index(field)); }

    // Column view: a column maps through the column order to a field, or to a flag column.
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int columnField(int column) const { return entry(column).field; }
    int columnFlag(int column) const { return entry(column).flag; }  // -1 for ordinary columns
    const FlagColumn& flagColumn(int flag) const {
        return m_flagColumns.at(static_cast<std::size_t>(flag));
    }
    int flagColumnCount() const { return static_cast<int>(m_flagColumns.size()); }
    int firstFlagColumn() const { return m_firstFlagColumn; }

    int nameField() const { return m_nameField; }
    int flagsField() const { return m_flagsField; }
    const std::vector<int>& nameComponents() const { return m_components; }
    bool isNameComponent(int field) const { return m_componentSet.at(index(field)); }
    bool hasObjectFields() const { return m_hasObjectFields; }

    // The one observer of the items of this descriptor (null: none). Set by the owner of the
    // items, which must unset it before it goes.
    JItemObserver* observer() const { return m_observer; }
    void setObserver(JItemObserver* observer) const { m_observer = observer; }

private:
    struct Column {
        int field;
        int flag;
    };
    static std::size_t index(int field) { return static_cast<std::size_t>(field); }
    const Column& entry(int column) const;
    void analyse();

    std::string m_name;
    int32_t m_kind;
    int32_t m_descriptorFlags;
    std::vector<std::string> m_fieldNames;
    std::vector<uint32_t> m_fieldFlags;
    std::vector<std::string> m_defaults;
    mutable std::vector<int32_t> m_defaultInts;
    mutable std::vector<bool> m_defaultIntParsed;
    mutable bool m_defaultIntsReady = false;
    std::vector<JItemList*> m_fieldLists;
    std::vector<const JFieldValidator*> m_validators;
    std::vector<FlagColumn> m_flagColumns;
    std::vector<Column> m_columns;
    std::vector<int> m_columnOrder;
    std::vector<int> m_components;
    std::vector<bool> m_componentSet;
    int m_nameField = -1;
    int m_flagsField = -1;
    int m_firstFlagColumn = -1;
    bool m_hasObjectFields = false;
    mutable JItemObserver* m_observer = nullptr;
};

}  // namespace qo
