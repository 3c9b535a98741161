// What the subcommands that open one markbook share: reading "BOOK [--output OUT]" and writing
// the open markbook to a path with the safe save.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "cli/batch_session.h"
#include "cli/commands.h"
#include "files/markbook_files.h"
#include "files/qot_binary_reader.h"
#include "foundation/files.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo::cli {

namespace {
constexpr int kMsgLegacyTargetExists = 20158;  // " A markbook named $ exists already, so $ ..."
}  // namespace

std::string programFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

bool parseBookAndOutput(const std::vector<std::string>& arguments, std::string& book,
                        std::string& output) {
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--output") {
            if (i + 1 >= arguments.size() || outputGiven) return false;
            output = arguments[++i];
            outputGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (book.empty()) {
            book = a;
        } else {
            return false;
        }
    }
    return !book.empty() && (!outputGiven || !output.empty());
}

bool saveOpenMarkbookTo(MarkbookFiles& files, JQotBuffer& store, const std::string& path) {
    const std::string target = resolveLinks(JFile(path).getAbsolutePath());
    // Writing over a markbook that another copy of the program has open would be lost when
    // that copy saves.
    if (lockMarkerPath(target) != files.heldLockMarker() && lockMarkerExists(target)) {
        store.hub().showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
        return false;
    }
    return files.saveMarkbook(store, target);
}

BatchSession::BatchSession(bool writable, bool recalculates)
    : messages(hub, [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }),
      m_store(std::make_unique<JQotBuffer>(hub, nullptr, folders.dataFolder())),
      store(*m_store),
      answers(FixedAnswers::forCommandLine(writable)),
      files(store, answers, waits) {
    if (recalculates) installRecalculation(store);
    // A command's work on the markbook read needs no backup of it until it saves.
    files.setBackupAlongside(true);
}

BatchSession::~BatchSession() {
    // A command that saves nothing has not yet said whether the open-time backup was made.
    files.finishBackup();
    // Held from a process-wide list, so that leak checkers see it reachable.
    static auto* const kept = new std::vector<std::unique_ptr<JQotBuffer>>();
    kept->push_back(std::move(m_store));
}

bool openForBatch(MarkbookFiles& files, JQotBuffer& store, const std::string& book, bool saves,
                  bool force) {
    const std::string path = JFile(book).getAbsolutePath();
    // The open would ask whether to go on with a markbook that cannot be saved; a batch run
    // cannot answer, so it says why it stops.
    if (saves && JFile(path).exists() && !isWritableFile(path)) {
        store.hub().showError(fileErrorText(kOsErrorAccess, path));
        return false;
    }
    // A legacy markbook is saved as the ".mk" beside it; one already there is never replaced
    // by a batch run, and without a name there is nowhere to save.
    if (saves && isLegacyMarkbookPath(path) && JFile(nativeMarkbookPath(path)).exists()) {
        store.hub().showError(
            formatMessage(kMsgLegacyTargetExists, {}, {nativeMarkbookPath(path), path}));
        return false;
    }
    if (!(force ? files.forceOpenMarkbook(book) : files.openMarkbook(book))) return false;
    if (files.openedFromBackup()) {
        store.hub().showError(formatMessage(kMsgBatchFromBackup, {}, {path}));
        return false;
    }
    return true;
}

bool acceptOutput(JQotBuffer& store, const std::string& book, const std::string& output,
                  bool markbookOutput) {
    const std::string bookPath = JFile(book).getAbsolutePath();
    const std::string outPath = JFile(output).getAbsolutePath();
    // Compared as they are written: the files beside a markbook reached through a link lie
    // beside the file it leads to.
    const std::string realBook = resolveLinks(bookPath);
    const std::string realOut = resolveLinks(outPath);
    bool taken = false;
    for (const std::string& own :
         {realBook, lockMarkerPath(realBook), backupPath(realBook), temporaryPath(realBook)})
        taken = taken || own == realOut;
    // The same file under another name: a link, or a path through another folder.
    struct stat a {};
    struct stat b {};
    if (::stat(bookPath.c_str(), &a) == 0 && ::stat(outPath.c_str(), &b) == 0)
        taken = taken || (a.st_dev == b.st_dev && a.st_ino == b.st_ino);
    if (taken) {
        store.hub().showError(formatMessage(kMsgOutputIsMarkbook, {}, {outPath, bookPath}));
        return false;
    }
    // What the open would refuse must not be written as a markbook.
    if (markbookOutput && !endsWithIgnoreCase(outPath, ".mk")) {
        store.hub().showError(message(kMsgWrongExtension));
        return false;
    }
    return true;
}

bool distinctOutputs(JQotBuffer& store, const std::vector<std::string>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i].empty() || outputs[j].empty() || !sameOutputFile(outputs[i], outputs[j]))
                continue;
            store.hub().showError(formatMessage(kMsgSameOutputFiles, {}, {outputs[i], outputs[j]}));
            return false;
        }
    }
    return true;
}

}  // namespace qo::cli
