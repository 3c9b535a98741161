#include "files/session.h"

#include <sys/stat.h>

#include <cstdio>

#include "calc/recalculation.h"
#include "files/qot_binary_reader.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

FileWaits& chosen(FileWaits* given, std::unique_ptr<SystemFileWaits>& own) {
    if (given != nullptr) return *given;
    own = std::make_unique<SystemFileWaits>();
    return *own;
}
}  // namespace

SessionOptions Session::commandLine(bool saves, bool recalculates) {
    SessionOptions options;
    options.saves = saves;
    options.recalculates = recalculates;
    options.report = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    options.keepStoreToExit = true;
    return options;
}

Session::Session(SessionOptions options)
    : m_saves(options.saves),
      m_keepStore(options.keepStoreToExit),
      messages(hub, std::move(options.report)),
      m_store(std::make_unique<JQotBuffer>(
          hub, nullptr, options.dataFolder ? *options.dataFolder : folders.dataFolder(),
          std::move(options.identity))),
      store(*m_store),
      answers(FixedAnswers::forCommandLine(options.saves)),
      waits(chosen(options.waits, m_systemWaits)),
      files(store, answers, waits) {
    if (options.recalculates) installRecalculation(store);
    // Work on the markbook read needs no backup of it until it saves.
    files.setBackupAlongside(true);
}

Session::~Session() {
    // Work that saves nothing has not yet said whether the open-time backup was made.
    files.finishBackup();
    if (m_keepStore) {
        // Held from a process-wide list, so that leak checkers see it reachable.
        static auto* const kept = new std::vector<std::unique_ptr<JQotBuffer>>();
        kept->push_back(std::move(m_store));
    }
}

bool openUnderPolicy(MarkbookFiles& files, JQotBuffer& store, const std::string& book, bool saves,
                     bool force) {
    const std::string path = JFile(book).getAbsolutePath();
    // The open would ask whether to go on with a markbook that cannot be saved; nobody can
    // answer, so the session says why it stops, before a marker is made.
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

bool Session::open(const std::string& book, bool force) {
    const std::size_t shown = messages.texts().size();
    if (openUnderPolicy(files, store, book, m_saves, force)) return true;
    // The open shows its reasons; a silent failure must not pass for one.
    if (messages.texts().size() == shown) hub.showError(formatMessage(kMsgCannotOpen, {}, {book}));
    return false;
}

bool Session::saveTo(const std::string& path) {
    const std::string target = resolveLinks(JFile(path).getAbsolutePath());
    // Writing over a markbook that another copy of the program has open would be lost when
    // that copy saves.
    if (lockMarkerPath(target) != files.heldLockMarker() && lockMarkerExists(target)) {
        hub.showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
        return false;
    }
    return files.saveMarkbook(store, target);
}

bool Session::acceptOutput(const std::string& book, const std::string& output,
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
        hub.showError(formatMessage(kMsgOutputIsMarkbook, {}, {outPath, bookPath}));
        return false;
    }
    // What the open would refuse must not be written as a markbook.
    if (markbookOutput && !endsWithIgnoreCase(outPath, ".mk")) {
        hub.showError(message(kMsgWrongExtension));
        return false;
    }
    return true;
}

bool Session::distinctOutputs(const std::vector<std::string>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i].empty() || outputs[j].empty() || !sameOutputFile(outputs[i], outputs[j]))
                continue;
            hub.showError(formatMessage(kMsgSameOutputFiles, {}, {outputs[i], outputs[j]}));
            return false;
        }
    }
    return true;
}

}  // namespace qo
