// qotally-cli copy / merge-copy / backup: Advanced > Copy, Advanced > Update and Create backups
// without a window. copy and merge-copy open BOOK with the full open procedure and save it with
// the safe save; merge-copy saves BOOK before it clears the change marks of the copy, so that a
// failed save never loses the results still waiting in the copy.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "cli/commands.h"
#include "editing/markbook_copies.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo::cli {

namespace {

void printToStderr(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// "SOURCE --folder DIR [--overwrite]"; false on a usage error.
bool parseSourceAndFolder(const std::vector<std::string>& arguments, bool overwriteAllowed,
                          std::string& source, std::string& folder, bool& overwrite) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--folder") {
            if (i + 1 >= arguments.size() || !folder.empty() || arguments[i + 1].empty())
                return false;
            folder = arguments[++i];
        } else if (overwriteAllowed && a == "--overwrite" && !overwrite) {
            overwrite = true;
        } else if (a.empty() || (a[0] == '-' && a != "-") || !source.empty()) {
            return false;
        } else {
            source = a;
        }
    }
    return !source.empty() && !folder.empty();
}

std::string inFolder(const std::string& folder, const std::string& book) {
    return removeTrailingBackslash(JFile(folder).getAbsolutePath()) + "/" + JFile(book).getName();
}

// What the markbook commands share: a batch session and the copy procedures over it.
struct Job : Session {
    Job() : Session(Session::commandLine(true, false)) {}
    MarkbookCopies copies{files, store, answers};
};

}  // namespace

int runCopy(const std::vector<std::string>& arguments) {
    std::string book;
    std::string folder;
    bool overwrite = false;
    if (!parseSourceAndFolder(arguments, true, book, folder, overwrite))
        return usageError(findCommand("copy"));
    Job job;
    job.answers.setAnswer(QuestionKind::Overwrite, overwrite);
    const auto run = [&]() -> bool {
        if (!job.open(book)) return false;
        const std::string target = inFolder(folder, job.store.fileName());
        if (JFile(target).exists() && !overwrite && !sameFile(target, job.store.fileName())) {
            job.hub.showError(formatMessage(kMsgMarkbookKept, {}, {target}));
            return false;
        }
        // Every check before the change marks are cleared and saved.
        if (!job.copies.checkCopyTarget(target)) return false;
        job.store.clearChangeMarks();
        job.store.setModified();
        if (!job.saveTo(job.store.fileName())) return false;
        if (!job.copies.writeCopy(target)) return false;
        std::printf("%s\n", target.c_str());
        return true;
    };
    const bool done = run();
    job.files.resetMarkbook();
    return done ? kExitSuccess : kExitFailure;
}

int runMergeCopy(const std::vector<std::string>& arguments) {
    std::string book;
    std::string folder;
    bool overwrite = false;
    if (!parseSourceAndFolder(arguments, false, book, folder, overwrite))
        return usageError(findCommand("merge-copy"));
    Job job;
    installRecalculation(job.store);
    const auto run = [&]() -> bool {
        if (!job.open(book)) return false;
        const std::string copy = inFolder(folder, job.store.fileName());
        // The results brought in are saved (recalculated) before the copy forgets which they were.
        const std::optional<int> results =
            job.copies.updateFrom(copy, [&job] { return job.copies.saveBroughtIn(); });
        if (!results) return false;
        std::printf("%s\n", trim(updatedResultsText(*results, copy)).c_str());
        return true;
    };
    const bool done = run();
    job.files.resetMarkbook();
    return done ? kExitSuccess : kExitFailure;
}

int runBackup(const std::vector<std::string>& arguments) {
    std::string source;
    std::string folder;
    bool overwrite = false;
    if (!parseSourceAndFolder(arguments, false, source, folder, overwrite))
        return usageError(findCommand("backup"));
    JNotifyView hub;
    HubMessages messages(hub, printToStderr);
    if (!JFile(source).isDirectory()) {
        hub.showError(formatMessage(kMsgCannotFind, {}, {source}));
        return kExitFailure;
    }
    const std::string backup = JFile(folder).getAbsolutePath();
    int leftOut = 0;
    const int copied =
        copyMarkbooksOfFolder(JFile(source).getAbsolutePath(), backup, hub, &leftOut);
    if (copied < 0) return kExitFailure;
    std::printf("%s\n", trim(backupsMadeText(copied, backup)).c_str());
    // The markbooks left out are named already; a backup short of them is no success.
    return leftOut == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace qo::cli
