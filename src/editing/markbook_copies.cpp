/*
 * Carries out the commands that handle a markbook as a whole file: a copy in the copy folder, the
 * results of that copy merged back, rename, delete, and backups of a whole folder. The copy and
 * update commands take their path from the folders preference, or from a save or open dialog when
 * the prompt flag is set; each dialog's last folder is remembered under its title. Copy clears the
 * change marks and saves before copying. Update opens the copy in a second store, merges it into
 * the open one, saves, and only then writes the copy back. Rename and delete close the markbook
 * with resetMarkbook before touching its file and reopen it when that fails, and every message
 * goes to the store's hub.
 */
#include "editing/markbook_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/exports.h"
#include "files/markbook_files.h"
#include "files/markbook_format.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

namespace {

// Pairs of description and pattern separated by bars; the copy and update dialogs both use this
// filter.
const char* const kMarkbookFilter = "Markbooks (*.mk)|*.mk|All files (*)|*";

// The text before the last slash, so "a/b/c.mk" gives "a/b"; a bare name with no slash counts as
// being in the current folder ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder goes through removeTrailingBackslash first, then one slash is added before the name.
std::string joinPath(const std::string& folder, const std::string& name) {
    return removeTrailingBackslash(folder) + "/" + name;
}

// Whether a file reads through as a markbook, every line of it; else why not.
bool readsAsMarkbook(const std::string& path, std::string& reason) {
    // The check reads against descriptors built on a generic preference descriptor and an empty
    // folder, so the file only has to be a well-formed markbook, not one matching the open
    // markbook's settings.
    const std::unique_ptr<JItemDescriptor> generic = createGenericPreferenceDescriptor();
    const MarkbookDescriptors checking(std::string(), generic.get());
    try {
        // Errors the reader throws as JException become the reason text; a check that simply
        // answers false gets the not-a-markbook message.
        JQotFileReader reader(path);
        const bool ok = reader.check(checking);
        reader.close();
        if (ok) return true;
        reason = message(kMsgNotMarkbook);
    } catch (const JException& e) {
        reason = e.text();
    }
    return false;
}

}  // namespace

int copyMarkbooksOfFolder(const std::string& folder, const std::string& backupFolder,
                          JNotifyView& hub, int* leftOut) {
    const JQOFilenameExtFilter markbooks(".mk");
    // The listing is capped at kMaximumNames entries.
    const JFilenameStringList listed(JFilenameStringList::kMaximumNames, markbooks, folder);
    std::vector<std::string> paths = listed.values();
    // The name order, so that a failure stops at the same file every time.
    std::sort(paths.begin(), paths.end());
    int copied = 0;
    if (leftOut != nullptr) *leftOut = 0;
    for (const std::string& path : paths) {
        struct stat entry {};
        // lstat, not stat, so a symbolic link is seen as a link and skipped; an entry that
        // vanished since the listing fails lstat and is skipped too.
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) continue;
        const std::string target = joinPath(backupFolder, JFile(path).getName());
        // When the backup folder is the folder itself, each target is its own source, so nothing
        // is copied onto itself.
        if (sameFile(target, path)) continue;
        // The reason is filled in only when the check fails, and the file is counted as left out
        // without stopping the loop.
        if (std::string reason; !readsAsMarkbook(path, reason)) {
            hub.showError(formatMessage(kMsgNotBackedUp, {}, {path, reason}));
            if (leftOut != nullptr) ++*leftOut;
            continue;
        }
        hub.showStatus(formatMessage(kMsgMakingBackup, {}, {target}));
        // copyMarkbookFile answers a failure only when the copy did not succeed; its code goes
        // into the message.
        if (const std::optional<CopyFailure> failure = copyMarkbookFile(path, target)) {
            hub.showError(formatMessage(kMsgCannotBackup, {failure->code}, {target}));
            // Files already copied stay copied, and leftOut keeps the count reached so far, but
            // the caller only sees -1.
            return -1;
        }
        ++copied;
    }
    return copied;
}

MarkbookCopies::MarkbookCopies(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs,
                               DialogFolderMemory* folders)
    : m_files(files), m_store(store), m_dialogs(dialogs), m_folders(folders) {}

std::string MarkbookCopies::preferenceFolder(int field) const {
    return removeTrailingBackslash(m_store.preferenceText(kPrefFolders, field));
}

bool MarkbookCopies::promptsForFolder() const {
    return (m_store.preferenceInt(kPrefFolders, kPrefFlags) & kFoldersPromptForFolder) != 0;
}

void MarkbookCopies::showError(const std::string& text) {
    m_store.hub().showError(text);
}

// ---------------------------------------------------------------- Copy

bool MarkbookCopies::copyMarkbook() {
    // Without an open markbook there is no file name to copy from.
    if (m_store.fileName().empty()) {
        showError(message(kMsgMarkbookMustBeOpen));
        return false;
    }
    const std::string name = JFile(m_store.fileName()).getName();
    // The copy folder is the kPrefStrB field of the folders preference; updateFromCopy reads the
    // same field, and createBackups uses kPrefStrA.
    std::string target = joinPath(preferenceFolder(kPrefStrB), name);
    if (promptsForFolder()) {
        const std::string title = message(kMsgCopyDialogTitle);
        JFileSavePopup dialog(m_dialogs, title, kMarkbookFilter);
        // The remembered folder is keyed by the dialog's title, so Copy and Update each keep their
        // own.
        const std::string remembered = m_folders ? m_folders->folderFor(title) : std::string();
        dialog.dialog().initialFolder =
            remembered.empty() ? preferenceFolder(kPrefStrB) : remembered;
        dialog.dialog().defaultExtension = "mk";
        dialog.setFileName(name);
        // A cancelled dialog, or one closed with an empty name, ends the command before anything
        // has changed.
        if (!dialog.execute() || dialog.fileName().empty()) return false;
        target = dialog.fileName();
        if (m_folders) m_folders->remember(title, folderOf(target));
    }
    // Every check before the change marks go: a copy refused after they were cleared and saved
    // would leave the markbook without the record of what changed since the last copy.
    if (!checkCopyTarget(target)) return false;
    // The change marks of the markbook count from its last copy.
    m_store.clearChangeMarks();
    // The store is marked changed so that saveFile writes the cleared marks even when nothing else
    // changed.
    m_store.setModified();
    if (!m_files.saveFile()) {
        // A copy of the file on the disk would not hold what the teacher sees.
        showError(message(kMsgNotCopiedUnsaved));
        return false;
    }
    // The copy is made from the file just saved, not from the store in memory.
    return writeCopy(target);
}

bool MarkbookCopies::copyTo(const std::string& target) {
    return checkCopyTarget(target) && writeCopy(target);
}

bool MarkbookCopies::checkCopyTarget(const std::string& target) {
    if (sameFile(target, m_store.fileName())) {
        showError(formatMessage(kMsgCopyIsMarkbook, {}, {target}));
        return false;
    }
    if (!JFile(folderOf(target)).isDirectory()) {
        showError(formatMessage(kMsgCannotFind, {}, {folderOf(target)}));
        return false;
    }
    // A copy that someone is editing would be lost when they save it.
    if (lockMarkerExists(target)) {
        showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
        return false;
    }
    // The overwrite question is asked only when the target already exists; a No refuses the copy.
    return !JFile(target).exists() || askOverwrite(m_dialogs, kMsgOverwritePath, {target});
}

bool MarkbookCopies::writeCopy(const std::string& target) {
    const std::string book = m_store.fileName();
    m_store.hub().showStatus(formatMessage(kMsgCopying, {}, {target}));
    if (const std::optional<CopyFailure> failure = copyMarkbookFile(book, target)) {
        showError(formatMessage(kMsgCopyFailed, {}, {target, failure->text}));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Update

bool MarkbookCopies::updateFromCopy() {
    const std::string name = JFile(m_store.fileName()).getName();
    std::string source = joinPath(preferenceFolder(kPrefStrB), name);
    if (promptsForFolder()) {
        const std::string title = message(kMsgUpdateFromCopyTitle);
        JFileOpenPopup dialog(m_dialogs, title, kMarkbookFilter);
        const std::string remembered = m_folders ? m_folders->folderFor(title) : std::string();
        dialog.dialog().initialFolder =
            remembered.empty() ? preferenceFolder(kPrefStrB) : remembered;
        dialog.setFileName(name);
        if (!dialog.execute() || dialog.fileName().empty()) return false;
        source = dialog.fileName();
        if (m_folders) m_folders->remember(title, folderOf(source));
    }
    // saveBroughtIn runs as the hook between the merge and the write-back, so the merged results
    // reach the markbook's file before the copy loses its marks.
    return updateFrom(source, [this] { return saveBroughtIn(); }).has_value();
}

bool MarkbookCopies::saveBroughtIn() {
    // Nothing merged means nothing to save; the view is refreshed before the save so recalculated
    // values are what gets written.
    if (!m_store.isModified()) return true;
    m_store.refreshView();
    return m_files.saveFile();
}

std::optional<int> MarkbookCopies::updateFrom(const std::string& copyPath,
                                              const std::function<bool()>& beforeWriteBack) {
    // Made absolute so that the comparison with the markbook and every message use the full path.
    const std::string path = JFile(copyPath).getAbsolutePath();
    if (sameFile(path, m_store.fileName())) {
        showError(formatMessage(kMsgCopyIsMarkbook, {}, {path}));
        return std::nullopt;
    }
    if (!JFile(path).exists()) {
        showError(formatMessage(kMsgCannotFind, {}, {path}));
        return std::nullopt;
    }
    // The copy is written back with its marks cleared; one that cannot be written would bring
    // the same results again next time, so it is refused before anything changes.
    if (!isWritableFile(path)) {
        showError(fileErrorText(kOsErrorAccess, path));
        return std::nullopt;
    }
    m_store.hub().showStatus(formatMessage(kMsgUpdatingFrom, {}, {path}));
    // The copy is opened as any markbook is, its lock marker claimed for the while: a copy that
    // another copy of the program has open is refused, and none can open it meanwhile.
    JQotBuffer copy(m_store.hub(), nullptr, m_store.descriptors().defaultFolder());
    // A separate store and file handler for the copy, sharing the main handler's question and wait
    // ports, so the copy's lock marker is claimed as for any opened markbook.
    MarkbookFiles copyFiles(copy, m_files.questions(), m_files.waits());
    if (!copyFiles.openMarkbook(path)) return std::nullopt;
    // A copy opened from its backup carries that backup's change marks, so it is closed without
    // merging.
    if (copyFiles.openedFromBackup()) {
        // Its backup's change marks are not the copy's.
        copyFiles.resetMarkbook();
        return std::nullopt;
    }
    const JQotBuffer::CopyUpdate update = m_store.updateFromCopy(copy);
    // A failed merge or a hook answering false closes the copy unwritten; it keeps its marks, and
    // the next update brings the same results again.
    if (!update.merged || (beforeWriteBack && !beforeWriteBack())) {
        copyFiles.resetMarkbook();
        return std::nullopt;
    }
    const bool written = copyFiles.saveMarkbook(copy, path);
    // Closed whether the save worked or not, which gives up the copy's lock marker on every path
    // past openMarkbook.
    copyFiles.resetMarkbook();
    if (!written) {
        showError(formatMessage(kMsgCopyNotUpdated, {}, {path}));
        return std::nullopt;
    }
    m_store.hub().showStatus(updatedResultsText(update.results, path));
    return update.results;
}

// Exactly one result takes the singular message; zero and every other count take the plural.
std::string updatedResultsText(int results, const std::string& copy) {
    return formatMessage(results == 1 ? kMsgUpdatedOneResult : kMsgUpdatedResults, {results},
                         {copy});
}

std::string backupsMadeText(int copied, const std::string& folder) {
    return formatMessage(copied == 1 ? kMsgOneBackupMade : kMsgBackupsMade, {copied}, {folder});
}

// ---------------------------------------------------------------- Rename

bool MarkbookCopies::renameMarkbook() {
    const std::string old = m_store.fileName();
    if (old.empty()) {
        showError(message(kMsgMarkbookMustBeOpen));
        return false;
    }
    JInputPopup input(m_dialogs);
    input.prepare(message(kMsgRenameCaption), message(kMsgRenamePrompt), 0, std::string());
    if (!input.run()) return false;
    const std::string name = input.result();
    // A name holding a slash, or "." or "..", would move the markbook out of its own folder, so it
    // is refused.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        showError(formatMessage(kMsgNameHasFolder, {}, {name}));
        return false;
    }
    const std::string folder = folderOf(old);
    // A name already ending in ".mk", in any letter case, is joined as given; any other name goes
    // through the kMsgRenamedPath pattern with the folder and the name.
    const std::string renamed = endsWithIgnoreCase(name, ".mk")
                                    ? joinPath(folder, name)
                                    : formatMessage(kMsgRenamedPath, {}, {folder, name});
    // Any entry under that name counts, a link leading nowhere too.
    struct stat entry {};
    // lstat finds a dangling link as well, so a rename never replaces any existing entry.
    if (::lstat(renamed.c_str(), &entry) == 0) {
        showError(message(kMsgRenameTaken));
        return false;
    }
    // The lock marker this markbook already holds is not counted, so a new name that maps onto the
    // held marker is not refused as open elsewhere.
    if (lockMarkerPath(renamed) != m_files.heldLockMarker() && lockMarkerExists(renamed)) {
        showError(formatMessage(kMsgFileOpenElsewhere, {}, {renamed}));
        return false;
    }
    // The save comes before the close so the renamed file holds every change the teacher made.
    if (!m_files.saveFile()) {
        // The markbook stays open with its changes: nothing is renamed or closed.
        showError(message(kMsgNotRenamedUnsaved));
        return false;
    }
    // Closing gives up the file and its lock marker before the rename.
    m_files.resetMarkbook();
    try {
        JFile(old).renameTo(JFile(renamed));
    } catch (const JException&) {
        const int err = errno;
        showError(formatMessage(kMsgRenameFailedText, {}, {old, systemErrorText(err)}));
        // Saved as it was: it opens again under its own name.
        m_files.openMarkbook(old);
        return false;
    }
    return m_files.openMarkbook(renamed);
}

// ---------------------------------------------------------------- Delete

MarkbookCopies::Deletion MarkbookCopies::deleteMarkbook() {
    const std::string path = m_store.fileName();
    if (path.empty()) {
        showError(message(kMsgMarkbookMustBeOpen));
        return Deletion::Kept;
    }
    // A No keeps the markbook open and untouched.
    if (!askMessage(m_dialogs, QuestionKind::Other, kMsgDeleteQuestion, {}, {path}))
        return Deletion::Kept;
    // Closed before unlink; when the unlink fails, the markbook is opened again from the same
    // path.
    m_files.resetMarkbook();
    if (::unlink(path.c_str()) != 0) {
        showError(formatMessage(kMsgMarkbookNotDeleted, {}, {path, systemErrorText(errno)}));
        m_files.openMarkbook(path);
        return Deletion::Kept;
    }
    // The whole name: "resample.mk" is a markbook like any other.
    return JFile(path).getName() == message(kMsgSampleName) ? Deletion::DeletedSample
                                                            : Deletion::Deleted;
}

// ---------------------------------------------------------------- Create backups

bool MarkbookCopies::createBackups() {
    // The folder of the open markbook's file; with no markbook open, folderOf gives ".".
    const std::string folder = folderOf(m_store.fileName());
    const std::string backup = preferenceFolder(kPrefStrA);
    if (!askMessage(m_dialogs, QuestionKind::Other, kMsgBackupQuestion, {}, {folder, backup}))
        return false;
    int leftOut = 0;
    const int copied = copyMarkbooksOfFolder(folder, backup, m_store.hub(), &leftOut);
    // A copy failure was already reported by copyMarkbooksOfFolder, so no count is shown.
    if (copied < 0) return false;
    m_store.hub().showStatus(backupsMadeText(copied, backup));
    // True only when no file was left out for not reading as a markbook.
    return leftOut == 0;
}

}  // namespace qo
