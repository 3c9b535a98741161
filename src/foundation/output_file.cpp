/*
 * Writes files through a temporary file beside the target, which is created exclusively with a
 * model's permissions, locked, and renamed over the target on commit; the process's own streams,
 * pipes and character devices are instead written straight through. OutputFile's constructor
 * chooses the route, then records the temporary file's path, device and inode in a fixed slot
 * table. A temporary file leaves that table through renamed(), which runs after a successful
 * rename, a keep or a discard. The handler installed by removeOwnFilesOnSignals reads published
 * slots, unlinks each file that still has its recorded inode, and re-raises the signal. Free
 * functions follow links, compare outputs, sync a folder after a rename and append to logs.
 */
#include "foundation/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/trace_log.h"

namespace qo {

namespace {

// resolveLinks stops following after this many links and answers the path reached by then.
constexpr int kLinkHops = 40;  // as many as the system follows before ELOOP
// Random temporary names are tried while each attempt finds the name taken (EEXIST); after this
// many the constructor raises EEXIST.
constexpr int kNameTries = 100;

// Examples: "/x" gives "/", "x" gives ".", "a/b" gives "a"; a path ending in a slash gives
// everything before that slash.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Used for a target of the wrong type, where no call failed: errnoValue is recorded as if one had,
// then the message with the path is raised.
[[noreturn]] void raiseOutputError(int number, int errnoValue, const std::string& path) {
    fileError(errnoValue, path);  // records lastOsError
    raiseStreamError(formatMessage(number, {}, {path}), kOpOutCreate);
}

// The descriptor a path names when it is one of the process's own streams (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), or -1. Written through that descriptor, an output redirected to a
// file goes where the shell put it, at the position it is at.
int ownStreamOf(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::size_t n = std::strlen(prefix);
        // At most six digits may follow the prefix, so the parsed number fits in an int;
        // "/dev/fd/" alone or "/dev/fd/3x" answers -1.
        if (path.size() <= n || path.compare(0, n, prefix) != 0 || path.size() - n > 6) continue;
        int fd = 0;
        for (std::size_t i = n; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

// Tries the lock without waiting and retries only after a signal interrupts the call; a lock
// another process holds makes it fail with that errno instead of blocking.
int lockExclusive(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

}  // namespace

int openNewFileLike(const std::string& path, const std::string& model) {
    struct stat m {};
    // The model counts only when stat finds a regular file (following links); otherwise the file
    // is opened with 0666 and the umask decides.
    const bool modelled = !model.empty() && ::stat(model.c_str(), &m) == 0 && S_ISREG(m.st_mode);
    int fd;
    do {
        // Owner only until the model's group and bits are given: nobody else may open it
        // meanwhile.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    modelled ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int err = 0;
    if (modelled) {
        struct stat own {};
        // Only the permission bits are copied; set-user, set-group and sticky bits are dropped.
        mode_t mode = m.st_mode & 0777;
        if (::fstat(fd, &own) != 0) {
            err = errno;
        } else if (::geteuid() == 0) {
            if ((own.st_uid != m.st_uid || own.st_gid != m.st_gid) &&
                ::fchown(fd, m.st_uid, m.st_gid) != 0)
                err = errno;
        } else if (own.st_gid != m.st_gid && ::fchown(fd, static_cast<uid_t>(-1), m.st_gid) != 0) {
            // Not a member of the model's group: its bits would open the file to ours instead.
            mode &= ~static_cast<mode_t>(070);
        }
        if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    }
    // The lock is taken last, so every failure above, and a lock already held, closes and unlinks
    // the new name before errno is restored for the caller.
    if (err == 0) err = lockExclusive(fd);
    if (err != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        errno = err;
        return -1;
    }
    return fd;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The file is on the disk already; a name that is not is only logged.
    if (fileSystemCalls().fsync(fd) != 0)
        JTraceLog::instance().log(folder + ": " + systemErrorText(errno));
    ::close(fd);
}

namespace {

// ---- the files a signal handler removes

constexpr int kOwnFileSlots = 32;
// A slot is claimed (Filling) before its fields are written and published after, so the handler
// never reads a half-written path.
enum SlotState : int { kSlotFree = 0, kSlotFilling = 1, kSlotPublished = 2 };
struct OwnFileSlot {
    std::atomic<int> state{kSlotFree};
    char path[PATH_MAX] = {};
    dev_t device = 0;
    ino_t inode = 0;
};
// Fixed storage: the handler must not allocate and reads these fields directly.
OwnFileSlot g_ownFiles[kOwnFileSlots];

// Uses only lstat, unlink, atomic loads and stores and raise, and restores errno before
// re-raising.
extern "C" void removeOwnFilesAndEnd(int signalNumber) {
    const int savedErrno = errno;
    for (OwnFileSlot& slot : g_ownFiles) {
        if (slot.state.load() != kSlotPublished) continue;
        struct stat st {};
        // Only the file this process made: the name may have been taken over since.
        if (::lstat(slot.path, &st) == 0 && st.st_dev == slot.device && st.st_ino == slot.inode)
            ::unlink(slot.path);
        // Freed even when the name no longer matches, so a later pass skips it.
        slot.state.store(kSlotFree);
    }
    errno = savedErrno;
    // The handler was reset on entry: delivered again, the signal ends the process as it would
    // have without it.
    ::raise(signalNumber);
}

}  // namespace

// Each hop joins a relative target to the folder of the link it came from. Example: /a/b linking
// to ../c becomes /a/../c, whose folder /a/.. realpath turns into /, answering /c.
std::string resolveLinks(const std::string& path) {
    std::string current = path;
    bool followed = false;
    for (int hop = 0; hop < kLinkHops; ++hop) {
        struct stat st {};
        // A name that is missing or is not a link ends the walk, so a dangling link answers the
        // path it points to.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) break;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') target = folderOf(current) + "/" + target;
        current = std::move(target);
        followed = true;
    }
    // A path with no link to follow comes back unchanged, not made absolute.
    if (!followed) return path;
    // The folder as the system finds it, so that ".." in a link counts as the system counts it.
    const std::size_t slash = current.rfind('/');
    char real[PATH_MAX];
    if (slash != std::string::npos && ::realpath(folderOf(current).c_str(), real) != nullptr) {
        const std::string folder(real);
        return (folder == "/" ? folder : folder + "/") + current.substr(slash + 1);
    }
    // Reached when the folder cannot be resolved, for example because it does not exist.
    return JFile(current).getAbsolutePath();
}

// Comparing paths catches a target that does not exist yet; the inode test needs both names to
// exist and catches hard links and other names for one file.
bool sameOutputFile(const std::string& a, const std::string& b) {
    if (resolveLinks(JFile(a).getAbsolutePath()) == resolveLinks(JFile(b).getAbsolutePath()))
        return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int createFileLike(const std::string& path, const std::string& model) {
    const int fd = openNewFileLike(path, model);
    if (fd < 0) raiseStreamError(errno, path, kOpOutCreate);
    return fd;
}

// A slot holds the path with its terminating zero, so paths of PATH_MAX bytes or more are not
// registered.
int registerOwnFile(const std::string& path, dev_t device, ino_t inode) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kOwnFileSlots; ++i) {
        OwnFileSlot& slot = g_ownFiles[i];
        int expected = kSlotFree;
        // Claimed before it is filled: a backup made on another thread registers too.
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.device = device;
        slot.inode = inode;
        slot.state.store(kSlotPublished);
        return i;
    }
    return -1;
}

// Out-of-range slots, including -1 from a failed registration, are ignored.
void withdrawOwnFile(int slot) {
    if (slot >= 0 && slot < kOwnFileSlots) g_ownFiles[slot].state.store(kSlotFree);
}

void removeOwnFilesOnSignals() {
    // SIGPIPE too: an output written through to a pipe whose reader has gone (| head) ends the
    // program as usual, but not before its marker and temporary files are gone.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old {};
        // A signal already ignored, as under nohup, is left as it is.
        if (::sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeOwnFilesAndEnd;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND restores the default action before the handler runs; the handler's re-raise
        // depends on that.
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// ================================================================ OutputFile

OutputFile::OutputFile(const std::string& path) : OutputFile(path, Options{}) {}

OutputFile::OutputFile(const std::string& path, Options options) {
    // The descriptor is duplicated, so closing this output's stream leaves stdout or the named
    // descriptor open.
    if (const int own = ownStreamOf(path); own >= 0 && options.streams) {
        const int fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) raiseStreamError(errno, path, kOpOutCreate);
        m_target = path;
        m_streamed = true;
        m_stream = std::make_unique<JFileOutputStream>(fd, path, false);
        return;
    }
    struct stat st {};
    // Without followLinks, lstat sees a link as a link and it falls through to the temporary-file
    // route, whose rename replaces it; with followLinks a dangling link makes stat fail and falls
    // through too.
    const int found = options.followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (found == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) raiseOutputError(kMsgOutputIsFolder, EISDIR, path);
        // With streams off, a pipe or device is refused like any non-file; sockets, block devices
        // and other types are refused either way.
        if (!options.streams || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
            raiseOutputError(kMsgOutputNotAFile, EINVAL, path);
        int fd;
        do {
            // A pipe waits here for its reader, as any program writing to it does.
            fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) raiseStreamError(errno, path, kOpOutCreate);
        m_target = path;
        m_streamed = true;
        m_stream = std::make_unique<JFileOutputStream>(fd, path, false);
        return;
    }
    m_target = options.followLinks ? resolveLinks(path) : path;
    // By default the file being replaced lends its permissions; when it does not exist yet,
    // openNewFileLike falls back to 0666.
    const std::string& model = options.model.empty() ? m_target : options.model;
    int fd = -1;
    // A given temporary name gets one try, and a taken name raises through createFileLike.
    if (!options.temporary.empty()) {
        m_temporary = options.temporary;
        fd = createFileLike(m_temporary, model);
    } else {
        std::random_device random;
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
            std::string name = m_target + ".";
            // Six characters from the 62 letters and digits, for example "notes.txt.Q7bx2K"; only
            // a taken name (EEXIST) leads to another try.
            for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
            fd = openNewFileLike(name, model);
            if (fd >= 0) {
                m_temporary = std::move(name);
            } else if (errno != EEXIST) {
                raiseStreamError(errno, m_target, kOpOutCreate);
            }
        }
        if (fd < 0) raiseStreamError(EEXIST, m_target, kOpOutCreate);
    }
    struct stat made {};
    ::fstat(fd, &made);
    m_slot = registerOwnFile(m_temporary, made.st_dev, made.st_ino);
    m_stream = std::make_unique<JFileOutputStream>(fd, m_temporary, true);
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Chunks of at most 2^30 bytes keep each count within writeArray's int32 argument.
        const auto n = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), 1u << 30));
        m_stream->writeArray(bytes.data(), n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::commit() {
    if (m_done) return;
    try {
        m_stream->close();
    } catch (const JIOException&) {
        // After a failed close the temporary file is removed and the output marked done, then the
        // same exception propagates with the target untouched.
        discard();
        throw;
    }
    // A streamed output has no temporary file to rename.
    if (m_streamed) {
        m_done = true;
        return;
    }
    if (!replaceTarget()) {
        // errno is saved first because discard's close and unlink may change it.
        const int err = errno;
        discard();
        raiseStreamError(err, m_target, kOpOutCreate);
    }
}

bool OutputFile::replaceTarget() {
    return moveTo(m_target);
}

bool OutputFile::moveTo(const std::string& path) {
    if (m_temporary.empty()) return false;
    // rename replaces an existing destination in one step but fails across file systems; the
    // temporary file is made beside the target.
    if (fileSystemCalls().rename(m_temporary.c_str(), path.c_str()) != 0) return false;
    // The slot is withdrawn before the folder sync, so the signal handler no longer treats the
    // renamed file as one to remove.
    renamed();
    syncFolder(folderOf(path));
    return true;
}

void OutputFile::renamed() {
    m_done = true;
    withdrawOwnFile(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

// The file stays on the disk under its temporary name and is no longer removed by a signal or by
// the destructor.
void OutputFile::keep() {
    renamed();
}

void OutputFile::discard() {
    // Errors are logged rather than thrown, since discard also runs from the destructor.
    if (m_stream && m_stream->isOpen()) {
        try {
            m_stream->close();
        } catch (const JIOException& e) {
            JTraceLog::instance().log(std::string("OutputFile: ") + e.what());
        }
    }
    // Streamed outputs and outputs already renamed, kept or discarded are only marked done, so
    // discard may be called again.
    if (m_temporary.empty()) {
        m_done = true;
        return;
    }
    ::unlink(m_temporary.c_str());
    renamed();
}

int32_t writeWholeFile(const std::string& path, std::string_view bytes, std::string* failure) {
    try {
        // Any exception before the commit leaves the destructor to remove the temporary file.
        OutputFile out(path);
        out.write(bytes);
        out.commit();
        return 0;
    } catch (const JIOException& e) {
        if (failure) *failure = e.text();
        const int32_t code = JFile::lastOsError();
        // When no OS error was recorded an access error code is answered, so a failure never reads
        // as 0.
        return code != 0 ? code : kOsErrorAccess;
    }
}

bool appendToFile(const std::string& path, std::string_view bytes, const std::string& model) {
    int fd = -1;
    // Two rounds: if another process creates the file between a failed append open and the
    // exclusive create (EEXIST), the second round opens it for append.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        do {
            // O_NOFOLLOW makes a link in the last component fail instead of being written through.
            fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == ENOENT) fd = openNewFileLike(path, model);
    }
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so a fifo or device in the log's place is not written.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && !bytes.empty()) {
        // A partial write continues with the rest; a zero-byte write, or a failure other than
        // EINTR, ends the append with false.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // A failed close also fails the append.
    return ::close(fd) == 0 && ok;
}

}  // namespace qo
