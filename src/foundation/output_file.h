#pragma once

// The one way this program writes a file: markbooks and the files beside them, copies, backups,
// exports, PDF and table outputs, the preference file, the user dictionary and the logs.
//
// A regular file is never written in place. The bytes go to a temporary file beside it, created
// exclusively (never through a link) with the permission bits, group and, where this process
// may set it, owner of the file it replaces, so it is never more readable than that file; it is
// put on the disk and renamed over the target in one step. A new file gets 0666 less the umask.
// A link is followed: the file it leads to is replaced and the link stays a link. A pipe or a
// character device (a terminal, /dev/stdout) is written through as a stream, each write error
// reported; a folder is refused. A temporary file still open when a signal ends the program is
// removed by the signal handler.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "foundation/streams.h"

namespace qo {

// Where writing to the path lands: the path itself, or the file its links lead to (a link
// relative to its folder counts from there). A link that leads nowhere answers where it points.
std::string resolveLinks(const std::string& path);

// Puts a folder's entries (a new name, a rename) on the disk; a failure is only logged, since
// the files themselves are there already.
void syncFolder(const std::string& folder);

// True when two output paths would write one file: the same path once links are followed, or
// one existing file under two names.
bool sameOutputFile(const std::string& a, const std::string& b);

// Creates a new file exclusively at the path (a name that is taken, by a file or a link, fails)
// and locks it for this process. It takes the model's permission bits, group and (for a
// privileged process) owner; a group this process cannot give it takes the group's bits away,
// so the file is never more readable than the model. Without a model (empty, or missing) it gets
// 0666 less the umask. Answers the descriptor; failure raises JIOException 602.
int createFileLike(const std::string& path, const std::string& model);
// The same without raising: -1 with errno set (EEXIST for a name that is taken).
int openNewFileLike(const std::string& path, const std::string& model);

// The files this process has made and must not leave behind should a signal end it: temporary
// files and lock markers. A slot is found by a signal handler, so the registry is fixed storage.
// `registerOwnFile` answers the slot (-1 when none is free: the file is then only not removed).
int registerOwnFile(const std::string& path, dev_t device, ino_t inode);
void withdrawOwnFile(int slot);
// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every registered file that is still the
// file made, then end the program as the signal would have. A signal that was ignored stays
// ignored.
void removeOwnFilesOnSignals();

class OutputFile {
public:
    struct Options {
        // The temporary file's name; by default the target's name with a random ending.
        std::string temporary;
        // Whose permissions a new file takes (the markbook, for the files beside it); by
        // default the file being replaced.
        std::string model;
        // False: only a regular file may be written (a markbook must be read back).
        bool streams = true;
        // False for the names beside a markbook that only this program writes: a link planted
        // there is replaced, never written through.
        bool followLinks = true;
    };

    // Opens the output; failure raises JIOException 602 and leaves nothing behind.
    explicit OutputFile(const std::string& path);
    OutputFile(const std::string& path, Options options);
    // Without a commit the temporary file is removed and the target left as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    JFileOutputStream& stream() { return *m_stream; }
    void write(std::string_view bytes);
    // Writes through to a pipe or device, with no temporary file.
    bool streamed() const { return m_streamed; }
    // The file that is written: the path with its links followed.
    const std::string& target() const { return m_target; }
    const std::string& temporary() const { return m_temporary; }

    // Closes the stream (its bytes on the disk first) and puts the file under the target's
    // name; a second commit does nothing. Failure raises JIOException; the target is then as it
    // was.
    void commit();
    // The steps of a commit for a caller that retries the rename itself: one try at renaming
    // the closed temporary file over the target, or onto another name instead; false with
    // errno set when the file system refused.
    bool replaceTarget();
    bool moveTo(const std::string& path);
    // Leaves the temporary file where it is: it holds what nothing else does.
    void keep();
    // Removes the temporary file (once closed); the target stays as it was.
    void discard();

private:
    void renamed();
    std::string m_target;
    std::string m_temporary;
    std::unique_ptr<JFileOutputStream> m_stream;
    int m_slot = -1;
    bool m_streamed = false;
    bool m_done = false;  // committed, moved, kept or discarded
};

// The whole file at once; answers 0 or the operating system's code (osErrorCode) of the
// failure, whose text goes to `failure` when given.
int32_t writeWholeFile(const std::string& path, std::string_view bytes,
                       std::string* failure = nullptr);

// Appends to a log file (the trace log, the release log beside a markbook): only ever to a
// regular file, never through a link; made like createFileLike when missing. False when it
// could not be written.
bool appendToFile(const std::string& path, std::string_view bytes, const std::string& model = {});

}  // namespace qo
