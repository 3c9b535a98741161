#pragma once

// The commands that move a markbook as a whole file: Advanced > Copy (a copy in the copy folder
// to be edited on its own, on another computer perhaps), Advanced > Update (the results changed
// in that copy brought back), Rename, Delete and Create backups. The command gate has passed
// before any of them runs; they ask their own questions through the dialogs.
//
// Paths keep their letter case and are compared exactly: on a case-sensitive file system
// another case is another file.

#include <functional>
#include <optional>
#include <string>

namespace qo {

class DialogFolderMemory;
class DialogPort;
class JNotifyView;
class JQotBuffer;
class MarkbookFiles;

// " # results were brought in from $." and " # markbooks were copied to $.", in the singular
// for one.
std::string updatedResultsText(int results, const std::string& copy);
std::string backupsMadeText(int copied, const std::string& folder);

// Every ".mk" file of the folder copied into the backup folder, in name order: regular files
// only, never a link (which may lead out of the folder); a file that is itself in the backup
// folder is skipped. A file that does not read as a markbook is named and left out, so that it
// never replaces a good older backup; leftOut (optional) counts them. The first copy that fails
// stops the rest with the backup message. Answers the number copied, or -1 after a failure.
int copyMarkbooksOfFolder(const std::string& folder, const std::string& backupFolder,
                          JNotifyView& hub, int* leftOut = nullptr);

class MarkbookCopies {
public:
    // folders (optional) keeps the folders of the copy dialogs.
    MarkbookCopies(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs,
                   DialogFolderMemory* folders = nullptr);

    // Advanced > Copy: the change marks cleared, the markbook saved (nothing is copied when that
    // fails), then the file copied into the copy folder, or where the save dialog says when the
    // markbook prompts for folders. Answers whether the copy was written.
    bool copyMarkbook();
    // The copy itself, to a chosen path: checkCopyTarget, then writeCopy.
    bool copyTo(const std::string& target);
    // Whether a copy may be written to a path, asked before anything changes: not the markbook
    // itself, into a folder that exists, not while another copy of the program has a markbook
    // of that name open, and over an existing file only when the overwrite question is answered
    // Yes. False with the reason shown.
    bool checkCopyTarget(const std::string& target);
    // The markbook file copied to a path that checkCopyTarget accepted.
    bool writeCopy(const std::string& target);

    // Advanced > Update from the copy in the copy folder (or the one chosen). The results
    // brought in are saved into the markbook before the copy forgets which they were: when that
    // save fails the copy keeps its marks, so the next update brings them again.
    bool updateFromCopy();
    // The markbook saved with what an update brought in, recalculated; true when nothing was.
    bool saveBroughtIn();
    // The update from a copy at a path. The copy is opened with its lock marker claimed, so a
    // copy that is open elsewhere is refused; the merge is the store's; the copy, its change
    // marks cleared, is written back with the safe save. beforeWriteBack (optional) runs after
    // the merge, and when it answers false the copy is not written back and keeps its marks.
    // Answers the number of results brought in once the copy is written back, else nothing.
    std::optional<int> updateFrom(const std::string& copyPath,
                                  const std::function<bool()>& beforeWriteBack = {});

    // File|Rename: the markbook saved under its name, closed, renamed and opened again. When the
    // save fails nothing is renamed and the markbook stays open with its changes. Answers whether
    // the markbook is open under the new name.
    bool renameMarkbook();

    enum class Deletion { Kept, Deleted, DeletedSample };
    // File|Delete after the gate's typed DELETE: the question, then the markbook is closed and
    // its file deleted. DeletedSample when the file was the sample markbook itself (its whole
    // file name is "sample.mk"), whose deletion also gives up the preference file.
    Deletion deleteMarkbook();

    // File|Create backups: every markbook of the open markbook's folder into the backup folder,
    // after the question. Answers whether every copy was made.
    bool createBackups();

private:
    std::string preferenceFolder(int field) const;
    bool promptsForFolder() const;
    void showError(const std::string& text);

    MarkbookFiles& m_files;
    JQotBuffer& m_store;
    DialogPort& m_dialogs;
    DialogFolderMemory* m_folders;
};

}  // namespace qo
