#pragma once

// One described record: a value per field of its descriptor. Text fields hold bytes, integer
// fields int32 values, object fields a shared reference (copies of an item share the object).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/item_descriptor.h"

namespace qo {

// Base of the objects an item may hold in an object field (a task's calculation engine).
class JItemObject {
public:
    virtual ~JItemObject() = default;
};

// Item flag word: set whenever a field value is set. The other bits belong to the owner.
inline constexpr int32_t kItemChanged = 0x20000000;

class JItem {
public:
    explicit JItem(const JItemDescriptor& descriptor);
    virtual ~JItem() = default;
    JItem(const JItem&) = delete;
    JItem& operator=(const JItem&) = delete;

    // Clears the run-time state; called by the owner after creation and after a read.
    virtual void initialise() {}

    const JItemDescriptor& descriptor() const { return *m_descriptor; }
    // Binds the item to another descriptor of the same field count (preference items are read
    // with the generic descriptor and then given their own).
    void rebind(const JItemDescriptor& descriptor);
    int32_t kind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }

    int32_t key() const { return getInt(0); }
    const std::string& name() const { return getValue(1); }

    std::string getText(int field) const;
    // Results and keys are read for every shown student on each refresh: the common cases are
    // inline, the conversions out of line.
    int32_t getInt(int field) const {
        checkField(field);
        return m_descriptor->fieldTypeUnchecked(field) == kFieldInt
                   ? m_numbers[static_cast<std::size_t>(field)]
                   : getIntOther(field);
    }
    // The stored text (empty for non-text fields).
    const std::string& getValue(int field) const {
        checkField(field);
        return m_descriptor->fieldTypeUnchecked(field) == kFieldText
                   ? m_texts[static_cast<std::size_t>(field)].text
                   : emptyText();
    }
    void set(int field, std::string_view text);
    // Asks the processor to bring the field's text near ahead of its use (no effect otherwise).
    // A walk over a thousand students reads each one's result from a different place in memory:
    // asking a few students ahead lets those reads overlap instead of waiting one by one.
    void prefetch(int field) const noexcept {
        if (static_cast<std::size_t>(field) < m_texts.size())
            __builtin_prefetch(&m_texts[static_cast<std::size_t>(field)]);
    }
    // A multi-line text (note, report comment, description) as the teacher wrote it. The field
    // holds its stored form, which no editor, importer, export or report chooses for itself.
    std::string multiLineText(int field) const;
    void setMultiLineText(int field, std::string_view text);
    void setInt(int field, int32_t value);
    void addInt(int field, int32_t delta);
    void setReal(int field, double value);
    double getReal(int field) const;
    void setObject(int field, std::shared_ptr<JItemObject> object);
    JItemObject* getObject(int field) const;

    bool hasBits(int field, int32_t mask) const { return (getInt(field) & mask) == mask; }
    void setBits(int field, int32_t mask) { setInt(field, getInt(field) | mask); }
    void clearBits(int field, int32_t mask) { setInt(field, getInt(field) & ~mask); }
    void changeBits(int field, int32_t setMask, int32_t clearMask) {
        setInt(field, setMask | (getInt(field) & ~clearMask));
    }

    int32_t flags() const { return m_flags; }
    bool hasFlags(int32_t mask) const { return (m_flags & mask) == mask; }
    void setFlags(int32_t mask) { m_flags |= mask; }
    void clearFlags(int32_t mask) { m_flags &= ~mask; }

    void copyFrom(const JItem& other);
    bool sameValues(const JItem& other) const;
    int compareField(const JItem& other, int field) const;

    // The tab-separated text line of the file: false when the line has too few values or an
    // integer value does not parse (the fields read before it keep their new values).
    // Checking a line (the read-back of a file just written) answers the same without keeping
    // the texts that nothing checks: they always read, and they are most of a student's line.
    enum class ReadMode { keep, check };
    bool readText(std::string_view line, ReadMode mode = ReadMode::keep);
    std::string toString() const;

    int columnCount() const { return m_descriptor->columnCount(); }
    std::string columnText(int column) const;
    void setColumnText(int column, std::string_view text);
    std::string columnName(int column) const;
    bool isFlagColumn(int column) const { return m_descriptor->columnFlag(column) >= 0; }

    // The name of the item whose key a reference field holds, from the field's linked list.
    std::string linkedName(int field) const;

    void* attachedObject() const { return m_attached; }
    void setAttachedObject(void* object) { m_attached = object; }
    int32_t attachedInt() const { return m_attachedInt; }
    // A number no other item of the process had or will have: unlike the address, it tells a
    // new item from a destroyed one that lay at the same place.
    uint64_t serial() const { return m_serial; }
    void setAttachedInt(int32_t value) { m_attachedInt = value; }

protected:
    bool composing() const { return m_compose; }

private:
    // Texts and integers lie apart. A text is one string on a boundary of its own size, so a
    // calculation walking one result across a thousand students touches one cache line per
    // student, never two; the integers of an item lie together.
    struct alignas(32) TextSlot {
        std::string text;
    };
    void checkField(int field) const {
        if (static_cast<std::size_t>(field) >= m_numbers.size()) [[unlikely]]
            throwNoField(field);
    }
    const std::string& textAt(int field) const {
        checkField(field);
        return m_texts[static_cast<std::size_t>(field)].text;
    }
    std::string& textAt(int field) {
        checkField(field);
        return m_texts[static_cast<std::size_t>(field)].text;
    }
    int32_t numberAt(int field) const {
        checkField(field);
        return m_numbers[static_cast<std::size_t>(field)];
    }
    int32_t& numberAt(int field) {
        checkField(field);
        return m_numbers[static_cast<std::size_t>(field)];
    }
    [[noreturn]] void throwNoField(int field) const;
    int32_t getIntOther(int field) const;
    static const std::string& emptyText();
    void checkValid(int field, const std::string& text) const;
    void composeName();
    void changed(int field) const {
        if (JItemObserver* o = m_descriptor->observer()) o->fieldChanged(*this, field);
    }

    const JItemDescriptor* m_descriptor;
    int32_t m_kind;
    int32_t m_flags = 0;
    std::vector<TextSlot> m_texts;
    std::vector<int32_t> m_numbers;
    std::vector<std::pair<int, std::shared_ptr<JItemObject>>> m_objects;
    void* m_attached = nullptr;
    int32_t m_attachedInt = 0;
    uint64_t m_serial;
    bool m_compose = false;
};

}  // namespace qo
