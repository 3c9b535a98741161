#include "files/markbook_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/calculation_text.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo {

namespace {

constexpr int kProgressEvery = 10;

void logAction(JQotBuffer& store, int number) {
    store.undoList().actionLog().add(message(number));
}

// A count line: the text before the first tab must be a non-negative decimal that fits.
bool parseCount(std::string_view text, int32_t& count) {
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return false;
    count = static_cast<int32_t>(value);
    return true;
}

// Reads `count` items of one kind into a list. Nothing is reserved from the count: a count
// line is outside input, and a wrong one must cost no more than the lines that really follow.
template <typename ReadOne>
void readSection(JQotBuffer& store, JItemList& list, const JItemDescriptor& descriptor,
                 int32_t count, ReadOne readOne) {
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<JItem> item = createMarkbookItem(descriptor);
        readOne(*item);
        list.push(std::move(item));
        if ((i + 1) % kProgressEvery == 0) store.hub().progressStep();
    }
}

void assignMissing(JQotBuffer& store, const JItemList& list) {
    for (JItem* item : list) store.assignMissingCreateID(*item);
}

}  // namespace

// ================================================================ encoder

void JQotBufferEncoder::transform(std::string& line) {
    for (char& c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 124) c = static_cast<char>(156 - b);
    }
}

std::string JQotBufferEncoder::coded(std::string line) const {
    if (m_encoded) transform(line);
    return line;
}

// ================================================================ reading

int32_t JQotBufferReader::readItemCount(const std::string& kind) {
    const std::string line = coded(readLine());
    int32_t count = 0;
    if (!parseCount(beforeFirst(line, '\t'), count))
        throw JQOTFileException(kMsgBadCount, {}, {kind});
    return count;
}

bool JQotBufferReader::readMagic() {
    m_lineCount = 0;
    setEncoded(false);
    const std::string magic = readLine();
    if (!startsWith(magic, primaryMagic()) && !startsWith(magic, alternateMagic())) {
        setEncoded(true);
        if (!startsWith(magic, primaryMagic()) && !startsWith(magic, alternateMagic())) {
            setEncoded(false);
            return false;
        }
    }
    return true;
}

int32_t JQotBufferReader::sectionCount(const std::string& kind, int32_t limit) {
    const int32_t count = readItemCount(kind);
    if (count > limit * kBeyondLimitsFactor)
        throw JQOTFileException(kMsgBeyondLimits, {count}, {kind});
    return count;
}

int32_t JQotBufferReader::outcomeCount(const std::string& kind) {
    if (!hasMoreData()) return -1;
    const std::string line = coded(readLine());
    // A blank line at the very end is a file that simply stops after the deleted students.
    if (line.empty() && !hasMoreData()) return -1;
    int32_t count = 0;
    if (!parseCount(beforeFirst(line, '\t'), count))
        throw JQOTFileException(kMsgBadCount, {}, {kind});
    if (count > kMaxOutcomes * kBeyondLimitsFactor)
        throw JQOTFileException(kMsgBeyondLimits, {count}, {kind});
    return count;
}

bool JQotBufferReader::read(JQotBuffer& store) {
    m_droppedPreferences = 0;
    if (!readMagic()) {
        logAction(store, kMsgInvalidMagic);
        return false;
    }
    store.clear();
    const MarkbookDescriptors& d = store.descriptors();

    logAction(store, kMsgReadingClasses);
    readSection(store, store.classes(), d.klass(), sectionCount(d.klass().name(), kMaxClasses),
                [this](JItem& item) { readClass(item); });

    logAction(store, kMsgReadingStudents);
    readSection(store, store.students(), d.student(),
                sectionCount(d.student().name(), kMaxStudents),
                [this](JItem& item) { readStudent(item); });

    logAction(store, kMsgReadingTasks);
    readSection(store, store.tasks(), d.task(), sectionCount(d.task().name(), kMaxTasks),
                [this](JItem& item) { readTask(item); });

    logAction(store, kMsgReadingPreferencesProgress);
    const JItemDescriptor& generic = *d.genericPreference();
    JItemList& preferences = store.preferences();
    preferences.clear();
    // Only the first item of each of the thirteen keys is a setting; any other line would be
    // written back by every save. Those are left out as they are read, so however many a
    // file holds, they take no memory.
    const int32_t preferenceCount = readItemCount(generic.name());
    for (int32_t i = 0; i < preferenceCount; ++i) {
        std::unique_ptr<JItem> item = createMarkbookItem(generic);
        readItem(*item);
        const int32_t key = item->key();
        if (key < 1 || key > kPreferenceItemCount || preferences.findKey(key) != nullptr)
            ++m_droppedPreferences;
        else
            preferences.push(std::move(item));
        if ((i + 1) % kProgressEvery == 0) store.hub().progressStep();
    }
    store.ensurePreferenceItems();

    logAction(store, kMsgReadingDeleted);
    readSection(store, store.deletedStudents(), d.student(),
                sectionCount(d.student().name(), kMaxStudents),
                [this](JItem& item) { readStudent(item); });

    const int32_t outcomes = outcomeCount(d.outcome().name());
    if (outcomes >= 0) {
        logAction(store, kMsgReadingOutcomes);
        readSection(store, store.outcomes(), d.outcome(), outcomes,
                    [this](JItem& item) { readItem(item); });
    }
    return true;
}

bool JQotBufferReader::check(const MarkbookDescriptors& d) {
    if (!readMagic()) return false;
    // One item a kind, made only when its section has a line: a student has over two hundred
    // fields, and making and destroying one for each line would cost more than reading it.
    // Whether a line reads does not depend on what the item held before; only the message of
    // one that does not read does, through the key, so each line starts from the new item's.
    auto section = [](const JItemDescriptor& descriptor, int32_t count, auto readOne) {
        if (count <= 0) return;
        std::unique_ptr<JItem> item = createMarkbookItem(descriptor);
        const int32_t newKey = item->key();
        for (int32_t i = 0; i < count; ++i) {
            item->setInt(0, newKey);
            readOne(*item);
        }
    };
    section(d.klass(), sectionCount(d.klass().name(), kMaxClasses),
            [this](JItem& item) { readClass(item); });
    // A student's texts need no check, and nothing reads them after its line: they are passed
    // over. A task's calculation is read after its line, so tasks keep theirs.
    auto student = [this](JItem& item) {
        m_checkOnly = true;
        try {
            readStudent(item);
        } catch (...) {
            m_checkOnly = false;
            throw;
        }
        m_checkOnly = false;
    };
    section(d.student(), sectionCount(d.student().name(), kMaxStudents), student);
    section(d.task(), sectionCount(d.task().name(), kMaxTasks),
            [this](JItem& item) { readTask(item); });
    const JItemDescriptor& generic = *d.genericPreference();
    section(generic, readItemCount(generic.name()), [this](JItem& item) { readItem(item); });
    section(d.student(), sectionCount(d.student().name(), kMaxStudents), student);
    const int32_t outcomes = outcomeCount(d.outcome().name());
    if (outcomes >= 0) section(d.outcome(), outcomes, [this](JItem& item) { readItem(item); });
    return true;
}

JQotFileReader::JQotFileReader(const std::string& path)
    : m_file(std::make_unique<JFileInputStream>(path)),
      m_stream(std::make_unique<JQOInputStream>(*m_file)) {}

JQotFileReader::JQotFileReader(JInputStream& stream)
    : m_stream(std::make_unique<JQOInputStream>(stream)) {}

JQotFileReader::~JQotFileReader() {
    close();
}

void JQotFileReader::close() {
    if (m_closed) return;
    m_closed = true;
    if (m_file) m_file->close();
}

std::string JQotFileReader::primaryMagic() const {
    return message(encoded() ? kMsgMagicEncoded : kMsgMagicPlain);
}

std::string JQotFileReader::alternateMagic() const {
    return message(encoded() ? kMsgMagicOldEncoded : kMsgMagicOldPlain);
}

bool JQotFileReader::hasMoreData() {
    return !m_closed && !m_stream->isEOF();
}

std::string JQotFileReader::readLine() {
    ++m_lineCount;
    if (m_closed) return {};
    return m_stream->readLine();
}

void JQotFileReader::readItem(JItem& item) {
    const std::string line = coded(readLine());
    if (!item.readText(line, m_checkOnly ? JItem::ReadMode::check : JItem::ReadMode::keep))
        throw JQOTFileException(kMsgBadItem, {item.key()}, {item.descriptor().name()});
    item.initialise();
}

void JQotFileReader::readTask(JItem& task) {
    readItem(task);
    // The key selects the result slot of every student: one outside 1..200 would address a
    // field that holds no result.
    if (!isResultTaskKey(task.key()))
        throw JQOTFileException(kMsgBadItem, {task.key()}, {task.descriptor().name()});
    task.setInt(kTaskCalculationType, calculationKind(task.getValue(kTaskCalculationArgs)));
}

// ================================================================ the store's read

bool read(JQotBuffer& store, JQotBufferReader& reader) {
    logAction(store, kMsgRead);
    if (!reader.read(store)) return false;

    logAction(store, kMsgPatchStart);
    if (reader.droppedPreferences() > 0)
        store.hub().showMessageBox(
            formatMessage(kMsgDroppedPreferences, {reader.droppedPreferences()}, {}));
    store.repairDuplicateTaskKeys();
    store.repairCreateIDCounter();
    assignMissing(store, store.classes());
    assignMissing(store, store.students());
    assignMissing(store, store.tasks());
    assignMissing(store, store.deletedStudents());
    store.repairOrphanStudents();
    store.repairDuplicateCreateIDs();
    store.reportOverLimits();
    for (JItem* item : store.preferences())
        repairReadPreference(*item, store.descriptors().defaultFolder());
    logAction(store, kMsgPatchDone);

    logAction(store, kMsgInitStart);
    for (JItem* item : store.preferences()) {
        if (!hasOwnPreferenceDescriptor(item->key())) continue;
        if (const JItemDescriptor* own = store.descriptors().ownPreference(item->key()))
            item->rebind(*own);
    }
    store.restoreSortMode();
    logAction(store, kMsgInitDone);

    store.setModeBits(kModeStatisticsStale);
    store.hub().post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs |
                                        kStoreRedrawOutcomes);
    if (reader.isNative()) store.setModified(false);
    logAction(store, kMsgReadComplete);
    return true;
}

// ================================================================ writing

void JQotBufferWriter::prepare(const JQotBuffer& store) {
    setEncoded(encodingAllowed() && store.methodFlag(kMethodProtected));
}

std::string JQotStandardWriter::headerText() const {
    return message(encoded() ? kMsgMagicEncoded : kMsgMagicPlain);
}

void JQotStandardWriter::writeItem(const JItem& item) {
    writeLine(coded(item.toString()));
}

JQotFileWriter::JQotFileWriter(const std::string& path)
    : m_output(std::make_unique<OutputFile>(path)),
      m_file(m_output->stream()),
      m_stream(std::make_unique<JQOOutputStream>(m_file)) {}

JQotFileWriter::JQotFileWriter(JFileOutputStream& file)
    : m_file(file), m_stream(std::make_unique<JQOOutputStream>(m_file)) {}

JQotFileWriter::~JQotFileWriter() {
    // Never a commit: a writer given up on leaves the file it would have replaced as it was.
    try {
        if (m_stream->isOpen()) m_stream->close();
    } catch (const std::exception&) {
        // Destruction cannot report; callers close explicitly to learn of the failure.
    }
}

void JQotFileWriter::close() {
    if (m_stream->isOpen()) m_stream->close();
    if (m_output) m_output->commit();
}

bool JQotFileWriter::startSync() {
    m_stream->flush();
    return m_file.startSync();
}

void JQotFileWriter::writeLine(std::string_view line) {
    writeText(*m_stream, line);
    writeLineEnd(*m_stream);
}

void write(JQotBuffer& store, JQotBufferWriter& writer) {
    writer.prepare(store);
    writer.writeLine(writer.headerText());
    auto section = [&writer](const JItemList& list) {
        writer.writeLine(writer.coded(intToText(list.count())));
        for (const JItem* item : list) writer.writeItem(*item);
    };
    section(store.classes());
    section(store.students());
    section(store.tasks());
    section(store.preferences());
    section(store.deletedStudents());
    section(store.outcomes());
    store.setModified(false);
    store.hub().post(kChannelStore, kStoreMarkbookWritten);
}

void syncPath(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace qo
