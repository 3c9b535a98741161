/*
 * Wraps POSIX file calls in JFile and its helpers, turning platform failures into report texts and
 * exceptions. Failing errno values pass through osErrorCode, which folds many into three codes
 * that pick the catalogue message; the folded code is kept in a process-wide atomic read back by
 * JFile::lastOsError. Messages are filled by fillFileText instead of printf, so paths and
 * descriptions are inserted verbatim. JFilenameStringList builds on JFile::list and a
 * JFilenameFilter to collect one folder's matching entries as formatted paths.
 */
#include "foundation/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Shared by all threads; each recorded failure overwrites it, so it holds only the latest.
std::atomic<int32_t> g_lastOsError{0};

// Fills the printf-style file texts without handing a catalogue text or a path to printf: the
// first "%d" takes the code and the first "%s" the subject, which is never rescanned.
std::string fillFileText(std::string_view templ, int32_t code, std::string_view subject) {
    std::string out;
    bool codeDone = false;
    bool subjectDone = false;
    // Worked: "Error %d on %s (%d)" with code 5 and subject "a%s" gives "Error 5 on a%s (%d)": the
    // second %d stays literal and the subject's own % is never read. A trailing % is copied as it
    // is.
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size()) {
            if (templ[i + 1] == 'd' && !codeDone) {
                out += std::to_string(code);
                codeDone = true;
                ++i;
                continue;
            }
            if (templ[i + 1] == 's' && !subjectDone) {
                out.append(subject);
                subjectDone = true;
                ++i;
                continue;
            }
        }
        out.push_back(templ[i]);
    }
    return out;
}

void recordOsError(int errnoValue) {
    // Stores the folded code, not the raw errno.
    g_lastOsError = osErrorCode(errnoValue);
}

// The position of the dot that begins the extension of the last path element, or npos.
std::size_t extensionDot(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // Worked: "dir.v2/file" has its dot at 3, before the name start 7, so npos; ".profile" has it
    // at the name start, so npos; "a/b.txt" gives 3.
    if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
    return dot;
}

}  // namespace

int32_t osErrorCode(int errnoValue) {
    // Values sharing a message fold into one code, e.g. EROFS and EACCES both give kOsErrorAccess.
    switch (errnoValue) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EWOULDBLOCK:
        case EISDIR:
            return kOsErrorAccess;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ESTALE:
        case ETIMEDOUT:
            return kOsErrorNotReady;
        case ENOSPC:
        case EDQUOT:
            return kOsErrorDiskFull;
        default:
            return errnoValue;
    }
}

std::string fileErrorText(int32_t code, std::string_view subject) {
    // code equals at most one constant, so at most one override applies; other codes keep the
    // general file message.
    int number = kMsgFileError;
    if (code == kOsErrorAccess) number = kMsgFileInUse;
    if (code == kOsErrorNotReady) number = kMsgDriveNotReady;
    if (code == kOsErrorDiskFull) number = kMsgDiskFull;
    return fillFileText(message(number), code, subject);
}

std::string unexpectedEndText(std::string_view subject) {
    return fillFileText(message(kMsgUnexpectedEnd), 0, subject);
}

std::string systemErrorText(int errnoValue) {
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* description = strerror_r(errnoValue, buffer, sizeof buffer);
    std::string text(description ? description : "");
    // The description is capped at 255 bytes before it is inserted.
    if (text.size() > 255) text.resize(255);
    return fillFileText(message(kMsgSystemError), 0, text);
}

PIOException fileError(int errnoValue, std::string_view subject) {
    recordOsError(errnoValue);
    // The exception is answered, not thrown, so the caller decides; the error is recorded either
    // way.
    return PIOException(fileErrorText(osErrorCode(errnoValue), subject));
}

void raiseStreamError(const std::string& report, int operation) {
    throw JIOException(kMsgStreamError, {operation}, {report});
}

void raiseStreamError(int errnoValue, std::string_view subject, int operation) {
    // Only the built report text is kept, passed as the string argument of the stream message.
    raiseStreamError(fileError(errnoValue, subject).text(), operation);
}

FileSystemCalls& fileSystemCalls() {
    // Starts with the platform rename and fsync; everyone reaches them through this one reference,
    // so a test's replacement is seen everywhere until put back.
    static FileSystemCalls calls{::rename, ::fsync};
    return calls;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- filters ----

JQOFilenameExtFilter::JQOFilenameExtFilter(std::string_view extension)
    : m_extension(toUpperCase(extension)) {}

bool JQOFilenameExtFilter::accept(const std::string& /*folder*/, const std::string& name) const {
    // The folder is ignored; "Name.Txt" passes for ".txt" since both sides are upper-cased.
    return endsWith(toUpperCase(name), m_extension);
}

// ---- JFile ----

bool JFile::exists() const {
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0;
}

bool JFile::isDirectory() const {
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool JFile::canWrite() const {
    // access checks the real user and group ids.
    return exists() && ::access(m_path.c_str(), W_OK) == 0;
}

bool JFile::deleteFile() {
    // Never answers false: any failure throws.
    if (::unlink(m_path.c_str()) != 0) throw JIOException(kMsgDeleteFailed, {}, {m_path});
    return true;
}

std::string JFile::getName() const {
    return afterLast(m_path, '/');
}

std::string JFile::getAbsolutePath() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // When absolute fails, the path is normalized as given.
    fs::path p = fs::absolute(fs::path(m_path), ec);
    if (ec) p = fs::path(m_path);
    return p.lexically_normal().string();
}

bool JFile::renameTo(const JFile& target) {
    const std::string from = getAbsolutePath();
    const std::string to = target.getAbsolutePath();
    // RENAME_NOREPLACE makes the kernel refuse an existing target with EEXIST in one step.
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // EINVAL or ENOSYS means the flag is not supported here.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // The file system cannot refuse to replace by itself: check first, then move.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) {
            // rc keeps its failure, so the exception below is raised.
            errno = EEXIST;
        } else {
            rc = std::rename(from.c_str(), to.c_str());
        }
    }
    if (rc != 0) throw JSecurityException(kMsgRenameFailed, {}, {target.getPath()});
    // The stored path becomes the target's path as given, not its absolute form.
    m_path = target.getPath();
    return true;
}

bool JFile::mkdir() {
    // 0777 is narrowed by the process umask.
    if (::mkdir(m_path.c_str(), 0777) != 0) {
        const int err = errno;
        recordOsError(err);
        throw JSecurityException(kMsgMkdirFailed, {osErrorCode(err)}, {m_path});
    }
    return true;
}

int JFile::list(const JFilenameFilter& filter, JStringList& names, int maximum) const {
    // Nothing is opened when nothing may be added.
    if (maximum <= 0) return 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(m_path.c_str()), ::closedir);
    if (!dir) {
        recordOsError(errno);
        return 0;
    }
    int added = 0;
    while (added < maximum) {
        // readdir answers null both at the end and on error; clearing errno first tells them
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) recordOsError(errno);
            break;
        }
        std::string name(entry->d_name);
        // Rejected entries do not count toward maximum.
        if (!filter.accept(m_path, name)) continue;
        names.add(std::move(name));
        ++added;
    }
    return added;
}

int32_t JFile::lastOsError() {
    return g_lastOsError;
}

// ---- JQOFile ----

JQOFile JQOFile::withExtension(std::string_view extension) const {
    const std::string path = getPath();
    const std::size_t dot = extensionDot(path);
    // Worked: "a/report.txt" with ".bak" gives "a/report.bak"; "a/notes" gives "a/notes.bak";
    // "notes.old.txt" loses only ".txt".
    std::string result = dot == std::string::npos ? path : path.substr(0, dot);
    result.append(extension);
    return JQOFile(std::move(result));
}

std::string JQOFile::baseName() const {
    const std::string name = getName();
    // Uses the first dot, unlike withExtension's last: "notes.old.txt" gives "notes".
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

bool JQOFile::deleteIfExists() {
    // Answers false when the file is missing; a failing delete still throws.
    return exists() && deleteFile();
}

// ---- JFilenameStringList ----

JFilenameStringList::JFilenameStringList(int sizeHint, const JFilenameFilter& filter,
                                         const std::string& folder)
    : JStringList(sizeHint) {
    JStringList names;
    // An unreadable folder adds nothing, with its error recorded as lastOsError.
    JFile(folder).list(filter, names, kMaximumNames);
    const std::string base = removeTrailingBackslash(folder);
    for (const std::string& name : names.values())
        add(formatMessage(kMsgFolderEntry, {}, {base, name}));
}

}  // namespace qo
