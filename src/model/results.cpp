/*
 * Turns the result texts held in students' result slots into numbers with flags, rounds them,
 * formats calculated values back into text, and keeps DecodedResults, an item observer that
 * decodes each covered student and task cell once. A text passes through stripResultMarker, which
 * removes a leading marker and sets its flag, then through a fast short-number decode or the
 * general check and conversion. resultValue answers from the table when DecodedResults::of finds
 * it and it covers both the student and the task, and decodes the text otherwise. cover must run
 * before entries are read; after that, fieldChanged and itemReplaced re-decode the cells they
 * touch.
 */
#include "model/results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"

namespace qo {

namespace {

// The conversion's guard: before a digit is added to the whole part, a value this large means
// the text cannot be converted.
constexpr int64_t kConversionGuard = 214748354;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the whole part of a number text is too long for the real conversion. The text must
// already satisfy isResultNumber.
bool wholePartOverflows(std::string_view number) noexcept {
    std::size_t i = (!number.empty() && number[0] == '-') ? 1 : 0;
    int64_t p = 0;
    // The loop stops at the point, so decimal digits never count towards the overflow.
    for (; i < number.size() && number[i] != '.'; ++i) {
        // Checked before each digit is added, so the text overflows only when digits remain after
        // the running value has reached the guard: "2147483540" has reached 214748354 after nine
        // digits, so its tenth digit overflows, while "214748354" alone does not.
        if (p >= kConversionGuard) {
            return true;
        }
        p = p * 10 + (number[i] - '0');
    }
    return false;
}

// The value of a text that satisfies isResultNumber and does not overflow.
double convert(std::string_view number) noexcept {
    try {
        return realValue(number);
    } catch (...) {
        return 0.0;  // unreachable after the overflow check; a decode never throws
    }
}

// Rounds a number text (isResultNumber) half up on its written digits into buf, as
// roundDecimals does. Answers the rounded text, or an empty view when buf is too small.
std::string_view roundInto(std::string_view number, int places, char* buf,
                           std::size_t size) noexcept {
    // Negative places are treated as zero.
    if (places < 0) {
        places = 0;
    }
    const std::size_t dot = number.find('.');
    // Without a point the whole text is copied and the point and zeros are appended: "72" with 2
    // places gives "72.00".
    if (dot == std::string_view::npos) {
        const std::size_t needed = number.size() + (places > 0 ? 1 + places : 0);
        if (needed > size) {
            return {};
        }
        std::size_t n = number.copy(buf, number.size());
        if (places > 0) {
            buf[n++] = '.';
            for (int k = 0; k < places; ++k) {
                buf[n++] = '0';
            }
        }
        return {buf, n};
    }
    const std::size_t decimals = number.size() - dot - 1;
    // With 0 places the last kept index is the point itself, which is removed at the end.
    const std::size_t last = dot + static_cast<std::size_t>(places);  // last kept index
    // No more decimals than wanted: only zeros are appended, so "7.5" with 2 places gives "7.50".
    if (decimals <= static_cast<std::size_t>(places)) {
        const std::size_t needed = number.size() + (places - decimals);
        if (needed > size) {
            return {};
        }
        std::size_t n = number.copy(buf, number.size());
        for (std::size_t k = decimals; k < static_cast<std::size_t>(places); ++k) {
            buf[n++] = '0';
        }
        return {buf, n};
    }
    // One extra byte in front for a carry out of the leading digit.
    if (last + 3 > size) {
        return {};
    }
    char* text = buf + 1;
    std::size_t n = number.copy(text, last + 1);
    // Half up on the first dropped digit; that digit exists because there are more decimals than
    // places.
    bool carry = number[last + 1] > '4';
    std::size_t start = 0;  // where a carried "1" would go
    if (carry) {
        // Walks back from the last kept digit, skipping the point and turning each 9 into 0 until
        // a smaller digit takes the carry. "9.96" with 1 place becomes "0.0" with the carry still
        // set and start 0, and the spare front byte then gives "10.0".
        std::size_t i = last + 1;
        while (i > 0 && carry) {
            --i;
            char& c = text[i];
            if (c == '.') {
                continue;
            }
            if (!isDigit(c)) {
                // A leading minus stops the walk; the carried "1" goes right after it. "-9.5" with
                // 0 places becomes "-0." and is shifted to "-10.", then to "-10".
                start = i + 1;
                break;
            }
            if (c < '9') {
                ++c;
                carry = false;
            } else {
                c = '0';
            }
        }
    }
    std::string_view result(text, n);
    if (carry) {
        // Insert "1" at start (after a sign, or at the very front).
        if (start == 0) {
            buf[0] = '1';
            result = std::string_view(buf, n + 1);
        } else {
            for (std::size_t k = n; k > start; --k) {
                text[k] = text[k - 1];
            }
            text[start] = '1';
            result = std::string_view(text, n + 1);
        }
    }
    // Drops the point left when places is 0: "72.6" gives "73." and then "73". The magnitude is
    // rounded, so "-2.5" gives "-3".
    if (!result.empty() && result.back() == '.') {
        result.remove_suffix(1);
    }
    return result;
}

// Nearly every result is a short plain number ("72.5", "-3", "47.433333"): one pass takes its
// digits as realValue does and divides the same two numbers, so the value is the same double.
// False for anything else (no number, a marker left, more digits than realValue takes whole),
// which the general decode then answers.
bool decodeShortNumber(std::string_view number, double& value) noexcept {
    constexpr int64_t kDigitGuard = 214748354;  // realValue's: past it, further digits are dropped
    const std::size_t size = number.size();
    // Empty texts and texts over 18 characters go to the general decode. At most 17 decimals keep
    // q, a power of ten, inside int64.
    if (size == 0 || size > 18) return false;
    const bool negative = number[0] == '-';
    int64_t p = 0;
    int64_t q = 1;
    bool point = false;
    bool digit = false;
    for (std::size_t i = negative ? 1 : 0; i < size; ++i) {
        const char c = number[i];
        if (isDigit(c)) {
            // A text whose digits would be dropped is refused here, so this path answers only
            // values in which every digit was taken.
            if (p >= kDigitGuard) return false;
            p = p * 10 + (c - '0');
            // q counts the decimals as a power of ten: "47.433333" gives p 47433333 and q 1000000.
            if (point) q *= 10;
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // "-", "." and "-." have no digit and are refused.
    if (!digit) return false;
    const double r = static_cast<double>(p) / static_cast<double>(q);
    value = negative ? -r : r;
    return true;
}

// The fast path is tried first, then the general check. A text that is not shaped as a number, or
// whose whole part overflows, sets kNotNumber and answers 0.0.
double decodeStripped(std::string_view number, JResultFlags& flags) noexcept {
    if (double value = 0.0; decodeShortNumber(number, value)) {
        flags.setBits(JResultFlags::kNumber);
        return value;
    }
    if (isResultNumber(number) && !wholePartOverflows(number)) {
        flags.setBits(JResultFlags::kNumber);
        return convert(number);
    }
    flags.setBits(JResultFlags::kNotNumber);
    return 0.0;
}

}  // namespace

int clampDecimalPlaces(int places) noexcept {
    return std::clamp(places, 0, kMaxDecimalPlaces);
}

int taskDecimalPlaces(const JItem& task) noexcept {
    try {
        // If getInt fails, the task gets 0 places.
        return clampDecimalPlaces(task.getInt(kTaskDecimalPlaces));
    } catch (...) {
        return 0;
    }
}

// Accepts an optional leading minus, digits and at most one point, with at least one digit: "5.",
// ".5" and "-0" pass, while "", "-", "+2" and "1e3" fail.
bool isResultNumber(std::string_view text) noexcept {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

std::string_view stripResultMarker(std::string_view text, JResultFlags& flags) noexcept {
    // Only kNumber and kLocked are reset; kEstimate, kNonScoring and any other bits already in
    // flags stay as they were.
    flags.clearBits(JResultFlags::kNumber | JResultFlags::kLocked);
    // A one-character text is never a marker, so "!" or "e" alone stays as it is and is not a
    // number.
    if (text.size() < 2) {
        return text;
    }
    switch (text[0]) {
        case '!':
            flags.setBits(JResultFlags::kLocked);
            return text.substr(1);
        case 'e':
        case 'E':
            flags.setBits(JResultFlags::kEstimate);
            return text.substr(1);
        // The letter is always dropped, but only "n0" or "N0" is flagged non-scoring: "n5" answers
        // "5" without the flag.
        case 'n':
        case 'N':
            if (text.size() == 2 && text[1] == '0') {
                flags.setBits(JResultFlags::kNonScoring);
            }
            return text.substr(1);
        default:
            return text;
    }
}

double decodeResultText(std::string_view text, JResultFlags& flags) noexcept {
    return decodeStripped(stripResultMarker(text, flags), flags);
}

double decodeResultTextRounded(std::string_view text, int decimalPlaces,
                               JResultFlags& flags) noexcept {
    // The written digits are rounded before conversion, so the value equals the number the task
    // shows at its decimal places.
    const std::string_view number = stripResultMarker(text, flags);
    if (!isResultNumber(number) || wholePartOverflows(number)) {
        flags.setBits(JResultFlags::kNotNumber);
        return 0.0;
    }
    // 64 bytes hold any usual result. Longer texts go through roundDecimals, and if that throws,
    // the unrounded number is used.
    char buf[64];
    decimalPlaces = clampDecimalPlaces(decimalPlaces);
    std::string_view rounded = roundInto(number, decimalPlaces, buf, sizeof buf);
    std::string longText;  // only for texts far longer than a result slot holds
    if (rounded.empty()) {
        try {
            longText = roundDecimals(number, decimalPlaces);
        } catch (...) {
            longText = number;
        }
        rounded = longText;
    }
    // For example, "2147483539.5" passes the first check, but at 0 places it becomes "2147483540",
    // whose first nine digits reach the guard.
    if (wholePartOverflows(rounded)) {  // a carry may add a digit
        flags.setBits(JResultFlags::kNotNumber);
        return 0.0;
    }
    flags.setBits(JResultFlags::kNumber);
    return convert(rounded);
}

std::string calculatedResultText(double value, const JResultFlags& flags, int decimalPlaces) {
    // A value that is not finite (a division by a vanishing number) has no text a result can
    // hold: it is stored as no result rather than as "nan".
    if (flags.testAll(JResultFlags::kNotNumber) || !std::isfinite(value)) {
        // The catalogue is compiled in: its text is looked up once, not for every student.
        static const std::string notApplicable = message(kMsgNotApplicable);
        return notApplicable;
    }
    // Negative values and values below the tolerance are written as 0 unless the flags ask to keep
    // negatives.
    if (value < kResultTolerance && !flags.testAll(JResultFlags::kKeepNegative)) {
        value = 0.0;
    }
    // An estimate is written with an "e" in front and one decimal place more than the task shows:
    // 2 places give 3.
    if (flags.testAll(JResultFlags::kEstimate)) {
        std::string text(1, 'e');
        text += roundDecimals(realToText(value), clampDecimalPlaces(decimalPlaces) + 1);
        return text;
    }
    return realToText(value);
}

// Uses the same two-character rule as stripResultMarker, so "!" alone is not a locked result.
bool isLockedResultText(std::string_view text) noexcept {
    return text.size() >= 2 && text[0] == '!';
}

std::string_view resultText(const JItem& student, const JItem& task) noexcept {
    const int32_t key = task.key();
    // A task whose key addresses no result slot has no result text.
    if (!isResultTaskKey(key)) {
        return {};
    }
    return student.getValue(resultSlot(key));
}

double resultValue(const JItem& student, const JItem& task, JResultFlags& flags) noexcept {
    bool empty = false;
    return resultValue(student, task, flags, empty);
}

double resultValue(const JItem& student, const JItem& task, JResultFlags& flags,
                   bool& empty) noexcept {
    // The table is reached through the student's descriptor. A miss, such as a student or task the
    // table does not cover, or a shared key, falls back to decoding the text.
    const DecodedResults* table = DecodedResults::of(student);
    if (const DecodedResults::Entry* e = table != nullptr ? table->entry(student, task) : nullptr) {
        // Sets up the flags as stripResultMarker and the decode would for the same text, so
        // callers see the same bits either way.
        flags.clearBits(JResultFlags::kNumber | JResultFlags::kLocked);
        flags.setBits(e->bits);
        empty = e->empty;
        return e->value;
    }
    const std::string_view text = resultText(student, task);
    empty = text.empty();
    return decodeResultText(text, flags);
}

double resultValueRounded(const JItem& student, const JItem& task, JResultFlags& flags) noexcept {
    // Always decodes the text, never the table, since the table holds unrounded values.
    return decodeResultTextRounded(resultText(student, task), taskDecimalPlaces(task), flags);
}

bool isTaskLocked(const JItem& task) {
    return task.hasBits(kTaskFlags, kTaskLocked);
}

// ---- results decoded once ----

namespace {

DecodedResults::Entry decodeEntry(std::string_view text) noexcept {
    // Each entry starts from fresh flags, so its bits hold only what its own text sets.
    DecodedResults::Entry e;
    JResultFlags flags;
    e.value = decodeResultText(text, flags);
    e.bits = flags.get();
    e.empty = text.empty();
    return e;
}

// A key held by two tasks (a markbook before its repair) is left to the texts.
constexpr int kSharedKey = -2;

}  // namespace

// Sized so that the largest key fieldChanged computes, kStudentLastResult - kStudentFirstResult +
// 1, is a valid index.
DecodedResults::DecodedResults()
    : JItemObserver(kObserverKind),
      m_changedKeys(static_cast<std::size_t>(kStudentLastResult - kStudentFirstResult) + 2, false) {
}

void DecodedResults::clear() {
    m_students.clear();
    m_tasks.clear();
    m_taskKeys.clear();
    m_columnOfKey.clear();
    m_entries.clear();
    // Releases the entries' memory, not just their count.
    m_entries.shrink_to_fit();
}

void DecodedResults::cover(const JItemList& students, const JItemList& tasks) {
    // The table is kept when the counts match and every student still has its serial and stamped
    // row and every task its serial and key. Otherwise it is rebuilt in full.
    bool same = static_cast<std::size_t>(students.count()) == m_students.size() &&
                static_cast<std::size_t>(tasks.count()) == m_tasks.size();
    for (std::size_t r = 0; same && r < m_students.size(); ++r) {
        const JItem* s = students.at(static_cast<int>(r));
        same = s->serial() == m_students[r] && s->attachedInt() == static_cast<int32_t>(r);
    }
    for (std::size_t c = 0; same && c < m_tasks.size(); ++c) {
        const JItem* t = tasks.at(static_cast<int>(c));
        same = t->serial() == m_tasks[c] && t->key() == m_taskKeys[c];
    }
    if (same) return;

    clear();
    const std::size_t rows = static_cast<std::size_t>(students.count());
    const std::size_t columns = static_cast<std::size_t>(tasks.count());
    int32_t top = -1;
    for (const JItem* t : tasks) {
        m_tasks.push_back(t->serial());
        m_taskKeys.push_back(t->key());
        // Only keys that address a result slot get a column, so the table never outgrows them.
        if (isResultTaskKey(t->key())) top = std::max(top, t->key());
    }
    // Indexed by key, with -1 where no task holds that key.
    m_columnOfKey.assign(static_cast<std::size_t>(top + 1), -1);
    for (std::size_t c = 0; c < columns; ++c) {
        const int32_t key = m_taskKeys[c];
        if (!isResultTaskKey(key)) continue;
        int& column = m_columnOfKey[static_cast<std::size_t>(key)];
        // A second task with the same key marks the key shared, so neither column is used, and its
        // results come from the texts.
        column = column == -1 ? static_cast<int>(c) : kSharedKey;
    }
    // Entries are stored column by column: task column c starts at c * rows.
    m_entries.resize(rows * columns);
    m_students.reserve(rows);
    std::vector<JItem*> row(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        row[r] = students.at(static_cast<int>(r));
        // The stamped row, checked together with the serial, lets entry and rowOf reject a student
        // that has moved or belongs to another list.
        row[r]->setAttachedInt(static_cast<int32_t>(r));
        m_students.push_back(row[r]->serial());
    }
    // A student's texts lie together, a column's entries too: a few students at a time, column
    // by column, keeps both the texts read and the entries written in the cache.
    constexpr std::size_t kBlock = 32;
    for (std::size_t first = 0; first < rows; first += kBlock) {
        const std::size_t last = std::min(rows, first + kBlock);
        for (std::size_t c = 0; c < columns; ++c) {
            const int32_t key = m_taskKeys[c];
            // Columns of non-result keys and of shared keys are skipped; their entries stay
            // default and are never answered.
            if (!isResultTaskKey(key) ||
                m_columnOfKey[static_cast<std::size_t>(key)] != static_cast<int>(c))
                continue;
            const int slot = resultSlot(key);
            Entry* column = &m_entries[c * rows];
            for (std::size_t r = first; r < last; ++r)
                column[r] = decodeEntry(row[r]->getValue(slot));
        }
    }
}

DecodedResults::Entry* DecodedResults::find(const JItem& student, int32_t key) noexcept {
    // The non-const form reuses the const lookup.
    return const_cast<Entry*>(std::as_const(*this).entry(student, key));
}

const DecodedResults::Entry* DecodedResults::entry(const JItem& student,
                                                   int32_t key) const noexcept {
    const int32_t row = student.attachedInt();
    if (row < 0 || static_cast<std::size_t>(row) >= m_students.size() ||
        m_students[static_cast<std::size_t>(row)] != student.serial())
        return nullptr;
    if (key < 0 || static_cast<std::size_t>(key) >= m_columnOfKey.size()) return nullptr;
    const int column = m_columnOfKey[static_cast<std::size_t>(key)];
    if (column < 0) return nullptr;
    return &m_entries[static_cast<std::size_t>(column) * m_students.size() +
                      static_cast<std::size_t>(row)];
}

const DecodedResults::Entry* DecodedResults::entry(const JItem& student,
                                                   const JItem& task) const noexcept {
    const int32_t key = task.key();
    if (key < 0 || static_cast<std::size_t>(key) >= m_columnOfKey.size()) return nullptr;
    const int column = m_columnOfKey[static_cast<std::size_t>(key)];
    // The task must be the one the column was built for, with the key it had then.
    if (column < 0 || m_tasks[static_cast<std::size_t>(column)] != task.serial()) return nullptr;
    return entry(student, key);
}

int32_t DecodedResults::rowOf(const JItem& student) const noexcept {
    // -1 when the student is not in the table or its stamp is stale.
    const int32_t row = student.attachedInt();
    return row >= 0 && static_cast<std::size_t>(row) < m_students.size() &&
                   m_students[static_cast<std::size_t>(row)] == student.serial()
               ? row
               : -1;
}

const DecodedResults::Entry* DecodedResults::column(const JItem& task) const noexcept {
    const int32_t key = task.key();
    if (key < 0 || static_cast<std::size_t>(key) >= m_columnOfKey.size()) return nullptr;
    const int column = m_columnOfKey[static_cast<std::size_t>(key)];
    if (column < 0 || m_tasks[static_cast<std::size_t>(column)] != task.serial()) return nullptr;
    // Answers the task's entries in row order, one for each covered student.
    return m_entries.data() + static_cast<std::size_t>(column) * m_students.size();
}

const DecodedResults* DecodedResults::of(const JItem& student) noexcept {
    const JItemObserver* o = student.descriptor().observer();
    // The observer kind is checked before the cast, so a descriptor with a different observer
    // yields null.
    return o != nullptr && o->observerKind() == kObserverKind
               ? static_cast<const DecodedResults*>(o)
               : nullptr;
}

bool DecodedResults::resultsChanged(int32_t key) const noexcept {
    // Out-of-range keys count as unchanged.
    return key >= 0 && static_cast<std::size_t>(key) < m_changedKeys.size() &&
           m_changedKeys[static_cast<std::size_t>(key)];
}

void DecodedResults::forgetChanges() noexcept {
    // Clears the changed keys and the replaced flag, so later changes are reported afresh.
    std::fill(m_changedKeys.begin(), m_changedKeys.end(), false);
    m_replaced = false;
}

void DecodedResults::fieldChanged(const JItem& item, int field) noexcept {
    if (field < kStudentFirstResult || field > kStudentLastResult) return;
    // Maps a result field to its task key: the first result field is key 1.
    const int32_t key = field - kStudentFirstResult + 1;
    // The key is marked even when the student is not covered; only a covered cell is decoded
    // again.
    m_changedKeys[static_cast<std::size_t>(key)] = true;
    if (Entry* e = find(item, key)) *e = decodeEntry(item.getValue(field));
}

void DecodedResults::itemReplaced(const JItem& item) noexcept {
    // Copies made for undo are replaced all the time and matter to no one; a student the table
    // does not cover is new since it was built, which a refresh sees anyway.
    const int32_t row = item.attachedInt();
    if (row < 0 || static_cast<std::size_t>(row) >= m_students.size() ||
        m_students[static_cast<std::size_t>(row)] != item.serial())
        return;
    m_replaced = true;
    for (std::size_t c = 0; c < m_taskKeys.size(); ++c) {
        const int32_t key = m_taskKeys[c];
        // Every column of the replaced student's row is decoded again. Shared keys and non-result
        // keys find no entry and are skipped.
        if (Entry* e = find(item, key)) *e = decodeEntry(item.getValue(resultSlot(key)));
    }
}

bool storeCalculatedResult(JItem& student, const JItem& task, double value,
                           const JResultFlags& flags) {
    // Refused for a task whose key has no slot, a locked task, or a student's result marked "!".
    // Otherwise the value is stored as its formatted text.
    if (!isResultTaskKey(task.key()) || isTaskLocked(task)) {
        return false;
    }
    if (isLockedResultText(resultText(student, task))) {
        return false;
    }
    student.set(resultSlot(task.key()),
                calculatedResultText(value, flags, taskDecimalPlaces(task)));
    return true;
}

bool storeResultText(JItem& student, const JItem& task, std::string_view text) {
    // Ignores a result's own "!" lock; storeResultTextUnlocked checks that lock first.
    if (!isResultTaskKey(task.key()) || isTaskLocked(task)) {
        return false;
    }
    student.set(resultSlot(task.key()), text);
    return true;
}

bool storeResultTextUnlocked(JItem& student, const JItem& task, std::string_view text) {
    if (isLockedResultText(resultText(student, task))) {
        return false;
    }
    return storeResultText(student, task, text);
}

double taskMaximum(JMkTaskItem& task) noexcept {
    try {
        // The parsed maximum is kept in the task until discardTaskMaximum clears its flags.
        if (!task.hasCachedMaximum()) {
            const std::string_view text = task.getValue(kTaskMaximum);
            double value = 0.0;
            if (isResultNumber(text) && !wholePartOverflows(text)) {
                value = convert(text);
            }
            // A maximum that is not a number, overflows, or lies below the tolerance is cached as
            // kUnusableMaximum, so it is not parsed again.
            if (value < kResultTolerance) {
                task.setCachedMaximum(kUnusableMaximum);
                task.changeBits(kTaskFlags, kTaskMaximumCached, kTaskMaximumPositive);
            } else {
                task.setCachedMaximum(value);
                task.setBits(kTaskFlags, kTaskMaximumCached | kTaskMaximumPositive);
            }
        }
    } catch (...) {
        // If reading fails, kUnusableMaximum is answered without caching.
        return kUnusableMaximum;
    }
    return task.cachedMaximum();
}

void discardTaskMaximum(JMkTaskItem& task) {
    task.clearBits(kTaskFlags, kTaskMaximumCached | kTaskMaximumPositive);
}

void setTaskMaximumText(JMkTaskItem& task, std::string_view text) {
    task.set(kTaskMaximum, std::string(text));
    // Discarding the cache makes the next taskMaximum parse the new text.
    discardTaskMaximum(task);
}

double resultPercentage(double value, JMkTaskItem& task) noexcept {
    // For example, 36 on a maximum of 48 gives 75.
    return value * 100.0 / taskMaximum(task);
}

bool exceedsMaximum(double value, JMkTaskItem& task) noexcept {
    // A value may exceed the maximum by up to the tolerance.
    return value > taskMaximum(task) + kResultTolerance;
}

std::string overMaximumMessage() {
    return message(kMsgOverMaximum);
}

std::string checkAgainstMaximum(std::string_view text, JMkTaskItem& task) {
    JResultFlags flags;
    // The marker is stripped first, so "!55" and "e55" are checked as 55. A text that is not a
    // number gives no message.
    const double value = decodeResultText(text, flags);
    if (flags.isNumber() && exceedsMaximum(value, task)) {
        return overMaximumMessage();
    }
    return {};
}

bool isOverlargeResultNumber(std::string_view text) noexcept {
    JResultFlags flags;
    const std::string_view number = stripResultMarker(text, flags);
    // True only for texts that are shaped as a number but whose whole part is too long; the
    // decoders report these as not a number.
    return isResultNumber(number) && wholePartOverflows(number);
}

}  // namespace qo
