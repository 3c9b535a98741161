// qotally-cli import TABLE [--folder DIR] [--overwrite] and update BOOK TABLE: the batch import
// and update. The import reads the table file into new markbooks, one per course, saved with the
// safe save in DIR (the table's folder by default); a markbook already there is kept unless
// --overwrite. The update opens BOOK, updates it from the table as the start-up switch does and
// saves it only when that succeeded; otherwise BOOK is left as it was.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "exchange/apply_table.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo::cli {

namespace {

const Command& commandNamed(const char* name) {
    for (const Command& c : commands())
        if (std::string(c.name) == name) return c;
    return commands().front();
}

}  // namespace

int runImport(const std::vector<std::string>& arguments) {
    std::string table;
    std::string folder;
    bool folderGiven = false;
    bool overwrite = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--overwrite") {
            overwrite = true;
        } else if (a == "--folder") {
            if (i + 1 >= arguments.size() || folderGiven) return usageError(commandNamed("import"));
            folder = arguments[++i];
            folderGiven = true;
            if (folder.empty()) return usageError(commandNamed("import"));
        } else if (!a.empty() && a[0] == '-') {
            return usageError(commandNamed("import"));
        } else if (table.empty() && !a.empty()) {
            table = a;
        } else {
            return usageError(commandNamed("import"));
        }
    }
    if (table.empty()) return usageError(commandNamed("import"));

    Session session(Session::commandLine(true));
    JTableImports imports(session.store, session.files, session.answers, session.waits);

    const int options = kImportNoDialogs | kImportAtStartup | (overwrite ? kImportOverwrite : 0);
    imports.importFile(table, options, folder);
    for (const std::string& path : imports.writtenPaths()) std::printf("%s\n", path.c_str());
    if (imports.writtenPaths().empty()) {
        if (session.messages.texts().empty())
            session.hub.showError(formatMessage(kMsgNothingImported, {}, {table}));
        return kExitFailure;
    }
    return kExitSuccess;
}

int runUpdate(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 || arguments[0].empty() || arguments[1].empty() ||
        arguments[0][0] == '-' || arguments[1][0] == '-')
        return usageError(commandNamed("update"));
    const std::string& book = arguments[0];
    const std::string& table = arguments[1];

    Session session(Session::commandLine(true));
    JQotBuffer& store = session.store;
    MarkbookFiles& files = session.files;
    JTableImports imports(store, files, session.answers, session.waits);

    int status = kExitFailure;
    if (session.open(book) && imports.updateMarkbook(table)) {
        store.refreshView();
        if (files.saveMarkbook(store, store.fileName())) status = kExitSuccess;
    }
    // A batch run ends without the questions of closing: an update that failed is dropped.
    return status;
}

}  // namespace qo::cli
