#include "files/markbook_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "files/markbook_format.h"
#include "files/qot_binary_reader.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/streams.h"
#include "foundation/trace_log.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

namespace {

constexpr int kOpenAttempts = 4;
constexpr int kSaveAttempts = 4;
constexpr int kRenameTries = 4;
constexpr int kReleaseTries = 3;
constexpr int kCopyTries = 3;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    return JQOFile(path).baseName();
}

std::string absolute(const std::string& path) {
    return JFile(path).getAbsolutePath();
}

bool exists(const std::string& path) {
    return JFile(path).exists();
}

int removePath(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

void removeQuietly(const std::string& path) {
    ::unlink(path.c_str());
}

bool fileExistsAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void trace(const std::string& text) {
    JTraceLog::instance().log(text);
}

// Removes whatever holds a name that only this program writes (a temporary file left by an
// interrupted save, or a link planted there), so that the name can be created exclusively.
// Removing a link never touches the file it points to.
void clearName(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

// A copy of source in a new file made exclusively at target, like the model, on the disk and
// compared; a target that was made but does not hold the copy is removed again.
bool copyToNewFile(const std::string& source, const std::string& target, const std::string& model) {
    bool made = false;
    try {
        JFileOutputStream out(createFileLike(target, model), target, true);
        made = true;
        if (copyFile(source, out) && compareFiles(source, target)) return true;
    } catch (const JIOException& e) {
        trace(std::string("copyToNewFile: ") + e.what());
    }
    if (made) ::unlink(target.c_str());
    return false;
}

// The first name of "Damaged-name", "Damaged-2-name", ... beside a markbook that nothing holds;
// an older damaged file is never replaced. Empty when all are taken.
std::string freeDamagedName(const std::string& markbookPath) {
    constexpr int kDamagedNames = 99;
    const std::string folder = folderOf(markbookPath);
    const std::string name = JFile(markbookPath).getName();
    for (int n = 1; n <= kDamagedNames; ++n) {
        const std::string candidate =
            n == 1 ? formatMessage(kMsgDamagedName, {}, {folder, name})
                   : formatMessage(kMsgDamagedNumberedName, {n}, {folder, name});
        if (!fileExistsAt(candidate)) return candidate;
    }
    return {};
}

// Copies source through the one writer to target, in a temporary file named beside it, compared
// with the source before it takes the target's name. Raises JIOException; false when the copy
// differs.
bool copyThroughTemporary(const std::string& source, const std::string& target,
                          const std::string& model) {
    OutputFile out(target, {target + message(kMsgTemporaryExt), model, false, false});
    if (!copyFile(source, out.stream()) || !compareFiles(source, out.temporary())) return false;
    out.commit();
    return true;
}

}  // namespace

// ================================================================ names beside a markbook

std::string lockMarkerPath(const std::string& markbookPath) {
    return formatMessage(kMsgLockMarkerName, {}, {folderOf(markbookPath), baseOf(markbookPath)});
}

bool lockMarkerExists(const std::string& markbookPath) {
    return exists(lockMarkerPath(markbookPath));
}

std::optional<LockMarkerInfo> lockMarkerInfo(const std::string& markbookPath) {
    struct stat st {};
    if (::lstat(lockMarkerPath(markbookPath).c_str(), &st) != 0) return std::nullopt;
    LockMarkerInfo info;
    info.modified = st.st_mtime;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr)
        info.owner = found->pw_name;
    else
        info.owner = std::to_string(st.st_uid);
    return info;
}

std::string backupPath(const std::string& markbookPath) {
    // The whole name without its extension: up to the first "." two markbooks of one course in
    // two years would share one backup, and one could be opened in place of the other.
    const std::string name = JFile(markbookPath).getName();
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return formatMessage(kMsgBackupName, {}, {folderOf(markbookPath), stem});
}

std::string temporaryPath(const std::string& markbookPath) {
    return JQOFile(markbookPath).withExtension(message(kMsgTemporaryExt)).getPath();
}

std::string duplicatePath(const std::string& markbookPath) {
    return formatMessage(kMsgDuplicateName, {},
                         {folderOf(markbookPath), JFile(markbookPath).getName()});
}

std::string releaseLogPath(const std::string& markbookPath) {
    return formatMessage(kMsgReleaseLogName, {}, {folderOf(markbookPath)});
}

std::optional<CopyFailure> copyMarkbookFile(const std::string& source, const std::string& target) {
    // A copy that replaces an older one keeps that one's permissions; a new one is never more
    // readable than the markbook.
    const std::string real = resolveLinks(target);
    const std::string model = isRegularFile(real) ? real : source;
    clearName(real + message(kMsgTemporaryExt));
    CopyFailure failure;
    try {
        if (copyThroughTemporary(source, real, model)) return std::nullopt;
        failure.code = kOsErrorAccess;
        failure.text = fileErrorText(failure.code, real + message(kMsgTemporaryExt));
    } catch (const JIOException& e) {
        failure.code = JFile::lastOsError();
        failure.text = e.text();
    }
    if (failure.code == 0) failure.code = kOsErrorAccess;
    trace(target + ": " + failure.text);
    return failure;
}

bool sameFile(const std::string& a, const std::string& b) {
    if (absolute(a) == absolute(b)) return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool isWritableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    // The permission bits first: a privileged process passes access() for any file, but a
    // markbook marked read-only must stay read-only for it too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0;
}

bool isEncodedMarkbookFile(const std::string& path) {
    try {
        JFileInputStream file(path);
        JQOInputStream in(file);
        JQotFileReader probe(in);  // only for its magic texts
        probe.setEncoded(true);
        const std::string magic = in.readLine();
        return startsWith(magic, probe.primaryMagic()) || startsWith(magic, probe.alternateMagic());
    } catch (const JIOException&) {
        return false;
    }
}

std::optional<int32_t> markbookIdentity(const std::string& path) {
    try {
        JFileInputStream file(path);
        JQOInputStream in(file);
        JQotFileReader probe(in);  // only for its magic texts
        const std::string magic = in.readLine();
        bool encoded = false;
        if (!startsWith(magic, probe.primaryMagic()) &&
            !startsWith(magic, probe.alternateMagic())) {
            probe.setEncoded(true);
            if (!startsWith(magic, probe.primaryMagic()) &&
                !startsWith(magic, probe.alternateMagic()))
                return std::nullopt;
            encoded = true;
        }
        // The Methods item is the only line of eleven values that begins with key 2 and has
        // whole numbers in its five integer fields; every other kind has more values.
        while (!in.isEOF()) {
            std::string line = in.readLine();
            if (encoded) JQotBufferEncoder::transform(line);
            if (countChar(line, '\t') != kPrefFieldCount - 1) continue;
            std::vector<std::string> values;
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                values.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
                if (tab == std::string::npos) break;
                from = tab + 1;
            }
            if (values.size() != static_cast<std::size_t>(kPrefFieldCount) || values[0] != "2")
                continue;
            bool numbers = true;
            for (int f = kPrefFlags; f <= kPrefIntD && numbers; ++f)
                numbers = isIntegerText(values[static_cast<std::size_t>(f)]);
            if (!numbers) continue;
            try {
                return valueOfClass(&values[kMethodIdentity]);
            } catch (const JNumberFormatException&) {
                continue;
            }
        }
    } catch (const JIOException&) {
    }
    return std::nullopt;
}

// ================================================================ waits

SystemFileWaits::SystemFileWaits() : m_random(std::random_device{}()) {}

void SystemFileWaits::wait(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int SystemFileWaits::random(int below) {
    if (below <= 1) return 0;
    return std::uniform_int_distribution<int>(0, below - 1)(m_random);
}

std::time_t SystemFileWaits::now() {
    return std::time(nullptr);
}

// ================================================================ MarkbookFiles

MarkbookFiles::MarkbookFiles(JQotBuffer& store, QuestionPort& questions, FileWaits& waits,
                             FileChooserPort* chooser)
    : m_store(store),
      m_questions(questions),
      m_waits(waits),
      m_chooser(chooser),
      m_remover(removePath),
      m_releaseText(message(kMsgReleaseText)) {}

MarkbookFiles::~MarkbookFiles() {
    if (m_backup.valid()) m_backup.wait();
    // A marker must never outlive the process that made it when that process ends normally.
    releaseLockMarker();
}

void MarkbookFiles::showError(const std::string& text) {
    if (text == m_lastShown) return;
    m_lastShown = text;
    m_store.hub().showError(text);
}

void MarkbookFiles::showStatus(const std::string& text) {
    m_store.hub().showStatus(text);
}

void MarkbookFiles::log(const std::string& text) {
    m_store.undoList().actionLog().add(text);
}

// ---------------------------------------------------------------- lock marker

bool MarkbookFiles::claimLockMarker(const std::string& markbookPath, bool force) {
    const std::string marker = lockMarkerPath(absolute(markbookPath));
    if (!m_marker.path.empty() && marker == m_marker.path) return true;
    LockMarker claimed;
    const Claim claim = claimMarker(marker, absolute(markbookPath), force, claimed);
    if (claim == Claim::Taken) return false;
    if (claim == Claim::Claimed) {
        releaseLockMarker();
        adopt(claimed);
    }
    return true;
}

MarkbookFiles::Claim MarkbookFiles::claimMarker(const std::string& marker,
                                                const std::string& markbook, bool force,
                                                LockMarker& out) {
    // Creating the marker is the test: of two processes opening at the same moment exactly one
    // creates it, where a test for its existence followed by a copy would let both in.
    for (int round = 0; round < 2; ++round) {
        // A copy of the markbook: never more readable than the markbook itself.
        const int fd = openNewFileLike(marker, markbook);
        if (fd >= 0) {
            struct stat st {};
            ::fstat(fd, &st);
            ::close(fd);
            out.path = marker;
            out.device = st.st_dev;
            out.inode = st.st_ino;
            out.modified = st.st_mtim;
            return Claim::Claimed;
        }
        const int err = errno;
        if (err == EEXIST) {
            if (!force || round > 0) return Claim::Taken;
            // A forced open overrides a marker left behind.
            removeQuietly(marker);
            continue;
        }
        // A folder where no marker can be made (read-only media, a name too long): the
        // markbook still opens, but the user must know that nothing keeps others out.
        const std::string reason = systemErrorText(err);
        trace(marker + ": " + reason);
        showError(formatMessage(kMsgNoLockMarker, {}, {marker, reason}));
        return Claim::Unavailable;
    }
    return Claim::Taken;
}

void MarkbookFiles::adopt(const LockMarker& marker) {
    forget(m_marker);
    m_marker = marker;
    m_marker.signalSlot = registerOwnFile(marker.path, marker.device, marker.inode);
}

void MarkbookFiles::forget(LockMarker& marker) {
    withdrawOwnFile(marker.signalSlot);
    marker.signalSlot = -1;
}

bool MarkbookFiles::isOurs(const LockMarker& marker) {
    struct stat st {};
    if (::lstat(marker.path.c_str(), &st) != 0) return false;
    // An inode number is reused at once when a file is deleted, so a marker that another copy
    // of the program made after removing ours may carry the same number: its time tells.
    return st.st_dev == marker.device && st.st_ino == marker.inode &&
           st.st_mtim.tv_sec == marker.modified.tv_sec &&
           st.st_mtim.tv_nsec == marker.modified.tv_nsec;
}

bool MarkbookFiles::createLockMarker(const std::string& sourcePath) {
    if (m_marker.path.empty() || !isOurs(m_marker)) return false;
    bool copied = false;
    for (int attempt = 1; attempt <= kCopyTries && !copied; ++attempt) {
        if (attempt > 1) m_waits.wait((m_waits.random(10) + 1) * 200);
        copied = fillLockMarker(sourcePath);
    }
    struct stat st {};
    if (::lstat(m_marker.path.c_str(), &st) == 0 && st.st_ino == m_marker.inode)
        m_marker.modified = st.st_mtim;
    if (!copied) trace(m_marker.path + ": " + formatMessage(kMsgNotEqual, {}, {sourcePath}));
    return copied;
}

bool MarkbookFiles::fillLockMarker(const std::string& sourcePath) {
    // The marker is written through the file this process created, never through a link or a
    // file put in its place since.
    int fd;
    do {
        fd = ::open(m_marker.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != m_marker.device || st.st_ino != m_marker.inode ||
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    // Only its existence counts, so its bytes need not wait for the disk.
    JFileOutputStream out(fd, m_marker.path, false);
    return copyFile(sourcePath, out) && compareFiles(sourcePath, m_marker.path);
}

void MarkbookFiles::releaseLockMarker() {
    if (m_marker.path.empty()) return;
    forget(m_marker);
    const LockMarker marker = m_marker;
    m_marker = {};
    releaseMarker(marker, m_store.fileName());
}

void MarkbookFiles::releaseMarker(const LockMarker& marker, const std::string& markbookPath) {
    std::vector<std::string> lines;
    bool stillThere = false;
    for (int attempt = 1; attempt <= kReleaseTries; ++attempt) {
        if (attempt > 1) m_waits.wait(1000 + 1000 * m_waits.random(5));
        if (!fileExistsAt(marker.path)) {
            stillThere = false;
            break;
        }
        // Only the file this process made: after a forced open elsewhere the marker there
        // belongs to the other copy of the program.
        if (!isOurs(marker)) {
            trace(marker.path + ": " + message(kMsgOpenAlready));
            stillThere = false;
            break;
        }
        const int err = m_remover(marker.path);
        if (err == 0) {
            stillThere = false;
            break;
        }
        stillThere = true;
        const std::string text =
            formatMessage(kMsgDeleteFailed, {}, {marker.path}) + ": " + systemErrorText(err);
        lines.push_back(text);
        trace(text);
    }
    if (!stillThere) return;

    const std::string cannot = formatMessage(kMsgCannotRelease, {}, {marker.path});
    lines.push_back(cannot);
    trace(cannot);
    const std::time_t now = m_waits.now();
    std::tm local{};
    localtime_r(&now, &local);
    char date[128];
    char time[16];
    std::strftime(date, sizeof date, "%A, %d %B %Y", &local);
    std::strftime(time, sizeof time, "%H:%M", &local);
    lines.push_back(formatMessage(kMsgTwoTexts, {}, {date, time}));
    lines.push_back(m_releaseText);
    lines.push_back(markbookPath);
    const std::string logPath = releaseLogPath(markbookPath.empty() ? marker.path : markbookPath);
    std::string block;
    for (const std::string& line : lines) block += line + "\r\n";
    // The release log is a courtesy: its failure changes nothing.
    appendToFile(logPath, block, markbookPath);
}

bool MarkbookFiles::verifiedCopy(const std::string& source, const std::string& target) {
    return verifiedCopy(source, target, m_waits);
}

bool MarkbookFiles::verifiedCopy(const std::string& source, const std::string& target,
                                 FileWaits& waits) {
    // A copy written over the target in place would leave a good older file truncated when the
    // disk fills up; this way the target is always either the old file or the whole copy. It
    // is never more readable than the markbook it copies.
    const std::string temporary = target + message(kMsgTemporaryExt);
    for (int attempt = 1; attempt <= kCopyTries; ++attempt) {
        if (attempt > 1) waits.wait((waits.random(10) + 1) * 200);
        clearName(temporary);
        try {
            if (copyThroughTemporary(source, target, source)) return true;
        } catch (const JIOException& e) {
            trace(target + ": " + e.text());
        }
    }
    return false;
}

void MarkbookFiles::makeBackup(const std::string& path) {
    m_backupPath = backupPath(path);
    if (m_backupAlongside) {
        // The thread has waits of its own: the caller's may be in use meanwhile. It reads only
        // the markbook, which this process holds the marker of and does not write until done.
        try {
            m_backup = std::async(std::launch::async, [this, path, target = m_backupPath] {
                SystemFileWaits waits;
                return verifiedCopy(path, target, waits);
            });
            return;
        } catch (const std::system_error& e) {
            trace(std::string("makeBackup: ") + e.what());  // no thread: copied here instead
        }
    }
    if (!verifiedCopy(path, m_backupPath))
        showError(formatMessage(kMsgBackupFailed, {}, {m_backupPath}));
}

void MarkbookFiles::finishBackup() {
    if (!m_backup.valid()) return;
    if (!m_backup.get()) showError(formatMessage(kMsgBackupFailed, {}, {m_backupPath}));
}

void MarkbookFiles::reportFinishedBackup() {
    if (m_backup.valid() && m_backup.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        finishBackup();
}

// ---------------------------------------------------------------- opening

bool MarkbookFiles::openMarkbook(const std::string& path, bool force) {
    finishBackup();
    m_lastShown.clear();
    // A markbook reached through a link is the file the link leads to: its lock marker, backup
    // and saves belong beside that file, where every other way to it finds them.
    const std::string abs = resolveLinks(absolute(path));
    // Wrong kinds of file stop at once: no wait can make them right.
    if (endsWithIgnoreCase(abs, message(kMsgTmpExtension))) {
        showError(message(kMsgNoTmpFiles));
        return false;
    }
    if (!endsWithIgnoreCase(abs, ".mk") && !isLegacyMarkbookPath(abs)) {
        showError(message(kMsgWrongExtension));
        return false;
    }
    if (!exists(abs) || JFile(abs).isDirectory()) {
        showError(formatMessage(kMsgCannotFind, {}, {abs}));
        return false;
    }
    if (!isRegularFile(abs)) {
        showError(formatMessage(kMsgNotRegularFile, {}, {abs}));
        return false;
    }
    releaseLockMarker();
    m_openedFromBackup = false;
    m_damaged.clear();
    m_damagedAside.clear();

    bool fallBack = false;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (attempt > 1) m_waits.wait(500 + 500 * m_waits.random(5));
        if (!isWritableFile(abs) && !askWritability(m_questions, abs)) {
            releaseLockMarker();
            m_store.clear();
            return false;
        }
        if (attempt == 1 && !claimLockMarker(abs, force)) {
            showError(formatMessage(kMsgOpenAlready, {}, {abs}));
            return false;
        }
        Attempt result;
        if (attempt == kOpenAttempts && fallBack) {
            const std::string backup = backupPath(abs);
            if (!exists(backup)) break;
            // A file cut off before its settings tells no identity: whose backup this is cannot
            // be checked, so it opens only when the user says so (a batch run answers No).
            const std::optional<int32_t> identity = markbookIdentity(abs);
            if (!identity && !askMessage(m_questions, QuestionKind::Other, kMsgBackupUnconfirmed,
                                         {}, {abs, backup})) {
                showError(formatMessage(kMsgBackupNotOpened, {}, {backup, abs}));
                releaseLockMarker();
                m_store.clear();
                return false;
            }
            showError(formatMessage(kMsgOpeningBackup, {}, {backup}));
            result = attemptOpen(abs, backup, attempt, true, identity);
        } else {
            result = attemptOpen(abs, abs, attempt, false, std::nullopt);
        }
        if (result == Attempt::Opened) return true;
        if (result == Attempt::Stop) {
            releaseLockMarker();
            m_store.clear();
            return false;
        }
        // The open-time backup is made of ".mk" files only.
        fallBack = result == Attempt::FormatError && attempt == kOpenAttempts - 1 &&
                   !isLegacyMarkbookPath(abs);
    }
    showError(formatMessage(kMsgCannotOpen, {}, {abs}));
    releaseLockMarker();
    m_store.clear();
    return false;
}

bool MarkbookFiles::forceOpenMarkbook(const std::string& path) {
    const std::string abs = resolveLinks(absolute(path));
    if (lockMarkerExists(abs)) {
        if (!askMessage(m_questions, QuestionKind::Other, kMsgForceOpenQuestion, {}, {abs}))
            return false;
        // The marker goes even when the open then fails: the user said no one has the
        // markbook open. A marker this process holds is released by the open itself.
        const std::string marker = lockMarkerPath(abs);
        if (marker != m_marker.path)
            if (const int err = removePath(marker); err != 0)
                trace(marker + ": " + systemErrorText(err));
    }
    return openMarkbook(abs, true);
}

MarkbookFiles::Attempt MarkbookFiles::attemptOpen(const std::string& path,
                                                  const std::string& readPath, int attempt,
                                                  bool fromBackup,
                                                  std::optional<int32_t> identity) {
    showStatus(formatMessage(kMsgOpening, {}, {path}));
    bool native = true;
    try {
        const std::unique_ptr<JQotBufferReader> reader = createMarkbookReader(readPath);
        native = reader->isNative();
        const bool ok = read(m_store, *reader);
        reader->close();
        if (!ok) {
            showError(message(kMsgNotMarkbook));
            return Attempt::Failed;
        }
    } catch (const JQotBinaryReaderException& e) {
        // A damaged legacy file has no backup of its own to fall back on.
        showError(e.text());
        return Attempt::Failed;
    } catch (const JIOException& e) {
        showError(e.text());
        return Attempt::Failed;
    } catch (const JException& e) {
        showError(e.text());
        return Attempt::FormatError;
    }

    if (fromBackup && identity &&
        m_store.preferenceInt(kPrefMethods, kMethodIdentity) != *identity) {
        showError(formatMessage(kMsgBackupOfAnother, {}, {readPath}));
        return Attempt::Stop;
    }
    if (native) {
        m_store.setFileName(path);
    } else {
        // A legacy markbook is kept as ".mk" beside it from now on; one already there is only
        // replaced when the user says so, else the markbook waits for a name of its own.
        const std::string name = nativeMarkbookPath(path);
        const bool taken =
            exists(name) && !askOverwrite(m_questions, kMsgOverwriteMarkbook, {name});
        m_store.setFileName(taken ? std::string() : name);
    }
    if (endsWith(path, message(kMsgSampleName))) {
        // The sample travels between machines: its folders are this machine's defaults.
        if (JItem* folders = m_store.preference(kPrefFolders)) {
            const std::string& folder = m_store.descriptors().defaultFolder();
            folders->set(kPrefStrA, folder);
            folders->set(kPrefStrB, folder);
            folders->set(kPrefStrC, folder);
        }
    }
    if (native && !fromBackup && attempt == 1 &&
        (m_store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedMakeBackup) != 0)
        makeBackup(path);
    createLockMarker(readPath);
    m_openedFromBackup = fromBackup;
    if (fromBackup) {
        // The backup stands in for the markbook under the markbook's own name; it must be
        // saved to become the markbook again. The damaged file holds what was entered since
        // the backup: it is kept aside, not saved over.
        m_store.setModified(true);
        m_damaged = path;
        m_damagedAside = freeDamagedName(path);
        showError(formatMessage(kMsgOpenedFromBackup, {}, {path, readPath}));
        showError(formatMessage(kMsgDamagedWillBeKept, {}, {m_damagedAside}));
    }
    return Attempt::Opened;
}

// ---------------------------------------------------------------- saving

bool MarkbookFiles::saveMarkbook(JQotBuffer& store, const std::string& path) {
    // The backup copies the markbook as it was opened, before a save replaces it.
    finishBackup();
    // Nothing writes the legacy format: a ".qot" name is saved as the ".mk" beside it. A link is
    // followed: the markbook it leads to is replaced, with its files beside it, and the link
    // stays a link.
    const std::string p = resolveLinks(absolute(nativeMarkbookPath(path)));
    // The files beside the markbook follow its protection only when it is saved under its own
    // name: those beside another file belong to that file.
    const bool ownName = &store == &m_store && !m_store.fileName().empty() &&
                         p == resolveLinks(absolute(m_store.fileName()));
    if (!m_damaged.empty() && p == m_damaged && !keepDamagedAside(p)) {
        store.setModified(true);
        return false;
    }
    // A folder that is not there fails every attempt alike: name it, not the temporary file.
    if (struct stat st{}; ::stat(folderOf(p).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        store.setModified(true);
        showError(formatMessage(kMsgCannotFind, {}, {folderOf(p)}));
        return false;
    }
    if (JItem* roll = store.preference(kPrefClassRoll)) roll->set(kPrefStrD, m_releaseText);
    showStatus(formatMessage(kMsgSaving, {}, {p}));
    const std::string t = temporaryPath(p);
    // The read-back reads every line with descriptors of its own, without the user's defaults,
    // so that it proves the file and nothing else; it keeps none of what it read.
    const std::unique_ptr<JItemDescriptor> generic = createGenericPreferenceDescriptor();
    const MarkbookDescriptors checking(store.descriptors().defaultFolder(), generic.get());
    std::vector<std::string> saveLog;
    saveLog.push_back(formatMessage(kMsgSavingLog, {}, {p}));

    bool success = false;
    bool stop = false;
    bool keepTemporary = false;
    for (int attempt = 1; attempt <= kSaveAttempts && !success && !stop; ++attempt) {
        saveLog.push_back(formatMessage(kMsgAttempt, {attempt}));
        if (attempt > 1) m_waits.wait(1000 + 1000 * m_waits.random(5));
        // Made exclusively with the markbook's permissions, so a link planted under the
        // temporary name is removed rather than written through. The bytes go to the disk
        // while they are read back; closing waits for them, and a write-back error fails the
        // attempt before the file can take the markbook's name.
        std::optional<OutputFile> out;
        try {
            clearName(t);
            out.emplace(p, OutputFile::Options{t, {}, false, false});
            bool ok = false;
            {
                JQotFileWriter writer(out->stream());
                write(store, writer);
                if (!writer.startSync()) writer.close();
                JQotFileReader reader(t);
                ok = reader.check(checking);
                reader.close();
                writer.close();
            }
            if (!ok) {
                store.setModified(true);
                saveLog.push_back(formatMessage(kMsgReadError, {}, {t}));
                continue;
            }
        } catch (const JIOException& e) {
            store.setModified(true);
            showError(e.text());
            saveLog.push_back(e.text());
            continue;
        } catch (const JException& e) {
            store.setModified(true);
            saveLog.push_back(e.text());
            continue;
        }

        try {
            // A rename replaces a read-only file in a writable folder; the markbook's own
            // read-only mark must still keep it as it is.
            if (exists(p) && !isWritableFile(p))
                throw JIOException(LiteralText{fileErrorText(kOsErrorAccess, p)});
        } catch (const JIOException& e) {
            store.setModified(true);
            showError(formatMessage(kMsgMayBeReadOnly, {}, {p, e.text()}));
            saveLog.push_back(e.text());
            continue;
        }
        // The old markbook is never deleted first, nor written over: the rename replaces it in
        // one step, so the name always holds either the old or the new markbook.
        bool renamed = false;
        for (int r = 1; r <= kRenameTries && !renamed; ++r) {
            if (r > 1) m_waits.wait(1000 + 1000 * m_waits.random(5));
            if (out->replaceTarget()) {
                renamed = true;
            } else {
                const int err = errno;
                saveLog.push_back(t + ": " + systemErrorText(err));
                if (err == ENOENT) break;
            }
        }
        if (renamed) {
            success = true;
        } else if (!fileExistsAt(t)) {
            continue;  // taken away meanwhile: the next attempt writes it again
        } else if (!fileExistsAt(p) && copyToNewFile(t, p, t)) {
            // Nothing held the name, so a copy made under it writes over nothing.
            success = true;
        } else {
            // The markbook cannot be replaced: the new content goes to the duplicate, and the
            // temporary file stays until a verified copy of it exists there.
            stop = true;
            saveLog.push_back(formatMessage(kMsgNotEqual, {}, {t}));
            const std::string duplicate = duplicatePath(p);
            const bool duplicated = out->moveTo(duplicate) ||
                                    (!fileExistsAt(duplicate) && copyToNewFile(t, duplicate, t));
            if (duplicated) {
                showError(formatMessage(kMsgDuplicateMade, {}, {p, duplicate}));
            } else {
                keepTemporary = true;
                out->keep();
                showError(formatMessage(kMsgContentKept, {}, {p, t}));
            }
        }
    }
    if (!keepTemporary && fileExistsAt(t)) removeQuietly(t);
    if (success) {
        store.setFileName(p);
        // Saved under another name, the markbook leaves the damaged file where it lies.
        if (&store == &m_store) {
            m_damaged.clear();
            m_damagedAside.clear();
        }
        if (ownName) matchProtection(p, store.methodFlag(kMethodProtected));
        return true;
    }
    store.setModified(true);
    for (std::string& line : saveLog) store.undoList().actionLog().add(std::move(line));
    return false;
}

bool MarkbookFiles::saveMarkbookAs(const std::string& path) {
    m_lastShown.clear();
    // Saved where a link leads, so its marker goes there too.
    const std::string p = resolveLinks(absolute(path));
    const std::string marker = lockMarkerPath(p);
    const bool sameMarker = !m_marker.path.empty() && marker == m_marker.path;
    LockMarker claimed;
    if (!sameMarker) {
        if (claimMarker(marker, p, false, claimed) == Claim::Taken) {
            showError(formatMessage(kMsgFileOpenElsewhere, {}, {p}));
            return false;
        }
    }
    const std::string oldName = m_store.fileName();
    if (!saveMarkbook(m_store, p)) {
        if (!claimed.path.empty()) releaseMarker(claimed, p);
        return false;
    }
    if (!sameMarker) {
        if (!m_marker.path.empty()) {
            const LockMarker old = m_marker;
            m_marker = {};
            releaseMarker(old, oldName);
        }
        if (!claimed.path.empty()) adopt(claimed);
    }
    createLockMarker(p);
    return true;
}

bool MarkbookFiles::saveFile(bool chosenByUser) {
    if (!m_store.fileName().empty()) {
        log(m_store.fileName());
        if (saveMarkbook(m_store, m_store.fileName())) return true;
        m_store.hub().showMessageBox(message(kMsgSaveProblem));
        return false;
    }
    if (!chosenByUser) m_store.hub().showMessageBox(message(kMsgFirstSave));
    if (m_chooser == nullptr) return false;
    JFileSavePopup dialog(*m_chooser, "File|Save As");
    if (!dialog.execute()) return false;
    return saveMarkbookAs(dialog.fileName());
}

void MarkbookFiles::matchProtection(const std::string& path, bool isProtected) {
    // The backup and the lock marker are copies of the markbook as it was opened: once its
    // protection changes, a plain copy beside a protected markbook would give away what the
    // password keeps, and a protected one beside a plain markbook would keep the old password.
    const std::string backup = backupPath(path);
    if (isRegularFile(backup) && isEncodedMarkbookFile(backup) != isProtected &&
        !verifiedCopy(path, backup)) {
        removeQuietly(backup);
        showError(formatMessage(kMsgBackupFailed, {}, {backup}));
    }
    if (!m_marker.path.empty() && m_marker.path == lockMarkerPath(path) &&
        isEncodedMarkbookFile(m_marker.path) != isProtected && !createLockMarker(path))
        emptyLockMarker();
}

void MarkbookFiles::emptyLockMarker() {
    // Only its existence counts: emptied, it gives nothing away.
    const int fd = ::open(m_marker.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == m_marker.device && st.st_ino == m_marker.inode &&
        ::ftruncate(fd, 0) != 0)
        trace(m_marker.path + ": " + systemErrorText(errno));
    ::close(fd);
}

bool MarkbookFiles::keepDamagedAside(const std::string& path) {
    // A second name for the damaged file (a link, else a copy), made exclusively: the save
    // then replaces the markbook's name only, and the file itself stays as it was.
    std::string aside = m_damagedAside;
    if (aside.empty() || fileExistsAt(aside)) aside = freeDamagedName(path);
    int err = 0;
    if (!fileExistsAt(path)) {
        aside.clear();  // nothing left in place to keep
    } else if (aside.empty()) {
        err = EEXIST;
    } else if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        err = errno;
        if (err != EEXIST && copyToNewFile(path, aside, path)) err = 0;
    }
    if (err != 0) {
        showError(formatMessage(kMsgDamagedNotKept, {}, {path, aside, systemErrorText(err)}));
        return false;
    }
    if (!aside.empty()) {
        syncFolder(folderOf(path));
        showError(formatMessage(kMsgDamagedKept, {}, {path, aside}));
    }
    m_damaged.clear();
    m_damagedAside.clear();
    return true;
}

bool MarkbookFiles::closeMarkbook() {
    if (m_store.isModified()) {
        bool save = true;
        if (!m_damaged.empty())
            // The backup that stands in for a damaged markbook replaces it only when the user
            // says so, whatever the markbook's own setting for questions on closing.
            save = askMessage(m_questions, QuestionKind::Other, kMsgSaveOverDamaged, {},
                              {m_damaged, m_damagedAside});
        else if ((m_store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedPromptToSave) != 0)
            save = askMessage(m_questions, QuestionKind::Other, kMsgSaveOnClose, {},
                              {m_store.fileName()}, true);
        if (save) {
            const bool named = !m_store.fileName().empty();
            saveFile(false);
            if (m_store.isModified()) {
                // A failed named save has shown the problem already.
                if (!named) m_store.hub().showMessageBox(message(kMsgSaveProblem));
                return false;
            }
        }
    }
    resetMarkbook();
    return true;
}

void MarkbookFiles::resetMarkbook() {
    finishBackup();
    releaseLockMarker();
    m_openedFromBackup = false;
    m_damaged.clear();
    m_damagedAside.clear();
    m_store.clear();
}

}  // namespace qo
