// Copy and Update, Rename, Delete and Create backups on real files in a temporary folder; the
// File Lock dialog and the administrator password.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/file_lock.h"
#include "editing/markbook_copies.h"
#include "files/markbook_fixture.h"
#include "files/markbook_protection.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::Workbench;
using test::writeBytes;
using test::writeSample;

// The sample with a second raw task, so that results can change in two tasks.
void addSecondTask(JQotBuffer& s) {
    // The new task gets only a name, with no maximum or other settings.
    s.newTask()->set(kTaskName, "Test 2");
}

// Students are counted in the store's list order. at() throws when the index is out of range.
JItem& student(JQotBuffer& s, int index) {
    return *s.students().at(index);
}

// Matches the exact task name and throws with the name when none matches, so a misspelt name fails
// the test instead of editing the wrong task.
JItem& task(JQotBuffer& s, const std::string& name) {
    for (JItem* t : s.tasks())
        if (t->getText(kTaskName) == name) return *t;
    throw std::runtime_error(name);
}

std::string result(JQotBuffer& s, int studentIndex, const std::string& taskName) {
    return std::string(resultText(student(s, studentIndex), task(s, taskName)));
}

// A teacher's edit in the copy: the result and both change marks.
void edit(JQotBuffer& s, int studentIndex, const std::string& taskName, const std::string& text) {
    // The result alone is not enough. Update brings back only cells where a changed student
    // crosses a changed task, so both flags are set here.
    JItem& st = student(s, studentIndex);
    JItem& t = task(s, taskName);
    storeResultText(st, t, text);
    st.setBits(kStudentFlags, kStudentResultsChanged);
    t.setBits(kTaskFlags, kTaskResultsChanged);
}

// Each test gets a fresh temporary folder holding Marks.mk (the sample plus "Test 2") and a Copies
// subfolder.
class Copies : public ::testing::Test {
protected:
    Copies() {
        ::mkdir(copyFolder.c_str(), 0777);
        writeSample(book, addSecondTask);
    }

    // Opens the markbook with its copy folder set (with a trailing "/", which is dropped) and
    // no prompt for the folder.
    void open(Workbench& w) {
        // ASSERT_TRUE inside a void helper returns only from open(), so the calling test goes on
        // after a failed open.
        ASSERT_TRUE(w.files.openMarkbook(book));
        w.store.setPreferenceText(kPrefFolders, kPrefStrB, copyFolder + "/");
        w.store.setPreferenceInt(kPrefFolders, kPrefFlags, 0);
    }

    // The copy opened, changed and saved, as on another computer.
    void editCopy(const std::function<void(JQotBuffer&)>& change) {
        // A separate Workbench opens the copy, so the open markbook in the test's own workbench is
        // not touched.
        Workbench c;
        ASSERT_TRUE(c.files.openMarkbook(copy));
        change(c.store);
        ASSERT_TRUE(c.files.saveMarkbook(c.store, copy));
        c.files.resetMarkbook();
    }

    TempDir dir;
    std::string book = dir.file("Marks.mk");
    std::string copyFolder = dir.file("Copies");  // letter case kept: never "copies"
    // The copy keeps the markbook's file name, placed inside the copy folder.
    std::string copy = copyFolder + "/Marks.mk";
};

TEST_F(Copies, UpdateBringsBackChangedStudentsCrossedWithChangedTasksOnce) {
    Workbench w;
    open(w);
    ASSERT_TRUE(MarkbookCopies(w.files, w.store, w.answers).copyMarkbook());
    ASSERT_TRUE(fileExists(copy));
    editCopy([](JQotBuffer& s) {
        // Student 0 × Test 1 and student 1 × Test 2 are marked changes. Student 1 × Test 1 is
        // unmarked but lies on the cross of a changed student and a changed task.
        edit(s, 0, "Test 1", "41");
        edit(s, 1, "Test 2", "17");
        storeResultText(student(s, 1), task(s, "Test 1"), "35");  // unmarked, but crossed
    });

    MarkbookCopies copies(w.files, w.store, w.answers);
    ASSERT_TRUE(copies.updateFromCopy());
    EXPECT_EQ(result(w.store, 0, "Test 1"), "41");
    EXPECT_EQ(result(w.store, 1, "Test 2"), "17");
    EXPECT_EQ(result(w.store, 1, "Test 1"), "35");
    // Student 0 × Test 2 is also on the cross, but it is empty in the copy.
    EXPECT_EQ(result(w.store, 0, "Test 2"), "");  // empty in the copy: nothing to bring
    // Update saves the markbook, so it is not modified afterwards, and it removes the ~Marks.tmp
    // marker from the copy folder.
    EXPECT_FALSE(w.store.isModified());           // saved before the copy lost its marks
    EXPECT_FALSE(fileExists(copyFolder + "/~Marks.tmp"));

    // The copy's marks were cleared on its disk: a second update brings nothing.
    storeResultText(student(w.store, 0), task(w.store, "Test 1"), "1");
    // The local "1" survives because the copy's change flags were cleared on disk. The status line
    // reports 0 results.
    ASSERT_TRUE(copies.updateFromCopy());
    EXPECT_EQ(result(w.store, 0, "Test 1"), "1");
    EXPECT_EQ(w.messages.statusLines().back(), " 0 results were brought in from " + copy + ".");
    w.files.resetMarkbook();
    // Reopening from disk shows the brought-in result was saved.
    Workbench again;
    ASSERT_TRUE(again.files.openMarkbook(book));
    EXPECT_EQ(result(again.store, 1, "Test 2"), "17");
    again.files.resetMarkbook();
}

TEST_F(Copies, UpdateLeavesTheCopyMarkedWhileTheMarkbookCannotBeSaved) {
    Workbench w;
    open(w);
    ASSERT_TRUE(MarkbookCopies(w.files, w.store, w.answers).copyMarkbook());
    editCopy([](JQotBuffer& s) { edit(s, 0, "Test 2", "23"); });
    ::chmod(book.c_str(), 0444);
    EXPECT_FALSE(MarkbookCopies(w.files, w.store, w.answers).updateFromCopy());
    EXPECT_EQ(result(w.store, 0, "Test 2"), "23");
    EXPECT_TRUE(w.store.isModified());
    ::chmod(book.c_str(), 0644);
    {
        Workbench c;
        ASSERT_TRUE(c.files.openMarkbook(copy));
        // The copy keeps its change flag, so a later update can bring the result again.
        EXPECT_TRUE(student(c.store, 0).hasBits(kStudentFlags, kStudentResultsChanged));
        c.files.resetMarkbook();
    }
    w.files.resetMarkbook();
}

TEST_F(Copies, UpdateNeverWritesIntoAnotherStudentWithTheSameKeyNorIntoALockedTask) {
    Workbench w;
    open(w);
    ASSERT_TRUE(MarkbookCopies(w.files, w.store, w.answers).copyMarkbook());
    editCopy([](JQotBuffer& s) {
        // Smith was deleted in the copy and Jones was given the same Key.
        JItem& jones = student(s, 1);
        jones.set(kStudentFamily, "Jones");
        jones.setInt(kStudentCreateID, 999);
        edit(s, 1, "Test 1", "12");
        edit(s, 0, "Test 2", "20");
    });
    // Test 2 is locked in the open markbook only, not in the copy.
    task(w.store, "Test 2").setBits(kTaskFlags, kTaskLocked);

    ASSERT_TRUE(MarkbookCopies(w.files, w.store, w.answers).updateFromCopy());
    // 31 is the value already in the open markbook for student 1.
    EXPECT_EQ(result(w.store, 1, "Test 1"), "31");  // Smith's own result
    EXPECT_EQ(result(w.store, 0, "Test 2"), "");    // the locked task keeps its results
    EXPECT_TRUE(w.messages.contains(" These students of the copy " + copy +
                                    " are not in the open markbook, so their results were not "
                                    "brought in: Jones, Kim."));
    Workbench c;
    // Even with some results refused, the copy's change flags are cleared.
    ASSERT_TRUE(c.files.openMarkbook(copy));  // its marks are cleared all the same
    for (JItem* s : c.store.students()) EXPECT_FALSE(s->hasBits(kStudentFlags, 16));
    for (JItem* t : c.store.tasks()) EXPECT_FALSE(t->hasBits(kTaskFlags, 16));
    c.files.resetMarkbook();
    w.files.resetMarkbook();
}

TEST_F(Copies, UpdateRefusesWhatIsNotAWritableCopyOfTheMarkbookAndChangesNothing) {
    const struct {
        const char* what;
        void (*make)(const std::string& copy);
        std::string message;  // "@" stands for the copy's path
    } cases[] = {
        {"missing", [](const std::string&) {}, " Cannot find @."},
        {"another markbook",
         [](const std::string& c) {
             // A different method identity value is enough for update to refuse the file as a
             // copy.
             writeSample(
                 c, [](JQotBuffer& s) { s.setPreferenceInt(kPrefMethods, kMethodIdentity, 7); });
         },
         " The @ markbook is not a copy of the open markbook."},
        {"protected",
         [](const std::string& c) {
             writeSample(c, [](JQotBuffer& s) { setMarkbookPassword(s, "x"); });
         },
         " The @ markbook is protected."},
        {"open elsewhere",
         [](const std::string& c) {
             writeSample(c);
             // A lock marker beside the copy makes it count as open elsewhere.
             writeBytes(lockMarkerPath(c), "held");
         },
         " The file @ is open already."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(copy.c_str());
        ::unlink((copyFolder + "/~Marks.tmp").c_str());
        c.make(copy);
        const std::string before = readBytes(copy);
        Workbench w;
        open(w);
        // Clearing the modified flag means any change made by the refused update would show.
        w.store.setModified(false);
        const std::string bookBefore = readBytes(book);
        EXPECT_FALSE(MarkbookCopies(w.files, w.store, w.answers).updateFrom(copy));
        std::string expected = c.message;
        // Replaces only the first '@', which each message has once.
        expected.replace(expected.find('@'), 1, copy);
        EXPECT_TRUE(w.messages.contains(expected));
        EXPECT_FALSE(w.store.isModified());
        // The copy, and the markbook after it is closed, must hold exactly the bytes they had
        // before.
        EXPECT_EQ(readBytes(copy), before);  // not written back
        w.files.resetMarkbook();
        EXPECT_EQ(readBytes(book), bookBefore);
    }
}

TEST_F(Copies, CopyStopsWhenItsSaveFailsAndNeverReplacesACopyInUse) {
    Workbench w;
    open(w);
    MarkbookCopies copies(w.files, w.store, w.answers);
    // Another copy of the program has the copy open: it is not replaced.
    writeBytes(copy, "their copy");
    // The marker in the copy folder stands for the copy being open elsewhere. The refusal happens
    // before the markbook is saved.
    writeBytes(copyFolder + "/~Marks.tmp", "held");
    const std::string before = readBytes(book);
    EXPECT_FALSE(copies.copyMarkbook());
    EXPECT_EQ(readBytes(copy), "their copy");
    EXPECT_EQ(readBytes(book), before);  // refused before the change marks were saved
    ::unlink((copyFolder + "/~Marks.tmp").c_str());
    // An existing copy goes only when the user says so.
    w.answers.setAnswer(kMsgOverwritePath, false);
    EXPECT_FALSE(copies.copyMarkbook());
    EXPECT_EQ(readBytes(copy), "their copy");
    w.answers.setAnswer(kMsgOverwritePath, true);
    EXPECT_TRUE(copies.copyMarkbook());
    // A completed copy is byte-for-byte the saved markbook.
    EXPECT_EQ(readBytes(copy), readBytes(book));
    // A markbook that cannot be saved is not copied.
    ::unlink(copy.c_str());
    ::chmod(book.c_str(), 0444);
    w.messages.clear();
    EXPECT_FALSE(copies.copyMarkbook());
    EXPECT_FALSE(fileExists(copy));
    // The read-only markbook fails its save, so no copy file is created.
    EXPECT_TRUE(
        w.messages.contains(" The markbook was not copied, because it could not be saved."));
    ::chmod(book.c_str(), 0644);
    w.files.resetMarkbook();
}

TEST_F(Copies, RenameKeepsTheNameAsTypedAndKeepsUnsavedWorkWhenItsSaveFails) {
    const struct {
        std::string typed;
        std::string name;  // empty: refused
    } cases[] = {{"term2", "term2.mk"}, {"Term2.MK", "Term2.MK"}, {"Other.mk", ""}};
    writeSample(dir.file("Other.mk"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The sample is rewritten every round, because a successful rename moves it away.
        writeSample(book, addSecondTask);
        Workbench w;
        open(w);
        w.answers.queueText(DialogKind::Input, c.typed);
        EXPECT_EQ(MarkbookCopies(w.files, w.store, w.answers).renameMarkbook(), !c.name.empty());
        const std::string renamed = c.name.empty() ? book : dir.file(c.name);
        EXPECT_EQ(w.store.fileName(), renamed);
        EXPECT_EQ(fileExists(book), c.name.empty());
        // The held lock marker follows the markbook to its new name.
        EXPECT_EQ(w.files.heldLockMarker(), lockMarkerPath(renamed));
        w.files.resetMarkbook();
        if (!c.name.empty()) ::unlink(renamed.c_str());
    }

    Workbench w;
    open(w);
    storeResultText(student(w.store, 0), task(w.store, "Test 1"), "44");
    w.store.setModified();
    ::chmod(book.c_str(), 0444);
    w.answers.queueText(DialogKind::Input, "term3");
    EXPECT_FALSE(MarkbookCopies(w.files, w.store, w.answers).renameMarkbook());
    EXPECT_EQ(w.store.fileName(), book);  // still open, with its change
    EXPECT_EQ(result(w.store, 0, "Test 1"), "44");
    EXPECT_TRUE(w.store.isModified());
    EXPECT_FALSE(fileExists(dir.file("term3.mk")));
    ::chmod(book.c_str(), 0644);
    w.files.resetMarkbook();
}

TEST_F(Copies, DeleteGivesUpThePreferenceFileOnlyForTheSampleItself) {
    const struct {
        const char* name;
        bool yes;
        MarkbookCopies::Deletion deletion;
    } cases[] = {
        {"sample.mk", true, MarkbookCopies::Deletion::DeletedSample},
        {"resample.mk", true, MarkbookCopies::Deletion::Deleted},
        {"Sample.mk", true, MarkbookCopies::Deletion::Deleted},
        {"kept.mk", false, MarkbookCopies::Deletion::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        writeSample(path);
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(path));
        w.answers.setAnswer(kMsgDeleteQuestion, c.yes);
        EXPECT_EQ(MarkbookCopies(w.files, w.store, w.answers).deleteMarkbook(), c.deletion);
        EXPECT_EQ(fileExists(path), !c.yes);
        // A deleted markbook leaves the store with an empty file name and removes its lock marker.
        // Declining keeps the file, the name and the marker.
        EXPECT_EQ(w.store.fileName(), c.yes ? "" : path);
        EXPECT_EQ(fileExists(lockMarkerPath(path)), !c.yes);
        w.files.resetMarkbook();
    }
}

TEST_F(Copies, BackupsCopyEveryMarkbookOfTheFolderAndStopAtTheFirstFailure) {
    writeSample(dir.file("B.MK"));
    writeBytes(dir.file("notes.txt"), "not a markbook");
    writeBytes(dir.file("~Marks.tmp"), "a marker");
    const std::string backups = dir.file("Backups");
    ::mkdir(backups.c_str(), 0777);
    JNotifyView hub;
    HubMessages messages(hub);
    // The folder holds Marks.mk, B.MK, notes.txt and ~Marks.tmp. Only the two markbooks are
    // copied, whatever the case of their extension, so the count is 2.
    EXPECT_EQ(copyMarkbooksOfFolder(dir.path(), backups + "/", hub), 2);
    EXPECT_EQ(readBytes(backups + "/Marks.mk"), readBytes(book));
    EXPECT_EQ(readBytes(backups + "/B.MK"), readBytes(dir.file("B.MK")));
    EXPECT_FALSE(fileExists(backups + "/notes.txt"));
    EXPECT_FALSE(fileExists(backups + "/~Marks.tmp"));
    // The markbook's own folder as the backup folder copies nothing.
    EXPECT_EQ(copyMarkbooksOfFolder(dir.path(), dir.path(), hub), 0);
    EXPECT_TRUE(messages.texts().empty());
    // A folder that is not there: the first copy fails and the rest are not tried.
    EXPECT_EQ(copyMarkbooksOfFolder(dir.path(), dir.file("none"), hub), -1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(startsWith(messages.texts()[0], " Cannot backup to " + dir.file("none/B.MK") +
                                                    ". Please check the drive or folder set for "
                                                    "backup. (Code: "));
}

TEST_F(Copies, TheStructureLockKeepsOtherBitsAndReachesTheFile) {
    // Box 0 starts ticked from StudentsLocked and box 2 starts clear.
    TdialQOTFileLock dialog(kMethodStudentsLocked | kMethodProtected | 16);
    EXPECT_EQ(dialog.caption(), "File Lock");
    EXPECT_TRUE(dialog.checked(0));
    EXPECT_FALSE(dialog.checked(2));
    dialog.setChecked(0, false);
    dialog.setChecked(2, true);  // "&Classes"
    EXPECT_TRUE(dialog.ok());
    // Only the locks the boxes changed move. Protected and 16 pass through unchanged.
    EXPECT_EQ(dialog.flags(), kMethodClassesLocked | kMethodProtected | 16);

    struct ClassesOnly : FileLockPort {
        // The port ticks box 2 and confirms, as a user would.
        bool runFileLock(TdialQOTFileLock& d) override {
            d.setChecked(2, true);
            return d.ok();
        }
    } port;
    Workbench w;
    open(w);
    ASSERT_TRUE(lockMarkbookStructure(w.files, w.store, port));
    w.files.resetMarkbook();
    Workbench again;
    // Reopening from disk shows the lock was saved: ClassesLocked is set and StudentsLocked is
    // not.
    ASSERT_TRUE(again.files.openMarkbook(book));
    EXPECT_TRUE(again.store.methodFlag(kMethodClassesLocked));
    EXPECT_FALSE(again.store.methodFlag(kMethodStudentsLocked));
    again.files.resetMarkbook();
}

TEST_F(Copies, ANewAdministratorPasswordIsCaseInsensitiveAndMarksTheMarkbookModified) {
    Workbench w;
    open(w);
    w.store.setModified(false);
    const int32_t before = w.store.preferenceInt(kPrefMethods, kMethodAdministrator);
    w.answers.setAnswer(kMsgAdminQuestion, true);
    w.answers.queueText(DialogKind::Input, "secret");
    w.answers.queueText(DialogKind::Input, "other");
    // Two different entries are refused. The stored value and the modified flag stay as they were,
    // and a message asks for the same password twice.
    EXPECT_FALSE(changeAdministratorPassword(w.store, w.answers));
    EXPECT_EQ(w.store.preferenceInt(kPrefMethods, kMethodAdministrator), before);
    EXPECT_TRUE(w.messages.contains(" The same password must be entered twice."));
    EXPECT_FALSE(w.store.isModified());

    w.answers.queueText(DialogKind::Input, "secret");
    w.answers.queueText(DialogKind::Input, "SeCrEt");
    EXPECT_TRUE(changeAdministratorPassword(w.store, w.answers));
    // Entries differing only in case are accepted. The stored value is hashCode8 of the
    // upper-cased text.
    EXPECT_EQ(w.store.preferenceInt(kPrefMethods, kMethodAdministrator), hashCode8("SECRET"));
    EXPECT_TRUE(w.store.isModified());
    w.files.resetMarkbook();
}

}  // namespace
}  // namespace qo
