#pragma once

#include <memory>

#include "dialogs/fixed_answers.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"

namespace qo::cli {

// What a batch command opens a markbook with: a hub whose messages go to standard error, a
// store in the user's data folder, the batch answers and the file procedures. `writable`: a
// read-only markbook is refused (the command saves in place). `recalculates`: refreshes
// recalculate, for the commands whose output holds calculated results.
// The session's end releases the lock marker; the markbook itself is kept in memory until the
// process ends, which takes it back at once (freeing its items one by one costs milliseconds).
struct BatchSession {
    explicit BatchSession(bool writable, bool recalculates = true);
    ~BatchSession();
    BatchSession(const BatchSession&) = delete;
    BatchSession& operator=(const BatchSession&) = delete;

    JNotifyView hub;
    HubMessages messages;
    XdgFolderService folders;

private:
    std::unique_ptr<JQotBuffer> m_store;

public:
    JQotBuffer& store;
    FixedAnswers answers;
    SystemFileWaits waits;
    MarkbookFiles files;
};

}  // namespace qo::cli
