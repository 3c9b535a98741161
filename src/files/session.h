#pragma once

// One session of work on a markbook without a window: a hub whose messages are collected (and
// sent on to a sink), the user's folders, a store, the fixed answers of a run nobody watches,
// the waits and the file procedures. Every batch run uses it: the qotally-cli commands, the
// window's batch switches (-x, -u, -i) and the tests.
//
// One policy for the markbook a session opens: a session that saves into it refuses a
// read-only markbook before opening it (it would only fail at the end) and a legacy markbook
// whose ".mk" is already there; a markbook another copy of the program holds open is refused
// unless the open is forced and the answers say Yes to forcing it; and a markbook that opened
// only from its backup is refused, since older data must never pass for the markbook.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"

namespace qo {

struct SessionOptions {
    // The writability question: No when the session saves into the markbook.
    bool saves = false;
    // Refreshes recalculate, for work whose output holds calculated results.
    bool recalculates = true;
    // The store's default folder; none: the user's data folder.
    std::optional<std::string> dataFolder;
    HubMessages::Sink report;    // receives every message as well; empty: they are only collected
    FileWaits* waits = nullptr;  // null: the system's waits
    IdentitySource identity = defaultIdentitySource();
    // The store outlives the session until the process ends, which takes it back at once
    // (freeing a large markbook's items one by one costs milliseconds): for a process that
    // runs one command.
    bool keepStoreToExit = false;
};

class Session {
public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session of one qotally-cli command: messages to standard error, the store kept.
    static SessionOptions commandLine(bool saves, bool recalculates = true);

    // Opens BOOK under the session's policy; false, with the reason shown, when it did not.
    bool open(const std::string& book, bool force = false);
    // The safe save of the open markbook to a path, refused while another copy holds it open.
    bool saveTo(const std::string& path);
    // False, with the reason shown, when OUT would write over BOOK itself (also under another
    // name), its lock marker, backup or temporary file, or when a markbook OUT lacks ".mk".
    bool acceptOutput(const std::string& book, const std::string& output, bool markbookOutput);
    // False, with a message, when two of the outputs (empty ones aside) would write one file.
    bool distinctOutputs(const std::vector<std::string>& outputs);

    bool saves() const { return m_saves; }

private:
    bool m_saves;
    bool m_keepStore;

public:
    JNotifyView hub;
    HubMessages messages;
    XdgFolderService folders;

private:
    std::unique_ptr<JQotBuffer> m_store;
    std::unique_ptr<SystemFileWaits> m_systemWaits;

public:
    JQotBuffer& store;
    FixedAnswers answers;
    FileWaits& waits;
    MarkbookFiles files;
};

// The session's open policy for a markbook opened through any file procedures (a table
// import's course markbooks too): false, with the reason shown through the store's hub.
bool openUnderPolicy(MarkbookFiles& files, JQotBuffer& store, const std::string& book, bool saves,
                     bool force = false);

}  // namespace qo
