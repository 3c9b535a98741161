#pragma once

// Opening, saving, closing and resetting a markbook file, with the files beside it: the lock
// marker "~base.tmp" that keeps a second copy of the program out, the open-time backup
// "z_base.bak", the temporary save file "name.$$$", the duplicate "Copy-name" and the release
// log "z-mk-log.txt".
//
// A markbook may lie on a folder that several computers share, so opening and saving retry
// with random waits. The waits, the random numbers and the clock come through FileWaits so
// that tests run without sleeping.

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qo {

class JNotifyView;
class JQotBuffer;
class QuestionPort;
class FileChooserPort;

// The names of the files beside a markbook (folder = up to the last "/"; the lock marker takes
// the name up to its first ".", so that "marks.mk" and "marks.qot" share one; the backup takes
// the whole name without its extension, so that "science.2023.mk" and "science.2024.mk" each
// keep their own).
std::string lockMarkerPath(const std::string& markbookPath);
bool lockMarkerExists(const std::string& markbookPath);

// Who made the lock marker of a markbook and when: what a user weighs before forcing the
// markbook open. Empty when there is no marker.
struct LockMarkerInfo {
    std::string owner;  // the user name, or the user number when the system knows no name
    std::time_t modified = 0;
};
std::optional<LockMarkerInfo> lockMarkerInfo(const std::string& markbookPath);
std::string backupPath(const std::string& markbookPath);
std::string temporaryPath(const std::string& markbookPath);
std::string duplicatePath(const std::string& markbookPath);
std::string releaseLogPath(const std::string& markbookPath);

// A copy of a whole markbook file (Advanced > Copy, Create backups): written to a new file beside
// the target, compared with the source, and only then renamed over the target, so that an older
// copy stays whole when this one fails. Nothing on success, else what went wrong: the text of
// the input/output error and the platform's error code.
struct CopyFailure {
    std::string text;
    int32_t code = 0;
};
std::optional<CopyFailure> copyMarkbookFile(const std::string& source, const std::string& target);

// Whether two paths name one file: the same text, or the same file reached another way (a link,
// a folder named twice). Letter case counts, as it does on the file system.
bool sameFile(const std::string& a, const std::string& b);

// False when the file exists and no one may write it (no write permission bit), whoever this
// process is; a rename could still replace such a file, so saving asks this first.
bool isWritableFile(const std::string& path);

// The identity (Methods Int D) written in a markbook file, found without reading the file as a
// whole, so that it can still be learned from a file that fails to read.
std::optional<int32_t> markbookIdentity(const std::string& path);

// Whether a file begins as a protected (scrambled) markbook does.
bool isEncodedMarkbookFile(const std::string& path);

class FileWaits {
public:
    virtual ~FileWaits() = default;
    virtual void wait(int milliseconds) = 0;
    virtual int random(int below) = 0;  // 0 .. below - 1
    virtual std::time_t now() = 0;
};

class SystemFileWaits : public FileWaits {
public:
    SystemFileWaits();
    void wait(int milliseconds) override;
    int random(int below) override;
    std::time_t now() override;

private:
    std::mt19937 m_random;
};

class MarkbookFiles {
public:
    // The store is the open markbook; questions are asked through the port; file choosers are
    // optional (without one Save as of an untitled markbook is cancelled).
    MarkbookFiles(JQotBuffer& store, QuestionPort& questions, FileWaits& waits,
                  FileChooserPort* chooser = nullptr);
    ~MarkbookFiles();
    MarkbookFiles(const MarkbookFiles&) = delete;
    MarkbookFiles& operator=(const MarkbookFiles&) = delete;

    // Up to four attempts; false when the markbook did not open (the store is then empty).
    bool openMarkbook(const std::string& path, bool force = false);
    // Force open: a markbook whose lock marker was left behind (a crash, a lost connection) is
    // opened after the user confirms that no one else has it open; No opens nothing. Without a
    // marker it opens as any other. The path is used as given, letter case and all.
    bool forceOpenMarkbook(const std::string& path);
    // The safe save of a store to a path.
    bool saveMarkbook(JQotBuffer& store, const std::string& path);
    // Save as with a chosen path; the old lock marker goes only when the new save succeeded.
    bool saveMarkbookAs(const std::string& path);
    // File|Save: saves under the markbook's name, or through Save as when it has none.
    bool saveFile(bool chosenByUser = true);
    bool closeMarkbook();
    void resetMarkbook();

    // Replaces target by a verified copy of source (copy, compare, up to three tries) without
    // ever writing over target: the copy is made in a new file beside it and renamed over it.
    bool verifiedCopy(const std::string& source, const std::string& target);
    // With this on, the backup an open makes is copied on a thread of its own while the caller
    // goes on with the markbook just read (a batch command recalculates meanwhile). It is
    // finished, and its failure shown, before anything saves, opens or closes a markbook.
    void setBackupAlongside(bool on) { m_backupAlongside = on; }
    // Waits for a backup being made alongside and shows its failure; nothing when none is.
    void finishBackup();
    // The same for a backup already made, without waiting: nothing while it is being made.
    void reportFinishedBackup();
    // Claims the marker of a markbook path for this process; false when another one holds it.
    bool claimLockMarker(const std::string& markbookPath, bool force);
    // Fills the marker this process holds with the verified copy of the file just read.
    bool createLockMarker(const std::string& sourcePath);
    void releaseLockMarker();

    const std::string& heldLockMarker() const { return m_marker.path; }
    // True when the last open read the markbook's backup because the markbook did not read.
    bool openedFromBackup() const { return m_openedFromBackup; }
    // Where the damaged markbook file is kept before the first save over it, while it is still
    // in place: empty when the markbook did not open from its backup or has been saved since.
    const std::string& damagedFileAside() const { return m_damagedAside; }
    const std::string& releaseText() const { return m_releaseText; }
    QuestionPort& questions() const { return m_questions; }
    FileWaits& waits() const { return m_waits; }
    // Replaces the file deletion used by the release (tests make it fail); answers 0 or errno.
    void setRemover(std::function<int(const std::string&)> remover) {
        m_remover = std::move(remover);
    }

private:
    enum class Attempt { Opened, Failed, FormatError, Stop };
    enum class Claim { Claimed, Taken, Unavailable };
    struct LockMarker {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        int signalSlot = -1;  // where the signal handler finds it
    };
    static bool isOurs(const LockMarker& marker);
    Claim claimMarker(const std::string& marker, const std::string& markbook, bool force,
                      LockMarker& out);
    void adopt(const LockMarker& marker);
    void forget(LockMarker& marker);
    bool fillLockMarker(const std::string& sourcePath);
    bool verifiedCopy(const std::string& source, const std::string& target, FileWaits& waits);
    void makeBackup(const std::string& path);
    // A markbook that opened from its backup: the damaged file it replaces is kept aside
    // before the first save over it. False, with the reason shown, when it cannot be.
    bool keepDamagedAside(const std::string& path);
    // After a save: the backup and the lock marker beside the markbook made as protected, or
    // as plain, as the markbook now is.
    void matchProtection(const std::string& path, bool isProtected);
    void emptyLockMarker();
    // Deletes the marker while it is still the file that was claimed, with retries; what
    // cannot be removed is written to the release log beside the markbook.
    void releaseMarker(const LockMarker& marker, const std::string& markbookPath);
    Attempt attemptOpen(const std::string& path, const std::string& readPath, int attempt,
                        bool fromBackup, std::optional<int32_t> identity);
    void showError(const std::string& text);
    void showStatus(const std::string& text);
    void log(const std::string& text);

    JQotBuffer& m_store;
    QuestionPort& m_questions;
    FileWaits& m_waits;
    FileChooserPort* m_chooser;
    std::function<int(const std::string&)> m_remover;
    std::string m_releaseText;
    std::string m_lastShown;  // repeated texts of successive attempts are shown once
    LockMarker m_marker;
    bool m_openedFromBackup = false;
    std::string m_damaged;       // the damaged markbook file still in place, while it is
    std::string m_damagedAside;  // and the name it is to be kept under
    bool m_backupAlongside = false;
    std::future<bool> m_backup;  // the backup being made alongside
    std::string m_backupPath;
};

}  // namespace qo
