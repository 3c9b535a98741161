#pragma once

// Paths and the file system. A path is the file system's own bytes, folders joined by "/"; it is
// compared exactly and never case-folded. Creating a JFile touches no file.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/collections.h"
#include "foundation/exceptions.h"

namespace qo {

// The codes the file messages key on. Other platform errors keep their own number.
inline constexpr int32_t kOsErrorAccess = 5;      // in use, locked, read-only, a folder
inline constexpr int32_t kOsErrorNotReady = 21;   // device or network share not answering
inline constexpr int32_t kOsErrorDiskFull = 112;  // no space or quota left

// Maps an errno value onto the codes above; any other value is answered unchanged. The errno
// values that happen to equal 5, 21 or 112 (EIO, EISDIR, EHOSTDOWN) are themselves mapped, so
// an unchanged value never collides with them.
int32_t osErrorCode(int errnoValue);

// The report text for a failed open, create, read, write, seek or position query; `subject` is
// the path for an open or create and "PFWrite", "PFRead", "PFSeek" or "PFPos" otherwise.
std::string fileErrorText(int32_t code, std::string_view subject);
// 18883: a stream that ended inside a value of fixed size.
std::string unexpectedEndText(std::string_view subject);
// 10201 with the platform's description of errnoValue (at most 255 bytes).
std::string systemErrorText(int errnoValue);
// Records the failure as the process's last OS error and answers the report as an exception.
PIOException fileError(int errnoValue, std::string_view subject);

// Raises JIOException 12014 carrying `report` and the failing operation's number.
[[noreturn]] void raiseStreamError(const std::string& report, int operation);
// The same for a platform failure: records lastOsError, builds the report and raises.
[[noreturn]] void raiseStreamError(int errnoValue, std::string_view subject, int operation);

// The platform calls whose failure a test must be able to bring about: a rename that a shared
// folder refuses, a write-back error reported by fsync. Tests replace them for a while;
// everything else uses them as they are.
struct FileSystemCalls {
    int (*rename)(const char* from, const char* to);
    int (*fsync)(int fd);
};
FileSystemCalls& fileSystemCalls();

// True when the path names a regular file, also through a link: the only kind of file a
// markbook can be read from (a FIFO would keep a reader waiting for ever).
bool isRegularFile(const std::string& path);

class JFilenameFilter {
public:
    virtual ~JFilenameFilter() = default;
    virtual bool accept(const std::string& folder, const std::string& name) const = 0;
};

// Accepts names ending with an extension, letters compared without case.
class JQOFilenameExtFilter : public JFilenameFilter {
public:
    explicit JQOFilenameExtFilter(std::string_view extension);
    bool accept(const std::string& folder, const std::string& name) const override;
    const std::string& extension() const { return m_extension; }

private:
    std::string m_extension;  // upper-cased
};

class JFile {
public:
    explicit JFile(std::string path) : m_path(std::move(path)) {}
    virtual ~JFile() = default;
    JFile(const JFile&) = default;
    JFile& operator=(const JFile&) = default;

    virtual std::string toString() const { return m_path; }

    bool exists() const;
    bool isDirectory() const;
    bool canWrite() const;
    // Deletes the file (C++ reserves the word `delete`). Failure raises JIOException 12084.
    bool deleteFile();
    std::string getName() const;  // after the last "/"
    std::string getPath() const { return m_path; }
    // Absolute against the current folder, "." and ".." resolved by the text alone.
    std::string getAbsolutePath() const;
    // Moves the file; an existing target is never replaced. Failure raises JSecurityException
    // 12371 with the target's path; on success this JFile names the target.
    bool renameTo(const JFile& target);
    // Creates the folder (its parent must exist). Failure raises JSecurityException 12078.
    bool mkdir();
    // Every entry of the folder in the platform's order ("." and ".." included), keeping the
    // accepted names, up to `maximum`. Answers the number of names added; a folder that cannot
    // be read adds none and records the error as lastOsError.
    int list(const JFilenameFilter& filter, JStringList& names, int maximum) const;

    static int32_t lastOsError();
    static char separator() { return '/'; }

private:
    std::string m_path;
};

class JQOFile : public JFile {
public:
    using JFile::JFile;
    explicit JQOFile(const JFile& file) : JFile(file) {}

    // The path with its extension replaced by `extension` (given with its dot) or, when the
    // name has none, with it appended. Only a dot inside the name counts: a dot in a folder name
    // or at the start of the name does not begin an extension.
    JQOFile withExtension(std::string_view extension) const;
    // The name up to its first dot; the whole name when it has none or begins with one.
    std::string baseName() const;
    bool deleteIfExists();
};

// The paths of one folder's entries that pass a filter, in listing order (at most 1023).
class JFilenameStringList : public JStringList {
public:
    static constexpr int kMaximumNames = 1023;
    JFilenameStringList(int sizeHint, const JFilenameFilter& filter, const std::string& folder);
};

}  // namespace qo
