/*
 * Holds one record's field values, typed by a JItemDescriptor: texts and ints sit in slot vectors
 * indexed by field number, and extra objects sit in a small list of field and object pairs. Writes
 * go through set or setInt, which validate first, store only a real change, call changed for that
 * field and mark the item changed; set also recomposes the name when a name-component field is
 * written. readText fills the fields from a tab-separated line, and toString writes them back in
 * that same field order and separator form.
 */
#include "model/item.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>

#include "foundation/exceptions.h"
#include "foundation/qo_string.h"
#include "model/item_list.h"
#include "model/stored_text.h"

namespace qo {

namespace {
// A shared empty string, so that emptyText can hand out a reference.
const std::string kEmpty;

// Where the value that starts at pos ends: at the next tab, or at the end of the line. Eight
// bytes are looked at a step while eight remain: a line holds a value every few bytes, and a
// student's line is a thousand bytes and more.
std::size_t valueEnd(std::string_view line, std::size_t pos) {
    const char* bytes = line.data();
    const std::size_t size = line.size();
    // Only on little-endian hosts, where the first byte in memory is the lowest byte of the word;
    // other hosts use the byte loop alone.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHighs = 0x8080808080808080u;
        // readText never passes a pos beyond the size, so the subtraction does not wrap.
        while (size - pos >= sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + pos, sizeof word);
            // XOR with a tab in every byte turns each tab into a zero byte and leaves every other
            // byte non-zero.
            const uint64_t tabs = word ^ (kOnes * '\t');  // a zero byte where a tab was
            // The lowest byte marked is the first zero byte: a false mark lies above a true one.
            const uint64_t marks = (tabs - kOnes) & ~tabs & kHighs;
            // The mark of a zero byte is its bit 7, so the byte index is the bit index divided by
            // 8: a tab at byte 3 marks bit 31, and 31 / 8 gives 3.
            if (marks != 0) return pos + static_cast<std::size_t>(std::countr_zero(marks) / 8);
            pos += sizeof word;
        }
    }
    while (pos < size && bytes[pos] != '\t') ++pos;
    return pos;
}
// Relaxed ordering is enough because only uniqueness matters, and the +1 makes the first serial 1.
std::atomic<uint64_t> g_serials{0};  // hands out item serials; holds no state of any item
}  // namespace

JItem::JItem(const JItemDescriptor& descriptor)
    : m_descriptor(&descriptor),
      m_kind(descriptor.kind()),
      m_texts(static_cast<std::size_t>(descriptor.fieldCount())),
      m_numbers(static_cast<std::size_t>(descriptor.fieldCount()), 0),
      m_serial(g_serials.fetch_add(1, std::memory_order_relaxed) + 1) {
    // Every new student has over two hundred fields, most of them empty texts: the slots start
    // empty and only the fields with a default are written.
    const std::vector<int32_t>& ints = descriptor.defaultInts();
    for (int f = 0; f < descriptor.fieldCount(); ++f) {
        const auto i = static_cast<std::size_t>(f);
        switch (descriptor.fieldTypeUnchecked(f)) {
            case kFieldText: {
                const std::string& d = descriptor.defaultText(f);
                if (!d.empty()) m_texts[i].text = d;
                break;
            }
            case kFieldInt:
                // defaultInts is read at the field's own position, so it needs an entry for every
                // int field's number.
                m_numbers[i] = ints[i];
                break;
            default:
                break;
        }
    }
    if (descriptor.descriptorFlags() & kDescriptorAutoKey) {
        // For a descriptor with the auto-key flag, field 0 takes a fresh key from the list that
        // field 0 links to, when there is one.
        if (JItemList* own = descriptor.fieldList(0)) m_numbers[0] = own->newKey();
    }
    // set recomposes the name only while m_compose is true, and it is switched on here, before
    // initialise runs.
    m_compose = true;
    initialise();
}

void JItem::rebind(const JItemDescriptor& descriptor) {
    // Only the descriptor pointer changes; the slot vectors are sized by field count, so a
    // descriptor with another count is refused.
    if (descriptor.fieldCount() != m_descriptor->fieldCount())
        throw JException(
            LiteralText{"JItem.rebind(" + descriptor.name() + ") field count differs"});
    m_descriptor = &descriptor;
}

void JItem::throwNoField(int field) const {
    throw JArrayIndexOutofBoundsException(
        LiteralText{"JItem(" + m_descriptor->name() + ") has no field " + std::to_string(field)});
}

const std::string& JItem::emptyText() {
    return kEmpty;
}

std::string JItem::getText(int field) const {
    checkField(field);
    switch (m_descriptor->fieldType(field)) {
        case kFieldText:
            return textAt(field);
        case kFieldInt:
            return intToText(numberAt(field));
        default:
            return {};
    }
}

int32_t JItem::getIntOther(int field) const {
    checkField(field);
    // A text field is parsed with valueOfClass; any other type gives -1.
    return m_descriptor->fieldType(field) == kFieldText ? valueOfClass(&textAt(field)) : -1;
}

void JItem::checkValid(int field, const std::string& text) const {
    if (!(m_descriptor->fieldFlags(field) & kFieldValidated)) return;
    if (const JFieldValidator* v = m_descriptor->validator(field)) {
        if (auto why = v->reject(field, text)) throw JValidateException(LiteralText{*why});
    }
}

void JItem::set(int field, std::string_view text) {
    checkField(field);
    const uint32_t flags = m_descriptor->fieldFlagsUnchecked(field);
    const uint32_t type = flags & kFieldTypeMask;
    // Validation runs before any slot is touched, so a rejected text leaves the item as it was.
    if (flags & kFieldValidated) checkValid(field, std::string(text));
    if (type == kFieldText) {
        std::string& current = textAt(field);
        // An equal value calls no changed, but kItemChanged is still set below.
        if (current != text) {
            current.assign(text);
            changed(field);
        }
    } else if (type == kFieldInt) {
        const std::string t(text);
        const int32_t number = valueOfClass(&t);  // raises before anything changes
        int32_t& current = numberAt(field);
        if (current != number) {
            current = number;
            changed(field);
        }
    }
    // composeName switches m_compose off while it writes the name field, so that write does not
    // start another compose.
    if (m_compose && (flags & kFieldNameComponent)) composeName();
    m_flags |= kItemChanged;
}

std::string JItem::multiLineText(int field) const {
    return fromStoredText(getValue(field));
}

void JItem::setMultiLineText(int field, std::string_view text) {
    set(field, toStoredText(text));
}

void JItem::setInt(int field, int32_t value) {
    checkField(field);
    const uint32_t type = m_descriptor->fieldType(field);
    // Unlike set, setInt never recomposes the name.
    if (m_descriptor->fieldFlags(field) & kFieldValidated) checkValid(field, intToText(value));
    if (type == kFieldInt) {
        int32_t& current = numberAt(field);
        if (current != value) {
            current = value;
            changed(field);
        }
    } else if (type == kFieldText) {
        std::string text = intToText(value);
        std::string& current = textAt(field);
        if (current != text) {
            current = std::move(text);
            changed(field);
        }
    }
    m_flags |= kItemChanged;
}

void JItem::addInt(int field, int32_t delta) {
    // The addition is done unsigned so that overflow wraps instead of being undefined: 2147483647
    // plus 1 gives -2147483648.
    setInt(field, static_cast<int32_t>(static_cast<uint32_t>(getInt(field)) +
                                       static_cast<uint32_t>(delta)));
}

void JItem::setReal(int field, double value) {
    set(field, realToText(value));
}

double JItem::getReal(int field) const {
    return realValue(m_descriptor->fieldType(field) == kFieldText ? textAt(field) : getText(field));
}

void JItem::setObject(int field, std::shared_ptr<JItemObject> object) {
    checkField(field);
    // Each field has at most one entry, and a new object replaces the old one in place, even when
    // the new one is null. A null for a field not yet listed adds nothing.
    for (auto& entry : m_objects) {
        if (entry.first == field) {
            entry.second = std::move(object);
            return;
        }
    }
    if (object) m_objects.emplace_back(field, std::move(object));
}

JItemObject* JItem::getObject(int field) const {
    checkField(field);
    for (const auto& entry : m_objects)
        if (entry.first == field) return entry.second.get();
    return nullptr;
}

void JItem::composeName() {
    const int nameField = m_descriptor->nameField();
    // Without a name field there is nothing to compose.
    if (nameField < 0) return;
    m_compose = false;
    std::string joined;
    bool first = true;
    // Parts are joined with single spaces. An upper-flagged part becomes all capitals, a part with
    // no lowercase letter such as "SMITH" goes through capitaliseWords, and any other part stays
    // as typed. An empty first part leaves a leading space, which trim then removes.
    for (int f : m_descriptor->nameComponents()) {
        const std::string& part = textAt(f);
        if (!first) joined += ' ';
        first = false;
        if (m_descriptor->fieldFlags(f) & kFieldUpperComponent)
            joined += toUpperCase(part);
        else if (hasNoLowercase(part))
            joined += capitaliseWords(part);
        else
            joined += part;
    }
    try {
        set(nameField, trim(joined));
    } catch (...) {
        // m_compose is restored before the exception leaves, so later writes still compose the
        // name.
        m_compose = true;
        throw;
    }
    m_compose = true;
}

void JItem::copyFrom(const JItem& other) {
    // Copying onto itself does nothing.
    if (&other == this) return;
    if (other.m_descriptor->fieldCount() != m_descriptor->fieldCount())
        throw JException(
            LiteralText{"JItem.copyFrom(" + m_descriptor->name() + ") field count differs"});
    // Only the field counts are compared; this item keeps its own descriptor.
    m_texts = other.m_texts;
    m_numbers = other.m_numbers;
    m_objects = other.m_objects;
    m_kind = other.m_kind;
    m_flags = other.m_flags;
    m_attached = other.m_attached;
    // The attached number stays: it is this item's place in its owner's tables, not a value.
    if (JItemObserver* o = m_descriptor->observer()) o->itemReplaced(*this);
}

bool JItem::sameValues(const JItem& other) const {
    // Items with different descriptors are unequal even when their values match. Only text and int
    // fields are compared; objects and flags are not.
    if (other.m_descriptor != m_descriptor) return false;
    for (int f = 0; f < m_descriptor->fieldCount(); ++f) {
        const auto i = static_cast<std::size_t>(f);
        switch (m_descriptor->fieldType(f)) {
            case kFieldText:
                if (m_texts[i].text != other.m_texts[i].text) return false;
                break;
            case kFieldInt:
                if (m_numbers[i] != other.m_numbers[i]) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

int JItem::compareField(const JItem& other, int field) const {
    switch (m_descriptor->fieldType(field)) {
        case kFieldText:
            // Case is ignored when comparing texts.
            return compareToIgnoreCase(textAt(field), other.textAt(field));
        case kFieldInt: {
            // The difference is widened to 64 bits, so -2147483648 minus 2147483647 cannot
            // overflow.
            int64_t d = int64_t{numberAt(field)} - other.numberAt(field);
            return d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
        default:
            return 0;
    }
}

bool JItem::readText(std::string_view line, ReadMode mode) {
    const bool keep = mode == ReadMode::keep;
    const int n = m_descriptor->fieldCount();
    const std::size_t size = line.size();
    std::size_t pos = 0;
    for (int f = 0; f < n; ++f) {
        // pos passes the size only once the last value is used up: with "a\tb" (size 3) and three
        // fields, pos reaches 4 after the second field, so the read fails. Values beyond the field
        // count are ignored.
        if (pos > size) return false;  // fewer values than fields
        const std::size_t tab = valueEnd(line, pos);
        const std::string_view value = line.substr(pos, tab - pos);
        pos = tab + 1;
        const uint32_t flags = m_descriptor->fieldFlagsUnchecked(f);
        const uint32_t type = flags & kFieldTypeMask;
        // A plain text has no check and no name part, so writing it directly does what set would
        // do, without the string conversions.
        if (type == kFieldText && !(flags & (kFieldValidated | kFieldNameComponent))) {
            // In the other mode, plain texts are left untouched and only checked, name and number
            // fields are set.
            if (!keep) continue;
            // What set does for a text that needs no check and names no one.
            std::string& text = m_texts[static_cast<std::size_t>(f)].text;
            if (text != value) {
                text.assign(value);
                changed(f);
            }
            m_flags |= kItemChanged;
            continue;
        }
        if (type != kFieldText && type != kFieldInt) continue;  // consumed and ignored
        try {
            set(f, value);
        } catch (const JNumberFormatException&) {
            return false;
        } catch (const JValidateException&) {
            return false;
        }
    }
    return true;
}

std::string JItem::toString() const {
    // Every item of a saved markbook passes here: the line is sized once and filled in place.
    const int n = m_descriptor->fieldCount();
    // The room allows a byte per field for the tabs, each text's length, 11 bytes per int (enough
    // for "-2147483648") and 2 bytes for "-1".
    std::size_t room = static_cast<std::size_t>(n);  // a tab between values, 11 bytes a number
    for (int f = 0; f < n; ++f) {
        const uint32_t type = m_descriptor->fieldTypeUnchecked(f);
        room += type == kFieldText ? m_texts[static_cast<std::size_t>(f)].text.size()
                                   : (type == kFieldInt ? 11 : 2);
    }
    // The line is zero-filled at first and later cut down to the bytes actually written.
    std::string line(room, '\0');
    char* out = line.data();
    for (int f = 0; f < n; ++f) {
        if (f > 0) *out++ = '\t';
        const auto i = static_cast<std::size_t>(f);
        switch (m_descriptor->fieldTypeUnchecked(f)) {
            case kFieldText:
                out = std::copy(m_texts[i].text.begin(), m_texts[i].text.end(), out);
                break;
            case kFieldInt:
                // The plain decimal of intToText.
                out = std::to_chars(out, out + 11, m_numbers[i]).ptr;
                break;
            default:
                *out++ = '-';
                *out++ = '1';
                break;
        }
    }
    line.resize(static_cast<std::size_t>(out - line.data()));
    return line;
}

std::string JItem::columnText(int column) const {
    const int field = m_descriptor->columnField(column);
    const int flag = m_descriptor->columnFlag(column);
    // A negative flag marks a plain field column; otherwise the column shows one of two texts,
    // depending on the field's bits.
    if (flag < 0) return getText(field);
    const auto& fc = m_descriptor->flagColumn(flag);
    return hasBits(field, fc.mask) ? fc.setText : fc.clearText;
}

void JItem::setColumnText(int column, std::string_view text) {
    const int field = m_descriptor->columnField(column);
    // A read-only field returns before the item is marked changed.
    if (m_descriptor->fieldFlags(field) & kFieldReadOnly) return;
    const int flag = m_descriptor->columnFlag(column);
    if (flag < 0) {
        set(field, text);
    } else if (!text.empty()) {
        const auto& fc = m_descriptor->flagColumn(flag);
        // Only the first letter, with case ignored, decides: with a setText of "Yes", "y" or "yes"
        // sets the bits and any other text clears them. An empty text changes no bits but still
        // marks the item changed.
        const char first = toUpperCase(text.substr(0, 1))[0];
        const bool on = !fc.setText.empty() && first == toUpperCase(fc.setText.substr(0, 1))[0];
        on ? setBits(field, fc.mask) : clearBits(field, fc.mask);
    }
    m_flags |= kItemChanged;
}

std::string JItem::columnName(int column) const {
    const int flag = m_descriptor->columnFlag(column);
    if (flag < 0) return m_descriptor->fieldName(m_descriptor->columnField(column));
    return m_descriptor->flagColumn(flag).caption;
}

std::string JItem::linkedName(int field) const {
    const int32_t key = getInt(field);
    // A key of 0 means no link.
    if (key == 0) return {};
    const JItemList* list = m_descriptor->fieldList(field);
    if (!list) return {};
    const JItem* item = list->findKey(key);
    // A key that is not in the list gives an empty name.
    return item ? item->name() : std::string();
}

}  // namespace qo
