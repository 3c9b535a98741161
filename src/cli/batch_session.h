#pragma once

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
struct BatchSession {
    explicit BatchSession(bool writable, bool recalculates = true);

    JNotifyView hub;
    HubMessages messages;
    XdgFolderService folders;
    JQotBuffer store;
    FixedAnswers answers;
    SystemFileWaits waits;
    MarkbookFiles files;
};

}  // namespace qo::cli
