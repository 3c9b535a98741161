/*
 * Reads an older binary markbook into the store. The whole file is held in memory, and the m_at
 * cursor walks it through little-endian reads. Every read goes through need(), which throws the
 * current m_message with the offset when too few bytes remain. read parses, in order, the header,
 * students, deleted students, tasks, deleted tasks (discarded), classes and a settings trailer.
 * Student results cannot be placed until every task's column is known, so student records only
 * note where their results lie, and tasks save their column and calculation texts. complete then
 * fills the result slots and converts the calculations. createMarkbookReader picks this reader or
 * the text reader by the path's extension.
 */
#include "files/qot_binary_reader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "files/legacy_calculation.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/streams.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

// This is the fixed block before the first section. read jumps over it and fails a file shorter
// than it.
constexpr std::size_t kHeaderSize = 128;
// Far beyond the largest markbook the older program could write; a larger file is no markbook
// and is not taken into memory.
constexpr int64_t kMaxFileSize = 256 * 1024 * 1024;

// Every record and section starts with one of these 16-bit tags. expectTag fails at the tag's own
// offset when the tag differs.
constexpr int16_t kTagStudentSection = 1103;
constexpr int16_t kTagTaskSection = 1104;
constexpr int16_t kTagClassSection = 1105;
constexpr int16_t kTagTask = 1101;
constexpr int16_t kTagClass = 1102;
constexpr int16_t kTagStudent = 1100;
constexpr int16_t kTagNameList = 1108;
constexpr int16_t kTagNameEntry = 1107;
constexpr int16_t kTagEntries = 1110;
constexpr int16_t kTagShortEntry = 1109;
constexpr int16_t kTagTextEntry = 1111;

// These are the kinds of a text entry in readEntries. Kind 1 is the comment, and each of the two
// ranges spans 30 kinds, collected in file order.
constexpr int16_t kEntryComment = 1;
constexpr int16_t kEntryFirstGradeName = 19293;
constexpr int16_t kEntryLastGradeName = 19322;
constexpr int16_t kEntryFirstGradeCutoff = 19323;
constexpr int16_t kEntryLastGradeCutoff = 19352;

// A task record holds exactly this many short setting strings. Setting 0 becomes the mean, and
// setting 31 may hold a count.
constexpr int kSettingCount = 32;
// A grade count up to this is read from the settings themselves. A larger count falls back to the
// text entries.
constexpr int kMaxGradesInSettings = 10;
constexpr int kMaxDecimalPlaces = 4;

// A field of one line in the markbook file may hold no control byte: a tab or line break in a
// name would split the line when the markbook is written.
std::string singleLine(std::string text) {
    // Each byte below 32 is replaced, not removed, so the length does not change. Bytes from 128
    // up pass unchanged.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

bool wholeNumber(const std::string& text, int32_t& value) {
    if (!isIntegerText(text)) return false;
    // isIntegerText screens the form first. A JNumberFormatException from intValue also comes back
    // as false.
    try {
        value = intValue(text);
        return true;
    } catch (const JNumberFormatException&) {
        return false;
    }
}

}  // namespace

// Decodes a six-byte real. Byte 0 is the exponent with a bias of 129. Bytes 1 to 5 hold a 39-bit
// mantissa, little-endian, with an implied leading 1, and the top bit of byte 5 is the sign. For
// example, 129,0,0,0,0,0 gives 1.0, and 130 with byte 5 set to 0x80 gives -2.0.
double real48ToDouble(const unsigned char bytes[6]) {
    const int exponent = bytes[0];
    // A zero exponent means zero, whatever the mantissa holds.
    if (exponent == 0) return 0.0;
    uint64_t mantissa = static_cast<uint64_t>(bytes[5] & 0x7F);
    for (int i = 4; i >= 1; --i) mantissa = (mantissa << 8) | bytes[i];
    const double value =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -39), exponent - 129);
    return (bytes[5] & 0x80) != 0 ? -value : value;
}

int32_t mapLegacyMethodFlags(int32_t oldFlags) {
    int32_t flags = 0;
    if ((oldFlags & 1) != 0) flags |= kMethodSDTotalPopulation;
    // Bit 8 gives linear weighting only while bit 4 is clear. So old flags 12 give just weighted
    // deviation, and 9 give total population plus linear weighting. Old bits not tested here are
    // dropped.
    if ((oldFlags & 8) != 0 && (oldFlags & 4) == 0) flags |= kMethodLinearWeighting;
    if ((oldFlags & 4) != 0) flags |= kMethodWeightedDeviation;
    if ((oldFlags & 16) != 0) flags |= kMethodPostWeightStandardise;
    if ((oldFlags & 1024) != 0) flags |= kMethodIgnoreMissing;
    return flags;
}

// ================================================================ reading bytes

JQotBinaryReader::JQotBinaryReader(const std::string& path) {
    JFileInputStream file(path);
    // The size is checked before anything is allocated. An oversized file fails as a bad student
    // at offset 0.
    if (file.size() > kMaxFileSize) throw JQotBinaryReaderException(kMsgBadStudent, {0});
    m_bytes.resize(static_cast<std::size_t>(file.size()));
    std::size_t filled = 0;
    while (filled < m_bytes.size()) {
        const int32_t n = file.readArray(
            m_bytes.data() + filled,
            static_cast<int32_t>(std::min<std::size_t>(m_bytes.size() - filled, 1 << 20)));
        // A short or failed read ends the loop, and the buffer is cut to what arrived. A truncated
        // file then fails at the first need() past its end.
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    m_bytes.resize(filled);
    file.close();
}

// The Bytes tag keeps this constructor apart from the path constructor, which also takes a
// std::string. fromBytes is the way to reach it.
JQotBinaryReader::JQotBinaryReader(std::string bytes, Bytes) : m_bytes(std::move(bytes)) {}

std::unique_ptr<JQotBinaryReader> JQotBinaryReader::fromBytes(std::string bytes) {
    return std::unique_ptr<JQotBinaryReader>(new JQotBinaryReader(std::move(bytes), Bytes{}));
}

void JQotBinaryReader::fail() const {
    // Every parse error reports m_message and m_at. That is why callers step m_at back before
    // failing: the offset then points at the start of the bad field.
    throw JQotBinaryReaderException(m_message, {static_cast<int32_t>(m_at)});
}

void JQotBinaryReader::need(std::size_t n) const {
    // The check is written as a subtraction so a huge n cannot overflow. m_at only moves through
    // checked reads, clamps and rewinds, so the difference does not wrap.
    if (n > m_bytes.size() - m_at) fail();
}

void JQotBinaryReader::skip(std::size_t n) {
    need(n);
    m_at += n;
}

int16_t JQotBinaryReader::i16() {
    need(2);
    const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
    m_at += 2;
    // The two bytes are read low byte first, so 0x34 0x12 give 0x1234. Going through uint16_t
    // turns values from 0x8000 up into negatives.
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t JQotBinaryReader::i32() {
    need(4);
    const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
    m_at += 4;
    // The value is assembled in uint32_t so that shifting byte 3 into the sign bit is well
    // defined.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

std::string JQotBinaryReader::shortString() {
    need(1);
    // One length byte, up to 255, is followed by that many bytes.
    const std::size_t length = static_cast<unsigned char>(m_bytes[m_at]);
    ++m_at;
    need(length);
    std::string text = m_bytes.substr(m_at, length);
    m_at += length;
    return text;
}

std::string JQotBinaryReader::longText() {
    const int16_t length = i16();
    // The length is 16-bit, so a text is at most 32767 bytes. A negative length fails.
    if (length < 0) fail();
    need(static_cast<std::size_t>(length));
    std::string text = m_bytes.substr(m_at, static_cast<std::size_t>(length));
    m_at += static_cast<std::size_t>(length);
    return text;
}

double JQotBinaryReader::real48() {
    need(6);
    unsigned char b[6];
    for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(m_bytes[m_at + i]);
    m_at += 6;
    return real48ToDouble(b);
}

void JQotBinaryReader::expectTag(int16_t tag) {
    if (i16() != tag) {
        m_at -= 2;
        fail();
    }
}

int32_t JQotBinaryReader::sectionCount(int16_t tag, int32_t limit) {
    expectTag(tag);
    const int16_t count = i16();
    // The count is checked against the section's limit before any record is made. The cursor steps
    // back onto the count so the message points at it.
    if (count < 0 || count > limit) {
        m_at -= 2;
        fail();
    }
    // Eight bytes follow every count and are passed over unread.
    skip(8);
    return count;
}

// Works like sectionCount but with no tag and no limit. kind is unused because the message comes
// from m_message.
int32_t JQotBinaryReader::readItemCount(const std::string& /*kind*/) {
    const int16_t count = i16();
    if (count < 0) {
        m_at -= 2;
        fail();
    }
    skip(8);
    return count;
}

JQotBinaryReader::Entries JQotBinaryReader::readEntries() {
    Entries entries;
    expectTag(kTagEntries);
    const int32_t count = readItemCount({});
    for (int32_t i = 0; i < count; ++i) {
        const int16_t tag = i16();
        // A short entry carries two bytes and is skipped. A text entry carries a kind and a long
        // text. Any other tag fails at that tag.
        if (tag == kTagShortEntry) {
            skip(2);
        } else if (tag == kTagTextEntry) {
            const int16_t kind = i16();
            std::string text = longText();
            // Text kinds outside these three are read and dropped.
            if (kind == kEntryComment)
                entries.comment = std::move(text);
            else if (kind >= kEntryFirstGradeName && kind <= kEntryLastGradeName)
                entries.gradeNames.push_back(singleLine(std::move(text)));
            else if (kind >= kEntryFirstGradeCutoff && kind <= kEntryLastGradeCutoff)
                entries.gradeCutoffs.push_back(singleLine(std::move(text)));
        } else {
            m_at -= 2;
            fail();
        }
    }
    // One byte closes the list.
    skip(1);
    return entries;
}

// ================================================================ records

void JQotBinaryReader::readItem(JItem& /*item*/) {
    // Always fails, with the current message and offset.
    fail();  // every record of the binary file has its own layout
}

void JQotBinaryReader::readStudent(JItem& student) {
    readStudentRecord(student);
}

void JQotBinaryReader::readTask(JItem& task) {
    readTaskRecord(task, nullptr);
}

void JQotBinaryReader::readClass(JItem& klass) {
    expectTag(kTagClass);
    klass.setInt(kClassKey, i32());
    skip(2);
    klass.set(kClassName, singleLine(shortString()));
    // The older format kept one teacher name, the family name.
    klass.set(kClassTeacherGiven, "");
    klass.set(kClassTeacherFamily, singleLine(shortString()));
    klass.setMultiLineText(kClassNote, longText());
    klass.initialise();
}

void JQotBinaryReader::readStudentRecord(JItem& student) {
    expectTag(kTagStudent);
    // The student key is 16-bit here, while the class key is 32-bit. The flags are widened through
    // uint16_t so that a high bit does not make them negative.
    student.setInt(kStudentKey, i16());
    student.setInt(kStudentClassKey, i32());
    student.setInt(kStudentFlags, static_cast<uint16_t>(i16()));
    skip(2);
    student.set(kStudentGiven, singleLine(shortString()));
    student.set(kStudentFamily, singleLine(shortString()));
    student.setMultiLineText(kStudentNote, longText());
    shortString();
    // The results are taken from the file only when every task is known (their columns are in
    // the task records); until then only where they lie is kept.
    const int16_t results = i16();
    if (results < 0) {
        m_at -= 2;
        fail();
    }
    // Only the student, the offset of the first result and the count are kept here. complete reads
    // those bytes again later, so the results are skipped for now.
    m_results.push_back({&student, m_at, results});
    for (int16_t i = 0; i < results; ++i) shortString();
    const Entries entries = readEntries();
    student.setMultiLineText(kStudentComment, entries.comment);
    student.initialise();
}

void JQotBinaryReader::readTaskRecord(JItem& task, LegacyTask* legacy) {
    expectTag(kTagTask);
    const int32_t key = i16();
    task.setInt(kTaskKey, key);
    const int32_t column = i16();
    // The old flags are widened unsigned, so complete's bit tests see all 16 bits.
    const int32_t oldFlags = static_cast<uint16_t>(i16());
    const int32_t number = i16();

    // The calculation is built as text: the number, the pair count, each pair as an integer and a
    // real, then the class count and each class key. Values taken from the settings are appended
    // after these.
    std::vector<std::string> calculation;
    calculation.push_back(intToText(number));
    const int16_t pairs = i16();
    if (pairs < 0) fail();
    calculation.push_back(intToText(pairs));
    for (int16_t i = 0; i < pairs; ++i) {
        calculation.push_back(intToText(i16()));
        calculation.push_back(realToText(real48()));
    }
    const int16_t skipped = i16();
    if (skipped < 0) fail();
    // Each skipped entry takes two bytes.
    skip(2 * static_cast<std::size_t>(skipped));
    const int16_t classes = i16();
    if (classes < 0) fail();
    calculation.push_back(intToText(classes));
    for (int16_t i = 0; i < classes; ++i) calculation.push_back(intToText(i32()));
    skip(6);
    const int32_t decimals = i16();
    const int32_t sequence = i16();
    skip(2);
    std::vector<std::string> settings;
    settings.reserve(kSettingCount);
    for (int i = 0; i < kSettingCount; ++i) settings.push_back(singleLine(shortString()));
    // The name goes through swapControlChars and then singleLine, so any control byte still left
    // becomes a space.
    task.set(kTaskName, singleLine(swapControlChars(shortString())));
    task.set(kTaskMaximum, singleLine(shortString()));
    task.setMultiLineText(kTaskNote, longText());
    expectTag(kTagNameList);
    const int32_t names = readItemCount({});
    for (int32_t i = 0; i < names; ++i) {
        expectTag(kTagNameEntry);
        shortString();
        skip(2);
    }
    skip(1);
    const Entries entries = readEntries();
    skip(1);

    task.setInt(kTaskCalculationType, number);
    task.setInt(kTaskFlags, oldFlags);
    task.setInt(kTaskDecimalPlaces, std::clamp(decimals, 0, kMaxDecimalPlaces));
    task.setInt(kTaskSequence, sequence);
    // The file's result column is parked here until complete has read the results, and then it is
    // reset to 0.
    task.setInt(kTaskReservedC, column);
    task.set(kTaskMean, settings[0]);
    task.initialise();
    // readTask and the discarded deleted tasks pass null, so nothing of their settings is
    // gathered.
    if (legacy == nullptr) return;

    // The calculation's own values.
    int32_t g = 0;
    // Setting 31 may hold a count. When it is not a whole number, countGiven is false and g stays
    // 0.
    const bool countGiven = wholeNumber(settings[31], g);
    if (number == 9 || number == 10 || number == 11) {
        std::vector<std::pair<std::string, std::string>> grades;
        if (countGiven && g <= kMaxGradesInSettings) {
            // Names are the g settings just before 31, and cutoffs start at setting 3. With g = 4,
            // names come from settings 27 to 30 and cutoffs from 3 to 6. A negative g gives no
            // grades.
            for (int i = 0; i < g; ++i) grades.emplace_back(settings[31 - g + i], settings[3 + i]);
        } else {
            std::vector<std::string> gradeNames;
            std::vector<std::string> gradeCutoffs;
            for (const std::string& name : entries.gradeNames)
                if (!name.empty()) gradeNames.push_back(name);
            for (const std::string& cutoff : entries.gradeCutoffs)
                if (!cutoff.empty()) gradeCutoffs.push_back(cutoff);
            // Empty entries are dropped first. Names and cutoffs then pair up by position, as many
            // as the shorter list holds and no more than a given count. For example, 5 names, 4
            // cutoffs and g = 12 give 4 grades.
            std::size_t n = std::min(gradeNames.size(), gradeCutoffs.size());
            if (countGiven) n = std::min(n, static_cast<std::size_t>(std::max(g, 0)));
            for (std::size_t i = 0; i < n; ++i) grades.emplace_back(gradeNames[i], gradeCutoffs[i]);
        }
        for (auto& [name, cutoff] : grades) {
            calculation.push_back(std::move(name));
            calculation.push_back(std::move(cutoff));
        }
    } else if (number == 15) {
        // Pairs (setting 3 + i, setting 3 + a + i): a count that would reach past the last
        // setting before the count itself is cut to the pairs the settings hold.
        const int a = countGiven ? std::clamp(g, 0, (31 - 3) / 2) : 0;
        // With g = 3 the pairs are settings (3,6), (4,7) and (5,8). The clamp to 14 keeps the last
        // index at 30 or below.
        for (int i = 0; i < a; ++i) {
            calculation.push_back(settings[3 + i]);
            calculation.push_back(settings[3 + a + i]);
        }
    } else {
        // Every other kind gets each non-empty setting from 1 to 31 in order, so positions close
        // up around empty ones.
        for (int i = 1; i < kSettingCount; ++i)
            if (!settings[i].empty()) calculation.push_back(settings[i]);
    }
    // legacy is filled only after the task has been read in full. complete uses this pointer after
    // the item has been moved into the store's list.
    legacy->task = static_cast<JMkTaskItem*>(&task);
    legacy->oldFlags = oldFlags;
    legacy->calculation = std::move(calculation);
}

// ================================================================ the file

bool JQotBinaryReader::read(JQotBuffer& store) {
    m_at = 0;
    m_results.clear();
    m_tasks.clear();
    // Only the first byte of the magic is compared. An empty file or a different first byte leaves
    // the store untouched.
    if (m_bytes.empty() || m_bytes[0] != primaryMagic()[0]) {
        store.undoList().actionLog().add(message(kMsgInvalidMagic));
        return false;
    }
    store.clear();
    const MarkbookDescriptors& d = store.descriptors();
    auto log = [&store](int number) { store.undoList().actionLog().add(message(number)); };
    m_message = kMsgBadStudent;
    // The cursor is set before the size check, so a short file fails at its own length.
    m_at = std::min(kHeaderSize, m_bytes.size());
    if (m_bytes.size() < kHeaderSize) fail();

    // The message is set first, so failures in the count and in each record name this section. One
    // byte closes each section.
    auto section = [&](int messageNumber, int16_t tag, int32_t limit, auto readOne) {
        m_message = messageNumber;
        const int32_t count = sectionCount(tag, limit);
        for (int32_t i = 0; i < count; ++i) readOne();
        skip(1);
    };

    log(kMsgReadingStudents);
    section(kMsgBadStudent, kTagStudentSection, kMaxStudents, [&] {
        std::unique_ptr<JItem> student = createMarkbookItem(d.student());
        readStudentRecord(*student);
        store.assignMissingCreateID(*student);
        store.students().push(std::move(student));
    });
    // Deleted students share the tag and layout of students. Their results are noted too and
    // filled in by complete.
    section(kMsgBadDeletedStudent, kTagStudentSection, kMaxStudents, [&] {
        std::unique_ptr<JItem> student = createMarkbookItem(d.student());
        readStudentRecord(*student);
        store.assignMissingCreateID(*student);
        store.deletedStudents().push(std::move(student));
    });

    log(kMsgReadingTasks);
    std::set<int32_t> taskKeys;
    section(kMsgBadTask, kTagTaskSection, kMaxTasks, [&] {
        // start lets a bad key be reported at the start of the record rather than after it.
        const std::size_t start = m_at;
        std::unique_ptr<JItem> task = createMarkbookItem(d.task());
        LegacyTask legacy;
        readTaskRecord(*task, &legacy);
        // The key chooses the result slot of every student: it must name one, and only once.
        if (!isResultTaskKey(task->key()) || !taskKeys.insert(task->key()).second) {
            m_at = start;
            fail();
        }
        store.assignMissingCreateID(*task);
        m_tasks.push_back(std::move(legacy));
        store.tasks().push(std::move(task));
    });
    m_message = kMsgBadDeletedTask;
    {
        // One item is reused for every deleted task. INT16_MAX lets any non-negative 16-bit count
        // through.
        std::unique_ptr<JItem> dropped = createMarkbookItem(d.task());
        const int32_t count = sectionCount(kTagTaskSection, INT16_MAX);
        for (int32_t i = 0; i < count; ++i) readTaskRecord(*dropped, nullptr);
        skip(1);
    }

    log(kMsgReadingClasses);
    std::set<int32_t> classKeys;
    section(kMsgBadClass, kTagClassSection, kMaxClasses, [&] {
        const std::size_t start = m_at;
        std::unique_ptr<JItem> klass = createMarkbookItem(d.klass());
        readClass(*klass);
        // Students name their class by key; a key of no use to a list would lose them.
        if (klass->key() < 1 || !classKeys.insert(klass->key()).second) {
            m_at = start;
            fail();
        }
        store.assignMissingCreateID(*klass);
        store.classes().push(std::move(klass));
    });

    log(kMsgReadingPreferencesProgress);
    m_message = kMsgBadUserNames;
    readTrailer(store);
    // complete must come last, because it uses every task's column and key and every student's
    // result offsets gathered above.
    complete(store);
    return true;
}

void JQotBinaryReader::readTrailer(JQotBuffer& store) {
    skip(2 + 2 + 4);
    const int32_t oldMethods = i32();
    if (JItem* methods = store.preference(kPrefMethods))
        methods->setInt(kPrefFlags,
                        (methods->getInt(kPrefFlags) & ~0x1F) | mapLegacyMethodFlags(oldMethods));
    skip(4 * 6 + 2);
    // Ten short strings are read and not kept.
    for (int i = 0; i < 10; ++i) shortString();
    skip(20 * 6);
    expectTag(kTagNameList);
    const int32_t count = readItemCount({});
    for (int32_t i = 0; i < count; ++i) {
        const int16_t tag = i16();
        if (tag == kTagShortEntry) {
            skip(2);
        } else if (tag == kTagTextEntry) {
            // A text entry's kind is skipped, and its text is passed over by its length.
            skip(2);
            const int16_t length = i16();
            if (length < 0) fail();
            skip(static_cast<std::size_t>(length));
        } else {
            m_at -= 2;
            fail();
        }
    }
    skip(1);
    const std::string course = singleLine(shortString());
    const std::string year = singleLine(shortString());
    // The last two short strings become the course's two texts.
    store.setPreferenceText(kPrefCourse, kPrefStrA, course);
    store.setPreferenceText(kPrefCourse, kPrefStrB, year);
}

void JQotBinaryReader::complete(JQotBuffer& store) {
    // Every student's results from the file's columns into the slots of their tasks.
    std::vector<std::string_view> columns;
    // No need() is called here, because readStudentRecord already read these same bytes with
    // bounds checks.
    for (const ResultColumns& r : m_results) {
        columns.clear();
        std::size_t at = r.offset;
        for (int32_t i = 0; i < r.count; ++i) {
            const std::size_t length = static_cast<unsigned char>(m_bytes[at]);
            columns.emplace_back(m_bytes.data() + at + 1, length);
            at += 1 + length;
        }
        for (const LegacyTask& legacy : m_tasks) {
            const int32_t column = legacy.task->getInt(kTaskReservedC);
            std::string result;
            // A column outside 1..count leaves the result empty. With 5 columns, a task at column
            // 0 or 7 writes an empty text into its slot.
            if (column >= 1 && column <= r.count)
                result = singleLine(std::string(columns[static_cast<std::size_t>(column - 1)]));
            // A task flagged as the student ID also copies its result into the student's ID field.
            if ((legacy.oldFlags & kLegacyTaskIsStudentID) != 0) r.student->set(kStudentID, result);
            r.student->set(resultSlot(legacy.task->key()), result);
        }
    }
    // The parked columns are cleared only after every student has used them.
    for (const LegacyTask& legacy : m_tasks) legacy.task->setInt(kTaskReservedC, 0);

    // The calculations, in list order: a Weight of the older kind 4 looks at which of the
    // other tasks are calculated.
    for (const LegacyTask& legacy : m_tasks) {
        JMkTaskItem& task = *legacy.task;
        // Flags are cleared before the conversion. Only the frozen and copy-maximum bits are set
        // again from the old flags, after initialise.
        task.setInt(kTaskFlags, 0);
        convertLegacyCalculation(store, task, legacy.calculation, legacy.oldFlags);
        task.initialise();
        if ((legacy.oldFlags & kLegacyTaskFrozen) != 0) task.setBits(kTaskFlags, kTaskFrozen);
        if ((legacy.oldFlags & kLegacyTaskCopyMaximum) != 0)
            task.setBits(kTaskFlags, kTaskCopyMaximum);
    }
    store.refreshView();
    // The store is left modified, so the converted markbook counts as unsaved.
    store.setModified(true);
}

// ================================================================ choosing a reader

bool isLegacyMarkbookPath(const std::string& path) {
    // The extension comes from a message string and is compared ignoring case.
    return endsWithIgnoreCase(path, message(kMsgLegacyExtension));
}

std::string nativeMarkbookPath(const std::string& path) {
    if (!isLegacyMarkbookPath(path)) return path;
    // Only the legacy extension is swapped for .mk. Any other path comes back unchanged.
    return path.substr(0, path.size() - message(kMsgLegacyExtension).size()) + ".mk";
}

std::unique_ptr<JQotBufferReader> createMarkbookReader(const std::string& path) {
    // Any path that does not end in the legacy extension goes to the text reader, whatever its
    // extension.
    if (isLegacyMarkbookPath(path)) return std::make_unique<JQotBinaryReader>(path);
    return std::make_unique<JQotFileReader>(path);
}

}  // namespace qo
